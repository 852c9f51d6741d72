// Paths, drives and small services of the menu program: text helpers on length-prefixed strings,
// DOS path joining and splitting, the menu's data directory, the drive list, one-byte key codes,
// the mouse speed and the password coding. Nothing here draws or reports an error; DOS errors
// only decide results.
#pragma once

#include "platform/common/pstring.h"
#include "platform/common/text.h"

#include <cstdint>
#include <string>
#include <string_view>

// The directory of the menu program (no trailing backslash except for a root such as C:\), set
// once at start-up; graphics drivers, fonts and the icon file are loaded from it.
extern PathString ProgramDirectory;

// ---- text helpers ----
// A copy with a..z replaced by A..Z (nothing else changes); at most 255 characters.
PString<255> UpperCase(std::string_view text);
// Removes the blanks (character 32 only) at the start, then at the end.
template <std::size_t N>
void TrimSpaces(PString<N>& text) {
    text = std::string(TrimmedView(text.View(), " "));
}
void TrimSpaces(std::string& text);
// True when the text holds "[" or "]" (a command line with a variable in it).
bool ContainsBrackets(std::string_view text);
// The keyless, reversible password coding: encoding upper-cases and maps the character c at
// position i (from 1) to (2c + i) mod 256; decoding maps d back to ((d - i) mod 256) div 2, which
// restores every character below 128 (codes from 128 up share their codes with c - 128). The
// text is cut to 12 characters; the result keeps its length.
PString<12> EncodePassword(std::string_view text, bool encode);

// ---- path helpers ----
// The directory and the name joined with one backslash (none added after a trailing one; "C:"
// gets one too, so C: and ZK.INF give C:\ZK.INF). An empty directory gives the name.
PathString JoinPath(std::string_view directory, std::string_view name);
// Splits a path into its directory (no trailing backslash beyond a root) and its name. A path
// that names an existing directory comes back whole as the directory with an empty name. Probes
// the directory with a change of directory; the current drive and its directory are restored,
// but a directory probed on another drive stays that drive's current directory, as under DOS.
void SplitPath(std::string_view path, PathString& directory, PathString& name);
// The path upper-cased with its extension replaced by the given one (appended as it is passed);
// a path without a directory is placed in ProgramDirectory.
PathString ForceExtension(std::string_view path, std::string_view extension);
// True when the name is not empty and the file opens for reading.
bool FileExists(std::string_view name);
// The directory of ZK.INF and ZK_APP.BAT: the ZK environment value (a relative one counted from
// ProgramDirectory, as FullPathFromProgramDirectory does), or ProgramDirectory when it is empty
// or unset.
PathString GetMenuDirectory();
// A file name as the full path it names from the program directory: a relative name is joined
// to ProgramDirectory, a root-based one (\X) gets its drive, one with a drive only ("D:X") that
// drive's current directory; a full path, a host path ("/...", "~...") and "" stay as they are.
// So a name the menu reads and writes keeps naming the same file whatever directory a dialog
// made current since.
PathString FullPathFromProgramDirectory(std::string_view name);
// The letters of the drives that exist, in order: A and B from the equipment word's floppy
// count, then every drive from C to Z that can be selected. Current drive and directory stay.
void ListDrives(PString<26>& drives);

// ---- keyboard and mouse ----
// Throws away every key that waits in the keyboard buffer.
void FlushKeyboard();
// Waits for a key: a character code, or 128 + the scan code of an extended key (F1 gives 187).
// Extended keys whose scan code is above 127 (Ctrl+PgUp) are ignored.
std::uint8_t ReadKeyCode();
// Whether the key ReadKeyCode gave last is a typed character (any code page 437 code, also one
// above 127), not an extended key.
bool LastKeyCodeIsCharacter();
// Sets the pointer speed from the settings' mouse speed: 0 slow, 1 normal, 2 fast; any other
// value changes nothing.
void SetMouseSpeed(std::uint8_t setting);
