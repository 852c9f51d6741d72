#include "tests/support/list_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

class DirListTest : public ListTest {};

TEST_F(DirListTest, ProgramListOrderWithAndWithoutTheNewEntry) {
    File("UTIL/X.BAT");
    File("UTIL/A.EXE");
    File("UTIL/README.TXT");
    File("UTIL/B.COM");
    Dir("UTIL/SUB");
    // README.TXT is missing from the rows below because a program list takes only EXE, COM and BAT
    // files. The files are created out of order, so the sorting is checked as well.
    std::uint8_t slot = Open(ProgramList, "C:\\UTIL");
    ASSERT_GT(slot, 0);
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "[\\]", "[..]", "[SUB]", "A.EXE", "B.COM", "X.BAT"}));
    // The count covers every row, not just files: four ways out, one subdirectory and three
    // programs.
    EXPECT_EQ(ListBoxes[slot].count, 8);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\UTIL");
    CloseListBox(slot);

    slot = Open(ProgramList, "C:\\UTIL", "", true);
    EXPECT_EQ(Rows(slot), (Strings{"< NEW >", "[A:]", "[C:]", "[\\]", "[..]", "[SUB]", "A.EXE", "B.COM", "X.BAT"}));
    EXPECT_EQ(ListBoxes[slot].head->attribute, EntryOwn);
    // The current drive and directory follow the list.
    PathString cur;
    DosGetCurDir(0, cur);
    EXPECT_EQ(cur, "C:\\UTIL");
}

TEST_F(DirListTest, FileAndDirectoryListsOfARootAndOfASubdirectory) {
    File("B.TXT");
    File("a.txt");  // host names in lower case appear upper-cased
    File("C.DOC");
    Dir("DOCS");
    // The mask applies to files only: C.DOC is dropped, yet DOCS stays. A root has no parent, so
    // neither the backslash nor the ".." row appears.
    std::uint8_t slot = Open(FileList, "C:\\", "*.TXT", true);
    EXPECT_EQ(Rows(slot), (Strings{"< NEW >", "[A:]", "[C:]", "[DOCS]", "A.TXT", "B.TXT"}));
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\*.TXT");
    CloseListBox(slot);

    // A directory list offers no new entry and no files, but the way up and to the root.
    File("DOCS/INNER/X.TXT");
    slot = Open(DirectoryList, "C:\\DOCS", "", true);
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "[\\]", "[..]", "[INNER]"}));
}

TEST_F(DirListTest, SearchListOrderTitleAndCount) {
    File("A.TXT");
    File("DOC/B.TXT");
    File("DOC/NOTE.DOC");
    File("ADIR/Z.TXT");
    std::uint8_t slot = Open(SearchList, "C:\\", "*.TXT");
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "A.TXT", "ADIR\\Z.TXT", "DOC\\B.TXT"}));
    // Drive rows are not counted as files: five rows, three files.
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\*.TXT (3 files)");
    CloseListBox(slot);

    slot = Open(SearchList, "C:\\", "*.DOC", true);
    EXPECT_EQ(Rows(slot), (Strings{"< NEW >", "[A:]", "[C:]", "DOC\\NOTE.DOC"}));
    // The new entry is no file: one file was found.
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\*.DOC (1 file)");
    CloseListBox(slot);

    // Without a mask a search looks for programs.
    File("GAMES/PLAY.EXE");
    File("RUN.BAT");
    File("DOC/TOOL.COM");
    slot = Open(SearchList, "C:\\", "");
    // RUN.BAT comes before DOC\TOOL.COM although R sorts after D: the files of the starting
    // directory precede those found deeper, so this is not one sort over the whole text.
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "RUN.BAT", "DOC\\TOOL.COM", "GAMES\\PLAY.EXE"}));
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\ (3 files)");
}

TEST_F(DirListTest, SearchListOrderIsByTheWholeText) {
    // Each directory's files come sorted, but the walk goes by DOS name: SUB before SUB.X, whose
    // paths sort first ("." before "\\"), and a subdirectory's files after its parent's.
    File("SUB/A.TXT");
    File("SUB.X/B.TXT");
    File("SUB/INNER/C.TXT");
    File("SUB/Z.TXT");
    File("A.TXT");
    std::uint8_t slot = Open(SearchList, "C:\\", "*.TXT");
    EXPECT_EQ(Texts(slot),
              (Strings{"A:", "C:", "A.TXT", "SUB.X\\B.TXT", "SUB\\A.TXT", "SUB\\INNER\\C.TXT", "SUB\\Z.TXT"}));
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\*.TXT (5 files)");
}

TEST_F(DirListTest, TitleIsCutToTheTitleBar) {
    Dir("VERYLONG.DIR/SECONDLV.DIR/THIRDLEV.DIR");
    std::uint8_t slot =
        Open(FileList, "C:\\VERYLONG.DIR\\SECONDLV.DIR\\THIRDLEV.DIR", "*.*", false, false, 100, 60, 160, 200);
    const std::string caption = PartOf(slot, TitleBar).caption.Str();
    EXPECT_EQ(caption.size(), 160u / CharWidth);
    EXPECT_EQ(caption, std::string("C:\\VERYLONG.DIR\\SECONDLV.DIR\\THIRDLEV.DIR\\*.*").substr(0, 20));
}

