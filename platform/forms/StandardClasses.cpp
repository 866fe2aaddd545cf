// The standard components as the form reader knows them: each class with its base and the
// properties a form text may set.

#include "platform/forms/Bevel.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/OpenDialog.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/RichEdit.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/Timer.h"

namespace {

using V = const TFormValue&;
using R = TFormReader&;

// Registers an event property. The handler read from the form is stored into the given member of
// the component, cast to class C.
template <class C, class E>
void Event(TClassRegistry& reg, const char* cls, const char* name, E C::*member) {
  std::string event = name;
  // The event name is copied into the closure, because the registry keeps the lambda beyond this
  // call.
  reg.Property(cls, name, [member, event](TComponent& c, V v, R r) {
    // A reference dynamic_cast throws std::bad_cast if the component is not a C.
    dynamic_cast<C&>(c).*member = r.template Handler<E>(v, event);
  });
}

template <class C>
std::function<TComponent*(TComponent*)> Maker() {
  // The factory that the registry calls with the owner to create a component of class C.
  return [](TComponent* owner) -> TComponent* { return new C(owner); };
}

// Alignment as the panel, the label and the radio button take it.
TAlignment AlignmentOf(V v, R r) {
  // The index of the name is cast to TAlignment, so the name order must match the enum's order.
  return static_cast<TAlignment>(r.AsEnum(v, {"taLeftJustify", "taRightJustify", "taCenter"}));
}

// Pictures come from the module the form comes from, by resource name.
void LoadPicture(TPicture& p, V v, R r) {
  const std::string& name = r.AsString(v);
  // Looks for a bitmap, then a "JPEG" resource, then raw data, and the first one found is used.
  HRSRC res = FindResource(r.Module(), name, RT_BITMAP);
  if (!res) res = FindResource(r.Module(), name, "JPEG");
  if (!res) res = FindResource(r.Module(), name, RT_RCDATA);
  if (!res) r.Fail(v, "no picture resource '" + name + "'");
  p.LoadFromBytes(ResourceBytes(res));
}

void RegisterControl(TClassRegistry& reg) {
  // The root class has an empty base name and no factory. The abstract bases registered below also
  // have no factory.
  reg.Register("TComponent", "", nullptr);
  reg.PropertyOf<TComponent>("TComponent", "Tag", [](TComponent& c, V v, R r) { c.Tag = r.AsInt(v); });
  reg.Register("TControl", "TComponent", nullptr);
  const char* K = "TControl";
  reg.PropertyOf<TControl>(K, "Left", [](TControl& c, V v, R r) { c.SetLeft(r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Top", [](TControl& c, V v, R r) { c.SetTop(r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Width", [](TControl& c, V v, R r) { c.SetWidth(r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Height", [](TControl& c, V v, R r) { c.SetHeight(r.AsInt(v)); });
  // Each of these keeps the other client dimension, so ClientWidth and ClientHeight can appear in
  // either order.
  reg.PropertyOf<TControl>(K, "ClientWidth", [](TControl& c, V v, R r) { c.SetClientSize(r.AsInt(v), c.ClientHeight()); });
  reg.PropertyOf<TControl>(K, "ClientHeight", [](TControl& c, V v, R r) { c.SetClientSize(c.ClientWidth(), r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Align", [](TControl& c, V v, R r) {
    c.SetAlign(static_cast<TAlign>(r.AsEnum(v, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"})));
  });
  reg.PropertyOf<TControl>(K, "Visible", [](TControl& c, V v, R r) { c.SetVisible(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "Enabled", [](TControl& c, V v, R r) { c.SetEnabled(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "Color", [](TControl& c, V v, R r) { c.SetColor(r.AsColor(v)); });
  reg.PropertyOf<TControl>(K, "ParentColor", [](TControl& c, V v, R r) { c.SetParentColor(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "ParentFont", [](TControl& c, V v, R r) { c.SetParentFont(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "Caption", [](TControl& c, V v, R r) { c.SetCaption(r.AsString(v)); });
  reg.PropertyOf<TControl>(K, "Text", [](TControl& c, V v, R r) { c.SetText(r.AsString(v)); });
  reg.PropertyOf<TControl>(K, "Hint", [](TControl& c, V v, R r) { c.SetHint(r.AsString(v)); });
  reg.PropertyOf<TControl>(K, "ShowHint", [](TControl& c, V v, R r) { c.SetShowHint(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "ParentShowHint", [](TControl& c, V v, R r) { c.SetParentShowHint(r.AsBool(v)); });
  reg.PropertyOf<TControl>(K, "Cursor", [](TControl& c, V v, R r) {
    // A numeric cursor is taken as is. A named cursor is looked up through the table below, since
    // the enum values are not list indices.
    if (v.Type == TFormValue::Integer) {
      c.SetCursor(static_cast<TCursor>(r.AsInt(v)));
      return;
    }
    // The table and the name list must stay in the same order.
    static constexpr TCursor values[] = {crDefault, crArrow, crCross, crIBeam, crHourGlass, crHandPoint};
    c.SetCursor(values[r.AsEnum(v, {"crDefault", "crArrow", "crCross", "crIBeam", "crHourGlass", "crHandPoint"})]);
  });
  reg.PropertyOf<TControl>(K, "Font.Name", [](TControl& c, V v, R r) { c.Font()->SetName(r.AsString(v)); });
  reg.PropertyOf<TControl>(K, "Font.Height", [](TControl& c, V v, R r) { c.Font()->SetHeight(r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Font.Size", [](TControl& c, V v, R r) { c.Font()->SetSize(r.AsInt(v)); });
  reg.PropertyOf<TControl>(K, "Font.Color", [](TControl& c, V v, R r) { c.Font()->SetColor(r.AsColor(v)); });
  reg.PropertyOf<TControl>(K, "Font.Style", [](TControl& c, V v, R r) {
    c.Font()->SetStyle(static_cast<TFontStyles>(r.AsSet(v, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})));
  });
  reg.PropertyOf<TControl>(K, "Font.Charset", [](TControl& c, V v, R r) {
    if (v.Type == TFormValue::Integer) {
      const int n = r.AsInt(v);
      // The number is range-checked before the cast to TFontCharset.
      if (n < 0 || n > 255) r.Fail(v, "charset out of range");
      c.Font()->SetCharset(static_cast<TFontCharset>(n));
      return;
    }
    // The table is matched by position with the names on the next line.
    static constexpr TFontCharset values[] = {ANSI_CHARSET, DEFAULT_CHARSET, HANGEUL_CHARSET};
    c.Font()->SetCharset(values[r.AsEnum(v, {"ANSI_CHARSET", "DEFAULT_CHARSET", "HANGEUL_CHARSET"})]);
  });
  // These events are set on any TControl descendant through the Event helper.
  Event<TControl>(reg, K, "OnClick", &TControl::OnClick);
  Event<TControl>(reg, K, "OnDblClick", &TControl::OnDblClick);
  Event<TControl>(reg, K, "OnMouseDown", &TControl::OnMouseDown);
  Event<TControl>(reg, K, "OnMouseMove", &TControl::OnMouseMove);
  Event<TControl>(reg, K, "OnMouseUp", &TControl::OnMouseUp);
  Event<TControl>(reg, K, "OnResize", &TControl::OnResize);

  reg.Register("TGraphicControl", "TControl", nullptr);
  reg.Register("TWinControl", "TControl", nullptr);
  K = "TWinControl";
  // Tab properties exist only on windowed controls.
  reg.PropertyOf<TWinControl>(K, "TabStop", [](TWinControl& c, V v, R r) { c.SetTabStop(r.AsBool(v)); });
  reg.PropertyOf<TWinControl>(K, "TabOrder", [](TWinControl& c, V v, R r) { c.SetTabOrder(r.AsInt(v)); });
  Event<TWinControl>(reg, K, "OnKeyDown", &TWinControl::OnKeyDown);
  Event<TWinControl>(reg, K, "OnKeyUp", &TWinControl::OnKeyUp);
  Event<TWinControl>(reg, K, "OnKeyPress", &TWinControl::OnKeyPress);
  Event<TWinControl>(reg, K, "OnEnter", &TWinControl::OnEnter);
  Event<TWinControl>(reg, K, "OnExit", &TWinControl::OnExit);
  // TCustomControl adds no properties of its own here. The component classes below name it as
  // their base.
  reg.Register("TCustomControl", "TWinControl", nullptr);
}

void RegisterForms(TClassRegistry& reg) {
  // Registered without a factory, like the other abstract bases.
  reg.Register("TCustomForm", "TCustomControl", nullptr);
  const char* K = "TCustomForm";
  reg.PropertyOf<TCustomForm>(K, "AutoScroll", [](TCustomForm& f, V v, R r) { f.SetAutoScroll(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "AutoSize", [](TCustomForm& f, V v, R r) { f.SetAutoSize(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "AxBorderStyle", [](TCustomForm& f, V v, R r) {
    f.SetAxBorderStyle(static_cast<TxActiveFormBorderStyle>(r.AsEnum(v, {"afbNone", "afbSingle", "afbSunken", "afbRaised"})));
  });
  reg.PropertyOf<TCustomForm>(K, "KeyPreview", [](TCustomForm& f, V v, R r) { f.SetKeyPreview(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "PixelsPerInch", [](TCustomForm& f, V v, R r) { f.SetPixelsPerInch(r.AsInt(v)); });
  reg.PropertyOf<TCustomForm>(K, "PrintScale", [](TCustomForm& f, V v, R r) {
    f.SetPrintScale(static_cast<TxPrintScale>(r.AsEnum(v, {"poNone", "poProportional", "poPrintToFit"})));
  });
  reg.PropertyOf<TCustomForm>(K, "Scaled", [](TCustomForm& f, V v, R r) { f.SetScaled(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "DropTarget", [](TCustomForm& f, V v, R r) { f.SetDropTarget(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "HelpFile", [](TCustomForm& f, V v, R r) { f.SetHelpFile(r.AsString(v)); });
  reg.PropertyOf<TCustomForm>(K, "DoubleBuffered", [](TCustomForm& f, V v, R r) { f.SetDoubleBuffered(r.AsBool(v)); });
  reg.PropertyOf<TCustomForm>(K, "ActiveControl", [](TCustomForm& f, V v, R r) {
    // The value is copied because the deferred closure outlives the reference v. Meanwhile f and r
    // are captured by reference.
    TFormValue copy = v;
    r.Defer(v, [&f, copy, &r] {
      auto* w = dynamic_cast<TWinControl*>(r.Component(copy));
      // Named components that are not windowed controls are rejected.
      if (!w) r.Fail(copy, "ActiveControl must be a windowed control");
      f.SetActiveControl(w);
    });
  });
  Event<TCustomForm>(reg, K, "OnCreate", &TCustomForm::OnCreate);
  Event<TCustomForm>(reg, K, "OnDestroy", &TCustomForm::OnDestroy);
  Event<TCustomForm>(reg, K, "OnActivate", &TCustomForm::OnActivate);
  Event<TCustomForm>(reg, K, "OnDeactivate", &TCustomForm::OnDeactivate);
  Event<TCustomForm>(reg, K, "OnPaint", &TCustomForm::OnPaint);
  reg.Register("TForm", "TCustomForm", nullptr);
  reg.Register("TActiveForm", "TCustomForm", nullptr);
}

void RegisterComponents(TClassRegistry& reg) {
  reg.Register("TPanel", "TCustomControl", Maker<TPanel>());
  const char* K = "TPanel";
  // Shared by BevelInner and BevelOuter, which take the same four names.
  auto bevel = [](R r, V v) {
    return static_cast<TPanelBevel>(r.AsEnum(v, {"bvNone", "bvLowered", "bvRaised", "bvSpace"}));
  };
  reg.PropertyOf<TPanel>(K, "BevelInner", [bevel](TPanel& p, V v, R r) { p.SetBevelInner(bevel(r, v)); });
  reg.PropertyOf<TPanel>(K, "BevelOuter", [bevel](TPanel& p, V v, R r) { p.SetBevelOuter(bevel(r, v)); });
  reg.PropertyOf<TPanel>(K, "BevelWidth", [](TPanel& p, V v, R r) { p.SetBevelWidth(r.AsInt(v)); });
  reg.PropertyOf<TPanel>(K, "BorderWidth", [](TPanel& p, V v, R r) { p.SetBorderWidth(r.AsInt(v)); });
  reg.PropertyOf<TPanel>(K, "BorderStyle", [](TPanel& p, V v, R r) {
    p.SetBorderStyle(static_cast<TBorderStyle>(r.AsEnum(v, {"bsNone", "bsSingle"})));
  });
  reg.PropertyOf<TPanel>(K, "Alignment", [](TPanel& p, V v, R r) { p.SetAlignment(AlignmentOf(v, r)); });

  reg.Register("TLabel", "TGraphicControl", Maker<TLabel>());
  K = "TLabel";
  reg.PropertyOf<TLabel>(K, "Alignment", [](TLabel& l, V v, R r) { l.SetAlignment(AlignmentOf(v, r)); });
  reg.PropertyOf<TLabel>(K, "Layout", [](TLabel& l, V v, R r) {
    l.SetLayout(static_cast<TTextLayout>(r.AsEnum(v, {"tlTop", "tlCenter", "tlBottom"})));
  });
  reg.PropertyOf<TLabel>(K, "AutoSize", [](TLabel& l, V v, R r) { l.SetAutoSize(r.AsBool(v)); });
  reg.PropertyOf<TLabel>(K, "Transparent", [](TLabel& l, V v, R r) { l.SetTransparent(r.AsBool(v)); });
  reg.PropertyOf<TLabel>(K, "WordWrap", [](TLabel& l, V v, R r) { l.SetWordWrap(r.AsBool(v)); });
  reg.PropertyOf<TLabel>(K, "ShowAccelChar", [](TLabel& l, V v, R r) { l.SetShowAccelChar(r.AsBool(v)); });

  reg.Register("TImage", "TGraphicControl", Maker<TImage>());
  K = "TImage";
  reg.PropertyOf<TImage>(K, "AutoSize", [](TImage& i, V v, R r) { i.SetAutoSize(r.AsBool(v)); });
  reg.PropertyOf<TImage>(K, "Center", [](TImage& i, V v, R r) { i.SetCenter(r.AsBool(v)); });
  reg.PropertyOf<TImage>(K, "Stretch", [](TImage& i, V v, R r) { i.SetStretch(r.AsBool(v)); });
  reg.PropertyOf<TImage>(K, "Transparent", [](TImage& i, V v, R r) { i.SetTransparent(r.AsBool(v)); });
  reg.PropertyOf<TImage>(K, "Picture.Resource", [](TImage& i, V v, R r) { LoadPicture(*i.Picture(), v, r); });

  reg.Register("TPaintBox", "TGraphicControl", Maker<TPaintBox>());
  Event<TPaintBox>(reg, "TPaintBox", "OnPaint", &TPaintBox::OnPaint);

  reg.Register("TBevel", "TGraphicControl", Maker<TBevel>());
  reg.PropertyOf<TBevel>("TBevel", "Shape", [](TBevel& b, V v, R r) {
    b.SetShape(static_cast<TBevelShape>(
        r.AsEnum(v, {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"})));
  });
  reg.PropertyOf<TBevel>("TBevel", "Style", [](TBevel& b, V v, R r) {
    b.SetStyle(static_cast<TBevelStyle>(r.AsEnum(v, {"bsLowered", "bsRaised"})));
  });

  reg.Register("TTimer", "TComponent", Maker<TTimer>());
  reg.PropertyOf<TTimer>("TTimer", "Enabled", [](TTimer& t, V v, R r) { t.SetEnabled(r.AsBool(v)); });
  reg.PropertyOf<TTimer>("TTimer", "Interval", [](TTimer& t, V v, R r) {
    const int n = r.AsInt(v);
    if (n < 0) r.Fail(v, "Interval must not be negative");
    // Checked first, because a negative value cast to std::uint32_t would become a huge interval.
    // For example, -1 would become 4294967295.
    t.SetInterval(static_cast<std::uint32_t>(n));
  });
  Event<TTimer>(reg, "TTimer", "OnTimer", &TTimer::OnTimer);

  reg.Register("TButton", "TCustomControl", Maker<TButton>());
  reg.PropertyOf<TButton>("TButton", "Default", [](TButton& b, V v, R r) { b.SetDefault(r.AsBool(v)); });
  reg.PropertyOf<TButton>("TButton", "Cancel", [](TButton& b, V v, R r) { b.SetCancel(r.AsBool(v)); });

  reg.Register("TEdit", "TCustomControl", Maker<TEdit>());
  reg.PropertyOf<TEdit>("TEdit", "MaxLength", [](TEdit& e, V v, R r) { e.SetMaxLength(r.AsInt(v)); });
  reg.PropertyOf<TEdit>("TEdit", "ReadOnly", [](TEdit& e, V v, R r) { e.SetReadOnly(r.AsBool(v)); });
  // OnChange is declared on TFieldControl, so the edit is cast to that class.
  Event<TFieldControl>(reg, "TEdit", "OnChange", &TFieldControl::OnChange);

  // TSpinEdit inherits TEdit's properties through the base named here.
  reg.Register("TSpinEdit", "TEdit", Maker<TSpinEdit>());
  reg.PropertyOf<TSpinEdit>("TSpinEdit", "MinValue", [](TSpinEdit& s, V v, R r) { s.SetMinValue(r.AsInt(v)); });
  reg.PropertyOf<TSpinEdit>("TSpinEdit", "MaxValue", [](TSpinEdit& s, V v, R r) { s.SetMaxValue(r.AsInt(v)); });
  // SetValue clamps against whichever limits have been set so far.
  reg.PropertyOf<TSpinEdit>("TSpinEdit", "Value", [](TSpinEdit& s, V v, R r) { s.SetValue(r.AsInt(v)); });
  reg.PropertyOf<TSpinEdit>("TSpinEdit", "Increment", [](TSpinEdit& s, V v, R r) { s.SetIncrement(r.AsInt(v)); });

  reg.Register("TComboBox", "TCustomControl", Maker<TComboBox>());
  K = "TComboBox";
  reg.PropertyOf<TComboBox>(K, "Style", [](TComboBox& c, V v, R r) {
    c.SetStyle(static_cast<TComboBoxStyle>(
        r.AsEnum(v, {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"})));
  });
  reg.PropertyOf<TComboBox>(K, "Items.Strings", [](TComboBox& c, V v, R r) {
    // The list is cleared first, so the form's strings replace any items already present.
    c.Items()->Clear();
    for (const std::string& s : r.AsStrings(v)) c.Items()->Add(s);
  });
  reg.PropertyOf<TComboBox>(K, "ItemIndex", [](TComboBox& c, V v, R r) {
    const int i = r.AsInt(v);
    // Only the integer is captured. The selection is applied later through Defer.
    r.Defer(v, [&c, i] { c.SetItemIndex(i); });
  });
  reg.PropertyOf<TComboBox>(K, "ItemHeight", [](TComboBox& c, V v, R r) { c.SetItemHeight(r.AsInt(v)); });
  reg.PropertyOf<TComboBox>(K, "DropDownCount", [](TComboBox& c, V v, R r) { c.SetDropDownCount(r.AsInt(v)); });
  Event<TFieldControl>(reg, K, "OnChange", &TFieldControl::OnChange);
  Event<TComboBox>(reg, K, "OnDropDown", &TComboBox::OnDropDown);
  Event<TComboBox>(reg, K, "OnDrawItem", &TComboBox::OnDrawItem);

  reg.Register("TRadioButton", "TCustomControl", Maker<TRadioButton>());
  reg.PropertyOf<TRadioButton>("TRadioButton", "Checked", [](TRadioButton& b, V v, R r) { b.SetChecked(r.AsBool(v)); });
  reg.PropertyOf<TRadioButton>("TRadioButton", "Alignment", [](TRadioButton& b, V v, R r) {
    b.SetAlignment(AlignmentOf(v, r));
  });
}

}  // namespace

// Built once on first call, through an immediately invoked lambda; C++ initializes a
// function-local static exactly once.
const TClassRegistry& StandardClasses() {
  static const TClassRegistry reg = [] {
    TClassRegistry r;
    // Base classes are registered before the classes that name them as their base.
    RegisterControl(r);
    RegisterForms(r);
    RegisterComponents(r);
    // The rich edit and the file chooser are standard components too; the component-pack
    // stand-ins (paragraph list, memo, tool button) are added by the libraries that use them.
    RegisterRichEdit(r);
    RegisterOpenDialog(r);
    return r;
  }();
  return reg;
}
