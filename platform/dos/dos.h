// The DOS stand-in: drives mapped onto host directories, DOS paths and 8.3 names, files and
// directories with DOS result codes, find first/next, the environment as DOS values, and fault
// injection for tests. Nothing here throws; every operation returns a result code (0 = success).
#pragma once

#include "platform/common/pstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- result codes (DOS and run-time I/O results) ----
enum DosResult : int {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInvalidDrive = 15,
    DosNotSameDevice = 17,
    DosNoMoreFiles = 18,
    DosFileAlreadyExists = 80,  // a file that must be new is there already (create new, 5Bh)
    DosReadError = 100,         // read past the end of a file, or a failed read
    DosWriteError = 101,        // disk full or a failed write
    DosFileNotOpen = 103,
    DosInvalidFormat = 106,
    DosWriteProtected = 150,
    DosDriveNotReady = 152,
    DosDeviceWriteFault = 160,
    DosHardwareFailure = 162,
};

// ---- drives ----
// Maps drives from a spec "C=/home/alice;D=/" (what ZK_DRIVES holds). Replaces every mapping and
// resets every drive's current directory to its root; the current drive becomes C: when mapped,
// else the first mapped drive. Without a call the mapping comes from ZK_DRIVES, or C = $HOME, D = /.
void DosMapDrives(std::string_view spec);
bool DosDriveMapped(char letter);       // letter A..Z, either case
std::string DosDriveRoot(char letter);  // host directory of a mapped drive, "" otherwise
char DosGetDrive();                     // current drive letter, upper case
int DosSetDrive(char letter);           // DosInvalidDrive when not mapped
int DosFloppyCount();                   // how many of A: and B: are mapped (0..2)
// Maps the drives as a first use does: from ZK_DRIVES, or C = $HOME, D = /; then, when the host's
// working directory lies on a mapped drive, that drive and directory become current (so a
// program started in a directory finds itself there, as under DOS).
void DosInitFromHost();
// Free bytes on a drive (0 = current); DosInvalidDrive when not mapped.
int DosDiskFree(char drive, std::int64_t& freeBytes);

// ---- directories (paths are DOS paths: [D:][\]NAME\NAME...) ----
// Paths longer than 79 characters name nothing (DosPathNotFound): they are never cut to another
// file. A component is looked up by its 8.3 name or alias, or by its host name, all without
// regard to case; a component DOS would cut (LONGFILENAME.TEXT) means its 8.3 form (LONGFILE.TEX).
// A new entry is created on the host under its upper-case 8.3 name.
//
// Changes the directory of the drive named in the path (else of the current drive). Unlike
// INT 21h function 3Bh, a path with a drive letter also makes that drive current ("D:" alone
// just selects D: in its own directory); a caller that wants only the directory set restores
// the drive with DosSetDrive afterwards.
int DosChDir(std::string_view path);
int DosGetCurDir(char drive, PathString& out);  // drive 0 = current (also 1..26 or a letter); "C:\ZK" or "C:\"
int DosMkDir(std::string_view path);
int DosRmDir(std::string_view path);
// The full DOS path (drive, root-based, "." and ".." resolved, upper case) of a path;
// DosPathNotFound when it would be longer than 79 characters.
int DosFullPath(std::string_view path, PathString& out);

// ---- host paths ----
// The host path of a DOS path on a mapped drive (aliases resolved, case-insensitive lookup; the
// last component may not exist yet). DosPathNotFound / DosInvalidDrive when it cannot be mapped.
int DosToHostPath(std::string_view dosPath, std::string& hostPath);
// The DOS path of a host path that lies on a mapped drive; false when none holds it.
bool HostToDosPath(std::string_view hostPath, PathString& dosPath);

