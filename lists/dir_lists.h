// Filling list boxes: drive entries, subdirectories, files found by mask or by a search of the
// whole drive, the "< NEW >" entry and the empty entries of a plain list, always in the order
// new entry, drives, directories, files; the title with directory, mask and the number of files
// a search found; and moving a list into another directory or drive.
#pragma once

#include "lists/list_box.h"
#include "platform/dos/dos.h"

#include <cstdint>
#include <string_view>

// Module state of a fill.
extern std::uint8_t FillingListBox;
extern bool DirectoriesOnly;
extern bool ListOutOfMemory;
// Whether the lists show hidden entries (host names that start with "."): off, as DOS lists did,
// except where the file manager turns it on.
extern bool ListsShowHidden;

// Rebuilds the slot's contents from its kind, path, mask, entryCount and withNewEntry. A list
// that ran short of memory comes out empty.
void FillListBox(int slot);
// Makes a directory absolute (changing the current drive and directory to it); a directory that
// cannot be entered, or an empty one, gives the root of the current drive.
void ResolveDirectory(PathString& directory);
void UpdateListTitle(int slot);
void SelectDirectoryEntry(int slot, std::string_view fullPath);
void ChangeListDirectory(int slot, ListEntry* entry);
// The per-entry callback of the fills.
void AddFoundEntry(const DosSearchRec& found, std::string_view directory);
bool AcceptEntry(const DosSearchRec& found);
// Inserts an entry after every entry whose text is not greater (texts compare by character code).
void InsertSorted(ListEntry*& head, ListEntry* entry);
// Text order of the lists: by character code, a proper beginning before the longer text.
bool ListTextLess(std::string_view a, std::string_view b);

// Back to the start-up state: no list being filled, files and directories alike, memory not out.
void ResetDirLists();
