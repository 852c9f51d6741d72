/*
 * Checks painting of the work area, page switching and the screen saver by looking at single
 * pixels, colour counts and whole snapshots. Most tests create items on the current page, smear
 * the work area with a colour that repaints don't use, repaint, and then see which pixels changed.
 * Widths and heights are distances here: a rectangle covers x to x + w and y to y + h, both ends
 * included, so it is w + 1 pixels wide.
 */
#include "dialogs/work_area.h"
#include "tests/support/test_scratch.h"

#include "menu/icons.h"
#include "platform/dos/dos.h"
#include "screen/drawing.h"
#include "tests/support/screen_fixture.h"

#include <filesystem>

using namespace screen_test;

// Gives each test its own temporary directory as drive C:, with the icon file in it, so no test
// sees files of another. The drive has to be mapped before DosChDir and OpenIconFile use C:, and
// the icon file is closed before its directory is removed.
class WorkAreaTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // mkdtemp replaces the six X in place, so the string holds the real name only after the
        // call.
        std::string pattern = zk_test::TempRoot() + "/zk_work_area_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        DosMapDrives("C=" + dir_);
        DosChDir("C:\\");
        ResetPages();
        ASSERT_TRUE(OpenIconFile("C:\\ZK_COLOR.DEF", 30, true));
        BuildCommandBar(BarMain, "");
    }
    void TearDown() override {
        CloseIconFile();
        ResetPages();
        std::filesystem::remove_all(dir_);
        ScreenTest::TearDown();
    }
    // An item of 60 x 48 pixels at (x, y), y relative to the top of the WorkArea.
    static void Item(int x, int y, const char* title, char key = 'A', bool visible = true) {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on. The item goes to the page that is current at the time of the call.
        ASSERT_TRUE(CreateItem(KindSoftware, key, 0, 0, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                               60, 48, 0, title, "", "", "", visible ? 1 : 0));
    }
    // Paints the WorkArea in a colour no repaint uses.
    static void Smear() {
        SetFillStyle(SolidFill, Magenta);
        Bar(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width, WorkArea.y + WorkArea.height);
    }
    std::string dir_;
};

// A start left of or above the work area is moved to its edge with the size kept; an end beyond it
// is cut. The first case covers 0 to 100 by 42 to 142, so 101 * 101 = 10201 pixels; the second
// ends at 457 instead of 600, so 51 * 58 = 2958.
TEST_F(WorkAreaTest, RepaintClipsToTheWorkArea) {
    struct Case {
        int x, y, w, h;
        int x1, y1, x2, y2;
    };
    for (Case c : {Case{-10, 0, 100, 100, 0, 42, 100, 142},      // moved to the edges, size kept
                   Case{300, 400, 50, 200, 300, 400, 350, 457},  // cut at the bottom of the WorkArea
                   Case{600, 100, 100, 10, 600, 100, 639, 110},  // cut at the right
                   Case{0, 42, 639, 415, 0, 42, 639, 457}}) {
        Smear();
        // The strip below the status line's top row is filled too, so paint that runs out of the
        // work area at the bottom lowers the magenta count checked below.
        SetFillStyle(SolidFill, Magenta);
        Bar(0, StatusLineTop() + 1, MaxX, MaxY);
        RepaintWorkArea(c.x, c.y, c.w, c.h);
        // Counted over the whole screen: a pixel painted outside the expected rectangle shows up
        // as well as one missing inside it.
        const int painted = CountColor(0, 0, MaxX, MaxY, SchemeColor(ClrMenuBackground));
        EXPECT_EQ(painted, (c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1)) << c.x << "," << c.y;
        EXPECT_EQ(Pixel(c.x1, c.y1), SchemeColor(ClrMenuBackground));
        EXPECT_EQ(Pixel(c.x2, c.y2), SchemeColor(ClrMenuBackground));
        EXPECT_EQ(CountColor(0, StatusLineTop() + 1, MaxX, MaxY, Magenta), (MaxX + 1) * (MaxY - StatusLineTop()));
        // A repaint has to leave the viewport reaching to the screen's last column and row, or
        // later drawing would be clipped.
        ViewPortType vp;
        GetViewSettings(vp);
        EXPECT_EQ(vp.X2, MaxX);
        EXPECT_EQ(vp.Y2, MaxY);
    }
    Smear();
    RepaintWorkArea(0, 470, 50, 5);  // wholly below the WorkArea: nothing
    EXPECT_EQ(CountColor(0, 0, MaxX, MaxY, SchemeColor(ClrMenuBackground)), 0);
}

