// The file manager: a list of drives, directories and files to browse as in the file chooser, in
// which files are marked with SHIFT+ENTER (SPACE marks or clears them all), and buttons that copy,
// move, rename and delete them, make a directory and show a text file. The list is read again
// after every command, so it always shows the disk as it is.
#include "overlay_services/file_manager.h"

#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "lists/dir_lists.h"
#include "lists/host_names.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/common/result_codes.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ovl {

namespace {

// The directory part of a full DOS path (C:\ for a file in a root).
std::string ParentOf(std::string_view full) {
    const std::size_t slash = full.rfind('\\');
    if (slash == std::string_view::npos) return std::string(full.substr(0, 2));
    if (slash <= 2) return std::string(full.substr(0, slash + 1));
    return std::string(full.substr(0, slash));
}

bool Exists(std::string_view path, std::uint8_t& attr) { return DosGetAttr(path, attr) == DosOk; }

// A name in a directory as one path, never cut to the 79 characters of a DOS path: a path too
// long is then refused by the DOS layer, where a cut one could name another file.
std::string PathOf(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + std::string(name);
}

// The same into a DOS path; DosPathNotFound when it does not fit.
int PathOf(std::string_view dir, std::string_view name, PathString& out) {
    const std::string path = PathOf(dir, name);
    if (path.size() > PathString::Capacity) return DosPathNotFound;
    out = path;
    return DosOk;
}

// The checks a copy and a move share: full paths of both, the source a file, the destination not
// the source, and an existing destination replaced only when asked and allowed.
int CheckTransfer(std::string_view from, std::string_view to, bool replace, PathString& src, PathString& dst,
                  std::uint8_t& srcAttr, bool& replacing) {
    int rc = DosFullPath(from, src);
    if (rc == DosOk) rc = DosFullPath(to, dst);
    if (rc != DosOk) return rc;
    rc = DosGetAttr(src.View(), srcAttr);
    if (rc != DosOk) return rc;
    if (srcAttr & AttrDirectory) return DosAccessDenied;
    if (SameFile(src.View(), dst.View())) return FileOpOntoItself;
    std::uint8_t dstAttr = 0;
    replacing = Exists(dst.View(), dstAttr);
    if (replacing) {
        if (dstAttr & AttrDirectory) return DosAccessDenied;
        if (!replace) return FileOpExists;
        // DOS does not write over a read-only file.
        if (dstAttr & AttrReadOnly) return DosAccessDenied;
    }
    return DosOk;
}

}  // namespace

bool SameFile(std::string_view a, std::string_view b) {
    PathString fa, fb;
    if (DosFullPath(a, fa) == DosOk && DosFullPath(b, fb) == DosOk && fa == fb) return true;
    return DosSameHostFile(a, b);
}

bool IsDirectory(std::string_view path) {
    std::uint8_t attr = 0;
    return Exists(path, attr) && (attr & AttrDirectory) != 0;
}

int ValidEntryName(std::string_view typed, PString<12>& name) {
    std::string text(typed);
    TrimSpaces(text);
    if (text.empty()) return ResultNoFileName;
    const std::string upper = UpperCase(text).Str();
    if (!IsValid83Name(upper)) return FileOpBadName;
    name = upper;
    return DosOk;
}

int TypedPath(std::string_view listDir, std::string_view typed, PathString& full) {
    std::string text(typed);
    TrimSpaces(text);
    if (text.empty()) return ResultNoFileName;
    if (text.find_first_of("*?") != std::string::npos) return FileOpBadName;
    std::string path;
    if (text.size() >= 2 && text[1] == ':')
        path = text;  // a drive of its own: "D:" alone is that drive's current directory
    else if (text[0] == '\\')
        path = std::string(listDir.substr(0, 2)) + text;
    else
        path = PathOf(listDir, text);
    return DosFullPath(path, full);
}

