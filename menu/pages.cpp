/*
 * Holds the menu in memory as one doubly linked list of items per page, beside the page titles,
 * passwords and protection flags, and fills it from the menu file. Loading notes a fingerprint of
 * the file's bytes, checks the signature line, then appends one record per item, or hands a file
 * with another signature to the import service. Creating, moving and deleting items go through the
 * same insert and unlink steps, which mark the menu as changed. Edits to an item's look draw
 * nothing at once but widen a shared repaint rectangle. ResetPages comes before a load, because
 * loading appends to the lists as they stand.
 */
#include "menu/pages.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "menu/heap.h"
#include "menu/icons.h"
#include "menu/overlay.h"
#include "menu/startup.h"
#include "menu/text_file.h"
#include "platform/common/result_codes.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"

#include <new>

PString<40> PageTitles[PageCount + 1];
PString<12> PagePasswords[PageCount + 1];
// List heads, indexed by page number from 1; slot 0 is unused. The lists own their records, which
// DeleteItem frees.
MenuItem* PageItems[PageCount + 1];

PString<12> MenuPassword;
std::uint8_t ProtectQuit = 0, ProtectDos = 0, ProtectModify = 0, ProtectTimeLog = 0, ProtectFileManager = 0;
std::int32_t ItemCount = 0;
// Set by InsertItem, UnlinkItem and UpdateItem, so loading and freeing raise it too; ResetPages
// and LoadMenuFile therefore clear it after their list work.
std::uint8_t MenuChanged = 0;
int MenuFileError = 0;
std::uint8_t MenuFileDamaged = 0;

namespace {
constexpr char TitleSeparator = '\xFF';
bool ValidPage(int page) { return page >= 1 && page <= PageCount; }
}  // namespace

void ResetPages() {
    // The old records go first: clearing the heads below without this would lose the only pointers
    // to them.
    FreeAllItems();
    for (int p = 1; p <= PageCount; ++p) {
        PageTitles[p] = p == 1 ? ProductBanner : std::string_view("Untitled");
        PagePasswords[p].clear();
        PageItems[p] = nullptr;
    }
    ItemCount = 0;
    MenuChanged = 0;
    MenuPassword.clear();
    ProtectQuit = ProtectDos = ProtectModify = ProtectTimeLog = ProtectFileManager = 0;
    MenuFileError = 0;
    MenuFileDamaged = 0;
}

// ---- list operations ----

bool NewItem(MenuItem*& item) {
    item = nullptr;
    // The program's own heap count is asked before the real allocation, so too little counted
    // memory fails in the same way as a failed new: item stays null and ItemCount is unchanged.
    if (MaxAvail() <= sizeof(MenuItem)) return false;
    item = new (std::nothrow) MenuItem();
    if (!item) return false;
    HeapTake(sizeof(MenuItem));
    ++ItemCount;
    return true;
}

// Links item between two neighbours, which must be adjacent or null. A null after makes it the new
// head; LastItem as after and null as before append it, which also works on an empty list because
// LastItem then gives null.
void InsertItem(MenuItem*& head, MenuItem* item, MenuItem* after, MenuItem* before) {
    item->Next = before;
    item->Prev = after;
    if (after)
        after->Next = item;
    else
        head = item;
    if (before) before->Prev = item;
    MenuChanged = 1;
}

// The item must be in the list of the given page. The record itself is kept, with both links
// cleared, so it can be inserted elsewhere or deleted.
void UnlinkItem(int page, MenuItem* item) {
    if (!ValidPage(page) || !item) return;
    if (item->Next) item->Next->Prev = item->Prev;
    if (PageItems[page] == item)
        PageItems[page] = item->Next;
    else if (item->Prev)
        item->Prev->Next = item->Next;
    item->Prev = item->Next = nullptr;
    MenuChanged = 1;
}

MenuItem* LastItem(MenuItem* head) {
    if (!head) return nullptr;
    while (head->Next) head = head->Next;
    return head;
}

void DeleteItem(int page, MenuItem* item) {
    if (!item) return;
    UnlinkItem(page, item);
    --ItemCount;
    delete item;
    HeapGive(sizeof(MenuItem));
}

void FreeAllItems() {
    for (int p = 1; p <= PageCount; ++p)
        while (PageItems[p]) DeleteItem(p, PageItems[p]);
}

