// The handle table and the file calls over host files, whole-file reads, copies and
// replacements, free space and fault injection.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include "platform/common/host_access.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace dosimpl;

// ---- files ----

namespace {

// One slot of the handle table. A negative Fd marks the slot as free; a non-empty PlaceAt marks a
// staged file, which DosClose renames from HostPath to PlaceAt.
struct OpenFile {
    int Fd = -1;
    bool CanRead = false;
    bool CanWrite = false;
    std::string HostPath;  // the host file the handle was opened on
    std::string PlaceAt;   // a staged file: where it goes when it is closed complete
};

// A handle is the slot's index plus this number: slot 0 is handle 5, so the numbers 0 to 4 never
// reach a host file.
constexpr int FirstHandle = 5;  // 0..4 are DOS's standard devices
constexpr int MaxOpenFiles = 250;
// Each thread has its own handles (a handle is valid only on the thread that opened it): threads
// reading one archive and writing files at once (zkzip -T) share no table.
thread_local std::vector<OpenFile> Files;

// Gives null for device handles, numbers out of range and closed slots, which callers report as
// DosInvalidHandle. The pointer leads into the vector, so it must not be kept across AddHandle,
// which may grow the table and move the entries.
OpenFile* FileOf(DosHandle h) {
    int i = h - FirstHandle;
    if (i < 0 || i >= static_cast<int>(Files.size()) || Files[i].Fd < 0) return nullptr;
    return &Files[i];
}

// Takes over the descriptor in every case: when the table is full it is closed here, so callers
// must not close it again. Free slots are reused first, lowest index first, so the number of a
// closed handle can soon belong to another file.
int AddHandle(int fd, bool canRead, bool canWrite, std::string hostPath, DosHandle& out) {
    for (std::size_t i = 0; i < Files.size(); ++i) {
        if (Files[i].Fd < 0) {
            Files[i] = OpenFile{fd, canRead, canWrite, std::move(hostPath), {}};
            out = static_cast<DosHandle>(i) + FirstHandle;
            return DosOk;
        }
    }
    if (Files.size() >= MaxOpenFiles) {
        close(fd);
        return DosTooManyFiles;
    }
    Files.push_back(OpenFile{fd, canRead, canWrite, std::move(hostPath), {}});
    out = static_cast<DosHandle>(Files.size() - 1) + FirstHandle;
    return DosOk;
}

// A single write may take fewer bytes than asked for, so the loop goes on from where it stopped:
// if 100 bytes are asked for and 60 taken, the next call writes the remaining 40. An interrupted
// call is simply repeated.
int WriteAll(int fd, const void* buffer, std::size_t count) {
    const char* p = static_cast<const char*>(buffer);
    std::size_t left = count;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? DosInvalidHandle : DosWriteError;
        }
        // No progress and no error would otherwise keep the loop running forever.
        if (n == 0) return DosWriteError;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return DosOk;
}

// Opens a host file that must be a regular file (pipes and devices would block or misbehave).
int OpenRegular(const std::string& host, int flags, int& fd) {
    // O_NONBLOCK keeps the open itself from waiting, as it would on a pipe with nobody at the
    // other end. The type can only be checked on the open descriptor; once the file is known to be
    // regular the flag is removed again.
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return ErrnoResult(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return DosAccessDenied;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return DosOk;
}

}  // namespace

