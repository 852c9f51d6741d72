#include "tests/support/list_fixture.h"

#include <random>
#include <string>
#include <vector>

class ListBoxTest : public ListTest {
protected:
    // Pixels of a visible row of an item list, as DrawListItem paints them.
    std::vector<std::uint8_t> RowPixels(int slot, int row) {
        const ListPart& in = PartOf(slot, Interior);
        const int y1 = in.y + 2 + row * ListBoxes[slot].rowHeight;
        std::vector<std::uint8_t> out;
        // The last line of a row's bar is the first of the next row's: it is left out.
        for (int y = y1; y <= y1 + CharHeight + 1; ++y)
            for (int x = in.x + 3; x <= in.x + in.w - 3; ++x) out.push_back(static_cast<std::uint8_t>(Pixel(x, y)));
        return out;
    }
    // The same row painted by hand with a given text, on the list's interior colour.
    std::vector<std::uint8_t> Expected(int slot, int row, const std::string& text, int fill, int ink) {
        const ListPart& in = PartOf(slot, Interior);
        const int y1 = in.y + 2 + row * ListBoxes[slot].rowHeight;
        SetFillStyle(SolidFill, fill);
        Bar(in.x + 3, y1, in.x + in.w - 3, y1 + CharHeight + 2);
        SetColor(ink);
        OutTextXY(in.x + 5, in.y + 8 + row * ListBoxes[slot].rowHeight, text.c_str());
        return RowPixels(slot, row);
    }
};

TEST_F(ListBoxTest, SlotsOrderAndClosing) {
    std::uint8_t s[5];
    for (int i = 0; i < 4; ++i) {
        s[i] = Open(BlankList, "", "", false, false, 10 + i * 150, 60, 140, 100);
        EXPECT_EQ(s[i], i + 1);
        EXPECT_EQ(ActiveListBox, s[i]);
    }
    EXPECT_EQ(ListBoxOrder, std::string("\x04\x03\x02\x01"));
    const auto before = Snapshot();
    EXPECT_EQ(Open(BlankList, "", ""), 0);
    EXPECT_EQ(Snapshot(), before);  // nothing drawn for a fifth

    // Closing the front one hands the input to the next, without drawing anything.
    CloseListBox(4);
    EXPECT_EQ(ActiveListBox, 3);
    EXPECT_EQ(Snapshot(), before);
    ActivateListBox(1, false);
    EXPECT_EQ(ListBoxOrder, std::string("\x01\x03\x02"));
    CloseListBox(1);
    EXPECT_EQ(ActiveListBox, 3);
    CloseListBox(2);
    CloseListBox(3);
    EXPECT_EQ(ActiveListBox, 0);
    EXPECT_TRUE(ListBoxOrder.empty());
    // The freed slot is taken again, lowest first.
    EXPECT_EQ(Open(BlankList, "", ""), 1);
}

TEST_F(ListBoxTest, LayoutOfTheSixParts) {
    EXPECT_EQ(ScrollBarWidth, 18);
    EXPECT_EQ(ArrowHeight, 18);
    std::uint8_t slot = Open(PlainList, "", "", false, false, 100, 60, 300, 100, 3);
    const ListBox& b = ListBoxes[slot];
    EXPECT_EQ(b.rowHeight, 10);
    EXPECT_EQ(b.rows, 9);
    EXPECT_EQ(b.h, 94);
    EXPECT_EQ(PartOf(slot, TitleBar).kind, 0);
    struct Want {
        int part, x, y, w, h;
    };
    for (Want w :
         {Want{Interior, 100, 60, 282, 94}, Want{ScrollTrack, 382, 78, 18, 58}, Want{ScrollThumb, 385, 81, 13, 13},
          Want{UpArrow, 385, 63, 13, 13}, Want{DownArrow, 385, 139, 13, 13}}) {
        const ListPart& p = PartOf(slot, w.part);
        EXPECT_EQ(p.kind, w.part);
        EXPECT_EQ(p.x, w.x) << w.part;
        EXPECT_EQ(p.y, w.y) << w.part;
        EXPECT_EQ(p.w, w.w) << w.part;
        EXPECT_EQ(p.h, w.h) << w.part;
    }
    EXPECT_EQ(PartOf(slot, UpArrow).caption, "\x1E");
    EXPECT_EQ(PartOf(slot, DownArrow).caption, "\x1F");
    CloseListBox(slot);

    slot = Open(DirectoryList, "C:\\", "", false, false, 100, 60, 300, 200);
    EXPECT_EQ(ListBoxes[slot].rows, (200 - 18) / 10);
    for (Want w :
         {Want{TitleBar, 100, 60, 300, 18}, Want{Interior, 100, 78, 282, 182}, Want{ScrollTrack, 382, 96, 18, 146},
          Want{UpArrow, 385, 81, 13, 13}, Want{DownArrow, 385, 245, 13, 13}}) {
        const ListPart& p = PartOf(slot, w.part);
        EXPECT_EQ(p.x, w.x) << w.part;
        EXPECT_EQ(p.y, w.y) << w.part;
        EXPECT_EQ(p.w, w.w) << w.part;
        EXPECT_EQ(p.h, w.h) << w.part;
    }
    CloseListBox(slot);

    // Text lists show at most 60 rows, item lists any number; tiny boxes get no rows.
    slot = Open(TextViewer, "C:\\NONE", "", false, false, 0, 0, 600, 700);
    EXPECT_EQ(ListBoxes[slot].rows, 60);
    CloseListBox(slot);
    slot = Open(FileList, "C:\\", "*.*", false, false, 0, 0, 600, 700);
    EXPECT_EQ(ListBoxes[slot].rows, (700 - 18) / 10);
    CloseListBox(slot);
    slot = Open(PlainList, "", "", false, false, 0, 0, 100, 6, 2);
    EXPECT_EQ(ListBoxes[slot].rows, 0);
}

