// Text: sizes, justification, glyphs of the default font, the small font, clipping.
#include "graph_fixture.h"

#include "platform/graphics/fonts.h"

#include <set>
#include <string>

namespace {

using TextTest = GraphTest;

// Bounding box of the pixels of a colour.
struct Box {
    // The box starts inside out, with minima of 2^30 and maxima of -1, so the first matching pixel
    // replaces all four bounds. If the colour is nowhere on the screen it stays that way, and X2 -
    // X1 + 1 comes out negative, which no size check accepts.
    int X1 = 1 << 30, Y1 = 1 << 30, X2 = -1, Y2 = -1;
};
Box Ink(int color) {
    Box b;
    const FrameBuffer& fb = ActiveFrameBuffer();
    for (int y = 0; y < fb.Height; ++y)
        for (int x = 0; x < fb.Width; ++x)
            if (fb.Pixels[static_cast<size_t>(y) * fb.Width + x] == color) {
                // Both ends are updated for each pixel, since a single pixel has to set the
                // minimum and the maximum at once.
                b.X1 = std::min(b.X1, x);
                b.Y1 = std::min(b.Y1, y);
                b.X2 = std::max(b.X2, x);
                b.Y2 = std::max(b.Y2, y);
            }
    return b;
}

TEST_F(TextTest, DefaultFontSizes) {
    EXPECT_EQ(TextWidth("M"), 8);
    EXPECT_EQ(TextHeight("My"), 8);
    EXPECT_EQ(TextWidth("Hello"), 40);
    EXPECT_EQ(TextWidth(""), 0);
    // Size 2 doubles the 8 x 8 cell in both directions: 5 * 8 * 2 = 80 wide and 16 high.
    SetTextStyle(DefaultFont, HorizDir, 2);
    EXPECT_EQ(TextWidth("Hello"), 80);
    EXPECT_EQ(TextHeight("Hello"), 16);
}

TEST_F(TextTest, SizeTwoDoublesEveryPixel) {
    SetColor(White);
    OutTextXY(0, 0,
              "\x10"
              "A");
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(100, 100,
              "\x10"
              "A");
    // The two characters fill 16 x 8 pixels, and d walks the 2 x 2 block each of them becomes: d %
    // 2 is the column, d / 2 the row. Source pixel (3, 1) with d = 3 is looked up at (107, 103).
    // The large copy starts at (100, 100) so that it cannot cover the small one it is compared
    // with.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int d = 0; d < 4; ++d)
                ASSERT_EQ(At(100 + 2 * x + d % 2, 100 + 2 * y + d / 2), At(x, y)) << x << "," << y;
}

TEST_F(TextTest, JustificationPlacesTheTextBox) {
    // A full block shows the whole cell.
    const char block[] = "\xDB\xDB\xDB\xDB";  // 32 x 8
    // The expected corners follow from the 32 x 8 box. Centring subtracts half the size: 100 - 16
    // = 84 and 50 - 4 = 46. Right and bottom justification put the last column or row on the given
    // point itself: 100 - 31 = 69 and 50 - 7 = 43.
    const struct {
        int H, V, X1, Y1;
    } cases[] = {
        {LeftText, TopText, 100, 50},    {CenterText, TopText, 84, 50},    {RightText, TopText, 69, 50},
        {LeftText, CenterText, 100, 46}, {CenterText, CenterText, 84, 46}, {LeftText, BottomText, 100, 43},
    };
    SetColor(Yellow);
    for (const auto& c : cases) {
        ClearDevice();
        SetTextJustify(c.H, c.V);
        OutTextXY(100, 50, block);
        Box b = Ink(Yellow);
        EXPECT_EQ(b.X1, c.X1) << c.H << "/" << c.V;
        EXPECT_EQ(b.Y1, c.Y1) << c.H << "/" << c.V;
        EXPECT_EQ(b.X2 - b.X1 + 1, 32);
        EXPECT_EQ(b.Y2 - b.Y1 + 1, 8);
    }
    TextSettingsType ts;
    // These are the settings of the last entry in cases, so reordering the table changes what is
    // expected here.
    GetTextSettings(ts);
    EXPECT_EQ(ts.Horiz, LeftText);
    EXPECT_EQ(ts.Vert, BottomText);
}

TEST_F(TextTest, TextDrawsOnlyItsInkInTheCurrentColour) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 100, 20);
    SetColor(White);
    SetWriteMode(XORPut);  // text ignores the write mode
    OutTextXY(2, 2, "Hi");
    EXPECT_GT(Count(2, 2, 17, 9, White), 10);
    // White and blue must add up to the whole bar, which leaves no room for a third colour. An XOR
    // of white on blue would give 15 ^ 1 = 14, yellow, and black cell backgrounds would also break
    // the sum.
    EXPECT_EQ(Count(0, 0, 100, 20, White) + Count(0, 0, 100, 20, Blue), 101 * 21);
}