namespace dosimpl {

bool WritesRefused() { return State.Faults.ReadOnly; }

bool ReadsRefused() { return State.Faults.Unreadable; }

// Counts bytes against the injected disk limit, all or nothing. With a limit of 100 and 80 bytes
// counted, a request for 30 is refused and leaves the count at 80, so a later request for 20 still
// fits. A negative limit means no limit, and then nothing is counted.
bool ReserveWrite(std::size_t count) {
    if (State.Faults.DiskFullAfterBytes < 0) return true;
    if (State.BytesWritten + static_cast<std::int64_t>(count) > State.Faults.DiskFullAfterBytes) return false;
    State.BytesWritten += static_cast<std::int64_t>(count);
    return true;
}

int OpenRegularHost(const std::string& host, int flags, int& fd) { return OpenRegular(host, flags, fd); }

int AdoptHostFile(int fd, std::string hostPath, DosHandle& out) {
    return AddHandle(fd, true, true, std::move(hostPath), out);
}

int AdoptStagedFile(int fd, std::string scratchPath, std::string finalPath, DosHandle& out) {
    int rc = AddHandle(fd, true, true, std::move(scratchPath), out);
    // Setting PlaceAt is what makes the handle staged. It is done only on success, because
    // otherwise there is no slot for the handle.
    if (rc == DosOk) FileOf(out)->PlaceAt = std::move(finalPath);
    return rc;
}

}  // namespace dosimpl

// The path is resolved before the injected faults are looked at, so a missing file is reported as
// missing even while reads are refused. "out" stays -1 on each failure.
int DosOpen(std::string_view path, DosOpenMode mode, DosHandle& out) {
    out = -1;
    std::string host;
    int rc = ResolveExisting(path, host);
    if (rc != DosOk) return rc;
    if (ReadsRefused()) return DosAccessDenied;
    if (mode != DosOpenMode::Read && WritesRefused()) return DosAccessDenied;
    if (IsHostDir(host)) return DosAccessDenied;
    int flags = mode == DosOpenMode::Read ? O_RDONLY : mode == DosOpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = -1;
    rc = OpenRegular(host, flags, fd);
    if (rc != DosOk) return rc;
    return AddHandle(fd, mode != DosOpenMode::Write, mode != DosOpenMode::Read, std::move(host), out);
}

// Takes a host path as it is, without DOS path resolution, and gives a handle that can only read.
// Regular files alone are accepted, as in DosOpen.
int DosOpenHostFile(const std::string& hostPath, DosHandle& out) {
    out = -1;
    if (ReadsRefused()) return DosAccessDenied;
    int fd = -1;
    int rc = OpenRegular(hostPath, O_RDONLY, fd);
    if (rc != DosOk) return rc;
    return AddHandle(fd, true, false, hostPath, out);
}

int DosCreate(std::string_view path, DosHandle& out) {
    out = -1;
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (WritesRefused()) return DosAccessDenied;
    if (exists && IsHostDir(host)) return DosAccessDenied;
    int fd = -1;
    rc = OpenRegular(host, O_RDWR | O_CREAT | O_TRUNC, fd);
    // The open creates a missing file, so "not found" here can only concern the directory part and
    // is reported as such.
    if (rc != DosOk) return rc == DosFileNotFound ? DosPathNotFound : rc;
    return AddHandle(fd, true, true, std::move(host), out);
}

int DosCreateNew(std::string_view path, DosHandle& out) {
    out = -1;
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (WritesRefused()) return DosAccessDenied;
    if (exists) return DosFileAlreadyExists;
    int fd = -1;
    // Another program may create the name after ResolveEntry looked. O_EXCL makes the check and
    // the creation one step, so such a file is never opened or truncated.
    rc = OpenRegular(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, fd);
    if (rc != DosOk) {
        if (errno == EEXIST) return DosFileAlreadyExists;
        return rc == DosFileNotFound ? DosPathNotFound : rc;
    }
    return AddHandle(fd, true, true, std::move(host), out);
}

namespace {

// Reads until count bytes or the end of the file: from the handle's position (which moves on)
// when position is negative, else from that position (the handle's own stays where it was).
int ReadFully(DosHandle h, std::int64_t position, void* buffer, std::size_t count, std::size_t& got) {
    // "got" counts up as data arrives and is valid on a read error too. Reaching the end of the
    // file is not an error: 5 bytes asked for at position 8 of a 10-byte file give DosOk and got =
    // 2.
    got = 0;
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanRead || ReadsRefused()) return DosAccessDenied;
    char* p = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = position < 0
                        ? read(f->Fd, p + got, count - got)
                        : pread(f->Fd, p + got, count - got, static_cast<off_t>(position) + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosReadError;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return DosOk;
}

}  // namespace

