// How much memory read daily problems hold, counted through operator new: a problem holds
// the branches and moves its text holds, not the 50 x 50 it may hold.
#include <gtest/gtest.h>

#include <string>

#include "controls/dailyproblem/DailyText.h"
#include "texts/AllocationCount.h"

namespace {

TEST(DailyTextMemoryTest, ManyProblemsCostASmallMultipleOfTheirText) {
  // Small problems, one branch of two moves each, 48 bytes a problem.
  const int count = 20000;
  std::string text = std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i)
    text += "7\r\n\r\n0\r\n0\r\n0\r\n[]\r\n)\r\n1\r\n2\r\nB[gg\r\nW[hh\r\n1\r\n]\r\n";

  const std::size_t before = AllocationCount::Held();
  AllocationCount::ResetPeak();
  TDailyFields f;
  f.FData = text;
  const std::size_t withText = AllocationCount::Held();
  ParseDailyText(f);
  ASSERT_EQ(f.FProblems.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(f.FProblems.back().Branches.at(0).MoveCount, 2);
  const std::size_t held = AllocationCount::Held() - withText;
  const std::size_t peak = AllocationCount::PeakHeld() - before;
  std::printf("text %zu bytes, problems held %zu, peak with the text %zu\n", text.size(), held,
              peak);
  EXPECT_LE(held, 6 * text.size() + 64 * 1024);
  EXPECT_LE(peak, 8 * text.size() + 64 * 1024);
}

}  // namespace
