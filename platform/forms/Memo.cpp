#include "platform/forms/Memo.h"

#include <stdexcept>

const std::string& TMemoLines::Strings(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("memo line " + std::to_string(index) + " out of range");
  return lines_[static_cast<std::size_t>(index)];
}

void TMemoLines::Add(const std::string& text) {
  auto parts = SplitLines(text);
  if (parts.empty()) parts.emplace_back();
  for (auto& p : parts) lines_.push_back(std::move(p));
  Changed();
}

void TMemoLines::Clear() {
  lines_.clear();
  Changed();
}

std::string TMemoLines::Text() const {
  std::string s;
  for (const auto& l : lines_) s += l + "\r\n";
  return s;
}

void TMemoLines::SetText(const std::string& text) {
  lines_ = SplitLines(text);
  Changed();
}

void TMemoLines::Changed() { owner_.TextChanged(); }

TPlusMemoU::TPlusMemoU(TComponent* AOwner) : TScrollingText(AOwner) {}

std::vector<TFlowParagraph> TPlusMemoU::BuildFlow() {
  const TTextStyle style = TTextStyle::Of(*Font());
  std::vector<TFlowParagraph> out;
  out.reserve(lines_.lines_.size());
  for (const auto& l : lines_.lines_) {
    TFlowParagraph p;
    if (!l.empty()) p.Runs.push_back({l, style});
    out.push_back(std::move(p));
  }
  return out;
}
