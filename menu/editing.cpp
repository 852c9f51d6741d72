/*
 * Adds, edits, copies, moves and deletes the items of the current menu page. Adding, copying and
 * moving all end in PlaceOrMoveItem, which runs PlaceIcon until the item has a place and a speed
 * key that does not clash. PlaceIcon carries the icon in the WorkArea viewport and puts the full
 * viewport and mouse limits back before it returns. The two share CurrentPage: paging while
 * carrying changes it, and PlaceOrMoveItem then moves the item to that page. New items are created
 * before they are placed, so a cancel has to delete them again.
 */
#include "menu/editing.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/work_area.h"
#include "menu/icons.h"
#include "menu/overlay.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/common/result_codes.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"

#include <string>
#include <vector>

namespace {

// SetViewPort takes inclusive corners, hence the -1: an area at x = 10 that is 600 wide ends at
// 609.
void WorkViewport() {
    SetViewPort(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width - 1, WorkArea.y + WorkArea.height - 1, ClipOn);
}
void FullViewport() { SetViewPort(0, 0, MaxX, MaxY, ClipOn); }

// The screen under the icon while it is carried, in WorkArea viewport coordinates.
struct SavedSquare {
    std::vector<std::uint8_t> image;
    int x = 0, y = 0;
    // cx, cy is the centre in screen coordinates; the square reaches 15 pixels before it and 16
    // beyond. With WorkArea.x = 20 and cx = 135, columns 100 to 131 are kept. WorkViewport must be
    // in force here and in Restore, as x and y count from its corner.
    void Save(int cx, int cy) {
        x = cx - 15 - WorkArea.x;
        y = cy - 15 - WorkArea.y;
        image.resize(ImageSize(0, 0, 31, 31));
        GetImage(x, y, x + 31, y + 31, image.data());
    }
    void Restore() const {
        if (!image.empty()) PutImage(x, y, image.data(), CopyPut);
    }
};

}  // namespace

// False when CheckAccess refuses. Editing and deleting pass option 0, copying and moving option 1.
bool CheckItemProtection(const MenuItem& item, std::uint8_t option) {
    return CheckAccess("Item is protected", item.EditProtected, item.Password, option, 1);
}

// A refused protection check returns false before the editor opens, and so does an unknown Kind;
// PlaceOrMoveItem drops a new item on false. fromInstalledProgram matters only for a new Software
// item.
bool EditItem(MenuItem*& item, bool isNew, bool fromInstalledProgram) {
    std::uint8_t flag = isNew ? 1 : 0;
    switch (item->Kind) {
        case KindPage: return EditPageItem(item, flag);
        case KindSoftware:
            return CheckItemProtection(*item, 0) &&
                   EditSoftwareItem(item, isNew && fromInstalledProgram ? NewFromInstalledProgram : flag);
        case KindMacro: return CheckItemProtection(*item, 0) && EditMacroItem(item, flag);
        case KindDialer: return CheckItemProtection(*item, 0) && EditDialerItem(item, flag);
        default: return false;
    }
}

// With WorkArea.x = 0 and a width of 640, cx = 5 becomes 15, and cx = 630 becomes 624, because 630
// - 15 + 31 = 646 lies past 640.
void ClampIconPosition(int& cx, int& cy) {
    if (cx - 15 < WorkArea.x) cx = WorkArea.x + 15;
    if (cx - 15 + 31 > WorkArea.x + WorkArea.width) cx = WorkArea.x + WorkArea.width - 31 + 15;
    if (cy - 15 < WorkArea.y) cy = WorkArea.y + 15;
    if (cy - 15 + 31 > WorkArea.y + WorkArea.height) cy = WorkArea.y + WorkArea.height - 31 + 15;
}

// Rounds down, so 135 becomes 128. Clamping comes last because rounding can step over the edge:
// with WorkArea.x = 0, cx = 15 rounds to 8 and is brought back to 15, off the grid.
void SnapIconPosition(int& cx, int& cy) {
    cx = (cx / 8) * 8;
    cy = (cy / 8) * 8;
    ClampIconPosition(cx, cy);
}

