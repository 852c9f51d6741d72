#include "lists/host_names.h"
#include "tests/support/list_fixture.h"

#include "screen/main_screen.h"

class HostNameTest : public ListTest {};

TEST_F(HostNameTest, TheStatusLineNamesTheHostFileUnderTheCursorAndGivesTheHintBack) {
    File("My Long Letter to Alice.txt");
    File(".bashrc");
    File("readme.txt");  // its host name is its DOS name in other letters: nothing to say
    Dir("Projects 2026");
    ShowHint("Use the arrows to browse", true);
    // Hidden entries (.bashrc) as the file manager shows them.
    struct ShowHidden {
        ShowHidden() { ListsShowHidden = true; }
        ~ShowHidden() { ListsShowHidden = false; }
    } showHidden;
    const std::uint8_t slot = Open(FileList, "C:\\", "*.*");
    DrawListBox(slot, true);
    ActiveListBox = slot;
    // Which row shows what: find each by its text.
    auto row = [&](const std::string& text) {
        const std::vector<std::string> texts = Texts(slot);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(text) != std::string::npos) return static_cast<std::int32_t>(i);
        ADD_FAILURE() << text << " is not in the list";
        return std::int32_t{0};
    };
    struct Case {
        const char* shown;
        const char* status;
    };
    const Case cases[] = {
        {"MYLONG~1.TXT", "Host name: My Long Letter to Alice.txt"},
        {"README.TXT", "Use the arrows to browse"},
        {"BASHRC~1", "Host name: .bashrc"},
        {"PROJEC~1", "Host name: Projects 2026"},
        {"C:", "Use the arrows to browse"},  // a drive entry has no host name
    };
    for (const Case& c : cases) {
        SelectListItem(slot, row(c.shown));
        EXPECT_EQ(StatusMessage.Str(), c.status) << c.shown;
    }
    // The cursor keys of the list box input, too.
    SelectListItem(slot, row("MYLONG~1.TXT") + 1);
    HandleListBoxEvent(EvKey, KeyUp);
    ASSERT_EQ(ListBoxes[slot].current, row("MYLONG~1.TXT"));
    EXPECT_EQ(StatusMessage.Str(), "Host name: My Long Letter to Alice.txt");
    ActiveListBox = 0;
    ClearHints();
}

TEST(HostNameHint, ALongNameIsCutToTheStatusLine) {
    EXPECT_EQ(HostNameHint(""), "");
    const std::string hint = HostNameHint(std::string(300, 'n'));
    EXPECT_LE(hint.size(), 80u);
    EXPECT_EQ(hint.substr(hint.size() - 3), "...");
    EXPECT_EQ(HostNameHint("tab\tname"), "Host name: tab?name");
}
