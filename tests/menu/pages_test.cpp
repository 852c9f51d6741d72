/*
 * Checks how the menu file becomes in-memory page lists, and how those lists and item boxes behave
 * afterwards. The tests build a MENU.TXT from Header and Item text, write it with WriteHost, call
 * LoadMenuFile, and then read shared globals such as PageItems, PageTitles, ItemCount and
 * MenuFileError. Because that state is global, loops over several files call ResetPages before the
 * next load. Where an error box is expected, its Enter key has to be queued before the load. The
 * geometry tests at the end work on items directly and need an open graphics mode.
 */
#include "tests/support/menu_fixture.h"

#include "platform/graphics/graph.h"

namespace {

// Builds the fixed top of a menu file: signature, menu password, five protection flags, title
// count. The title lines themselves are not added, so the caller must append exactly titleLines of
// them before the first item. Header(2), for example, has to be followed by two title lines.
std::string Header(int titleLines) {
    return "Iconara\r\nsecretpassword99\r\n1 0 1 0 1\r\n" + std::to_string(titleLines) + "\r\n";
}

// Builds one five-line item record. The numbers are, in order: page, kind, speed key code, icon,
// X, Y, width, height, option, password on run, edit protection. So "1 4 65 3 10 20 40 45 1 1 0"
// is an item on page 1 with key 'A' (65), icon 3, at (10, 20), 40 by 45.
std::string Item(const std::string& numbers, const std::string& title, const std::string& target = "C:\\",
                 const std::string& command = "CMD", const std::string& password = "") {
    return numbers + "\r\n" + title + "\r\n" + target + "\r\n" + command + "\r\n" + password + "\r\n";
}

class PagesTest : public MenuDirTest {};

TEST_F(PagesTest, ReadsAWholeMenu) {
    std::string file = Header(2) + "Games\xFFpw\r\nTools\r\n" +
                       Item("1 4 65 3 10 20 40 45 1 1 0", "Chess", "C:\\GAMES", "CHESS /L", "pw1") +
                       Item("3 5 66 2 100 120 50 44 1 0 1", "Back") +
                       Item("1 6 67 0 200 20 31 44 2 1 0", std::string(90, 'T'));
    WriteHost("MENU.TXT", file);
    // Set beforehand so that the later check for 0 proves the load itself cleared it.
    MenuChanged = 1;
    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(MenuFileDamaged, 0);
    EXPECT_EQ(MenuChanged, 0);
    // The file holds 16 characters, "secretpassword99"; the menu password is cut to its first 12.
    EXPECT_EQ(MenuPassword, "secretpasswo");
    EXPECT_EQ(ProtectQuit, 1);
    EXPECT_EQ(ProtectDos, 0);
    EXPECT_EQ(ProtectModify, 1);
    EXPECT_EQ(ProtectTimeLog, 0);
    EXPECT_EQ(ProtectFileManager, 1);
    EXPECT_EQ(PageTitles[1], "Games");
    EXPECT_EQ(PagePasswords[1], "pw");
    EXPECT_EQ(PageTitles[2], "Tools");
    // Pages past the title count in the file get the default title.
    EXPECT_EQ(PageTitles[3], "Untitled");
    EXPECT_EQ(ItemCount, 3);

    MenuItem* a = PageItems[1];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Kind, KindSoftware);
    EXPECT_EQ(a->SpeedKey, 'A');
    EXPECT_EQ(a->IconNumber, 3);
    EXPECT_EQ(a->X, 10);
    EXPECT_EQ(a->Y, 20);
    EXPECT_EQ(a->Width, 40);
    EXPECT_EQ(a->Height, 45);
    EXPECT_EQ(a->Option, 1);
    EXPECT_EQ(a->PasswordOnRun, 1);
    EXPECT_EQ(a->EditProtected, 0);
    EXPECT_EQ(a->Title, "Chess");
    EXPECT_EQ(a->Target, "C:\\GAMES");
    EXPECT_EQ(a->Command, "CHESS /L");
    EXPECT_EQ(a->Password, "pw1");
    EXPECT_EQ(a->Visible, 1);
    EXPECT_EQ(a->Prev, nullptr);
    // The record for page 3 stands between these two in the file, yet they are direct neighbours
    // here: each page has its own list, kept in file order.
    MenuItem* c = a->Next;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Prev, a);
    EXPECT_EQ(c->Next, nullptr);
    EXPECT_EQ(c->Title.size(), 70u);  // cut to 70
    ASSERT_NE(PageItems[3], nullptr);
    EXPECT_EQ(PageItems[3]->Title, "Back");
    EXPECT_EQ(PageItems[3]->EditProtected, 1);
}