int DosRead(DosHandle h, void* buffer, std::size_t count, std::size_t& got) {
    return ReadFully(h, -1, buffer, count, got);
}

int DosReadAt(DosHandle h, std::int64_t position, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    // A negative position must be caught here, because ReadFully would take it as a request to
    // read from the handle's own position.
    if (position < 0) return FileOf(h) ? DosReadError : DosInvalidHandle;
    return ReadFully(h, position, buffer, count, got);
}

// Maps part of a file for reading. A position at or past the end, or a count of 0, succeeds with a
// null view and got = 0, so callers must check "got" as well as the result. The view is released
// by passing the same "view" and "got" to DosUnmapView; closing the handle does not release it.
int DosMapView(DosHandle h, std::int64_t position, std::size_t count, const std::uint8_t*& view, std::size_t& got) {
    view = nullptr;
    got = 0;
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanRead || ReadsRefused()) return DosAccessDenied;
    struct stat st {};
    if (fstat(f->Fd, &st) != 0 || position < 0 || !S_ISREG(st.st_mode)) return DosReadError;
    if (position >= st.st_size || count == 0) return DosOk;
    // Cut to what the file holds, since touching mapped pages wholly past its end raises SIGBUS.
    std::size_t avail =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), st.st_size - position));
    // mmap accepts only offsets that are multiples of the page size, so the mapping starts earlier
    // and the view points into it. With 4096-byte pages, position 5000 and 100 bytes available:
    // start is 4096, lead is 904, and 1004 bytes are mapped.
    const std::int64_t page = sysconf(_SC_PAGESIZE);
    const std::int64_t start = position / page * page;
    const std::size_t lead = static_cast<std::size_t>(position - start);
    // Populated at once: one fault per page would cost more than copying the bytes.
    void* m = mmap(nullptr, avail + lead, PROT_READ, MAP_PRIVATE | MAP_POPULATE, f->Fd, start);
    if (m == MAP_FAILED) return DosReadError;
    view = static_cast<const std::uint8_t*>(m) + lead;
    got = avail;
    return DosOk;
}

void DosUnmapView(const std::uint8_t* view, std::size_t got) {
    if (!view) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto addr = reinterpret_cast<std::uintptr_t>(view);
    // The distance from the mapping's start to the view is always less than a page, so rounding
    // the address down finds the start again. That distance plus "got" is the length DosMapView
    // mapped, 904 + 100 in its example.
    const std::uintptr_t start = addr / page * page;
    munmap(reinterpret_cast<void*>(start), got + (addr - start));
}

// A count of 0 changes nothing in the file; cutting a file short is left to DosTruncate. The bytes
// are reserved before writing, so a request that exceeds the injected disk limit writes nothing at
// all rather than a part.
int DosWrite(DosHandle h, const void* buffer, std::size_t count) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || WritesRefused()) return DosAccessDenied;
    if (count == 0) return DosOk;
    if (!ReserveWrite(count)) return DosWriteError;
    return WriteAll(f->Fd, buffer, count);
}

int DosSeek(DosHandle h, std::int64_t position) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (position < 0) return DosReadError;
    if (lseek(f->Fd, static_cast<off_t>(position), SEEK_SET) < 0) return DosReadError;
    return DosOk;
}

int DosTell(DosHandle h, std::int64_t& position) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    off_t pos = lseek(f->Fd, 0, SEEK_CUR);
    if (pos < 0) return DosReadError;
    position = pos;
    return DosOk;
}

int DosFileSize(DosHandle h, std::int64_t& size) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    struct stat st {};
    if (fstat(f->Fd, &st) != 0) return DosReadError;
    size = st.st_size;
    return DosOk;
}

// Cuts at the handle's current position, so callers seek first: after a seek to 100 the file is
// 100 bytes long. If the position lies past the end, the file grows to it with zero bytes.
int DosTruncate(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || WritesRefused()) return DosAccessDenied;
    off_t pos = lseek(f->Fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->Fd, pos) != 0) return DosWriteError;
    return DosOk;
}

