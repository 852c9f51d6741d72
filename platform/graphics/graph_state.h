// The drawing state shared by the modules of the graphics layer (graph.cpp owns it; draw.cpp,
// text.cpp and image.cpp read it and draw into the framebuffer). Not for use outside
// platform/graphics.
#pragma once

#include "platform/graphics/graph.h"

#include <cstdint>

namespace gfx {

struct GraphState {
    bool Open = false;
    int Driver = 0;
    int Mode = 0;
    int MaxColor = 15;  // 15 or 1; also the mask applied to colours
    int Result = grOk;

    // Viewport in absolute coordinates, and its intersection with the screen (ClipX1..ClipY2,
    // empty when ClipX1 > ClipX2 or ClipY1 > ClipY2).
    int ViewX1 = 0, ViewY1 = 0, ViewX2 = 0, ViewY2 = 0;
    bool ViewClip = true;
    int ClipX1 = 0, ClipY1 = 0, ClipX2 = -1, ClipY2 = -1;

    int Color = 15;
    int BkColor = 0;
    int FillStyle = SolidFill;
    int FillColor = 15;
    std::uint8_t FillPattern[8] = {};  // the pattern Bar uses now
    std::uint8_t UserPattern[8] = {};  // the last SetFillPattern
    int LineStyle = SolidLn;
    std::uint16_t LinePattern = 0xFFFF;  // the pattern Line uses now
    std::uint16_t UserLinePattern = 0xFFFF;
    int LineThickness = NormWidth;
    int WriteMode = CopyPut;

    int Font = DefaultFont;
    int Direction = HorizDir;
    int CharSize = 1;
    int Horiz = LeftText;
    int Vert = TopText;

    int CurX = 0, CurY = 0;  // current position, viewport-relative
};

GraphState& State();

// The framebuffer is present (a mode is set).
inline bool Ready() { return State().Open; }

// Marks the framebuffer changed.
void Touch();

// Writes one pixel at absolute coordinates already known to be inside the clip rectangle.
inline void PlotAbs(std::uint8_t* row, int x, std::uint8_t color, int mode) {
    if (mode == XORPut)
        row[x] ^= color;
    else
        row[x] = color;
}

}  // namespace gfx