TEST_F(ListBoxTest, ThumbPositions) {
    std::uint8_t slot = Open(BlankList, "", "", false, false, 100, 60, 300, 200);
    ListBox& b = ListBoxes[slot];
    const ListPart& track = PartOf(slot, ScrollTrack);
    const int travel = track.h - ArrowHeight;
    struct Case {
        std::int32_t count, top;
        int offset;
    };
    // count <= rows: always at the top; the last top puts it at the end of its travel.
    for (Case c :
         {Case{5, 0, 0}, Case{20, 3, 0}, Case{100, 0, 0}, Case{100, 80, travel}, Case{100, 40, (travel * 40 + 40) / 80},
          Case{200000, 199980, travel}, Case{70000, 35000 - 10, travel / 2}}) {
        b.count = c.count;
        b.top = c.top;
        PlaceThumb(slot, false);
        EXPECT_EQ(PartOf(slot, ScrollThumb).y, track.y + c.offset + 3) << c.count << " " << c.top;
    }
    // Redrawn, the thumb is a button inside the track.
    b.count = 100;
    b.top = 80;
    PlaceThumb(slot, true);
    const ListPart& thumb = PartOf(slot, ScrollThumb);
    EXPECT_EQ(Pixel(thumb.x + thumb.w / 2, thumb.y - 3), Black);  // the button's outline
    EXPECT_EQ(Pixel(thumb.x + thumb.w / 2, track.y + 5), b.scrollColour);
}

TEST_F(ListBoxTest, RowsShowBracketsAndTheEndsOfLongNames) {
    Dir("LONGDIR.NAM");
    std::uint8_t slot = Open(PlainList, "", "", false, false, 100, 60, 18 + 8 + 8 * 8 + 4, 100, 4);
    // Room for (iw - 8) / 8 = 8 characters per row.
    ListEntry* e = EntryAt(slot, 0);
    e->text = "ABCDEFGHIJKL";
    e->attribute = 0x20;
    EntryAt(slot, 1)->text = "LONGDIR.NAM";
    EntryAt(slot, 1)->attribute = EntryDirectory;
    EntryAt(slot, 2)->text = "C:";
    EntryAt(slot, 2)->attribute = EntryDrive;
    EntryAt(slot, 3)->text = "SHORT";
    EntryAt(slot, 3)->mark = 1;
    ListBoxes[slot].current = 3;  // the cursor frame is on the last row
    DrawListPart(slot, Interior, true);
    // Rows overlap by one pixel line: the dotted cursor frame (XOR) is removed before comparing.
    ToggleCursorFrame(slot);
    struct Case {
        int row;
        std::string text;
        int fill, ink;
    };
    const Case cases[] = {{0, "EFGHIJKL", White, Black},
                          {1, "[LONGDIR.NAM]", White, Black},
                          {2, "[C:]", White, Black},
                          {3, "SHORT", Black, White}};  // the marked row is white on black
    std::vector<std::vector<std::uint8_t>> shown;
    for (const Case& c : cases) shown.push_back(RowPixels(slot, c.row));
    for (const Case& c : cases) EXPECT_EQ(shown[c.row], Expected(slot, c.row, c.text, c.fill, c.ink)) << c.text;
}

TEST_F(ListBoxTest, CursorFrameIsAnXorToggleAndSelectionReport) {
    File("ONE.TXT");
    File("TWO.TXT");
    std::uint8_t slot = Open(FileList, "C:\\", "*.TXT", true);
    const auto with = Snapshot();
    ToggleCursorFrame(slot);
    const auto without = Snapshot();
    EXPECT_NE(with, without);
    ToggleCursorFrame(slot);
    EXPECT_EQ(Snapshot(), with);

    PathString path, item;
    bool isNew = false;
    GetListSelection(slot, path, item, isNew);
    EXPECT_EQ(path, "C:\\");
    EXPECT_EQ(item, "< NEW >");
    EXPECT_TRUE(isNew);
    SelectListItem(slot, 4);
    GetListSelection(slot, path, item, isNew);
    EXPECT_EQ(item, "TWO.TXT");
    EXPECT_FALSE(isNew);
    ListBoxes[slot].current = 99;
    GetListSelection(slot, path, item, isNew);
    EXPECT_TRUE(item.empty());
    EXPECT_EQ(EntryAt(slot, -5), ListBoxes[slot].head);
    EXPECT_EQ(EntryAt(slot, 5), nullptr);
}

