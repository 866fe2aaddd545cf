#include "platform/forms/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/forms/Picture.h"

namespace fs = std::filesystem;

TEST(Streams, MemoryStreamReadsWritesSeeksAndGrows) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  EXPECT_EQ(m.Size(), 6);
  m.SetPosition(2);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 4);  // only what is there
  EXPECT_STREQ(buf, "cdef");
  EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);
  EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
  m.Seek(-2, soEnd);
  m.WriteBuffer("XYZ", 3);  // overwrites two, grows by one
  EXPECT_EQ(std::string(m.Memory().begin(), m.Memory().end()), "abcdXYZ");
  m.SetSize(3);
  EXPECT_EQ(m.Position(), 3);
}

TEST(Streams, FileStreamRoundTripAndOpenErrorsNameTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("forms_streams_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "data.bin").string();
  {
    TMemoryStream m;
    m.WriteBuffer("\x01\x02\x03", 3);
    m.SaveToFile(path);
  }
  TMemoryStream back;
  back.LoadFromFile(path);
  ASSERT_EQ(back.Size(), 3);
  EXPECT_EQ(back.Memory()[2], 3);
  try {
    TFileStream f((dir / "missing.bin").string(), fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
  }
  EXPECT_THROW(TFileStream((dir / "no" / "x").string(), fmCreate), EFCreateError);
  fs::remove_all(dir);
}

TEST(Pictures, BmpAndJpegAreLoadedAndOtherDataLeavesThePictureAlone) {
  const std::string data = std::string(BADUK_SOURCE_DIR) + "/platform/forms/testdata/";
  TPicture p;
  int changes = 0;
  p.OnChange = [&](TObject*) { ++changes; };
  p.LoadFromFile(data + "keyed.bmp");
  EXPECT_EQ(p.Kind(), TPictureKind::Bmp);
  EXPECT_EQ(p.Width(), 20);
  TFileStream jpeg(data + "photo.jpg", fmOpenRead);
  p.LoadFromStream(jpeg);
  EXPECT_EQ(p.Kind(), TPictureKind::Jpeg);
  EXPECT_EQ(p.Width(), 16);
  EXPECT_EQ(p.Height(), 12);
  const std::uint8_t junk[] = {'G', 'I', 'F', '8'};
  EXPECT_THROW(p.LoadFromBytes(junk), EInvalidGraphic);
  const std::uint8_t cut[] = {'B', 'M', 0, 0};
  EXPECT_THROW(p.LoadFromBytes(cut), EInvalidGraphic);
  EXPECT_EQ(p.Kind(), TPictureKind::Jpeg);
  EXPECT_EQ(p.Width(), 16);
  EXPECT_EQ(changes, 2);
  TPicture copy;
  copy.Assign(p);
  EXPECT_EQ(copy.Height(), 12);
  TStringList notAPicture;
  EXPECT_THROW(copy.Assign(notAPicture), EConvertError);
}