TEST_F(TextTest, ArrowsTrianglesAndDiamondHaveTheirOwnGlyphs) {
    const int codes[] = {4, 16, 18, 24, 25, 26, 27, 30, 31};
    std::set<std::string> seen;
    for (int c : codes) {
        // The explicit length of 8 keeps zero rows in the string; without it the glyph would end
        // at its first blank row.
        std::string glyph(reinterpret_cast<const char*>(gfx::DefaultFontGlyphs[c]), 8);
        EXPECT_NE(glyph, std::string(8, '\0')) << "code " << c << " is empty";
        seen.insert(glyph);
    }
    EXPECT_EQ(seen.size(), std::size(codes)) << "every glyph differs from the others";
    // An arrow is widest at its head, a triangle at its base.
    auto widestRow = [](int code) {
        // The strict comparison keeps the topmost of several equally wide rows.
        int best = 0;
        for (int r = 1; r < 8; ++r)
            if (__builtin_popcount(gfx::DefaultFontGlyphs[code][r]) >
                __builtin_popcount(gfx::DefaultFontGlyphs[code][best]))
                best = r;
        return best;
    };
    EXPECT_LT(widestRow(24), widestRow(25));
    EXPECT_GT(widestRow(30), widestRow(31));
    // Letters come from the console font as well.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(gfx::DefaultFontGlyphs['A']), 8), std::string(8, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gfx::DefaultFontGlyphs[' ']), 8), std::string(8, '\0'));
    EXPECT_EQ(gfx::DefaultFontGlyphs[0xDB][0], 0xFF);
}

TEST_F(TextTest, TextIsClippedToTheViewport) {
    SetViewPort(100, 100, 119, 109, ClipOn);
    SetColor(White);
    // Text coordinates are relative to the viewport, so the 32 x 8 block lies at 96..127 by
    // 96..103 on the screen. Clipping leaves columns 100..119 and rows 100..103.
    OutTextXY(-4, -4, "\xDB\xDB\xDB\xDB");
    Box b = Ink(White);
    EXPECT_EQ(b.X1, 100);
    EXPECT_EQ(b.Y1, 100);
    EXPECT_EQ(b.X2, 119);
    EXPECT_EQ(b.Y2, 103);
    EXPECT_EQ(CountAll(White), 20 * 4);
}

TEST_F(TextTest, SmallFontIsProportional) {
    SetTextStyle(SmallFont, HorizDir, 4);
    const int h = TextHeight("A");
    EXPECT_EQ(h, gfx::SmallFontHeight);
    EXPECT_EQ(TextHeight("Wyg"), h);
    EXPECT_LT(TextWidth("i"), TextWidth("m"));
    EXPECT_LT(TextWidth("l"), TextWidth("W"));
    EXPECT_EQ(TextWidth("Word"), TextWidth("W") + TextWidth("o") + TextWidth("r") + TextWidth("d"));
    EXPECT_LT(TextWidth("Editor"), TextWidth("MMMMMM"));
    for (int c = 32; c < 127; ++c) {
        char s[2] = {static_cast<char>(c), 0};
        EXPECT_GT(TextWidth(s), 0) << c;
        EXPECT_LE(TextWidth(s), 7) << c;
    }
    // Every printable ASCII character but the blank has ink, and capitals are 7 pixels tall.
    SetColor(White);
    for (int c = 33; c < 127; ++c) {
        ClearDevice();
        char s[2] = {static_cast<char>(c), 0};
        OutTextXY(10, 10, s);
        EXPECT_GT(CountAll(White), 0) << "character " << c;
    }
    ClearDevice();
    OutTextXY(10, 10, "EH");
    Box b = Ink(White);
    EXPECT_EQ(b.Y2 - b.Y1 + 1, 7);
    // The advance width includes the gap after the last letter, which has no ink, so one spacing
    // is taken off.
    EXPECT_EQ(b.X2 - b.X1 + 1, TextWidth("EH") - gfx::SmallFontSpacing);
    // Characters outside the font show a box rather than nothing.
    ClearDevice();
    OutTextXY(10, 10, "\x01");
    EXPECT_GT(CountAll(White), 0);
    // The label placement of the icon area: centred on (x, y) both ways.
    ClearDevice();
    SetTextJustify(CenterText, CenterText);
    OutTextXY(300, 200, "HHHH");
    b = Ink(White);
    EXPECT_EQ(b.X1, 300 - TextWidth("HHHH") / 2);
    // h was measured while the small font was selected, so it still fits the label drawn here.
    EXPECT_EQ(b.Y1, 200 - h / 2);
    // Back to the default font.
    SetTextStyle(DefaultFont, HorizDir, 1);
    EXPECT_EQ(TextWidth("M"), 8);
}

}  // namespace
