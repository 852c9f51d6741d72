// Files and folders at host paths: the XDG folders the menu reads desktop files and icon themes
// from, the scratch folders of a terminal run or a DOSBox start, the destination of an extraction.
// Paths that a program or a menu item names as DOS paths go through the DOS layer instead.
//
// A whole file is read at once and only up to a limit the caller gives, so that a stray large
// file cannot fill memory. A whole file is written under a temporary name beside it and renamed
// over the old one, so that a reader finds the old text or the new, never a part. A listing
// follows symbolic links when it tells a folder from a file, as opening a name would. Removing a
// folder tree never follows a symbolic link out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class HostRead {
    Read,        // the text is the file's whole content
    Missing,     // no such file, or a part of the path is no folder
    NotAFile,    // a folder or a device stands there
    TooLarge,    // longer than the limit; nothing is kept
    Unreadable,  // the host refuses to let this process read it, or reading failed
};

// The file's content into text (emptied on every result but Read).
HostRead ReadWholeHostFile(const std::string& path, std::string& text, std::size_t limit);

// Whether a replacement waits for its bytes to reach the disk before it takes the old file's
// place. Synced costs a disk flush for the file and one for its folder: worth it for a file a
// user made (an archive written over an older one), not for the small files the menu writes by
// the dozen (a folder's alias table, a launch's scratch files, the window's place), which a crash
// at worst leaves as they were before.
enum class HostSync { Unsynced, Synced };

// Writes or replaces the file with text (through a HostFileReplacement); false, the old file
// untouched and nothing left beside it, when that fails.
bool WriteWholeHostFile(const std::string& path, const std::string& text, HostSync sync = HostSync::Unsynced);

// A new file for a path, written under a temporary name of its own in the same folder and put in
// the path's place only when it is whole: a reader finds the old file or the new one, never a
// part, a failure at any step leaves the old file as it was, and two writers of one path never
// write into each other's temporary file (the last one to finish wins). The new file gets the
// permission bits 0666 less the umask, as a file newly made there would; what stands at the path
// (a file, or a symbolic link) is replaced, never written through. The temporary file goes when
// the replacement is abandoned or destroyed unfinished.
class HostFileReplacement {
public:
    explicit HostFileReplacement(HostSync sync = HostSync::Unsynced) : sync_(sync) {}
    ~HostFileReplacement();
    HostFileReplacement(const HostFileReplacement&) = delete;
    HostFileReplacement& operator=(const HostFileReplacement&) = delete;

    // Makes the temporary file beside path; false when it cannot be made.
    bool Begin(const std::string& path);
    // Appends bytes (buffered); false once a write has failed.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Writes bytes over some already written, from offset on (what is buffered is written
    // first; the end of the file stays where it was); false once a write has failed.
    bool Overwrite(std::uint64_t offset, const void* data, std::size_t size);
    // Writes what is buffered, makes it durable when Synced, and renames the temporary file over
    // the path; false (the temporary file removed) when any step failed.
    bool Finish();
    // Removes the temporary file; the path stays as it was.
    void Abandon();
    // Where the first failure came, and the host's words for it ("" when none).
    enum class Step { None, Making, Writing, Placing };
    Step FailedAt() const { return failedAt_; }
    std::string ErrorText() const;

private:
    bool Flush();
    void Fail(Step step);
    HostSync sync_;
    std::string path_, temp_;
    int fd_ = -1;
    int error_ = 0;
    Step failedAt_ = Step::None;
    std::string buffer_;
};

enum class HostEntryKind { File, Directory, Other };  // Other: a device, a socket, a dangling link

struct HostDirEntry {
    std::string Name;
    HostEntryKind Kind;
};

// The folder's entries in byte order of their names, without "." and ".."; false when the
// folder cannot be opened.
bool ListHostFolder(const std::string& path, std::vector<HostDirEntry>& entries);

// The kind of what stands at a path, links followed, and its permission bits (07777) when
// asked for; false when nothing does.
bool HostPathKind(const std::string& path, HostEntryKind& kind, unsigned* permissions = nullptr);

// What stands at a path, told without following a symbolic link there and, for a link, also
// what it leads to.
struct HostEntryInfo {
    bool IsLink = false;                        // a symbolic link stands at the path
    std::string LinkTarget;                     // its target as written in it
    bool Reaches = false;                       // the path (a link: followed) names something existing
    HostEntryKind Kind = HostEntryKind::Other;  // of what it reaches
    unsigned Permissions = 0;                   // of what it reaches (07777)
    std::uint64_t Device = 0, Inode = 0;        // of what it reaches: the same pair is the same entry
};
// False when nothing stands at the path (not even a link).
bool HostEntryDetails(const std::string& path, HostEntryInfo& info);

// Makes a symbolic link at the path with that target, in place of a file or link standing there
// (made beside it and renamed over it); false when it cannot be made.
bool MakeHostSymlink(const std::string& target, const std::string& path);

// Which file or folder stands at a path (links followed): the device and the inode, the same for
// every path that reaches it.
struct HostFileId {
    unsigned long long Device = 0, Inode = 0;
    bool operator<(const HostFileId& o) const { return Device != o.Device ? Device < o.Device : Inode < o.Inode; }
    bool operator==(const HostFileId& o) const { return Device == o.Device && Inode == o.Inode; }
};
// False when nothing stands there.
bool HostPathId(const std::string& path, HostFileId& id);

// When a file last changed and how long it is (links followed), so that a caller can tell that a
// file changed without reading it; false when nothing stands there.
struct HostFileStamp {
    unsigned long long Size = 0;
    long long ModifiedNs = 0;  // nanoseconds since the epoch
};
bool HostPathStamp(const std::string& path, HostFileStamp& stamp);

// True when a regular file stands at the path (links followed) that this process may run.
bool HostFileIsExecutable(const std::string& path);

// Makes the host folder this process's current directory; false when it cannot.
bool ChangeHostDirectory(const std::string& path);

// The absolute form of a path that exists, its links and "." and ".." parts resolved; "" when
// nothing stands there.
std::string HostRealPath(const std::string& path);

enum class HostMakeDir {
    Made,          // the folder was created
    Existed,       // a folder stood there already
    LinkInTheWay,  // a symbolic link stands there (not followed, whatever it points at)
    FileInTheWay,  // a file or another kind of entry stands there
    Failed,        // nothing stands there and the folder could not be created
};

// Creates one folder (its parent must exist), with the permissions the umask leaves.
HostMakeDir MakeHostFolder(const std::string& path);

// Creates the folder and every parent it lacks; true when a folder (or a link to one) stands
// at the path afterwards.
bool MakeHostFolders(const std::string& path);

// Removes the folder and all below it; true when nothing is left at the path.
bool RemoveHostTree(const std::string& path);

// Makes a new folder of this process's own (mode 0700) under $TMPDIR, else /tmp, whose name
// starts with the prefix; its path, or "" when it cannot be made.
std::string MakeHostScratchFolder(const std::string& prefix);

enum class HostLink {
    Placed,    // the link now points at the target (made, or an old link replaced)
    Kept,      // the link pointed at the target already
    InTheWay,  // a file or folder (not a link) stands there; left as it is
    Failed,
};
// Makes the path a symbolic link to the target, replacing a link that points elsewhere (or
// nowhere); never replaces anything but a link.
HostLink PlaceHostLink(const std::string& target, const std::string& link);
