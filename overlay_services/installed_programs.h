// Menu items for the programs installed on the host: the item's command, directory and icon for
// a desktop entry, icons appended to both icon files, and a whole menu built from them, a page
// per main category.
#pragma once

#include "desktop/desktop_entry.h"
#include "desktop/icon_theme.h"
#include "desktop/picture_icon.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct MenuItem;

namespace ovl {

// What a Software item of an installed program holds.
struct ProgramFields {
    std::string Title;
    std::string Directory;  // DOS path: the entry's Path, else the home folder
    std::string Command;    // at most 70 characters: the command line, or a call of its batch file
    std::string BatchLine;  // not empty: the whole command line, for a batch file the Command calls
};

// The fields for an entry. Programs that start a window of their own (Terminal=false) get the
// "@" form and start beside the menu; terminal programs go through the run cycle. A command line
// that does not fit in the Command, or holds characters the menu would read as command variables
// or markers, goes into a batch file whose path the caller gives; so does a direct run that needs
// its own directory. False when the command line cannot be made.
bool FieldsOfProgram(const DesktopEntry& entry, const DesktopEnvironment& env, std::string_view batchPath,
                     ProgramFields& out);

// The text of the batch file that holds a program's command line (batch variables kept from
// expanding), with a change to its directory for direct runs.
std::string ProgramBatchText(const ProgramFields& fields, bool directRun);

// The stock icon for a program without a picture of its own: one for its finer desktop category
// (a terminal, a browser, a calculator, ...), else one for its main category, each only where the
// icon file holds it (older files hold fewer), else 0.
std::int16_t StockIconOf(const DesktopEntry& entry);

// The stock icon of a main category ("Office", "Games", ...) that the icon file holds, else 0.
std::int16_t CategoryIcon(std::string_view category);

// Takes the first free name ZKRUNnnn.BAT in the program directory: the file is created, empty and
// exclusively, so that another menu building items at the same moment can never take the same
// number (it goes on to the next). Its DOS path; "" when none is free or none can be made.
std::string ClaimProgramBatchPath();

// A claimed batch name, given up again (its empty file deleted) unless Kept is set.
struct ClaimedProgramBatch {
    std::string Path;
    bool Kept = false;
    ClaimedProgramBatch() = default;
    ClaimedProgramBatch(const ClaimedProgramBatch&) = delete;
    ClaimedProgramBatch& operator=(const ClaimedProgramBatch&) = delete;
    ~ClaimedProgramBatch();
};

// Appends icons to the icon files: the colour record to ZK_COLOR.DEF and the mono one to
// ZK_MONO.DEF under the same record number, whichever of the two is the open icon file (a
// shorter file is first filled up with copies of its record 0, so that numbers stay in step).
// The file that is not open is written when Finish is called. An icon that both files hold
// already under one number is not added again: its number is the result.
class IconAppender {
public:
    IconAppender();
    // The record number of the new icon, or -1 when it could not be written.
    std::int16_t Append(const PictureIcon& icon);
    // Writes over icon `number` (one the open file has) in the open file, and in the other one
    // too when both; false when it could not.
    bool Replace(std::int16_t number, const PictureIcon& icon, bool both);
    // Writes the other icon file; 0 or a DOS result code.
    int Finish();

private:
    bool openIsColour_ = true;
    std::string open_;  // the open file's records, kept in step with what is written to it
    std::string otherPath_;
    std::string other_;  // the other file's records, as they will be written
    bool otherChanged_ = false;
};

// The icon record number for a program's icon: the picture found by the icon theme rules made
// into a new record (once per picture file in one appender's life), else a stock icon of the
// program's category that the icon file holds, else 0.
std::int16_t IconForProgram(const DesktopEntry& entry, const IconThemeSearch& search, IconAppender& icons,
                            std::map<std::string, std::int16_t>& made);

// Builds the menu from the installed programs onto the empty pages from `firstPage` on: pages by
// main category in a fixed order of categories, the items in name order on the page's grid, a
// page continued on the next when full. Returns the number of items made; the caller saves.
// Each item made is noted in `made` with its desktop-file id, when given.
int BuildProgramPages(const std::vector<DesktopEntry>& programs, const DesktopEnvironment& env, int firstPage,
                      std::vector<std::pair<MenuItem*, std::string>>* made = nullptr);

// Fills the index page with a Page item for each page from firstPage to lastPage that holds an
// item (the index page itself left out), titled as that page, with its category's stock icon and
// the first free letter of the page's title as its speed key; it is titled "Programs".
// Returns the number of items made (as many as its grid holds).
int BuildIndexPage(int indexPage, int firstPage, int lastPage);

// The whole offer of an empty menu: build, save, show the first page, the index of the
// category pages that follow it.
void BuildMenuFromInstalledPrograms();

// A new Software item filled in from the installed program the user chooses in a list (name
// order, type to find): title, command, directory and icon. False when the user cancelled or
// none is installed. The batch file written for the item's command, if any, is named in
// batchWritten, so that the caller can take it back when the item is not kept.
bool FillFromInstalledProgram(MenuItem& item, std::string& batchWritten);

}  // namespace ovl
