/*
 * Runs list boxes in a fixed set of numbered slots, from layout and drawing to closing and lookup
 * of the selection. OpenListBox lays out the parts, has FillListBox build the contents and then
 * activates the box, which draws it. A slot owns its entries as a doubly linked list, and a vector
 * of pointers, rebuilt on demand, finds them by number. ListBoxOrder keeps the active slot in
 * front, and ActiveListBox must agree with it. Drawing runs from DrawListBox through DrawListPart
 * to DrawListInterior, which chooses by kind. The cursor frame is drawn in XOR mode, so it must be
 * toggled off before the cursor moves and on again afterwards.
 */
#include "lists/list_box.h"
#include "lists/host_names.h"

#include "dialogs/input.h"
#include "lists/dir_lists.h"
#include "lists/help_file.h"
#include "menu/heap.h"
#include "menu/startup.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

ListBox ListBoxes[ListBoxSlots + 1];
std::uint8_t ActiveListBox = 0;
// Each character is a slot number itself, not a digit, with the most recently activated box first.
PString<4> ListBoxOrder;
// Entries alive in all lists together, counted up by NewListEntry and down by DisposeListEntry.
std::int32_t ListEntryTotal = 0;
std::int16_t ScrollBarWidth = 18, ArrowHeight = 18;

namespace {

ListBox* Slot(int slot) { return ListBoxOpen(slot) ? &ListBoxes[slot] : nullptr; }

bool IsItemKind(std::uint8_t kind) {
    return kind == DirectoryList || kind == FileList || kind == SearchList || kind == ProgramList || kind == PlainList;
}

bool HasTitleBar(std::uint8_t kind) {
    return kind == DirectoryList || kind == FileList || kind == SearchList || kind == ProgramList;
}

void SetPart(ListPart& part, int number, int x, int y, int w, int h) {
    part.kind = static_cast<std::int16_t>(number);
    part.x = static_cast<std::int16_t>(x);
    part.y = static_cast<std::int16_t>(y);
    part.w = static_cast<std::int16_t>(w);
    part.h = static_cast<std::int16_t>(h);
    part.caption.clear();
}

// Shrinks a button to lie within its cell: x 100 and width 18 become x 103 and width 13, so the
// right edge moves from 118 to 116.
void Inset(ListPart& part) {
    part.x = static_cast<std::int16_t>(part.x + 3);
    part.y = static_cast<std::int16_t>(part.y + 3);
    part.w = static_cast<std::int16_t>(part.w - 5);
    part.h = static_cast<std::int16_t>(part.h - 5);
}

// Rows are kept in a byte. A box too low for one row could give -1, which would turn into 255
// without the clamp.
std::uint8_t ClampRows(int rows) { return static_cast<std::uint8_t>(std::clamp(rows, 0, 255)); }

void RemoveFromOrder(int slot) {
    std::string order = ListBoxOrder.Str();
    order.erase(std::remove(order.begin(), order.end(), static_cast<char>(slot)), order.end());
    ListBoxOrder = order;
}

void DrawEntryRow(const ListBox& box, const ListEntry* entry, int row) {
    const ListPart& in = box.parts[Interior];
    const int rh = box.rowHeight;
    if (entry->mark) {
        SetFillStyle(SolidFill, Black);
        SetColor(White);
    } else {
        SetFillColor(box.interiorColour);
        SetColor(box.textColour);
    }
    Bar(in.x + 3, in.y + 2 + row * rh, in.x + in.w - 3, in.y + 2 + row * rh + CharHeight + 2);
    std::string shown;
    if (entry->attribute == EntryDirectory || entry->attribute == EntryDrive) {
        shown = "[" + entry->text.Str() + "]";
    } else {
        const int n = std::max(0, (in.w - 8) / std::max(1, CharWidth));
        std::string_view t = entry->text.View();
        // Keeps the end of a text that is too long, so a path still shows its last part: with room
        // for 10 characters, a text of 14 loses its first 4.
        if (static_cast<int>(t.size()) > n) t = t.substr(t.size() - n);
        shown = std::string(t);
    }
    OutListText(in.x + 5, in.y + 8 + row * rh, shown);
}

}  // namespace