int DosClose(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    // A host may report a failed write only at close, so a full disk, an exceeded quota or an I/O
    // error counts as a write error. Other close errors are ignored, as the handle is given up in
    // any case.
    int rc = close(f->Fd) == 0 ? DosOk : (errno == ENOSPC || errno == EDQUOT || errno == EIO ? DosWriteError : DosOk);
    // The slot is free from here on, whatever the result, so a failed close must not be tried
    // again. The names in the slot are still intact and are used below.
    f->Fd = -1;
    if (!f->PlaceAt.empty()) {
        // A staged file goes into its place only complete; otherwise it is removed.
        if (rc == DosOk && rename(f->HostPath.c_str(), f->PlaceAt.c_str()) != 0) rc = ErrnoResult(errno);
        if (rc != DosOk) unlink(f->HostPath.c_str());
        f->PlaceAt.clear();
    }
    return rc;
}

int DosDiscard(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    bool staged = !f->PlaceAt.empty();
    // Cleared before DosClose runs, which would otherwise try to move the scratch file into place.
    // That is why "staged" is noted first.
    f->PlaceAt.clear();
    // A staged file is only a scratch file: removing it leaves the file in its place untouched.
    int rc = !f->CanWrite || (WritesRefused() && !staged) ? DosAccessDenied
             : unlink(f->HostPath.c_str()) == 0           ? DosOk
                                                          : ErrnoResult(errno);
    // The handle is closed even when the removal was refused or failed; the result tells only
    // about the removal.
    DosClose(h);
    return rc;
}

bool DosReplacesFile(DosHandle h) {
    OpenFile* f = FileOf(h);
    return f && !f->PlaceAt.empty();
}

// Splits the closing of a staged file in two: the data is closed now, and the caller later
// finishes with DosPlaceStaged or DosDropStaged. Until then the scratch file stays on disk under
// its own name. After an error the scratch file has been removed and "staged" is empty.
int DosCloseStaged(DosHandle h, DosStagedFile& staged) {
    staged = DosStagedFile{};
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    // For an ordinary file "staged" stays empty, so a later DosPlaceStaged does nothing and
    // returns DosOk; callers need not tell the two cases apart.
    if (f->PlaceAt.empty()) return DosCloseOrDiscard(h);
    staged.Scratch = f->HostPath;
    staged.Final = f->PlaceAt;
    f->PlaceAt.clear();  // closed as a plain file: it stays where it was written
    int rc = DosClose(h);
    if (rc != DosOk) {
        unlink(staged.Scratch.c_str());
        staged = DosStagedFile{};
    }
    return rc;
}

int DosPlaceStaged(const DosStagedFile& staged) {
    if (staged.Scratch.empty()) return DosOk;
    if (rename(staged.Scratch.c_str(), staged.Final.c_str()) == 0) return DosOk;
    // The error is taken before unlink runs, since that call may overwrite errno.
    int rc = ErrnoResult(errno);
    unlink(staged.Scratch.c_str());
    return rc;
}

void DosDropStaged(const DosStagedFile& staged) {
    if (!staged.Scratch.empty()) unlink(staged.Scratch.c_str());
}

int DosCloseOrDiscard(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    // Name and kind are copied first, because DosClose frees the slot and clears PlaceAt. A staged
    // file needs no removal afterwards: DosClose has already unlinked its scratch file on failure.
    std::string host = f->HostPath;
    bool staged = !f->PlaceAt.empty();
    int rc = DosClose(h);
    if (rc != DosOk && !staged && !WritesRefused()) unlink(host.c_str());
    return rc;
}

int DosSetHostMode(DosHandle h, unsigned mode) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || WritesRefused()) return DosAccessDenied;
    // The mask lets only the read, write and execute bits through; set-user-ID, set-group-ID and
    // sticky bits are dropped.
    if (fchmod(f->Fd, static_cast<mode_t>(mode & 0777)) != 0) return ErrnoResult(errno);
    return DosOk;
}

