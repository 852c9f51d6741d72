/*
 * Turns a key or mouse press into a change of a slot's top and current, then repaints just what
 * that change touched. HandleListBoxEvent first maps the event to one of the six part numbers and
 * then acts on that part, so a key such as Enter takes the same path as a press in the interior.
 * Scrolling, selecting and dragging share one rule: top stays within the entries, the thumb
 * follows top, and ListCursorChanged is told of the new cursor. The drag runs its own event loop
 * until the buttons are released, fed by the mouse or by a playing macro.
 */
#include "lists/list_input.h"

#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "lists/dir_lists.h"
#include "lists/help_file.h"
#include "lists/host_names.h"
#include "lists/list_box.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The kinds whose rows are entries with a cursor and marks; text, help and blank lists hold no
// entries to pick.
bool IsItemKind(std::uint8_t kind) {
    return kind == DirectoryList || kind == FileList || kind == SearchList || kind == ProgramList || kind == PlainList;
}

// Both edges count as inside, and a part with kind 0 never matches, whatever its old coordinates
// are.
bool Inside(const ListPart& p, int x, int y) {
    return p.kind > 0 && x >= p.x && x <= p.x + p.w && y >= p.y && y <= p.y + p.h;
}

// Held arrows scroll step by step as long as a button is down; each step gives the display a
// moment, so that a held arrow scrolls at a pace the eye can follow and the release is seen.
constexpr int ArrowStepMs = 20;

// The body runs before the button test, so even a very short click scrolls one line.
void RepeatWhileHeld(int slot, int mode) {
    do {
        ScrollListBox(slot, mode);
        PumpEvents(ArrowStepMs);
        if (DisplayCloseRequested()) break;
    } while (MouseButtons != 0);
}

}  // namespace

// Moves the cursor to a 0-based position and scrolls by the least amount that brings it into view.
// The frame is toggled before current changes, so that it comes off the old row. For a help list
// the index is a link, not a row.
void SelectListItem(int slot, std::int32_t index) {
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    if (b.kind != TextViewer) ToggleCursorFrame(slot);
    const std::int32_t old = b.top;
    if (b.kind == HelpList) {
        if (HelpLinkCount > 0) {
            // Too large an index becomes the last link, while a negative one leaves current as it
            // was. HelpLinks counts from 1 and current from 0, hence the + 1 in the lookups.
            if (index + 1 > HelpLinkCount) index = HelpLinkCount - 1;
            if (index + 1 >= 1 && index + 1 <= HelpLinkCount) b.current = index;
            const int r = HelpLinks[b.current + 1].row;
            if (r > b.top + b.rows - 1)
                b.top = r - (b.rows - 1);
            else if (r < b.top)
                b.top = r;
        }
    } else {
        // With count 0 the first branch yields -1, which is why the lower bound is tested once
        // more below.
        if (index >= b.count)
            index = b.count - 1;
        else if (index < 0)
            index = 0;
        // An empty list keeps its cursor on the first row.
        if (index < 0) index = 0;
        b.current = index;
        // With rows 10 and top 0, index 12 gives top 3, which puts the cursor on the last visible
        // row.
        if (b.current > b.top + b.rows - 1)
            b.top = b.current - (b.rows - 1);
        else if (b.current < b.top)
            b.top = b.current;
        if (b.top < 0) b.top = 0;
    }
    // After a scroll the whole interior is painted anew; without one, the second toggle sets the
    // frame on the new row.
    if (b.top != old) {
        PlaceThumb(slot, true);
        DrawListPart(slot, Interior, false);
    } else if (b.kind != TextViewer) {
        ToggleCursorFrame(slot);
    }
    ListCursorChanged(slot);
}