int ResolveDestination(std::string_view listDir, std::string_view typed, std::string_view sourceName,
                       PathString& dest) {
    PathString full;
    int rc = TypedPath(listDir, typed, full);
    if (rc != DosOk) return rc;
    if (!IsDirectory(full.View())) {
        dest = full;
        return DosOk;
    }
    return PathOf(full.View(), sourceName, dest);
}

int CopyFileTo(std::string_view from, std::string_view to, bool replace) {
    PathString src, dst;
    std::uint8_t attr = 0;
    bool replacing = false;
    int rc = CheckTransfer(from, to, replace, src, dst, attr, replacing);
    if (rc != DosOk) return rc;
    return DosCopyFile(src.View(), dst.View());
}

int MoveFileTo(std::string_view from, std::string_view to, bool replace) {
    PathString src, dst;
    std::uint8_t attr = 0;
    bool replacing = false;
    int rc = CheckTransfer(from, to, replace, src, dst, attr, replacing);
    if (rc != DosOk) return rc;
    if (!replacing && src.View().substr(0, 1) == dst.View().substr(0, 1)) {
        rc = DosRename(src.View(), dst.View());
        // One drive may span host file systems; then the file is copied as across drives.
        if (rc != DosNotSameDevice) return rc;
    }
    // Copied into place (an old file there keeps its host name), then the original deleted: a
    // read-only original is refused first, as it could not be deleted.
    if (attr & AttrReadOnly) return DosAccessDenied;
    rc = CopyFileTo(src.View(), dst.View(), replace);
    if (rc != DosOk) return rc;
    // Should the original resist deleting after all, both stay: nothing is lost.
    return DosDelete(src.View());
}

int RenameEntry(std::string_view path, std::string_view newName) {
    PString<12> name;
    int rc = ValidEntryName(newName, name);
    if (rc != DosOk) return rc;
    PathString full;
    rc = DosFullPath(path, full);
    if (rc != DosOk) return rc;
    std::uint8_t attr = 0;
    rc = DosGetAttr(full.View(), attr);
    if (rc != DosOk) return rc;
    PathString target;
    if ((rc = PathOf(ParentOf(full.View()), name.View(), target)) != DosOk) return rc;
    if (SameFile(full.View(), target.View())) return DosOk;
    if (Exists(target.View(), attr)) return FileOpExists;
    return DosRename(full.View(), target.View());
}

int DeleteEntry(std::string_view path) {
    std::uint8_t attr = 0;
    int rc = DosGetAttr(path, attr);
    if (rc != DosOk) return rc;
    if (attr & AttrDirectory) {
        DosSearchRec rec;
        rc = DosFindFirst(PathOf(path, "*.*"), AttrAnyFile, rec);
        while (rc == DosOk) {
            if (rec.Name != "." && rec.Name != "..") {
                DosFindClose(rec);
                return FileOpNotEmpty;
            }
            rc = DosFindNext(rec);
        }
        return DosRmDir(path);
    }
    if (attr & AttrReadOnly) return DosAccessDenied;
    return DosDelete(path);
}

int MakeDirectory(std::string_view dir, std::string_view name) {
    PString<12> valid;
    int rc = ValidEntryName(name, valid);
    if (rc != DosOk) return rc;
    PathString path;
    if ((rc = PathOf(dir, valid.View(), path)) != DosOk) return rc;
    std::uint8_t attr = 0;
    if (Exists(path.View(), attr)) return FileOpExists;
    return DosMkDir(path.View());
}

// ---- the dialog ----

