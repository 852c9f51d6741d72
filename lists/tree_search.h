// Directory enumeration through find first / find next: FindFiles hands every entry of one
// directory that matches one file pattern to a callback; SearchTree does the same for a
// directory and every directory below it, depth first, the matches of a directory before any of
// its subdirectories, directories in the order the file system gives them.
#pragma once

#include "platform/common/pstring.h"
#include "platform/dos/dos.h"

#include <cstdint>
#include <string_view>

// Called once per entry with the directory it was found in (with its trailing backslash, empty
// when the file pattern named none).
using FoundCallback = void (*)(const DosSearchRec& found, std::string_view directory);

// error: 0 after at least one entry (the search ran to its end), else the DOS code of the failed
// find-first (2 or 18 nothing matched, 3 no such directory). A file pattern longer than 79
// characters names nothing: error 3, no callback.
void FindFiles(std::string_view filePattern, std::uint8_t attributes, FoundCallback callback, std::uint8_t& error);
// start is a directory ending in a backslash (C:\); mask at most 12 characters. Without 0x10 in
// attributes no subdirectory is entered; below the first level the descent uses every attribute.
// error: the outcome of the last search of the walk.
void SearchTree(std::string_view start, std::string_view mask, std::uint8_t attributes, FoundCallback callback,
                std::uint8_t& error);
// A directory entry other than "." and "..".
bool IsSubdirectory(const DosSearchRec& found);
// The callback with which SearchTree descends.
void WalkSubdirectory(const DosSearchRec& found, std::string_view directory);
