// The setup dialogs for the screen and its colours, the clock, the mouse and the menu password,
// driven by the keys a user would press, with what they leave in the settings and the menu file.
#include "dialogs/text_entry.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace screen_test;

namespace {

constexpr std::uint8_t ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77, ScanDown = 80, ScanPgDn = 81,
                       ScanCtrlEnd = 117;
constexpr std::uint8_t ScanAltS = 31, ScanAltD = 32, ScanAltF = 33, ScanAltG = 34, ScanAltH = 35, ScanAltK = 37,
                       ScanAltL = 38, ScanAltX = 45, ScanAltC = 46, ScanAltB = 48, ScanAltN = 49, ScanAltM = 50,
                       ScanAltA = 30, ScanAltO = 24;
constexpr std::uint8_t ShiftLeft = 0x02;

// Checks queued among the steps: the program has taken every step before one and waits for the
// next when it runs, so it sees what a dialog shows while it is still open.
constexpr std::uint16_t CheckMarker = 0x8000;
std::deque<std::function<void()>> Checks;
void CheckingPump(int v) {
    static bool inside = false;
    if (inside) return;  // looking at the keyboard pumps again
    inside = true;
    const bool marker = WaitingForInput() && !Script.empty() && !Script.front().IsKey &&
                        Script.front().Mask == CheckMarker && MouseEventMask == 0 && !BiosKeyPressed();
    inside = false;
    if (marker) {
        Script.pop_front();
        std::function<void()> check = std::move(Checks.front());
        Checks.pop_front();
        check();
    }
    ScriptPump(v);
}
void CheckHere(std::function<void()> check) {
    Checks.push_back(std::move(check));
    Script.push_back({false, 0, 0, CheckMarker, 0, 0, 0});
}

std::string ReadHost(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The second line of a menu file: its coded menu password.
std::string PasswordLine(const fs::path& p) {
    std::string text = ReadHost(p);
    std::size_t first = text.find("\r\n");
    if (first == std::string::npos) return "<no menu file>";
    std::size_t second = text.find("\r\n", first + 2);
    return text.substr(first + 2, second - first - 2);
}

class SetupTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        Settings.ScreenSaverMinutes = 3;
        Settings.ShowSpeedKeys = 1;
        Settings.ConfirmActions = 1;
        Settings.ModifyPattern = 1;
        Settings.SnapToGrid = 0;
        Settings.MouseSpeed = 1;
        Settings.TwentyFourHourClock = 0;
        BarMode = BarMain;
        BuildCommandBar(BarMain, "");
        DrawScreenBars();
        MenuChanged = 0;
        Checks.clear();
        SetPumpHook(CheckingPump);
    }
    void TearDown() override {
        Checks.clear();
        MenuDirScreenTest::TearDown();
    }
    static void Alt(std::uint8_t scan, std::uint8_t shift = 0) { Extended(scan, shift); }
    fs::path MenuFile() const { return root / "ZK" / "MENU.TXT"; }
};

