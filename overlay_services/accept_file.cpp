// The directory chooser of a command variable written with "===": a list of drives and
// directories in which the user moves from directory to directory, a push button that takes the
// directory the list shows, and "ESC=Cancel". It looks and behaves like the file chooser, with a
// list of directories only.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "lists/list_box.h"
#include "menu/startup.h"
#include "platform/common/key_codes.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"

#include <algorithm>
#include <string>

namespace ovl {

namespace {

// The list field style that lists drives and directories only.
constexpr std::int16_t DirectoryStyle = 3;

// True when the directory exists and its entries can be read; it is then the current directory,
// and full its full path.
bool Listable(std::string_view dir, PathString& full) {
    if (dir.empty() || DosChDir(dir) != DosOk) return false;
    DosSearchRec rec;
    const int rc = DosFindFirst("*.*", 63, rec);
    if (rc == DosOk) DosFindClose(rec);
    return (rc == DosOk || rc == DosNoMoreFiles) && DosGetCurDir(0, full) == DosOk;
}

// Where the list starts: the given directory; when that does not exist or cannot be read, the
// root of its drive; failing that, the menu's own directory.
PathString StartDirectory(std::string_view given) {
    PathString dir(given), full;
    TrimSpaces(dir);
    if (Listable(dir.View(), full)) return full;
    if (dir.size() >= 2 && dir[1] == ':' && Listable(std::string(1, dir[0]) + ":\\", full)) return full;
    return ProgramDirectory;
}

}  // namespace

bool AcceptFileVariable(std::string_view prompt, std::string_view buttonLabel, std::uint8_t hotKey, PathString& text) {
    const int rows = WorkArea.height / std::max(1, CharHeight) > 28 ? 28 : 21;
    const std::string title(prompt.substr(0, 33));
    const int titleLength = static_cast<int>(title.size());
    int cols = std::max(titleLength + 35, 48);
    if (cols % 2 != 0) ++cols;
    const int c = 30 + (cols - 32) / 2;
    const char letter = LetterOfAltKey(hotKey);
    const char hotLetter = letter != 0 && buttonLabel.find(letter) != std::string_view::npos ? letter : 0;
    const std::string status = std::string("Use ") + static_cast<char>(25) + "," + static_cast<char>(24) +
                               ", PGUP, PGDN and ENTER to open a drive or directory, then " + std::string(buttonLabel);
    PathString listDir = StartDirectory(text.View());
    for (;;) {
        SetHelpTopic("CHOOSEDIR");
        BeginDialog(0, cols, rows);
        AddControl({.Kind = Label, .Col = c - titleLength / 2, .Row = 3, .Rows = 1, .Text = title});
        const std::uint8_t accept = AddControl({.Kind = PushButton,
                                                .Option = 1,
                                                .Data = 15,
                                                .Col = c - 6,
                                                .Row = 11,
                                                .Cols = 13,
                                                .Rows = 2,
                                                .Text = buttonLabel,
                                                .HotKey = hotKey,
                                                .HotLetter = hotLetter});
        AddControl({.Kind = PushButton,
                    .Option = 1,
                    .Data = 15,
                    .Col = c - 6,
                    .Row = 15,
                    .Cols = 13,
                    .Rows = 2,
                    .Text = "ESC=Cancel",
                    .HotKey = KeyEsc});
        const std::uint8_t list = AddControl({.Kind = ListField,
                                              .Style = DirectoryStyle,
                                              .Col = 2,
                                              .Row = 2,
                                              .Cols = 27,
                                              .Rows = rows - 4,
                                              .Text = listDir,
                                              .State = 1});
        Controls[list].Height = static_cast<std::int16_t>(Controls[list].Height + 1);
        DrawDialog(status, true);
        const int slot = Controls[list].Option;
        if (ListBoxOpen(slot) && ListBoxes[slot].count >= 1) {
            // Entering directories happens inside the list; only the two buttons end the dialog.
            // An entry chosen in the list (SHIFT+ENTER or SHIFT+click, which mark in other lists)
            // chooses nothing here: the dialog goes on.
            std::uint8_t result = RunDialog("", false);
            while (result == list) result = RunDialog("", false);
            PathString item;
            bool isNew = false;
            GetListSelection(slot, listDir, item, isNew);
            CloseListBox(slot);
            if (result != accept) return false;
            text = listDir;
            return true;
        }
        CloseListBox(slot);
        ShowMessage("Not enough memory to view directory.");
        if (listDir.size() <= 3) return false;
        listDir = std::string(1, listDir[0]) + ":\\";
    }
}

}  // namespace ovl