void MoveItemToPage(MenuItem* item, int fromPage, int toPage) {
    if (!item || !ValidPage(fromPage) || !ValidPage(toPage)) return;
    UnlinkItem(fromPage, item);
    // LastItem runs after the unlinking, so a move within the same page puts the item at the end
    // of its list instead of linking it to itself.
    InsertItem(PageItems[toPage], item, LastItem(PageItems[toPage]), nullptr);
}

bool CreateItem(std::uint8_t kind, char speedKey, std::uint8_t passwordOnRun, std::uint8_t editProtected,
                std::int16_t iconNumber, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                std::int16_t option, std::string_view title, std::string_view target, std::string_view command,
                std::string_view password, std::uint8_t visible) {
    MenuItem* item = nullptr;
    // The page is checked before NewItem, so a bad page number allocates nothing and leaves no
    // record to give back.
    if (!ValidPage(CurrentPage) || !NewItem(item)) return false;
    item->Kind = kind;
    item->SpeedKey = speedKey;
    item->PasswordOnRun = passwordOnRun;
    item->EditProtected = editProtected;
    item->IconNumber = iconNumber;
    item->X = x;
    item->Y = y;
    item->Width = width;
    item->Height = height;
    item->Option = option;
    item->Title = title;
    item->Target = target;
    item->Command = command;
    item->Password = password;
    item->Visible = visible;
    InsertItem(PageItems[CurrentPage], item, LastItem(PageItems[CurrentPage]), nullptr);
    return true;
}

MenuItem* FindItemBySpeedKey(char key) {
    if (!ValidPage(CurrentPage)) return nullptr;
    for (MenuItem* item = PageItems[CurrentPage]; item; item = item->Next)
        if (item->SpeedKey == key) return item;
    return nullptr;
}

// ---- geometry ----

PString<255> ItemLabel(const MenuItem& item) {
    PString<255> label;
    if (Settings.ShowSpeedKeys) {
        label += item.SpeedKey;
        label += " = ";
    }
    label += item.Title.View();
    return label;
}

bool MouseInWorkArea() {
    return WorkArea.x <= EventX && EventX < WorkArea.x + WorkArea.width && WorkArea.y <= EventY &&
           EventY < WorkArea.y + WorkArea.height;
}

bool ItemAtMouse(MenuItem*& item) {
    item = nullptr;
    if (!ValidPage(CurrentPage)) return false;
    int mx = EventX - WorkArea.x;
    int my = EventY - WorkArea.y;
    for (MenuItem* it = PageItems[CurrentPage]; it; it = it->Next) {
        // Two areas count as a hit: a 32-pixel column around the centre over the full height, and
        // the full width from 34 pixels down. With X 20 and Width 60 the centre is 50 and the
        // column covers 35 to 66.
        int centre = it->X + it->Width / 2;
        bool iconColumn = centre - 15 <= mx && mx <= centre + 16 && it->Y <= my && my <= it->Y + it->Height;
        bool labelRow = it->X <= mx && mx <= it->X + it->Width && it->Y + 34 <= my && my <= it->Y + it->Height;
        // The search goes on after a hit, so where items overlap the one later in the list wins.
        if (iconColumn || labelRow) item = it;
    }
    return item != nullptr;
}

void FitItemToLabel(MenuItem& item) {
    int w = 0, h = 0;
    MeasureSmallText(ItemLabel(item).View(), w, h);
    if (w < 31) w = 31;
    // Keeps the item's centre in place while its width changes: X 100 and Width 40 with a label 60
    // wide give 100 + 20 - 30 = 90, and the centre stays at 120.
    item.X = static_cast<std::int16_t>(item.X + item.Width / 2 - w / 2);
    item.Width = static_cast<std::int16_t>(w);
    item.Height = static_cast<std::int16_t>(h + 37);
}

namespace {
// Item positions are relative to the work area, so its origin is added to get screen coordinates.
// The box reaches one pixel beyond the item's left and top edges.
void AddItemBoxToRepaint(const MenuItem& item) {
    UnionRect(RepaintRect.x, RepaintRect.y, RepaintRect.width, RepaintRect.height, WorkArea.x + item.X - 1,
              WorkArea.y + item.Y - 1, item.Width + 3, item.Height + 3);
}
}  // namespace

