// Host names and permission bits of files made by the archive reader: an extracted file keeps its
// entry's name as the archive spells it, and its Unix permission bits when it has any.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A host directory entry whose name equals name, exactly or else without regard to case.
bool FindHostName(const std::string& dir, std::string_view name, std::string& found) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool any = false;
    std::string target(name);
    while (dirent* e = readdir(d)) {
        if (target == e->d_name) { found = e->d_name; any = true; break; }
        if (!any && strcasecmp(target.c_str(), e->d_name) == 0) { found = e->d_name; any = true; }
    }
    closedir(d);
    return any;
}

}  // namespace

int DosCreateHostName(std::string_view name, DosHandle& out) {
    out = -1;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return DosPathNotFound;
    PathString cur;
    int rc = DosGetCurDir(0, cur);
    if (rc != DosOk) return rc;
    std::string hostDir;
    if ((rc = DosToHostPath(cur.View(), hostDir)) != DosOk) return rc;
    if (dosimpl::WritesRefused()) return DosAccessDenied;

    std::string hostName;
    if (FindHostName(hostDir, name, hostName)) {
        // DOS refuses to replace a read-only file or a directory. A file without its owner's
        // write bit counts as read-only even for a user whom the host would let write it.
        std::string full = hostDir + "/" + hostName;
        struct stat st{};
        if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) ||
            faccessat(AT_FDCWD, full.c_str(), W_OK, AT_EACCESS) != 0)
            return DosAccessDenied;
        int fd = -1;
        rc = dosimpl::OpenRegularHost(full, O_RDWR | O_TRUNC, fd);
        if (rc != DosOk) return rc == DosFileNotFound ? DosPathNotFound : rc;
        return dosimpl::AdoptHostFile(fd, std::move(full), out);
    }
    // A fresh name: made here, as the DOS layer's own create would give it an upper-case 8.3 form.
    std::string full = hostDir + "/" + std::string(name);
    int fd = open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ENOSPC || errno == EDQUOT) return DosWriteError;
        if (errno == EROFS) return DosWriteProtected;
        if (errno == ENAMETOOLONG || errno == ENOENT || errno == ENOTDIR) return DosPathNotFound;
        return DosAccessDenied;
    }
    rc = dosimpl::AdoptHostFile(fd, full, out);
    if (rc != DosOk) unlink(full.c_str());
    return rc;
}

unsigned DosNewFileHostMode() {
    // The mask can only be read by setting it; it is put back at once.
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~static_cast<unsigned>(mask);
}
