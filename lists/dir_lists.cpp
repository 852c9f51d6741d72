/*
 * Fills list boxes with drives, directories, files or search results in sorted order, and keeps
 * path, title and selection in step when the user changes directory. FillListBox empties a slot
 * and starts the searches; they hand each find to AddFoundEntry, which collects the accepted ones
 * in Found. Directory kinds are then sorted and stripped of their sort prefixes, and LinkFound
 * turns the sequence into the slot's chain and index. The searches report to a callback without a
 * slot number, so the fill is steered by shared variables and only one can run at a time.
 */
#include "lists/dir_lists.h"

#include "lists/help_file.h"
#include "lists/list_box.h"
#include "lists/tree_search.h"
#include "menu/heap.h"
#include "menu/startup.h"
#include "platform/graphics/graph.h"
#include "screen/paths.h"

#include <algorithm>
#include <string>
#include <vector>

// The slot that AddFoundEntry and the helpers fill; FillListBox sets it before any search starts.
std::uint8_t FillingListBox = 0;
// Chooses what AcceptEntry lets through, so it must be set before each search or own entry.
bool DirectoriesOnly = false;
// Once set, further finds are dropped, and FillListBox frees the entire list at its end rather
// than show a part of it.
bool ListOutOfMemory = false;
bool ListsShowHidden = false;