TEST_F(PagesTest, TitleLines) {
    struct Case {
        std::string line, title, password;
    };
    // Byte 0xFF divides a title line into title and page password. Titles are cut to 40 characters
    // and passwords to 12, so "0123456789abcdef" ends at 'b' and the second 0xFF is never reached.
    // That literal is split in two because a hex escape would otherwise swallow the digits after
    // it.
    const Case cases[] = {
        {"Office\xFFkey", "Office", "key"},
        {"Office", "Office", ""},
        {"Office\xFF", "Office", ""},
        {std::string(60, 'x'), std::string(40, 'x'), ""},
        {"A\xFF"
         "0123456789abcdef\xFFz",
         "A", "0123456789ab"},
    };
    for (const Case& c : cases) {
        ResetPages();
        WriteHost("MENU.TXT", Header(1) + c.line + "\r\n");
        ASSERT_TRUE(LoadMenuFile());
        EXPECT_EQ(PageTitles[1].Str(), c.title) << c.line;
        EXPECT_EQ(PagePasswords[1].Str(), c.password) << c.line;
        EXPECT_EQ(PageTitles[2], "Untitled");
    }
}

TEST_F(PagesTest, FourLinesOrNoTitlesAreAnEmptyMenu) {
    WriteHost("MENU.TXT", Header(0));
    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(ItemCount, 0);
    // With no title lines page 1 still gets a name of its own, unlike the other pages.
    EXPECT_EQ(PageTitles[1], "Iconara");
    EXPECT_EQ(PageTitles[50], "Untitled");
    // Blank lines at the end are not an item; the older signature reads alike.
    WriteHost("MENU.TXT", "Tabulo-2\r\n\r\n0 0 0 0 0\r\n0\r\n" + Item("2 4 65 0 0 0 31 44 0 1 0", "X") + "\r\n  \r\n");
    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(ItemCount, 1);
    EXPECT_NE(PageItems[2], nullptr);
}

// No key is queued here, since neither a missing file nor an empty one may raise an error box.
TEST_F(PagesTest, MissingOrEmptyFileIsSilent) {
    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(MenuFileDamaged, 0);
    WriteHost("MENU.TXT", "");
    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(MenuFileDamaged, 0);
}

// With IconCount 5 the icons are 0 to 4. Numbers 5 and 900 are replaced by 0, while -3 passes
// through unchanged: only the upper bound is applied at load.
TEST_F(PagesTest, IconNumbersBeyondTheFileShowTheDefaultIcon) {
    IconCount = 5;
    WriteHost("MENU.TXT", Header(0) + Item("1 4 65 4 0 0 31 44 0 1 0", "in") + Item("1 4 66 5 0 0 31 44 0 1 0", "at") +
                              Item("1 4 67 900 0 0 31 44 0 1 0", "above") + Item("1 4 68 -3 0 0 31 44 0 1 0", "neg"));
    ASSERT_TRUE(LoadMenuFile());
    MenuItem* it = PageItems[1];
    ASSERT_EQ(ItemCount, 4);
    EXPECT_EQ(it->IconNumber, 4);
    EXPECT_EQ(it->Next->IconNumber, 0);
    EXPECT_EQ(it->Next->Next->IconNumber, 0);
    EXPECT_EQ(it->Next->Next->Next->IconNumber, -3);
}