namespace {

// mktime for a local time of unknown daylight saving time, without its look at the time zone
// file on every call (mktime asks for it each time; localtime_r only once): the UTC reading of
// the fields, less the zone's offset at that moment, taken again where the offset there differs
// (a time near a change of offset). The same answers as mktime away from the hour of a change.
std::time_t LocalToUnix(std::tm tm) {
    // Works on a copy because timegm normalises the fields it is given, while the mktime fallbacks
    // need them as they came. For noon in a zone one hour ahead of UTC, asUtc is 12:00 UTC and the
    // offset 3600, so t is 11:00 UTC; the offset there is again 3600, and t is returned.
    std::tm probe = tm;
    const std::time_t asUtc = timegm(&probe);
    if (asUtc == static_cast<std::time_t>(-1)) return mktime(&tm);
    std::tm local{};
    if (!localtime_r(&asUtc, &local)) return mktime(&tm);
    std::time_t t = asUtc - local.tm_gmtoff;
    if (!localtime_r(&t, &local)) return mktime(&tm);
    if (asUtc - local.tm_gmtoff != t) {
        // The offset changes between the two moments: mktime settles it.
        return mktime(&tm);
    }
    return t;
}

}  // namespace

int DosSetFileTime(DosHandle h, std::uint32_t packed) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    // The date is in the upper 16 bits, the time in the lower. 0x5A216000 splits into date 0x5A21
    // (year field 45, month 1, day 1) and time 0x6000 (hour 12), that is 1 January 2025, 12:00:00.
    // The year field counts from 1980 and tm_year from 1900, hence the 80. Seconds are stored
    // halved, so only even ones can be expressed.
    std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
    tm.tm_isdst = -1;
    // A packed value of zero has month 0 and day 0 and is refused here, before it could be turned
    // into some date in 1979.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1) return DosInvalidFormat;
    std::time_t t = LocalToUnix(tm);
    if (t == static_cast<std::time_t>(-1)) return DosInvalidFormat;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = t;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (futimens(f->Fd, times) != 0) return ErrnoResult(errno);
    return DosOk;
}

int DosGetFileTime(DosHandle h, std::uint32_t& packed) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    struct stat st {};
    if (fstat(f->Fd, &st) != 0) return DosReadError;
    packed = PackDosTime(st.st_mtime);
    return DosOk;
}

int DosDelete(std::string_view path) {
    std::string host;
    int rc = ResolveExisting(path, host);
    if (rc != DosOk) return rc;
    if (IsHostDir(host)) return DosAccessDenied;
    if (WritesRefused()) return DosAccessDenied;
    // A read-only file is not deleted, as DOS refuses it.
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || HostFileReadOnly(host, st)) return DosAccessDenied;
    if (unlink(host.c_str()) != 0) return ErrnoResult(errno);
    return DosOk;
}

int DosRename(std::string_view from, std::string_view to) {
    std::string hostFrom, hostTo;
    DosPath pf, pt;
    int rc = ResolveExisting(from, hostFrom, nullptr, &pf);
    if (rc != DosOk) return rc;
    rc = ParseDosPath(to, pt);
    if (rc != DosOk) return rc;
    // Both names must be on one drive, which is checked on the parsed paths before the host is
    // asked. The next test refuses a path without parts, the root of a drive, on either side.
    if (pf.Drive != pt.Drive) return DosNotSameDevice;
    if (pf.Parts.empty() || pt.Parts.empty()) return DosAccessDenied;
    bool exists = false;
    rc = ResolveHost(pt, hostTo, exists);
    if (rc != DosOk) return rc;
    if (exists) return DosAccessDenied;  // DOS never renames over an existing entry
    if (WritesRefused()) return DosAccessDenied;
    if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) return ErrnoResult(errno);
    return DosOk;
}

