// Pieces of the DOS stand-in shared by its source files: the drive table, DOS path parsing and
// resolution to the host, the fault-injection checks, the 8.3 name rules and the listing of a host
// directory as DOS entries. Not for use outside platform/dos.
//
// The sources: dos_paths.cpp (drives, DOS and host paths, directories), dos_files.cpp (the handle
// table, whole-file operations, fault injection), dos_find.cpp (attributes, find first/next),
// dos_env.cpp (the environment), dos_names.cpp (8.3 names, directory listings), dos_hostmode.cpp
// (files under their host names) and dos_command.cpp (host command lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "platform/dos/dos.h"

namespace dosimpl {

// A character that may stand in an 8.3 name part: upper-case letters, digits, the DOS
// punctuation set, and the code page 437 characters from 128 up but the small letters that have
// a capital and the blank FFh (DOS names are code page 437; a host name's UTF-8 reaches them only
// through DosFormOf).
bool Is83Char(unsigned char c);

// Upper-cases a..z only.
std::string UpperAscii(std::string_view text);
// A DOS text (code page 437) upper-cased as DOS does: a..z and the accented small letters whose
// capital the code page has (u-umlaut 81h gives 9Ah).
std::string UpperDos(std::string_view text);
// A host name (UTF-8) in code page 437, upper-cased as DOS does ("Menü" gives "MEN" + 9Ah); ""
// when one of its characters has no code page form, or it is no UTF-8.
std::string DosFormOf(std::string_view hostName);
// A DOS name (code page 437) as the host name it stands for, in UTF-8.
std::string HostFormOf(std::string_view dosName);

// The name a DOS program means when it types a component: upper-cased, name part cut to 8 and
// extension cut to 3 characters, a trailing dot dropped. "" when it cannot be an 8.3 name at all
// (empty name part, two dots, an illegal character).
std::string Truncate83(std::string_view component);

// An 8.3 wildcard pattern in its 11-character form, made once for a whole search (Match83 with
// the pattern given each time).
class Mask83 {
public:
    explicit Mask83(std::string_view pattern);
    bool Matches(std::string_view name) const;

private:
    char Form[11];
    bool All = false;  // every character "?": every name matches
};

// One entry of a host directory as DOS sees it.
struct DirEntry {
    std::string HostName;  // the name on the host
    std::string DosName;   // its 8.3 name or alias
    bool IsDir = false;
    std::uint8_t Attr = 0;
    std::uint32_t Time = 0;
    std::int32_t Size = 0;
    bool Checked = true;     // false: reported new, its kind not looked at yet
    std::int64_t Born = -1;  // when it was made (ns), where known; -1 not looked at
};

// Lists a host directory: regular files and directories only (symbolic links followed; devices,
// pipes, sockets and broken links left out), each with its DOS name (AssignDosNames). The result is
// sorted by DOS name. False when the directory cannot be read (errno set).
// Without details only HostName, DosName and IsDir are filled (no stat of every entry where the
// directory tells the kind).
bool ListHostDirectory(const std::string& hostDir, std::vector<DirEntry>& out, bool details = true);

// Gives every entry its DOS name (DosName; empty for a name of dots only): the upper-cased host
// name where that is an 8.3 name (the first in byte order of names that differ only in case),
// else an alias. An alias once given stays its name's for as long as the name is there: it is
// kept in the directory's alias table in the user's state folder ($XDG_STATE_HOME/iconara/aliases,
// one file per directory, by device and inode) and taken from there by every later listing, in
// this program and the next. A new alias is NAME~N.EXT with the lowest N still free, names that
// compete for the same aliases taking them in the order they were made; new ones are given and
// kept under a lock of the table, so two programs giving them at once agree. Without a usable
// state folder the alias is NAME~XYZ.EXT made from a hash of the host name, the same however the
// directory changes.
void AssignDosNames(const std::string& hostDir, std::vector<DirEntry>& entries);
// The file of a host directory's alias table; "" without a state folder or a directory.
std::string AliasTablePath(const std::string& hostDir);

// The names of one host directory (HostName, DosName and IsDir of each entry), looked up by host
// name, by host name without regard to case, or by DOS name.
class DirNames {
public:
    std::string HostDir;

