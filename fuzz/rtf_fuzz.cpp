// RTF reader: any bytes read without a crash into a document that keeps the reader's
// promises: no more text than input, a bounded number of paragraphs, sizes in range, no
// empty or needlessly split runs, only tab and line break among the control characters,
// and every code page 949 lead byte followed by a valid second byte.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/forms/Rtf.h"
#include "platform/text/CodePage.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsTrail(unsigned char b) {
  return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const TRtfDocument d = ReadRtf(in);
  Check(d.TextBytes() <= size);
  Check(d.Paragraphs.size() <= size / 2 + 1);
  for (const auto& p : d.Paragraphs) {
    for (std::size_t r = 0; r < p.Runs.size(); ++r) {
      const auto& run = p.Runs[r];
      Check(!run.Text.empty());
      if (r > 0) Check(!(p.Runs[r - 1].Format == run.Format));
      Check(run.Format.HalfPoints >= MinHalfPoints && run.Format.HalfPoints <= MaxHalfPoints);
      const std::string& t = run.Text;
      for (std::size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b < 0x20) Check(b == '\t' || b == '\n');
        if (IsCp949LeadByte(b)) {
          Check(i + 1 < t.size() && IsTrail(static_cast<unsigned char>(t[i + 1])));
          ++i;
        }
      }
    }
  }
  return 0;
}
