#include "tests/support/list_fixture.h"

#include <string>
#include <vector>

namespace {

const std::string L = "\xAE";  // link marks
const std::string R = "\xAF";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

}  // namespace

class HelpFileTest : public ListTest {
protected:
    std::uint8_t OpenHelp(const std::string& key, int h = 300) {
        return OpenListBox(HelpList, White, Black, LightGray, 0, 0, 0, "C:\\ZK.HLP", key, 20, 50, 600, h, false, false);
    }
    std::uint8_t OpenViewer(const std::string& file, int w, int h = 120) {
        return OpenListBox(TextViewer, White, Black, LightGray, 0, 0, 0, file, "", 20, 50, w, h, false, false);
    }
};

TEST_F(HelpFileTest, TopicHeaderTargetsAndLinks) {
    File("ZK.HLP",
         Lines({"preamble is ignored", "{OTHER", "", "wrong topic", "}", "{main", "SETUP,EXIT",
                L + "Setup" + R + " opens the setup, " + L + "Exit" + R + " leaves,",
                "and " + L + "Exit" + R + " again.", "}", "{MAIN", "", "the second MAIN is never shown", "}"}));
    std::uint8_t slot = OpenHelp("MAIN");
    ASSERT_GT(slot, 0);
    EXPECT_EQ(ListBoxes[slot].count, 2);
    EXPECT_EQ(TextPage[1], "  Setup opens the setup, Exit leaves,");
    EXPECT_EQ(TextPage[2], "  and Exit again.");
    ASSERT_EQ(HelpLinkCount, 3);
    struct Want {
        int column, row;
        const char* text;
        const char* target;
    };
    const Want want[] = {{2, 0, "Setup", "SETUP"}, {25, 0, "Exit", "EXIT"}, {6, 1, "Exit", "EXIT"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HelpLinks[i + 1].column, want[i].column) << i;
        EXPECT_EQ(HelpLinks[i + 1].row, want[i].row) << i;
        EXPECT_EQ(HelpLinks[i + 1].text, want[i].text) << i;
        EXPECT_EQ(HelpLinks[i + 1].target, want[i].target) << i;
    }
}

TEST_F(HelpFileTest, HeaderMatchingAndEmptyTopics) {
    File("ZK.HLP", Lines({"{SPACE ", "", "body", "}", "{EMPTY", "INDEX", "}"}));
    struct Case {
        const char* key;
        int count;
    };
    // A header with a trailing blank does not match its key; a topic may have no body at all.
    for (Case c : {Case{"SPACE", 0}, Case{"EMPTY", 0}, Case{"NOWHERE", 0}}) {
        std::uint8_t slot = OpenHelp(c.key);
        EXPECT_EQ(ListBoxes[slot].count, c.count) << c.key;
        EXPECT_EQ(HelpLinkCount, 0) << c.key;
        CloseListBox(slot);
    }
    // No help file: the topic is empty, and drawing it works.
    std::filesystem::remove(root_ + "/ZK.HLP");
    std::uint8_t slot = OpenHelp("MAIN");
    EXPECT_GT(slot, 0);
    EXPECT_EQ(ListBoxes[slot].count, 0);
    EXPECT_EQ(LoadHelpTopic(slot, "MAIN"), DosFileNotFound);
}