namespace {

// Sort prefixes: the group of an entry while the list is being filled.
constexpr char NewPrefix = 4;
// The prefix values lie below every printable character and so put the new entry first, then
// drives, then directories, then unprefixed names.
constexpr char DrivePrefix = 5;
constexpr char DirectoryPrefix = 6;

// The entries of the fill in progress, in the order they were found. Every entry is placed
// after all entries whose text is not greater than its own, which is a stable sort of this
// sequence: the fill sorts once at its end instead of walking the chain for every entry.
std::vector<ListEntry*> Found;

ListBox& Filling() { return ListBoxes[FillingListBox]; }

// Passes a made-up search record through the same path as a real find, so AcceptEntry and the
// memory check apply to it too. Text beyond 8 characters is cut, a prefix included.
void AddOwnEntry(std::string_view text, std::uint8_t attribute) {
    DosSearchRec rec;
    rec.Name = text.substr(0, 8);
    rec.Attr = attribute;
    AddFoundEntry(rec, "");
}

void AddDriveEntries() {
    for (char letter : DriveLetters.View()) AddOwnEntry(std::string(1, letter) + ":", EntryDrive);
}

// The prefix is part of the name here, because AddFoundEntry puts none before an entry that is
// neither a drive nor a directory.
void AddNewEntry() { AddOwnEntry(std::string(1, NewPrefix) + std::string(NewEntryText), EntryOwn); }

void Find(std::string_view pattern) {
    std::uint8_t error = 0;
    FindFiles(JoinPath(Filling().path, pattern), ListsShowHidden ? AttrAnyFile : AttrListed, AddFoundEntry, error);
}

// Compares with the prefix in place, so it works only until FinishDirectoryList has removed the
// prefixes.
bool HasDirectoryEntry(std::string_view name) {
    const std::string wanted = std::string(1, DirectoryPrefix) + std::string(name);
    for (const ListEntry* e : Found)
        if (e->text == wanted) return true;
    return false;
}

// Sorts the found entries by text, stably. They come as a few runs already in order (each
// directory's names are listed sorted, one group after the other), so the runs are found and
// merged rather than the whole sequence sorted anew.
void SortFound() {
    const auto less = [](const ListEntry* a, const ListEntry* c) { return ListTextLess(a->text, c->text); };
    std::vector<std::size_t> bounds{0};  // where each run starts, and the end
    // A run ends where an entry is less than the one before it: A C B D gives the bounds 0, 2, 4.
    // With nothing found the bounds are 0 and 0, and the merge loop is not entered.
    for (std::size_t i = 1; i < Found.size(); ++i)
        if (less(Found[i], Found[i - 1])) bounds.push_back(i);
    bounds.push_back(Found.size());
    // Each pass merges neighbouring runs in pairs, so five runs become three, then two, then one.
    while (bounds.size() > 2) {
        const std::size_t runs = bounds.size() - 1;
        std::vector<std::size_t> merged{0};
        std::size_t r = 0;
        for (; r + 2 <= runs; r += 2) {
            const auto first = Found.begin() + static_cast<std::ptrdiff_t>(bounds[r]);
            const auto middle = Found.begin() + static_cast<std::ptrdiff_t>(bounds[r + 1]);
            const auto last = Found.begin() + static_cast<std::ptrdiff_t>(bounds[r + 2]);
            // Runs are never empty, so middle - 1 is valid. If the two runs already join in order,
            // there is nothing to merge.
            if (less(*middle, *(middle - 1))) std::inplace_merge(first, middle, last, less);
            merged.push_back(bounds[r + 2]);
        }
        // With an odd number of runs the last one has no partner and goes into the next pass as it
        // is.
        if (r < runs) merged.push_back(bounds[runs]);
        bounds = std::move(merged);
    }
}

// Makes sure a non-root directory offers "." and ".."; sorts; removes the prefixes; shows "." as
// the backslash entry.
void FinishDirectoryList() {
    ListBox& b = Filling();
    if (b.path.size() > 3) {
        if (!HasDirectoryEntry(".")) {
            // AcceptEntry would refuse a directory otherwise. The flag may stay set, as
            // FillListBox clears it afterwards.
            DirectoriesOnly = true;
            AddOwnEntry(".", EntryDirectory);
        }
        if (!HasDirectoryEntry("..")) {
            DirectoriesOnly = true;
            AddOwnEntry("..", EntryDirectory);
        }
    }
    // The prefixes carry the group order, so the sort has to come before they are removed.
    SortFound();
    for (ListEntry* e : Found) {
        if (!e->text.empty() && (e->text[0] == NewPrefix || e->text[0] == DrivePrefix || e->text[0] == DirectoryPrefix))
            e->text = std::string(e->text.View().substr(1));  // a copy: the source is the target
        // Renamed only after the sort, so the entry keeps the place of the dot.
        // ChangeListDirectory hands this text to DosChDir, which makes it the way to the drive's
        // root.
        if (e->text == ".") e->text = "\\";
    }
}

// Links the found entries in their order as the slot's list.
void LinkFound(int slot) {
    ListBox& b = ListBoxes[slot];
    ListEntry* prev = nullptr;
    for (ListEntry* e : Found) {
        e->prev = prev;
        e->next = nullptr;
        if (prev)
            prev->next = e;
        else
            b.head = e;
        prev = e;
    }
    // The index takes over the same pointers in chain order, so both must change together from
    // here on.
    b.index = std::move(Found);
    b.indexValid = true;
    Found = {};
}

void SearchFor(std::string_view mask) {
    ListBox& b = Filling();
    std::string start = b.path.Str();
    // An empty path becomes a lone backslash, the root of the current drive.
    if (start.empty() || start.back() != '\\') start += '\\';
    std::uint8_t error = 0;
    SearchTree(start, mask, ListsShowHidden ? AttrAnyFile : AttrListed, AddFoundEntry, error);
}

}  // namespace

bool ListTextLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned, so that characters from 128 up sort after ASCII rather than
        // before it.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb;
    }
    // When one text begins the other, the shorter comes first; equal texts give false both ways,
    // which the stable order relies on.
    return a.size() < b.size();
}

void InsertSorted(ListEntry*& head, ListEntry* entry) {
    ListEntry* prev = nullptr;
    ListEntry* e = head;
    // Goes on past equal texts, so a second B put into A B C lands between the first B and C.
    while (e && !ListTextLess(entry->text, e->text)) {
        prev = e;
        e = e->next;
    }
    LinkEntry(head, entry, prev, e);
}

// Takes either directories and drives or everything that is not a directory, so a list showing
// both needs two searches.
bool AcceptEntry(const DosSearchRec& found) {
    if (DirectoriesOnly) return (found.Attr & (AttrDirectory | EntryDrive)) != 0;
    return (found.Attr & AttrDirectory) == 0;
}

