#pragma once
// TepImagePanel: a panel with a picture background. It tiles the picture of a TepBitmap over
// its whole area from the top-left corner, draws both bevels in two colours of its own (light
// BevelInnerColor, dark BevelOuterColor; a lowered bevel is dark at the top and left) and
// centres its caption on the height of "W" in its font. Its area is never erased before it
// paints. Without a wallpaper, or with an empty picture, the ground is Color.
//
// The wallpaper may belong to another form: the panel asks to be told when it is freed and
// then drops the reference.

#include "effects/GrUtils.h"
#include "effects/MediaLib.h"
#include "platform/forms/Panel.h"

class TClassRegistry;

class TepImagePanel : public TPanel {
 public:
  explicit TepImagePanel(TComponent* AOwner);
  ~TepImagePanel() override;

  TColor BevelInnerColor() const { return bevelInnerColor_; }
  void SetBevelInnerColor(TColor Value);
  TColor BevelOuterColor() const { return bevelOuterColor_; }
  void SetBevelOuterColor(TColor Value);
  TepBitmap* Wallpaper() const { return wallpaper_; }
  void SetWallpaper(TepBitmap* Value);

  // The wallpaper's picture drawn at its own size over the panel, the last column and row
  // cut off by the panel's edge; nothing when the picture has no pixels.
  void TileWallpaper();

  void WndProc(TMessage& m) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

 private:
  void PaintPanel();
  TColor bevelInnerColor_ = clBtnHighlight;
  TColor bevelOuterColor_ = clBtnShadow;
  TepBitmap* wallpaper_ = nullptr;
  TPaintGuard paintGuard_;
};

// TepImagePanel for the form reader: the panel's properties and "BevelInnerColor",
// "BevelOuterColor", "Wallpaper" (a TepBitmap of the form, by name).
void RegisterEPCtrls(TClassRegistry& Classes);
