/*
 * Checks the drawing helpers pixel by pixel: centred text, clipped bars, frames, panels, buttons,
 * text boxes, rectangle arithmetic, sound cues and the animated rectangles. Most drawing checks
 * clear or paint a known background, call one helper, and then probe single pixels, count a
 * colour, or take the bounding box of what differs between two snapshots. Sounds are read from a
 * shared list of tones, where 0 means silence, and that list has to be cleared before a new cue is
 * measured. The animation test swaps in its own speaker hook to look at the screen while a sound
 * plays.
 */
#include "screen/drawing.h"

#include "tests/support/screen_fixture.h"

#include <algorithm>

namespace {

struct Bounds {
    // The inverted start values also serve as the empty mark: X2 stays at -1 until a first pixel
    // is taken in, and Empty relies on that.
    int X1 = 1 << 30, Y1 = 1 << 30, X2 = -1, Y2 = -1;
    bool Empty() const { return X2 < 0; }
};

// The bounding box of the pixels that differ between two screens.
Bounds Diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width) {
    Bounds r;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // The snapshots are stored row by row, so width must be that of the screen they came from:
        // at 640, index 1285 is x = 5, y = 2. Both snapshots must have the same size, because only
        // the length of a is checked.
        int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        r.X1 = std::min(r.X1, x);
        r.Y1 = std::min(r.Y1, y);
        r.X2 = std::max(r.X2, x);
        r.Y2 = std::max(r.Y2, y);
    }
    return r;
}

// A busy background, so that an XOR pass that does not undo itself shows.
void PaintBackground() {
    // Sixteen bars of 40 pixels cover all 640 columns, one for each colour, and the slanting lines
    // across them make a shifted or leftover pixel stand out.
    for (int i = 0; i < 16; ++i) {
        SetFillStyle(SolidFill, i);
        Bar(i * 40, 0, i * 40 + 39, 479);
    }
    SetColor(Yellow);
    for (int y = 0; y < 480; y += 7) Line(0, y, 639, 479 - y);
}

}  // namespace

using DrawingTest = ScreenTest;

TEST_F(DrawingTest, OutTextCenteredCentresOnePixelBelowAndRestoresJustification) {
    struct Case {
        int x, y, w, h;
    };
    // Odd sizes are included because halves are rounded down: for 200, 50, 81, 21 the centre is
    // (240, 61) and the 32-pixel text starts at 224. With a size of 0 the text is centred on the
    // point itself, one pixel lower.
    for (Case c : {Case{100, 100, 0, 0}, Case{200, 50, 81, 21}, Case{30, 300, 7, 9}}) {
        ClearDevice();
        SetColor(White);
        OutTextCentered(c.x, c.y, c.w, c.h, "MMMM");
        auto after = Snapshot();
        std::vector<std::uint8_t> blank(after.size(), 0);
        Bounds b = Diff(blank, after, 640);
        ASSERT_FALSE(b.Empty());
        // 32 x 8 cells of text centred on (x + w div 2, y + h div 2 + 1); the glyph of "M"
        // leaves the last column of its cell blank.
        EXPECT_EQ(b.X1, c.x + c.w / 2 - 16) << c.x;
        EXPECT_GE(b.X2, c.x + c.w / 2 + 14) << c.x;
        EXPECT_LE(b.X2, c.x + c.w / 2 + 15) << c.x;
        EXPECT_NEAR((b.Y1 + b.Y2) / 2.0, c.y + c.h / 2 + 1, 1.0) << c.y;
        TextSettingsType ts;
        GetTextSettings(ts);
        EXPECT_EQ(ts.Horiz, LeftText);
        // The vertical setting left behind is CenterText, not the library's default of TopText.
        EXPECT_EQ(ts.Vert, CenterText);
    }
}

TEST_F(DrawingTest, BarClippedClampsNegativeStartsAndSkipsNegativeEnds) {
    struct Case {
        int x1, y1, x2, y2;
        int fx1, fy1;
        bool drawn;
    };
    // A negative start is cut to 0 while the end stays: -5..20 by 10..30 paints 21 x 21 pixels. A
    // negative end means the bar lies wholly off the screen, and nothing may be painted, not even
    // along the edge.
    for (Case c : {Case{-5, 10, 20, 30, 0, 10, true}, Case{5, -3, 20, 30, 5, 0, true}, Case{5, 10, -1, 30, 0, 0, false},
                   Case{5, 10, 20, -1, 0, 0, false}}) {
        ClearDevice();
        SetFillStyle(SolidFill, Red);
        BarClipped(c.x1, c.y1, c.x2, c.y2);
        if (!c.drawn) {
            EXPECT_EQ(CountColor(0, 0, 639, 479, Red), 0) << c.x2 << "," << c.y2;
            continue;
        }
        EXPECT_EQ(CountColor(0, 0, 639, 479, Red), (c.x2 - c.fx1 + 1) * (c.y2 - c.fy1 + 1));
        EXPECT_EQ(Pixel(c.fx1, c.fy1), Red);
        EXPECT_EQ(Pixel(c.x2, c.y2), Red);
    }
}

