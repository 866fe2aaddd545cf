#pragma once
// The application's hints. When the pointer rests HintPause ms over a control (windowed or
// graphic) whose ShowHint is on and whose Hint is not empty, a small window shows the hint
// below and to the right of the pointer: the text in the standard hint font (굴림, 9 points)
// in the tooltip colours (clInfoText on clInfoBk) inside a one-pixel frame. It goes when the
// pointer leaves the control, on a press of any mouse button, or HintHidePause ms after it
// came. The pause counts from the pointer coming over the control: moving within the
// control neither restarts it nor moves a shown hint. After a press the next move over the
// control starts the pause again; after the hide pause the hint comes back only once the
// pointer has left the control.
//
// The hint window is a child of the top-level window the control is in, above everything
// else there and kept inside its client area (above the pointer when it does not fit below
// it): a page shows a control's hint over the page, not clipped to the control's box, and
// every picture of the top-level window holds it. A control that goes takes its hint along.
//
// The window system tells TWinControl of every mouse message and of the pointer leaving its
// window; TWinControl hands them to HintMouseMessage before the control sees them.

// Times of the hints, in milliseconds.
inline constexpr int kDefaultHintPause = 500;
inline constexpr int kDefaultHintHidePause = 2500;
// The hint window's top-left corner below the pointer's hot spot: the arrow cursor's height.
inline constexpr int kHintCursorHeight = 20;
// Between the frame and the text: the frame's pixel and the space inside it.
inline constexpr int kHintMarginX = 3;
inline constexpr int kHintMarginY = 2;
