// Glyph data of the two bitmap fonts of the graphics layer.
#pragma once

#include <cstdint>

namespace gfx {

// The default font: 256 code page 437 glyphs of 8 rows, leftmost pixel in the high bit. Generated
// at build time from the system's VGA console font (see fontgen/).
extern const std::uint8_t DefaultFontGlyphs[256][8];

// The small proportional font at its design size: cells SmallFontHeight rows high, capitals on
// rows 0..6 with the baseline under row 6, descenders on rows 7 and 8.
constexpr int SmallFontHeight = 9;
constexpr int SmallFontCapRows = 7;  // rows above the baseline
constexpr int SmallFontSpacing = 1;  // blank columns after every glyph
struct SmallGlyph {
    std::uint8_t Width;                  // ink columns (the advance is Width + SmallFontSpacing)
    std::uint8_t Rows[SmallFontHeight];  // leftmost pixel in the high bit
};
// Glyph of a code page 437 character; characters the font lacks get a hollow box.
const SmallGlyph& SmallFontGlyph(unsigned char c);

}  // namespace gfx
