// Host names and permission bits of files made by the archive reader: an extracted file keeps its
// entry's name as the archive spells it, and its Unix permission bits when it has any.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include "platform/common/host_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// A fresh scratch file beside the file it will become, named as the menu's own replacements
// are (so a scratch file left by a kill is recognised and removed), made with the host's usual
// permission bits (0666 less the umask).
int CreateScratchBeside(const std::string& dir, std::string& path) {
    // Each thread draws its own names (from where its own seed lies, too): threads extracting
    // into one folder at once share no state here, and O_EXCL settles any name two would draw.
    thread_local std::uint64_t seed = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<std::uint64_t>(time(nullptr)) ^
                                      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&seed));
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        std::string suffix;
        for (int k = 0; k < 6; ++k) suffix += digits[(seed >> (k * 6)) % 62];
        path = dir + "/" + std::string(dosimpl::ScratchPrefix) + suffix;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int CreateResult(int err) {
    if (err == ENOSPC || err == EDQUOT) return DosWriteError;
    if (err == EROFS) return DosWriteProtected;
    if (err == ENAMETOOLONG || err == ENOENT || err == ENOTDIR) return DosPathNotFound;
    return DosAccessDenied;
}

}  // namespace

int DosCreateHostName(std::string_view name, DosHandle& out) {
    return DosCreateHostName(name, out, HostNameLookup::DosMeaning);
}

namespace {

int CreateIn(const std::string& hostDir, struct stat& dirStat, std::string_view name, DosHandle& out,
             HostNameLookup lookup);

}  // namespace

int DosCreateHostName(std::string_view name, DosHandle& out, HostNameLookup lookup) {
    out = -1;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return DosPathNotFound;
    std::string hostDir;
    struct stat dirStat {};
    int rc = dosimpl::CurrentHostDir(hostDir, dirStat);
    if (rc != DosOk) return rc;
    return CreateIn(hostDir, dirStat, name, out, lookup);
}

int DosCreateHostNameIn(const std::string& hostDir, std::string_view name, DosHandle& out, HostNameLookup lookup) {
    out = -1;
    if (name.empty() || name == "." || name == ".." || name.size() > 255 || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return DosPathNotFound;
    // Taken exactly, the name needs nothing of the folder but that it is one: the create
    // itself tells (a missing folder or a file in its place is DosPathNotFound all the same).
    struct stat dirStat {};
    if (lookup == HostNameLookup::DosMeaning && (stat(hostDir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)))
        return DosPathNotFound;
    return CreateIn(hostDir, dirStat, name, out, lookup);
}

namespace {

int CreateIn(const std::string& hostDir, struct stat& dirStat, std::string_view name, DosHandle& out,
             HostNameLookup lookup) {
    int rc = DosOk;
    if (dosimpl::WritesRefused()) return DosAccessDenied;

    // The entry this name means the DOS way: the same host name, else one that differs only in
    // case, else the file whose alias it is (so a file named like another's alias reaches that
    // file). Taken exactly, it is only the entry of that host name.
    std::string target(name);
    dosimpl::DirNames* names =
        lookup == HostNameLookup::DosMeaning ? dosimpl::DirectoryNames(hostDir, &dirStat) : nullptr;
    if (names) {
        const dosimpl::DirEntry* e = names->HostNoCase(name);
        std::string up = dosimpl::UpperAscii(name);
        if (!e && IsValid83Name(up)) e = names->Dos(up);
        if (e) target = e->HostName;
    }
    std::string full = hostDir + "/" + target;
    bool replacing = false;
    struct stat st {};
    mode_t keepMode = 0;
    {
        // A new name is made in its place at once (and removed again if it fails); only an
        // entry already there (EEXIST, whatever it is: a file, a folder, a symbolic link, which
        // O_EXCL never follows) is looked at further.
        int fd = open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            rc = dosimpl::AdoptHostFile(fd, full, out);
            if (rc != DosOk) unlink(full.c_str());
            return rc;
        }
        if (errno != EEXIST) return CreateResult(errno);
        if (lookup == HostNameLookup::ExactNew) return DosFileAlreadyExists;
        if (lstat(full.c_str(), &st) != 0) return CreateResult(errno);
    }
    if (!S_ISLNK(st.st_mode)) {
        // DOS refuses to replace a read-only file or a directory. A file without its owner's
        // write bit counts as read-only even for a user whom the host would let write it.
        if (!S_ISREG(st.st_mode) || HostFileReadOnly(full, st)) return DosAccessDenied;
        replacing = true;
        keepMode = st.st_mode & 07777;
    }
    // The new file is written beside its place and only put there when it is complete, so a
    // failed file leaves the old one as it was. A symbolic link in its place is replaced itself;
    // nothing is ever written through it.
    std::string scratch;
    int fd = CreateScratchBeside(hostDir, scratch);
    if (fd < 0) return CreateResult(errno);
    if (replacing) fchmod(fd, keepMode);
    rc = dosimpl::AdoptStagedFile(fd, scratch, std::move(full), out);
    if (rc != DosOk) unlink(scratch.c_str());
    return rc;
}

}  // namespace

namespace {

// The mask as the kernel tells it (the Umask line of /proc/self/status, Linux 4.7 on), which
// leaves it as it is; false where it does not tell.
bool KernelFileMask(mode_t& mask) {
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[4096];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* at = std::strstr(text, "\nUmask:");
    if (!at) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(at + 7, &end, 8);
    if (end == at + 7 || value > 0777) return false;
    mask = static_cast<mode_t>(value);
    return true;
}

// The host's own call reads the mask only by setting it (put back at once): a file or folder
// another thread makes in that moment would get the wrong bits, so it is the last resort.
mode_t FileMask() {
    mode_t mask = 0;
    if (KernelFileMask(mask)) return mask;
    mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

unsigned DosNewFileHostMode() { return 0666 & ~static_cast<unsigned>(FileMask()); }

unsigned DosHostFileMask() { return static_cast<unsigned>(FileMask()) & 0777u; }