namespace {

constexpr int ManagerCols = 60;
constexpr int ListCols = 30;
constexpr int SideCol = 34;    // the buttons' column
constexpr int SideWidth = 24;  // the cells right of the list
constexpr int ButtonCols = 11;

// One entry of the list as the dialog saw it when it ended.
struct Picked {
    std::string Text;
    std::uint8_t Attribute = 0;
    bool IsFile() const { return Attribute != EntryDirectory && Attribute != EntryDrive; }
    // A directory of its own (not the way up or to the root).
    bool IsSubdirectory() const { return Attribute == EntryDirectory && Text != ".." && Text != "\\"; }
};

// What the user left in the list: its directory, the entry under the cursor and the marked ones.
struct ListState {
    PathString Directory;
    Picked Cursor;
    std::int32_t CursorIndex = 0;
    std::vector<Picked> Marked;
};

ListState ReadList(int slot) {
    ListState s;
    PathString item;
    bool isNew = false;
    GetListSelection(slot, s.Directory, item, isNew);
    s.CursorIndex = ListBoxes[slot].current;
    if (const ListEntry* e = EntryAt(slot, s.CursorIndex); e && e->text.View() == item.View())
        s.Cursor = {item.Str(), e->attribute};
    for (const ListEntry* e = ListBoxes[slot].head; e; e = e->next)
        if (e->mark != 0 && e->attribute != EntryDrive) s.Marked.push_back({e->text.Str(), e->attribute});
    return s;
}

// The status text in lines that fit beside the list.
std::vector<std::string> StatusLines(const std::string& text, std::size_t width, std::size_t most) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < most) {
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size()) {
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return lines;
}

std::string FreeSpaceText(std::string_view dir) {
    std::int64_t bytes = 0;
    if (dir.empty() || DosDiskFree(dir[0], bytes) != DosOk) return {};
    const std::int64_t kb = bytes / 1024;
    const std::string amount = kb < 100000 ? std::to_string(kb) + " KB" : std::to_string(kb / 1024) + " MB";
    return "Drive " + std::string(1, dir[0]) + ": " + amount + " free";
}

// The free-space label of the dialog on screen: it follows the drive the list is browsing.
int FreeSpaceLabel = 0;

void FollowBrowsedDrive(int slot) {
    if (FreeSpaceLabel < 1 || FreeSpaceLabel > ControlCount || !ListBoxOpen(slot)) return;
    DialogControl& c = Controls[FreeSpaceLabel];
    const std::string text = FreeSpaceText(ListBoxes[slot].path.View());
    if (c.Text.View() == text) return;
    MouseHide();
    SetFillColor(SchemeColor(ClrDialogInterior));
    const int x = DialogRect.x + c.X, y = DialogRect.y + c.Y;
    Bar(x, y, x + SideWidth * CharWidth - 1, y + std::max<int>(c.Height, CharHeight) - 1);
    c.Text = text;
    c.Dirty = 1;
    DrawDialog(DialogStatusText.View(), false);  // only what changed
    MouseShow();
}

// The buttons of the dialog as it was built last.
struct ManagerControls {
    int list = 0, copy = 0, move = 0, rename = 0, remove = 0, newDir = 0, view = 0, done = 0, free = 0;
};

