/*
 * Decides read-only from the owner's write bit first, then asks the host.
 */
#include "platform/common/host_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool HostFileReadOnly(const std::string& hostPath) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    return HostFileReadOnly(hostPath, st);
}

bool HostFileReadOnly(const std::string& hostPath, const struct stat& st) {
    // AT_EACCESS makes the check for the effective user, not the real one.
    return !(st.st_mode & S_IWUSR) || faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0;
}