void ScrollListBox(int slot, int mode) {
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    const std::int32_t old = b.top;
    const std::int32_t rows = b.rows;
    switch (mode) {
        case LineUp:
            if (b.top > 0) --b.top;
            break;
        case LineDown:
            if (b.count - rows > b.top) ++b.top;
            break;
        case PageUp: b.top = b.top - rows > 0 ? b.top - rows : 0; break;
        case PageDown:
            // With count 25 and rows 10, top goes 0, 10, 15: the last page stays full instead of
            // running past the end. A list that fits in its rows does not move.
            if (b.top + rows <= b.count - rows)
                b.top += rows;
            else if (rows < b.count)
                b.top = b.count - rows;
            break;
        default: break;
    }
    if (b.top == old) return;
    PlaceThumb(slot, true);
    // The cursor moves as far as top does and so keeps its place on the screen. A help list's
    // current is a link number and must not be shifted by rows.
    if (b.kind != HelpList) b.current += b.top - old;
    if (b.kind != BlankList) DrawListPart(slot, Interior, false);
    ListCursorChanged(slot);
}

void DragThumb() {
    const int slot = ActiveListBox;
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    const std::int32_t old = b.top;
    ListPart& thumb = b.parts[ScrollThumb];
    const ListPart& track = b.parts[ScrollTrack];
    const int tx = thumb.x - 3, ty = thumb.y - 3, th = ArrowHeight;
    int tw = ScrollBarWidth;
    const int kx = track.x, ky = track.y, kw = track.w, kh = track.h;
    // Where within the thumb it was grabbed; subtracting dy from the pointer later gives the
    // thumb's top edge without a jump.
    const int dx = EventX - tx, dy = EventY - ty;
    // Keeps the thumb's image between the track's ends. The max covers a track shorter than the
    // thumb, since clamp needs its lower bound not to exceed its upper one.
    const int minY = ky + dy, maxY = std::max(minY, ky + kh - th + dy);
    MouseLimitY(minY, maxY);
    MouseLimitX(kx + dx, kx + dx);
    if (tx + tw > MaxX) tw = MaxX - tx;
    // The pointer must be off the screen while the thumb is copied, or it would become part of the
    // dragged image.
    MouseHide();
    std::vector<std::uint8_t> image(ImageSize(tx, ty, tx + tw, ty + th));
    GetImage(tx, ty, tx + tw, ty + th, image.data());
    const int travel = track.h - ArrowHeight;
    for (;;) {
        // Recorded or played events may lie outside the track: the thumb stays on it.
        EventY = static_cast<std::int16_t>(std::clamp<int>(EventY, minY, maxY));
        PutImage(kx, EventY - dy, image.data(), CopyPut);
        // When all entries fit there is nothing to scroll, and a travel of 0 would divide by zero.
        if (b.rows < b.count && travel > 0) {
            thumb.y = static_cast<std::int16_t>(EventY - dy + 3);
            // Maps the thumb's offset in the track to a top row: count 110, rows 10, travel 200
            // and offset 50 give 100 * 50 / 200 = 25.
            const std::int32_t newTop = static_cast<std::int32_t>(
                std::lround(static_cast<double>(b.count - b.rows) * (thumb.y - 3 - track.y) / travel));
            if (newTop != b.top) {
                if (b.kind != HelpList) b.current += newTop - b.top;
                b.top = newTop;
                // Item lists follow the thumb live; text and help are repainted once, after the
                // release.
                if (IsItemKind(b.kind)) DrawListPart(slot, Interior, false);
            }
        }
        if (MacroMode == MacroPlaying) {
            std::uint8_t kind = 0, target = 0, key = 0;
            bool shift = false, ctrl = false;
            PlayNextEvent(kind, target, EventButtons, EventX, EventY, key, shift, ctrl);
            // A macro that ends (or stops) before its release ends the drag: no release will come.
            if (kind == EvNone || MacroMode != MacroPlaying) EventButtons = 0;
            MouseMoveTo(EventX, EventY);
        } else {
            MouseShow();
            // Cleared before waiting, so that a non-zero mask afterwards means a new mouse event.
            MouseEventMask = 0;
            const std::int16_t lastY = EventY;
            for (;;) {
                // Headless with the macro ended, no release can come: the drag ends (and so the run).
                if (EndWaitWithoutInput()) {
                    EventButtons = 0;
                    break;
                }
                PumpEvents(IdleWaitMs());  // until the pointer moves or a button changes
                EventY = MouseY;
                EventButtons = static_cast<std::uint8_t>(MouseButtons & 0xFF);
                if (MouseEventMask != 0 || EventY != lastY) break;
                if (DisplayCloseRequested()) {
                    EventButtons = 0;
                    break;
                }
            }
            // Each step is recorded with its position and buttons, because on playback this loop
            // takes its moves from the macro.
            if (MacroMode == MacroRecording)
                RecordEvent(static_cast<std::uint8_t>(MouseEventMask & 0xFF), 0, EventButtons, EventX, EventY, 0, false,
                            false);
            MouseHide();
        }
        // Wipes the thumb from the track before it is put at its next place, or before the final
        // drawing after the loop.
        SetFillColor(b.scrollColour);
        Bar(kx + 1, ky + 1, kx + kw - 1, ky + kh - 1);
        if (EventButtons == 0) break;
    }
    MouseShow();
    // The pointer was confined to the track for the drag; give it the whole screen back.
    MouseLimitY(0, MaxY);
    MouseLimitX(0, MaxX);
    MouseEventMask = 0;
    DrawListPart(slot, ScrollThumb, false);
    if (b.top != old && (b.kind == TextViewer || b.kind == HelpList)) DrawListPart(slot, Interior, false);
}