ManagerControls BuildManager(int rows, std::string_view dir, const std::string& status) {
    ManagerControls c;
    SetHelpTopic("FILES");
    BeginDialog(0, ManagerCols, rows);
    const bool tall = rows >= 28;
    const int first = tall ? 5 : 4, step = tall ? 4 : 3;
    const int left = SideCol, right = SideCol + ButtonCols + 2;
    AddControl({.Kind = Label, .Col = SideCol + (SideWidth - 12) / 2, .Row = 2, .Rows = 1, .Text = "File Manager"});
    c.copy = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = left,
                         .Row = first,
                         .Cols = ButtonCols,
                         .Rows = 2,
                         .Text = "Copy",
                         .HotKey = KeyAltC,
                         .HotLetter = 'C'});
    c.move = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = right,
                         .Row = first,
                         .Cols = ButtonCols,
                         .Rows = 2,
                         .Text = "Move",
                         .HotKey = KeyAltM,
                         .HotLetter = 'M'});
    c.rename = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = left,
                           .Row = first + step,
                           .Cols = ButtonCols,
                           .Rows = 2,
                           .Text = "Rename",
                           .HotKey = KeyAltR,
                           .HotLetter = 'R'});
    c.remove = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = right,
                           .Row = first + step,
                           .Cols = ButtonCols,
                           .Rows = 2,
                           .Text = "Delete",
                           .HotKey = KeyAltD,
                           .HotLetter = 'D'});
    c.newDir = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = left,
                           .Row = first + 2 * step,
                           .Cols = ButtonCols,
                           .Rows = 2,
                           .Text = "New Dir",
                           .HotKey = KeyAltN,
                           .HotLetter = 'N'});
    c.view = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = right,
                         .Row = first + 2 * step,
                         .Cols = ButtonCols,
                         .Rows = 2,
                         .Text = "View",
                         .HotKey = KeyAltV,
                         .HotLetter = 'V'});
    int row = first + 3 * step;
    for (const std::string& line : StatusLines(status, SideWidth, tall ? 4 : 2))
        AddControl({.Kind = Label, .Col = SideCol, .Row = row++, .Rows = 1, .Text = line});
    // The short dialog of a 200-line screen has no room for the free space.
    if (tall)
        c.free = AddControl({.Kind = Label, .Col = SideCol, .Row = rows - 7, .Rows = 1, .Text = FreeSpaceText(dir)});
    c.done = AddControl({.Kind = PushButton,
                         .Option = 1,
                         .Data = 15,
                         .Col = SideCol + (SideWidth - ButtonCols) / 2,
                         .Row = rows - 5,
                         .Cols = ButtonCols,
                         .Rows = 2,
                         .Text = "ESC=Done",
                         .HotKey = KeyEsc});
    c.list = AddControl({.Kind = ListFieldMulti,
                         .Col = 2,
                         .Row = 2,
                         .Cols = ListCols,
                         .Rows = rows - 4,
                         .Text = JoinPath(dir, "*.*").View(),
                         .State = 1});
    Controls[c.list].Height = static_cast<std::int16_t>(Controls[c.list].Height + 1);
    return c;
}

// Puts the marks back on the entries that still have them and the cursor on the entry named
// cursorName (else where it was), once the list has been read again.
void RestoreList(int slot, const std::set<std::string>& marks, const std::string& cursorName,
                 std::int32_t cursorIndex) {
    std::int32_t index = -1, i = 0;
    bool marked = false;
    for (ListEntry* e = ListBoxes[slot].head; e; e = e->next, ++i) {
        if (e->attribute == EntryDrive) continue;
        if (marks.count(e->text.Str())) {
            e->mark = 1;
            marked = true;
        }
        if (index < 0 && !cursorName.empty() && e->text == cursorName) index = i;
    }
    if (index < 0) index = std::min(cursorIndex, ListBoxes[slot].count - 1);
    if (index > 0) SelectListItem(slot, index);
    if (marked) DrawListPart(slot, Interior, false);
}