// Tests by opening for reading, so it answers whether the file can be read now: a directory, a
// file without read permission or a full handle table gives false as well.
bool DosFileExists(std::string_view path) {
    DosHandle h = -1;
    if (DosOpen(path, DosOpenMode::Read, h) != DosOk) return false;
    DosClose(h);
    return true;
}

namespace {

// Puts a new file in the place of path: fill writes its bytes to a temporary file beside the old
// one, which is then renamed over it, so that path is either the old file or the whole new one.
// An existing file keeps its host name (a symbolic link: the file it points to is replaced) and
// its permission bits.
template <typename Fill>
int ReplaceHostFile(std::string_view path, Fill fill) {
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (WritesRefused()) return DosAccessDenied;
    mode_t mode = 0666;
    if (exists) {
        if (IsHostDir(host)) return DosAccessDenied;
        struct stat old {};
        if (stat(host.c_str(), &old) != 0 || HostFileReadOnly(host, old)) return DosAccessDenied;
        char real[PATH_MAX];
        // Follows a link to the real file. Renaming over the link itself would replace the link
        // with a file and leave its target as it was.
        if (realpath(host.c_str(), real)) host = real;
        struct stat st {};
        if (stat(host.c_str(), &st) == 0) mode = st.st_mode & 07777;
    }
    std::size_t slash = host.rfind('/');
    // The temporary file goes into the target's own directory, since a rename works only within
    // one file system. A slash at index 0 means a file directly under the root, where the part
    // before the slash would be empty.
    std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    std::string temp = HostJoin(dir, std::string(ScratchPrefix) + "XXXXXX");
    std::vector<char> tmpl(temp.begin(), temp.end());
    tmpl.push_back('\0');
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return ErrnoResult(errno);
    temp = tmpl.data();
    // mkostemp creates the file with access for its owner only, so the permissions have to be set
    // explicitly: those of the old file, or the default for new ones.
    if (exists)
        fchmod(fd, mode);
    else { fchmod(fd, static_cast<mode_t>(DosNewFileHostMode())); }
    rc = fill(fd);
    // The data is forced to disk before the rename, so that after a crash the name does not lead
    // to a file whose contents never arrived.
    if (rc == DosOk && fsync(fd) != 0) rc = ErrnoResult(errno) == DosAccessDenied ? DosWriteError : ErrnoResult(errno);
    // The descriptor is closed whatever happened before, but an earlier error is kept as the
    // result.
    if (close(fd) != 0 && rc == DosOk) rc = DosWriteError;
    if (rc == DosOk && rename(temp.c_str(), host.c_str()) != 0) rc = ErrnoResult(errno);
    if (rc != DosOk) {
        unlink(temp.c_str());
        return rc;
    }
    // Syncing the directory makes the rename itself durable. A failure here is not reported,
    // because the new file is already in place.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return DosOk;
}

}  // namespace

void DosRemoveStaleScratchFiles(std::string_view dosDir) {
    std::string host;
    if (DosToHostPath(dosDir, host) != DosOk || WritesRefused()) return;
    DIR* dir = opendir(host.c_str());
    if (!dir) return;
    constexpr std::time_t staleAfterSeconds = 60;  // younger: another program may be writing it
    const std::time_t now = std::time(nullptr);
    while (dirent* d = readdir(dir)) {
        std::string_view name = d->d_name;
        // The length and the prefix must both match the pattern ReplaceHostFile uses, so that
        // similar names of the user's own files are less likely to be taken.
        if (name.size() != ScratchNameLength || name.substr(0, ScratchPrefix.size()) != ScratchPrefix) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file dated in the future gives a negative age and is kept too.
        if (now - st.st_mtime < staleAfterSeconds) continue;
        unlinkat(dirfd(dir), d->d_name, 0);
    }
    closedir(dir);
}

int DosReplaceFile(std::string_view path, const void* data, std::size_t size) {
    // With a size of 0 nothing is written and "data" is not touched; the target then becomes an
    // empty file.
    return ReplaceHostFile(path, [&](int fd) {
        if (size == 0) return static_cast<int>(DosOk);
        if (!ReserveWrite(size)) return static_cast<int>(DosWriteError);
        return WriteAll(fd, data, size);
    });
}

