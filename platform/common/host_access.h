// The one rule for when a host file counts as read-only, shared by everything that refuses to
// write a read-only file: its owner's write bit is clear, or the host would not let this process
// write it. A user whom the host lets write every file (root) still finds a file without its
// owner's write bit read-only, as the file's DOS attribute says.
#pragma once

#include <string>

struct stat;  // the host's; callers that take one include <sys/stat.h> themselves

// False as well when the file does not exist (there is nothing read-only to refuse).
bool HostFileReadOnly(const std::string& hostPath);
// The same rule for a file whose stat the caller has already taken (a directory counts too).
bool HostFileReadOnly(const std::string& hostPath, const struct stat& st);
