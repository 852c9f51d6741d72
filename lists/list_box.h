// The list box engine: up to four framed, scrollable list boxes open at once, kept in a fixed
// table of slots that callers address by number (1..4). A list box shows drives, directories and
// files, a word-wrapped text file, a help topic with links, entries its owner fills, or an empty
// panel its owner draws. This module owns the slots, their entries, the layout of the six parts
// of a list box and all of their drawing. The contents are built by dir_lists and help_file, the
// input is handled by list_input.
#pragma once

#include "lists/list_text.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum ListBoxKind : std::uint8_t {
    DirectoryList = 1,  // drives and subdirectories of path
    TextViewer = 2,     // the text file named by path, word-wrapped
    FileList = 3,       // drives, subdirectories and the files of path that match mask
    SearchList = 4,     // drives and every matching file in path and below it
    ProgramList = 5,    // drives, subdirectories and the *.EXE, *.COM, *.BAT files of path
    PlainList = 6,      // entryCount empty entries that the owner fills
    HelpList = 7,       // the topic mask of the help file path
    BlankList = 8,      // nothing: the owner draws inside the interior
};

enum ListPartNumber : std::uint8_t {
    TitleBar = 1,
    ScrollTrack = 2,
    ScrollThumb = 3,
    UpArrow = 4,
    DownArrow = 5,
    Interior = 6,
};

// One of the six rectangles of a list box; (x, y) to (x + w, y + h), both ends inclusive.
struct ListPart {
    std::int16_t kind = 0;  // 0: the part does not exist, else its number
    std::int16_t x = 0, y = 0, w = 0, h = 0;
    PString<255> caption;
};

// Entry attributes the lists use besides the DOS file attributes.
constexpr std::uint8_t EntryDirectory = 0x10;
constexpr std::uint8_t EntryDrive = 0x80;
constexpr std::uint8_t EntryOwn = 0x20;  // entries the list makes itself

// One entry of an item list, on the heap.
struct ListEntry {
    ListText text;
    std::uint8_t attribute = 0;
    std::uint8_t mark = 0;  // non-zero: marked, shown inverted
    ListEntry* next = nullptr;
    ListEntry* prev = nullptr;
};

// What one entry takes of the program's heap as the heap is counted: a 255-character text with
// its length, the two bytes and the two links, laid out as a record.
namespace listimpl {
struct EntryRecord {
    PString<255> text;
    std::uint8_t attribute, mark;
    void* next;
    void* prev;
};
}  // namespace listimpl
constexpr std::size_t ListEntryHeapSize = sizeof(listimpl::EntryRecord);

struct ListBox {
    std::uint8_t inUse = 0;
    std::uint8_t withNewEntry = 0;
    std::uint8_t multiSelect = 0;
    PathString path;  // directory shown, text file or help file
    PathString mask;  // file mask, or the help topic key
    std::uint8_t kind = 0;
    std::uint8_t rows = 0;
    std::uint8_t entryCount = 0;
    std::uint8_t interiorColour = 0, textColour = 0, scrollColour = 0, titleBarColour = 0, titleTextColour = 0;
    std::int16_t rowHeight = 0;
    std::int16_t x = 0, y = 0, w = 0, h = 0;
    std::int32_t count = 0;    // entries, or text rows for TextViewer and HelpList
    std::int32_t top = 0;      // first visible entry or row
    std::int32_t current = 0;  // cursor entry; for HelpList the selected link
    ListEntry* head = nullptr;
    ListPart parts[7];  // used from 1 to 6

    // The entries by position, so that finding the entry of a row never walks the chain. Rebuilt
    // from the chain whenever the chain was linked anew.
    std::vector<ListEntry*> index;
    bool indexValid = false;
};

constexpr int ListBoxSlots = 4;

extern ListBox ListBoxes[ListBoxSlots + 1];  // used from 1 to 4
extern std::uint8_t ActiveListBox;           // the slot that takes input; 0 none
extern PString<4> ListBoxOrder;              // slot numbers, front (active) first
extern std::int32_t ListEntryTotal;          // entries allocated in all slots
extern std::int16_t ScrollBarWidth, ArrowHeight;

// Once at start-up, after the character size is known. Also installs the engine into the event
// reader, the dialogs' list fields and the help window.
void InitListBoxes();

// The slot (1..4), or 0 when all four are in use (nothing drawn then).
std::uint8_t OpenListBox(std::uint8_t kind, std::uint8_t interiorColour, std::uint8_t textColour,
                         std::uint8_t scrollColour, std::uint8_t titleBarColour, std::uint8_t titleTextColour,
                         std::uint8_t entryCount, std::string_view path, std::string_view mask, int x, int y, int w,
                         int h, bool withNewEntry, bool multiSelect);
// Frees the slot and hands the input to the next list box in the order; nothing is redrawn.
void CloseListBox(int slot);
void ActivateListBox(int slot, bool redrawInterior);
void DrawListBox(int slot, bool withInterior);
void DrawListPart(int slot, int part, bool pressed);
void DrawListInterior(int slot);
void DrawListItem(int slot, ListEntry* entry, int row);
void ToggleCursorFrame(int slot);
void PlaceThumb(int slot, bool redraw);

void FreeListItems(int slot);
// The entry at a 0-based position (zero or negative: the first); nullptr beyond the end.
ListEntry* EntryAt(int slot, std::int32_t index);
ListEntry* LastEntry(ListEntry* first);
void LinkEntry(ListEntry*& head, ListEntry* entry, ListEntry* prev, ListEntry* next);
void GetListSelection(int slot, PathString& path, PathString& item, bool& isNew);

// Text in the current colour at (x, y) of a list row; a NUL byte shows as a blank.
void OutListText(int x, int y, std::string_view text);
// True for a slot number 1..4 that is open.
bool ListBoxOpen(int slot);
// Allocation of entries, booked in ListEntryTotal and on the program's heap; nullptr when the
// host has no memory left.
ListEntry* NewListEntry();
void DisposeListEntry(ListEntry* entry);
// Marks every slot's position index stale (the chains were relinked from outside).
void InvalidateListIndexes();

// The text of the new entry.
constexpr std::string_view NewEntryText = "< NEW >";