int DosCopyFile(std::string_view from, std::string_view to) {
    DosHandle in = -1;
    // The source is opened before the target is touched, so a missing or unreadable source leaves
    // the target as it was. A read or write error later only discards the temporary file.
    int rc = DosOpen(from, DosOpenMode::Read, in);
    if (rc != DosOk) return rc;
    rc = ReplaceHostFile(to, [&](int fd) {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            std::size_t n = 0;
            if (int r = DosRead(in, buffer.data(), buffer.size(), n); r != DosOk) return r;
            if (n == 0) break;
            if (!ReserveWrite(n)) return static_cast<int>(DosWriteError);
            if (int w = WriteAll(fd, buffer.data(), n); w != DosOk) return w;
        }
        // The times are copied after the last write, which would otherwise set the modification
        // time anew. Failing to copy them does not fail the copy.
        struct stat st {};
        if (fstat(FileOf(in)->Fd, &st) == 0) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(fd, times);
        }
        return static_cast<int>(DosOk);
    });
    DosClose(in);
    return rc;
}

bool DosSameHostFile(std::string_view a, std::string_view b) {
    std::string ha, hb;
    if (ResolveExisting(a, ha) != DosOk || ResolveExisting(b, hb) != DosOk) return false;
    struct stat sa {
    }, sb{};
    // Device and inode number together identify a host file, so two spellings, a symbolic link and
    // its target, or two hard links count as the same. If either name cannot be resolved the
    // answer is false.
    return stat(ha.c_str(), &sa) == 0 && stat(hb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int DosReadWholeFile(std::string_view path, std::string& data, std::size_t maxSize) {
    data.clear();
    DosHandle h = -1;
    int rc = DosOpen(path, DosOpenMode::Read, h);
    if (rc != DosOk) return rc;
    std::int64_t size = 0;
    rc = DosFileSize(h, size);
    // The size is checked before any memory is set aside; a file of exactly maxSize bytes is still
    // accepted.
    if (rc == DosOk && static_cast<std::uint64_t>(size) > maxSize) rc = DosInvalidFormat;
    if (rc == DosOk) {
        data.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        rc = DosRead(h, data.data(), data.size(), got);
        // Fewer bytes may arrive than the size promised, if the file shrank in between; the string
        // is cut to what was read.
        data.resize(got);
    }
    int closed = DosClose(h);
    if (rc == DosOk) rc = closed;
    if (rc != DosOk) data.clear();
    return rc;
}

int DosDiskFree(char drive, std::int64_t& freeBytes) {
    EnsureInit();
    // Drive 0 stands for the current drive; anything else is converted from its letter.
    int d = drive == 0 ? State.CurrentDrive : DriveIndex(drive);
    if (d < 0 || !State.Drives[d].Mapped) return DosInvalidDrive;
    struct statvfs vfs {};
    if (statvfs(State.Drives[d].Root.c_str(), &vfs) != 0) return DosDriveNotReady;
    // Counts the blocks open to ordinary users, not those reserved for the superuser, in units of
    // the fragment size, as statvfs defines them.
    freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    // An injected limit also shows in the free space: with a limit of 1000 and 400 bytes counted,
    // at most 600 are reported, and never less than 0.
    if (State.Faults.DiskFullAfterBytes >= 0)
        freeBytes = std::min<std::int64_t>(
            freeBytes, std::max<std::int64_t>(0, State.Faults.DiskFullAfterBytes - State.BytesWritten));
    return DosOk;
}

// ---- fault injection ----

void SetDosFaults(const DosFaults& faults) {
    State.Faults = faults;
    // The count restarts with each new set of faults, so a disk limit is measured from this call
    // and not from the start of the program.
    State.BytesWritten = 0;
}

void ClearDosFaults() { SetDosFaults(DosFaults()); }