TEST_F(HelpFileTest, LimitsOfTopicsAndLinks) {
    std::vector<std::string> lines{"{LONG", ""};
    for (int i = 1; i <= 70; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back("}");
    std::string many;
    for (int i = 1; i <= 16; ++i) many += L + "L" + std::to_string(i) + R + " ";
    lines.insert(lines.end(), {"{MANY", "A,B", many, "}", "{OPEN", "", "see " + L + "the rest of this line", "}",
                               "{CUT", "", std::string(300, 'x'), "}"});
    std::string text;
    for (auto& l : lines) text += l + "\r\n";
    File("ZK.HLP", text);

    std::uint8_t slot = OpenHelp("LONG", 800);
    EXPECT_EQ(ListBoxes[slot].rows, 60);
    EXPECT_EQ(ListBoxes[slot].count, 60);
    EXPECT_EQ(TextPage[60], "  line 60");
    CloseListBox(slot);
    // Paging a long topic stops at its last page; the link keys do nothing without links.
    slot = OpenHelp("LONG", 250);
    ASSERT_EQ(ListBoxes[slot].rows, 25);
    KeyPress(KeyPgDn);
    EXPECT_EQ(ListBoxes[slot].top, 25);
    KeyPress(KeyPgDn);
    EXPECT_EQ(ListBoxes[slot].top, 35);
    KeyPress(KeyPgDn);
    EXPECT_EQ(ListBoxes[slot].top, 35);
    KeyPress(KeyEnd);
    KeyPress(KeyTab);
    EXPECT_EQ(ListBoxes[slot].top, 35);
    KeyPress(KeyPgUp);
    EXPECT_EQ(ListBoxes[slot].top, 10);
    CloseListBox(slot);

    slot = OpenHelp("MANY");
    ASSERT_EQ(HelpLinkCount, 15);
    EXPECT_EQ(HelpLinks[1].target, "A");
    for (int i = 2; i <= 15; ++i) EXPECT_EQ(HelpLinks[i].target, "B") << i;
    // The sixteenth mark stays in the text as a plain character.
    EXPECT_NE(TextPage[1].View().find(L + "L16" + R), std::string_view::npos);
    EXPECT_EQ(TextPage[1].View().find(L + "L15"), std::string_view::npos);
    CloseListBox(slot);

    // A link without its closing mark runs to the end of the line; the target is INDEX.
    slot = OpenHelp("OPEN");
    ASSERT_EQ(HelpLinkCount, 1);
    EXPECT_EQ(HelpLinks[1].text, "the rest of this line");
    EXPECT_EQ(HelpLinks[1].target, "INDEX");
    EXPECT_EQ(TextPage[1], "  see the rest of this line");
    CloseListBox(slot);

    slot = OpenHelp("CUT");
    EXPECT_EQ(TextPage[1].size(), 255u);
    EXPECT_EQ(ListBoxes[slot].count, 1);
}

TEST_F(HelpFileTest, ParseHelpLinksDirectly) {
    HelpLinkCount = 0;
    PString<255> line = "  " + L + "Go" + R + " and " + L + "Come" + R;
    PString<255> targets = ",LAST";
    ParseHelpLinks(line, targets, 3);
    EXPECT_EQ(line, "  Go and Come");
    ASSERT_EQ(HelpLinkCount, 2);
    EXPECT_EQ(HelpLinks[1].target, "INDEX");  // the empty first target
    EXPECT_EQ(HelpLinks[2].target, "LAST");
    EXPECT_EQ(HelpLinks[2].row, 2);
    EXPECT_EQ(HelpLinks[2].column, 9);
    // A closing mark before the opening one does not end the link.
    HelpLinkCount = 0;
    line = "  " + R + "x " + L + "link" + R + " y";
    targets = "T";
    ParseHelpLinks(line, targets, 1);
    EXPECT_EQ(HelpLinks[1].text, "link");
    EXPECT_EQ(line, "  " + R + "x link y");
}

TEST_F(HelpFileTest, FollowingLinksWithKeysAndClicks) {
    File("ZK.HLP", Lines({"{INDEX", "", L + "Main" + R + " " + L + "Setup" + R, "}", "{MAIN", "INDEX",
                          "Back to the " + L + "index" + R, "}", "{SETUP", "", "no links here", "}"}));
    std::uint8_t slot = OpenHelp("INDEX");
    ASSERT_EQ(HelpLinkCount, 2);
    EXPECT_EQ(ListBoxes[slot].current, 0);
    KeyPress(KeyTab);
    EXPECT_EQ(ListBoxes[slot].current, 1);
    KeyPress(KeyTab);
    EXPECT_EQ(ListBoxes[slot].current, 0);
    KeyPress(KeyShiftTab);
    EXPECT_EQ(ListBoxes[slot].current, 1);
    KeyPress(KeyHome);
    EXPECT_EQ(ListBoxes[slot].current, 0);
    KeyPress(KeyEnd);
    EXPECT_EQ(ListBoxes[slot].current, 1);
    // Both links lead to INDEX (empty target line); Enter follows the selected one.
    EXPECT_EQ(HelpLinks[2].target, "INDEX");
    EXPECT_EQ(KeyPress(KeyEnter), Interior);
    EXPECT_EQ(ListBoxes[slot].mask, "INDEX");
    EXPECT_EQ(ListBoxes[slot].current, 0);

    // A click on the link's text follows it; the column just after the text still counts.
    const ListPart& in = PartOf(slot, Interior);
    ListBoxes[slot].mask = "MAIN";
    FillListBox(slot);
    ASSERT_EQ(HelpLinkCount, 1);
    const int col = HelpLinks[1].column + static_cast<int>(HelpLinks[1].text.size());
    EXPECT_EQ(Click(in.x + col * CharWidth + 1, in.y + 2 + 3), Interior);
    EXPECT_EQ(ListBoxes[slot].mask, "INDEX");
    // A click beside every link changes nothing.
    EXPECT_EQ(Click(in.x + 300, in.y + 5), Interior);
    EXPECT_EQ(ListBoxes[slot].mask, "INDEX");

    // Tab in a topic without links does nothing.
    ListBoxes[slot].mask = "SETUP";
    FillListBox(slot);
    const auto before = Snapshot();
    EXPECT_EQ(KeyPress(KeyTab), 0);
    EXPECT_EQ(KeyPress(KeyEnter), Interior);
    EXPECT_EQ(ListBoxes[slot].mask, "SETUP");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HelpFileTest, WordWrapOfTheViewer) {
    // Width 42: interior 42 * 8 + 8 pixels, plus the scroll bar.
    File("WRAP.TXT", Lines({std::string(50, 'A'), "AAAA BBBB", "", "   indented  ", "last"}));
    std::uint8_t slot = OpenViewer("C:\\WRAP.TXT", 42 * CharWidth + 8 + ScrollBarWidth);
    EXPECT_EQ(ListBoxes[slot].count, 6);
    EXPECT_EQ(TextPage[1], std::string(42, 'A'));
    EXPECT_EQ(TextPage[2], std::string(8, 'A'));
    EXPECT_EQ(TextPage[3], "AAAA BBBB");
    EXPECT_EQ(TextPage[4], "");
    EXPECT_EQ(TextPage[5], "   indented");
    CloseListBox(slot);

    slot = OpenViewer("C:\\WRAP.TXT", 6 * CharWidth + 8 + ScrollBarWidth);
    LoadTextPage(slot, 1);
    EXPECT_EQ(TextPage[1], "AAAAAA");
    EXPECT_EQ(ListBoxes[slot].count, 9 + 2 + 1 + 3 + 1);
    LoadTextPage(slot, 10);
    EXPECT_EQ(TextPage[1], "AAAA ");
    EXPECT_EQ(TextPage[2], "BBBB");
    EXPECT_EQ(TextPage[3], "");
    EXPECT_EQ(TextPage[4], "   ");
    EXPECT_EQ(TextPage[5], "indent");
    CloseListBox(slot);

    // A list narrower than one character still wraps and ends: one character per row, the
    // blanks inside a line included.
    slot = OpenViewer("C:\\WRAP.TXT", ScrollBarWidth + 4);
    EXPECT_EQ(ListBoxes[slot].count, 50 + 9 + 1 + 11 + 4);
}

TEST_F(HelpFileTest, ViewerScrollsToTheLastRowAndCountsLargeFiles) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "row " + std::to_string(i) + "\r\n";
    File("ROWS.TXT", text);
    std::uint8_t slot = OpenViewer("C:\\ROWS.TXT", 300, 120);
    const ListBox& b = ListBoxes[slot];
    EXPECT_EQ(b.count, 100);
    EXPECT_EQ(b.rows, 12);
    KeyPress(KeyEnd);
    EXPECT_EQ(b.top, 88);
    EXPECT_EQ(TextPage[b.rows], "row 100");
    KeyPress(KeyHome);
    EXPECT_EQ(b.top, 0);
    KeyPress(KeyPgDn);
    EXPECT_EQ(b.top, 12);
    EXPECT_EQ(TextPage[1], "row 13");
    // Keys other than paging do nothing in a viewer.
    EXPECT_EQ(KeyPress(KeyEnter), 0);
    EXPECT_EQ(KeyPress(KeyDown), 0);
    EXPECT_EQ(b.top, 12);
    CloseListBox(slot);

    // More display rows than the first page request: all of them are counted, LF line ends too,
    // and the file ends at Ctrl+Z.
    std::string big;
    for (int i = 1; i <= 40000; ++i) big += "line " + std::to_string(i) + "\n";
    big +=
        "\x1A"
        "after the end\n";
    File("BIG.TXT", big);
    slot = OpenViewer("C:\\BIG.TXT", 300, 120);
    EXPECT_EQ(ListBoxes[slot].count, 40000);
    KeyPress(KeyEnd);
    EXPECT_EQ(TextPage[ListBoxes[slot].rows], "line 40000");
    CloseListBox(slot);

    // NUL bytes and a 1000-character line: the line is cut at 255, NULs stay characters.
    File("ODD.TXT", std::string("a\0b", 3) + "\r\n" + std::string(1000, 'z') + "\r\nend\r\n");
    slot = OpenViewer("C:\\ODD.TXT", 600, 120);
    EXPECT_EQ(TextPage[1], std::string("a\0b", 3));
    EXPECT_EQ(ListBoxes[slot].count, 1 + 4 + 1);  // 255 z in rows of 74
    CloseListBox(slot);

    // A missing file: an empty viewer.
    slot = OpenViewer("C:\\NONE.TXT", 300);
    EXPECT_EQ(ListBoxes[slot].count, 0);
    EXPECT_EQ(LoadTextPage(slot, 1), DosFileNotFound);
}