// Every damaged file: the items read so far are freed, the error is reported, titles read before
// the damage stay, the file is marked damaged for the writer, and the file itself is untouched.
TEST_F(PagesTest, DamagedFiles) {
    // Placed ahead of the bad record in most cases, so that an item has already been linked when
    // the error is found and an ItemCount of 0 shows it was freed again.
    const std::string good = Item("1 4 65 0 0 0 31 44 0 1 0", "Good");
    struct Case {
        const char* what;
        std::string file;
        int code;
    };
    const Case cases[] = {
        {"text for a number", Header(1) + "T1\r\n" + good + Item("1 4 six 0 0 0 31 44 0 1 0", "Bad"), 106},
        {"page 0", Header(1) + "T1\r\n" + good + Item("0 4 66 0 0 0 31 44 0 1 0", "Bad"), 106},
        {"page 51", Header(1) + "T1\r\n" + good + Item("51 4 66 0 0 0 31 44 0 1 0", "Bad"), 106},
        {"numbers cut short", Header(1) + "T1\r\n" + good + "1 4 66 0", 106},
        {"number too large", Header(1) + "T1\r\n" + good + Item("1 4 66 99999999999 0 0 31 44 0 1 0", "Bad"), 106},
        {"title count above 50", "Iconara\r\n\r\n0 0 0 0 0\r\n51\r\n", 106},
        {"bad protection flag", "Iconara\r\n\r\n0 x 0 0 0\r\n0\r\n", 106},
        {"foreign signature, no importer", "iconara\r\n\r\n0 0 0 0 0\r\n0\r\n" + good, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPages();
        WriteHost("MENU.TXT", c.file);
        PushKeys("\r");  // acknowledges the error box
        // A damaged file still returns true, and the program can go on with an empty menu. The
        // error is told through MenuFileError and MenuFileDamaged; false is what the out-of-memory
        // test expects.
        EXPECT_TRUE(LoadMenuFile());
        EXPECT_EQ(MenuFileError, c.code);
        EXPECT_EQ(MenuFileDamaged, 1);
        EXPECT_EQ(ItemCount, 0);
        for (int p = 1; p <= PageCount; ++p) EXPECT_EQ(PageItems[p], nullptr);
        EXPECT_EQ(MenuChanged, 0);
        EXPECT_EQ(ReadHost("MENU.TXT"), c.file);
        // Drops an Enter that was not consumed, so it cannot answer an error box of the next case.
        BiosFlushKeys();
    }
    // Titles read before the damage stay.
    ResetPages();
    WriteHost("MENU.TXT", cases[0].file);
    PushKeys("\r");
    LoadMenuFile();
    EXPECT_EQ(PageTitles[1], "T1");
    // A later good load clears the mark.
    WriteHost("MENU.TXT", Header(0) + good);
    EXPECT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileDamaged, 0);
    EXPECT_EQ(ItemCount, 1);
}

TEST_F(PagesTest, AnUnreadableFileIsNotTakenForAMissingOne) {
    WriteHost("MENU.TXT", Header(0) + Item("1 4 65 0 0 0 31 44 0 1 0", "Good"));
    DosFaults faults;
    faults.Unreadable = true;
    // The file exists and is well formed; only reading it fails. The result must be an error with
    // the damaged mark, not the silent empty menu that a missing file gives.
    SetDosFaults(faults);
    PushKeys("\r");
    EXPECT_TRUE(LoadMenuFile());
    // Cleared before the checks that follow, so the fault covers the load alone.
    ClearDosFaults();
    EXPECT_EQ(MenuFileError, DosAccessDenied);
    EXPECT_EQ(MenuFileDamaged, 1);
    EXPECT_EQ(ItemCount, 0);
}

