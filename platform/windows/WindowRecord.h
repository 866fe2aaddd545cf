#pragma once
// The window system's record of one window, shared by the files that make up
// TWindowSystem. Nothing outside the window system includes it.

#include <memory>
#include <string>
#include <vector>

#include "platform/windows/WindowSystem.h"

struct TWindowSystem::Window {
  HWND Handle = 0;
  HWND Parent = 0;
  TRect Bounds;
  bool Visible = false;
  bool Enabled = true;
  bool TabStop = false;
  bool Dying = false;
  std::string Caption;
  std::shared_ptr<const TWindowProc> Proc;
  std::vector<HWND> Children;  // bottom to top
  std::vector<HWND> TabList;   // the children in tab order
  TBitmap Surface;
  std::unique_ptr<TCanvas> Canvas;
  TRect Update;       // waiting for a paint
  bool Erase = false;
  TRect PaintRect;    // being painted
};