// Each pass saves the square under the icon, draws the icon, reads one event, works out the new
// centre and puts the square back. On Esc x and y stay as they were, but CurrentPage may have
// changed, which the caller has to handle.
bool PlaceIcon(std::string_view verb, std::int16_t iconNumber, std::int16_t& x, std::int16_t& y, std::int16_t width,
               std::int16_t height) {
    MouseHide();
    FetchIcon(iconNumber);
    // A copy, because showing another page can fetch other icons and bring a different entry to
    // the front of the cache.
    IconRecord icon{};
    if (IconCacheFront) icon = IconCacheFront->Record;
    // The loop works with the icon's centre: the middle of the item's width, 15 pixels below its
    // top. WorkArea.x = 20, x = 100 and width = 60 give cx = 150; acceptance reverses this.
    int cx = WorkArea.x + x + width / 2;
    int cy = WorkArea.y + y + 15;
    int targetPage = CurrentPage;
    const int startPage = CurrentPage;
    KeyCode = 0;
    MouseLimitY(WorkArea.y + 15, WorkArea.y + WorkArea.height - 1 - 15);
    MouseLimitX(WorkArea.x + 15, WorkArea.x + WorkArea.width - 1 - 15);
    MouseMoveTo(cx, cy);
    MouseX = static_cast<std::int16_t>(cx);
    MouseY = static_cast<std::int16_t>(cy);
    std::string v(verb);
    ShowHint("\x10 Where do you want to " + v + " this item?", false);
    const std::string statusHint =
        "Use \x1b\x12\x1a PGUP PGDN to position the item then ENTER to " + v + " it or ESC to cancel";
    ShowHint(statusHint, true);
    WorkViewport();
    Delay(75);
    std::uint8_t target = 0;
    std::uint8_t startButtons;
    // The first event of a placing holds the buttons as they were at the start. Recording writes
    // it and playback reads it here; otherwise playback would take it for the first move and
    // compare buttons with the wrong state.
    if (MacroMode == MacroPlaying) {
        ReadInputEvent(true, target);
        startButtons = EventButtons;
    } else {
        startButtons = static_cast<std::uint8_t>(MouseButtons);
        if (MacroMode == MacroRecording)
            RecordEvent(0, 0, startButtons, static_cast<std::int16_t>(MouseX), static_cast<std::int16_t>(MouseY), 0,
                        false, false);
    }
    // White has all its colour bits set, so ANDing the picture onto it gives the picture itself.
    // Other backgrounds need the mask ORed in first.
    const bool orPass = SchemeColor(ClrMenuBackground) != White;
    SavedSquare saved;
    // Besides Enter and Esc, a change from startButtons ends the loop: pressing a button places
    // the icon, and so does releasing one held since the start.
    do {
        saved.Save(cx, cy);
        if (orPass) PutImage(saved.x, saved.y, icon.Mask, OrPut);
        PutImage(saved.x, saved.y, icon.Picture, AndPut);
        std::uint8_t kind = ReadInputEvent(true, target);
        if (kind == EvKey) {
            // The digits are accepted beside the arrow keys because Shift turns the arrows of the
            // numeric keypad into digits.
            int step = ShiftDown ? 1 : 8;
            switch (KeyCode) {
                case KeyLeft:
                case '4': cx -= step; break;
                case KeyRight:
                case '6': cx += step; break;
                case KeyUp:
                case '8': cy -= step; break;
                case KeyDown:
                case '2': cy += step; break;
                case KeyPgUp:
                    if (CurrentPage - 1 >= 1) targetPage = CurrentPage - 1;
                    break;
                case KeyPgDn:
                    if (CurrentPage + 1 <= PageCount) targetPage = CurrentPage + 1;
                    break;
                case KeyHome: targetPage = 1; break;
                case KeyEnd: targetPage = PageCount; break;
                default: break;
            }
            if (Settings.SnapToGrid)
                SnapIconPosition(cx, cy);
            else
                ClampIconPosition(cx, cy);
            // The old page's pixels go back first, and the viewport is widened because pages and
            // dialogs draw outside the WorkArea.
            if (targetPage != CurrentPage) {
                saved.Restore();
                FullViewport();
                MouseShow();
                // ResolvePage has the last word on the page. If it answers with the current one
                // while a dialog is up, the dialog is closed and the hint shown again.
                int page = ResolvePage(targetPage, startPage);
                if (DialogShown && page == CurrentPage) {
                    EndDialog();
                    ShowHint(statusHint, true);
                }
                if (page != CurrentPage && page >= 1 && page <= PageCount) ShowPage(page, false);
                targetPage = CurrentPage;
                MouseHide();
                // A leftover Enter or Esc, or a button state that differs from startButtons, would
                // end the loop on the new page at once.
                KeyCode = 0;
                startButtons = EventButtons = static_cast<std::uint8_t>(MouseButtons);
                MouseEventMask = 0;
                WorkViewport();
                // Takes the new page's pixels at the old square, as cx and cy have already moved
                // on. Without this the Restore below would put a piece of the old page on the new
                // one.
                saved.Save(saved.x + 15 + WorkArea.x, saved.y + 15 + WorkArea.y);
            }
            MouseMoveTo(cx, cy);
        } else if (kind != EvNone && kind != EvCommand && kind != EvListBox && kind != EvScreenRestored) {
            cx = EventX;
            cy = EventY;
            // The confined pointer keeps the icon inside, but a macro's event is not confined.
            if (Settings.SnapToGrid)
                SnapIconPosition(cx, cy);
            else
                ClampIconPosition(cx, cy);
        }
        saved.Restore();
    } while (KeyCode != KeyEnter && KeyCode != KeyEsc && EventButtons == startButtons);
    bool accepted = KeyCode != KeyEsc;
    if (accepted) {
        x = static_cast<std::int16_t>(cx - WorkArea.x - width / 2);
        y = static_cast<std::int16_t>(cy - WorkArea.y - 15);
    }
    FullViewport();
    MouseLimitY(0, MaxY);
    MouseLimitX(0, MaxX);
    MouseShow();
    return accepted;
}

