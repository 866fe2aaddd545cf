#pragma once
// The button glyphs and panel pictures of the lecture viewer, two of which (the step-button
// strips) the question board carries too. Drawn from fixed numbers like the board pictures.
//
// Glyphs are drawn on a key colour that fills the picture's corners: the buttons take the
// colour of a glyph's bottom-left pixel as transparent.

#include "assets/Bmp.h"

namespace assets {

// The key colour around every glyph.
inline constexpr Rgb kGlyphKey{255, 0, 255};

// The six arrow glyphs, 22 x 21: n = 1 to the start, 2 back five, 3 back one, 4 forward one,
// 5 forward five, 6 to the end.
RgbImage ArrowGlyph(int n);

// A step-button strip: four 73 x 21 frames side by side (up, hover, down, disabled) of a
// rounded button with an arrow pointing back (next = false) or forward.
RgbImage StepStrip(bool next);

// The viewer's right-hand panel pictures: the frame behind the titles and commentary
// (180 x 267), the marker before the diagram count (9 x 11) and the frame under the diagram
// list (180 x 132).
RgbImage LecturePanelTop();
RgbImage LectureCountMarker();
RgbImage LectureListFrame();

}  // namespace assets
