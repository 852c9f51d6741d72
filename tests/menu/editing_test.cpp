// The MODIFY commands around the item editors and the placing loop, on a headless VGA screen with
// the real dialogs and overlay services, driven by scripted keys and mouse events.
#include "menu/editing.h"
#include "dialogs/macros.h"
#include "menu/icons.h"
#include "menu/main_loop.h"
#include "menu/overlay.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_scratch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace screen_test;

namespace {

constexpr std::uint8_t ScanLeft = 75, ScanRight = 77, ScanUp = 72, ScanDown = 80, ScanPgUp = 73, ScanPgDn = 81,
                       ScanHome = 71, ScanEnd = 79;

class EditingTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::string pattern = zk_test::TempRoot() + "/zk_editing_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        DosMapDrives("C=" + root.string());
        ASSERT_EQ(DosChDir("C:\\"), DosOk);
        ResetPages();
        ProgramDirectory = "C:\\";
        Settings.MenuFileName = "C:\\MENU.TXT";
        Settings.ColorScheme[ClrMenuBackground] = Cyan;
        ASSERT_EQ(OpenOverlayFromHandle(dlopen(nullptr, RTLD_NOW)), 0);
        CloseIconFile();
        ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));  // created with the default icon
        BuildCommandBar(BarModify, "");
        BarMode = BarModify;
        MenuChanged = 0;
    }
    void TearDown() override {
        CloseIconFile();
        CloseOverlayFile();
        ResetPages();
        BarMode = BarMain;
        fs::remove_all(root);
        ScreenTest::TearDown();
    }
    MenuItem* Item(char key, std::int16_t x, std::int16_t y, std::string_view title = "Item",
                   std::string_view password = "", std::uint8_t editProtected = 0) {
        EXPECT_TRUE(
            CreateItem(KindSoftware, key, 1, editProtected, 0, x, y, 40, 46, 0, title, "C:\\", "RUN", password, 1));
        return LastItem(PageItems[CurrentPage]);
    }
    static int Count(int page) {
        int n = 0;
        for (MenuItem* i = PageItems[page]; i; i = i->Next) ++n;
        return n;
    }
    // The main loop's part of a press: the event is read, then handed to ClickWorkArea.
    static void Click() {
        std::uint8_t target = 0;
        ASSERT_EQ(ReadInputEvent(false, target), EvLeftPress);
        ClickWorkArea();
    }
    fs::path root;
};

TEST_F(EditingTest, CentreClampAndSnapOnTheVgaWorkArea) {
    // VGA 640x480 with the 8x8 font: the WorkArea is (0, 42) 639 x 415.
    ASSERT_EQ(WorkArea.x, 0);
    ASSERT_EQ(WorkArea.y, 42);
    ASSERT_EQ(WorkArea.width, 639);
    ASSERT_EQ(WorkArea.height, 415);
    struct Case {
        int cx, cy;
        bool snap;
        int ex, ey;
    };
    const Case cases[] = {
        {15, 57, false, 15, 57},      // the top-left corner exactly
        {14, 56, false, 15, 57},      // one pixel out on both sides
        {623, 441, false, 623, 441},  // the bottom-right corner exactly: the square ends at 638, 456
        {624, 442, false, 623, 441}, {-500, 9000, false, 15, 441},
        {333, 250, true, 328, 248},  // rounded down to multiples of 8
        {20, 60, true, 16, 57},      // 56 is above the area: clamped to 57, off the grid
        {630, 447, true, 623, 440},  // 624 is out on the right: clamped to 623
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

TEST_F(EditingTest, AnAddedItemIsCentredThenPlaced) {
    // Add, Software, a title in the editor, Enter; then Enter puts it down where it was centred.
    Key(13);
    Keys("Word");
    Key(13);
    Key(13);
    AddCommand();
    EXPECT_TRUE(ScriptDone());
    MenuItem* item = PageItems[1];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title.Str(), "Word");
    EXPECT_EQ(item->SpeedKey, 'A');
    EXPECT_EQ(item->Visible, 1);
    EXPECT_EQ(item->X, 639 / 2 - item->Width / 2);
    EXPECT_EQ(item->Y, 415 / 2 - item->Height / 2);
    EXPECT_EQ(MenuChanged, 1);
    // With the grid on, the first key already puts the centre point on the grid.
    Settings.SnapToGrid = 1;
    Key(13);
    Keys("Calc");
    Key(13);
    Extended(ScanLeft);
    Key(13);
    AddCommand();
    MenuItem* second = item->Next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->SpeedKey, 'B');
    int cx = WorkArea.x + second->X + second->Width / 2, cy = WorkArea.y + second->Y + 15;
    EXPECT_EQ(cx, (319 - 8) / 8 * 8);
    EXPECT_EQ(cy % 8, 0);
}

