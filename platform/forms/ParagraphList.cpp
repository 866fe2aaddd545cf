#include "platform/forms/ParagraphList.h"

#include <stdexcept>

#include "platform/forms/FormReader.h"

TRichView::TRichView(TComponent* AOwner) : TScrollingText(AOwner) {
  SetLeftMargin(5);
  SetColor(clWindow);
  SetScrollBars(ssVertical);
  SetTabStop(true);
}

void TRichView::SetStyle(TRVStyle* s) {
  style_ = s;
  Format();
}

void TRichView::Clear() {
  items_.clear();
  pressedItem_ = -1;
  SetTopLine(0);
}

void TRichView::AddParagraph(const std::string& text, int styleNo, int paraNo, int tag) {
  items_.push_back({text, styleNo, paraNo, tag});
}

void TRichView::Format() { TextChanged(); }

const TRichView::Item& TRichView::At(int item) const {
  if (item < 0 || item >= ItemCount())
    throw std::out_of_range("list item " + std::to_string(item) + " out of range");
  return items_[static_cast<std::size_t>(item)];
}

const std::string& TRichView::ItemText(int item) const { return At(item).Text; }
int TRichView::ItemStyle(int item) const { return At(item).StyleNo; }
int TRichView::ItemTag(int item) const { return At(item).Tag; }

void TRichView::SetItemStyle(int item, int styleNo) {
  At(item);
  items_[static_cast<std::size_t>(item)].StyleNo = styleNo;
}

bool TRichView::IsJump(int styleNo) const {
  return style_ && styleNo >= 0 && styleNo < static_cast<int>(style_->TextStyles.size()) &&
         style_->TextStyles[static_cast<std::size_t>(styleNo)].Jump;
}

int TRichView::JumpItemIndex(int id) const {
  if (id < 0) return -1;
  int n = 0;
  for (int i = 0; i < ItemCount(); ++i) {
    if (!IsJump(items_[static_cast<std::size_t>(i)].StyleNo)) continue;
    if (n++ == id) return i;
  }
  return -1;
}

void TRichView::ScrollToItem(int item) {
  At(item);
  const auto& lines = Flow().Lines();
  int first = -1, last = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<int>(lines[i].Paragraph) != item) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  if (first < 0) return;  // added since the last Format: not laid out yet
  const int top = TopLine();
  if (first < top) {
    SetTopLine(first);
    return;
  }
  // The box's text height: inside the frame of a bordered list.
  const int view = ClientHeight() - (BorderStyle() == bsSingle ? 4 : 0);
  const auto& end = lines[static_cast<std::size_t>(last)];
  const int bottom = end.Top + end.Height;
  int t = top;
  while (t < first && bottom - lines[static_cast<std::size_t>(t)].Top > view) ++t;
  if (t != top) SetTopLine(t);
}

void TRichView::WndProc(TMessage& m) {
  if (m.Msg == WM_MOUSEWHEEL) {
    MouseWheel(WheelDelta(m.WParam));
    m.Result = 0;
    return;
  }
  TScrollingText::WndProc(m);
}

void TRichView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && !FocusOnPress()) return;
  TScrollingText::MouseDown(button, shift, x, y);
}

TTextStyle TRichView::TextStyleOf(int styleNo) const {
  if (!style_ || styleNo < 0 || styleNo >= static_cast<int>(style_->TextStyles.size()))
    return TTextStyle::Of(*const_cast<TRichView*>(this)->Font());
  const TFontInfo& f = style_->TextStyles[static_cast<std::size_t>(styleNo)];
  TFont font;
  font.SetName(f.FontName);
  font.SetSize(f.Size);
  TTextStyle s = TTextStyle::Of(font);
  s.Style = f.Style;
  s.Color = f.Color;
  return s;
}

TTextStyle TRichView::EmptyLineStyle() { return TextStyleOf(0); }

std::vector<TFlowParagraph> TRichView::BuildFlow() {
  std::vector<TFlowParagraph> out;
  out.reserve(items_.size());
  for (const auto& it : items_) {
    TFlowParagraph p;
    if (!it.Text.empty()) p.Runs.push_back({it.Text, TextStyleOf(it.StyleNo)});
    if (style_ && it.ParaNo >= 0 && it.ParaNo < static_cast<int>(style_->ParaStyles.size())) {
      const TParaInfo& para = style_->ParaStyles[static_cast<std::size_t>(it.ParaNo)];
      p.LineSpacing = para.LineSpacing;
      p.Alignment = para.Alignment == rvaCenter  ? faCenter
                    : para.Alignment == rvaRight ? faRight
                                                 : faLeft;
    }
    out.push_back(std::move(p));
  }
  return out;
}

