// The directory chooser of "===" command variables, on a headless screen with the keys and
// clicks a user would give: browsing from directory to directory, accepting, cancelling, and
// where the list starts when the default directory is no good.
#include "lists/list_box.h"
#include "menu/heap.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace screen_test;

namespace {

constexpr std::uint8_t ScanDown = 80, ScanAltA = 30, ScanAltS = 31;
constexpr std::uint8_t AltA = 128 + ScanAltA, AltS = 128 + ScanAltS;

// The rows of the list each time the dialog waited for input, as the user saw them.
std::vector<std::vector<std::string>> Seen;
// A picture of the screen when the list shows its n-th contents.
std::string ShotPath;
std::size_t ShootAtList = 0;

void WatchingPump(int ms) {
    if (WaitingForInput() && ListBoxOpen(ActiveListBox)) {
        std::vector<std::string> rows;
        for (const ListEntry* e = ListBoxes[ActiveListBox].head; e; e = e->next)
            rows.push_back(e->attribute == EntryDirectory || e->attribute == EntryDrive ? "[" + e->text.Str() + "]"
                                                                                        : e->text.Str());
        if (Seen.empty() || Seen.back() != rows) Seen.push_back(rows);
        if (!ShotPath.empty() && Seen.size() == ShootAtList) {
            WritePng(ActiveFrameBuffer(), ShotPath);
            ShotPath.clear();
        }
    }
    ScriptPump(ms);
}

class AcceptFileTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        DriveLetters = "C";
        SetHeapLimit(NoHeapLimit);
        InitListBoxes();
        BuildCommandBar(BarMain, "");
        DrawScreenBars();
        std::filesystem::create_directories(root / "DOCS" / "SUB" / "DEEP");
        std::filesystem::create_directories(root / "DOCS" / "ZED");
        std::ofstream(root / "DOCS" / "LETTER.TXT") << "x";
        std::ofstream(root / "DOCS" / "SUB" / "NOTE.TXT") << "x";
        Seen.clear();
        SetPumpHook(WatchingPump);
        text = "C:\\DOCS";
    }
    void TearDown() override {
        ShotPath.clear();
        SetHeapLimit(NoHeapLimit);
        MenuDirScreenTest::TearDown();
    }
    // Runs the chooser as the launch does; the dialog stays on the screen for the caller.
    bool Accept(std::uint8_t hotKey = AltA, std::string_view label = "Accept",
                std::string_view prompt = "Folder to list") {
        const bool r = ovl::AcceptFileVariable(prompt, label, hotKey, text);
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(ListEntryTotal, 0);  // the list was closed
        EXPECT_TRUE(DialogShown);
        EndDialog();
        return r;
    }
    static void Downs(int n) {
        for (int i = 0; i < n; ++i) Extended(ScanDown);
    }
    // The middle of a control of the last dialog, on the screen.
    static void Click(int control) {
        const ScreenRect r = ControlRect(control);
        Press(r.x + r.width / 2, r.y + r.height / 2);
    }
    PathString text;
};

}  // namespace

TEST_F(AcceptFileTest, AcceptingTheStartDirectoryShowsDirectoriesOnly) {
    Extended(ScanAltA);
    EXPECT_TRUE(Accept());
    EXPECT_EQ(text, "C:\\DOCS");
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0], (std::vector<std::string>{"[C:]", "[\\]", "[..]", "[SUB]", "[ZED]"}));  // no LETTER.TXT
    // The dialog: titled with the prompt, the button with its label and hot key, "ESC=Cancel".
    EXPECT_EQ(Controls[1].Text, "Folder to list");
    EXPECT_EQ(Controls[2].Text, "Accept");
    EXPECT_EQ(Controls[2].HotKey, AltA);
    EXPECT_EQ(Controls[2].HotLetter, 'A');
    EXPECT_EQ(Controls[3].Text, "ESC=Cancel");
    EXPECT_EQ(Controls[3].HotKey, KeyEsc);
    EXPECT_EQ(Controls[4].Kind, ListField);
    EXPECT_EQ(HelpTopic, "CHOOSEDIR");
}

TEST_F(AcceptFileTest, BrowsingIntoDirectoriesAndBack) {
    // [C:] [\] [..] [SUB] [ZED]: into SUB, then the hot key.
    Downs(3);
    Key(KeyEnter);
    Extended(ScanAltA);
    EXPECT_TRUE(Accept());
    EXPECT_EQ(text, "C:\\DOCS\\SUB");
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[1], (std::vector<std::string>{"[C:]", "[\\]", "[..]", "[DEEP]"}));  // no NOTE.TXT

    // Two levels down, up again with "..", then a click on Accept: the directory the list shows
    // counts, not the one under the cursor.
    text = "C:\\DOCS";
    Downs(3);
    Key(KeyEnter);
    Downs(3);
    Key(KeyEnter);  // C:\DOCS\SUB\DEEP
    Downs(2);
    Key(KeyEnter);  // ".." back to C:\DOCS\SUB, the cursor on DEEP
    Click(2);       // the dialog is built the same each time
    EXPECT_TRUE(Accept());
    EXPECT_EQ(text, "C:\\DOCS\\SUB");

    // A click on a directory row opens it; "\" goes to the root of the drive.
    // The list box lies where it lay in the last run.
    text = "C:\\DOCS\\SUB";
    const ListPart& inside = ListBoxes[1].parts[Interior];
    Press(inside.x + inside.w / 2, inside.y + 2 + ListBoxes[1].rowHeight + ListBoxes[1].rowHeight / 2);
    Extended(ScanAltA);
    EXPECT_TRUE(Accept());
    EXPECT_EQ(text, "C:\\");
    EXPECT_EQ(Seen.back(), (std::vector<std::string>{"[C:]", "[DOCS]", "[ZK]"}));

    // SHIFT+ENTER on a directory (a mark in other lists) neither ends the dialog nor cancels it.
    text = "C:\\DOCS";
    Downs(3);
    Key(KeyEnter, 0x02);
    Extended(ScanAltA);
    EXPECT_TRUE(Accept());
    EXPECT_EQ(text, "C:\\DOCS");
}

