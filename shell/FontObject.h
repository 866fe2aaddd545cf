#pragma once
// The font object a control hands out for its Font property: a dispatch object with the
// members of an OLE font (Name, Size, Bold, Italic, Underline, Strikethrough, Weight,
// Charset) over the form's font. Changing it changes the form's font while the form lives;
// afterwards it keeps the font the form had last. Its members are described by type information of
// its own (the font dispinterface), so a page binds them as it binds a control's; a failing
// put reaches the caller as DISP_E_EXCEPTION with the reason.
//
// ReadFontObject reads any such object, ours or a page's, by its member names.

#include <memory>

#include "platform/com/DispatchImpl.h"
#include "platform/graphics/Font.h"

class TShellForm;
struct TShellFormLife;

// The standard DISPIDs of an OLE font's members.
inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

class TFontObject final : public TComObject, public TDispatchImpl<TFontObject> {
 public:
  // Over the form's font (form must be alive now).
  explicit TFontObject(TShellForm& form);
  // Over a copy of its own.
  explicit TFontObject(const TFont& font);

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch, IID_IFontDisp});
  }
  BADUK_COM_REFCOUNT

  static const TDispatcher<TFontObject>& Dispatcher();
  // The font the members read and write: the form's while it lives, else the one it left.
  TFont& Target();

 private:
  std::shared_ptr<TShellFormLife> life_;
};

// base with what a font object describes put over it (any dispatch object with at least
// Name and Size; the other members are read when it has them; the colour stays base's). Raises EOleSysError (DISP_E_TYPEMISMATCH)
// for an object that is not a font, or the failure of a member's get.
TFont ReadFontObject(IDispatch* font, const TFont& base);