// Settings as bytes, to compare a whole record.
std::string Bytes(const SettingsRecord& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

TEST_F(SetupTest, TurningSpeedKeysOnOrOffFitsEveryItemToItsNewLabel) {
    Settings.ShowSpeedKeys = 0;
    for (int page : {1, 7}) {
        CurrentPage = page;
        ASSERT_TRUE(CreateItem(KindSoftware, 'Q', 1, 0, 0, 200, 100, 0, 0, 0, "Word processor", "", "WP", "", 1));
    }
    CurrentPage = 1;
    for (int page : {1, 7}) FitItemToLabel(*PageItems[page]);
    const int bare = PageItems[1]->Width, centre = PageItems[1]->X + bare / 2;
    MenuChanged = 0;
    for (const std::uint8_t on : {1, 0}) {
        Alt(ScanAltK);
        Key(13);
        ovl::SetupDisplay();
        ASSERT_EQ(Settings.ShowSpeedKeys, on);
        for (int page : {1, 7}) {
            MenuItem* item = PageItems[page];
            MenuItem fitted = *item;
            FitItemToLabel(fitted);
            EXPECT_EQ(item->Width, fitted.Width) << "page " << page;
            EXPECT_EQ(item->X + item->Width / 2, centre) << "the centre stays";
            if (on)
                EXPECT_GT(item->Width, bare);
            else
                EXPECT_EQ(item->Width, bare);
        }
        EXPECT_EQ(MenuChanged, 1) << "the new boxes are saved with the menu";
    }
}

TEST_F(SetupTest, ScreenOkTakesEverySwitchAndTheDelayAndRedrawsTheBar) {
    const SettingsRecord before = Settings;
    Extended(ScanCtrlEnd);
    Keys("12");
    for (std::uint8_t scan :
         {ScanAltB, ScanAltS, ScanAltK, ScanAltA, ScanAltD, ScanAltG, ScanAltX, ScanAltO, ScanAltM, ScanAltL, ScanAltF})
        Alt(scan);
    Key(13);
    ovl::SetupDisplay();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Settings.ScreenSaverMinutes, 12);
    EXPECT_EQ(Settings.ThreeDStyle, 0);
    EXPECT_EQ(Settings.SoundEnabled, 0);
    EXPECT_EQ(Settings.ShowSpeedKeys, 0);
    EXPECT_EQ(Settings.ConfirmActions, 0);
    EXPECT_EQ(Settings.ModifyPattern, 0);
    EXPECT_EQ(Settings.SnapToGrid, 1);
    EXPECT_EQ(Settings.HideExit, 1);
    EXPECT_EQ(Settings.HideDos, 1);
    EXPECT_EQ(Settings.HideModify, 1);
    EXPECT_EQ(Settings.HideLog, 1);
    EXPECT_EQ(Settings.HideFiles, 1);
    // Nothing else of the record moved.
    SettingsRecord expected = before;
    expected.ScreenSaverMinutes = 12;
    expected.ThreeDStyle = expected.SoundEnabled = expected.ShowSpeedKeys = expected.ConfirmActions = 0;
    expected.ModifyPattern = 0;
    expected.SnapToGrid = 1;
    expected.HideExit = expected.HideDos = expected.HideModify = expected.HideLog = expected.HideFiles = 1;
    EXPECT_EQ(Bytes(Settings), Bytes(expected));
    // The command bar was built again without the hidden buttons, and the dialog is gone.
    for (std::string_view label : {"Exit", "DOS", "Modify", "Log", "Files"}) {
        int entry = FindCommandEntry(label);
        ASSERT_GT(entry, 0) << label;
        EXPECT_FALSE(CommandBar.Entries[entry].Shown) << label;
    }
    EXPECT_TRUE(CommandBar.Entries[FindCommandEntry("Info")].Shown);
    EXPECT_FALSE(DialogShown);

    // Turned on again, the buttons come back.
    for (std::uint8_t scan : {ScanAltX, ScanAltO, ScanAltM, ScanAltL, ScanAltF}) Alt(scan);
    Key(13);
    ovl::SetupDisplay();
    for (std::string_view label : {"Exit", "DOS", "Modify", "Log", "Files"})
        EXPECT_TRUE(CommandBar.Entries[FindCommandEntry(label)].Shown) << label;
    EXPECT_EQ(Settings.HideExit + Settings.HideDos + Settings.HideModify + Settings.HideLog + Settings.HideFiles, 0);
}

TEST_F(SetupTest, EscLeavesTheScreenSettingsAndColorsAsTheyWere) {
    const SettingsRecord before = Settings;
    Extended(ScanCtrlEnd);
    Keys("45");
    Alt(ScanAltB);
    Alt(ScanAltX);
    Alt(ScanAltC);  // the colours: Title Bar made red and taken
    Extended(ScanPgDn);
    Extended(ScanPgDn);
    Keys("4");
    Key(13);
    Key(27);  // but the screen setup cancelled
    ovl::SetupDisplay();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Bytes(Settings), Bytes(before));
    EXPECT_FALSE(DialogShown);
}