TEST_F(EditingTest, ACopyOnItsOwnPageGetsANewKeyWithMessagesOnlyWhenKeysAreShown) {
    MenuItem* original = Item('A', 100, 100, "Chess");
    Item('B', 300, 100);
    Settings.ShowSpeedKeys = 0;
    Keys("a");
    Extended(ScanDown);
    Key(13);  // placed at once: no message is waiting for a key
    CopyCommand();
    EXPECT_TRUE(ScriptDone());
    ASSERT_EQ(Count(1), 3);
    MenuItem* copy = LastItem(PageItems[1]);
    EXPECT_EQ(copy->SpeedKey, 'C');
    EXPECT_EQ(copy->Title.Str(), "Chess");
    EXPECT_EQ(copy->Y, 108);
    EXPECT_EQ(copy->Visible, 1);
    EXPECT_EQ(original->SpeedKey, 'A');
    Settings.ShowSpeedKeys = 1;
    Keys("a");
    Key(13);
    Key(13);  // "An item with that SPEED KEY already exists on this page!"
    CopyCommand();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(LastItem(PageItems[1])->SpeedKey, 'D');
}

TEST_F(EditingTest, ACancelledCopyLeavesNothingBehindEvenFromAnotherPage) {
    Item('A', 100, 100);
    MenuChanged = 0;
    Keys("A");
    Extended(ScanPgDn);
    Extended(ScanPgDn);
    Key(27);
    CopyCommand();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(CurrentPage, 3);  // the page aimed at stays shown
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(Count(3), 0);
    EXPECT_EQ(ItemCount, 1);
    EXPECT_EQ(MenuChanged, 0);
}

TEST_F(EditingTest, AFullPageSendsThePlacingOnToAnotherPage) {
    CurrentPage = 2;
    for (char k : SpeedKeyAlphabet) Item(k, 0, 0);
    ASSERT_EQ(FreeSpeedKey(2), 0);
    CurrentPage = 1;
    MenuItem* item = Item('A', 100, 100);
    Keys("A");
    Extended(ScanPgDn);
    Key(13);
    Key(13);  // "This page is full! Try moving the item to another page."
    Extended(ScanPgDn);
    Key(13);
    MoveCommand();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(CurrentPage, 3);
    EXPECT_EQ(PageItems[3], item);
    EXPECT_EQ(item->SpeedKey, 'A');
    EXPECT_EQ(Count(2), static_cast<int>(SpeedKeyAlphabet.size()));
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(MenuChanged, 1);
}

