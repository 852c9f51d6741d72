// Host names and permission bits of files made by the archive reader: an extracted file keeps its
// entry's name as the archive spells it, and its Unix permission bits when it has any.
#include "platform/dos/dos.h"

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

int DosCreateHostName(std::string_view name, DosHandle& out, PathString& dosPath) {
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

    std::string hostName;
    bool created = false;
    if (!FindHostName(hostDir, name, hostName)) {
        // A fresh name; the DOS layer's own create would give it an upper-case 8.3 form, so the
        // host file is made here and then opened through the DOS layer like any other.
        hostName = std::string(name);
        std::string full = hostDir + "/" + hostName;
        int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ENOSPC || errno == EDQUOT) return DosWriteError;
            if (errno == EROFS) return DosWriteProtected;
            if (errno == ENAMETOOLONG || errno == ENOENT || errno == ENOTDIR) return DosPathNotFound;
            return DosAccessDenied;
        }
        close(fd);
        created = true;
    }
    std::string full = hostDir + "/" + hostName;
    auto undo = [&] { if (created) unlink(full.c_str()); };
    if (!HostToDosPath(full, dosPath)) { undo(); return DosPathNotFound; }
    // DOS refuses to replace a read-only file or a directory. A file without its owner's write
    // bit counts as read-only even for a user whom the host would let write it.
    std::uint8_t attr = 0;
    struct stat st{};
    if (!created && ((DosGetAttr(dosPath.View(), attr) == DosOk && (attr & (AttrReadOnly | AttrDirectory))) ||
                     (stat(full.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))))
        return DosAccessDenied;
    rc = DosCreate(dosPath.View(), out);
    if (rc != DosOk) undo();
    return rc;
}

int DosSetHostMode(std::string_view path, unsigned mode) {
    std::string host;
    int rc = DosToHostPath(path, host);
    if (rc != DosOk) return rc;
    if (chmod(host.c_str(), static_cast<mode_t>(mode & 0777)) != 0)
        return errno == ENOENT ? DosFileNotFound : DosAccessDenied;
    return DosOk;
}
