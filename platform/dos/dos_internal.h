// Pieces of the DOS stand-in shared by its source files: the 8.3 name rules and the listing of a
// host directory as DOS entries. Not for use outside platform/dos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/dos/dos.h"

namespace dosimpl {

// A character that may stand in an 8.3 name part (upper-case letters, digits and the DOS
// punctuation set). Bytes from 128 up are refused: host names are UTF-8, and their bytes would
// show as unrelated code page 437 characters.
bool Is83Char(unsigned char c);

// Upper-cases a..z only.
std::string UpperAscii(std::string_view text);

// The name a DOS program means when it types a component: upper-cased, name part cut to 8 and
// extension cut to 3 characters, a trailing dot dropped. "" when it cannot be an 8.3 name at all
// (empty name part, two dots, an illegal character).
std::string Truncate83(std::string_view component);

// One entry of a host directory as DOS sees it.
struct DirEntry {
    std::string HostName;   // the name on the host
    std::string DosName;    // its 8.3 name or alias
    bool IsDir = false;
    std::uint8_t Attr = 0;
    std::uint32_t Time = 0;
    std::int32_t Size = 0;
};

// Lists a host directory: regular files and directories only (symbolic links followed; devices,
// pipes, sockets and broken links left out), each with its DOS name. Aliases are chosen from the
// listing sorted by host name, so the same directory always gives the same names. The result is
// sorted by DOS name. False when the directory cannot be read (errno set).
// Without details only HostName, DosName and IsDir are filled (no stat of every entry where the
// directory tells the kind).
bool ListHostDirectory(const std::string& hostDir, std::vector<DirEntry>& out, bool details = true);

// The names of a host directory (a listing without details), kept while the directory is
// unchanged. A listing is only kept when the directory's modification time lies well before the
// moment it was read, so that a change within the same timestamp tick is never missed. The
// pointer stays valid until the next call; nullptr when the directory cannot be read.
const std::vector<DirEntry>* DirectoryNames(const std::string& hostDir);

// Fills Attr, Time, Size and IsDir of an entry from its host path; false when it is gone or is
// neither a regular file nor a directory.
bool FillDetails(const std::string& hostPath, DirEntry& entry);

// The DOS attributes and packed time of a host entry.
std::uint8_t AttributesOf(const std::string& hostPath, std::string_view hostName, const struct stat& st);
std::uint32_t PackDosTime(std::int64_t unixTime);

// ---- the handle table (platform/dos/dos.cpp) ----
// True while the read-only fault refuses every create and write.
bool CreatesRefused();
// Opens a host file that must be a regular file (open's flags); a DOS result.
int OpenRegularHost(const std::string& host, int flags, int& fd);
// Gives an open host file a read/write DOS handle; with no handle free the file is closed and
// the result is DosTooManyFiles.
int AdoptHostFile(int fd, std::string hostPath, DosHandle& out);

}  // namespace dosimpl
