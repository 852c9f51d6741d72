// A menu built from the installed programs keeps up with them: beside the menu file, a small file
// ties each item the import made to its desktop entry, by a hash of what the import wrote, and
// keeps a signature of the applications folders as they were. When the folders change, the user
// is offered an update: new programs go to their category pages, items whose entry is gone are
// removed. An item the user made, or changed since, has no tie and is never touched.
#pragma once

#include "desktop/desktop_entry.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MenuItem;

namespace ovl {

// The file beside the menu file: its name with the extension .XDG.
std::string ProgramTiesPath(std::string_view menuFile);

struct ProgramTies {
    std::uint64_t Signature = 0;                 // of the applications folders when last looked at
    std::map<std::uint64_t, std::string> Items;  // item hash -> desktop-file id
    std::set<std::string> Known;                 // every id seen installed when the menu was built or updated
};

// The hash of what makes an item the one the import wrote: its kind, title, directory and command.
std::uint64_t ProgramItemHash(const MenuItem& item);

// Reads the ties; false when there are none (the menu was not built, or the file is damaged).
bool ReadProgramTies(std::string_view menuFile, ProgramTies& ties);
// Writes them; 0 or a DOS result code.
int WriteProgramTies(std::string_view menuFile, const ProgramTies& ties);

// What an update would do.
struct ProgramChanges {
    std::vector<const DesktopEntry*> Added;  // installed, and no item was ever made for them
    std::vector<std::string> Removed;        // gone, and tied to items still on the menu as built
    std::vector<std::string> Forgotten;      // every known id that is no longer installed
    bool Empty() const { return Added.empty() && Removed.empty(); }
};
ProgramChanges ChangesSince(const ProgramTies& ties, const std::vector<DesktopEntry>& installed);

// Applies the changes to the menu in memory and to the ties: the items tied to removed ids are
// deleted (with the batch file the import wrote for them), new programs placed on the last page
// of their category with room, else on a new page (the index page "Programs", page 1, then
// gains its Page item). Returns the number of items added and removed; the caller saves.
int UpdateProgramPages(ProgramTies& ties, const ProgramChanges& changes, const DesktopEnvironment& env);

// The ties of a build: the items it made with their ids, every installed id as known, the
// folders' signature.
ProgramTies TiesOfBuild(const std::vector<std::pair<MenuItem*, std::string>>& made,
                        const std::vector<DesktopEntry>& installed, const DesktopEnvironment& env);

// At start: when the menu was built from the installed programs and the applications folders
// changed since, what changed is shown and the update offered. Cheap when nothing changed: the
// folders are listed, no desktop file is read.
void OfferProgramUpdate();
// The same offer, asked also when the folders' signature is unchanged (MODIFY's "Installed...").
// True when the menu was changed.
bool OfferProgramUpdateNow();

}  // namespace ovl
