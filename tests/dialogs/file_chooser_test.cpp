#include "tests/support/list_fixture.h"

#include "dialogs/file_chooser.h"
#include "dialogs/help.h"
#include "dialogs/work_area.h"
#include "menu/pages.h"

#include <string>

using namespace screen_test;

namespace {

// Scan codes of the keys the tests press.
constexpr std::uint8_t ScanDown = 80, ScanF1 = 59, ScanAltF = 33, ScanAltS = 31, ScanCtrlEnd = 117;

// What the pump saw while the chooser ran: the help topic shown over it, and the chooser's
// list box after the help window closed.
struct Watch {
    std::string helpTopic;
    bool listBackAfterHelp = false;
    std::int32_t currentAfterHelp = -1;
};
Watch Seen;

// Writes a picture of the screen when the script is down to a given number of steps.
std::size_t ShootAt = 0;
std::string ShotName;
void ShootingPump(int ms) {
    if (WaitingForInput() && Script.size() == ShootAt && !ShotName.empty()) {
        WritePng(ActiveFrameBuffer(), zk_test::ShotPath(ShotName));
        ShotName.clear();
    }
    ScriptPump(ms);
}

void WatchingPump(int ms) {
    for (int s = 1; s <= ListBoxSlots; ++s)
        if (ListBoxes[s].inUse && ListBoxes[s].kind == HelpList) Seen.helpTopic = ListBoxes[s].mask.Str();
    if (!Seen.helpTopic.empty() && !ListBoxes[2].inUse && ActiveListBox == 1 && DialogShown && WaitingForInput()) {
        Seen.listBackAfterHelp = true;
        Seen.currentAfterHelp = ListBoxes[1].current;
    }
    ScriptPump(ms);
}

}  // namespace

class FileChooserTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        Seen = Watch{};
        ResetPages();
        BuildCommandBar(BarMain, "");
        DrawScreenBars();
        File("DOCS/LETTER.TXT");
        File("DOCS/MEMO.TXT");
        File("DOCS/PLAN.DOC");
        File("DOCS/SUB/DEEP.TXT");
        File("DOCS/SUB/DEEP.DOC");
        mask_ = "*.TXT";
        dir_ = "C:\\DOCS";
        name_ = "KEEP.ME";
    }
    void TearDown() override {
        ResetPages();
        ListTest::TearDown();
    }
    bool Choose(bool searchDrive = false, bool allowNew = false, std::string_view title = "File to edit") {
        const bool r = ChooseFile(title, mask_, dir_, name_, searchDrive, allowNew);
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(ListEntryTotal, 0);  // the chooser closed its list
        EndDialog();
        return r;
    }
    void Downs(int n) {
        for (int i = 0; i < n; ++i) Extended(ScanDown);
    }
    PathString mask_, dir_, name_;
};

TEST_F(FileChooserTest, ChoosingAFileAndCancelling) {
    // [A:] [C:] [\] [..] [SUB] LETTER.TXT MEMO.TXT
    Downs(6);
    Key(KeyEnter);
    EXPECT_TRUE(Choose());
    EXPECT_EQ(dir_, "C:\\DOCS");
    EXPECT_EQ(name_, "MEMO.TXT");

    dir_ = "C:\\DOCS";
    name_ = "KEEP.ME";
    Downs(2);
    Key(KeyEsc);
    EXPECT_FALSE(Choose());
    EXPECT_EQ(dir_, "C:\\DOCS");
    EXPECT_EQ(name_, "KEEP.ME");

    // A click on "ESC=Cancel" cancels too.
    BeginDialog(0, 48, 28);  // the chooser's geometry, to find its button
    const int c = 30 + (48 - 32) / 2;
    Press(DialogRect.x + (c - 6) * CharWidth + 20, DialogRect.y + 15 * CharHeight + 4);
    EXPECT_FALSE(Choose());
}

TEST_F(FileChooserTest, TheNewEntryAndALongMask) {
    mask_ = "VERYLONGMASK.TXT";
    Key(KeyEnter);  // "< NEW >" is the first row
    EXPECT_TRUE(Choose(false, true));
    EXPECT_TRUE(dir_.empty());
    EXPECT_TRUE(name_.empty());
    EXPECT_EQ(mask_, "*.*");
}