// A row's text as the default font draws it: a NUL byte would end the drawn text early, so it is
// shown as the blank it looks like.
void OutListText(int x, int y, std::string_view text) {
    char buffer[256];
    std::size_t n = std::min<std::size_t>(text.size(), 255);
    for (std::size_t i = 0; i < n; ++i) buffer[i] = text[i] == '\0' ? ' ' : text[i];
    buffer[n] = '\0';
    OutTextXY(x, y, buffer);
}

bool ListBoxOpen(int slot) { return slot >= 1 && slot <= ListBoxSlots && ListBoxes[slot].inUse; }

// Returns null when memory is out, and then neither the heap account nor the total has changed.
ListEntry* NewListEntry() {
    ListEntry* e = new (std::nothrow) ListEntry;
    if (!e) return nullptr;
    HeapTake(ListEntryHeapSize);
    ++ListEntryTotal;
    return e;
}

// Unlinks nothing and leaves the indexes alone. If the rest of the list lives on, the caller must
// join the neighbours and invalidate the indexes.
void DisposeListEntry(ListEntry* entry) {
    if (!entry) return;
    delete entry;
    HeapGive(ListEntryHeapSize);
    --ListEntryTotal;
}

// Covers all slots because LinkEntry is given only a list head and cannot tell which slot it
// belongs to.
void InvalidateListIndexes() {
    for (int s = 1; s <= ListBoxSlots; ++s) ListBoxes[s].indexValid = false;
}

void InitListBoxes() {
    // Sizes follow the font, so CharWidth must be set before this runs; a width of 8 gives 18.
    ScrollBarWidth = static_cast<std::int16_t>(2 * CharWidth + 2);
    ArrowHeight = static_cast<std::int16_t>(2 * CharWidth + 2);
    for (int s = 1; s <= ListBoxSlots; ++s) {
        // Entries are freed before the slot is overwritten, as the head pointer to them is lost
        // with it.
        if (ListBoxes[s].inUse) FreeListItems(s);
        ListBoxes[s] = ListBox{};
    }
    ListEntryTotal = 0;
    ActiveListBox = 0;
    ListBoxOrder.clear();
}

