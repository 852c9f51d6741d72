/*
 * Checks the bars of the main screen by drawing into the active frame buffer and reading back
 * pixels, entries and global flags. BuildCommandBar fills CommandBar, TitleText and BarMode from a
 * bar mode and the global Settings without painting; the Draw functions then paint from those
 * globals, and HitTestCommandBar answers from the same entries. A test that changes Settings
 * therefore rebuilds the bar before it draws or hit-tests. Entries are numbered from 1, and 0
 * stands for no entry. The expected positions rest on text cells 8 pixels wide.
 */
#include "screen/main_screen.h"

#include "screen/drawing.h"

#include "tests/support/screen_fixture.h"

#include <algorithm>

namespace {

// Starts empty: the low corner lies beyond any screen coordinate and the high corner is -1, so the
// first matching pixel sets all four. X2 still being -1 means nothing matched, which
// BannerTitleHasNoPageNumber relies on.
struct Box {
    int X1 = 1 << 30, Y1 = 1 << 30, X2 = -1, Y2 = -1;
};

// Bounding box of the pixels of colour c inside the inclusive rectangle.
Box ColorBox(int x1, int y1, int x2, int y2, int c) {
    Box b;
    const FrameBuffer& fb = ActiveFrameBuffer();
    // The rectangle is not clipped, so callers must keep it inside the frame buffer.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (fb.Pixels[static_cast<std::size_t>(y) * fb.Width + x] == c) {
                b.X1 = std::min(b.X1, x);
                b.Y1 = std::min(b.Y1, y);
                b.X2 = std::max(b.X2, x);
                b.Y2 = std::max(b.Y2, y);
            }
    return b;
}

// HitTestCommandBar takes no arguments and reads the global event position, which keeps these
// values afterwards.
int HitAt(int x, int y) {
    EventX = static_cast<std::int16_t>(x);
    EventY = static_cast<std::int16_t>(y);
    return HitTestCommandBar();
}

}  // namespace

class MainScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ResetPages();
        // Some tests end with a Hide flag still set to 1; clearing them here keeps those hidden
        // buttons out of the next test's layout.
        Settings.HideDos = Settings.HideFiles = Settings.HideLog = Settings.HideExit = Settings.HideModify = 0;
    }
    void TearDown() override {
        ResetPages();
        ScreenTest::TearDown();
    }
};

TEST_F(MainScreenTest, MainBarLayoutAt640Pixels) {
    BuildCommandBar(BarMain, "");
    ASSERT_EQ(CommandBar.Count, 10);
    struct Expect {
        const char* label;
        int x;
        char hot;
    };
    // Each x is the previous x plus the button's width plus 9: Info is (4 + 1) * 8 = 40 wide, so
    // Modify starts at 9 + 40 + 9 = 58. A group gap adds 8 more after the second triangle and
    // after Log: 197 + 16 + 9 + 8 = 230 for DOS.
    const Expect expected[] = {{"Info", 9, 'I'},   {"Modify", 58, 'M'}, {"Page", 123, 'P'},  {"\x1E", 172, 0},
                               {"\x1F", 197, 0},   {"DOS", 230, 'O'},   {"Files", 271, 'F'}, {"Log", 328, 'L'},
                               {"Exit", 377, 'x'}, {"F1=Help", 567, 0}};
    for (int i = 0; i < 10; ++i) {
        const CommandEntry& e = CommandBar.Entries[i + 1];
        EXPECT_EQ(e.Label.View(), expected[i].label) << i + 1;
        EXPECT_EQ(e.X, expected[i].x) << expected[i].label;
        EXPECT_EQ(e.Y, 23);
        EXPECT_EQ(e.Height, 14);
        EXPECT_EQ(e.Width, static_cast<int>(e.Label.size() + 1) * 8);
        EXPECT_EQ(e.HotKey, expected[i].hot);
        EXPECT_TRUE(e.Shown);
    }
    EXPECT_EQ(BarMode, BarMain);
}

