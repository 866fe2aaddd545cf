// Reading a lecture of 100 reference diagrams, each with a commentary of about 1 KB, 40
// setup points and 150 moves: the viewer's whole load of a typical download.
#include <benchmark/benchmark.h>

#include <string>

#include "controls/lecture/LectureText.h"

namespace {

std::string MakeLecture(int diagrams) {
  std::string s = "//19\r\n" + std::to_string(diagrams) + "\r\n";
  for (int d = 0; d < diagrams; ++d) {
    s += "Reference diagram " + std::to_string(d + 1) + "\r\n";
    s += "x{\\rtf1\\ansi ";
    for (int i = 0; i < 16; ++i) s += "Black cuts here and white must answer at the point.\\par\r\n";
    s += "}#\r\n-\r\n";
    for (int i = 0; i < 40; ++i) {
      const int code = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 65 + i % 26;
      s += std::to_string(code) + "[" + char('a' + i % 19) + char('a' + (i * 7) % 19) + "]\r\n";
    }
    s += ")\r\n150\r\n";
    for (int i = 0; i < 150; ++i)
      s += std::string(i % 2 ? "W[" : "B[") + char('a' + (i * 5) % 19) + char('a' + (i * 11) % 19) +
           "]\r\n";
  }
  return s;
}

void BM_ReadLecture(benchmark::State& state) {
  const std::string text = MakeLecture(100);
  for (auto _ : state) {
    TLecture l = ReadLecture(text);
    benchmark::DoNotOptimize(l.Teaches.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ReadLecture);

}  // namespace