void AddFoundEntry(const DosSearchRec& found, std::string_view directory) {
    if (ListOutOfMemory) return;
    // Checked before the filter, so even a find that would be refused can end the fill when memory
    // is short.
    if (MaxAvail() <= ListEntryHeapSize) {
        ListOutOfMemory = true;
        return;
    }
    if (!AcceptEntry(found)) return;
    ListBox& b = Filling();
    ListEntry* e = NewListEntry();
    if (!e) {
        ListOutOfMemory = true;
        return;
    }
    std::uint8_t attr = found.Attr;
    // Reduced to one plain value, because later code compares with ==: a hidden directory must
    // still equal EntryDirectory.
    if (attr & AttrDirectory)
        attr = EntryDirectory;
    else if (attr & EntryDrive)
        attr = EntryDrive;
    e->attribute = attr;
    // The texts are put together in the entry itself: this runs for every file a list finds.
    const std::string_view name = found.Name.View();
    auto prefixed = [&](char prefix) {
        e->text = std::string_view(&prefix, 1);
        e->text += name;
    };
    if (b.kind == SearchList) {
        if (attr == EntryDrive) {
            prefixed(DrivePrefix);
        } else if (directory.size() == 3) {
            // Marks a file in the drive's root, not a directory: the prefix sorts it ahead of
            // files further down, while its attribute stays that of a file.
            prefixed(DirectoryPrefix);
        } else {
            // The path below the drive's root and the name, as JoinPath makes it (a path's length).
            const std::string_view below =
                directory.size() > 3 ? directory.substr(3, PathString::Capacity) : std::string_view();
            // The drive and root are left out: FORMAT.COM found in C:\DOS is listed as
            // DOS\FORMAT.COM.
            e->text = below;
            if (!below.empty() && below.back() != '\\') e->text += '\\';
            e->text += name;
            e->text.Truncate(PathString::Capacity);
        }
    } else if (b.kind == PlainList) {
        e->text = directory;
    } else if (attr == EntryDirectory) {
        prefixed(DirectoryPrefix);
    } else if (attr == EntryDrive) {
        prefixed(DrivePrefix);
    } else {
        e->text = name;
    }
    e->mark = 0;
    // Counted at once, although the entry joins the slot's chain only in LinkFound.
    ++b.count;
    Found.push_back(e);
}

void FillListBox(int slot) {
    if (!ListBoxOpen(slot)) return;
    SetMouseCursor(BusyCursor);
    ListOutOfMemory = false;
    FillingListBox = static_cast<std::uint8_t>(slot);
    FreeListItems(slot);
    ListBox& b = ListBoxes[slot];
    Found.clear();
    bool directoryKind = false;
    switch (b.kind) {
        case TextViewer: LoadTextPage(slot, CountAllRows); break;
        case HelpList: LoadHelpTopic(slot, b.mask); break;
        case PlainList:
            DirectoriesOnly = false;
            // Empty texts make blank rows, one for each entry asked for.
            for (int i = 0; i < b.entryCount; ++i) AddOwnEntry("", EntryOwn);
            break;
        case ProgramList:
            DirectoriesOnly = true;
            AddDriveEntries();
            // Only directories pass in this search. The three file searches below refuse them, so
            // a directory named TOOLS.EXE is not listed twice.
            Find("*.*");
            DirectoriesOnly = false;
            Find("*.EXE");
            Find("*.COM");
            Find("*.BAT");
            if (b.withNewEntry) AddNewEntry();
            directoryKind = true;
            break;
        case SearchList:
            DirectoriesOnly = false;
            AddDriveEntries();
            // Without a mask the search looks for programs, one pass over the tree for each
            // extension.
            if (b.mask.empty()) {
                SearchFor("*.EXE");
                SearchFor("*.COM");
                SearchFor("*.BAT");
            } else {
                SearchFor(b.mask);
            }
            if (b.withNewEntry) AddNewEntry();
            directoryKind = true;
            break;
        case DirectoryList:
        case FileList:
            DirectoriesOnly = true;
            AddDriveEntries();
            Find("*.*");
            if (b.kind == FileList) {
                DirectoriesOnly = false;
                Find(b.mask);
                if (b.withNewEntry) AddNewEntry();
            }
            directoryKind = true;
            break;
        default: break;
    }
    if (directoryKind) FinishDirectoryList();
    DirectoriesOnly = false;
    // Linked even when memory ran out: the entries must belong to the slot before FreeListItems
    // can release them with it.
    LinkFound(slot);
    if (ListOutOfMemory) FreeListItems(slot);
    SetMouseCursor(ArrowCursor);
}

