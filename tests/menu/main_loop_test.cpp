// The main loop's dispatch and the MODIFY commands, with the real screen, dialogs and overlay
// services, driven by the keys a user would press.
#include "tests/support/menu_fixture.h"

#include "menu/editing.h"
#include "menu/launch.h"
#include "menu/main_loop.h"
#include "platform/graphics/graph.h"

#include <dlfcn.h>

namespace {

constexpr std::uint8_t ScanRight = 77, ScanLeft = 75, ScanDown = 80, ScanPgDn = 81, ScanPgUp = 73, ScanEnd = 79,
                       ScanHome = 71;

class MainLoopTest : public MenuDirTest {
protected:
    void SetUp() override {
        MenuDirTest::SetUp();
        std::filesystem::create_directory(HostPath("GAMES"));
        unsetenv("COMSPEC");
        SetProgramParameters(0, nullptr);
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ComputeScreenLayout();
        InitMouseCursors();
        ASSERT_EQ(OpenOverlayFromHandle(dlopen(nullptr, RTLD_NOW)), 0);
        WriteHost("ICONS.DEF", "");
        ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 8, true));
        Settings.MenuFileName = "C:\\MENU.TXT";
        Settings.ColorScheme[ClrMenuBackground] = 3;
        BuildCommandBar(BarMain, "");
        BarMode = BarMain;
    }
    void TearDown() override {
        CloseOverlayFile();
        CloseGraph();
        BarMode = BarMain;
        MenuDirTest::TearDown();
    }
    MenuItem* Add(char key, std::int16_t x, std::int16_t y, std::string_view command = "CHESS") {
        EXPECT_TRUE(CreateItem(KindSoftware, key, 1, 0, 0, x, y, 40, 45, 0, "Item", "C:\\GAMES", command, "", 1));
        return LastItem(PageItems[CurrentPage]);
    }
    static void Key(std::uint8_t code) {
        KeyCode = code;
        DispatchKey();
    }
};

TEST_F(MainLoopTest, SpeedKeysInBrowseMode) {
    Settings.ConfirmActions = 0;
    Add('a', 10, 10);  // a lower-case key cannot be typed: typed letters become upper case
    Key('a');
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_FALSE(HostExists("ZK_APP.BAT"));
    Add('A', 200, 10, "CHESS /L");
    Key('a');
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(ReadHost("ZK_APP.BAT"),
              "@REM Item\r\nC:\r\nCD C:\\GAMES\r\nC:\\COMMAND /C CHESS /L\r\nC:\r\nCD C:\\\r\nZK /X\r\n");
}