// A file shown in a viewer over the whole WorkArea until ESC (or "Done").
void ViewFile(std::string_view path) {
    DosHandle h = -1;
    int rc = DosOpen(path, DosOpenMode::Read, h);
    if (rc != DosOk) {
        ShowFileError(static_cast<std::int16_t>(rc), true);
        return;
    }
    DosClose(h);
    if (DialogShown) EndDialog();
    const std::uint8_t savedMode = BarMode;
    const PString<255> savedTitle = TitleText;
    SetHelpTopic("FILEVIEW");
    const std::string keys = "  PGUP PGDN HOME END=Scroll  ESC=Close";
    const std::string hint = std::string(path.substr(0, 80 - keys.size())) + keys;
    auto drawWindow = [&](bool animate) {
        MouseHide();
        if (animate) AnimateExplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
        DrawFrame(WorkArea.x - 1, WorkArea.y - 1, WorkArea.x + WorkArea.width + 1, WorkArea.y + WorkArea.height + 1,
                  SchemeColor(ClrViewerBackground), 0);
        BuildCommandBar(BarBanner, "");
        DrawTitleBar();
        DrawCommandBar();
        ShowHint(hint, true);
        MouseShow();
    };
    drawWindow(true);
    const std::uint8_t slot = OpenListBox(TextViewer, SchemeColor(ClrViewerBackground), SchemeColor(ClrViewerText),
                                          SchemeColor(ClrViewerScrollBar), 0, 0, 0, path, "", WorkArea.x - 1,
                                          WorkArea.y - 1, WorkArea.width + 2, WorkArea.height + 2, false, false);
    if (slot > 0) {
        std::uint8_t target = 0;
        for (;;) {
            const std::uint8_t kind = ReadInputEvent(false, target);
            if ((kind == EvKey && (KeyCode == KeyEsc || KeyCode == KeyAltD)) || (kind == EvCommand && target == 1))
                break;
            if (kind == EvKey && KeyCode == KeyF1) {
                ShowHelp("FILEVIEW");
                drawWindow(false);
                DrawListBox(slot, true);
            }
        }
        DrawCommand(1, true);
        Delay(50);
        CloseListBox(slot);
    } else {
        ShowMessage("Not enough memory to view the file.");
    }
    BuildCommandBar(savedMode, savedTitle.View());
    RepaintScreen();
    AnimateImplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
}

// The message of a result of the file operations: their own, or the file-error box.
void ShowFileOpError(int rc, std::string_view name) {
    const std::string n(name);
    switch (rc) {
        case FileOpOntoItself: ShowMessage("A file cannot be copied or moved onto itself."); break;
        case FileOpBadName: ShowMessage("Please give a DOS name: up to 8 characters, a dot and 3 more."); break;
        case FileOpNotEmpty: ShowMessage("The directory " + n + " is not empty."); break;
        case FileOpExists: ShowMessage(n + " exists already."); break;
        default: ShowFileError(static_cast<std::int16_t>(rc), false); break;
    }
}

std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Copy or Move of the files chosen; the files done lose their marks. Returns the status text,
// empty when nothing was done.
std::string TransferFiles(bool move, const ListState& s, const std::vector<Picked>& files,
                          std::set<std::string>& marks) {
    const std::string verb = move ? "Move" : "Copy";
    const std::string done = move ? "moved" : "copied";
    PString<80> answer = s.Directory;
    const std::string what = files.size() == 1 ? files[0].Text : Plural(files.size(), "file", "files");
    if (!AskText(verb + " " + what + " to:", answer)) return {};
    if (files.size() > 1) {
        PathString target;
        const int rc = TypedPath(s.Directory.View(), answer.View(), target);
        if (rc != DosOk) {
            ShowFileOpError(rc, answer.View());
            return {};
        }
        if (!IsDirectory(target.View())) {
            ShowMessage("Several files go into a directory: please name one that exists.");
            return {};
        }
    }
    std::size_t count = 0, skipped = 0;
    PathString lastDest;
    for (const Picked& f : files) {
        PathString dest;
        int rc = ResolveDestination(s.Directory.View(), answer.View(), f.Text, dest);
        const std::string from = PathOf(s.Directory.View(), f.Text);
        auto transfer = [&](bool replace) {
            return move ? MoveFileTo(from, dest.View(), replace) : CopyFileTo(from, dest.View(), replace);
        };
        if (rc == DosOk) rc = transfer(false);
        if (rc == FileOpExists)
            rc = AskYesNo(-1, f.Text + " is there already. Replace it?") ? transfer(true) : ResultDeclined;
        if (rc == ResultDeclined) {
            ++skipped;
            continue;
        }
        if (rc != DosOk) {
            ShowFileOpError(rc, f.Text);
            break;
        }
        ++count;
        lastDest = dest;
        marks.erase(f.Text);
    }
    if (count == 0) return skipped ? "Nothing " + done + "." : std::string();
    if (files.size() == 1) return files[0].Text + " " + done + " to " + lastDest.Str() + ".";
    return Plural(count, "file", "files") + " " + done + ".";
}