void UpdateItem(MenuItem& item, std::uint8_t option, char speedKey, std::string_view title, std::string_view target,
                std::string_view command, std::uint8_t visible) {
    // The old box is added before any field changes, since the new label may move and resize the
    // item; the new box follows after the fitting.
    AddItemBoxToRepaint(item);
    item.Option = option;
    item.SpeedKey = speedKey;
    item.Visible = visible;
    item.Title = title;
    item.Target = target;
    item.Command = command;
    FitItemToLabel(item);
    if (item.Visible) AddItemBoxToRepaint(item);
    MenuChanged = 1;
}

void ShowItemAt(MenuItem& item, int x, int y) {
    MouseHide();
    item.Visible = 1;
    item.X = static_cast<std::int16_t>(x);
    item.Y = static_cast<std::int16_t>(y);
    // The viewport moves the origin to the work area's corner and clips there, so the item's own
    // coordinates can be drawn unchanged. The full-screen viewport, default font and left
    // alignment are put back afterwards.
    SetViewPort(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width - 1, WorkArea.y + WorkArea.height - 1, ClipOn);
    UseSmallFont();
    SetColor(SchemeColor(ClrIconText));
    SetTextJustify(CenterText, CenterText);
    DrawItem(item, item.X, item.Y);
    UseDefaultFont();
    SetTextJustify(LeftText, CenterText);
    SetViewPort(0, 0, MaxX, MaxY, ClipOn);
    MouseShow();
}

void RemoveItem(MenuItem* item) {
    if (!item) return;
    // The box is taken while the record still exists; DeleteItem frees it. The item must belong to
    // the current page.
    UnionRect(RepaintRect.x, RepaintRect.y, RepaintRect.width, RepaintRect.height, WorkArea.x + item->X - 1,
              WorkArea.y + item->Y - 1, item->Width + 3, item->Height + 3);
    DeleteItem(CurrentPage, item);
}

// ---- the menu file ----

namespace {

// Reads the five lines of one item into a fresh record; 0 or a read error. The page number is
// checked here: the lists hold pages 1..50 only, and a file naming another page is not one this
// program wrote.
int ReadItem(MenuItem& item, int& page) {
    std::int32_t v[11];
    for (auto& n : v) {
        int rc = MenuTextFile.ReadInteger(n);
        if (rc != 0) return rc;
    }
    // Leaves the number line, so that the title is read from the next line and not from the rest
    // of this one. The speed key is stored as a character code: 65 is A.
    MenuTextFile.SkipLine();
    page = v[0];
    if (!ValidPage(page)) return DosInvalidFormat;
    item.Kind = static_cast<std::uint8_t>(v[1]);
    item.SpeedKey = static_cast<char>(v[2]);
    item.IconNumber = static_cast<std::int16_t>(v[3]);
    item.X = static_cast<std::int16_t>(v[4]);
    item.Y = static_cast<std::int16_t>(v[5]);
    item.Width = static_cast<std::int16_t>(v[6]);
    item.Height = static_cast<std::int16_t>(v[7]);
    item.Option = static_cast<std::int16_t>(v[8]);
    item.PasswordOnRun = static_cast<std::uint8_t>(v[9]);
    item.EditProtected = static_cast<std::uint8_t>(v[10]);
    MenuTextFile.ReadLine(item.Title);
    MenuTextFile.ReadLine(item.Target);
    MenuTextFile.ReadLine(item.Command);
    MenuTextFile.ReadLine(item.Password);
    return 0;
}

// Lines 2 onwards of a file with a known signature.
int ReadMenuBody() {
    MenuTextFile.ReadLine(MenuPassword);
    std::uint8_t* flags[5] = {&ProtectQuit, &ProtectDos, &ProtectModify, &ProtectTimeLog, &ProtectFileManager};
    for (auto* flag : flags) {
        std::int32_t v = 0;
        if (int rc = MenuTextFile.ReadInteger(v)) return rc;
        *flag = static_cast<std::uint8_t>(v);
    }
    MenuTextFile.SkipLine();
    std::int32_t titleLines = 0;
    if (int rc = MenuTextFile.ReadInteger(titleLines)) return rc;
    MenuTextFile.SkipLine();
    // Keeps the loop below within the title and password arrays. A smaller count is accepted: with
    // 3, pages 4 and up keep the titles they had.
    if (titleLines < 0 || titleLines > PageCount) return DosInvalidFormat;
    for (int p = 1; p <= titleLines; ++p) {
        std::string_view line = MenuTextFile.ReadLineView();
        std::size_t cut = line.find(TitleSeparator);
        if (cut == std::string_view::npos) {
            PageTitles[p] = line;
            PagePasswords[p].clear();
        } else {
            // The first separator splits the line: Games, the byte 0xFF and abc give the title
            // Games and the password abc.
            PageTitles[p] = line.substr(0, cut);
            PagePasswords[p] = line.substr(cut + 1);
        }
    }
    // Blank lines at the very end are not another item.
    while (!MenuTextFile.SeekEof()) {
        MenuItem* item = nullptr;
        if (!NewItem(item)) return ResultOutOfMemory;
        int page = 0;
        int rc = ReadItem(*item, page);
        if (rc != 0) {
            // The record is in no list yet, so the effects of NewItem are undone here by hand.
            --ItemCount;
            delete item;
            HeapGive(sizeof(MenuItem));
            return rc;
        }
        if (item->IconNumber >= IconCount) item->IconNumber = 0;
        item->Visible = 1;
        InsertItem(PageItems[page], item, LastItem(PageItems[page]), nullptr);
    }
    return 0;
}

}  // namespace