TEST_F(PagesTest, OutOfMemoryEndsTheLoad) {
    std::string file = Header(0);
    for (int i = 0; i < 5; ++i) file += Item("1 4 " + std::to_string(65 + i) + " 0 0 0 31 44 0 1 0", "I");
    WriteHost("MENU.TXT", file);
    // Room for three and a half items: of the five in the file, the fourth cannot be allocated.
    // The load must then free the ones it already made.
    SetHeapLimit(sizeof(MenuItem) * 3 + sizeof(MenuItem) / 2);
    PushKeys("\r");
    EXPECT_FALSE(LoadMenuFile());
    // Lifted before the last check, which asks for more free heap than five items take and could
    // not hold under a limit of three and a half.
    SetHeapLimit(NoHeapLimit);
    EXPECT_EQ(MenuFileError, -100);
    EXPECT_EQ(ItemCount, 0);
    EXPECT_EQ(PageItems[1], nullptr);
    EXPECT_GT(MaxAvail(), sizeof(MenuItem) * 5);  // everything given back
}

TEST_F(PagesTest, SpeedKeysAndHitTestFollowListOrder) {
    WriteHost("MENU.TXT", Header(0) + Item("1 4 65 0 100 100 40 44 0 1 0", "first") +
                              Item("1 4 65 0 110 100 40 44 0 1 0", "second") +
                              Item("2 4 66 0 0 0 40 44 0 1 0", "other page"));
    ASSERT_TRUE(LoadMenuFile());
    CurrentPage = 1;
    ASSERT_NE(FindItemBySpeedKey('A'), nullptr);
    // Both items on page 1 have key 'A'. The key search takes the first match in the list, whereas
    // the mouse test below takes the last one.
    EXPECT_EQ(FindItemBySpeedKey('A')->Title, "first");
    EXPECT_EQ(FindItemBySpeedKey('a'), nullptr);  // exact byte comparison
    EXPECT_EQ(FindItemBySpeedKey('B'), nullptr);
    CurrentPage = 2;
    EXPECT_EQ(FindItemBySpeedKey('B')->Title, "other page");

    CurrentPage = 1;
    WorkArea = {0, 42, 639, 415};
    struct Case {
        int mx, my;
        const char* title;
    };
    // Points are relative to the work area. A box 40 wide at X 100 has its centre at 120 and its
    // 32-pixel icon column at 105 to 136; the second item's column is 115 to 146. Below the icon
    // the full label width counts, edges included, so x 150 still hits the second item (110 + 40).
    // The boxes end at y 144 (100 + 44), which makes 145 a miss.
    const Case cases[] = {
        {125, 120, "second"},  // in both icon columns: the later item wins
        {105, 110, "first"},   // only the first's icon column (105..136)
        {101, 140, "first"},   // label row of the first only (100..140)
        {150, 136, "second"},  // label row of the second only
        {99, 140, nullptr},    // left of both
        {125, 145, nullptr},   // below both boxes
    };
    for (const Case& c : cases) {
        // Mouse events carry screen coordinates, so the work area's origin is added: case (125,
        // 120) becomes (125, 162).
        EventX = static_cast<std::int16_t>(c.mx + WorkArea.x);
        EventY = static_cast<std::int16_t>(c.my + WorkArea.y);
        MenuItem* hit = nullptr;
        bool found = ItemAtMouse(hit);
        if (c.title) {
            ASSERT_TRUE(found) << c.mx << "," << c.my;
            EXPECT_EQ(hit->Title, c.title) << c.mx << "," << c.my;
        } else {
            EXPECT_FALSE(found) << c.mx << "," << c.my;
        }
    }
    // The left and top edges belong to the work area, the right edge does not: x runs from 0 to
    // 638 for a width of 639, and y starts at 42.
    EventX = 638;
    EventY = 42;
    EXPECT_TRUE(MouseInWorkArea());
    EventX = 639;
    EXPECT_FALSE(MouseInWorkArea());
    EventX = 0;
    EventY = 41;
    EXPECT_FALSE(MouseInWorkArea());
}

