#pragma once
// TComboBox: a box showing one item of a list, with a drop-down list in a window of its
// own below it. Styles: csDropDownList (choose only), csDropDown (the text can also be
// typed), csOwnerDrawFixed (choose only; OnDrawItem draws every item, each ItemHeight
// high, and the item shown in the box). Choosing an item by mouse or key fires OnClick and
// then OnChange; setting ItemIndex by code fires neither. Down / Up step through the items
// while closed; Alt+Down or F4 opens the list, Enter chooses, Escape closes it.

#include <memory>

#include "platform/forms/FieldControl.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

enum : unsigned {
  odSelected = 1u << 0,
  odFocused = 1u << 1,
  odComboBoxEdit = 1u << 2,  // drawing the box, not the list
};
using TOwnerDrawState = unsigned;

class TComboBox;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

class TComboBox : public TFieldControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;

  TStrings* Items() { return &items_; }
  TComboBoxStyle Style() const { return style_; }
  // csSimple and csOwnerDrawVariable are taken as csDropDown and csOwnerDrawFixed.
  void SetStyle(TComboBoxStyle v);
  // -1: none. Throws std::out_of_range for other values outside the items.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = std::max(v, 1); }
  bool DroppedDown() const { return popup_ != 0; }
  void SetDroppedDown(bool v);
  // The canvas OnDrawItem draws on (the box's, or the list window's).
  TCanvas* Canvas() override { return drawCanvas_ ? drawCanvas_ : TFieldControl::Canvas(); }
  // The list window while it is open (0 when closed).
  HWND ListWindow() const { return popup_; }

  TNotifyEvent OnDropDown;
  TDrawItemEvent OnDrawItem;

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool WantsKey(unsigned key) const override;
  virtual void DrawItem(int index, const TRect& r, TOwnerDrawState state);

 private:
  void Choose(int index);  // by the user: OnClick, OnChange
  void PopupProc(HWND h, TMessage& m);
  void PaintList(TCanvas& c);
  TStringList items_;
  TComboBoxStyle style_ = csDropDown;
  int itemIndex_ = -1;
  int itemHeight_ = 16;
  int dropDownCount_ = 8;
  int hot_ = -1;  // the highlighted item of the open list
  int top_ = 0;   // the first item the open list shows
  HWND popup_ = 0;
  TCanvas* drawCanvas_ = nullptr;
};