MenuFileSnapshot MenuFileOnDisk;

namespace {

std::uint64_t BytesHash(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would change the upper
        // bits of the hash where char is signed. The multiplication wraps at 64 bits, as FNV-1a
        // expects.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void NoteMenuFileOnDisk(std::string_view path, bool exists, std::string_view bytes) {
    MenuFileOnDisk.Known = true;
    MenuFileOnDisk.Exists = exists;
    MenuFileOnDisk.Size = exists ? bytes.size() : 0;
    MenuFileOnDisk.Hash = exists ? BytesHash(bytes) : 0;
    MenuFileOnDisk.Path = path;
}

bool MenuFileChangedOnDisk(std::string_view path, bool exists, std::string_view bytes) {
    // Without a snapshot of this very path there is nothing to compare with, so the answer is no
    // change. The path must match character for character.
    if (!MenuFileOnDisk.Known || MenuFileOnDisk.Path.View() != path) return false;
    if (exists != MenuFileOnDisk.Exists) return true;
    return exists && (bytes.size() != MenuFileOnDisk.Size || BytesHash(bytes) != MenuFileOnDisk.Hash);
}

bool LoadMenuFile(int& error) {
    SetMouseCursor(BusyCursor);
    error = 0;
    MenuPassword.clear();
    ProtectQuit = ProtectDos = ProtectModify = ProtectTimeLog = ProtectFileManager = 0;
    bool foreign = false;
    int rc = MenuTextFile.OpenRead(Settings.MenuFileName.View());
    // Cleared first, so that a file that exists but cannot be opened leaves no snapshot from an
    // earlier load.
    MenuFileOnDisk.Known = false;
    if (rc == DosOk)
        NoteMenuFileOnDisk(Settings.MenuFileName.View(), true, MenuTextFile.Bytes());
    else if (rc == DosFileNotFound)
        NoteMenuFileOnDisk(Settings.MenuFileName.View(), false, {});
    if (rc == DosOk) {
        if (!MenuTextFile.Eof()) {
            PString<255> signature;
            MenuTextFile.ReadLine(signature);
            if (signature == "Iconara" || signature == "Tabulo-2")
                error = ReadMenuBody();
            else
                foreign = true;
        }
        MenuTextFile.Close();
    } else if (rc != DosFileNotFound && rc != DosPathNotFound && !Settings.MenuFileName.empty()) {
        // The file is there but cannot be read: starting silently empty would let the next save
        // replace the user's menu, so this counts as a read error.
        error = rc;
    }
    // An empty file is not foreign: it gives an empty menu without an error.
    if (error == 0 && foreign) ImportMenuFile(error);
    if (error != 0) {
        // A read can fail midway, so the items already linked are dropped and no half-read menu
        // stays.
        FreeAllItems();
        ShowFileError(static_cast<std::int16_t>(error), true);
    }
    MenuFileError = error;
    MenuFileDamaged = error != 0 ? 1 : 0;
    MenuChanged = 0;
    SetMouseCursor(ArrowCursor);
    // Only lack of memory makes the load fail for the caller, which then ends the program; other
    // errors are shown and kept in MenuFileError, and the menu goes on empty.
    return error != ResultOutOfMemory;
}

bool LoadMenuFile() {
    int error = 0;
    return LoadMenuFile(error);
}