// The full repaint serves as the reference. Each part is then painted over a fresh smear, so a
// pixel can match only if this call painted it. The last rectangle lies over the invisible item
// and must come out as in the full picture.
TEST_F(WorkAreaTest, PartialRepaintsMatchTheFullPictureAndSkipInvisibleItems) {
    Item(100, 100, "Games");
    Item(300, 100, "Hidden", 'B', false);
    const int ink = SchemeColor(ClrIconText);
    const int top = WorkArea.y;
    Smear();
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    // The snapshot is one row of 640 pixels after another, hence the index y * 640 + x below.
    const auto full = Snapshot();
    EXPECT_GT(CountColor(100, top + 100, 163, top + 151, ink), 0) << "label of the visible item";
    // Fewer than 32 * 32 background pixels means that something was drawn in the icon's square.
    EXPECT_LT(CountColor(115, top + 100, 146, top + 131, SchemeColor(ClrMenuBackground)), 32 * 32) << "its icon";
    EXPECT_EQ(CountColor(280, top + 90, 380, top + 160, ink), 0) << "nothing of the invisible item";
    Shot("work_area_items");
    struct Case {
        int x, y, w, h;
    };
    for (Case c : {Case{110, top + 95, 20, 20}, Case{70, top + 130, 40, 30}, Case{140, top + 120, 100, 60},
                   Case{290, top + 90, 80, 80}}) {
        Smear();
        RepaintWorkArea(c.x, c.y, c.w, c.h);
        for (int y = c.y; y <= c.y + c.h; ++y)
            for (int x = c.x; x <= c.x + c.w; ++x)
                ASSERT_EQ(Pixel(x, y), full[static_cast<std::size_t>(y) * 640 + x])
                    << c.x << "," << c.y << " at " << x << "," << y;
    }
}

// The item ends at 100 + 60 = 160 and its box is grown by 3, to 163. A repaint starting at 163
// still draws it, one starting at 164 doesn't.
TEST_F(WorkAreaTest, TouchingItemsAreDrawnIntoTheRectangle) {
    // An item whose grown box only touches the rectangle is drawn: a rectangle starting at its
    // grown right edge repaints the part of its label that reaches there.
    Item(100, 100, "A rather long title", 'A');
    const int top = WorkArea.y;
    Smear();
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    const auto full = Snapshot();
    const int ink = SchemeColor(ClrIconText);
    // Without label pixels to the right of the box, the zero count at 164 would prove nothing.
    ASSERT_GT(CountColor(163, top + 130, 200, top + 160, ink), 0) << "the label is wider than the item";
    Smear();
    RepaintWorkArea(163, top + 120, 40, 40);
    EXPECT_GT(CountColor(163, top + 120, 203, top + 160, ink), 0);
    Smear();
    RepaintWorkArea(164, top + 120, 40, 40);
    EXPECT_EQ(CountColor(164, top + 120, 204, top + 160, ink), 0) << "one pixel further it is skipped";
    (void)full;
}

// Finds the outermost label pixels in the rows below the icon and compares their distance with the
// measured text. The item runs from 200 to 260, so the label's middle should be near 230 with or
// without the "G = " in front.
TEST_F(WorkAreaTest, LabelsWithAndWithoutSpeedKeys) {
    Item(200, 100, "Games", 'G');
    const int ink = SchemeColor(ClrIconText);
    int widths[2];
    for (int show : {0, 1}) {
        Settings.ShowSpeedKeys = static_cast<std::uint8_t>(show);
        Smear();
        RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
        // Both start outside the screen, so the first ink pixel found sets them both.
        int x1 = 640, x2 = -1;
        for (int y = WorkArea.y + 130; y <= WorkArea.y + 145; ++y)
            for (int x = 0; x < 640; ++x)
                if (Pixel(x, y) == ink) {
                    x1 = std::min(x1, x);
                    x2 = std::max(x2, x);
                }
        widths[show] = x2 - x1 + 1;
        int w = 0, h = 0;
        MeasureSmallText(show ? "G = Games" : "Games", w, h);
        EXPECT_NEAR(widths[show], w, 2) << show;
        EXPECT_NEAR((x1 + x2) / 2.0, 230, 2) << "centred under the icon";
    }
    EXPECT_GT(widths[1], widths[0]);
}