TEST_F(MainScreenTest, HiddenButtonsTakeNoRoomButKeepTheirNumbers) {
    struct Case {
        int dos, files, log;
        int exitX;
    };
    // All three hidden: only the gap after the triangles; only Log hidden: the gap is still added.
    for (Case c : {Case{1, 1, 1, 233}, Case{0, 0, 1, 337}, Case{1, 0, 0, 337}}) {
        Settings.HideDos = static_cast<std::uint8_t>(c.dos);
        Settings.HideFiles = static_cast<std::uint8_t>(c.files);
        Settings.HideLog = static_cast<std::uint8_t>(c.log);
        BuildCommandBar(BarMain, "");
        EXPECT_EQ(CommandBar.Count, 10);
        // The numbers fit a hidden entry moving its successor by one pixel. With all three hidden,
        // Exit stands at 230 + 3 = 233 and the gap after Log is dropped; with only Log hidden it
        // stands at 328 + 1 + 8 = 337.
        EXPECT_EQ(CommandBar.Entries[9].X, c.exitX) << c.dos << c.files << c.log;
        EXPECT_EQ(CommandBar.Entries[6].Shown, !c.dos);
    }
    Settings.HideDos = Settings.HideFiles = Settings.HideLog = 0;
    Settings.HideModify = 1;
    BuildCommandBar(BarMain, "");
    const CommandEntry& page = CommandBar.Entries[3];
    // Page still answers as 3 although Modify before it is hidden, so code that acts on entry
    // numbers needs no renumbering.
    EXPECT_EQ(HitAt(page.X + 5, page.Y + 5), 3);
    // Sweeps every pixel of the command bar, because a hidden entry must not answer anywhere, not
    // just at its old place.
    for (int x = 0; x <= MaxX; ++x)
        for (int y = TitleBarHeight; y < WorkArea.y; ++y) ASSERT_NE(HitAt(x, y), 2) << x << "," << y;
}

TEST_F(MainScreenTest, HitTestMargins) {
    BuildCommandBar(BarMain, "");
    // A button answers 2 pixels beyond its rectangle on each side. Info covers x 9 to 48 and y 23
    // to 36, so hits run from x 7 to 50 and y 21 to 38. The 9 pixels between neighbours keep these
    // margins from overlapping.
    struct Case {
        int x, y, entry;
    };
    for (Case c :
         {Case{9, 30, 1}, Case{7, 30, 1}, Case{6, 30, 0}, Case{50, 30, 1}, Case{51, 30, 0}, Case{20, 21, 1},
          Case{20, 20, 0}, Case{20, 38, 1}, Case{20, 39, 0}, Case{600, 30, 10}, Case{380, 30, 9}, Case{300, 10, 0}}) {
        EXPECT_EQ(HitAt(c.x, c.y), c.entry) << c.x << "," << c.y;
    }
}

TEST_F(MainScreenTest, OtherCommandSets) {
    BuildCommandBar(BarModify, "ignored");
    ASSERT_EQ(CommandBar.Count, 10);
    EXPECT_EQ(CommandBar.Entries[5].Label.View(), "Delete");
    EXPECT_EQ(CommandBar.Entries[5].HotKey, 'l');
    EXPECT_EQ(CommandBar.Entries[9].Label.View(), "Done");
    EXPECT_TRUE(TitleText.empty());
    // Gaps after Delete, Protect and Setup.
    EXPECT_EQ(CommandBar.Entries[6].X - (CommandBar.Entries[5].X + 8 * 8), 1 + 8);
    // Protect is (7 + 1) * 8 = 64 wide and the group gap adds 8, which makes the 9 * 8 here; the
    // usual 9 pixels follow.
    EXPECT_EQ(CommandBar.Entries[8].X - (CommandBar.Entries[7].X + 9 * 8), 1 + 8);
    EXPECT_EQ(CommandBar.Entries[9].X - (CommandBar.Entries[8].X + 7 * 8), 1 + 8);
    EXPECT_EQ(CommandBar.Entries[10].X, 567);

    BuildCommandBar(BarBanner, "");
    EXPECT_EQ(CommandBar.Count, 1);
    EXPECT_EQ(CommandBar.Entries[1].Label.View(), "Done");
    EXPECT_EQ(TitleText.View(), "Iconara 1.0");
    EXPECT_EQ(FindCommandEntry("F1=Help"), 0);

    Settings.FirstTitleText = "Phone book";
    Settings.SecondTitleText = "Search";
    // The title comes from the two settings, and the "x" passed in does not appear in it.
    BuildCommandBar(BarSearch, "x");
    EXPECT_EQ(TitleText.View(), "Phone book - Search");
    EXPECT_EQ(CommandBar.Count, 4);
    BuildCommandBar(BarEditor, "NOTES.TXT");
    EXPECT_EQ(TitleText.View(), "NOTES.TXT");
    EXPECT_EQ(CommandBar.Count, 3);
    BuildCommandBar(BarViewer, "README");
    EXPECT_EQ(CommandBar.Entries[2].Label.View(), "Print");
    // An unknown set keeps the title and has only the help entry.
    BuildCommandBar(9, "other");
    // README was left by the BarViewer build above, so this check depends on the order of the
    // builds.
    EXPECT_EQ(TitleText.View(), "README");
    EXPECT_EQ(CommandBar.Count, 1);
    EXPECT_EQ(BarMode, 9);
}

