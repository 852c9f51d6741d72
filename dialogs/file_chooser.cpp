/*
 * Alternates between a list dialog and a filter dialog that share one control table. ChooseFile
 * builds its controls, draws them, runs the dialog and acts on the index it ends with: the list
 * yields a choice, Find calls AskFilter and goes round again, and anything else ends without a
 * choice. Because AskFilter begins a dialog of its own, every round builds the table afresh; mask,
 * searchDrive and listDir carry the state across.
 */
#include "dialogs/file_chooser.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "lists/list_box.h"
#include "menu/startup.h"
#include "screen/paths.h"

#include <algorithm>
#include <string>

bool AskFilter(PathString& mask, bool& searchDrive) {
    SetHelpTopic("FILTER");
    // Focus 2 is the index of the edit field, the second control added. Inserting a control ahead
    // of it shifts both this number and the 4 tested after RunDialog.
    BeginDialog(2, 34, 16);
    AddControl({.Kind = Label, .Col = 2, .Row = 3, .Rows = 2, .Text = "Directory Mask:"});
    const std::uint8_t field = AddControl({.Kind = EditField,
                                           .Option = 1,
                                           .Data = 15,
                                           .Style = AnyText,
                                           .Col = 18,
                                           .Row = 3,
                                           .Cols = 14,
                                           .Rows = 2,
                                           .Text = mask,
                                           .HotKey = KeyEnter});
    const std::uint8_t check = AddControl({.Kind = CheckBox,
                                           .Col = 6,
                                           .Row = 7,
                                           .Cols = 22,
                                           .Rows = 2,
                                           .Text = "Search entire drive",
                                           .State = searchDrive ? 1 : 0,
                                           .HotKey = KeyAltS,
                                           .HotLetter = 'S'});
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = 5,
                .Row = 12,
                .Cols = 11,
                .Rows = 2,
                .Text = "ENTER=Ok",
                .HotKey = KeyEnter});
    AddControl({.Kind = PushButton,
                .Option = 1,
                .Data = 15,
                .Col = 18,
                .Row = 12,
                .Cols = 11,
                .Rows = 2,
                .Text = "ESC=Cancel",
                .HotKey = KeyEsc});
    // The result is the index of the control that ended the dialog, not its Option: label 1, field
    // 2, check box 3, so "ENTER=Ok" is 4. Returning before the assignments keeps the caller's
    // values on cancel.
    if (RunDialog("Enter a mask or filename to search for (ie: *.*, *.DOC or MEMO.TXT)", true) != 4) return false;
    mask = UpperCase(Controls[field].Text);
    searchDrive = Controls[check].State != 0;
    return true;
}

bool ChooseFile(std::string_view title, PathString& mask, PathString& dir, PathString& name, bool searchDrive,
                bool allowNew) {
    // The max avoids dividing by a CharHeight of 0. With 16-pixel characters, a height of 480
    // gives 30 and so 28 rows; 400 gives 25 and so 21.
    const int rows = WorkArea.height / std::max(1, CharHeight) > 28 ? 28 : 21;
    // A DOS 8.3 name has at most 8 + 1 + 3 = 12 characters, so a longer mask is replaced.
    if (mask.size() > 12) mask = "*.*";
    const std::string shownTitle(title.substr(0, 33));
    PathString listDir = dir;
    bool chosen = false;
    std::uint8_t result = 0;
    std::uint8_t findButton = 0;
    const std::string status = std::string("Use ") + static_cast<char>(25) + "," + static_cast<char>(24) +
                               ", PGUP, PGDN and ENTER to select a drive, directory, and filename";
    const int titleLength = static_cast<int>(shownTitle.size());
    do {
        chosen = false;
        int cols, offset;
        if (searchDrive) {
            cols = std::max(titleLength + 45, 58);
            // A drive search starts at the root, so just the letter is kept: "D:\DOCS" becomes
            // "D:\". Without a directory the letter comes from ProgramDirectory, else it is C.
            char letter = listDir.empty() ? (ProgramDirectory.empty() ? 'C' : ProgramDirectory[0]) : listDir[0];
            listDir = std::string(1, letter) + ":\\";
            offset = 35;
        } else {
            cols = std::max(titleLength + 35, 48);
            offset = 30;
        }
        if (cols % 2 != 0) ++cols;
        SetHelpTopic("LISTFILES");
        BeginDialog(0, cols, rows);
        // Middle column of the space right of the list, shared by title and buttons. A
        // 20-character title without drive search gives 55 columns, rounded up to 56, so c = 30 +
        // 12 = 42 and the title starts at 32, clear of the list ending at 29.
        const int c = offset + (cols - 32) / 2;
        AddControl({.Kind = Label, .Col = c - titleLength / 2, .Row = 3, .Rows = 1, .Text = shownTitle});
        findButton = AddControl({.Kind = PushButton,
                                 .Option = 1,
                                 .Data = 15,
                                 .Col = c - 6,
                                 .Row = 11,
                                 .Cols = 13,
                                 .Rows = 2,
                                 .Text = "Find",
                                 .HotKey = KeyAltF,
                                 .HotLetter = 'F'});
        AddControl({.Kind = PushButton,
                    .Option = 1,
                    .Data = 15,
                    .Col = c - 6,
                    .Row = 15,
                    .Cols = 13,
                    .Rows = 2,
                    .Text = "ESC=Cancel",
                    .HotKey = KeyEsc});
        const std::uint8_t list = AddControl({.Kind = allowNew ? ListFieldWithNew : ListField,
                                              .Data = searchDrive ? 1 : 0,
                                              .Col = 2,
                                              .Row = 2,
                                              .Cols = searchDrive ? 37 : 27,
                                              .Rows = rows - 4,
                                              .Text = JoinPath(listDir, mask),
                                              .State = 1});
        Controls[list].Height = static_cast<std::int16_t>(Controls[list].Height + 1);
        DrawDialog(status, true);
        // Option was left at 0 when the list was added; it is read as the list box slot only after
        // DrawDialog.
        const int slot = Controls[list].Option;
        if (ListBoxOpen(slot) && ListBoxes[slot].count >= 1) {
            result = RunDialog("", false);
            PathString item;
            bool isNew = false;
            // Must precede CloseListBox, which gives up the slot. It runs for Find as well, since
            // listDir is where the next round starts.
            GetListSelection(slot, listDir, item, isNew);
            CloseListBox(slot);
            if (result == list) {
                if (isNew) {
                    dir.clear();
                    name.clear();
                } else if (searchDrive) {
                    // In a drive search the item can carry a path of its own, so it is split and
                    // its directory part is appended to the drive's root.
                    PathString below;
                    SplitPath(item, below, name);
                    dir = std::string(1, listDir.empty() ? 'C' : listDir[0]) + ":\\" + below.Str();
                } else {
                    dir = listDir;
                    name = item;
                }
                chosen = true;
            } else if (result == findButton) {
                AskFilter(mask, searchDrive);
            }
        } else {
            CloseListBox(slot);
            ShowMessage("Not enough memory to view directory.");
            // Retries with less to list: first without the drive search, then from the root, then
            // not at all. "C:\DOCS" is longer than 3 characters and falls back to "C:\"; if that
            // fails too, result 0 ends the loop. Setting result to findButton repeats the loop
            // without opening the filter dialog.
            if (searchDrive) {
                searchDrive = false;
                result = findButton;
            } else if (listDir.size() > 3) {
                listDir = std::string(1, listDir[0]) + ":\\";
                dir = listDir;
                result = findButton;
            } else {
                result = 0;
            }
        }
    } while (result == findButton && findButton != 0);
    return chosen;
}