// ---- files ----
// A handle belongs to the thread that opened it (each thread has its own table of 250): another
// thread opens the file again for itself.
using DosHandle = int;  // -1: none
enum class DosOpenMode { Read, Write, ReadWrite };
int DosOpen(std::string_view path, DosOpenMode mode, DosHandle& out);
// Opens a regular file by its host path for reading (for a program whose files lie at host
// paths that no DOS path reaches).
int DosOpenHostFile(const std::string& hostPath, DosHandle& out);
int DosCreate(std::string_view path, DosHandle& out);  // creates or truncates, read/write
// Creates a file that must not exist yet, read/write, in one step with the host (O_EXCL), so that
// of two programs creating the same name at once only one gets it; DosFileAlreadyExists for the
// other, and for any entry already there (a link, even a broken one, included).
int DosCreateNew(std::string_view path, DosHandle& out);
int DosRead(DosHandle h, void* buffer, std::size_t count, std::size_t& got);  // got < count at end
int DosWrite(DosHandle h, const void* buffer, std::size_t count);             // short write: DosWriteError
// Reads from a position without moving the handle's own position; got < count at the end.
int DosReadAt(DosHandle h, std::int64_t position, void* buffer, std::size_t count, std::size_t& got);
// Maps up to count bytes of an open file from a position, for reading them where they lie;
// got is less than count where the file ends (0 at or past its end). The view stays valid until
// DosUnmapView, whatever happens to the handle. Files that cannot be mapped give an error, and
// the caller reads them instead.
int DosMapView(DosHandle h, std::int64_t position, std::size_t count, const std::uint8_t*& view, std::size_t& got);
void DosUnmapView(const std::uint8_t* view, std::size_t got);
int DosSeek(DosHandle h, std::int64_t position);
int DosTell(DosHandle h, std::int64_t& position);
int DosFileSize(DosHandle h, std::int64_t& size);
int DosTruncate(DosHandle h);  // cuts the file at the current position
int DosClose(DosHandle h);
// The file's modification time as a packed DOS date (high word) and time (low word).
int DosSetFileTime(DosHandle h, std::uint32_t packed);
int DosGetFileTime(DosHandle h, std::uint32_t& packed);
// Deleting a read-only file or a directory is DosAccessDenied. Renaming never replaces an
// existing entry (DosAccessDenied); across drives it is DosNotSameDevice.
int DosDelete(std::string_view path);
int DosRename(std::string_view from, std::string_view to);
bool DosFileExists(std::string_view path);  // a file (not a directory) that can be opened for reading

// Replaces a file whole: writes the data beside the old file and renames it over it, so a crash or
// a full disk never leaves half a file. The old file is untouched on failure.
int DosReplaceFile(std::string_view path, const void* data, std::size_t size);
// Removes the scratch files that a replacement (DosReplaceFile, DosCopyFile, DosCreateHostName)
// killed between writing and renaming left in a directory; one younger than a minute is kept, as
// another program may be writing it.
void DosRemoveStaleScratchFiles(std::string_view dosDir);
// Copies a file (its bytes and its date) to a file of the path to, in the same way: to is either
// left as it was or is the whole copy; an existing to keeps its host name and permission bits.
int DosCopyFile(std::string_view from, std::string_view to);
// True when both paths name existing entries that are one host file (through a link, say).
bool DosSameHostFile(std::string_view a, std::string_view b);
// Reads a whole file (at most maxSize bytes; DosInvalidFormat when it is larger).
int DosReadWholeFile(std::string_view path, std::string& data, std::size_t maxSize = 64u << 20);

// ---- attributes and find first/next ----
enum DosAttr : std::uint8_t {
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrVolume = 0x08,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
    AttrAnyFile = 0x3F,
    // What DOS lists by default: every file and directory that is neither hidden nor a system file
    // (a host name that starts with "." is hidden).
    AttrListed = AttrReadOnly | AttrDirectory | AttrArchive,
};
int DosGetAttr(std::string_view path, std::uint8_t& attr);

struct DosSearchRec {
    std::uint8_t Attr = 0;
    std::uint32_t Time = 0;  // packed DOS date (high word) and time (low word)
    std::int32_t Size = 0;
    PString<12> Name;  // 8.3 name (or its alias), upper case
    int Slot = -1;     // the search in progress (internal)
};
// Finds the first entry matching an 8.3 wildcard pattern (e.g. C:\ZK\*.DEF) whose attributes fit
// attrMask the DOS way (directories, hidden and system entries only when asked). Entries come in
// a fixed order: "." and ".." first in a non-root directory, then by name. Host entries other
// than files and directories (devices, pipes, sockets, broken links) are not listed. Nothing
// matching: DosNoMoreFiles; a missing directory: DosPathNotFound; an unreadable one:
// DosAccessDenied. DosFindNext gives DosNoMoreFiles at the end.
int DosFindFirst(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec);
// As DosFindFirst, taking from the host only what its directory listing tells: the names and
// which of them are directories (hidden from the name). Time, Size and the read-only bit are 0.
// For lists that show names, which it fills without asking the host about every entry.
int DosFindFirstNames(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec);
int DosFindNext(DosSearchRec& rec);
void DosFindClose(DosSearchRec& rec);  // frees the search early (FindNext's end frees it too)
int DosOpenSearchCount();              // searches holding a slot (tests)