TEST_F(DirListTest, GoingUpRestsTheCursorOnTheDirectoryLeft) {
    Dir("UTIL/SUB");
    // Two-digit names D10 to D39 sort ahead of SUB and ZZ. With the four ways out that makes 36
    // rows, and ZZ is the last at index 35.
    for (int i = 0; i < 30; ++i) Dir("UTIL/D" + std::to_string(10 + i));
    Dir("UTIL/ZZ");
    std::uint8_t slot = Open(FileList, "C:\\UTIL\\ZZ", "*.*");
    const Strings rows = Rows(slot);
    ASSERT_EQ(rows[3], "[..]");
    SelectListItem(slot, 3);
    EXPECT_EQ(KeyPress(KeyEnter), 0);  // entering a directory chooses nothing
    EXPECT_EQ(ListBoxes[slot].path, "C:\\UTIL");
    ListEntry* e = EntryAt(slot, ListBoxes[slot].current);
    ASSERT_NE(e, nullptr);
    // The entry holds the bare name; the brackets seen in the rows are not part of its text.
    EXPECT_EQ(e->text, "ZZ");
    // The directory left is the last row of the list: the list scrolled to show it.
    const ListBox& b = ListBoxes[slot];
    EXPECT_EQ(b.current, b.count - 1);
    // The last page is full: the top row is the count less the visible rows, so no blank lines
    // follow ZZ.
    EXPECT_EQ(b.top, b.count - b.rows);
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\UTIL\\*.*");

    // The backslash entry leads to the root, a drive entry to that drive.
    SelectListItem(slot, 2);
    KeyPress(KeyEnter);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\");
    SelectListItem(slot, 0);
    KeyPress(KeyEnter);
    EXPECT_EQ(ListBoxes[slot].path, "A:\\");
}

TEST_F(DirListTest, EmptyOrMissingPathsOpenTheRootOfTheCurrentDrive) {
    Dir("WORK");
    DosChDir("C:\\WORK");
    for (std::string_view path : {std::string_view(""), std::string_view("C:\\NOWHERE")}) {
        // Needed on each pass, because opening a list moves the current directory and the first
        // pass leaves it at the root.
        DosChDir("C:\\WORK");
        std::uint8_t slot = Open(DirectoryList, path);
        EXPECT_EQ(ListBoxes[slot].path, "C:\\") << path;
        CloseListBox(slot);
    }
    // A relative path is made absolute.
    DosChDir("C:\\");
    std::uint8_t slot = Open(DirectoryList, "WORK");
    EXPECT_EQ(ListBoxes[slot].path, "C:\\WORK");
}

TEST_F(DirListTest, HeapShortageEmptiesTheWholeList) {
    for (int i = 0; i < 40; ++i) File("F" + std::to_string(i) + ".TXT");
    const std::int32_t before = ListEntryTotal;
    SetHeapLimit(10 * ListEntryHeapSize);
    std::uint8_t slot = Open(FileList, "C:\\", "*.TXT");
    EXPECT_TRUE(ListOutOfMemory);
    EXPECT_EQ(ListBoxes[slot].count, 0);
    EXPECT_EQ(ListBoxes[slot].head, nullptr);
    EXPECT_EQ(ListEntryTotal, before);
    EXPECT_EQ(PartOf(slot, TitleBar).caption, "C:\\*.TXT");
    EXPECT_EQ(EntryAt(slot, 0), nullptr);
    SetHeapLimit(NoHeapLimit);
    FillListBox(slot);
    EXPECT_EQ(ListBoxes[slot].count, 42);
    EXPECT_EQ(ListEntryTotal, before + 42);
    CloseListBox(slot);
    EXPECT_EQ(ListEntryTotal, before);
}

TEST_F(DirListTest, LongHostNamesAppearUnderTheirAliases) {
    File("Quarterly Report 1993.txt");
    File("Quarterly Results.txt");
    File("short.txt");
    std::uint8_t slot = Open(FileList, "C:\\", "*.TXT");
    const Strings rows = Rows(slot);
    // Stops here on a wrong count, since the rows are indexed below: two drives, then three files.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4], "SHORT.TXT");
    for (int i = 2; i < 4; ++i) {
        EXPECT_TRUE(IsValid83Name(rows[i])) << rows[i];
        EXPECT_NE(rows[i].find('~'), std::string::npos) << rows[i];
    }
    // Both long names begin with the same eight characters, so shortening alone would make them
    // collide.
    EXPECT_NE(rows[2], rows[3]);
}

