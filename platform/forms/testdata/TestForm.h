#pragma once
// The test form of the forms tests: its fields and handlers, bound to the form resource
// TTESTFORM by name. The handlers record what happened for the tests to read.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/Bevel.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/RichEdit.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/Timer.h"

class TTestForm : public TForm {
 public:
  TPanel* TopP = nullptr;
  TPanel* BottomP = nullptr;
  TPanel* LeftP = nullptr;
  TPanel* RightP = nullptr;
  TPanel* ClientP = nullptr;
  TRadioButton* Radio1 = nullptr;
  TRadioButton* Radio2 = nullptr;
  TEdit* Edit1 = nullptr;
  TSpinEdit* Spin1 = nullptr;
  TComboBox* Combo1 = nullptr;
  TButton* OkBtn = nullptr;
  TButton* FreeBtn = nullptr;
  TButton* FailBtn = nullptr;
  TPanel* PicP = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TImage* Photo = nullptr;
  TBevel* Bevel1 = nullptr;
  TPaintBox* Box1 = nullptr;
  TTimer* Timer1 = nullptr;
  TRichEdit* RichEdit1 = nullptr;

  std::vector<std::string> Log;
  int TopResizes = 0;
  int Ticks = 0;

  explicit TTestForm(TComponent* owner) : TForm(owner) {
    TFormBindings b;
    b.Field("TopP", TopP);
    b.Field("BottomP", BottomP);
    b.Field("LeftP", LeftP);
    b.Field("RightP", RightP);
    b.Field("ClientP", ClientP);
    b.Field("Radio1", Radio1);
    b.Field("Radio2", Radio2);
    b.Field("Edit1", Edit1);
    b.Field("Spin1", Spin1);
    b.Field("Combo1", Combo1);
    b.Field("OkBtn", OkBtn);
    b.Field("FreeBtn", FreeBtn);
    b.Field("FailBtn", FailBtn);
    b.Field("PicP", PicP);
    b.Field("Image1", Image1);
    b.Field("Label1", Label1);
    b.Field("Photo", Photo);
    b.Field("Bevel1", Bevel1);
    b.Field("Box1", Box1);
    b.Field("Timer1", Timer1);
    b.Field("RichEdit1", RichEdit1);
    b.Handler("FormCreate", TNotifyEvent([this](TObject*) {
      Log.push_back("create");
      // Korean in red bold from an RTF sample: "\'c7\'d1\'b1\'db" is the code page 949 text.
      RichEdit1->Lines().LoadFromString(
          "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\b \\'c7\\'d1\\'b1\\'db\\b0\\cf0  text\\par}");
    }));
    b.Handler("FormActivate", TNotifyEvent([this](TObject*) { Log.push_back("activate"); }));
    b.Handler("FormDeactivate", TNotifyEvent([this](TObject*) { Log.push_back("deactivate"); }));
    b.Handler("TopPResize", TNotifyEvent([this](TObject*) {
      // The strip keeps a tenth of its width as its height.
      ++TopResizes;
      TopP->SetHeight(std::max(30, TopP->Width() / 10));
    }));
    b.Handler("RadioClick", TNotifyEvent([this](TObject* s) {
      Log.push_back("radio " + static_cast<TComponent*>(s)->Name());
    }));
    b.Handler("Edit1Change", TNotifyEvent([this](TObject*) { Log.push_back("edit " + Edit1->Text()); }));
    b.Handler("Combo1Change", TNotifyEvent([this](TObject*) {
      Log.push_back("combo " + std::to_string(Combo1->ItemIndex()));
    }));
    b.Handler("Combo1DrawItem", TDrawItemEvent([this](TWinControl*, int index, const TRect& r, TOwnerDrawState st) {
      // Each item is a swatch of its own colour; the chosen one framed in black.
      static constexpr TColor colours[] = {clRed, clGreen, clBlue};
      TCanvas* c = Combo1->Canvas();
      c->Brush->Style = bsSolid;
      c->Brush->Color = index >= 0 && index < 3 ? colours[index] : clWhite;
      c->FillRect(r);
      if (st & odSelected) {
        c->Brush->Color = clBlack;
        c->FrameRect(r);
      }
    }));
    b.Handler("OkBtnClick", TNotifyEvent([this](TObject*) { Log.push_back("ok"); }));
    b.Handler("FreeBtnClick", TNotifyEvent([this](TObject*) {
      delete FreeBtn;
      FreeBtn = nullptr;
      Log.push_back("freed");
    }));
    b.Handler("FailBtnClick", TNotifyEvent([](TObject*) -> void {
      throw std::runtime_error("The Fail button fails");
    }));
    b.Handler("Box1Paint", TNotifyEvent([this](TObject*) {
      TCanvas* c = Box1->Canvas();
      c->Brush->Color = clPurple;
      c->FillRect(Rect(0, 0, Box1->Width(), Box1->Height()));
    }));
    b.Handler("Timer1Timer", TNotifyEvent([this](TObject*) { ++Ticks; }));
    InitFormFromResource(*this, HInstance(), "TTESTFORM", b);
  }
};