TEST_F(AcceptFileTest, EscOrTheCancelButtonLeaveTheTextAsItWas) {
    Downs(3);
    Key(KeyEnter);  // into SUB first: cancelling still reports nothing
    Key(KeyEsc);
    EXPECT_FALSE(Accept());
    EXPECT_EQ(text, "C:\\DOCS");

    Click(3);
    EXPECT_FALSE(Accept());
    EXPECT_EQ(text, "C:\\DOCS");
}

TEST_F(AcceptFileTest, ADefaultThatCannotBeListedStartsAtTheDriveRootThenTheMenuDirectory) {
    struct Case {
        std::string given, shown;
    };
    const Case cases[] = {
        {"C:\\NOPE\\DEEPER", "C:\\"},            // missing: the root of its drive
        {"  C:\\DOCS\\SUB  ", "C:\\DOCS\\SUB"},  // blanks around it do not count
        {"c:\\docs", "C:\\DOCS"},                // as DOS reports it
        {"SUB", "C:\\DOCS\\SUB"},                // relative to the current directory
        {"X:\\GAMES", "C:\\ZK"},                 // a drive that does not exist: the menu directory
        {"", "C:\\ZK"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DosChDir("C:\\DOCS"), DosOk);
        text = c.given;
        Extended(ScanAltA);
        EXPECT_TRUE(Accept()) << c.given;
        EXPECT_EQ(text, c.shown) << c.given;
    }

    // A directory whose entries cannot be read is passed over like a missing one (the
    // super-user reads every directory).
    if (geteuid() != 0) {
        std::filesystem::create_directories(root / "LOCKED");
        std::filesystem::permissions(root / "LOCKED", std::filesystem::perms::owner_exec);
        text = "C:\\LOCKED";
        Extended(ScanAltA);
        EXPECT_TRUE(Accept());
        EXPECT_EQ(text, "C:\\");
        std::filesystem::permissions(root / "LOCKED", std::filesystem::perms::owner_all);
    }
}

TEST_F(AcceptFileTest, TheHotKeyIsTheOneGiven) {
    // Another label and hot key: Alt+A does nothing, Alt+S accepts, and its letter is underlined.
    Extended(ScanAltA);
    Extended(ScanAltS);
    EXPECT_TRUE(Accept(AltS, "Select"));
    EXPECT_EQ(text, "C:\\DOCS");
    EXPECT_EQ(Controls[2].HotLetter, 'S');
    // A key that is no Alt letter, or whose letter the label lacks, underlines nothing.
    Extended(ScanAltS);
    EXPECT_TRUE(Accept(AltS, "Take"));
    EXPECT_EQ(Controls[2].HotLetter, 0);
    Key(KeyEnter);  // opens [C:] under the cursor: Enter is the list's, not the button's
    Key(KeyTab);
    EXPECT_TRUE(Accept(KeyTab, "Take"));
    EXPECT_EQ(Controls[2].HotLetter, 0);
}

TEST_F(AcceptFileTest, NotEnoughMemoryRetriesAtTheRootThenGivesUp) {
    SetHeapLimit(0);
    Key(KeyEnter);  // "Not enough memory to view directory." in C:\DOCS
    Key(KeyEnter);  // ... and at the root of C:
    EXPECT_FALSE(Accept());
    EXPECT_EQ(text, "C:\\DOCS");
}

TEST_F(AcceptFileTest, TitleAndPicture) {
    // A long prompt is cut to 33 characters and widens the dialog as in the file chooser.
    const std::string prompt(40, 'P');
    Key(KeyEsc);
    EXPECT_FALSE(Accept(AltA, "Accept", prompt));
    EXPECT_EQ(Controls[1].Text, prompt.substr(0, 33));
    EXPECT_EQ(DialogRect.width, (33 + 35 + 1) / 2 * 2 * CharWidth);
    EXPECT_EQ(DialogRect.height, 28 * CharHeight);

    Seen.clear();
    ShotPath = zk_test::ShotPath("services_accept_file");
    ShootAtList = 2;
    Downs(3);
    Key(KeyEnter);
    Extended(ScanAltA);
    EXPECT_TRUE(Accept());
    EXPECT_TRUE(std::filesystem::exists(zk_test::ShotPath("services_accept_file")));
}