TEST_F(DirListTest, VanishedDrivesAndUnenterableEntriesFallBack) {
    File("UTIL/X.EXE");
    std::uint8_t slot = Open(ProgramList, "C:\\UTIL");
    // Drive A: disappears while its entry is on the screen: the list stays where it was.
    std::filesystem::remove_all(base_ + "/a");
    DosMapDrives("C=" + root_);
    DosChDir("C:\\UTIL");
    SelectListItem(slot, 0);
    ASSERT_EQ(EntryAt(slot, 0)->text, "A:");
    EXPECT_EQ(KeyPress(KeyEnter), 0);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\UTIL");

    // The list's own directory vanishes too: the root of the program's drive is what is left.
    std::filesystem::remove_all(root_ + "/UTIL");
    SelectListItem(slot, 0);
    EXPECT_EQ(KeyPress(KeyEnter), 0);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\");
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]"}));
}

TEST_F(DirListTest, PlainListEntriesAndTheSortRule) {
    std::uint8_t slot = Open(PlainList, "", "", false, false, 100, 60, 300, 100, 5);
    EXPECT_EQ(ListBoxes[slot].count, 5);
    EXPECT_EQ(Texts(slot), Strings(5, ""));
    for (ListEntry* e = ListBoxes[slot].head; e; e = e->next) EXPECT_EQ(e->attribute, EntryOwn);

    // Character codes decide; a proper beginning is smaller; equal texts keep their order.
    EXPECT_TRUE(ListTextLess("ABC", "ABD"));
    EXPECT_TRUE(ListTextLess("AB", "ABC"));
    EXPECT_TRUE(ListTextLess("Z", "a"));
    // Codes above 127 must compare as unsigned; as signed characters they would sort before the
    // letters.
    EXPECT_TRUE(ListTextLess("Z", "\xE9"));
    EXPECT_FALSE(ListTextLess("AB", "AB"));
    ListEntry* head = nullptr;
    ListEntry* made[4];
    const char* texts[] = {"M", "B", "M", "A"};
    for (int i = 0; i < 4; ++i) {
        made[i] = new ListEntry;
        made[i]->text = texts[i];
        InsertSorted(head, made[i]);
    }
    std::vector<ListEntry*> order;
    for (ListEntry* e = head; e; e = e->next) order.push_back(e);
    // Inserting M, B, M, A gives A, B, first M, second M: an equal text goes behind those already
    // there.
    EXPECT_EQ(order, (std::vector<ListEntry*>{made[3], made[1], made[0], made[2]}));
    EXPECT_EQ(LastEntry(head), made[2]);
    EXPECT_EQ(order[1]->prev, made[3]);
    // The test allocated these entries itself and no list box owns them, so it frees them here.
    for (ListEntry* e : order) delete e;
}

TEST_F(DirListTest, ADirectoryThatCannotBeReadShowsOnlyTheWaysOut) {
    File("GONE/SUB/X.TXT");
    std::uint8_t slot = Open(FileList, "C:\\GONE\\SUB", "*.*", true);
    EXPECT_EQ(Rows(slot), (Strings{"< NEW >", "[A:]", "[C:]", "[\\]", "[..]", "X.TXT"}));
    // Opening the list made its directory the current one, so the test steps out before deleting
    // it.
    DosChDir("C:\\");
    std::filesystem::remove_all(root_ + "/GONE");
    // Filling rereads the disk for the path the slot still holds. The "< NEW >" choice made at
    // opening is kept as well.
    FillListBox(slot);
    EXPECT_EQ(Rows(slot), (Strings{"< NEW >", "[A:]", "[C:]", "[\\]", "[..]"}));
    // ".." then finds no parent: the list falls back to the root of the program's drive.
    SelectListItem(slot, 4);
    EXPECT_EQ(KeyPress(KeyEnter), 0);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\");
}

TEST_F(DirListTest, HiddenHostEntriesAreLeftOutExceptInTheFileManager) {
    // Host names that start with "." are hidden files and directories.
    Dir(".cache");
    Dir(".config/sub");
    File(".bashrc");
    File(".config/inner.txt");
    File("NOTES.TXT");
    Dir("DOCS/.git");
    File("DOCS/.git/HEAD.TXT");
    File("DOCS/PLAN.TXT");
    std::uint8_t slot = Open(FileList, "C:\\", "*.*");
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "[DOCS]", "NOTES.TXT"}));
    CloseListBox(slot);
    slot = Open(DirectoryList, "C:\\DOCS");
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "[\\]", "[..]"}));
    CloseListBox(slot);
    // A search does not look inside them either.
    slot = Open(SearchList, "C:\\", "*.TXT");
    EXPECT_EQ(Rows(slot), (Strings{"[A:]", "[C:]", "NOTES.TXT", "DOCS\\PLAN.TXT"}));
    CloseListBox(slot);
    // The file manager's lists show them.
    ListsShowHidden = true;
    slot = Open(FileList, "C:\\", "*.*");
    const Strings all = Rows(slot);
    ListsShowHidden = false;
    EXPECT_EQ(all.size(), 7u);
    EXPECT_NE(std::find(all.begin(), all.end(), "[CACHE~1]"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "BASHRC~1"), all.end());
}
