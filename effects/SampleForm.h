#pragma once
// The sample form of the effect controls, for the picture test and the display test: every
// effect control on one form, built in code, with a log of the clicks it receives. Its
// bottom strip is made of the two focus buttons a board form's strip has, which the
// button benchmark builds too.

#include <memory>
#include <string>
#include <vector>

#include "effects/EPButtons.h"
#include "effects/EPCtrls.h"
#include "effects/ImageButton.h"
#include "effects/MediaLib.h"
#include "effects/StCtrls.h"
#include "effects/wavctrl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Panel.h"

// A caption button of a board form's strip at (x, y): 75 x 25, a one-pixel frame, no
// spacing, a grey face.
inline TepFocusButton* NewCaptionButton(TComponent* owner, TWinControl* parent, int x, int y,
                                        const std::string& caption) {
  auto* b = new TepFocusButton(owner);
  b->SetParent(parent);
  b->SetBounds(x, y, 75, 25);
  b->SetCaption(caption);
  b->SetSpacing(0);
  b->SetFrameWidth(1);
  b->SetColor(RGB(0xD8, 0xD8, 0xD8));
  return b;
}

// An arrow button of a board form's strip at (x, y): 25 x 23, transparent over the strip,
// no spacing, a one-frame glyph.
inline TepFocusButton* NewArrowButton(TComponent* owner, TWinControl* parent, int x, int y, const TBitmap& glyph) {
  auto* b = new TepFocusButton(owner);
  b->SetParent(parent);
  b->SetBounds(x, y, 25, 23);
  b->SetTransparent(true);
  b->SetSpacing(0);
  b->Glyph()->Assign(glyph);
  return b;
}

class TEffectsSampleForm : public TForm {
 public:
  explicit TEffectsSampleForm(TComponent* owner) : TForm(owner) {
    SetBounds(40, 40, 440, 220);
    SetCaption("effects sample");
    SetColor(RGB(0xE8, 0xE0, 0xD0));

    // The header strip: a wallpaper panel tiled with a 6 x 6 picture.
    Tile = new TepBitmap(this);
    TBitmap tile(6, 6);
    tile.Canvas()->Brush->Color = RGB(0xC8, 0xB8, 0x98);
    tile.Canvas()->FillRect(Rect(0, 0, 6, 6));
    tile.Canvas()->Brush->Color = RGB(0xB0, 0x98, 0x70);
    tile.Canvas()->FillRect(Rect(0, 0, 3, 3));
    tile.Canvas()->FillRect(Rect(3, 3, 6, 6));
    TPicture pic;
    pic.SetBitmap(tile);
    Tile->SetBitmap(pic);
    Header = new TepImagePanel(this);
    Header->SetParent(this);
    Header->SetBounds(6, 4, 428, 30);
    Header->SetBevelOuter(bvLowered);
    Header->SetBevelInner(bvLowered);
    Header->SetWallpaper(Tile);
    Header->SetCaption("Effects");

    // Speed buttons: a picture step button, a grouped pair (one down, checkerboard), a flat
    // one, a gradient one and a transparent blended one.
    Step = Speed(8, 40, 32, 32, "");
    Step->Glyph()->Assign(Strip(32, 32));
    Step->SetNumGlyphs(4);
    GroupA = Speed(48, 40, 48, 24, "&A");
    GroupB = Speed(98, 40, 48, 24, "&B");
    for (auto* b : {GroupA, GroupB}) {
      b->SetFrameWidth(1);
      b->SetGroupIndex(1);
      b->SetColor(RGB(0xD8, 0xD8, 0xD8));
      b->SetPatternColor(RGB(0xFF, 0xFF, 0xFF));
    }
    GroupA->SetDown(true);
    Flat = Speed(150, 40, 56, 24, "Flat");
    Flat->SetFlat(true);
    Grad = Speed(210, 40, 60, 24, "Grad");
    Grad->SetFrameWidth(2);
    Grad->SetGradEffect(true);
    Grad->SetGradColor(RGB(0x20, 0x60, 0xC0));
    Grad->SetGradKind(gdVCenter);
    Blend = Speed(274, 40, 60, 24, "Blend");
    Blend->SetTransparent(true);
    Blend->SetMiddleTransparent(true);
    Blend->SetColor(RGB(0xFF, 0xFF, 0xFF));
    Blend->SetFrameWidth(1);

    // A picture button with its four pictures, and a progress panel.
    Picture = new TImageButton(this);
    Picture->SetParent(this);
    Picture->SetBounds(340, 40, 32, 32);
    const TBitmap strip = Strip(32, 32);
    for (int f = 0; f < 4; ++f) {
      TBitmap one(32, 32);
      one.Canvas()->CopyRect(Rect(0, 0, 32, 32), &strip, Rect(f * 32, 0, f * 32 + 32, 32));
      TPicture p;
      p.SetBitmap(one);
      switch (f) {
        case 0: Picture->SetPictureUp(p); break;
        case 1: Picture->SetPictureOver(p); break;
        case 2: Picture->SetPictureDown(p); break;
        default: Picture->SetPictureDisable(p); break;
      }
    }
    Picture->SetTransparent(true);
    Picture->OnClick = [this](TObject*) { Log.push_back("picture"); };
    Progress = new TepStatusProgressPanel(this);
    Progress->SetParent(this);
    Progress->SetBounds(8, 90, 300, 20);
    Progress->SetBarColor(RGB(0x30, 0x60, 0xB0));
    Progress->SetBarTextColor(RGB(0xFF, 0xFF, 0xFF));
    Progress->SetPanelColor(RGB(0xFF, 0xFF, 0xFF));
    Progress->SetShowProgressInfo(true);
    Progress->SetText("Loading ");
    Progress->SetProgress(57);

    // The bottom panel: three caption buttons and six transparent arrow buttons.
    Bottom = new TPanel(this);
    Bottom->SetParent(this);
    Bottom->SetBounds(0, 150, 440, 70);
    Bottom->SetColor(RGB(0xA8, 0xC0, 0xD8));
    const char* captions[] = {"&New", "&Open", "&Close"};
    for (int i = 0; i < 3; ++i) {
      auto* b = NewCaptionButton(this, Bottom, 8 + i * 82, 8, captions[i]);
      const std::string name = captions[i] + 1;
      b->OnClick = [this, name](TObject*) { Log.push_back("caption " + name); };
      Captions.push_back(b);
    }
    for (int i = 0; i < 6; ++i) {
      auto* b = NewArrowButton(this, Bottom, 260 + i * 28, 38, Arrow(i));
      b->OnClick = [this, i](TObject*) { Log.push_back("arrow " + std::to_string(i + 1)); };
      Arrows.push_back(b);
    }
    Click = new TepWavePlayer(this);
    Click->SetOptions(OptionBit(wpoAsync));
    for (auto* b : Captions) b->SetClickSound(Click);
  }