TEST_F(EditingTest, HomeEndAndTheLastPageWhilePlacing) {
    MenuItem* item = Item('A', 100, 100);
    Keys("A");
    Extended(ScanEnd);
    Extended(ScanPgDn);  // nothing beyond page 50
    Key(13);
    MoveCommand();
    EXPECT_EQ(CurrentPage, 50);
    EXPECT_EQ(PageItems[50], item);
    Keys("A");
    Extended(ScanHome);
    Extended(ScanUp);
    Key(13);
    MoveCommand();
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(PageItems[1], item);
    EXPECT_EQ(item->Y, 92);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditingTest, ADragMovesTheItemAndStaysInsideTheWorkArea) {
    MenuItem* item = Item('A', 100, 100);
    // Pressed on the item, carried, released: one gesture.
    Press(WorkArea.x + 120, WorkArea.y + 110);
    Mouse(MouseMoved, MouseLeftButton, 333, 251);
    Mouse(MouseLeftReleased, 0, 333, 251);
    Click();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(item->X, 333 - 20);
    EXPECT_EQ(item->Y, 251 - WorkArea.y - 15);
    EXPECT_EQ(MenuChanged, 1);
    // Carried far beyond the corner: the confined pointer keeps the square inside.
    Press(WorkArea.x + item->X + 20, WorkArea.y + item->Y + 10);
    Mouse(MouseMoved, MouseLeftButton, 5000, 5000);
    Mouse(MouseLeftReleased, 0, 5000, 5000);
    Click();
    EXPECT_EQ(WorkArea.x + item->X + item->Width / 2, 623);
    EXPECT_EQ(WorkArea.y + item->Y + 15, 441);
    // With the grid on, a drag lands on it too.
    Settings.SnapToGrid = 1;
    Press(WorkArea.x + item->X + 20, WorkArea.y + item->Y + 10);
    Mouse(MouseMoved, MouseLeftButton, 333, 251);
    Mouse(MouseLeftReleased, 0, 333, 251);
    Click();
    EXPECT_EQ(WorkArea.x + item->X + item->Width / 2, 328);
    EXPECT_EQ(WorkArea.y + item->Y + 15, 248);
}