TEST_F(DrawingTest, SetFillColorSolidOnColourScreens) {
    for (int colour : {LightGray, DarkGray, Blue}) {
        SetFillColor(colour);
        FillSettingsType fs;
        GetFillSettings(fs);
        EXPECT_EQ(fs.Pattern, SolidFill);
        EXPECT_EQ(fs.Color, colour);
    }
}

TEST_F(DrawingTest, SetFillColorCheckerboardForLightGrayOnTwoColourScreens) {
    // The fixture's colour mode has to be closed first; the CGA mode opened here has two colours,
    // which SetFillColor recognises by ColorDisplay being 0.
    CloseGraph();
    Open(CGA, CGAHi);
    ASSERT_EQ(ColorDisplay, 0);
    SetFillColor(LightGray);
    // A 16 x 16 area shows the 8 x 8 pattern twice each way, so a fault where it repeats would be
    // seen as well.
    Bar(0, 0, 15, 15);
    // Rows AA 55 ...: pixel (x, y) is lit where x + y is even.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
    SetFillColor(DarkGray);
    FillSettingsType fs;
    GetFillSettings(fs);
    EXPECT_EQ(fs.Pattern, SolidFill);
    // With a highest colour of 1, dark gray (8) becomes 8 & 1 = 0, a solid black fill.
    EXPECT_EQ(fs.Color, DarkGray & GetMaxColor());  // the mode masks colours to its range
}

TEST_F(DrawingTest, DrawFrameFillsInsideAndBordersOutside) {
    ClearDevice();
    // The arguments are two corners, and the border runs on them. The fill gets what lies between,
    // 11..29 by 11..19, or 19 x 9 pixels.
    DrawFrame(10, 10, 30, 20, Green, Red);
    EXPECT_EQ(Pixel(10, 10), Red);
    EXPECT_EQ(Pixel(30, 20), Red);
    EXPECT_EQ(Pixel(20, 10), Red);
    EXPECT_EQ(Pixel(11, 11), Green);
    EXPECT_EQ(Pixel(29, 19), Green);
    EXPECT_EQ(CountColor(11, 11, 29, 19, Green), 19 * 9);
    EXPECT_EQ(Pixel(31, 21), Black);
}

TEST_F(DrawingTest, DrawPanelBevelsAndNegativeFill) {
    ClearDevice();
    SetFillStyle(SolidFill, Magenta);
    Bar(0, 0, 100, 100);
    // Raised, no fill: edges only, the inside keeps its colour.
    DrawPanel(10, 10, 20, 10, -1, true, false);
    EXPECT_EQ(Pixel(10, 10), White);
    EXPECT_EQ(Pixel(20, 10), White);
    EXPECT_EQ(Pixel(10, 15), White);
    EXPECT_EQ(Pixel(20, 20), DarkGray);
    EXPECT_EQ(Pixel(30, 15), DarkGray);
    EXPECT_EQ(Pixel(30, 10), LightGray);
    EXPECT_EQ(Pixel(10, 20), LightGray);
    EXPECT_EQ(CountColor(11, 11, 29, 19, Magenta), 19 * 9);
    // Sunken with a fill: dark top-left, white bottom-right, filled inside.
    DrawPanel(40, 10, 20, 10, Cyan, true, true);
    EXPECT_EQ(Pixel(45, 10), DarkGray);
    EXPECT_EQ(Pixel(45, 20), White);
    EXPECT_EQ(CountColor(41, 11, 59, 19, Cyan), 19 * 9);
    // Flat: a black outline; a raised flat panel takes the "Command Buttons" colour.
    Settings.ColorScheme[ClrCommandButtons] = Brown;
    DrawPanel(70, 10, 20, 10, Cyan, false, false);
    EXPECT_EQ(Pixel(70, 10), Black);
    EXPECT_EQ(Pixel(80, 15), Brown);
    DrawPanel(70, 30, 20, 10, Cyan, false, true);
    EXPECT_EQ(Pixel(80, 35), Cyan);
}