TEST_F(SetupTest, ADelayOutsideZeroTo59IsRefusedAndCorrectedInTheSameDialog) {
    struct Case {
        std::string typed;
        int minutes;
    };
    // An empty field is "never"; the delay is typed as it is shown.
    const Case good[] = {{"", 0}, {"0", 0}, {"59", 59}, {"7", 7}};
    for (const Case& c : good) {
        Settings.ScreenSaverMinutes = 3;
        Extended(ScanCtrlEnd);
        Keys(c.typed);
        Key(13);
        ovl::SetupDisplay();
        EXPECT_TRUE(ScriptDone()) << c.typed;
        EXPECT_EQ(Settings.ScreenSaverMinutes, c.minutes) << c.typed;
    }
    for (std::string bad : {"60", "75", "-1", "1.5", "999"}) {
        Settings.ScreenSaverMinutes = 3;
        Settings.SnapToGrid = 0;
        Extended(ScanCtrlEnd);
        Keys(bad);
        Alt(ScanAltG);
        Key(13);
        Key(13);  // the message; the focus is back in the delay field
        Extended(ScanCtrlEnd);
        Keys("20");
        Key(13);
        ovl::SetupDisplay();
        EXPECT_TRUE(ScriptDone()) << bad;
        EXPECT_EQ(Settings.ScreenSaverMinutes, 20) << bad;
        EXPECT_EQ(Settings.SnapToGrid, 1) << bad << ": the switch survives the correction";
    }
    // A stored delay beyond what the screen saver keeps apart is shown as what it acts as.
    Settings.ScreenSaverMinutes = 200;
    Key(13);
    ovl::SetupDisplay();
    EXPECT_EQ(Settings.ScreenSaverMinutes, 59);
}

TEST_F(SetupTest, ColorsArePickedByElementAndSteppedClickedOrTyped) {
    const SettingsRecord before = Settings;
    ASSERT_EQ(Settings.ColorScheme[ClrTitleBar], Blue);
    ASSERT_EQ(Settings.ColorScheme[ClrTitleText], White);
    Alt(ScanAltC);
    Extended(ScanPgDn);   // Icon Text
    Extended(ScanPgDn);   // Title Bar
    Keys("12");           // typed: 12
    Extended(ScanRight);  // stepped: 13
    Extended(ScanDown);   // Title Text
    Alt(ScanAltC);        // the colour after white wraps to black
    Alt(ScanAltC);        // then blue
    CheckHere([]() {
        // The sample shows the Title Text on the Title Bar as chosen so far.
        ASSERT_EQ(Controls[5].Kind, Panel);
        const ScreenRect r = ControlRect(5);
        EXPECT_EQ(Pixel(r.x + 2, r.y + 2), 13);
        EXPECT_GT(CountColor(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1, Blue), 50);
        EXPECT_EQ(Controls[3].Text.Str(), "4 of 37: Title Text");
    });
    Extended(ScanPgUp);
    Extended(ScanPgUp);        // Icon Text: stepping through keeps what was chosen on the way
    Keys("17");                // 1 then 7 is 7: there is no colour 17
    Extended(ScanUp);          // Menu Background
    Extended(ScanUp);          // wraps to the last element, Time Log Scroll Bar
    Alt(ScanAltC, ShiftLeft);  // SHIFT+ALT+C: the first colour
    CheckHere([]() { EXPECT_EQ(Controls[3].Text.Str(), "37 of 37: Time Log Scroll Bar"); });
    Key(13);  // colours taken
    Key(13);  // screen setup taken
    ovl::SetupDisplay();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Checks.empty());
    std::uint8_t expected[ColorElementCount];
    std::memcpy(expected, before.ColorScheme, ColorElementCount);
    expected[ClrTitleBar] = 13;
    expected[ClrTitleText] = Blue;
    expected[ClrIconText] = 7;
    expected[ClrTimeLogScrollBar] = Black;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Settings.ColorScheme), ColorElementCount),
              std::string(reinterpret_cast<char*>(expected), ColorElementCount));
    // The screen is drawn in the new colours at once: the title bar is light magenta now.
    EXPECT_GT(CountColor(0, 0, MaxX, TitleBarHeight - 1, 13), MaxX * 4);
}