// Takes the lowest free slot and returns its number, or 0 when all are in use.
std::uint8_t OpenListBox(std::uint8_t kind, std::uint8_t interiorColour, std::uint8_t textColour,
                         std::uint8_t scrollColour, std::uint8_t titleBarColour, std::uint8_t titleTextColour,
                         std::uint8_t entryCount, std::string_view path, std::string_view mask, int x, int y, int w,
                         int h, bool withNewEntry, bool multiSelect) {
    int slot = 0;
    for (int s = 1; s <= ListBoxSlots && slot == 0; ++s)
        if (!ListBoxes[s].inUse) slot = s;
    if (slot == 0) return 0;

    PathString resolved = path;
    if (kind == DirectoryList || kind == FileList || kind == SearchList || kind == ProgramList)
        ResolveDirectory(resolved);

    ListBox& b = ListBoxes[slot];
    // CloseListBox leaves most fields as they were, so a reused slot starts from defaults.
    b = ListBox{};
    b.inUse = 1;
    b.withNewEntry = withNewEntry;
    b.multiSelect = multiSelect;
    b.kind = kind;
    b.interiorColour = interiorColour;
    b.textColour = textColour;
    b.scrollColour = scrollColour;
    b.titleBarColour = titleBarColour;
    b.titleTextColour = titleTextColour;
    b.x = static_cast<std::int16_t>(x);
    b.y = static_cast<std::int16_t>(y);
    b.w = static_cast<std::int16_t>(w);
    b.h = static_cast<std::int16_t>(h);
    b.path = resolved;
    b.mask = mask;
    b.entryCount = entryCount;
    b.rowHeight = static_cast<std::int16_t>(CharHeight + 2);

    const int sw = ScrollBarWidth, ah = ArrowHeight, rh = std::max<int>(1, b.rowHeight);
    if (!HasTitleBar(kind)) {
        if (kind == PlainList) {
            // A plain list gives up one row and then shrinks to whole rows: height 100 with rows
            // of 10 gives 9 rows and a height of 94.
            b.rows = ClampRows(h / rh - 1);
            h = b.rows * rh + 4;
            b.h = static_cast<std::int16_t>(h);
        } else if (kind == BlankList) {
            b.rows = ClampRows(h / rh);
        } else {
            // The page buffer holds no more than TextPageRows rows, so further ones could not be
            // filled.
            b.rows = ClampRows(std::min(h / rh, TextPageRows));
        }
        b.parts[TitleBar] = ListPart{};
        SetPart(b.parts[Interior], Interior, x, y, w - sw, h);
        SetPart(b.parts[ScrollTrack], ScrollTrack, x + w - sw, y + ah, sw, h - 2 * ah);
        SetPart(b.parts[ScrollThumb], ScrollThumb, x + w - sw, y + ah, sw, ah);
        SetPart(b.parts[UpArrow], UpArrow, x + w - sw, y, sw, ah);
        SetPart(b.parts[DownArrow], DownArrow, x + w - sw, y + h - ah, sw, ah);
    } else {
        b.rows = ClampRows((h - ah) / rh);
        SetPart(b.parts[TitleBar], TitleBar, x, y, w, ah);
        SetPart(b.parts[Interior], Interior, x, y + ah, w - sw, h - ah);
        // The title bar and the two arrows each take one arrow height, which leaves h - 3 * ah for
        // the track.
        SetPart(b.parts[ScrollTrack], ScrollTrack, x + w - sw, y + 2 * ah, sw, h - 3 * ah);
        SetPart(b.parts[ScrollThumb], ScrollThumb, x + w - sw, y + 2 * ah, sw, ah);
        SetPart(b.parts[UpArrow], UpArrow, x + w - sw, y + ah, sw, ah);
        SetPart(b.parts[DownArrow], DownArrow, x + w - sw, y + h - ah, sw, ah);
    }
    Inset(b.parts[ScrollThumb]);
    Inset(b.parts[UpArrow]);
    Inset(b.parts[DownArrow]);
    b.parts[UpArrow].caption = std::string(1, static_cast<char>(30));
    b.parts[DownArrow].caption = std::string(1, static_cast<char>(31));

    // Filling comes before activation because activation draws the contents. It also needs the
    // kind, path, mask and entryCount stored above.
    FillListBox(slot);
    ActivateListBox(slot, true);
    UpdateListTitle(slot);
    return static_cast<std::uint8_t>(slot);
}

void CloseListBox(int slot) {
    if (slot < 1 || slot > ListBoxSlots) return;
    RemoveFromOrder(slot);
    // With the slot gone from the order, the front is the box that was active before it. Nothing
    // is redrawn here.
    ActiveListBox = ListBoxOrder.empty() ? 0 : static_cast<std::uint8_t>(ListBoxOrder[0]);
    FreeListItems(slot);
    ListBoxes[slot].inUse = 0;
}

void ActivateListBox(int slot, bool redrawInterior) {
    if (!ListBoxOpen(slot)) return;
    // A box already in front keeps its place, but it is still redrawn below.
    if (ActiveListBox != slot || ListBoxOrder.empty() || ListBoxOrder[0] != static_cast<char>(slot)) {
        RemoveFromOrder(slot);
        ListBoxOrder = std::string(1, static_cast<char>(slot)) + ListBoxOrder.Str();
        ActiveListBox = static_cast<std::uint8_t>(slot);
    }
    DrawListBox(ActiveListBox, redrawInterior);
}