TEST_F(MainScreenTest, TitleBarShowsModifyTitleAndPageNumber) {
    PageTitles[3] = "Games";
    CurrentPage = 3;
    BuildCommandBar(BarModify, "");
    DrawScreenBars();
    Shot("screen_title_modify");
    const int title = SchemeColor(ClrTitleText);
    // "MODIFY (Games)": 14 cells centred on x = 319; the page number centred on 639 - 16.
    Box text = ColorBox(0, 0, 560, TitleBarHeight - 3, title);
    // 14 cells are 112 pixels, half of them 56, so the text starts at 319 - 56 = 263.
    EXPECT_EQ(text.X1, 319 - 56);
    EXPECT_LE(text.X2, 319 + 55);
    // The last cell spans 319 + 48 to 319 + 55, and its glyph may leave columns blank on the
    // right, hence a range instead of one value.
    EXPECT_GE(text.X2, 319 + 48);
    Box digit = ColorBox(561, 0, MaxX, TitleBarHeight - 3, title);
    EXPECT_EQ(digit.X1, 623 - 4);
    EXPECT_LE(digit.X2, 623 + 3);
    // The black separating line and the command bar's colour below it.
    EXPECT_EQ(CountColor(0, TitleBarHeight - 2, MaxX, TitleBarHeight - 2, Black), MaxX + 1);
    EXPECT_EQ(Pixel(2, TitleBarHeight), SchemeColor(ClrMenuBar));
    EXPECT_EQ(CountColor(0, 41, MaxX, 41, Black), MaxX + 1);
}

TEST_F(MainScreenTest, BannerTitleHasNoPageNumber) {
    CurrentPage = 12;
    BuildCommandBar(BarBanner, "");
    DrawTitleBar();
    const int title = SchemeColor(ClrTitleText);
    Box text = ColorBox(0, 0, MaxX, TitleBarHeight - 3, title);
    // "Iconara 1.0", 11 cells centred on x = 319 (the glyph of "I" starts inside its cell).
    EXPECT_GE(text.X1, 319 - 44);
    EXPECT_LE(text.X1, 319 - 40);
    EXPECT_LE(text.X2, 319 + 44);
    EXPECT_EQ(ColorBox(561, 0, MaxX, TitleBarHeight - 3, title).X2, -1);  // no page number
}

TEST_F(MainScreenTest, BarMessageReplacesTheButtonsAndStaysUntilRedrawn) {
    BuildCommandBar(BarMain, "");
    DrawScreenBars();
    ShowHint("Choose the item to move", false);
    EXPECT_TRUE(BarMessageShown);
    // Where the button face and the bar share one colour, their counts cancel and the sum balances
    // only if no White pixel, the lit edge of a raised button, is left.
    EXPECT_EQ(CountColor(0, TitleBarHeight - 1, MaxX, WorkArea.y - 2, SchemeColor(ClrCommandButtons)) +
                  CountColor(0, TitleBarHeight - 1, MaxX, WorkArea.y - 2, White),
              CountColor(0, TitleBarHeight - 1, MaxX, WorkArea.y - 2, SchemeColor(ClrMenuBar)))
        << "no button is drawn";
    EXPECT_EQ(Pixel(6, 20), SchemeColor(ClrMenuBar));  // where the outline of Info was
    EXPECT_EQ(HitAt(20, 30), 1);                       // the entries still answer

    // With true the hint goes to the status line instead of the command bar, and the clock is
    // switched off so that it cannot paint over the text.
    ShowHint("Reading the menu", true);
    EXPECT_TRUE(StatusMessageShown);
    EXPECT_FALSE(ClockEnabled);
    auto shown = Snapshot();
    BuildCommandBar(BarMain, "");
    EXPECT_TRUE(BarMessage.empty());
    EXPECT_TRUE(StatusMessage.empty());
    EXPECT_EQ(Snapshot(), shown);  // emptied but still on the screen
    // The texts are already empty here, yet ClearHints must still repaint both lines; the black
    // outline of Info at (6, 20) shows that the buttons are back.
    ClearHints();
    EXPECT_FALSE(BarMessageShown);
    EXPECT_FALSE(StatusMessageShown);
    EXPECT_TRUE(ClockEnabled);
    EXPECT_EQ(Pixel(6, 20), Black);
}

