#pragma once
// Shared by the forms tests: the window system's fixture (a virtual clock and the headless
// display) with a scripted message-box responder, pixel reading of what a form shows, and
// form texts read through a class registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/forms/FormReader.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MessageDialog.h"
#include "platform/windows/WindowSystem.h"
#include "platform/windows/WindowsTestSupport.h"

// ---- form texts ----

// The standard classes with a library's own registered over them.
inline TClassRegistry StandardClassesWith(void (*add)(TClassRegistry&)) {
  TClassRegistry classes(&StandardClasses());
  add(classes);
  return classes;
}

// The text of a form holding one component, name of class cls, with its property lines
// (each "    Property = value\n").
inline std::string OneComponentForm(const std::string& name, const std::string& cls,
                                    const std::string& properties) {
  return "object F: TF\n  object " + name + ": " + cls + "\n" + properties + "  end\nend\n";
}

// A form text with one component, name of class cls with its property lines, read into form
// with a field bound to the component; the component.
template <class T>
T* ReadOneComponent(TForm& form, const TClassRegistry& classes, const std::string& name, const std::string& cls,
                    const std::string& properties) {
  T* component = nullptr;
  TFormBindings b;
  b.Field(name, component);
  TFormReader(form, b, classes, "TEST", nullptr).Read(OneComponentForm(name, cls, properties));
  return component;
}

// A form text read into a form of its own (raises what the reader raises).
inline void ReadIntoOwnForm(const TClassRegistry& classes, const std::string& text,
                            const TFormBindings& bindings = TFormBindings()) {
  TForm form(nullptr);
  TFormReader(form, bindings, classes, "TEST", nullptr).Read(text);
}

// The message of the form error that reading the text into a form of its own raises; a
// test failure when it reads without one.
inline std::string FormReadError(const TClassRegistry& classes, const std::string& text,
                                 const TFormBindings& bindings = TFormBindings()) {
  try {
    ReadIntoOwnForm(classes, text, bindings);
  } catch (const EFormReadError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error reading: " << text;
  return {};
}

// ---- pictures ----

// The colour of a pixel of the picture; clNone outside it.
inline TColor PixelAt(const TBitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return clNone;
  return PixelToColor(b.ScanLine(y)[x]);
}

// How many pixels of the area have the colour.
inline int CountInk(const TBitmap& b, TColor c, const TRect& area) {
  int n = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) n += PixelAt(b, x, y) == c;
  return n;
}

// The columns and rows of the area holding at least one pixel of the colour; empty when none.
inline TRect InkBounds(const TBitmap& b, TColor c, const TRect& area) {
  TRect r{area.Right, area.Bottom, -1, -1};
  for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, b.Height()); ++y)
    for (int x = std::max(area.Left, 0); x < std::min(area.Right, b.Width()); ++x)
      if (PixelToColor(b.ScanLine(y)[x]) == c) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  if (r.Right < 0) return {};
  return r;
}

class FormsFixture : public WindowsFixture {
 protected:
  FormsFixture() { sys_->SetMessageBoxResponder(&boxes_); }

  // A top-level control's window composed into shot once what is pending has run.
  const TBitmap& Compose(TWinControl& top, TBitmap& shot) {
    sys_->ProcessMessages();
    sys_->ComposeWindow(top.Handle(), shot);
    return shot;
  }

  // The composed picture of a top-level control's window, read at a client point (the point
  // alone is composed); clNone outside it.
  TColor Probe(TWinControl& top, int x, int y) {
    if (!sys_->GetClientRect(top.Handle()).Contains(x, y)) return clNone;
    return PixelToColor(sys_->ComposedPixel(top.Handle(), x, y));
  }

  // A click at a client point of a control, through the window system's input queue.
  void ClickAt(TControl& c, int x, int y) {
    TPoint s = c.ClientToScreen({x, y});
    sys_->InjectClick(s.X, s.Y);
    sys_->ProcessMessages();
  }

  TScriptedResponder boxes_;
};

// One control of class T filling a form, as the forms that carry it place it.
template <class T>
class TFilledFormFixture : public FormsFixture {
 protected:
  TForm form{nullptr};
  T& control = *new T(&form);

  void Fill(int w, int h) {
    form.SetBounds(0, 0, w, h);
    control.SetParent(&form);
    control.SetBounds(0, 0, w, h);
  }
  // The form's window as composed once what is pending has run.
  const TBitmap& Paint() { return Compose(form, shot_); }
  TBitmap shot_;
};