void DrawListBox(int slot, bool withInterior) {
    if (!Slot(slot)) return;
    MouseHide();
    // The loop stops before the interior, which is drawn only on request and then with pressed
    // set, so that its frame is drawn too.
    for (int part = TitleBar; part <= DownArrow; ++part) DrawListPart(slot, part, false);
    if (withInterior) DrawListPart(slot, Interior, true);
    MouseShow();
    if (withInterior) ListCursorChanged(slot);
}

// For the interior, pressed does not mean a button held down: it asks for the frame to be drawn
// before the contents.
void DrawListPart(int slot, int part, bool pressed) {
    ListBox* b = Slot(slot);
    if (!b || part < TitleBar || part > Interior) return;
    const ListPart& p = b->parts[part];
    if (p.kind == 0) return;
    MouseHide();
    switch (part) {
        case TitleBar:
            SetTextJustify(CenterText, CenterText);
            DrawFrame(p.x, p.y, p.x + p.w, p.y + p.h, b->titleBarColour, Black);
            SetColor(b->titleTextColour);
            OutListText(p.x + p.w / 2, p.y + p.h / 2 + 2, p.caption);
            // List rows are placed by their left edge, so the centring used for the title must not
            // stay in force.
            SetTextJustify(LeftText, CenterText);
            break;
        case Interior:
            if (pressed) DrawFrame(p.x, p.y, p.x + p.w, p.y + p.h, b->interiorColour, Black);
            DrawListInterior(slot);
            break;
        case ScrollTrack: DrawFrame(p.x, p.y, p.x + p.w, p.y + p.h, b->scrollColour, Black); break;
        default: DrawButton(p.x, p.y, p.w, p.h, p.caption, 0, pressed); break;
    }
    MouseShow();
}

void DrawListInterior(int slot) {
    ListBox* b = Slot(slot);
    if (!b) return;
    MouseHide();
    const ListPart& in = b->parts[Interior];
    if (b->kind == BlankList) {
        SetFillColor(b->interiorColour);
        Bar(in.x + 1, in.y + 1, in.x + in.w - 1, in.y + in.h - 1);
    } else if (b->kind == HelpList) {
        DrawHelpInterior(slot);
    } else if (b->kind == TextViewer) {
        DrawTextViewerInterior(slot);
    } else if (IsItemKind(b->kind)) {
        ListEntry* e = EntryAt(slot, b->top);
        for (int i = 0; e && i < b->rows; ++i, e = e->next) DrawEntryRow(*b, e, i);
        // DrawEntryRow's bar covers the same rectangle as the frame, so redrawing the rows has
        // wiped any old frame and one toggle shows it again.
        ToggleCursorFrame(slot);
    }
    MouseShow();
}

void DrawListItem(int slot, ListEntry* entry, int row) {
    ListBox* b = Slot(slot);
    if (!b || !entry || row < 0 || row >= b->rows) return;
    MouseHide();
    // Two toggles keep the frame right for any row. On the cursor row the bar wipes it and the
    // second toggle restores it; on another row the two cancel out, where a single one would erase
    // the frame.
    ToggleCursorFrame(slot);
    DrawEntryRow(*b, entry, row);
    ToggleCursorFrame(slot);
    MouseShow();
}

void ToggleCursorFrame(int slot) {
    ListBox* b = Slot(slot);
    if (!b) return;
    if (b->kind == HelpList) {
        ToggleHelpLinkFrame(slot);
        return;
    }
    if (!IsItemKind(b->kind)) return;
    const int row = b->current - b->top;
    // The cursor is always on a visible row; a list without rows has no frame to show.
    if (row < 0 || row >= b->rows) return;
    const ListPart& in = b->parts[Interior];
    const int y = in.y + 2 + b->rowHeight * row;
    SetColor(White);
    SetWriteMode(XORPut);
    SetLineStyle(UserBitLn, 0xAAAA, NormWidth);
    MouseHide();
    Rectangle(in.x + 3, y, in.x + in.w - 3, y + CharHeight + 2);
    MouseShow();
    SetLineStyle(SolidLn, 0, NormWidth);
    SetWriteMode(CopyPut);
}

