#include "platform/forms/Memo.h"

#include "platform/forms/FormReader.h"

TPlusMemoU::TPlusMemoU(TComponent* AOwner) : TScrollingText(AOwner) {
  lines_.OnChange = [this](TObject*) { LinesChanged(); };
}

void TPlusMemoU::LinesChanged() {
  if (splitting_) return;
  splitting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{splitting_};
  for (int i = lines_.Count() - 1; i >= 0; --i) {
    const std::string s = lines_.Strings(i);
    if (s.find_first_of("\r\n") == std::string::npos) continue;
    auto parts = SplitLines(s);
    if (parts.empty()) parts.emplace_back();
    lines_.Delete(i);
    for (std::size_t k = 0; k < parts.size(); ++k)
      lines_.Insert(i + static_cast<int>(k), parts[k]);
  }
  TextChanged();
}

std::vector<TFlowParagraph> TPlusMemoU::BuildFlow() {
  const TTextStyle style = TTextStyle::Of(*Font());
  std::vector<TFlowParagraph> out;
  out.reserve(static_cast<std::size_t>(lines_.Count()));
  for (int i = 0; i < lines_.Count(); ++i) {
    TFlowParagraph p;
    if (!lines_.Strings(i).empty()) p.Runs.push_back({lines_.Strings(i), style});
    out.push_back(std::move(p));
  }
  return out;
}

void RegisterPlusMemo(TClassRegistry& reg) {
  RegisterScrollingText(reg);
  reg.Register("TPlusMemoU", "TScrollingText", [](TComponent* o) -> TComponent* { return new TPlusMemoU(o); });
  for (const char* flag : {"ReadOnly", "DisplayOnly"}) {
    const std::string what = flag;
    reg.Property("TPlusMemoU", flag, [what](TComponent&, const TFormValue& v, TFormReader& r) {
      if (!r.AsBool(v)) r.Fail(v, "the memo is always " + what);
    });
  }
  reg.Property("TPlusMemoU", "Lines.Strings", [](TComponent& c, const TFormValue& v, TFormReader& r) {
    auto& m = dynamic_cast<TPlusMemoU&>(c);
    m.Lines().Clear();
    for (const std::string& s : r.AsStrings(v)) m.Lines().Add(s);
  });
}