// What the file manager keeps from one showing of the dialog to the next.
struct ManagerState {
    PathString Directory;
    std::string Status;  // what the last command did
    std::set<std::string> Marks;
    std::string CursorName;
    std::int32_t CursorIndex = 0;
};

// ---- the commands: each acts on the list as the dialog left it ----

// The files a command acts on: the marked ones, else the one under the cursor.
std::vector<Picked> ChosenFiles(const ListState& s) {
    std::vector<Picked> files;
    for (const Picked& p : s.Marked)
        if (p.IsFile()) files.push_back(p);
    if (s.Marked.empty() && !s.Cursor.Text.empty() && s.Cursor.IsFile()) files.push_back(s.Cursor);
    return files;
}

void TransferCommand(bool move, const ListState& s, ManagerState& m) {
    const std::vector<Picked> files = ChosenFiles(s);
    if (files.empty() && !s.Marked.empty()) {
        ShowMessage("Only files can be copied or moved: please mark files.");
        return;
    }
    if (files.empty()) {
        ShowMessage("Please choose a file first (SHIFT+ENTER marks files).");
        return;
    }
    // The status tells what the last command did; a cancelled or failed one leaves it.
    if (std::string done = TransferFiles(move, s, files, m.Marks); !done.empty()) m.Status = done;
}

void CopyCommand(const ListState& s, ManagerState& m) { TransferCommand(false, s, m); }

void MoveCommand(const ListState& s, ManagerState& m) { TransferCommand(true, s, m); }

void DeleteCommand(const ListState& s, ManagerState& m) {
    std::vector<Picked> doomed;
    for (const Picked& p : s.Marked)
        if (p.IsFile() || p.IsSubdirectory()) doomed.push_back(p);
    if (doomed.empty() && (s.Cursor.IsFile() || s.Cursor.IsSubdirectory()) && !s.Cursor.Text.empty())
        doomed.push_back(s.Cursor);
    if (doomed.empty()) {
        ShowMessage("Please choose a file or directory first.");
        return;
    }
    const std::string question = doomed.size() > 1 ? "Delete the " + std::to_string(doomed.size()) + " marked entries?"
                                 : doomed[0].IsFile() ? "Delete " + doomed[0].Text + "?"
                                                      : "Remove the directory " + doomed[0].Text + "?";
    if (!AskYesNo(-1, question)) return;
    std::size_t count = 0;
    for (const Picked& p : doomed) {
        const int rc = DeleteEntry(PathOf(s.Directory.View(), p.Text));
        if (rc != DosOk) {
            ShowFileOpError(rc, p.Text);
            break;
        }
        ++count;
        m.Marks.erase(p.Text);
    }
    if (count > 0) m.Status = (doomed.size() == 1 ? doomed[0].Text : Plural(count, "entry", "entries")) + " deleted.";
}

// The name the user typed, as the error of a failed command names it: its DOS form when it is
// one.
std::string TypedName(const PString<80>& answer) {
    PString<12> name;
    return ValidEntryName(answer.View(), name) == DosOk ? name.Str() : answer.Str();
}

void RenameCommand(const ListState& s, ManagerState& m) {
    if (s.Cursor.Text.empty() || !(s.Cursor.IsFile() || s.Cursor.IsSubdirectory())) {
        ShowMessage("Please put the cursor on a file or directory first.");
        return;
    }
    PString<80> answer = s.Cursor.Text;
    if (!AskText("Rename " + s.Cursor.Text + " to:", answer)) return;
    const int rc = RenameEntry(PathOf(s.Directory.View(), s.Cursor.Text), answer.View());
    if (rc != DosOk) {
        ShowFileOpError(rc, TypedName(answer));
        return;
    }
    const std::string name = TypedName(answer);
    m.Status = s.Cursor.Text + " renamed to " + name + ".";
    m.Marks.erase(s.Cursor.Text);
    m.CursorName = name;
}