// The dots sit where x % 8 is 7 and y % 8 is 0, counted from the screen's corner and not from the
// work area's top at 42: (7, 48) and (15, 56) are dots. They need both the setting and the MODIFY
// bar; the two later repaints take away one of them each.
TEST_F(WorkAreaTest, ModifyModeShowsTheDottedBackground) {
    Settings.ModifyPattern = 1;
    BuildCommandBar(BarModify, "");
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    // The rightmost pixel of every eighth row is a black dot.
    EXPECT_EQ(Pixel(7, 48), Black);
    EXPECT_EQ(Pixel(6, 48), SchemeColor(ClrMenuBackground));
    EXPECT_EQ(Pixel(7, 49), SchemeColor(ClrMenuBackground));
    EXPECT_EQ(Pixel(15, 56), Black);
    Settings.ModifyPattern = 0;
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    EXPECT_EQ(Pixel(7, 48), SchemeColor(ClrMenuBackground));
    BuildCommandBar(BarMain, "");
    Settings.ModifyPattern = 1;
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    EXPECT_EQ(Pixel(7, 48), SchemeColor(ClrMenuBackground)) << "only in MODIFY mode";
}

// Page 2 is filled first and page 1 last, so the test begins on page 1 with its picture as the
// reference.
TEST_F(WorkAreaTest, ShowPageSwitchesAndIgnoresPagesOutOfRange) {
    CurrentPage = 2;
    Item(100, 100, "On two");
    PageTitles[2] = "Second";
    CurrentPage = 1;
    Item(300, 200, "On one");
    RepaintScreen();
    const auto one = Snapshot();
    // Neither number may change the page or a single pixel.
    for (int page : {0, 51}) {
        ShowPage(page, true);
        EXPECT_EQ(CurrentPage, 1);
        EXPECT_EQ(Snapshot(), one);
    }
    // Set by hand to see that a page switch clears it.
    DialogShown = true;
    ShowPage(2, true);
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_FALSE(DialogShown);
    EXPECT_EQ((std::vector<int>(Tones.begin(), Tones.begin() + 2)), (std::vector<int>{200, 0})) << "the click";
    const int ink = SchemeColor(ClrIconText);
    EXPECT_GT(CountColor(100, WorkArea.y + 100, 163, WorkArea.y + 151, ink), 0);
    EXPECT_EQ(CountColor(300, WorkArea.y + 200, 363, WorkArea.y + 251, ink), 0);
    Shot("work_area_page_two");
    // Emptied so that the check after the silent switch doesn't find the click of the first one.
    Tones.clear();
    Settings.SoundEnabled = 0;
    ShowPage(1, true);
    EXPECT_TRUE(Tones.empty());
    EXPECT_EQ(Snapshot(), one);
}

// The key and the deadline of 12.0 are planted beforehand; a repaint has to throw away the one and
// replace the other.
TEST_F(WorkAreaTest, RepaintScreenDiscardsKeysAndResetsTheDeadline) {
    BiosPushKey('a');
    IdleDeadline = 12.0;
    RepaintScreen();
    EXPECT_FALSE(BiosKeyPressed());
    EXPECT_EQ(IdleDeadline, 100.0);
    EXPECT_EQ(Pixel(0, 0), SchemeColor(ClrTitleBar));
}

namespace {
// Shared by the hook and the test, which resets both before the saver starts.
int Pumps = 0;
std::vector<std::uint8_t> SaverFrame;
// The saver's waits pump; after a while a key arrives.
void KeyAfterAWhile(int) {
    // The test for equality makes this happen once, at the 150th call. The frame is copied before
    // the key is pushed, because the key ends the saver and the old screen comes back.
    if (++Pumps == 150) {
        SaverFrame = ActiveFrameBuffer().Pixels;
        BiosPushKey('k');
    }
}
}  // namespace

// ScreenSaver returns only when input arrives, so the hook has to be in place before the call; its
// key is what ends the wait.
TEST_F(WorkAreaTest, ScreenSaverRunsUntilInputAndRestoresTheScreen) {
    Item(100, 100, "Games");
    RepaintScreen();
    const auto before = Snapshot();
    Pumps = 0;
    SaverFrame.clear();
    SetPumpHook(KeyAfterAWhile);
    ScreenSaver();
    // An empty frame means that the hook never got to its 150th call, and the colour counts would
    // have nothing to look at.
    ASSERT_FALSE(SaverFrame.empty());
    // While it ran: black with the yellow box and clock.
    int yellow = 0, other = 0;
    // Each comparison adds 0 or 1. With other at 0, the whole frame is black or yellow, so nothing
    // of the menu shows through.
    for (std::uint8_t p : SaverFrame) {
        yellow += p == Yellow;
        other += p != Yellow && p != Black;
    }
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(BiosKeyPressed()) << "the key is discarded";
}
