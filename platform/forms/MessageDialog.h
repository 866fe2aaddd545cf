#pragma once
// Message boxes with buttons of the forms: when the library loads, the window system's
// message box is given a builder that makes its button row out of TButton controls placed
// in the box's window. The box keeps its layout, its keyboard rules and its modal loop.

#include "platform/forms/Button.h"
#include "platform/windows/MessageBox.h"

// The builder the library installs.
std::unique_ptr<TMessageBoxButtons> BuildMessageBoxButtons(const TMessageBoxButtonRow& row);
// The button of an open message box whose window is w; nullptr for any other window.
TButton* MessageBoxButtonOf(HWND w);