    // Reads the directory afresh; false when it cannot be read (errno set).
    bool Read(const std::string& hostDir);
    void Add(DirEntry entry);  // a new or changed entry
    void Remove(const std::string& hostName);
    // The entry of exactly this host name, or nullptr.
    const DirEntry* Host(const std::string& hostName);
    // The entry of this host name, else of the first host name in byte order that equals it
    // without regard to case.
    const DirEntry* HostNoCase(std::string_view name);
    // The entry whose DOS name (8.3 name or alias, upper case) this is.
    const DirEntry* Dos(const std::string& dosName);
    // The DOS name of a host entry; "" when there is none.
    std::string DosNameOf(const std::string& hostName);
    // Every entry that is a file or a directory, with its DOS name, sorted by DOS name; kept
    // until the names change.
    const std::vector<DirEntry>& Entries();

private:
    // An entry as it is: a reported one is looked at first (a file or directory, the kind a
    // link leads to); nullptr when it is gone or of no kind DOS shows, and it is then dropped.
    const DirEntry* Checked(const std::string& hostName);
    void UpdateAliases();
    // The indexes are made when they are first needed: a listing needs none.
    void IndexHosts();
    void IndexUpper();
    std::unordered_map<std::string, DirEntry> ByHost;
    std::unordered_map<std::string, std::set<std::string>> ByUpper;  // upper-cased → host names
    bool UpperIndexed = false;
    bool HostsIndexed = true;      // false: ByHost and ByDos are still to be made from Sorted
    std::vector<DirEntry> Sorted;  // what Entries gives, while SortedCurrent
    bool SortedCurrent = false;
    std::unordered_map<std::string, std::string> ByDos;  // DOS name → host name
    std::size_t Unchecked = 0;
    bool AliasesCurrent = false;
};

// The names of a host directory, kept while the directory is unchanged (the kernel's change
// reports, or else its modification time, tell). The pointer stays valid until the next call;
// nullptr when the directory cannot be read (errno set). known: the directory's stat, when the
// caller has just made it.
DirNames* DirectoryNames(const std::string& hostDir, const struct stat* known = nullptr);
// The names of a host directory only when they are already kept and current (nothing is read);
// nullptr otherwise. known: the directory's stat, when the caller has just made it.
DirNames* KeptDirectoryNames(const std::string& hostDir, const struct stat* known = nullptr);

// While one lives, the kernel's change reports are read only at the first look at a kept
// directory: one path resolved looks at each of its directories within a moment, and a change
// reported within that moment is no more seen by reading again between them.
void EnterReportsOnce();
void LeaveReportsOnce();
class ReportsOnce {
public:
    ReportsOnce() { EnterReportsOnce(); }
    ~ReportsOnce() { LeaveReportsOnce(); }
    ReportsOnce(const ReportsOnce&) = delete;
    ReportsOnce& operator=(const ReportsOnce&) = delete;
};

// Fills Attr, Time, Size and IsDir of an entry from its host path; false when it is gone or is
// neither a regular file nor a directory.
bool FillDetails(const std::string& hostPath, DirEntry& entry);

// The DOS attributes and packed time of a host entry.
std::uint8_t AttributesOf(const std::string& hostPath, std::string_view hostName, const struct stat& st);
std::uint32_t PackDosTime(std::int64_t unixTime);

// ---- drives (dos_paths.cpp) ----

// The longest DOS path, drive and root included.
constexpr std::size_t MaxDosPath = 79;

struct Drive {
    bool Mapped = false;
    std::string Root;                  // host directory, no trailing slash (except "/")
    std::vector<std::string> Current;  // the drive's current directory, as DOS names
};

struct DosState {
    bool Initialised = false;
    Drive Drives[26];
    int CurrentDrive = 2;
    DosFaults Faults;
    std::int64_t BytesWritten = 0;  // since SetDosFaults, for DiskFullAfterBytes
};

extern DosState State;

// Maps the drives from the host on first use.
void EnsureInit();
// 0..25 for a drive letter of either case, -1 for anything else.
int DriveIndex(char letter);

// The non-empty pieces of text between any of the separator characters, in order.
std::vector<std::string_view> SplitParts(std::string_view text, std::string_view separators);

// ---- host paths (dos_paths.cpp) ----

std::string HostCwd();
// Makes a host path absolute and removes ".", ".." and doubled or trailing slashes, as text.
std::string NormaliseHostPath(std::string_view path);
std::string HostJoin(const std::string& dir, const std::string& name);
bool IsHostDir(const std::string& path);
// The DOS result of a host errno.
int ErrnoResult(int err);

// ---- DOS paths (dos_paths.cpp) ----

// The host directory of the current drive's current directory, with its stat.
int CurrentHostDir(std::string& host, struct stat& st);

struct DosPath {
    int Drive = 0;
    std::vector<std::string> Parts;  // upper-cased components from the root, "." and ".." resolved
};

// Parses a DOS path against the drive's current directory. Wildcards are refused here; find
// first takes its pattern off before it parses the directory.
int ParseDosPath(std::string_view path, DosPath& out, bool allowEmpty = false);
// "C:\DIR\NAME" from a drive index and its components.
std::string DosPathText(int drive, const std::vector<std::string>& parts);
// Resolves a parsed path to the host. Every directory on the way must exist (else
// DosPathNotFound). The last component: when it exists, its host name; when it does not, the
// name a new entry gets (its 8.3 form) with lastExists false; a last component that cannot
// become an 8.3 name is DosPathNotFound.
int ResolveHost(const DosPath& p, std::string& host, bool& lastExists, DirEntry* lastEntry = nullptr);
// A DOS path that must name an existing entry: DosFileNotFound when only the last component is
// missing, DosPathNotFound when a directory on the way is.
int ResolveExisting(std::string_view path, std::string& host, DirEntry* entry = nullptr, DosPath* parsed = nullptr);
// Parses a DOS path that must name an existing directory (allowEmpty: "" is the current one) and
// finds its host path; DosPathNotFound when it is missing or no directory.
int ResolveDirectory(std::string_view path, bool allowEmpty, DosPath& p, std::string& host);
// Parses a DOS path that names an entry (not a drive's root) and finds its host path and
// whether it exists.
int ResolveEntry(std::string_view path, std::string& host, bool& exists);

// ---- fault injection and the handle table (dos_files.cpp) ----

// True while the read-only fault refuses every create, write, rename and delete.
bool WritesRefused();
// True while the unreadable fault refuses every open and read.
bool ReadsRefused();
// Counts bytes against the disk-full fault. False when this write would cross the limit.
bool ReserveWrite(std::size_t count);
// Opens a host file that must be a regular file (open's flags); a DOS result.
int OpenRegularHost(const std::string& host, int flags, int& fd);
// Gives an open host file a read/write DOS handle; with no handle free the file is closed and
// the result is DosTooManyFiles.
int AdoptHostFile(int fd, std::string hostPath, DosHandle& out);
// The name of the scratch files that replacements write beside the file they replace: this
// prefix and six random characters (a kill between writing and renaming leaves one behind).
constexpr std::string_view ScratchPrefix = ".zk-replace-";
constexpr std::size_t ScratchNameLength = ScratchPrefix.size() + 6;
// Gives a scratch file a read/write DOS handle; closing the handle complete renames it to
// finalPath (replacing what is there, a symbolic link itself rather than its target), and
// DosDiscard or a failed close removes it, leaving finalPath untouched.
int AdoptStagedFile(int fd, std::string scratchPath, std::string finalPath, DosHandle& out);

}  // namespace dosimpl