// With 100 entries, 20 rows and top 40, span is 80 and position 500, half of 1000. A track of 118
// with an arrow height of 18 leaves 100 to travel, so the thumb sits 50 below the track's start,
// plus the 3 of its inset. A list that fits its rows keeps the thumb at the top.
void PlaceThumb(int slot, bool redraw) {
    ListBox* b = Slot(slot);
    if (!b) return;
    // The span is the whole 32-bit difference: long lists must not wrap into a thumb outside the
    // track.
    const std::int32_t span = b->count - b->rows;
    double position = 0;
    if (span > 0 && b->top > 0) position = 1000.0 * std::min(b->top, span) / span;
    const ListPart& track = b->parts[ScrollTrack];
    const int travel = std::max(0, track.h - ArrowHeight);
    b->parts[ScrollThumb].y = static_cast<std::int16_t>(track.y + std::lround(travel * position / 1000.0) + 3);
    if (redraw) {
        // The track goes first: it paints over the old thumb and would cover the new one if drawn
        // later.
        DrawListPart(slot, ScrollTrack, false);
        DrawListPart(slot, ScrollThumb, false);
    }
}

void FreeListItems(int slot) {
    if (slot < 1 || slot > ListBoxSlots) return;
    ListBox& b = ListBoxes[slot];
    ListEntry* e = b.head;
    while (e) {
        // The next pointer must be read before the entry is deleted.
        ListEntry* next = e->next;
        DisposeListEntry(e);
        e = next;
    }
    b.head = nullptr;
    b.index.clear();
    b.index.shrink_to_fit();
    // An empty index is right for an empty list, so no rebuild is needed.
    b.indexValid = true;
    b.count = b.top = b.current = 0;
}

// A negative index counts as 0, and one past the end gives null, as does any index into an empty
// list. After a change the first call walks the whole list once; later calls look up directly.
ListEntry* EntryAt(int slot, std::int32_t index) {
    if (slot < 1 || slot > ListBoxSlots) return nullptr;
    ListBox& b = ListBoxes[slot];
    if (!b.indexValid) {
        b.index.clear();
        for (ListEntry* e = b.head; e; e = e->next) b.index.push_back(e);
        b.indexValid = true;
    }
    if (index < 0) index = 0;
    if (static_cast<std::size_t>(index) >= b.index.size()) return nullptr;
    return b.index[static_cast<std::size_t>(index)];
}

ListEntry* LastEntry(ListEntry* first) {
    if (!first) return nullptr;
    while (first->next) first = first->next;
    return first;
}

// The caller passes the neighbours, which must be adjacent in the list or null at its ends. A null
// prev makes the entry the new head, so an empty list takes null for both.
void LinkEntry(ListEntry*& head, ListEntry* entry, ListEntry* prev, ListEntry* next) {
    entry->next = next;
    entry->prev = prev;
    if (!prev)
        head = entry;
    else
        prev->next = entry;
    if (next) next->prev = entry;
    InvalidateListIndexes();
}

void GetListSelection(int slot, PathString& path, PathString& item, bool& isNew) {
    // The results are cleared first, so a bad slot number gives empty texts and false. In an empty
    // list the path is still returned, with an empty item.
    path.clear();
    item.clear();
    isNew = false;
    if (slot < 1 || slot > ListBoxSlots) return;
    ListBox& b = ListBoxes[slot];
    path = b.path;
    if (ListEntry* e = EntryAt(slot, b.current)) item = e->text;
    isNew = item == NewEntryText;
}
