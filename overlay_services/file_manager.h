// The file manager's work on files and directories, apart from its dialog. Every routine takes
// DOS paths, goes through the DOS layer, and returns 0 or a result code; one that fails leaves the
// disk as it found it: no half-copied file, no file lost on the way.
#pragma once

#include "platform/common/pstring.h"

#include <string_view>

namespace ovl {

// Results besides the DOS codes, each with a message of its own in the dialog.
constexpr int FileOpExists = 80;      // the destination exists (DOS "file exists"); ask before replacing it
constexpr int FileOpOntoItself = -2;  // source and destination are the same file
constexpr int FileOpBadName = -3;     // not a DOS name (8 characters, a dot and 3), or a wildcard
constexpr int FileOpNotEmpty = -4;    // a directory that still holds entries

// True when two DOS paths name the same file, also under two drives mapped onto one host folder.
bool SameFile(std::string_view a, std::string_view b);
// A name typed for a new entry in the same directory: trimmed and upper-cased into name.
// ResultNoFileName when nothing was typed, FileOpBadName when it is no 8.3 name (a path, a
// wildcard, too long).
int ValidEntryName(std::string_view typed, PString<12>& name);
// The full DOS path of a path typed while the list showed listDir: a relative path is read from
// listDir, one from the root ("\DOC") on listDir's drive. ResultNoFileName when empty,
// FileOpBadName with a wildcard.
int TypedPath(std::string_view listDir, std::string_view typed, PathString& full);
// Where a file named sourceName goes when the user typed the destination typed while the list
// showed listDir, read as TypedPath reads it; an existing directory receives the file
// under its own name; anything else names the new file. dest is a full DOS path.
int ResolveDestination(std::string_view listDir, std::string_view typed, std::string_view sourceName, PathString& dest);
// True when the path names an existing directory.
bool IsDirectory(std::string_view path);

// Copies a file. An existing destination is FileOpExists unless replace is set; a read-only one
// or a directory is refused. The copy is written beside the destination under a name of its own
// and put in place only when complete, keeping the file's date and time; a file it replaces
// keeps its host name and permission bits (DosCopyFile).
int CopyFileTo(std::string_view from, std::string_view to, bool replace);
// Moves a file: renamed on its drive, else copied and the original deleted (a read-only original
// is refused before anything is copied, as it could not be deleted).
int MoveFileTo(std::string_view from, std::string_view to, bool replace);
// Gives a file or directory a new name in its directory.
int RenameEntry(std::string_view path, std::string_view newName);
// Deletes a file, or removes an empty directory.
int DeleteEntry(std::string_view path);
// Makes the directory name in dir.
int MakeDirectory(std::string_view dir, std::string_view name);

}  // namespace ovl
