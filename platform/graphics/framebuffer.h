// The screen the graphics layer draws into and the display presents: one byte per pixel holding
// a palette index (0..15 in 16-colour modes, 0..1 in two-colour modes).
#pragma once

#include "platform/graphics/palette.h"

#include <cstdint>
#include <vector>

struct FrameBuffer {
    int Width = 0;                     // pixels per row (GetMaxX + 1)
    int Height = 0;                    // rows (GetMaxY + 1)
    int Colors = 16;                   // 16 or 2
    int AspectNum = 1;                 // pixel aspect of the mode: a pixel is AspectNum/AspectDen as tall
    int AspectDen = 1;                 //   as it is wide on the screen the mode was made for
    std::vector<std::uint8_t> Pixels;  // Width * Height palette indices, row by row
    std::uint64_t Generation = 0;      // grows on every change, so a presenter can skip redraws
};

// The framebuffer of the current graphics mode (empty before InitGraph and after CloseGraph).
FrameBuffer& ActiveFrameBuffer();

// RGB of the 16 EGA/VGA palette colours (palette.h); two-colour modes show index 1 as colour 15
// (white).
const PaletteColor* EgaPalette();  // 16 entries
