// The picture holder keeps a copy of what it is given.
#include "effects/MediaLib.h"

#include <gtest/gtest.h>

#include "effects/EffectsTestSupport.h"

namespace {

TEST(PictureHolder, AssignmentCopiesThePicture) {
  TComponent form(nullptr);
  auto* holder = new TepBitmap(&form);
  EXPECT_TRUE(holder->Bitmap()->Empty());
  TPicture source;
  source.SetBitmap(Filled(6, 6, clRed));
  holder->SetBitmap(source);
  source.SetBitmap(Filled(2, 2, clBlue));
  ASSERT_EQ(holder->Bitmap()->Width(), 6);
  EXPECT_EQ(At(*holder->Bitmap()->Bitmap(), 5, 5), clRed);
  EXPECT_EQ(holder->Bitmap()->Kind(), TPictureKind::Bmp);
  EXPECT_NE(holder->Bitmap(), &source);
}

}  // namespace
