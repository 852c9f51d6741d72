#include "tests/support/list_fixture.h"

#include "dialogs/help.h"
#include "dialogs/work_area.h"
#include "menu/pages.h"

#include <string>

using namespace screen_test;

namespace {

std::string TopicSeen;
bool PushWhileClosing = false;
int Pushed = 0;

// Notes the topic of the help list while the window waits; after the closing key it types
// keys of its own, as a user hammering the keyboard while the window closes.
void HelpPump(int ms) {
    if (WaitingForInput()) {
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse && ListBoxes[s].kind == HelpList) TopicSeen = ListBoxes[s].mask.Str();
    } else if (PushWhileClosing && Script.empty() && Pushed < 3) {
        BiosPushKey('x');
        ++Pushed;
    }
    ScriptPump(ms);
}

}  // namespace

class HelpWindowTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        TopicSeen.clear();
        PushWhileClosing = false;
        Pushed = 0;
        ResetPages();
        File("ZK.HLP",
             "{MODIFY\r\nMAIN\r\nEditing the menu. Back to \xAEMain\xAF.\r\n}\r\n"
             "{MAIN\r\n\r\nThe main screen.\r\n}\r\n");
        SetPumpHook(HelpPump);
    }
    void TearDown() override {
        ResetPages();
        ListTest::TearDown();
    }
};

TEST_F(HelpWindowTest, OverTheModifyScreenAndBack) {
    BuildCommandBar(BarModify, "MODIFY (Iconara)");
    BarMessage.clear();
    StatusMessage = "status before";
    RepaintScreen();
    const auto before = Snapshot();
    const PString<255> title = TitleText;
    Key(KeyEnter);  // follows the link to MAIN
    Key(KeyEsc);
    ShowHelp("MODIFY");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(TopicSeen, "MAIN");
    EXPECT_EQ(BarMode, BarModify);
    EXPECT_EQ(TitleText, title);
    EXPECT_EQ(StatusMessage, "status before");
    EXPECT_EQ(ActiveListBox, 0);
    EXPECT_EQ(ListEntryTotal, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HelpWindowTest, EscAltDAndDoneCloseOtherKeysGoToTheList) {
    BuildCommandBar(BarMain, "");
    RepaintScreen();
    const auto before = Snapshot();
    // Alt+D closes; PgDn and Tab before it are the list's.
    Extended(81);  // PgDn
    Key(KeyTab);
    Extended(32);  // Alt+D
    ShowHelp("MODIFY");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(TopicSeen, "MODIFY");

    // A click on "Done" (the one command of the help bar).
    BuildCommandBar(BarBanner, "");
    const CommandEntry done = CommandBar.Entries[1];
    BuildCommandBar(BarMain, "");
    Press(done.X + done.Width / 2, done.Y + done.Height / 2);
    ShowHelp("MAIN");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HelpWindowTest, KeysTypedWhileClosingAreDiscarded) {
    BuildCommandBar(BarMain, "");
    RepaintScreen();
    PushWhileClosing = true;
    Key(KeyEsc);
    ShowHelp("MAIN");
    EXPECT_EQ(Pushed, 3);
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(HelpWindowTest, NoFreeSlotClosesAtOnceAndAMissingFileShowsAnEmptyTopic) {
    BuildCommandBar(BarMain, "");
    RepaintScreen();
    const auto before = Snapshot();
    for (int i = 0; i < 4; ++i) Open(BlankList, "", "", false, false, 0, 0, 50, 50);
    ShowHelp("MAIN");  // no script: it must not wait
    EXPECT_EQ(BarMode, BarMain);
    for (int s = 1; s <= 4; ++s) CloseListBox(s);
    RepaintScreen();
    EXPECT_EQ(Snapshot(), before);

    std::filesystem::remove(root_ + "/ZK.HLP");
    Key(KeyEsc);
    ShowHelp("MAIN");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(TopicSeen, "MAIN");
}