TEST_F(SetupTest, AColorCellTakesAClickAndDefaultsRestoreTheFirstColors) {
    std::uint8_t defaults[ColorElementCount];
    {
        const SettingsRecord kept = Settings;
        ovl::DefaultSettings();
        std::memcpy(defaults, Settings.ColorScheme, ColorElementCount);
        Settings = kept;
    }
    for (auto& c : Settings.ColorScheme) c = Black;
    Settings.ColorScheme[ClrDialogInterior] = LightGray;
    Settings.ColorScheme[ClrDialogEditBox] = White;
    Settings.ColorScheme[ClrCommandButtons] = LightGray;
    Alt(ScanAltC);
    Alt(ScanAltD);  // Defaults
    CheckHere([]() {
        // A click on the yellow cell picks yellow for the Menu Background.
        const int yellowCell = 6 + Yellow;
        ASSERT_EQ(Controls[yellowCell].Kind, ColorChoiceA);
        ASSERT_EQ(Controls[yellowCell].Data, Yellow);
        const ScreenRect r = ControlRect(yellowCell);
        Press(r.x + r.width / 2, r.y + r.height / 2);
        Mouse(MouseLeftReleased, 0, r.x + r.width / 2, r.y + r.height / 2);
        Key(13);
        Key(13);
    });
    ovl::SetupDisplay();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Checks.empty());
    EXPECT_EQ(Settings.ColorScheme[ClrMenuBackground], Yellow);
    for (int i = 1; i < ColorElementCount; ++i) EXPECT_EQ(Settings.ColorScheme[i], defaults[i]) << i;
}

TEST_F(SetupTest, EscInTheColorsDialogForgetsItsChoicesButNotTheScreenSwitches) {
    const SettingsRecord before = Settings;
    Alt(ScanAltG);
    Alt(ScanAltC);
    Keys("9");
    Extended(ScanPgDn);
    Keys("9");
    Key(27);  // colours cancelled
    Key(13);  // the screen setup taken
    ovl::SetupDisplay();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(std::memcmp(Settings.ColorScheme, before.ColorScheme, ColorElementCount), 0);
    EXPECT_EQ(Settings.SnapToGrid, 1);
}

TEST_F(SetupTest, TheClockSetupShowsTodayAndTheTimeInTheChosenForm) {
    SetClockOverride({1993, 1, 4, 1}, {13, 5, 0, 0}, false);
    auto boxes = []() {
        std::vector<std::string> texts;
        for (int i = 1; i <= ControlCount; ++i)
            if (Controls[i].Kind == TextBox) texts.push_back(Controls[i].Text.Str());
        return texts;
    };
    CheckHere([&]() { EXPECT_EQ(boxes(), (std::vector<std::string>{"Monday, January 4, 1993", "1:05 PM"})); });
    Alt(ScanAltH);
    CheckHere([&]() { EXPECT_EQ(boxes(), (std::vector<std::string>{"Monday, January 4, 1993", "13:05"})); });
    Key(13);
    ovl::SetupDateTime();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Checks.empty());
    EXPECT_EQ(Settings.TwentyFourHourClock, 1);
    EXPECT_FALSE(DialogShown);
    // Esc keeps the setting as it was.
    Alt(ScanAltH);
    Key(27);
    ovl::SetupDateTime();
    EXPECT_EQ(Settings.TwentyFourHourClock, 1);
    Alt(ScanAltH);
    Key(13);
    ovl::SetupDateTime();
    EXPECT_EQ(Settings.TwentyFourHourClock, 0);
}