TEST_F(PagesTest, ListOperationsKeepLinksAndCounts) {
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 44, 0, "a", "", "", "", 1));
    ASSERT_TRUE(CreateItem(KindPage, 'B', 1, 0, 0, 0, 0, 31, 44, 2, "b", "", "", "passwordtoolong", 1));
    ASSERT_TRUE(CreateItem(KindMacro, 'C', 1, 0, 0, 0, 0, 31, 44, 0, std::string(80, 'c'), "", "", "", 1));
    EXPECT_EQ(ItemCount, 3);
    EXPECT_EQ(MenuChanged, 1);
    MenuItem* a = PageItems[1];
    MenuItem* b = a->Next;
    MenuItem* c = b->Next;
    // CreateItem applies the same limits as the loader: 12 characters for a password, 70 for a
    // title.
    EXPECT_EQ(b->Password, "passwordtool");
    EXPECT_EQ(c->Title.size(), 70u);
    EXPECT_EQ(LastItem(PageItems[1]), c);

    // Takes the middle item, so both neighbours have to be joined. The item is relinked rather
    // than copied, which is why pointer b stays valid and becomes the head of page 7.
    MoveItemToPage(b, 1, 7);
    EXPECT_EQ(a->Next, c);
    EXPECT_EQ(c->Prev, a);
    EXPECT_EQ(PageItems[7], b);
    EXPECT_EQ(b->Prev, nullptr);
    EXPECT_EQ(b->Next, nullptr);

    // Removing the head must move PageItems[1] on to the next item and clear that item's Prev.
    // Pointer a must not be used after this.
    DeleteItem(1, a);  // the head
    EXPECT_EQ(PageItems[1], c);
    EXPECT_EQ(c->Prev, nullptr);
    // ItemCount covers all pages together: c on page 1 and b on page 7.
    EXPECT_EQ(ItemCount, 2);
    FreeAllItems();
    EXPECT_EQ(ItemCount, 0);
    EXPECT_EQ(PageItems[7], nullptr);

    // Too little for even one item: CreateItem must report failure and leave the count as it was.
    SetHeapLimit(sizeof(MenuItem) / 2);
    EXPECT_FALSE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 44, 0, "a", "", "", "", 1));
    EXPECT_EQ(ItemCount, 0);
}

// Item boxes are sized from measured text, so these tests run in VGA graphics mode. The mode is
// opened before ComputeScreenLayout and closed before the base class tears down.
class ItemGeometryTest : public MenuDirTest {
protected:
    void SetUp() override {
        MenuDirTest::SetUp();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ComputeScreenLayout();
    }
    void TearDown() override {
        CloseGraph();
        MenuDirTest::TearDown();
    }
};

TEST_F(ItemGeometryTest, FittingKeepsTheCentre) {
    MenuItem item;
    item.X = 100;
    item.Width = 60;
    item.Title = "A";
    // The centre is 100 + 60 / 2 = 130. With the minimum width of 31 the new X is 130 - 15 = 115.
    // The height is that of the text plus 37.
    FitItemToLabel(item);
    int w = 0, h = 0;
    MeasureSmallText("A", w, h);
    EXPECT_EQ(item.Width, 31);  // narrow labels get the icon's width
    EXPECT_EQ(item.X, 100 + 30 - 15);
    EXPECT_EQ(item.Height, h + 37);

    item.Title = "A much longer label for this item";
    int centre = item.X + item.Width / 2;
    FitItemToLabel(item);
    MeasureSmallText(item.Title.View(), w, h);
    ASSERT_GT(w, 31);
    EXPECT_EQ(item.Width, w);
    // One pixel of tolerance allows for halving odd widths in integers.
    EXPECT_LE(std::abs(item.X + item.Width / 2 - centre), 1);

    Settings.ShowSpeedKeys = 1;
    item.SpeedKey = 'Q';
    // The key prefix is part of the label only while ShowSpeedKeys is on; the widths above were
    // those of the bare title.
    EXPECT_EQ(ItemLabel(item), "Q = A much longer label for this item");
}