TEST_F(MainLoopTest, PageKeysStepOverEmptyPagesInBrowseMode) {
    Key(KeyPgDn);  // an empty menu: nowhere to go
    EXPECT_EQ(CurrentPage, 1);
    for (int page : {3, 7, 20}) {
        CurrentPage = static_cast<std::uint8_t>(page);
        Add('A', 10, 10);
    }
    CurrentPage = 1;
    // From each page, each key: the page shown.
    struct Step {
        int from;
        std::uint8_t key;
        int shown;
    };
    const Step steps[] = {
        {1, KeyPgUp, 1}, {1, KeyPgDn, 3},  {3, KeyPgDn, 7},   {7, KeyPgDn, 20}, {20, KeyPgDn, 20}, {20, KeyPgUp, 7},
        {7, KeyPgUp, 3}, {3, KeyPgUp, 3},  {1, KeyEnd, 20},   {7, KeyEnd, 20},  {20, KeyEnd, 20},  {20, KeyHome, 3},
        {3, KeyHome, 3}, {50, KeyHome, 3}, {12, KeyPgDn, 20}, {12, KeyPgUp, 7}, {50, KeyPgUp, 20}, {50, KeyEnd, 50},
    };
    for (const Step& s : steps) {
        CurrentPage = static_cast<std::uint8_t>(s.from);
        Key(s.key);
        EXPECT_EQ(CurrentPage, s.shown) << "from page " << s.from << ", key " << int(s.key);
    }
    // The command bar's triangles step the same way.
    CurrentPage = 3;
    RunCommand(5);
    EXPECT_EQ(CurrentPage, 7);
    RunCommand(4);
    EXPECT_EQ(CurrentPage, 3);
    // A protected page is shown only with its password.
    PagePasswords[7] = EncodePassword("KEY", true);  // passwords are held coded
    PushKeys("\x1b");
    Key(KeyPgDn);
    EXPECT_EQ(CurrentPage, 3);
    PushKeys("KEY\r");
    Key(KeyPgDn);
    EXPECT_EQ(CurrentPage, 7);
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(MainLoopTest, PageKeysStepThroughEveryPageInModifyMode) {
    CurrentPage = 7;
    Add('A', 10, 10);
    CurrentPage = 1;
    BuildCommandBar(BarModify, "");
    Key(KeyPgUp);  // page 1: nothing
    EXPECT_EQ(CurrentPage, 1);
    Key(KeyPgDn);
    EXPECT_EQ(CurrentPage, 2);
    Key(KeyEnd);  // page 50 even though it is empty
    EXPECT_EQ(CurrentPage, 50);
    Key(KeyPgDn);
    EXPECT_EQ(CurrentPage, 50);
    Key(KeyPgUp);
    EXPECT_EQ(CurrentPage, 49);
    Key(KeyHome);
    EXPECT_EQ(CurrentPage, 1);
}

TEST_F(MainLoopTest, LeavingTheMenu) {
    Settings.ConfirmActions = 1;
    PushKeys("\x1b");  // Esc asks; Esc answers No
    Key(KeyEsc);
    EXPECT_EQ(LeaveMenu, 0);
    PushKeys("\r");
    Key(173);  // Alt+X, with the Exit button hidden too
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(ReadHost("ZK_APP.BAT"), "CD \\\r\n");
    LeaveMenu = 0;
    // Exit protected by the menu password: only the password is asked.
    MenuPassword = EncodePassword("SECRET", true);
    ProtectQuit = 1;
    PushKeys("WRONG\r\r");  // the password, then Enter for "Wrong password!"
    Key(KeyEsc);
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_FALSE(BiosKeyPressed());
    PushKeys("secret\r");
    Key(KeyEsc);
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(MainLoopTest, ModifyModeAndBack) {
    Key(178);  // Alt+M
    EXPECT_EQ(BarMode, BarModify);
    // Leaving MODIFY mode saves a changed menu.
    Add('B', 50, 50);
    MenuChanged = 1;
    Key(KeyEsc);
    EXPECT_EQ(BarMode, BarMain);
    EXPECT_EQ(MenuChanged, 0);
    std::string saved = ReadHost("MENU.TXT");
    EXPECT_EQ(saved.substr(0, 9), "Iconara\r\n");
    ResetPages();
    ASSERT_TRUE(LoadMenuFile());
    ASSERT_NE(PageItems[1], nullptr);
    EXPECT_EQ(PageItems[1]->SpeedKey, 'B');
    // A recording armed during a command starts when it ends, in browse mode.
    MacroMode = MacroArmed;
    RunCommand(4);
    EXPECT_EQ(MacroMode, MacroRecording);
    MacroMode = MacroOff;
}

TEST_F(MainLoopTest, PlacingWithTheKeyboard) {
    Key(178);
    ASSERT_EQ(BarMode, BarModify);
    MenuItem* item = Add('A', 100, 100);
    MenuChanged = 0;
    // Right twice and Left once, 8 pixels each, then Enter.
    PushExtended(ScanRight);
    PushExtended(ScanRight);
    PushExtended(ScanLeft);
    PushKeys("\r");
    Key('A');
    EXPECT_EQ(item->X, 108);
    EXPECT_EQ(item->Y, 100);
    EXPECT_EQ(item->Visible, 1);
    EXPECT_EQ(MenuChanged, 1);
    // With Shift held a step is one pixel.
    BiosSetShiftState(1);
    PushExtended(ScanRight);
    PushKeys("\r");
    Key('A');
    BiosSetShiftState(0);
    EXPECT_EQ(item->X, 109);
    // Esc puts it back.
    PushExtended(ScanDown);
    PushKeys("\x1b");
    Key('A');
    EXPECT_EQ(item->X, 109);
    EXPECT_EQ(item->Y, 100);
    EXPECT_EQ(item->Visible, 1);
    // Snapping: the centre point lands on multiples of 8.
    Settings.SnapToGrid = 1;
    PushExtended(ScanDown);
    PushKeys("\r");
    Key('A');
    int cx = WorkArea.x + item->X + item->Width / 2;
    int cy = WorkArea.y + item->Y + 15;
    EXPECT_EQ(cx % 8, 0);
    EXPECT_EQ(cy % 8, 0);
    // It cannot leave the WorkArea.
    Settings.SnapToGrid = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 14; ++i) PushExtended(ScanLeft);  // the keyboard buffer holds 16 keys
        PushKeys("\r");
        Key('A');
    }
    EXPECT_EQ(WorkArea.x + item->X + item->Width / 2 - 15, WorkArea.x);
}

