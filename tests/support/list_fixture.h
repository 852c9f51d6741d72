// List box tests: the headless VGA screen of the screen tests, drive C: on a fresh host directory
// (the program directory is its root), the drive letters A and C unless a test sets others, and
// the list box engine initialised with its hooks.
#pragma once

#include "lists/dir_lists.h"
#include "lists/help_file.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "lists/tree_search.h"
#include "menu/heap.h"
#include "platform/dos/dos.h"
#include "screen/drawing.h"
#include "screen/paths.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_scratch.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ListTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::string pattern = zk_test::TempRoot() + "/zk_lists_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ + "/c";
        std::filesystem::create_directories(base_ + "/a");
        std::filesystem::create_directories(root_);
        DosMapDrives("A=" + base_ + "/a;C=" + root_);
        DosChDir("C:\\");
        ClearDosFaults();
        SetHeapLimit(NoHeapLimit);
        ProgramDirectory = "C:\\";
        DriveLetters = "AC";
        InitListBoxes();
    }
    void TearDown() override {
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse) CloseListBox(s);
        ClearDosFaults();
        SetHeapLimit(NoHeapLimit);
        std::error_code ec;
        std::filesystem::permissions(root_ + "/locked", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(base_, ec);
        ScreenTest::TearDown();
    }

    // Host files and directories below the root of C:.
    void File(const std::string& relative, const std::string& bytes = "x") const {
        std::filesystem::path p = root_ + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void Dir(const std::string& relative) const { std::filesystem::create_directories(root_ + "/" + relative); }

    // The texts of a slot's entries, in order.
    static std::vector<std::string> Texts(int slot) {
        std::vector<std::string> out;
        for (const ListEntry* e = ListBoxes[slot].head; e; e = e->next) out.push_back(e->text.Str());
        return out;
    }
    // The rows as the user sees them: directories and drives in brackets.
    static std::vector<std::string> Rows(int slot) {
        std::vector<std::string> out;
        for (const ListEntry* e = ListBoxes[slot].head; e; e = e->next)
            out.push_back(e->attribute == EntryDirectory || e->attribute == EntryDrive ? "[" + e->text.Str() + "]"
                                                                                       : e->text.Str());
        return out;
    }
    static std::uint8_t Open(std::uint8_t kind, std::string_view path, std::string_view mask = "", bool withNew = false,
                             bool multi = false, int x = 100, int y = 60, int w = 300, int h = 250,
                             std::uint8_t entries = 0) {
        return OpenListBox(kind, White, Black, LightGray, Blue, White, entries, path, mask, x, y, w, h, withNew, multi);
    }
    static const ListPart& PartOf(int slot, int part) { return ListBoxes[slot].parts[part]; }
    // The screen point in the middle of a part.
    static void Centre(int slot, int part, int& x, int& y) {
        const ListPart& p = PartOf(slot, part);
        x = p.x + p.w / 2;
        y = p.y + p.h / 2;
    }
    // Where a click lands on the visible row of an item list.
    static int RowY(int slot, int row) {
        return PartOf(slot, Interior).y + 2 + row * ListBoxes[slot].rowHeight + ListBoxes[slot].rowHeight / 2;
    }
    // Sets the event fields as a press at (x, y) leaves them, then hands it to the list box.
    static std::uint8_t Click(int x, int y, std::uint8_t kind = EvLeftPress, bool shift = false) {
        EventX = static_cast<std::int16_t>(x);
        EventY = static_cast<std::int16_t>(y);
        EventButtons = 1;
        ShiftDown = shift;
        const std::uint8_t part = HandleListBoxEvent(kind, 0);
        ShiftDown = false;
        return part;
    }
    static std::uint8_t KeyPress(std::uint8_t key, bool shift = false) {
        ShiftDown = shift;
        const std::uint8_t part = HandleListBoxEvent(EvKey, key);
        ShiftDown = false;
        return part;
    }

    std::string base_, root_;
};
