// Bars, lines, rectangles, patterns, write modes and viewports.
#include "graph_fixture.h"

#include <cstring>

namespace {

using DrawTest = GraphTest;

// These tests draw through the public calls and then read the framebuffer pixel by pixel. The
// fixture opens a headless VGA 640 x 480 screen before each test and closes it afterwards, so
// colour, line style, fill, write mode and viewport start from their defaults. Those settings
// persist between calls, so each must be set before the drawing that relies on it. Drawing calls
// take viewport coordinates, whereas At, Count and CountAll take absolute ones, so expected
// positions add the viewport origin.
TEST_F(DrawTest, BarAndRectangleCoverBothCorners) {
    SetFillStyle(SolidFill, Red);
    Bar(10, 20, 13, 22);
    EXPECT_EQ(Count(10, 20, 13, 22, Red), 4 * 3);
    EXPECT_EQ(CountAll(Red), 12) << "nothing outside the corners";

    SetColor(Yellow);
    Rectangle(100, 100, 104, 103);
    // Each corner counts once: two rows of 5 pixels plus the 2 remaining pixels on each side make
    // 14.
    EXPECT_EQ(CountAll(Yellow), 2 * 5 + 2 * 2);
    for (int x = 100; x <= 104; ++x) {
        EXPECT_EQ(At(x, 100), Yellow);
        EXPECT_EQ(At(x, 103), Yellow);
    }
    for (int y = 100; y <= 103; ++y) {
        EXPECT_EQ(At(100, y), Yellow);
        EXPECT_EQ(At(104, y), Yellow);
    }
    EXPECT_EQ(Count(101, 101, 103, 102, 0), 6) << "the inside stays";

    // Corners given the other way round mean the same box.
    SetFillStyle(SolidFill, Green);
    Bar(213, 22, 210, 20);
    EXPECT_EQ(Count(210, 20, 213, 22, Green), 12);
}

TEST_F(DrawTest, BarUsesFillColourWithoutOutlineAndPatternsAnchoredToTheScreen) {
    SetColor(White);
    // 0xFE clears only bit 0 of the first row, so each 8 x 8 cell has a single gap, at its top
    // right.
    const std::uint8_t pattern[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    SetFillPattern(pattern, LightBlue);
    Bar(3, 5, 40, 30);
    EXPECT_EQ(CountAll(White), 0) << "a bar has no outline in the line colour";
    for (int y = 5; y <= 30; ++y)
        for (int x = 3; x <= 40; ++x) {
            // Bit 7 is the leftmost pixel and the row comes from the absolute y. For x = 7, y = 8
            // this reads row 0 with shift 0, and 0xFE has that bit clear.
            bool bit = (pattern[y % 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(At(x, y), bit ? LightBlue : 0) << x << "," << y;
        }
    // The gaps of the grid sit on absolute multiples of eight, whatever the viewport.
    EXPECT_EQ(At(7, 8), 0);
    EXPECT_EQ(At(7, 16), 0);
    // The bar now covers 5..25 by 3..23 on the screen. A pattern anchored to the viewport would
    // put gaps at (12, 3) and (12, 11) instead of (15, 8).
    SetViewPort(5, 3, 100, 100, ClipOn);
    SetFillPattern(pattern, Cyan);
    Bar(0, 0, 20, 20);
    EXPECT_EQ(At(15, 8), 0);
    EXPECT_EQ(At(15, 9), Cyan);
    EXPECT_EQ(At(14, 8), Cyan);
    FillSettingsType fs;
    GetFillSettings(fs);
    EXPECT_EQ(fs.Pattern, UserFill);
    EXPECT_EQ(fs.Color, Cyan);
}

TEST_F(DrawTest, StandardFillPatternsAndEmptyFill) {
    // The jumbled background proves that an empty fill writes colour 0 rather than leaving the old
    // pixels alone.
    Scribble();
    SetFillStyle(EmptyFill, White);
    Bar(0, 0, 15, 15);
    EXPECT_EQ(Count(0, 0, 15, 15, 0), 256);
    SetFillStyle(LineFill, Magenta);
    Bar(0, 0, 15, 15);
    // Two full rows alternate with two clear ones: rows 0 and 1 are lit, 2 and 3 are not, and 4
    // starts again.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(Count(0, y, 15, y, Magenta), (y % 4) < 2 ? 16 : 0) << y;
    SetFillStyle(XHatchFill, Brown);
    Bar(0, 0, 7, 7);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(At(i, i), Brown);
        EXPECT_EQ(At(7 - i, i), Brown);
    }
    // The two diagonals of an 8 x 8 cell never share a pixel, so 16 means that nothing else is
    // lit.
    EXPECT_EQ(Count(0, 0, 7, 7, Brown), 16);
}

TEST_F(DrawTest, CheckerboardOnTwoColourMode) {
    // The fixture has already opened VGA, so that mode is closed before the two-colour one is set.
    CloseGraph();
    Open(CGA, CGAHi);
    const std::uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    SetFillPattern(checker, 0);
    Bar(0, 0, 20, 20);
    EXPECT_EQ(Count(0, 0, 20, 20, 0), 21 * 21) << "colour 0 draws an all-background checkerboard";
    SetFillPattern(checker, White);
    // Even rows use 0xAA and light even x, odd rows use 0x55 and light odd x, hence the test on x
    // + y. White is 15, which the mode's mask turns into 1.
    Bar(1, 2, 17, 9);
    for (int y = 2; y <= 9; ++y)
        for (int x = 1; x <= 17; ++x) ASSERT_EQ(At(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
    // Colours are masked to the mode: 8 is even and draws as 0, 7 as 1.
    SetFillStyle(SolidFill, DarkGray);
    Bar(30, 0, 39, 9);
    EXPECT_EQ(Count(30, 0, 39, 9, 0), 100);
    SetFillStyle(SolidFill, LightGray);
    Bar(30, 0, 39, 9);
    EXPECT_EQ(Count(30, 0, 39, 9, 1), 100);
}

TEST_F(DrawTest, UserLinePatternTwoOnTwoOff) {
    SetColor(White);
    SetLineStyle(UserBitLn, 0x3333, NormWidth);
    Line(10, 5, 49, 5);  // 40 pixels, left to right
    // Unlike fill patterns, a line pattern counts from the start of the line and repeats every 16
    // pixels. Pixel 2 shifts by 13, which leaves a set bit, so x = 12 is lit.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(At(10 + i, 5), (0x3333 >> (15 - i % 16)) & 1 ? White : 0) << i;
    EXPECT_EQ(At(10, 5), 0);
    EXPECT_EQ(At(12, 5), White);

    // The pattern starts at the first point given, also when drawing right to left or upwards.
    Line(49, 7, 10, 7);
    EXPECT_EQ(At(49, 7), 0);
    EXPECT_EQ(At(47, 7), White);
    // Drawn upwards, offsets 0 and 1 are y = 50 and 49 (clear), 2 and 3 are y = 48 and 47 (lit),
    // and y = 46 is clear again.
    Line(3, 50, 3, 20);
    EXPECT_EQ(At(3, 50), 0);
    EXPECT_EQ(At(3, 48), White);
    EXPECT_EQ(At(3, 47), White);
    EXPECT_EQ(At(3, 46), 0);

    // A diagonal advances one bit per pixel too.
    Line(100, 100, 115, 115);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(At(100 + i, 100 + i), (0x3333 >> (15 - i)) & 1 ? White : 0);

    // Bit 15 is the first pixel.
    SetLineStyle(UserBitLn, 0x8000, NormWidth);
    Line(200, 10, 239, 10);
    // One bit in sixteen over 40 pixels lights offsets 0, 16 and 32.
    EXPECT_EQ(Count(200, 10, 239, 10, White), 3);
    EXPECT_EQ(At(200, 10), White);
    EXPECT_EQ(At(216, 10), White);
    EXPECT_EQ(At(232, 10), White);
    LineSettingsType ls;
    GetLineSettings(ls);
    EXPECT_EQ(ls.LineStyle, UserBitLn);
    EXPECT_EQ(ls.Pattern, 0x8000);
}

TEST_F(DrawTest, LinesHitBothEndsAndStandardStyles) {
    SetColor(LightGreen);
    Line(5, 5, 25, 12);
    EXPECT_EQ(At(5, 5), LightGreen);
    EXPECT_EQ(At(25, 12), LightGreen);
    // Columns 5 to 25 inclusive are 21, although the line also falls by 7 rows.
    EXPECT_EQ(CountAll(LightGreen), 21) << "one pixel per column of an x-major line";
    // The pattern argument counts only for UserBitLn: with 0 here, half of the 16 pixels still
    // light up.
    SetLineStyle(DottedLn, 0, NormWidth);
    Line(0, 100, 15, 100);
    EXPECT_EQ(Count(0, 100, 15, 100, LightGreen), 8);
    EXPECT_EQ(At(0, 100), LightGreen);
    EXPECT_EQ(At(2, 100), 0);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(50, 50, 59, 50);
    // A thick line is three pixels wide, centred on the given coordinates: rows 49 to 51 here,
    // columns 69 to 71 for the vertical one below.
    EXPECT_EQ(Count(50, 49, 59, 51, LightGreen), 30);
    Line(70, 50, 70, 59);
    EXPECT_EQ(Count(69, 50, 71, 59, LightGreen), 30);
}

TEST_F(DrawTest, RectangleWithPatternHasOnePatternPerEdge) {
    SetColor(White);
    SetLineStyle(UserBitLn, 0x3333, NormWidth);
    Rectangle(10, 10, 29, 25);
    auto bit = [](int i) { return ((0x3333 >> (15 - i % 16)) & 1) != 0; };
    // Corners are left out because two edges share them. Both horizontal edges count from the left
    // end, and both vertical ones from the top, so opposite sides match.
    for (int i = 1; i < 19; ++i) {
        EXPECT_EQ(At(10 + i, 10), bit(i) ? White : 0) << "top " << i;
        EXPECT_EQ(At(10 + i, 25), bit(i) ? White : 0) << "bottom " << i;
    }
    for (int j = 1; j < 15; ++j) {
        EXPECT_EQ(At(10, 10 + j), bit(j) ? White : 0) << "left " << j;
        EXPECT_EQ(At(29, 10 + j), bit(j) ? White : 0) << "right " << j;
    }
    // A corner is lit when either of its edges has it lit: 19 -> bit 3 on (top), 15 -> bit 15 on.
    EXPECT_EQ(At(10, 10), 0);
    EXPECT_EQ(At(29, 10), White);
    EXPECT_EQ(At(10, 25), White);
    EXPECT_EQ(At(29, 25), White);
}

// XOR is its own inverse, so drawing the same shape twice must restore every pixel, including
// where edges overlap, are clipped or shrink to a point.
TEST_F(DrawTest, XorDrawingTwiceRestoresTheScreen) {
    Scribble();
    // Snapshot returns a copy, so later drawing cannot change it.
    const auto before = Snapshot();
    SetWriteMode(XORPut);
    SetColor(White);
    const int patterns[] = {0x3333, 0xFFFF, 0x8001, 0xF0F0};
    for (int width : {NormWidth, ThickWidth}) {
        for (int p : patterns) {
            SetLineStyle(UserBitLn, static_cast<std::uint16_t>(p), width);
            // The rectangles of an explode animation, among them degenerate ones.
            const int rects[][4] = {{320, 240, 320, 240}, {300, 230, 340, 250}, {100, 100, 100, 180},
                                    {100, 100, 180, 100}, {0, 0, 639, 479},     {5, 5, 6, 6},
                                    {600, 400, 700, 500}, {-10, -10, 20, 20}};
            for (auto& r : rects) {
                Rectangle(r[0], r[1], r[2], r[3]);
                // (tiny ones may fall entirely on clear pattern bits)
                if (r[2] - r[0] > 3) { EXPECT_FALSE(Snapshot() == before) << "it shows"; }
                Rectangle(r[0], r[1], r[2], r[3]);
                ASSERT_TRUE(Snapshot() == before)
                    << r[0] << "," << r[1] << "," << r[2] << "," << r[3] << " pattern " << p << " width " << width;
            }
            Line(3, 7, 211, 99);
            EXPECT_FALSE(Snapshot() == before);
            Line(3, 7, 211, 99);
            ASSERT_TRUE(Snapshot() == before);
        }
    }
    // A whole animation: a sequence drawn, then the same sequence again.
    SetLineStyle(UserBitLn, 0x3333, NormWidth);
    // The 16 rectangles grow from the point (320, 240) to (20, 15)-(620, 465). All of them are on
    // the screen before the second pass removes the first, which works because XOR does not depend
    // on order.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 15; ++i) Rectangle(320 - 20 * i, 240 - 15 * i, 320 + 20 * i, 240 + 15 * i);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(DrawTest, XorModeAppliesToLinesNotToBars) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 9, 9);
    SetWriteMode(XORPut);
    SetColor(Yellow);
    Line(0, 5, 9, 5);
    // Blue is 1 and Yellow is 14, so the line shows as 15.
    EXPECT_EQ(Count(0, 5, 9, 5, Blue ^ Yellow), 10);
    SetFillStyle(SolidFill, Red);
    Bar(0, 0, 9, 9);
    // A bar that obeyed XOR would mix red with the blue and the line below it; plain red shows
    // that it overwrites.
    EXPECT_EQ(Count(0, 0, 9, 9, Red), 100);
}

TEST_F(DrawTest, ViewportTranslatesAndClipsEveryOperation) {
    SetViewPort(100, 50, 149, 89, ClipOn);
    SetFillStyle(SolidFill, Green);
    Bar(-20, -20, 500, 500);
    EXPECT_EQ(Count(100, 50, 149, 89, Green), 50 * 40);
    EXPECT_EQ(CountAll(Green), 50 * 40);
    ClearViewPort();
    EXPECT_EQ(CountAll(0), 640 * 480);

    SetColor(White);
    Line(-10, 5, 1000, 5);
    // Only the 50 columns inside the viewport survive, at screen row 50 + 5.
    EXPECT_EQ(CountAll(White), 50);
    EXPECT_EQ(At(100, 55), White);
    EXPECT_EQ(At(149, 55), White);
    Line(20, -100, 20, 100);
    EXPECT_EQ(Count(120, 0, 120, 479, White), 40);
    // All four edges lie outside the viewport, so nothing may appear, not even just left of it.
    Rectangle(-5, -5, 60, 60);
    EXPECT_EQ(At(99, 50), 0);

    ClearViewPort();
    PutPixel(0, 0, Cyan);
    PutPixel(-1, 0, Cyan);
    // Valid x runs from 0 to 49, so this is one past the right edge. Two of the four points are
    // dropped.
    PutPixel(50, 0, Cyan);
    PutPixel(49, 39, Cyan);
    EXPECT_EQ(At(100, 50), Cyan);
    EXPECT_EQ(At(149, 89), Cyan);
    EXPECT_EQ(CountAll(Cyan), 2);
    EXPECT_EQ(GetPixel(0, 0), Cyan);
    EXPECT_EQ(GetPixel(49, 39), Cyan);
    EXPECT_EQ(GetPixel(-100, -50), 0);

    // Impossible viewports are refused and the old one stays.
    SetViewPort(10, 10, 5, 5, ClipOn);
    EXPECT_EQ(GraphResult(), grError);
    ViewPortType vp;
    GetViewSettings(vp);
    EXPECT_EQ(vp.X1, 100);
    EXPECT_EQ(vp.Y2, 89);

    // Clipping off still keeps to the screen.
    SetViewPort(600, 440, 639, 479, ClipOff);
    SetFillStyle(SolidFill, Red);
    Bar(0, 0, 100, 100);
    // The bar would reach (700, 540); the screen edge cuts it to 600..639 by 440..479.
    EXPECT_EQ(CountAll(Red), 40 * 40);
    // Besides clearing the pixels, this resets the viewport to the full screen, as the settings
    // read below confirm.
    ClearDevice();
    EXPECT_EQ(CountAll(0), 640 * 480);
    GetViewSettings(vp);
    EXPECT_EQ(vp.X1, 0);
    EXPECT_EQ(vp.X2, 639);
}

TEST_F(DrawTest, EveryDrawingCallBumpsTheGeneration) {
    // A zero header means width and height minus one, so this is a 1 x 1 image. Its four plane
    // bytes each set the top bit, giving colour 15.
    const std::uint8_t img[4 + 4] = {0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
    // Tells whether a call raised the counter. Any increase passes, so a call may bump it more
    // than once.
    auto bumps = [](auto&& draw) {
        const std::uint64_t g = ActiveFrameBuffer().Generation;
        draw();
        return ActiveFrameBuffer().Generation > g;
    };
    EXPECT_TRUE(bumps([] { Bar(0, 0, 1, 1); }));
    EXPECT_TRUE(bumps([] { Line(0, 0, 1, 1); }));
    EXPECT_TRUE(bumps([] { Rectangle(0, 0, 1, 1); }));
    EXPECT_TRUE(bumps([] { PutPixel(0, 0, 1); }));
    EXPECT_TRUE(bumps([] { OutTextXY(0, 0, "A"); }));
    EXPECT_TRUE(bumps([&] { PutImage(0, 0, img, CopyPut); }));
    EXPECT_TRUE(bumps([] { ClearViewPort(); }));
    EXPECT_TRUE(bumps([] { ClearDevice(); }));
}

TEST_F(DrawTest, LineToAndMoveToFollowTheCurrentPosition) {
    SetColor(White);
    MoveTo(10, 10);
    LineTo(20, 10);
    // LineTo leaves the position at its end point, so this line starts at (20, 10) and shares that
    // corner with the previous one.
    LineTo(20, 20);
    EXPECT_EQ(GetX(), 20);
    EXPECT_EQ(GetY(), 20);
    EXPECT_EQ(Count(10, 10, 20, 10, White), 11);
    EXPECT_EQ(Count(20, 10, 20, 20, White), 11);
}

}  // namespace