// Marking skips directories and drives, but unmarking clears them too. Only entries that changed
// and are in view are redrawn.
void MarkAllItems(int slot, bool on) {
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    std::int32_t i = 0;
    for (ListEntry* e = b.head; e; e = e->next, ++i) {
        bool changed = false;
        if (on) {
            if (e->attribute != EntryDirectory && e->attribute != EntryDrive && e->mark == 0) {
                e->mark = 1;
                changed = true;
            }
        } else if (e->mark != 0) {
            e->mark = 0;
            changed = true;
        }
        if (changed && i >= b.top && i < b.top + b.rows) DrawListItem(slot, e, static_cast<int>(i - b.top));
    }
}

std::int32_t CountMarkedItems() {
    if (!ListBoxOpen(ActiveListBox)) return 0;
    std::int32_t n = 0;
    for (const ListEntry* e = ListBoxes[ActiveListBox].head; e; e = e->next)
        if (e->mark != 0) ++n;
    return n;
}

// Picks an entry and returns true only when that completes a choice: in a single-select list, for
// anything but a folder entered without Shift. A multi-select list always returns false.
bool ActivateListItem(int slot, std::int32_t index) {
    if (!ListBoxOpen(slot)) return false;
    ListBox& b = ListBoxes[slot];
    ListEntry* e = EntryAt(slot, index);
    if (!e) return false;
    const bool shift = ShiftDown;
    const bool folder = e->attribute == EntryDirectory || e->attribute == EntryDrive;
    if (b.multiSelect) {
        if (e->attribute == EntryDrive) {
            if (!shift) e->mark = 1;
        } else if (e->text == ".." || e->text == "\\") {
            // the way up and the way to the root are never marked
        } else if (shift || e->attribute == EntryDirectory) {
            // Shift toggles one entry and keeps the other marks, whereas a plain pick of a file
            // clears them all.
            e->mark = e->mark ? 0 : 1;
        } else {
            MarkAllItems(slot, false);
        }
    } else {
        e->mark = e->mark ? 0 : 1;
    }
    DrawListItem(slot, e, static_cast<int>(index - b.top));
    if (folder && !shift) {
        ChangeListDirectory(slot, e);
        return false;
    }
    return !b.multiSelect;
}

