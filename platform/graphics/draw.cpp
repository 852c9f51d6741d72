// Fill and line settings, bars, lines and rectangles.
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

using gfx::State;

namespace {

// The standard 8x8 fill patterns, one byte per row, leftmost pixel in the high bit.
constexpr std::uint8_t FillPatterns[UserFill][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EmptyFill
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SolidFill
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LineFill
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LtSlashFill
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // SlashFill
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // BkSlashFill
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // LtBkSlashFill
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HatchFill
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHatchFill
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // InterleaveFill
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WideDotFill
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CloseDotFill
};

// Indexed by the styles below UserBitLn and read from the high bit down: 0xF8F8 gives five pixels
// on and three off, repeating.
constexpr std::uint16_t LinePatterns[UserBitLn] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// The index wraps every 16 pixels, so pixel 17 uses the same bit as pixel 1. With 0xCCCC, indices
// 0 and 1 are set, 2 and 3 clear.
inline bool PatternBit(std::uint16_t pattern, int index) { return (pattern >> (15 - (index & 15))) & 1; }

// One pixel of a line at absolute coordinates, clipped.
inline void LinePixel(int x, int y, std::uint8_t color, int mode) {
    const gfx::GraphState& st = State();
    // The limits are inclusive, and SetViewPort keeps them inside the framebuffer, so this test
    // also guards the index below.
    if (x < st.ClipX1 || x > st.ClipX2 || y < st.ClipY1 || y > st.ClipY2) return;
    FrameBuffer& fb = ActiveFrameBuffer();
    gfx::PlotAbs(&fb.Pixels[static_cast<size_t>(y) * fb.Width], x, color, mode);
}

// A one-pixel-wide run of `count` pixels from (x, y), stepping (sx, sy) per pixel, with the
// pattern bits firstBit, firstBit + 1, ... Used for the edges of rectangles.
void Run(int x, int y, int sx, int sy, int count, int firstBit, std::uint16_t pattern, std::uint8_t color, int mode) {
    // Clear pattern bits leave the pixel untouched. A count of zero draws nothing, which
    // ThinRectangleAbs relies on for sides one step long.
    for (int i = 0; i < count; ++i, x += sx, y += sy)
        if (PatternBit(pattern, firstBit + i)) LinePixel(x, y, color, mode);
}

// Bresenham line in absolute coordinates with pattern and thickness.
void DrawLineAbs(int x1, int y1, int x2, int y2) {
    const gfx::GraphState& st = State();
    const std::uint8_t color = static_cast<std::uint8_t>(st.Color);
    const int mode = st.WriteMode;
    const std::uint16_t pattern = st.LinePattern;
    const bool thick = st.LineThickness == ThickWidth;

    // Fast path: solid horizontal run.
    if (y1 == y2 && !thick && pattern == 0xFFFF) {
        // This path bypasses LinePixel, so it has to clip the row and the span itself.
        if (y1 < st.ClipY1 || y1 > st.ClipY2) return;
        // The endpoints may come in either order. From 50 to 10 with clip limits 0 and 30, the
        // span becomes 10..30.
        int a = std::max(std::min(x1, x2), st.ClipX1), b = std::min(std::max(x1, x2), st.ClipX2);
        if (a > b) return;
        FrameBuffer& fb = ActiveFrameBuffer();
        std::uint8_t* row = &fb.Pixels[static_cast<size_t>(y1) * fb.Width];
        // XOR must combine with each existing pixel, while copying can overwrite the whole span in
        // one call.
        if (mode == XORPut)
            for (int x = a; x <= b; ++x) row[x] ^= color;
        else
            std::memset(row + a, color, static_cast<size_t>(b - a + 1));
        return;
    }

    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    bool xMajor = dx >= dy;
    // Starting at half the major length centres the steps of the minor axis. From (0,0) to (4,2),
    // err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    int err = (xMajor ? dx : dy) / 2;
    int steps = xMajor ? dx : dy;
    int x = x1, y = y1;
    // Both endpoints are drawn, so a line of zero length is one pixel. Clipped pixels still
    // advance i, which keeps the pattern in phase where the line enters the visible area.
    for (int i = 0; i <= steps; ++i) {
        if (PatternBit(pattern, i)) {
            if (!thick) {
                LinePixel(x, y, color, mode);
            } else if (xMajor) {
                // The width is added across the minor axis. Every step has its own x, so no pixel
                // is hit twice, which would cancel it in XOR mode.
                for (int o = -1; o <= 1; ++o) LinePixel(x, y + o, color, mode);
            } else {
                for (int o = -1; o <= 1; ++o) LinePixel(x + o, y, color, mode);
            }
        }
        if (xMajor) {
            x += sx;
            err -= dy;
            // A negative error means the minor axis is due for a step; adding the major length
            // back starts the next interval.
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

// A one-pixel rectangle outline in absolute coordinates (x1 <= x2, y1 <= y2), every pixel once.
void ThinRectangleAbs(int x1, int y1, int x2, int y2) {
    const gfx::GraphState& st = State();
    const std::uint8_t color = static_cast<std::uint8_t>(st.Color);
    const int mode = st.WriteMode;
    const std::uint16_t p = st.LinePattern;
    const int w = x2 - x1, h = y2 - y1;
    // Opposite edges would coincide here, and in XOR mode the second would erase the first. With w
    // = 0 and h = 5, one vertical run of 6 pixels is drawn; a single point gives a run of 1.
    if (h == 0 || w == 0) {  // a degenerate rectangle is one line, drawn once
        Run(x1, y1, w ? 1 : 0, h ? 1 : 0, std::max(w, h) + 1, 0, p, color, mode);
        return;
    }
    // The four runs leave out the corners, so their pattern starts at bit 1; bit 0 belongs to the
    // corner.
    Run(x1 + 1, y1, 1, 0, w - 1, 1, p, color, mode);  // top, left to right
    Run(x1 + 1, y2, 1, 0, w - 1, 1, p, color, mode);  // bottom, left to right
    Run(x1, y1 + 1, 0, 1, h - 1, 1, p, color, mode);  // left, top to bottom
    Run(x2, y1 + 1, 0, 1, h - 1, 1, p, color, mode);  // right, top to bottom
    // A corner is shared by two edges: drawn once when either edge's pattern has it set.
    if (PatternBit(p, 0)) LinePixel(x1, y1, color, mode);
    // This corner is position w of the top edge and position 0 of the right edge. With pattern
    // 0xCCCC and w = 2, bit 2 is clear but bit 0 is set, so it is drawn.
    if (PatternBit(p, w) || PatternBit(p, 0)) LinePixel(x2, y1, color, mode);
    if (PatternBit(p, 0) || PatternBit(p, h)) LinePixel(x1, y2, color, mode);
    if (PatternBit(p, w) || PatternBit(p, h)) LinePixel(x2, y2, color, mode);
}

}  // namespace

void SetFillStyle(int pattern, int color) {
    gfx::GraphState& st = State();
    // A pattern out of range leaves the current fill as it was; the caller learns of it through
    // GraphResult.
    if (pattern < EmptyFill || pattern > UserFill) {
        st.Result = grError;
        return;
    }
    st.FillStyle = pattern;
    // MaxColor is 15 or 1 once a mode is set and serves as a bit mask: colour 14 becomes 0 in a
    // two-colour mode.
    st.FillColor = color & st.MaxColor;
    // FillPatterns has no row for UserFill, so that case must take the stored user pattern. Bar
    // reads only this copy.
    std::memcpy(st.FillPattern, pattern == UserFill ? st.UserPattern : FillPatterns[pattern], 8);
}

void SetFillPattern(const std::uint8_t pattern[8], int color) {
    gfx::GraphState& st = State();
    // The pattern has to be stored first, because SetFillStyle copies it from UserPattern into the
    // active fill.
    std::memcpy(st.UserPattern, pattern, 8);
    SetFillStyle(UserFill, color);
}

void GetFillSettings(FillSettingsType& fill) { fill = {State().FillStyle, State().FillColor}; }
// Returns the last user pattern even while a standard fill is active.
void GetFillPattern(std::uint8_t pattern[8]) { std::memcpy(pattern, State().UserPattern, 8); }

void SetLineStyle(int style, std::uint16_t pattern, int thickness) {
    gfx::GraphState& st = State();
    // Everything is checked before anything is stored, so a refused call changes no part of the
    // line settings.
    if (style < SolidLn || style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
        st.Result = grError;
        return;
    }
    st.LineStyle = style;
    st.LineThickness = thickness;
    // The pattern argument counts only for UserBitLn; with other styles the earlier user pattern
    // is kept.
    if (style == UserBitLn) st.UserLinePattern = pattern;
    st.LinePattern = style == UserBitLn ? pattern : LinePatterns[style];
}

void GetLineSettings(LineSettingsType& line) {
    const gfx::GraphState& st = State();
    line = {st.LineStyle, st.LinePattern, st.LineThickness};
}

void Bar(int x1, int y1, int x2, int y2) {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    gfx::Touch();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Viewport coordinates become absolute before being cut to the clip limits, which are absolute
    // too.
    int ax1 = std::max(x1 + st.ViewX1, st.ClipX1), ax2 = std::min(x2 + st.ViewX1, st.ClipX2);
    int ay1 = std::max(y1 + st.ViewY1, st.ClipY1), ay2 = std::min(y2 + st.ViewY1, st.ClipY2);
    if (ax1 > ax2 || ay1 > ay2) return;
    FrameBuffer& fb = ActiveFrameBuffer();
    const std::uint8_t color = static_cast<std::uint8_t>(st.FillColor);
    const size_t len = static_cast<size_t>(ax2 - ax1 + 1);
    for (int y = ay1; y <= ay2; ++y) {
        std::uint8_t* row = &fb.Pixels[static_cast<size_t>(y) * fb.Width];
        // The pattern is tied to absolute screen positions, not to the bar's corner, so adjoining
        // bars continue it without a seam.
        const std::uint8_t bits = st.FillPattern[y & 7];
        if (bits == 0xFF) {
            std::memset(row + ax1, color, len);
        } else if (bits == 0) {
            std::memset(row + ax1, 0, len);
        } else {
            // Clear bits paint colour 0 rather than leaving the background, and the write mode
            // plays no part. At x = 10, 10 & 7 is 2, so bit 5 decides.
            for (int x = ax1; x <= ax2; ++x) row[x] = ((bits >> (7 - (x & 7))) & 1) ? color : 0;
        }
    }
}

void Line(int x1, int y1, int x2, int y2) {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    gfx::Touch();
    // The endpoints go on unclipped, since cutting them here would alter the slope and the pattern
    // phase. The current position is not moved.
    DrawLineAbs(x1 + st.ViewX1, y1 + st.ViewY1, x2 + st.ViewX1, y2 + st.ViewY1);
}

void Rectangle(int x1, int y1, int x2, int y2) {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    gfx::Touch();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 += st.ViewX1;
    x2 += st.ViewX1;
    y1 += st.ViewY1;
    y2 += st.ViewY1;
    if (st.LineThickness != ThickWidth) {
        ThinRectangleAbs(x1, y1, x2, y2);
        return;
    }
    // Three pixels wide: three nested outlines, which never share a pixel.
    ThinRectangleAbs(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    ThinRectangleAbs(x1, y1, x2, y2);
    // The inner outline needs both sides to span at least 2. From 10 to 12 it shrinks to 11..11,
    // which ThinRectangleAbs draws as a single line; a shorter side would turn its corners round.
    if (x2 - x1 >= 2 && y2 - y1 >= 2) ThinRectangleAbs(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

void MoveTo(int x, int y) {
    // The position is relative to the viewport and is not checked, so it may lie outside the
    // screen.
    State().CurX = x;
    State().CurY = y;
}
void MoveRel(int dx, int dy) {
    State().CurX += dx;
    State().CurY += dy;
}
int GetX() { return State().CurX; }
int GetY() { return State().CurY; }

void LineTo(int x, int y) {
    gfx::GraphState& st = State();
    Line(st.CurX, st.CurY, x, y);
    // The position moves to the requested end even if the line was clipped or no mode is open.
    st.CurX = x;
    st.CurY = y;
}

// Going through LineTo also advances the current position, so successive calls chain into a
// polyline.
void LineRel(int dx, int dy) { LineTo(State().CurX + dx, State().CurY + dy); }