// A cancelled edit skips the placing. After false a new item has been deleted, so the caller must
// not use its pointer again; an existing item has its position, speed key and page back.
bool PlaceOrMoveItem(MenuItem* item, bool runEditor, bool isNew, bool fromInstalledProgram) {
    if (!item) return false;
    const int startPage = CurrentPage;
    int itemPage = CurrentPage;
    bool placed = true;
    std::int16_t oldX = item->X, oldY = item->Y;
    char oldKey = item->SpeedKey;
    std::string_view verb = "place";
    if (!isNew) {
        item->Visible = 0;
        RepaintWorkArea(WorkArea.x + item->X, WorkArea.y + item->Y, item->Width, item->Height + 2);
        verb = "move";
    }
    if (runEditor) {
        if (EditItem(item, true, fromInstalledProgram)) {
            // Centred after the editor has run, since AddItemOfKind passes a width and height of
            // 0. In a WorkArea 600 wide, an item 80 wide starts at 300 - 40 = 260.
            item->X = static_cast<std::int16_t>(WorkArea.width / 2 - item->Width / 2);
            item->Y = static_cast<std::int16_t>(WorkArea.height / 2 - item->Height / 2);
        } else {
            placed = false;
        }
    }
    bool done = false;
    while (placed && !done) {
        done = true;
        if (!PlaceIcon(verb, item->IconNumber, item->X, item->Y, item->Width, item->Height)) {
            placed = false;
            break;
        }
        // Done before the speed key test, which concerns the page the item lands on. itemPage
        // follows, so that a later cancel knows which list holds the item.
        if (CurrentPage != itemPage) {
            MoveItemToPage(item, itemPage, CurrentPage);
            itemPage = CurrentPage;
        }
        // Finding nothing or the item itself means there is no clash. A copy starts with its
        // original's key, so dropping it on the same page gives it a new one, if one is left.
        MenuItem* other = FindItemBySpeedKey(item->SpeedKey);
        if (!other || other == item) {
            ShowItemAt(*item, item->X, item->Y);
        } else if (FreeSpeedKey(CurrentPage) != 0) {
            if (Settings.ShowSpeedKeys) {
                ShowMessage("An item with that SPEED KEY already exists on this page!");
                ShowPleaseWait("Assigning new speed key...");
                Delay(400);
            }
            item->SpeedKey = FreeSpeedKey(CurrentPage);
            ShowItemAt(*item, item->X, item->Y);
        } else {
            // The next round starts from where the item was just dropped; the user can page on or
            // press Esc.
            ShowMessage("This page is full! Try moving the item to another page.");
            done = false;
        }
        if (DialogShown) EndDialog();
    }
    if (!placed) {
        if (isNew) {
            UnionRect(RepaintRect.x, RepaintRect.y, RepaintRect.width, RepaintRect.height, WorkArea.x + item->X - 1,
                      WorkArea.y + item->Y - 1, item->Width + 3, item->Height + 3);
            DeleteItem(itemPage, item);
        } else {
            // The item is in another page's list if it was dropped on a full page before the
            // cancel. If it is still in startPage's list, it is drawn only while that page is on
            // screen.
            item->X = oldX;
            item->Y = oldY;
            item->SpeedKey = oldKey;
            item->Visible = 1;
            if (itemPage != startPage)
                MoveItemToPage(item, itemPage, startPage);
            else if (CurrentPage == itemPage)
                ShowItemAt(*item, item->X, item->Y);
        }
    }
    ClearHints();
    return placed;
}