TEST_F(MainScreenTest, MacroBannersOccupyTheStatusLine) {
    BuildCommandBar(BarMain, "");
    struct Case {
        std::uint8_t mode;
        bool banner;
    };
    // The banner modes run first, so the later ones also show that an earlier banner is wiped and
    // its flags are reset.
    for (Case c :
         {Case{MacroRecording, true}, Case{MacroPlaying, true}, Case{MacroArmed, false}, Case{MacroOff, false}}) {
        MacroMode = c.mode;
        // A planted value, so that the change to 100.0 below can only come from DrawStatusLine.
        ClockStamp = 12.0;
        DrawStatusLine();
        const int red = CountColor(0, StatusLineTop() + 2, MaxX, MaxY, LightRed);
        EXPECT_EQ(red > 0, c.banner) << int(c.mode);
        EXPECT_EQ(StatusMessageShown, c.banner);
        EXPECT_EQ(ClockEnabled, !c.banner);
        if (!c.banner) {
            EXPECT_EQ(ClockStamp, 100.0);
            EXPECT_EQ(IdleDeadline, 100.0);
        }
    }
    MacroMode = MacroRecording;
    DrawStatusLine();
    Shot("screen_recording_banner");
}

TEST_F(MainScreenTest, DrawCommandTracksThePressedButton) {
    BuildCommandBar(BarMain, "");
    DrawCommandBar();
    // Info starts at (9, 23); its bevel lies 2 pixels outside that corner, at (7, 21), and its
    // outline 3 pixels outside.
    DrawCommand(1, true);
    EXPECT_TRUE(CommandPressed);
    EXPECT_EQ(Pixel(7, 21), DarkGray);  // sunken bevel
    DrawCommand(1, false);
    EXPECT_FALSE(CommandPressed);
    EXPECT_EQ(Pixel(7, 21), White);
    // Pressed once more so that the flag is set when DrawCommandBar, which draws the buttons
    // raised, has to clear it.
    DrawCommand(1, true);
    DrawCommandBar();
    EXPECT_FALSE(CommandPressed);
    // A hidden entry is not drawn.
    Settings.HideExit = 1;
    // Needed because an entry's Shown is worked out when the bar is built, not when it is drawn.
    BuildCommandBar(BarMain, "");
    DrawCommandBar();
    auto before = Snapshot();
    DrawCommand(9, true);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MainScreenTest, WholeMainScreen) {
    PageTitles[1] = "Main Menu";
    BuildCommandBar(BarMain, "");
    DrawScreenBars();
    SetFillColor(SchemeColor(ClrMenuBackground));
    Bar(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width, WorkArea.y + WorkArea.height);
    RefreshClock();
    Shot("screen_main");
    EXPECT_EQ(Pixel(0, 0), SchemeColor(ClrTitleBar));
    EXPECT_EQ(Pixel(0, StatusLineTop() + 1), Black);
    EXPECT_EQ(Pixel(2, MaxY), SchemeColor(ClrStatusBar));
    // Counting starts at StatusLineTop() + 2 to stay below the black line checked above.
    EXPECT_GT(CountColor(8, StatusLineTop() + 2, 300, MaxY, SchemeColor(ClrStatusText)), 0);    // the date
    EXPECT_GT(CountColor(567, StatusLineTop() + 2, 631, MaxY, SchemeColor(ClrStatusText)), 0);  // the clock
}
