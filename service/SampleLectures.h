#pragma once
// Sample lectures of the sample service, made in code so that the demo and the tests need no
// data files: lecture texts in code page 949 with CR LF lines, as the service sends them.

#include <string>
#include <vector>

namespace sample {

struct TSampleFile {
  std::string Name;  // the file name under /userlt/, code page 949 bytes
  std::string Text;  // the lecture text, code page 949
};

// The lectures the service offers: a 19-line lecture with RTF commentary in Korean, a
// 13-line and a 9-line lecture with plain Korean commentary, and one under a Korean name.
std::vector<TSampleFile> SampleLectures();

// A generated lecture: diagrams of moves each (at most 400), on a board of size lines,
// with a plain commentary; for benchmarks and large-load tests.
std::string MakeLecture(int diagrams, int moves, int size);

}  // namespace sample
