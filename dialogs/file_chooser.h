// The file chooser: a dialog with a list of drives, directories and the files that match a mask,
// a "Find" button that opens the filter dialog, and "ESC=Cancel". Directory changes happen inside
// the list; the chooser builds the dialog, reads the chosen entry and starts again after "Find".
#pragma once

#include "platform/common/pstring.h"

#include <string_view>

// True when a file (or the "< NEW >" entry) was chosen: dir and name then hold the file's
// directory and name, both empty for "< NEW >". mask is the mask the list showed last. The dialog
// stays on the screen; the caller calls EndDialog. dir also gives the directory to start in
// (empty: the current drive's root).
bool ChooseFile(std::string_view title, PathString& mask, PathString& dir, PathString& name, bool searchDrive,
                bool allowNew);
// The filter dialog: a new mask (upper-cased) and whether to search the entire drive. True when
// confirmed; both stay unchanged otherwise.
bool AskFilter(PathString& mask, bool& searchDrive);