TEST_F(SetupTest, TheMouseSpeedIsFeltAtOnceAndEscGoesBack) {
    SetMouseSpeed(1);
    ASSERT_EQ(MouseDriverRatio().Horizontal, 8);
    Alt(ScanAltS);
    CheckHere([]() {
        EXPECT_EQ(MouseDriverRatio().Horizontal, 16);
        EXPECT_EQ(MouseDriverRatio().Vertical, 32);
    });
    Key(27);
    ovl::SetupMouse();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Checks.empty());
    EXPECT_EQ(Settings.MouseSpeed, 1);
    EXPECT_EQ(MouseDriverRatio().Horizontal, 8);
    EXPECT_EQ(MouseDriverRatio().Vertical, 16);

    struct Case {
        std::uint8_t scan;
        std::uint8_t speed;
        int horizontal, vertical;
    };
    const Case cases[] = {{ScanAltF, 2, 4, 8}, {ScanAltS, 0, 16, 32}, {ScanAltN, 1, 8, 16}};
    for (const Case& c : cases) {
        Alt(c.scan);
        Key(13);
        ovl::SetupMouse();
        EXPECT_EQ(Settings.MouseSpeed, c.speed);
        EXPECT_EQ(MouseDriverRatio().Horizontal, c.horizontal);
        EXPECT_EQ(MouseDriverRatio().Vertical, c.vertical);
    }
    // A damaged speed byte shows as normal and is replaced only when the user takes a speed.
    Settings.MouseSpeed = 9;
    Key(27);
    ovl::SetupMouse();
    EXPECT_EQ(Settings.MouseSpeed, 9);
    Key(13);
    ovl::SetupMouse();
    EXPECT_EQ(Settings.MouseSpeed, 1);
}

TEST_F(SetupTest, APasswordTypedTwiceIsCodedAndWrittenToTheMenuFileAtOnce) {
    Keys("secret");
    Key(9);
    Keys("secret");
    Key(13);
    Key(13);  // "The new menu password is saved."
    ovl::SetupPassword();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(MenuPassword, EncodePassword("SECRET", true));
    EXPECT_EQ(MenuChanged, 0);
    EXPECT_EQ(PasswordLine(MenuFile()), EncodePassword("SECRET", true).Str());
    EXPECT_EQ(ReadHost(MenuFile()).find("SECRET"), std::string::npos);
    EXPECT_EQ(ReadHost(MenuFile()).find("secret"), std::string::npos);
    EXPECT_FALSE(DialogShown);

    // The same password again changes nothing and writes nothing.
    fs::remove(MenuFile());
    Keys("secret");
    Key(9);
    Keys("SECRET");
    Key(13);
    ovl::SetupPassword();
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(fs::exists(MenuFile()));
    EXPECT_EQ(MenuChanged, 0);
}

TEST_F(SetupTest, TwoDifferentPasswordsChangeNothing) {
    MenuPassword = EncodePassword("old", true);
    Keys("first");
    Key(9);
    Keys("firsx");
    Key(13);
    Key(13);  // "The two passwords differ: the password is not changed."
    Key(27);  // back in the dialog, with empty fields: given up
    ovl::SetupPassword();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(MenuPassword, EncodePassword("OLD", true));
    EXPECT_EQ(MenuChanged, 0);
    EXPECT_FALSE(fs::exists(MenuFile()));
    // After a mismatch the fields start empty: typed once more, matching, it is taken.
    Keys("first");
    Key(9);
    Keys("firsx");
    Key(13);
    Key(13);
    Keys("second");
    Key(9);
    Keys("second");
    Key(13);
    Key(13);
    ovl::SetupPassword();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(MenuPassword, EncodePassword("SECOND", true));
    // A password typed only once is a mismatch too.
    Keys("third");
    Key(13);
    Key(13);
    Key(27);
    ovl::SetupPassword();
    EXPECT_EQ(MenuPassword, EncodePassword("SECOND", true));
}

