// Rank-test engine over answer patterns: byte 1 picks the estimate, byte 2 the start rating,
// the bits of the rest are the answers. For any answers every figure stays finite, the
// engine names a problem (never one asked before) whenever it says to go on, it stops by
// the 30th answer, and the result reads as a rating, a rank and a report of plain numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "controls/ranktest/ProblemReply.h"
#include "controls/ranktest/TestEngine.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool FiniteNumber(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The form's estimates, two of them above the table; start ratings around and inside it.
  const int32_t estimate = 23500 + 1000 * (data[0] % 11);
  const int32_t start = data[1] < 16 ? estimate : 21900 + 41 * data[1];
  auto answer = [&](int n) {  // n from 1; the answers repeat when the bits run out
    const std::size_t bits = (size - 2) * 8;
    if (bits == 0) return 1;
    const std::size_t k = static_cast<std::size_t>(n - 1) % bits;
    return (data[2 + k / 8] >> (k % 8)) & 1;
  };

  TTestEngine e;
  e.StartTest(start, estimate);
  int32_t no = e.NextItem();
  if (no == 0) {
    Check(estimate > 32145 && e.GetAnsweredCount() == 0);
    return 0;
  }
  std::set<int32_t> asked{no};
  TTestResult r;
  int n = 0;
  for (;;) {
    ++n;
    const int32_t goOn = e.RecordResponse(answer(n));
    e.TestResult(r);
    Check(std::isfinite(e.Ability(n)) && std::isfinite(r.SE) && std::isfinite(r.Delta));
    if (goOn == 0) break;
    Check(n < TTestEngine::kMaxAnswers);
    no = e.NextItem();
    Check(no != 0 && asked.insert(no).second);
  }
  Check(r.Count == n && n <= TTestEngine::kMaxAnswers);
  Check(r.Rating == 0 || r.Rating == 50000 || (r.Rating >= 22060 && r.Rating <= 32140));
  Check(!TTestEngine::RankText(r.Rating).empty());

  const std::string request = ResultRequest("id", "23500", "23500", r);
  const std::size_t delta = request.rfind('|');
  const std::size_t se = request.rfind('|', delta - 1);
  Check(FiniteNumber(request.substr(se + 1, delta - se - 1)) &&
        FiniteNumber(request.substr(delta + 1)));
  return 0;
}
