#pragma once
// The clickable list of styled paragraphs (standing in for a component pack's rich view)
// and its style sheet. Each item is one paragraph of text with a text style, a paragraph
// style and an integer tag. Text styles marked Jump make their items clickable: a click
// (press and release on the item's text) fires OnJump with the item's jump id, the number
// of jump items before it. Changes show after Format.
//
// A list shows a vertical scroll bar while its lines are taller than it (a form may turn
// the bar off); the wheel over it scrolls it, and a left press gives it the focus, with
// which the arrow keys, Page Up, Page Down, Home and End scroll it.

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/ScrollingText.h"

struct TFontInfo {
  std::string StyleName;
  std::string FontName = "Arial";  // code page 949
  int Size = 10;                   // points
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  bool Jump = false;
  bool Unicode = false;
};

enum TRVAlignment { rvaLeft, rvaCenter, rvaRight };

struct TParaInfo {
  std::string StyleName;
  TRVAlignment Alignment = rvaLeft;
  int LineSpacing = 100;  // percent
};

class TRVStyle : public TComponent {
 public:
  explicit TRVStyle(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<TFontInfo> TextStyles;
  std::vector<TParaInfo> ParaStyles;
};

using TJumpEvent = std::function<void(TObject* Sender, int id)>;

// The classes as form resources name them. TRVStyle:
//   TextStyles = (('Normal text' 'Arial' 9 [fsBold] clBlue False) ...)
//     each: name, face, size in points, font styles, colour, jump;
//   ParaStyles = (('Paragraph Style' rvaLeft 130) ...)
//     each: name, alignment (rvaLeft, rvaCenter, rvaRight), line spacing in per cent.
// TRichView (with TScrollingText's properties): Style (a TRVStyle of the form), OnJump.
void RegisterRichView(TClassRegistry& reg);

class TRichView : public TScrollingText {
 public:
  explicit TRichView(TComponent* AOwner);

  TRVStyle* Style() const { return style_; }
  void SetStyle(TRVStyle* s);

  // No items; the next lines show from the top.
  void Clear();
  // A new paragraph holding text (code page 949).
  void AddParagraph(const std::string& text, int styleNo, int paraNo, int tag);
  // Lays the items out anew; changes show after it.
  void Format();

  int ItemCount() const { return static_cast<int>(items_.size()); }
  // These throw std::out_of_range for an item outside 0 .. ItemCount - 1.
  const std::string& ItemText(int item) const;
  int ItemStyle(int item) const;
  int ItemTag(int item) const;
  void SetItemStyle(int item, int styleNo);
  // The item of a jump id, -1 when no item has it.
  int JumpItemIndex(int id) const;
  // Scrolls the least that shows the item's lines whole; when they cannot all show, its
  // first line comes to the top. Throws std::out_of_range as ItemText.
  void ScrollToItem(int item);

  TJumpEvent OnJump;

 protected:
  std::vector<TFlowParagraph> BuildFlow() override;
  TTextStyle EmptyLineStyle() override;
  void WndProc(TMessage& m) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void TextMouseDown(TMouseButton button, int x, int y) override;
  void TextMouseUp(TMouseButton button, int x, int y) override;

 private:
  struct Item {
    std::string Text;
    int StyleNo = 0;
    int ParaNo = 0;
    int Tag = 0;
  };
  const Item& At(int item) const;
  bool IsJump(int styleNo) const;
  int JumpItemAt(int x, int y);  // -1: no jump item there
  TTextStyle TextStyleOf(int styleNo) const;

  TRVStyle* style_ = nullptr;
  std::vector<Item> items_;
  int pressedItem_ = -1;
};