TEST_F(FileChooserTest, EnteringDirectoriesThenFind) {
    Downs(4);
    Key(KeyEnter);  // into SUB: [A:] [C:] [\] [..] DEEP.TXT
    Extended(ScanAltF);
    Extended(ScanCtrlEnd);
    Keys("*.doc");
    Key(KeyEnter);
    Downs(4);  // [A:] [C:] [\] [..] DEEP.DOC
    Key(KeyEnter);
    EXPECT_TRUE(Choose());
    EXPECT_EQ(mask_, "*.DOC");
    EXPECT_EQ(dir_, "C:\\DOCS\\SUB");
    EXPECT_EQ(name_, "DEEP.DOC");
}

TEST_F(FileChooserTest, SearchingTheWholeDrive) {
    Extended(ScanAltF);
    Extended(ScanAltS);  // "Search entire drive"
    Key(KeyEnter);
    // [A:] [C:] DOCS\LETTER.TXT DOCS\MEMO.TXT DOCS\SUB\DEEP.TXT
    Downs(4);
    Key(KeyEnter);
    EXPECT_TRUE(Choose());
    EXPECT_EQ(dir_, "C:\\DOCS\\SUB");
    EXPECT_EQ(name_, "DEEP.TXT");

    // Opened searching: ten columns wider, the list 37 columns wide.
    Key(KeyEsc);
    EXPECT_FALSE(Choose(true));
    EXPECT_EQ(DialogRect.width, 58 * CharWidth);
    EXPECT_EQ(Controls[4].Width, 37 * CharWidth);
    EXPECT_EQ(Controls[4].Data, 1);
    Key(KeyEsc);
    EXPECT_FALSE(Choose(false));
    EXPECT_EQ(DialogRect.width, 48 * CharWidth);
    EXPECT_EQ(Controls[4].Width, 27 * CharWidth);
    EXPECT_EQ(Controls[4].Height, (28 - 4) * CharHeight + 1);
}

TEST_F(FileChooserTest, TitleAndRows) {
    const std::string title(40, 'T');
    Key(KeyEsc);
    EXPECT_FALSE(Choose(false, false, title));
    EXPECT_EQ(Controls[1].Text, title.substr(0, 33));
    EXPECT_EQ(DialogRect.width, (33 + 35 + 1) / 2 * 2 * CharWidth);
    EXPECT_EQ(DialogRect.height, 28 * CharHeight);

    // A screen of 200 lines: the WorkArea holds fewer than 28 rows.
    CloseGraph();
    ScreenTest::Open(VGA, VGALo);
    InitListBoxes();
    Key(KeyEsc);
    EXPECT_FALSE(Choose());
    EXPECT_EQ(DialogRect.height, 21 * CharHeight);
}

TEST_F(FileChooserTest, NotEnoughMemoryRetriesAtTheRootThenGivesUp) {
    SetHeapLimit(0);
    Key(KeyEnter);  // "Not enough memory to view directory." in C:\DOCS
    Key(KeyEnter);  // ... and at the root of C:
    EXPECT_FALSE(Choose());
    EXPECT_EQ(dir_, "C:\\");

    // Searching the drive, the chooser first gives up the search, which left it at the root.
    dir_ = "C:\\DOCS";
    Key(KeyEnter);
    Key(KeyEnter);
    EXPECT_FALSE(Choose(true));
    EXPECT_EQ(dir_, "C:\\DOCS");
}

TEST_F(FileChooserTest, HelpOverTheChooserAndPictures) {
    File("ZK.HLP", "{LISTFILES\r\nINDEX\r\nChoose a file; \xAEIndex\xAF.\r\n}\r\n");
    SetPumpHook(WatchingPump);
    Downs(1);
    Extended(ScanF1);
    Key(KeyEsc);  // closes the help window
    Key(KeyEsc);  // cancels the chooser
    EXPECT_FALSE(Choose());
    EXPECT_EQ(Seen.helpTopic, "LISTFILES");
    EXPECT_TRUE(Seen.listBackAfterHelp);
    EXPECT_EQ(Seen.currentAfterHelp, 1);

    // A picture of the chooser, another of the help window over it.
    SetPumpHook(ShootingPump);
    Downs(5);
    Extended(ScanF1);
    Key(KeyEsc);
    Key(KeyEsc);
    ShootAt = 3;
    ShotName = "lists_chooser";
    EXPECT_FALSE(Choose(false, true));
    Downs(5);
    Extended(ScanF1);
    Key(KeyEsc);
    Key(KeyEsc);
    ShootAt = 2;
    ShotName = "lists_chooser_help";
    EXPECT_FALSE(Choose(false, true));
    Downs(3);
    Key(KeyEsc);
    ShootAt = 1;
    ShotName = "lists_chooser_search";
    EXPECT_FALSE(Choose(true, false, "Letter to print"));
}