// Returns the part used. Keys that only move or scroll do their work in the switch and leave part
// at 0, so they return 0.
std::uint8_t HandleListBoxEvent(std::uint8_t eventKind, std::uint8_t key) {
    const int slot = ActiveListBox;
    if (!ListBoxOpen(slot)) return 0;
    ListBox& b = ListBoxes[slot];
    int part = 0;
    if (eventKind == EvKey) {
        if (b.kind == BlankList) return 0;
        const bool items = IsItemKind(b.kind);
        switch (key) {
            case KeyPgUp: ScrollListBox(slot, PageUp); break;
            case KeyPgDn: ScrollListBox(slot, PageDown); break;
            case KeyHome: SelectListItem(slot, 0); break;
            case KeyEnd:
                // In a help topic End selects the last link.
                SelectListItem(
                    slot, b.kind == HelpList ? std::max<std::int32_t>(b.count - 1, HelpLinkCount - 1) : b.count - 1);
                break;
            case KeyTab:
                // Tab wraps around: with 3 links, current 2 goes to 0, and Shift+Tab goes back
                // from 0 to 2.
                if (b.kind == HelpList && HelpLinkCount > 0)
                    SelectListItem(slot, b.current + 1 >= HelpLinkCount ? 0 : b.current + 1);
                break;
            case KeyShiftTab:
                if (b.kind == HelpList && HelpLinkCount > 0)
                    SelectListItem(slot, b.current <= 0 ? HelpLinkCount - 1 : b.current - 1);
                break;
            case KeyEnter:
                if (b.kind == HelpList || items) part = Interior;
                break;
            case KeyUp:
                if (items) SelectListItem(slot, b.current - 1);
                break;
            case KeyDown:
                if (items) SelectListItem(slot, b.current + 1);
                break;
            case KeySpace:
                if (items) part = TitleBar;
                break;
            default: break;
        }
        if (part == 0) return 0;
    } else if (eventKind == EvLeftPress || eventKind == EvRightPress) {
        // Tested from the highest number down, so the thumb is found before the track it lies on.
        for (int p = Interior; p >= TitleBar && part == 0; --p)
            if (Inside(b.parts[p], EventX, EventY)) part = p;
        if (part == 0) return 0;
    } else {
        return 0;
    }

    if (part == UpArrow || part == DownArrow || (part == ScrollThumb && Settings.ThreeDStyle))
        DrawListPart(slot, part, true);

    const ListPart& in = b.parts[Interior];
    switch (part) {
        case Interior:
            if (b.kind == HelpList) {
                if (eventKind == EvKey) {
                    if (HelpLinkCount > 0 && b.current >= 0 && b.current < HelpLinkCount)
                        FollowHelpLink(HelpLinks[b.current + 1].column, HelpLinks[b.current + 1].row);
                } else {
                    FollowHelpLink((EventX - in.x) / std::max(1, CharWidth),
                                   (EventY - (in.y + 2)) / std::max<int>(1, b.rowHeight) + b.top);
                }
            } else if (IsItemKind(b.kind)) {
                bool chosen = false;
                if (eventKind == EvKey) {
                    chosen = ActivateListItem(slot, b.current);
                } else {
                    // The rows begin 2 pixels below the interior's top: with rowHeight 16 and top
                    // 5, a press 40 pixels below that start gives 40 / 16 + 5 = 7.
                    const std::int32_t index = (EventY - (in.y + 2)) / std::max<int>(1, b.rowHeight) + b.top;
                    if (index < b.count) {
                        SelectListItem(slot, index);
                        chosen = ActivateListItem(slot, b.current);
                    }
                }
                // Moving the cursor, marking or entering a directory is reported as 0; only a
                // completed choice returns Interior.
                if (!chosen) part = 0;
            }
            break;
        case TitleBar:
            // Works as a switch: with no marks it marks all files, with at least one it clears
            // them.
            if (b.multiSelect) MarkAllItems(slot, CountMarkedItems() == 0);
            break;
        case ScrollTrack: ScrollListBox(slot, EventY < b.parts[ScrollThumb].y ? PageUp : PageDown); break;
        case UpArrow: RepeatWhileHeld(slot, LineUp); break;
        case DownArrow: RepeatWhileHeld(slot, LineDown); break;
        case ScrollThumb: DragThumb(); break;
        default: break;
    }
    if (part == UpArrow || part == DownArrow) DrawListPart(slot, part, false);
    if (ListBoxOpen(slot)) ListCursorChanged(slot);  // a list that changed directory
    return static_cast<std::uint8_t>(part);
}