// LastItem finds the new item, which relies on CreateItem appending to the page's list. After a
// cancel MenuChanged gets its earlier value back, so an item that came and went does not count as
// a change.
void AddItemOfKind(std::uint8_t kind, bool fromInstalledProgram) {
    std::uint8_t changedBefore = MenuChanged;
    if (!CreateItem(kind, FreeSpeedKey(CurrentPage), 1, 0, Settings.DefaultIcon, 0, 0, 0, 0, 0, "", "", "", "", 0)) {
        ShowFileError(ResultOutOfMemory, true);
        return;
    }
    if (!PlaceOrMoveItem(LastItem(PageItems[CurrentPage]), true, true, fromInstalledProgram))
        MenuChanged = changedBefore;
}

// RunDialog's result is compared with the numbers AddControl returned. Ok stands for Software, the
// button that starts with State 1. Cancel matches no choice, so kind stays 0 and nothing is
// created.
void AddCommand() {
    SetHelpTopic("MADD");
    BeginDialog(0, 36, 22);
    DialogLetterKeys = true;
    AddControl({.Kind = Label, .Style = 1, .Row = 2, .Rows = 1, .Text = "Add what?"});
    AddControl({.Kind = Panel, .Col = 3, .Row = 4, .Cols = 18, .Rows = 16});
    int software = AddControl({.Kind = PushButton,
                               .Data = 15,
                               .Col = 4,
                               .Row = 5,
                               .Cols = 16,
                               .Rows = 2,
                               .Text = "Software Icon",
                               .State = 1,
                               .HotKey = KeyAltS,
                               .HotLetter = 'S'});
    int page = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = 4,
                           .Row = 8,
                           .Cols = 16,
                           .Rows = 2,
                           .Text = "Page Icon",
                           .HotKey = KeyAltP,
                           .HotLetter = 'P'});
    int macro = AddControl({.Kind = PushButton,
                            .Data = 15,
                            .Col = 4,
                            .Row = 11,
                            .Cols = 16,
                            .Rows = 2,
                            .Text = "Macro Icon",
                            .HotKey = KeyAltM,
                            .HotLetter = 'M'});
    int dialer = AddControl({.Kind = PushButton,
                             .Data = 15,
                             .Col = 4,
                             .Row = 14,
                             .Cols = 16,
                             .Rows = 2,
                             .Text = "Dialer Icon",
                             .HotKey = KeyAltD,
                             .HotLetter = 'D'});
    // A Software item filled in from a program installed on the host.
    int installed = AddControl({.Kind = PushButton,
                                .Data = 15,
                                .Col = 4,
                                .Row = 17,
                                .Cols = 16,
                                .Rows = 2,
                                .Text = "Installed...",
                                .HotKey = KeyAltI,
                                .HotLetter = 'I'});
    int ok = AddControl({.Kind = PushButton,
                         .Option = 2,
                         .Data = 15,
                         .Col = 23,
                         .Row = 8,
                         .Cols = 11,
                         .Rows = 2,
                         .Text = "ENTER=Ok",
                         .HotKey = KeyEnter});
    AddControl({.Kind = PushButton,
                .Option = 1,
                .Data = 15,
                .Col = 23,
                .Row = 11,
                .Cols = 11,
                .Rows = 2,
                .Text = "ESC=Cancel",
                .HotKey = KeyEsc});
    int chosen = RunDialog("Press ALT+S, ALT+P, ALT+M, ALT+D or ALT+I to add an icon to the menu", true);
    std::uint8_t kind = 0;
    if (chosen == software || chosen == ok || chosen == installed) kind = KindSoftware;
    if (chosen == page) kind = KindPage;
    if (chosen == macro) kind = KindMacro;
    if (chosen == dialer) kind = KindDialer;
    if (kind == 0) {
        EndDialog();
        return;
    }
    if (chosen != software && chosen != ok) DrawControl(software, false);
    DrawControl(chosen, true);
    DrawControl(ok, true);
    DrawDialog("", false);
    Delay(50);
    AddItemOfKind(kind, chosen == installed);
}