TEST_F(EditingTest, AMacroCannotPlaceAnIconOutsideTheWorkArea) {
    // Events of a macro are not confined as the pointer is: with the grid off as with it on, the
    // icon's 32 x 32 square ends inside the work area.
    struct Case {
        int x, y;
        std::uint8_t snap;
        int cx, cy;
    };
    for (const Case c : {Case{-10, -10, 0, WorkArea.x + 15, WorkArea.y + 15}, Case{5000, 5000, 0, 623, 441},
                         Case{-10, 300, 1, WorkArea.x + 15, 296}}) {
        MenuItem* item = Item('A', 100, 100);
        Settings.SnapToGrid = c.snap;
        std::ofstream(root / "PUT.MAC") << "32 0 0 97 320 240 0 0 0\r\n"                     // choose A
                                        << "0 0 0 0 320 240 0 0 0\r\n"                       // buttons at the start
                                        << "2 0 1 0 " << c.x << " " << c.y << " 0 0 0\r\n";  // put down there
        StartPlayback("C:\\PUT.MAC", 0, 0);
        ASSERT_EQ(MacroMode, MacroPlaying);
        MoveCommand();
        const int cx = WorkArea.x + item->X + item->Width / 2, cy = WorkArea.y + item->Y + 15;
        EXPECT_EQ(cx, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(cy, c.cy) << c.x << "," << c.y;
        EXPECT_GE(item->X + item->Width / 2 - 15, 0) << "saved left of the work area";
        EXPECT_GE(item->Y, 0) << "saved above the work area";
        ResetPages();
    }
}

TEST_F(EditingTest, DeleteAsksAndAProtectedItemNeedsItsPassword) {
    Item('A', 100, 100);
    MenuItem* guarded = Item('B', 300, 100, "Safe", EncodePassword("lock", true).View(), 1);
    Keys("a");
    Key(27);  // No
    DeleteCommand();
    EXPECT_EQ(Count(1), 2);
    Keys("a");
    Key(13);  // Yes
    DeleteCommand();
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(PageItems[1], guarded);
    Keys("b");
    Keys("key");
    Key(13);
    Key(13);  // "Wrong password!"
    DeleteCommand();
    EXPECT_EQ(Count(1), 1);
    Keys("b");
    Keys("lock");
    Key(13);
    Key(13);  // Yes
    DeleteCommand();
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(ItemCount, 0);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditingTest, EditingGoesThroughTheEditorAndEscLeavesTheItemAsItWas) {
    MenuItem* item = Item('A', 100, 100, "Chess");
    Keys("a");
    Keys(" Deluxe");
    Key(13);
    EditCommand();
    EXPECT_EQ(item->Title.Str(), "Chess Deluxe");
    EXPECT_EQ(item->X, 100 + 20 - item->Width / 2);  // refitted to the label around its centre
    MenuChanged = 0;
    Keys("a");
    Keys("!!");
    Key(27);
    EditCommand();
    EXPECT_EQ(item->Title.Str(), "Chess Deluxe");
    EXPECT_EQ(MenuChanged, 0);
    Key(27);  // nothing chosen
    EditCommand();
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditingTest, APlacingRecordedAsAMacroPlaysBackToTheSamePlace) {
    MenuItem* item = Item('A', 100, 100);
    std::ofstream(root / "MOVE.MAC").close();
    StartRecording("C:\\MOVE.MAC", false);
    ASSERT_EQ(MacroMode, MacroRecording);
    Keys("a");
    Extended(ScanRight);
    Extended(ScanRight);
    Extended(ScanDown, 2);  // with Shift: one pixel
    Key(13);
    MoveCommand();
    StopMacro();
    ASSERT_EQ(item->X, 116);
    ASSERT_EQ(item->Y, 101);
    std::ifstream in(root / "MOVE.MAC");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.rfind(' ')));
    // The key that chose the item, the buttons when placing began, the keys of the placing loop.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(0, 9), "32 0 0 97");
    EXPECT_EQ(lines[1].substr(0, 6), "0 0 0 ");
    EXPECT_EQ(lines[2].substr(0, 10), "32 0 0 205");
    EXPECT_EQ(lines[4].substr(0, 10), "32 0 0 208");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 4), " 1 0");  // Shift held
    EXPECT_EQ(lines[5].substr(0, 9), "32 0 0 13");

    // Played back from its old place: the same moves.
    item->X = 100;
    item->Y = 100;
    StartPlayback("C:\\MOVE.MAC", 0, 0);
    ASSERT_EQ(MacroMode, MacroPlaying);
    MoveCommand();
    EXPECT_EQ(item->X, 116);
    EXPECT_EQ(item->Y, 101);
    EXPECT_EQ(MacroMode, MacroOff);  // the file has been played to its end
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditingTest, ASaveThatFailsSaysWhyAndLosesNothing) {
    const std::string before = "Iconara\r\n\r\n0 0 0 0 0\r\n0\r\n";
    struct Case {
        bool readOnly;
        std::int64_t fullAfter;
        std::string message;
    };
    const Case cases[] = {{true, -1, "File access denied."}, {false, 10, "Disk is full."}};
    for (const Case& c : cases) EXPECT_EQ(FileErrorText(c.readOnly ? DosAccessDenied : DosWriteError).Str(), c.message);
    for (const Case& c : cases) {
        std::ofstream(root / "MENU.TXT", std::ios::binary) << before;
        ResetPages();
        MenuItem* item = Item('A', 100, 100, "Kept in memory");
        BuildCommandBar(BarModify, "");
        BarMode = BarModify;
        MenuChanged = 1;
        DosFaults faults;
        faults.ReadOnly = c.readOnly;
        faults.DiskFullAfterBytes = c.fullAfter;
        SetDosFaults(faults);
        Key(13);        // the message
        Key(27);        // "Leave MODIFY mode anyway?" No: the user stays to try again
        RunCommand(9);  // Done
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(Controls[2].Text.Str(), "The menu was not saved. Leave MODIFY mode anyway?");
        EXPECT_EQ(BarMode, BarModify);
        Key(13);
        Key(13);  // Yes: leave, the changes only in memory
        RunCommand(9);
        ClearDosFaults();
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(BarMode, BarMain);
        EXPECT_EQ(MenuChanged, 1);  // still to be saved
        EXPECT_EQ(PageItems[1], item);
        EXPECT_EQ(item->Title.Str(), "Kept in memory");
        std::ifstream in(root / "MENU.TXT", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.message;
    }
}

}  // namespace
