/*
 * Paints a panel: the wallpaper is tiled over it, or it is filled with Color, then the outer and
 * inner bevels and the caption are drawn. The wallpaper reference is tracked by free notification,
 * so Notification clears it when the holder is freed. SetWallpaper and the destructor keep that
 * registration balanced. RegisterEPCtrls gives the form reader the class and its three properties,
 * and resolves Wallpaper only after every component is created.
 */
#include "effects/EPCtrls.h"

#include "effects/BMPUtils.h"
#include "platform/forms/FormReader.h"

TepImagePanel::TepImagePanel(TComponent* AOwner) : TPanel(AOwner) {
  SetBounds(Left(), Top(), 100, 100);
}

TepImagePanel::~TepImagePanel() {
  // Balances the FreeNotification request made in SetWallpaper.
  if (wallpaper_) RemoveFreeNotification(wallpaper_);
}

void TepImagePanel::SetBevelInnerColor(TColor Value) { SetAndInvalidate(*this, bevelInnerColor_, Value); }

void TepImagePanel::SetBevelOuterColor(TColor Value) { SetAndInvalidate(*this, bevelOuterColor_, Value); }

void TepImagePanel::SetWallpaper(TepBitmap* Value) {
  if (Value != wallpaper_) {
    if (wallpaper_) RemoveFreeNotification(wallpaper_);
    wallpaper_ = Value;
    if (wallpaper_) FreeNotification(wallpaper_);
  }
  // Runs even when the same holder is set again, so a changed picture still repaints.
  Invalidate();
}

void TepImagePanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == wallpaper_ && wallpaper_) {
    wallpaper_ = nullptr;
    // No repaint is requested while the panel itself is being destroyed.
    if (!(ComponentState() & csDestroying)) Invalidate();
  }
}

void TepImagePanel::WndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    // Reports the background as erased, so nothing is cleared before Paint covers the whole area.
    m.Result = 1;
    return;
  }
  TPanel::WndProc(m);
}

void TepImagePanel::TileWallpaper() {
  if (!wallpaper_) return;
  const TBitmap* picture = wallpaper_->Bitmap()->Bitmap();
  const int pw = picture->Width(), ph = picture->Height();
  if (pw <= 0 || ph <= 0) return;
  TCanvas& c = *Canvas();
  // The inclusive loops add one partial tile per axis. For example, width 250 and pw 100 give cols
  // 2, so tiles start at 0, 100 and 200.
  const int cols = Width() / pw, rows = Height() / ph;
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j <= rows; ++j) c.Draw(i * pw, j * ph, picture);
}

void TepImagePanel::Paint() {
  paintGuard_.Run(this, [this] { PaintPanel(); });
}

void TepImagePanel::PaintPanel() {
  TCanvas& c = *Canvas();
  if (wallpaper_ && !wallpaper_->Bitmap()->Empty()) {
    TileWallpaper();
  } else {
    FillSolid(c, ClientRect(), Color());
  }
  TRect r = ClientRect();
  auto bevel = [&](TPanelBevel kind) {
    if (kind == bvLowered) DrawBevelFrame(c, r, bevelOuterColor_, bevelInnerColor_, BevelWidth());
    if (kind == bvRaised) DrawBevelFrame(c, r, bevelInnerColor_, bevelOuterColor_, BevelWidth());
  };
  bevel(BevelOuter());
  // The inner bevel sits inside the outer one, inset by border plus bevel width. With no outer
  // bevel it starts at the client edge.
  if (BevelOuter() != bvNone) r.Inflate(-(BorderWidth() + BevelWidth()), -(BorderWidth() + BevelWidth()));
  bevel(BevelInner());
  if (Caption().empty()) return;
  c.Brush->Style = bsClear;
  c.Font->Assign(*Font());
  const int h = c.TextHeight("W");
  // Narrows the text rectangle to one line centred vertically. For example, Top 0, Bottom 100 and
  // h 16 give Top 42 and Bottom 58.
  r.Top = (r.Bottom + r.Top - h) / 2;
  r.Bottom = r.Top + h;
  const unsigned align = Alignment() == taLeftJustify ? DT_LEFT : Alignment() == taRightJustify ? DT_RIGHT : DT_CENTER;
  c.DrawText(Caption(), r, align | DT_VCENTER | DT_EXPANDTABS);
  // Restores the solid brush for later drawing on this canvas.
  c.Brush->Style = bsSolid;
}

void RegisterEPCtrls(TClassRegistry& Classes) {
  using V = const TFormValue&;
  using R = TFormReader&;
  const char* k = "TepImagePanel";
  Classes.Register(k, "TPanel", [](TComponent* owner) -> TComponent* { return new TepImagePanel(owner); });
  using P = TepImagePanel;
  Classes.PropertyOf<P>(k, "BevelInnerColor", [](P& c, V v, R r) { c.SetBevelInnerColor(r.AsColor(v)); });
  Classes.PropertyOf<P>(k, "BevelOuterColor", [](P& c, V v, R r) { c.SetBevelOuterColor(r.AsColor(v)); });
  Classes.PropertyOf<P>(k, "Wallpaper", [](P& c, V v, R r) {
    // The holder may come later in the text: bound once every component exists.
    P* panel = &c;
    // The name is copied so the deferred call holds its own value. The reader is captured by
    // reference and must outlive the deferred callbacks.
    TFormValue name = v;
    r.Defer(v, [panel, name, &r] {
      auto* holder = dynamic_cast<TepBitmap*>(r.Component(name));
      if (!holder) r.Fail(name, "Wallpaper '" + name.Str + "' is not a TepBitmap");
      panel->SetWallpaper(holder);
    });
  });
}