  TepSpeedButton* Speed(int x, int y, int w, int h, const std::string& caption) {
    auto* b = new TepSpeedButton(this);
    b->SetParent(this);
    b->SetBounds(x, y, w, h);
    b->SetCaption(caption);
    b->OnClick = [this, caption](TObject*) { Log.push_back("speed " + caption); };
    return b;
  }

  // Four frames side by side (up, hover, down, disabled), keyed on magenta.
  static TBitmap Strip(int w, int h) {
    TBitmap b(4 * w, h);
    const TColor colours[] = {RGB(0x40, 0x90, 0x40), RGB(0x60, 0xC0, 0x60), RGB(0x20, 0x60, 0x20), RGB(0x90, 0x90, 0x90)};
    for (int f = 0; f < 4; ++f) {
      b.Canvas()->Brush->Color = RGB(255, 0, 255);
      b.Canvas()->FillRect(Rect(f * w, 0, f * w + w, h));
      b.Canvas()->Brush->Color = colours[f];
      b.Canvas()->Ellipse(f * w + 3, 3, f * w + w - 3, h - 3);
    }
    return b;
  }

  // A 22 x 21 arrow, pointing one of six ways, keyed on magenta.
  static TBitmap Arrow(int kind) {
    TBitmap b(22, 21);
    b.Canvas()->Brush->Color = RGB(255, 0, 255);
    b.Canvas()->FillRect(Rect(0, 0, 22, 21));
    b.Canvas()->Brush->Color = RGB(0x30, 0x30, 0x80);
    b.Canvas()->Pen->Color = RGB(0x30, 0x30, 0x80);
    std::vector<TPoint> p;
    switch (kind % 3) {
      case 0: p = {{16, 3}, {5, 10}, {16, 17}}; break;
      case 1: p = {{5, 3}, {16, 10}, {5, 17}}; break;
      default: p = {{3, 15}, {11, 4}, {18, 15}}; break;
    }
    b.Canvas()->Polygon(p);
    if (kind >= 3) b.Canvas()->FillRect(Rect(kind % 3 == 0 ? 3 : 17, 3, kind % 3 == 0 ? 5 : 19, 18));
    return b;
  }

  TepBitmap* Tile = nullptr;
  TepImagePanel* Header = nullptr;
  TImageButton* Picture = nullptr;
  TepStatusProgressPanel* Progress = nullptr;
  TepSpeedButton* Step = nullptr;
  TepSpeedButton* GroupA = nullptr;
  TepSpeedButton* GroupB = nullptr;
  TepSpeedButton* Flat = nullptr;
  TepSpeedButton* Grad = nullptr;
  TepSpeedButton* Blend = nullptr;
  TPanel* Bottom = nullptr;
  std::vector<TepFocusButton*> Captions;
  std::vector<TepFocusButton*> Arrows;
  TepWavePlayer* Click = nullptr;
  std::vector<std::string> Log;
};