// ---- names ----
bool IsValid83Name(std::string_view name);  // NAME.EXT, upper case, legal characters
// DOS wildcard rules: both sides in their 11-character form (name padded to 8, extension to 3);
// "?" matches any character or the padding, "*" fills the rest of its part with "?". So "*.*"
// matches everything, "*" only names without extension, "A?.TXT" matches A.TXT and AB.TXT.
bool Match83(std::string_view pattern, std::string_view name);

// ---- environment, as DOS values ----
// ZK, COMSPEC, PATH and PROMPT as the program sees them: PATH with host directories translated to
// DOS paths on mapped drives (entries on no mapped drive left out); COMSPEC "C:\COMMAND.COM"
// when the host sets none; ZK and COMSPEC holding a host path ("/...") as its DOS path. Other
// names: the host value. "" when unset.
std::string DosGetEnv(std::string_view name);

// ---- fault injection (tests) ----
struct DosFaults {
    std::int64_t DiskFullAfterBytes = -1;  // writes fail with DosWriteError once this many bytes
                                           // have been written since SetDosFaults (-1: never)
    bool ReadOnly = false;                 // every create, write, delete, rename, mkdir: DosAccessDenied
    bool Unreadable = false;               // every open and read: DosAccessDenied
};
void SetDosFaults(const DosFaults& faults);
void ClearDosFaults();

// ---- host names and permissions of extracted files ----
// Creates a file in the current directory under a host name kept exactly as given (case and
// length), or under the name of an existing host entry that differs only in case, or of the file
// whose 8.3 alias the name is, and opens it for reading and writing. A file that is already there
// is replaced only by a complete new one: the data goes to a scratch file beside it, which takes
// its place when it is closed complete (DosClose or DosCloseOrDiscard); until then, and for ever
// after DosDiscard or a failed close, the old file is untouched. A new name is made in its place
// at once, and DosDiscard or a failed close removes it again. A file that is replaced keeps its
// permission bits; a symbolic link in its place is replaced itself, never written through. An
// existing read-only file (no owner write bit) or a directory of that name: DosAccessDenied. A name with "\", "/" or
// ":": DosPathNotFound.
int DosCreateHostName(std::string_view name, DosHandle& out);
// How a name given to DosCreateHostName finds an existing file: the DOS way (the same host name,
// else one differing only in case, else the file whose 8.3 alias it is), or only an entry of
// exactly that host name (a Linux program's extraction: LONGNA~1.TXT makes a file of that name
// and never reaches another file through its alias); or, as exactly, only a new file:
// DosFileAlreadyExists, with nothing done, when any entry of that name is there.
enum class HostNameLookup { DosMeaning, Exact, ExactNew };
int DosCreateHostName(std::string_view name, DosHandle& out, HostNameLookup lookup);
// As DosCreateHostName, in a host folder given by its path instead of the DOS current
// directory (for an extraction whose folders are deeper than a DOS path reaches). The name is
// one host name component (at most 255 bytes).
int DosCreateHostNameIn(const std::string& hostDir, std::string_view name, DosHandle& out, HostNameLookup lookup);
// True when the handle (of DosCreateHostName) replaces a file already there once it is placed.
bool DosReplacesFile(DosHandle h);
// A file of DosCreateHostName closed complete but, when it replaces another, not yet in that
// file's place: the old file stays until DosPlaceStaged (DosDropStaged removes the new one).
// For a new name the file is already where it belongs and both calls do nothing.
struct DosStagedFile {
    std::string Scratch, Final;  // both empty for a new name
};
int DosCloseStaged(DosHandle h, DosStagedFile& staged);
int DosPlaceStaged(const DosStagedFile& staged);
void DosDropStaged(const DosStagedFile& staged);
// Sets the host permission bits (read, write, execute of owner, group and others) of a file
// open for writing.
int DosSetHostMode(DosHandle h, unsigned mode);
// The host permission bits a new file is given: read and write for all, less the process's
// file-creation mask.
unsigned DosNewFileHostMode();
// The process's file-creation mask (the bits a new file or folder never gets).
unsigned DosHostFileMask();
// Deletes the file a handle open for writing was opened on (for a file of DosCreateHostName, its
// scratch file), and closes the handle (closed even when the file cannot be deleted): what is
// left of a file that could not be finished.
int DosDiscard(DosHandle h);
// Closes a file open for writing; when the close reports that its data did not all reach the
// disk, the file is deleted as by DosDiscard and the result is that of the close.
int DosCloseOrDiscard(DosHandle h);
