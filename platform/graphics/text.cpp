// Text output in the default 8x8 font and the small proportional font.
#include "platform/graphics/fonts.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_state.h"

#include <cstddef>

using gfx::State;

namespace {

// Small-font glyphs are drawn at their design size up to size 4 and magnified beyond.
int SmallScale(int size) { return size <= 4 ? 1 : size / 4; }

// The gap after a small-font glyph belongs to its advance and is magnified with it. TextWidth and
// OutTextXY both use this, so measured and drawn widths agree.
int CharAdvance(unsigned char c) {
    const gfx::GraphState& st = State();
    if (st.Font == SmallFont) return (gfx::SmallFontGlyph(c).Width + gfx::SmallFontSpacing) * SmallScale(st.CharSize);
    return 8 * st.CharSize;
}

// Draws `rows` (leftmost pixel in the high bit) magnified by `scale` at absolute (x, y), clipped.
void DrawGlyph(const std::uint8_t* rows, int rowCount, int width, int x, int y, int scale, std::uint8_t color) {
    const gfx::GraphState& st = State();
    FrameBuffer& fb = ActiveFrameBuffer();
    for (int r = 0; r < rowCount; ++r) {
        std::uint8_t bits = rows[r];
        if (!bits) continue;
        for (int sy = 0; sy < scale; ++sy) {
            int py = y + r * scale + sy;
            if (py < st.ClipY1 || py > st.ClipY2) continue;
            std::uint8_t* line = &fb.Pixels[static_cast<std::size_t>(py) * fb.Width];
            for (int c = 0; c < width; ++c) {
                // Column 0 tests the high bit. Clear bits are skipped, so the background shows
                // through the text.
                if (!((bits << c) & 0x80)) continue;
                int px = x + c * scale;
                for (int sx = 0; sx < scale; ++sx, ++px)
                    if (px >= st.ClipX1 && px <= st.ClipX2) line[px] = color;
            }
        }
    }
}

}  // namespace

// A refused font does not stop the call: direction and size are still stored, the size limited to
// 1..10.
void SetTextStyle(int font, int direction, int charSize) {
    gfx::GraphState& st = State();
    if (font != DefaultFont && font != SmallFont) {
        st.Result = grInvalidFontNum;  // only the two bitmap fonts exist; the font stays
    } else {
        st.Font = font;
    }
    st.Direction = direction == VertDir ? VertDir : HorizDir;
    st.CharSize = charSize < 1 ? 1 : (charSize > 10 ? 10 : charSize);
}

// Both values are checked before either is stored, so a bad one leaves the old pair in force.
void SetTextJustify(int horiz, int vert) {
    gfx::GraphState& st = State();
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        st.Result = grError;
        return;
    }
    st.Horiz = horiz;
    st.Vert = vert;
}

void GetTextSettings(TextSettingsType& s) {
    const gfx::GraphState& st = State();
    s = {st.Font, st.Direction, st.CharSize, st.Horiz, st.Vert};
}

int TextWidth(const char* text) {
    if (!text) return 0;
    int w = 0;
    // Characters are read as unsigned so that codes from 128 up give positive glyph indexes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) w += CharAdvance(*p);
    return w;
}

// The height depends on the font and size alone; the text is not looked at, and null is accepted.
int TextHeight(const char* text) {
    const gfx::GraphState& st = State();
    if (st.Font == SmallFont) return gfx::SmallFontHeight * SmallScale(st.CharSize);
    return 8 * st.CharSize;
}

void OutTextXY(int x, int y, const char* text) {
    gfx::GraphState& st = State();
    if (!st.Open || !text) return;
    gfx::Touch();
    const int w = TextWidth(text), h = TextHeight(text);
    // Justification moves the origin before the viewport offset is added. With x = 100 and a width
    // of 40, centred text starts at 80 and right-justified text at 61, so its last column is 100.
    int left = x, top = y;
    if (st.Horiz == CenterText)
        left = x - w / 2;
    else if (st.Horiz == RightText)
        left = x - w + 1;
    if (st.Vert == CenterText)
        top = y - h / 2;
    else if (st.Vert == BottomText)
        top = y - h + 1;
    // From here on coordinates are absolute, as the clip rectangle and DrawGlyph expect.
    left += st.ViewX1;
    top += st.ViewY1;
    // Nothing to do when the whole text lies outside the clip rectangle.
    if (left > st.ClipX2 || left + w - 1 < st.ClipX1 || top > st.ClipY2 || top + h - 1 < st.ClipY1) return;
    const std::uint8_t color = static_cast<std::uint8_t>(st.Color);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (st.Font == SmallFont) {
            const gfx::SmallGlyph& g = gfx::SmallFontGlyph(*p);
            DrawGlyph(g.Rows, gfx::SmallFontHeight, g.Width, left, top, SmallScale(st.CharSize), color);
        } else {
            DrawGlyph(gfx::DefaultFontGlyphs[*p], 8, 8, left, top, st.CharSize, color);
        }
        // The advance happens even when a glyph was clipped away, so later characters keep their
        // places.
        left += CharAdvance(*p);
    }
}

void OutText(const char* text) {
    gfx::GraphState& st = State();
    OutTextXY(st.CurX, st.CurY, text);
    // Other justifications leave the position alone. Null text draws nothing and has width 0, so
    // it does not move the position either.
    if (st.Horiz == LeftText && st.Direction == HorizDir) st.CurX += TextWidth(text);
}