namespace {

MenuItem* Choose(std::string_view topic, std::string_view prompt, std::string_view hint) {
    SetHelpTopic(topic);
    MenuItem* item = nullptr;
    if (!ChooseItem(item, prompt, hint)) return nullptr;
    return item;
}

}  // namespace

void EditCommand() {
    MenuItem* item = Choose("MCHANGE", "Which item do you want to Edit:",
                            "Type the letter or number of the item you want to edit or ESC to cancel");
    if (item) EditItem(item, false);
}

// The copy starts with the original's speed key and position. PlaceOrMoveItem runs without the
// editor but with isNew set, so a cancel deletes the copy and leaves the original alone.
void CopyCommand() {
    MenuItem* item = Choose("MCOPY", "Which item do you want to Copy:",
                            "Type the letter or number of the item you want to copy or ESC to cancel");
    if (!item) return;
    std::uint8_t changedBefore = MenuChanged;
    if (!CheckItemProtection(*item, 1)) return;
    if (!CreateItem(item->Kind, item->SpeedKey, item->PasswordOnRun, item->EditProtected, item->IconNumber, item->X,
                    item->Y, item->Width, item->Height, item->Option, item->Title.View(), item->Target.View(),
                    item->Command.View(), item->Password.View(), 0)) {
        ShowFileError(ResultOutOfMemory, true);
        return;
    }
    if (!PlaceOrMoveItem(LastItem(PageItems[CurrentPage]), false, true)) MenuChanged = changedBefore;
}

// The protection check has to pass before PlaceOrMoveItem hides the item. MenuChanged is set here
// only if the item was placed.
void MoveCommand() {
    MenuItem* item = Choose("MMOVE", "Which item do you want to Move:",
                            "Type the letter or number of the item you want to move or ESC to cancel");
    if (item && CheckItemProtection(*item, 1) && PlaceOrMoveItem(item, false, false)) MenuChanged = 1;
}

// Protection is checked before the question is asked, and the dialog is closed after either
// answer.
void DeleteCommand() {
    MenuItem* item = Choose("MDELETE", "Which item do you want to Delete:",
                            "Type the letter or number of the item you want to delete or ESC to cancel");
    if (!item || !CheckItemProtection(*item, 0)) return;
    if (AskYesNo(item->IconNumber, "Do you really want to delete this item?")) RemoveItem(item);
    EndDialog();
}