int TRichView::JumpItemAt(int x, int y) {
  int line = -1, piece = -1;
  if (!HitText(x, y, line, piece) || piece < 0) return -1;
  const auto item = static_cast<int>(Flow().Lines()[static_cast<std::size_t>(line)].Paragraph);
  if (item >= ItemCount() || !IsJump(items_[static_cast<std::size_t>(item)].StyleNo)) return -1;
  return item;
}

void TRichView::TextMouseDown(TMouseButton button, int x, int y) {
  pressedItem_ = button == mbLeft ? JumpItemAt(x, y) : -1;
}

void TRichView::TextMouseUp(TMouseButton button, int x, int y) {
  const int pressed = pressedItem_;
  pressedItem_ = -1;
  if (button != mbLeft || pressed < 0 || JumpItemAt(x, y) != pressed) return;
  int id = 0;
  for (int i = 0; i < pressed; ++i)
    if (IsJump(items_[static_cast<std::size_t>(i)].StyleNo)) ++id;
  if (OnJump) OnJump(this, id);
}

void RegisterRichView(TClassRegistry& reg) {
  using V = const TFormValue&;
  using R = TFormReader&;
  RegisterScrollingText(reg);
  auto items = [](V v, R r, std::size_t fields) -> const std::vector<TFormValue>& {
    if (v.Type != TFormValue::List) r.Fail(v, "a list of styles expected");
    for (const TFormValue& item : v.Items)
      if (item.Type != TFormValue::List || item.Items.size() != fields)
        r.Fail(item, "a style needs " + std::to_string(fields) + " values in parentheses");
    return v.Items;
  };
  reg.Register("TRVStyle", "TComponent", [](TComponent* o) -> TComponent* { return new TRVStyle(o); });
  reg.Property("TRVStyle", "TextStyles", [items](TComponent& c, V v, R r) {
    std::vector<TFontInfo> styles;
    for (const TFormValue& s : items(v, r, 6)) {
      TFontInfo f;
      f.StyleName = r.AsString(s.Items[0]);
      f.FontName = r.AsString(s.Items[1]);
      f.Size = r.AsInt(s.Items[2]);
      f.Style = static_cast<TFontStyles>(
          r.AsSet(s.Items[3], {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
      f.Color = r.AsColor(s.Items[4]);
      f.Jump = r.AsBool(s.Items[5]);
      f.Unicode = true;
      styles.push_back(std::move(f));
    }
    dynamic_cast<TRVStyle&>(c).TextStyles = std::move(styles);
  });
  reg.Property("TRVStyle", "ParaStyles", [items](TComponent& c, V v, R r) {
    std::vector<TParaInfo> styles;
    for (const TFormValue& s : items(v, r, 3)) {
      TParaInfo p;
      p.StyleName = r.AsString(s.Items[0]);
      p.Alignment = static_cast<TRVAlignment>(r.AsEnum(s.Items[1], {"rvaLeft", "rvaCenter", "rvaRight"}));
      p.LineSpacing = r.AsInt(s.Items[2]);
      if (p.LineSpacing < 1) r.Fail(s.Items[2], "line spacing must be positive");
      styles.push_back(std::move(p));
    }
    dynamic_cast<TRVStyle&>(c).ParaStyles = std::move(styles);
  });

  reg.Register("TRichView", "TScrollingText", [](TComponent* o) -> TComponent* { return new TRichView(o); });
  reg.Property("TRichView", "Style", [](TComponent& c, V v, R r) {
    TFormValue copy = v;
    auto* view = &dynamic_cast<TRichView&>(c);
    r.Defer(v, [view, copy, &r] {
      auto* s = dynamic_cast<TRVStyle*>(r.Component(copy));
      if (!s) r.Fail(copy, "Style must be a TRVStyle");
      view->SetStyle(s);
    });
  });
  reg.Property("TRichView", "OnJump", [](TComponent& c, V v, R r) {
    dynamic_cast<TRichView&>(c).OnJump = r.Handler<TJumpEvent>(v, "OnJump");
  });
}