TEST_F(ListBoxTest, RenderedListAndHelpWindowPictures) {
    File("WORK/REPORT.DOC");
    File("WORK/LETTER.TXT");
    File("WORK/A_VERY_LONG_HOST_NAME.TXT");
    Dir("WORK/ARCHIVE");
    SetFillStyle(SolidFill, Cyan);
    Bar(0, 0, MaxX, MaxY);
    std::uint8_t files = Open(FileList, "C:\\WORK", "*.*", true, false, 40, 60, 260, 220);
    SelectListItem(files, 5);
    const ListPart& title = PartOf(files, TitleBar);
    EXPECT_EQ(Pixel(title.x + 2, title.y + 2), Blue);
    EXPECT_EQ(Pixel(PartOf(files, Interior).x + 100, PartOf(files, Interior).y + 150), White);

    File("ZK.HLP",
         "{MAIN\r\nSETUP,EXIT\r\nThe \xAESetup\xAF command and the \xAE"
         "Exit\xAF command.\r\n"
         "\r\nPlain text of the topic.\r\n}\r\n");
    Settings.ColorScheme[ClrHelpHighlight] = Yellow;
    Settings.ColorScheme[ClrHelpHighlightText] = Black;
    std::uint8_t help =
        OpenListBox(HelpList, Blue, White, LightGray, 0, 0, 0, "C:\\ZK.HLP", "MAIN", 320, 60, 300, 220, false, false);
    KeyPress(KeyTab);
    const ListPart& in = PartOf(help, Interior);
    // The link is highlighted in its colours; the text around it is on the background.
    EXPECT_EQ(Pixel(in.x + 4 + HelpLinks[1].column * CharWidth, in.y + 4), Yellow);
    EXPECT_EQ(Pixel(in.x + 2, in.y + 30), Blue);
    Shot("lists_rendered");
}

// An entry's text behaves as the 255-character string it stands for, however long it grows or
// shrinks across the length it keeps in the entry itself (79): the same operations on both give
// the same texts, also when a text is given a part of itself.
TEST(ListTextTest, ActsAsA255CharacterString) {
    std::mt19937 rng(7);
    const std::size_t lengths[] = {0, 1, 8, 78, 79, 80, 81, 160, 254, 255, 256, 300};
    auto text = [&](std::size_t n) {
        std::string t(n, ' ');
        for (char& c : t) c = static_cast<char>(rng() % 256);  // NUL bytes too
        return t;
    };
    for (int run = 0; run < 400; ++run) {
        ListText a;
        PString<255> b;
        for (int step = 0; step < 12; ++step) {
            const std::size_t n = lengths[rng() % std::size(lengths)];
            switch (rng() % 6) {
                case 0: {
                    const std::string t = text(n);
                    a = t;
                    b = t;
                    break;
                }
                case 1: {
                    const std::string t = text(n % 90);
                    a += t;
                    b += t;
                    break;
                }
                case 2:
                    a.Truncate(n);
                    b.Truncate(n);
                    break;
                case 3: {  // a part of itself, from an offset
                    const std::size_t at = a.empty() ? 0 : rng() % a.size();
                    a = a.View().substr(at);
                    b = b.View().substr(at);
                    break;
                }
                case 4:  // itself appended
                    a += a.View();
                    b += b.View();
                    break;
                default: {
                    const ListText copy = a;
                    a = copy;
                    ListText other;
                    other = copy;
                    ASSERT_EQ(other.View(), copy.View());
                    break;
                }
            }
            ASSERT_EQ(a.View(), b.View()) << "run " << run << " step " << step;
            ASSERT_EQ(a.size(), b.size());
            if (!a.empty()) {
                ASSERT_EQ(a.back(), b.back());
            }
        }
    }
    // The comparisons and conversions the lists use.
    ListText t = "DIR\\FILE.TXT";
    EXPECT_TRUE(t == "DIR\\FILE.TXT");
    EXPECT_TRUE(t == std::string("DIR\\FILE.TXT"));
    EXPECT_TRUE(t == PathString("DIR\\FILE.TXT"));
    EXPECT_FALSE(t == "DIR");
    t[0] = 'd';
    EXPECT_EQ(t.Str(), "dIR\\FILE.TXT");
    t.clear();
    EXPECT_TRUE(t.empty());
    // What an entry counts on the heap is what a 255-character text, two bytes and two links take.
    EXPECT_GE(ListEntryHeapSize, 256 + 2 + 2 * sizeof(void*));
}