TEST_F(DrawingTest, DrawButtonLabelUnderlinesTheFirstHotKeyCharacter) {
    Settings.ThreeDStyle = 0;
    struct Case {
        const char* label;
        char hot;
        int position;
    };  // 0-based, -1: no underline
    // The search is case-sensitive and stops at the first match: 'e' is not found in "Exit", and
    // "Abba" is underlined at position 1, not 2. A hot key of 0 means there is none.
    for (Case c : {Case{"Delete", 'l', 2}, Case{"Exit", 'x', 1}, Case{"Exit", 0, -1}, Case{"Exit", 'q', -1},
                   Case{"Exit", 'e', -1}, Case{"Abba", 'b', 1}}) {
        SetFillStyle(SolidFill, LightGray);
        Bar(0, 0, 639, 479);
        DrawButtonLabel(100, 100, 80, 14, c.label, 0, false);
        auto plain = Snapshot();
        // This repaint relies on the light gray fill still being set. If DrawButtonLabel changed
        // the fill style, the comparison would cover the whole screen and not just the underline.
        Bar(0, 0, 639, 479);
        DrawButtonLabel(100, 100, 80, 14, c.label, c.hot, false);
        Bounds b = Diff(plain, Snapshot(), 640);
        if (c.position < 0) {
            EXPECT_TRUE(b.Empty()) << c.label << " " << c.hot;
            continue;
        }
        ASSERT_FALSE(b.Empty()) << c.label;
        const int n = static_cast<int>(std::string_view(c.label).size());
        // The label is centred on 100 + 80 / 2 = 140 with 8 pixels to a character. For the 'l' of
        // "Delete" that is 140 - 24 + 16 - 1 = 131, so the underline must lie within 131..138.
        const int left = 140 - n * 4 + c.position * 8 - 1;  // the cell, one pixel to the left
        EXPECT_GE(b.X1, left) << c.label;
        EXPECT_LE(b.X2, left + 7) << c.label;
        EXPECT_GT(b.Y1, 107) << c.label;  // below the middle of the label
        EXPECT_EQ(GetColor(), Black);
    }
}

TEST_F(DrawingTest, DrawButtonShowsPressedAndRaisedLabels) {
    for (int threeD : {0, 1}) {
        Settings.ThreeDStyle = static_cast<std::uint8_t>(threeD);
        ClearDevice();
        DrawButton(100, 100, 40, 14, "Info", 'I', false);
        EXPECT_EQ(Pixel(97, 97), Black);  // the outline 3 pixels outside
        EXPECT_EQ(Pixel(142, 116), Black);
        const int raisedWhite = CountColor(100, 100, 140, 114, White);
        // The screen is cleared again so that white from the raised button is not counted for the
        // pressed one.
        ClearDevice();
        DrawButton(100, 100, 40, 14, "Info", 'I', true);
        const int pressedWhite = CountColor(100, 100, 140, 114, White);
        if (threeD) {
            EXPECT_GT(raisedWhite, 0);           // white text on a raised button
            EXPECT_EQ(Pixel(98, 98), DarkGray);  // sunken bevel when pressed
        } else {
            EXPECT_EQ(raisedWhite, 0);   // black text on a flat button
            EXPECT_GT(pressedWhite, 0);  // white on black when pressed
            EXPECT_EQ(Pixel(99, 99), Black);
        }
    }
}

TEST_F(DrawingTest, DrawTextBoxIsSunkenWithTextOneCellIn) {
    ClearDevice();
    Settings.ColorScheme[ClrDialogEditBox] = White;
    Settings.ColorScheme[ClrDialogEditText] = Blue;
    DrawTextBox(100, 100, 200, 14, "Hello");
    EXPECT_EQ(Pixel(97, 97), DarkGray);  // sunken: dark top-left edge
    EXPECT_EQ(Pixel(302, 116), White);   // light bottom-right edge
    // The text starts at 100 + 8 - 2 = 106, and five characters take 40 columns, up to 145. The
    // next check makes sure that no ink lies between the frame and that start.
    EXPECT_GT(CountColor(100 + 8 - 2, 100, 100 + 8 - 2 + 39, 114, Blue), 0);
    EXPECT_EQ(CountColor(98, 98, 100 + 8 - 3, 115, Blue), 0);
}