TEST_F(MainLoopTest, PlacingOnAnotherPageKeepsSpeedKeysUnique) {
    Key(178);
    MenuItem* item = Add('A', 100, 100);
    CurrentPage = 2;
    MenuItem* resident = Add('A', 300, 100);
    CurrentPage = 1;
    PushExtended(ScanPgDn);
    PushKeys("\r");
    Key('A');
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(PageItems[1], nullptr);
    EXPECT_EQ(resident->Next, item);
    EXPECT_NE(item->SpeedKey, 'A');
    EXPECT_EQ(FindItemBySpeedKey('A'), resident);
    // Cancelled after a page change: back to its page, place and key.
    char key = item->SpeedKey;
    std::int16_t x = item->X;
    PushExtended(ScanPgUp);
    PushKeys("\x1b");
    KeyCode = static_cast<std::uint8_t>(key);
    DispatchKey();
    EXPECT_EQ(PageItems[2]->Next, item);
    EXPECT_EQ(item->X, x);
    EXPECT_EQ(item->SpeedKey, key);
    (void)ScanEnd;
    (void)ScanHome;
}

TEST_F(MainLoopTest, ACancelledAddChangesNothing) {
    Key(178);
    MenuChanged = 0;
    // Add: Enter takes the Software kind; Esc cancels its editor.
    PushKeys("\r\x1b");
    Key(158);
    EXPECT_EQ(ItemCount, 0);
    EXPECT_EQ(MenuChanged, 0);
    BiosFlushKeys();
    PushKeys("\x1b");
    Key(158);  // Esc in the Add dialog
    EXPECT_EQ(ItemCount, 0);
}

TEST_F(MainLoopTest, ClampAndSnap) {
    WorkArea = {0, 42, 639, 415};
    struct Case {
        int cx, cy, ex, ey;
        bool snap;
    };
    const Case cases[] = {
        {5, 50, 15, 57, false},       // left and top edges
        {700, 600, 623, 441, false},  // right and bottom: the square ends inside
        {100, 100, 100, 100, false}, {103, 107, 96, 104, true}, {2, 44, 15, 57, true},
    };
    for (const Case& c : cases) {
        int cx = c.cx, cy = c.cy;
        if (c.snap)
            SnapIconPosition(cx, cy);
        else
            ClampIconPosition(cx, cy);
        EXPECT_EQ(cx, c.ex) << c.cx << "," << c.cy;
        EXPECT_EQ(cy, c.ey) << c.cx << "," << c.cy;
    }
}

}  // namespace

namespace {

// A whole MODIFY session from a macro through the main loop: enter MODIFY mode, drag an item
// with the mouse to a new place in one press-move-release gesture, leave MODIFY mode (the menu is
// saved) and leave the menu.
TEST_F(MainLoopTest, DragAndDropFromAMacro) {
    Settings.ConfirmActions = 0;
    MenuItem* item = Add('A', 100, 100);
    MenuChanged = 0;
    const int pressX = WorkArea.x + 100 + 20, pressY = WorkArea.y + 100 + 10;  // on the icon
    std::string lines =
        "32 0 0 178 0 0 0 0 0\r\n"  // Alt+M
        "2 0 1 0 " +
        std::to_string(pressX) + " " + std::to_string(pressY) +
        " 0 0 0\r\n"  // press
        "0 0 1 0 " +
        std::to_string(pressX) + " " + std::to_string(pressY) +
        " 0 0 0\r\n"                 // buttons at start
        "1 0 1 0 250 150 0 0 0\r\n"  // carried
        "1 0 1 0 300 200 0 0 0\r\n"
        "4 0 0 0 300 200 0 0 0\r\n"  // released
        "32 0 0 27 0 0 0 0 0\r\n"    // Done
        "32 0 0 27 0 0 0 0 0\r\n";   // Exit
    WriteHost("DRAG.MAC", lines);
    StartPlayback("C:\\DRAG.MAC", 0, 0);
    ASSERT_EQ(MacroMode, MacroPlaying);
    MainLoop();
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(BarMode, BarMain);
    EXPECT_EQ(item->X, 300 - WorkArea.x - item->Width / 2);
    EXPECT_EQ(item->Y, 200 - WorkArea.y - 15);
    EXPECT_EQ(item->Visible, 1);
    // Saved on leaving MODIFY mode: the file holds the new place.
    ResetPages();
    ASSERT_TRUE(LoadMenuFile());
    ASSERT_NE(PageItems[1], nullptr);
    EXPECT_EQ(PageItems[1]->X, 300 - WorkArea.x - 20);
    EXPECT_EQ(PageItems[1]->Y, 200 - WorkArea.y - 15);
    EXPECT_EQ(ReadHost("ZK_APP.BAT"), "CD \\\r\n");
}

}  // namespace