// Gets the full path by changing to the directory and asking DOS where it now is, so the current
// directory moves as a side effect. An empty or unreachable directory gives the root of the
// current drive: from C:\ZK that is C:\.
void ResolveDirectory(PathString& directory) {
    SetMouseCursor(BusyCursor);
    if (!directory.empty()) {
        if (DosChDir(directory) == 0) {
            if (DosGetCurDir(0, directory) != 0) directory.clear();
        } else {
            directory.clear();
        }
    }
    if (directory.empty()) {
        PathString current;
        DosGetCurDir(0, current);
        directory = current.View().substr(0, 3);
    }
    SetMouseCursor(ArrowCursor);
}

void UpdateListTitle(int slot) {
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    std::string title = JoinPath(b.path, b.mask).Str();
    if (b.kind == SearchList && b.count > 0) {
        // The number of files found: drive entries, directories and "< NEW >" are not files.
        std::int32_t n = 0;
        for (const ListEntry* e = b.head; e; e = e->next)
            if (e->attribute != EntryDrive && e->attribute != EntryDirectory &&
                !(e->attribute == EntryOwn && e->text == NewEntryText))
                ++n;
        title += n == 1 ? std::string(" (1 file)") : " (" + std::to_string(n) + " files)";
    }
    ListPart& bar = b.parts[TitleBar];
    // Whole characters that fit the bar: 200 pixels at 8 per character hold 25. The inner max
    // guards against dividing by a zero width.
    const int room = std::max(0, bar.w / std::max(1, CharWidth));
    if (static_cast<int>(title.size()) > room) title.resize(room);
    bar.caption = title;
    DrawListPart(slot, TitleBar, false);
}

void SelectDirectoryEntry(int slot, std::string_view fullPath) {
    if (!ListBoxOpen(slot)) return;
    ListBox& b = ListBoxes[slot];
    std::int32_t position = 0;
    for (const ListEntry* e = b.head; e; e = e->next) {
        ++position;
        // After going up from C:\A\B to C:\A, the entry B joins to the old path and is selected.
        // Without a match the selection stays as it was.
        if (e->attribute == EntryDirectory && JoinPath(b.path, e->text) == fullPath) {
            b.current = position - 1;
            // Scrolls just far enough to show the entry: with 10 rows from top 0, entry 14 gives
            // top 5.
            if (b.current > b.top + b.rows - 1) b.top = b.current - (b.rows - 1);
            if (b.current < b.top) b.top = b.current;
            return;
        }
    }
}

void ChangeListDirectory(int slot, ListEntry* entry) {
    if (!ListBoxOpen(slot) || !entry) return;
    ListBox& b = ListBoxes[slot];
    const PathString old = b.path;
    const PathString target = entry->text.View();  // the entry goes away with the refill
    // The entry's text is relative, so DOS must first stand in the box's own directory, which
    // other code may have left.
    bool ok = DosChDir(b.path) == 0;
    if (ok) ok = DosChDir(target) == 0;
    // If the target cannot be entered, the box's directory is tried again, and then the root of
    // the program's drive, or of C when that is unknown.
    if (!ok && DosChDir(b.path) != 0) {
        const char drive = ProgramDirectory.empty() ? 'C' : ProgramDirectory[0];
        DosChDir(std::string(1, drive) + ":\\");
    }
    if (b.kind == SearchList) DosChDir("\\");
    PathString current;
    // The path is read back from DOS rather than joined, which resolves the parent and root
    // entries.
    if (DosGetCurDir(0, current) == 0) b.path = current;
    FillListBox(slot);
    // Needs the refilled list, as do the title with its file count and the thumb; the interior is
    // drawn last, once the selection and scroll position are settled.
    SelectDirectoryEntry(slot, old);
    UpdateListTitle(slot);
    PlaceThumb(slot, true);
    DrawListPart(slot, Interior, true);
}

void ResetDirLists() {
    FillingListBox = 0;
    DirectoriesOnly = false;
    ListOutOfMemory = false;
}
