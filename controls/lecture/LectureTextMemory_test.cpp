// How much memory a read lecture holds, counted through operator new: the records hold what
// the text holds, so a big lecture costs a small multiple of its own size.
#include <gtest/gtest.h>

#include <string>

#include "controls/lecture/LectureText.h"
#include "texts/AllocationCount.h"

namespace {

struct TFigures {
  std::size_t Held;  // what the read lecture keeps
  std::size_t Peak;  // the most held while reading
};

TFigures Measure(const std::string& text, std::size_t diagrams) {
  const std::size_t before = AllocationCount::Held();
  AllocationCount::ResetPeak();
  TLecture l = ReadLecture(text);
  EXPECT_EQ(l.Teaches.size(), diagrams);
  return {AllocationCount::Held() - before, AllocationCount::PeakHeld() - before};
}

// The smallest diagrams the format allows, 14 bytes each: the records' own size, not the
// text they carry, sets the cost here.
std::string EmptyDiagrams(int count) {
  std::string s = std::to_string(count) + "\r\n";
  for (int d = 0; d < count; ++d) s += "\r\nx#\r\n\r\n)\r\n0\r\n";
  return s;
}

// Diagrams with a title, a commentary, setup points and moves, as lectures are written.
std::string FullDiagrams(int count) {
  std::string s = "//19\r\n" + std::to_string(count) + "\r\n";
  for (int d = 0; d < count; ++d) {
    s += "Diagram " + std::to_string(d + 1) + "\r\nx";
    for (int i = 0; i < 4; ++i) s += "Black cuts and white must answer.\r\n";
    s += "#\r\n-\r\n";
    for (int i = 0; i < 19; ++i) s += std::to_string(1 + i % 2) + "[" + char('a' + i) + "c]\r\n";
    s += ")\r\n60\r\n";
    for (int i = 0; i < 60; ++i)
      s += std::string(i % 2 ? "W[" : "B[") + char('a' + i % 19) + "d]\r\n";
  }
  return s;
}

TEST(LectureTextMemoryTest, BigLectureCostsASmallMultipleOfItsSize) {
  const struct {
    const char* name;
    std::string text;
    std::size_t diagrams;
    double factor;  // held and peak bytes at most Factor x the text, plus 64 KB
  } cases[] = {
      {"empty diagrams", EmptyDiagrams(70000), 70000, 9},
      {"full diagrams", FullDiagrams(1200), 1200, 3},
  };
  for (const auto& c : cases) {
    const TFigures f = Measure(c.text, c.diagrams);
    const double limit = c.factor * static_cast<double>(c.text.size()) + 64 * 1024;
    RecordProperty(std::string(c.name) + " text bytes", std::to_string(c.text.size()));
    RecordProperty(std::string(c.name) + " held bytes", std::to_string(f.Held));
    RecordProperty(std::string(c.name) + " peak bytes", std::to_string(f.Peak));
    std::printf("%s: text %zu bytes, held %zu, peak %zu\n", c.name, c.text.size(), f.Held, f.Peak);
    EXPECT_LE(static_cast<double>(f.Held), limit) << c.name;
    EXPECT_LE(static_cast<double>(f.Peak), limit) << c.name;
  }
}

}  // namespace
