#pragma once
// How a page puts a control's window into its own: our small stand-in for in-place
// activation. A control object implements IEmbeddedControl next to its IDispatch; the host
// asks for it after creating the object.
//
// Order of use by a host: Embed once, SetBounds any number of times, Unembed before the
// host's final Release. Rectangles are in the parent window's client pixels. The control
// owns its window throughout; Unembed only takes it out of the host's window (hidden,
// without parent), so the control can still tear it down itself when its last reference goes.

#include "platform/com/Unknown.h"
#include "platform/windows/Messages.h"

inline constexpr IID IID_IEmbeddedControl = MakeGuid("D7F2625A-3013-42B6-8995-F066E50F7162");

class IEmbeddedControl : public IUnknown {
 public:
  // Parents the control's window into `parent` at the rectangle and shows it. A second
  // Embed without Unembed fails with E_UNEXPECTED.
  virtual HRESULT Embed(HWND parent, LONG left, LONG top, LONG width, LONG height) = 0;
  // Moves and sizes the embedded window (E_UNEXPECTED when not embedded).
  virtual HRESULT SetBounds(LONG left, LONG top, LONG width, LONG height) = 0;
  // Hides the window and takes it out of the host's window; S_FALSE when not embedded.
  virtual HRESULT Unembed() = 0;
  // The control's own window (0 before the control made one).
  virtual HRESULT GetWindow(HWND* window) = 0;

 protected:
  ~IEmbeddedControl() = default;
};