void NewDirCommand(const ListState& s, ManagerState& m) {
    PString<80> answer;
    if (!AskText("Name of the new directory:", answer)) return;
    const int rc = MakeDirectory(s.Directory.View(), answer.View());
    if (rc != DosOk) {
        ShowFileOpError(rc, TypedName(answer));
        return;
    }
    const std::string name = TypedName(answer);
    m.Status = "Directory " + name + " made.";
    m.CursorName = name;
}

void ViewCommand(const ListState& s, ManagerState&) {
    if (s.Cursor.Text.empty() || !s.Cursor.IsFile()) {
        ShowMessage("Please put the cursor on a file first.");
        return;
    }
    ViewFile(PathOf(s.Directory.View(), s.Cursor.Text));
}

using ManagerCommand = void (*)(const ListState& s, ManagerState& m);

// The command of the button a dialog ended with; nullptr for none.
ManagerCommand CommandOf(const ManagerControls& c, int result) {
    const std::pair<int, ManagerCommand> commands[] = {
        {c.copy, CopyCommand},     {c.move, MoveCommand},     {c.remove, DeleteCommand},
        {c.rename, RenameCommand}, {c.newDir, NewDirCommand}, {c.view, ViewCommand},
    };
    for (const auto& [button, command] : commands)
        if (result == button) return command;
    return nullptr;
}

}  // namespace

void FileManager() {
    // Its lists show hidden entries too (the host's dot files), which every other list leaves out.
    struct ShowHidden {
        ShowHidden() { ListsShowHidden = true; }
        ~ShowHidden() { ListsShowHidden = false; }
    } showHidden;
    // It opens in the current directory, and leaves the current directory where the user went,
    // as every directory list does.
    ManagerState m;
    DosGetCurDir(0, m.Directory);
    const int rows = WorkArea.height / std::max(1, CharHeight) > 28 ? 28 : 21;
    const std::string hint = std::string("Use ") + static_cast<char>(25) + "," + static_cast<char>(24) +
                             " and ENTER to browse, SHIFT+ENTER to mark a file, SPACE to mark all";
    ScreenRect frame{};
    for (;;) {
        // A message wider than this dialog would stay beside it: everything goes first.
        if (DialogShown && (RepaintRect.x < frame.x || RepaintRect.y < frame.y ||
                            RepaintRect.x + RepaintRect.width > frame.x + frame.width ||
                            RepaintRect.y + RepaintRect.height > frame.y + frame.height))
            EndDialog();
        const ManagerControls c = BuildManager(rows, m.Directory.View(), m.Status);
        if (!DialogShown) frame = RepaintRect;
        DrawDialog(hint, true);
        const int slot = Controls[c.list].Option;
        if (!ListBoxOpen(slot) || ListBoxes[slot].count < 1) {
            CloseListBox(slot);
            ShowMessage("Not enough memory to view directory.");
            break;
        }
        RestoreList(slot, m.Marks, m.CursorName, m.CursorIndex);
        FreeSpaceLabel = c.free;
        ListCursorMoved = FollowBrowsedDrive;
        const int result = RunDialog("", false);
        ListCursorMoved = nullptr;
        FreeSpaceLabel = 0;
        const ListState s = ReadList(slot);
        CloseListBox(slot);
        m.Directory = s.Directory;
        m.CursorName = s.Cursor.Text;
        m.CursorIndex = s.CursorIndex;
        m.Marks.clear();
        for (const Picked& p : s.Marked) m.Marks.insert(p.Text);
        if (result == 0 || result == c.done) break;
        if (ManagerCommand command = CommandOf(c, result)) command(s, m);
    }
    if (DialogShown) EndDialog();
}

}  // namespace ovl