TEST_F(DrawingTest, RectangleArithmetic) {
    struct OverlapCase {
        int a[4], b[4];
        bool overlap;
    };
    // Both far edges belong to the rectangle, so touching counts: one that ends at 10 overlaps one
    // that starts at 10, but not one that starts at 11. On the other side, -5 + 5 = 0 still
    // touches and -6 + 5 = -1 does not.
    for (OverlapCase c :
         {OverlapCase{{0, 0, 10, 10}, {10, 10, 5, 5}, true}, OverlapCase{{0, 0, 10, 10}, {11, 0, 5, 5}, false},
          OverlapCase{{0, 0, 10, 10}, {-5, -5, 5, 5}, true}, OverlapCase{{0, 0, 10, 10}, {-6, 0, 5, 5}, false},
          OverlapCase{{0, 0, 10, 10}, {2, 2, 2, 2}, true}, OverlapCase{{0, 0, 10, 10}, {0, 11, 10, 10}, false}}) {
        EXPECT_EQ(RectsOverlap(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.overlap);
        // The answer must not depend on which rectangle comes first.
        EXPECT_EQ(RectsOverlap(c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]), c.overlap);
    }
    struct UnionCase {
        int a[4], b[4], r[4];
    };
    // The result is a start and a size, not two corners. In the first case the rows 10..30 and
    // 40..45 join to 10..45, which gives y = 10 and a height of 35.
    for (UnionCase c : {UnionCase{{10, 10, 20, 20}, {0, 40, 5, 5}, {0, 10, 30, 35}},
                        UnionCase{{0, 0, 5, 5}, {1, 1, 2, 2}, {0, 0, 5, 5}},
                        UnionCase{{5, 5, 1, 1}, {-5, -5, 1, 1}, {-5, -5, 11, 11}}}) {
        // UnionRect writes its result into the first four arguments, so it works on copies of the
        // case.
        int x = c.a[0], y = c.a[1], w = c.a[2], h = c.a[3];
        UnionRect(x, y, w, h, c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(x, c.r[0]);
        EXPECT_EQ(y, c.r[1]);
        EXPECT_EQ(w, c.r[2]);
        EXPECT_EQ(h, c.r[3]);
    }
}

TEST_F(DrawingTest, SetWorkViewportSelectsTheWorkAreaOrTheScreen) {
    ViewPortType vp;
    SetWorkViewport(true);
    GetViewSettings(vp);
    EXPECT_EQ(vp.X1, 0);
    EXPECT_EQ(vp.Y1, 42);
    EXPECT_EQ(vp.X2, 639);
    // The last row is 42 + 415, the same top and height that the zoom calls in these tests pass as
    // their target.
    EXPECT_EQ(vp.Y2, 457);
    EXPECT_TRUE(vp.Clip);
    SetWorkViewport(false);
    GetViewSettings(vp);
    EXPECT_EQ(vp.X2, 639);
    EXPECT_EQ(vp.Y2, 479);
}

TEST_F(DrawingTest, SoundCues) {
    AttentionBeep();
    EXPECT_EQ(screen_test::Tones, (std::vector<int>{840, 0, 680, 0}));
    screen_test::Tones.clear();
    SweepUp();
    // The sweep is 1001 tones, from 1000 at index 0 to 2000 at index 1000, followed by the 0 that
    // silences the speaker.
    ASSERT_EQ(screen_test::Tones.size(), 1002u);
    EXPECT_EQ(screen_test::Tones.front(), 1000);
    EXPECT_EQ(screen_test::Tones[1000], 2000);
    EXPECT_EQ(screen_test::Tones.back(), 0);
    screen_test::Tones.clear();
    SweepDown();
    EXPECT_EQ(screen_test::Tones.front(), 2000);
    EXPECT_EQ(screen_test::Tones[1000], 1000);

    Settings.SoundEnabled = 0;
    screen_test::Tones.clear();
    AttentionBeep();
    SweepUp();
    SweepDown();
    // The animations are called with their sound flag on, so the silence here can come only from
    // the setting.
    AnimateExplode(100, 100, 200, 100, true);
    AnimateImplode(100, 100, 200, 100, true);
    AnimateZoom(300, 300, 32, 32, 0, 42, 639, 415);
    EXPECT_TRUE(screen_test::Tones.empty());
}

namespace {
std::vector<std::uint8_t> MidFrame;
void KeepFrameAtFirstTone(int hz) {
    // Only the first audible tone takes a copy, because MidFrame is no longer empty after it; a
    // case that wants a new copy must clear it first. The tone is recorded as well, since the test
    // also checks that sound was made while this hook is installed.
    if (MidFrame.empty() && hz != 0) MidFrame = ActiveFrameBuffer().Pixels;
    screen_test::Tones.push_back(hz);
}
}  // namespace

TEST_F(DrawingTest, AnimationsDrawBetweenTheirPassesAndLeaveTheScreenAsItWas) {
    PaintBackground();
    const auto before = Snapshot();
    const int counter = MouseDriverShowCounter();
    SetSpeakerHook(KeepFrameAtFirstTone);
    struct Case {
        const char* name;
        int kind;
    };
    for (Case c : {Case{"explode", 0}, Case{"implode", 1}, Case{"zoom", 2}, Case{"explode narrow", 3}}) {
        MidFrame.clear();
        screen_test::Tones.clear();
        switch (c.kind) {
            case 0: AnimateExplode(100, 80, 300, 200, true); break;
            case 1: AnimateImplode(100, 80, 300, 200, true); break;
            case 2: AnimateZoom(300, 300, 32, 40, 0, 42, 639, 415); break;
            case 3: AnimateExplode(200, 100, 10, 200, true); break;
        }
        // The rectangles are drawn in XOR mode, where a second identical pass restores the pixels.
        // One pass too many or too few would leave its outline on the busy background.
        EXPECT_EQ(Snapshot(), before) << c.name;
        EXPECT_FALSE(screen_test::Tones.empty()) << c.name;
        // The frame kept during the zoom is not examined; for that case only the restored screen
        // and the presence of tones count.
        if (c.kind != 2) {
            // The first pass is on the screen while the sweep plays: the target's corner is lit.
            ASSERT_FALSE(MidFrame.empty()) << c.name;
            Bounds b = Diff(before, MidFrame, 640);
            ASSERT_FALSE(b.Empty()) << c.name;
            if (c.kind == 0) {
                EXPECT_EQ(b.X1, 100);
                EXPECT_EQ(b.Y1, 80);
                // The far corner is start plus size, 100 + 300 and 80 + 200, with that pixel
                // included.
                EXPECT_EQ(b.X2, 400);
                EXPECT_EQ(b.Y2, 280);
            }
            if (c.kind == 3) {
                // Narrower than 15 pixels: every rectangle has the full width at once.
                EXPECT_EQ(b.X1, 200);
                EXPECT_EQ(b.X2, 210);
            }
        }
        // Every hide of the mouse pointer during an animation must be matched by a show, or the
        // pointer would stay hidden afterwards.
        EXPECT_EQ(MouseDriverShowCounter(), counter) << c.name;
        int mode = GetWriteMode();
        // The write mode and line style must be back to normal too, or the next lines drawn would
        // be XORed or broken.
        EXPECT_EQ(mode, CopyPut);
        LineSettingsType ls;
        GetLineSettings(ls);
        EXPECT_EQ(ls.LineStyle, SolidLn);
    }
    MidFrame.clear();
    AnimateMoveThenZoom(500, 400, 32, 32, 0, 42, 639, 415, true);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(DrawingTest, ZoomNeedsATargetAboveTheSource) {
    PaintBackground();
    const auto before = Snapshot();
    // The target starts at row 300, level with the source, and in the next call at 310, below it.
    // Both calls must return without drawing or making a sound.
    AnimateZoom(300, 300, 32, 40, 0, 300, 639, 100);
    AnimateZoom(300, 300, 32, 40, 0, 310, 639, 100);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(screen_test::Tones.empty());
}

TEST_F(DrawingTest, MeasureSmallTextSumsCharacterWidths) {
    int w = 0, h = 0;
    // The text is measured before this test selects the small font, so MeasureSmallText has to
    // select it by itself. The expected width is then added up one character at a time.
    MeasureSmallText("Games", w, h);
    UseSmallFont();
    int sum = 0;
    for (char c : std::string("Games")) {
        char one[2] = {c, 0};
        sum += TextWidth(one);
    }
    const int height = TextHeight("Games");
    UseDefaultFont();
    EXPECT_EQ(w, sum);
    EXPECT_EQ(h, height);
    EXPECT_GT(w, 0);
    TextSettingsType ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.Font, DefaultFont);
    EXPECT_EQ(ts.CharSize, 1);
}
