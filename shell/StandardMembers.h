#pragma once
// The accessors of the standard form properties on a control's dual interface, as dispatch
// table entries over the control's TShellForm, and the helper with which a form class adds
// its own members to the same table.
//
// Values at the boundary: booleans -1/0 out, any non-zero in; strings BSTR <-> code page
// 949; colours OLE_COLOR unchanged; the font as a font object (FontObject.h), put by value
// and by reference both copied into the form's font; the two enumerations 32-bit, unknown
// values refused. "Field only" setters store the value and do nothing else.
//
// How a control adds a member of its own:
//  1. declare it in the library's IDL after the standard members of the dual interface
//     ("[id(30)] HRESULT getFile([in] BSTR Url);"), events in the events dispinterface;
//  2. bind it in the form class's OwnMembers():
//       return {ShellMember<TMainForm>(30, DISPATCH_METHOD,
//                                      [](TMainForm& f, TDispatchCall& c) { f.getFile(c.Text(0)); })};
//     a handler reports failure by raising (the page gets DISP_E_EXCEPTION with the message,
//     the ProgID as source, E_UNEXPECTED unless an EOleSysError carries a code);
//  3. fire an own event with the form's FEvents (nil while no page listens).
// Table and type library must agree: a member without a handler, or a handler without a
// member, makes creation fail with a message naming it.

#include <vector>

#include "platform/com/DispatchImpl.h"
#include "shell/ShellForm.h"

using TMemberTable = std::vector<TDispatcherCore::Binding>;

// The standard members of the variant's interface.
TMemberTable StandardMembers(TShellVariant variant);

// One entry of a form class's own members: the handler gets the form as its own class.
//   ShellMember<TMainForm>(30, DISPATCH_METHOD, [](TMainForm& f, TDispatchCall& c) { ... })
template <class TFormClass>
TDispatcherCore::Binding ShellMember(DISPID id, WORD kind,
                                     void (*handler)(TFormClass& form, TDispatchCall& call)) {
  return {id, kind, [handler](void* self, TDispatchCall& call) {
            handler(static_cast<TFormClass&>(*static_cast<TShellForm*>(self)), call);
          }};
}
