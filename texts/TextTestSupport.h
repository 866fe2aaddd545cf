#pragma once
// What the tests of the three text readers (lecture, rank-test reply, daily problem) share:
// building texts line by line and checking which of the two reader errors a text raises.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Convert.h"
#include "texts/LineReader.h"

namespace TextTest {

// The lines joined, each ended by CR LF.
inline std::string Text(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::vector<std::string> Join(std::vector<std::string> a,
                                     const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One text a reader must refuse: Conversion when the fault is a number that is not decimal
// (EConvertError), else a text that breaks the format or its limits (ETextFormatError).
struct TBadText {
  std::string Text;
  bool Conversion;
};

template <class Read>
void ExpectRefused(Read read, const std::vector<TBadText>& cases) {
  for (const TBadText& c : cases) {
    if (c.Conversion)
      EXPECT_THROW(read(c.Text), EConvertError) << c.Text;
    else
      EXPECT_THROW(read(c.Text), ETextFormatError) << c.Text;
  }
}

}  // namespace TextTest