TEST_F(SetupTest, BothFieldsEmptyRemoveThePasswordAndAFailedWriteKeepsTheMenuMarkedChanged) {
    MenuPassword = EncodePassword("old", true);
    ASSERT_EQ(ovl::WriteMenuFile(Settings.MenuFileName.View()), 0);
    ASSERT_EQ(PasswordLine(MenuFile()), EncodePassword("OLD", true).Str());
    Key(13);
    Key(13);  // "The menu password is removed."
    ovl::SetupPassword();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(MenuPassword.empty());
    EXPECT_EQ(PasswordLine(MenuFile()), "");
    EXPECT_EQ(MenuChanged, 0);
    // Esc keeps whatever was typed from the menu.
    Keys("never");
    Key(9);
    Keys("never");
    Key(27);
    ovl::SetupPassword();
    EXPECT_TRUE(MenuPassword.empty());

    // A disk that takes no writes: the error is shown, the new password stays in memory and the
    // menu stays marked changed, so that leaving MODIFY mode writes it.
    DosFaults faults;
    faults.ReadOnly = true;
    SetDosFaults(faults);
    Keys("boss");
    Key(9);
    Keys("boss");
    Key(13);
    Key(13);  // "File access denied."
    ovl::SetupPassword();
    ClearDosFaults();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(MenuPassword, EncodePassword("BOSS", true));
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_EQ(PasswordLine(MenuFile()), "");
    EXPECT_FALSE(DialogShown);
}

TEST_F(SetupTest, EveryDialogFitsTheScreenWithoutOverlapsOnShortScreensToo) {
    struct Mode {
        int mode;
        int lines;
    };
    const Mode modes[] = {{VGALo, 200}, {VGAMed, 350}, {VGAHi, 480}};
    for (const Mode& m : modes) {
        CloseGraph();
        Open(VGA, m.mode);
        SetPumpHook(CheckingPump);
        ASSERT_EQ(MaxY + 1, m.lines);
        std::string name;
        // Looked at while the dialog is open.
        auto look = [&]() {
            std::vector<ScreenRect> boxes;
            for (int i = 1; i <= ControlCount; ++i) {
                ScreenRect r = ControlRect(i);
                const std::string where =
                    std::to_string(m.lines) + " lines, " + name + ", control " + std::to_string(i);
                EXPECT_GE(r.y, 0) << where;
                EXPECT_LE(r.y + r.height, MaxY) << where;
                EXPECT_LE(r.y + r.height, DialogRect.y + DialogRect.height) << where;
                EXPECT_LE(r.x + r.width, DialogRect.x + DialogRect.width) << where;
                if (Controls[i].Kind == Label) continue;
                // Frames are drawn up to three pixels outside a control's box.
                r = {r.x - 3, r.y - 3, r.width + 6, r.height + 6};
                for (const ScreenRect& b : boxes)
                    EXPECT_FALSE(r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height &&
                                 b.y < r.y + r.height)
                        << where << " overlaps";
                boxes.push_back(r);
            }
        };
        name = "screen";
        CheckHere(look);
        Key(27);
        ovl::SetupDisplay();
        name = "colors";
        Alt(ScanAltC);
        CheckHere([&]() {
            name = "colors";
            look();
        });
        Key(27);
        Key(27);
        ovl::SetupDisplay();
        name = "date and time";
        CheckHere(look);
        Key(27);
        ovl::SetupDateTime();
        name = "mouse";
        CheckHere(look);
        Key(27);
        ovl::SetupMouse();
        name = "password";
        CheckHere(look);
        Key(27);
        ovl::SetupPassword();
        EXPECT_TRUE(ScriptDone());
        EXPECT_TRUE(Checks.empty());
    }
}

}  // namespace