TEST_F(ItemGeometryTest, UpdateItemRefitsAndMarksTheMenu) {
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 200, 100, 31, 44, 0, "old", "", "", "", 1));
    MenuItem* item = PageItems[1];
    // CreateItem has just set this to 1, so it is cleared to show that UpdateItem sets it again.
    MenuChanged = 0;
    // The area around the old box: one pixel before it and two after, so 31 wide gives 34 and 44
    // high gives 47. The title grows the box around its centre, so the area has to extend to both
    // left and right.
    RepaintRect = {WorkArea.x + 199, WorkArea.y + 99, 34, 47};
    UpdateItem(*item, 1, 'Z', "A new and much wider title", "C:\\NEW", "NEW.EXE", 1);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_EQ(item->Option, 1);
    EXPECT_EQ(item->SpeedKey, 'Z');
    EXPECT_EQ(item->Target, "C:\\NEW");
    EXPECT_EQ(item->Command, "NEW.EXE");
    EXPECT_GT(item->Width, 31);
    // The repaint area covers the new, wider box.
    EXPECT_LE(RepaintRect.x, WorkArea.x + item->X - 1);
    EXPECT_GE(RepaintRect.x + RepaintRect.width, WorkArea.x + item->X + item->Width + 2);
}

}  // namespace

namespace {

// Damaged copies of a good menu (cut short, bytes changed): every one loads without harm — either
// whole or reported and empty — with consistent lists, and the file is never touched.
TEST_F(PagesTest, MutatedFilesNeverHarm) {
    std::string good = Header(3) + "A\xFFpw\r\nB\r\nC\r\n";
    for (int i = 0; i < 6; ++i)
        good += Item(std::to_string(1 + i % 3) + " 4 " + std::to_string(65 + i) + " 2 " + std::to_string(10 * i) +
                         " 20 40 45 1 1 0",
                     "Item" + std::to_string(i));
    IconCount = 3;
    // A fixed seed and a plain generator, whose unsigned arithmetic wraps, give the same 30 files
    // on each run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 30; ++round) {
        std::string file = good;
        if (round % 3 == 0) {
            // Ten of the 30 rounds cut the file. The remainder is below the old size, so the
            // result is always shorter and may be empty.
            file.resize(next() % file.size());
        } else {
            // Up to three bytes change, since positions may repeat or a byte may get its old
            // value. The right side of an assignment is evaluated first, so the value is drawn
            // before the position.
            for (int k = 0; k < 3; ++k) file[next() % file.size()] = static_cast<char>(next() & 0xFF);
        }
        SCOPED_TRACE(round);
        ResetPages();
        WriteHost("MENU.TXT", file);
        PushKeys("\r");  // for an error box, if one comes
        ASSERT_TRUE(LoadMenuFile());
        // Many mutations leave a file that loads without an error box; the unused Enter must not
        // reach the next round.
        BiosFlushKeys();
        EXPECT_EQ(ReadHost("MENU.TXT"), file);
        // The damaged mark and the error code must agree in both directions, whichever way the
        // round went.
        EXPECT_EQ(MenuFileDamaged, MenuFileError != 0 ? 1 : 0);
        std::int32_t counted = 0;
        for (int p = 1; p <= PageCount; ++p) {
            MenuItem* prev = nullptr;
            for (MenuItem* it = PageItems[p]; it; it = it->Next) {
                EXPECT_EQ(it->Prev, prev);
                // Only the upper bound is checked, because a mutated number may be negative and is
                // then kept.
                EXPECT_TRUE(it->IconNumber < IconCount);
                EXPECT_EQ(it->Visible, 1);
                prev = it;
                ++counted;
            }
        }
        // Walking the lists must find exactly as many items as the global count claims, so a lost
        // or doubly linked item shows up here.
        EXPECT_EQ(counted, ItemCount);
        if (MenuFileError != 0) { EXPECT_EQ(ItemCount, 0); }
    }
}

}  // namespace
