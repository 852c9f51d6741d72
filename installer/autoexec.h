// The last question of the installer: whether the menu shall start when the computer starts.
// On Yes the lines that put the menu directory on the search path, enter it and run ZK are added
// to C:\AUTOEXEC.BAT, or that file is made with them.
#pragma once

#include <string>
#include <string_view>

constexpr std::string_view AutoexecPath = "C:\\AUTOEXEC.BAT";

// Asks, and on Yes updates C:\AUTOEXEC.BAT for DestinationDir (which must end with a backslash).
// Esc sets InstallAborted. A failure shows "Unable to modify AUTOEXEC.BAT!" and leaves the file
// as it was; the installation still counts as successful.
void UpdateAutoexec();

// The block added to an existing file, for the destination without its trailing backslash (a
// root keeps it). Lines end with CR LF; the first line is empty, which also ends an unterminated
// last line of the file.
std::string AutoexecAddedLines(std::string_view destination);
// The whole text of a new file, for the destination with its trailing backslash.
std::string AutoexecNewFile(std::string_view destination);
// The existing text with the block appended: an end-of-file mark (character 26) within its last
// 128 bytes is where the block starts; everything from the mark on goes.
std::string AppendToBatchText(std::string_view existing, std::string_view block);
// The destination as the PATH and CD lines of an existing file name it: a trailing backslash
// removed when the text is longer than 3 characters (C:\ZK\ gives C:\ZK, C:\ stays).
std::string WithoutTrailingBackslash(std::string_view destination);
