/*
 * Runs a dialog with a directory list over and over until the user picks an entry or cancels. Each
 * pass builds the controls anew, draws them, lets RunDialog handle input, then reads the selection
 * and closes the list box. Results are told apart by comparing RunDialog's answer with the indices
 * AddControl returned. "Find" passes through the filter dialog and leads to another pass with the
 * mask and drive setting it left.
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
    // The focus argument 2 is the index of the edit field, so that field must stay the second
    // control added.
    BeginDialog(2, 34, 16);
    AddControl(Label, 0, 0, 0, 2, 3, 0, 2, "Directory Mask:", 0, 0, 0);
    const std::uint8_t field = AddControl(EditField, 1, 15, AnyText, 18, 3, 14, 2, mask, 0, KeyEnter, 0);
    const std::uint8_t check = AddControl(CheckBox, 0, 0, 0, 6, 7, 22, 2, "Search entire drive", searchDrive ? 1 : 0,
                                          KeyAltS, 'S');
    AddControl(PushButton, 2, 15, 0, 5, 12, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    AddControl(PushButton, 1, 15, 0, 18, 12, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    // Controls count from 1: label 1, field 2, check box 3, "ENTER=Ok" 4. Adding a control ahead
    // of that button changes the number to test.
    if (RunDialog("Enter a mask or filename to search for (ie: *.*, *.DOC or MEMO.TXT)", true) != 4) return false;
    mask = UpperCase(Controls[field].Text);
    searchDrive = Controls[check].State != 0;
    return true;
}

bool ChooseFile(std::string_view title, PathString& mask, PathString& dir, PathString& name, bool searchDrive,
                bool allowNew) {
    // The taller dialog needs more than 28 text rows: 464 pixels at 16 per character give 29 and
    // so 28 rows, 448 give 28 and so 21.
    const int rows = WorkArea.height / std::max(1, CharHeight) > 28 ? 28 : 21;
    if (mask.size() > 12) mask = "*.*";
    // At most 33 characters keep the widest layout at 33 + 45 = 78 columns.
    const std::string shownTitle(title.substr(0, 33));
    PathString listDir = dir;
    bool chosen = false;
    std::uint8_t result = 0;
    // Zero until a pass adds the button; the loop condition tests for that, so a zero result
    // cannot count as "Find".
    std::uint8_t findButton = 0;
    const std::string status = std::string("Use ") + static_cast<char>(25) + "," + static_cast<char>(24) +
                               ", PGUP, PGDN and ENTER to select a drive, directory, and filename";
    const int titleLength = static_cast<int>(shownTitle.size());
    do {
        chosen = false;
        int cols, offset;
        if (searchDrive) {
            cols = std::max(titleLength + 45, 58);
            char letter = listDir.empty() ? (ProgramDirectory.empty() ? 'C' : ProgramDirectory[0]) : listDir[0];
            listDir = std::string(1, letter) + ":\\";
            offset = 35;
        } else {
            cols = std::max(titleLength + 35, 48);
            offset = 30;
        }
        // An even width lets the halving below come out exact: a 14-character title in a drive
        // search gives 59, rounded to 60, and a centre column of 35 + 14 = 49.
        if (cols % 2 != 0) ++cols;
        SetHelpTopic("LISTFILES");
        BeginDialog(0, cols, rows);
        const int c = offset + (cols - 32) / 2;
        AddControl(Label, 0, 0, 0, c - titleLength / 2, 3, 0, 1, shownTitle, 0, 0, 0);
        findButton = AddControl(PushButton, 1, 15, 0, c - 6, 11, 13, 2, "Find", 0, KeyAltF, 'F');
        AddControl(PushButton, 1, 15, 0, c - 6, 15, 13, 2, "ESC=Cancel", 0, KeyEsc, 0);
        const std::uint8_t list = AddControl(allowNew ? ListFieldWithNew : ListField, 0, searchDrive ? 1 : 0, 0, 2, 2,
                                             searchDrive ? 37 : 27, rows - 4, JoinPath(listDir, mask), 1, 0, 0);
        Controls[list].Height = static_cast<std::int16_t>(Controls[list].Height + 1);
        DrawDialog(status, true);
        const int slot = Controls[list].Option;
        if (ListBoxOpen(slot) && ListBoxes[slot].count >= 1) {
            result = RunDialog("", false);
            PathString item;
            bool isNew = false;
            // Read before the box is closed, and on every result, because "Find" goes on from
            // listDir too.
            GetListSelection(slot, listDir, item, isNew);
            CloseListBox(slot);
            if (result == list) {
                if (isNew) {
                    dir.clear();
                    name.clear();
                } else if (searchDrive) {
                    PathString below;
                    SplitPath(item, below, name);
                    dir = std::string(1, listDir.empty() ? 'C' : listDir[0]) + ":\\" + below.Str();
                } else {
                    dir = listDir;
                    name = item;
                }
                chosen = true;
            } else if (result == findButton) {
                // The answer can be ignored: a cancelled filter changes nothing, and the same list
                // is built again.
                AskFilter(mask, searchDrive);
            }
        } else {
            CloseListBox(slot);
            ShowMessage("Not enough memory to view directory.");
            // Each failure falls back one step and borrows the "Find" result to force another
            // pass: first without the drive search, then from a directory such as C:\DOCS to C:\.
            // A failure at the root ends the loop with nothing chosen.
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
