// Drives, DOS paths and their host counterparts, and the directory calls.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dosimpl {

// Paths cross between DOS and the host in two stages that share this drive table. ParseDosPath
// turns text into a drive and a list of upper-case names, using each drive's own current
// directory, and ResolveHost then walks those names down from the drive's host root. HostToDosPath
// goes the other way, by picking a drive whose root holds the host path. The table must be mapped
// before it is read, so the entry points call EnsureInit first, directly or through ParseDosPath.
DosState State;

// The parts are views into text, so text must outlive them. Empty parts are dropped: "/a//b/"
// split on "/" gives just "a" and "b".
std::vector<std::string_view> SplitParts(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find_first_of(separators, i);
        if (j == std::string_view::npos) j = text.size();
        if (j > i) parts.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// ---- host path text ----

std::string HostCwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// Works on the text alone: links are not followed, and ".." simply drops the name before it, or
// nothing at the root. "/a/./b/../c" becomes "/a/c". The result is absolute and has no trailing
// slash unless it is "/" itself, which the root comparisons in HostToDosPath depend on.
std::string NormaliseHostPath(std::string_view path) {
    std::string full = (!path.empty() && path[0] == '/') ? std::string(path) : HostCwd() + "/" + std::string(path);
    std::vector<std::string_view> parts;
    for (std::string_view part : SplitParts(full, "/")) {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string out;
    for (std::string_view p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

// The root already ends in a slash, so it is joined without a second one.
std::string HostJoin(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool IsHostDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ErrnoResult(int err) {
    switch (err) {
        case 0: return DosOk;
        case ENOENT: return DosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DosPathNotFound;
        case EMFILE:
        case ENFILE: return DosTooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DosWriteError;
        case EXDEV: return DosNotSameDevice;
        case EBADF: return DosInvalidHandle;
        case EIO: return DosHardwareFailure;
        default: return DosAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ENOTEMPTY, EBUSY...
    }
}

// ---- drives ----

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

void EnsureInit() {
    if (!State.Initialised) DosInitFromHost();
}

}  // namespace dosimpl

using namespace dosimpl;

namespace {

void ApplyMapping(std::string_view spec) {
    for (Drive& d : State.Drives) d = Drive();
    for (std::string_view item : SplitParts(spec, ";")) {
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        if (item.size() >= 3 && item[1] == '=' && DriveIndex(item[0]) >= 0) {
            Drive& d = State.Drives[DriveIndex(item[0])];
            d.Mapped = true;
            d.Root = NormaliseHostPath(item.substr(2));
            d.Current.clear();
        }
    }
    State.CurrentDrive = 2;
    if (!State.Drives[2].Mapped) {
        for (int k = 0; k < 26; ++k)
            if (State.Drives[k].Mapped) {
                State.CurrentDrive = k;
                break;
            }
    }
}

// The home directory comes from HOME, then from the user database, then falls back to "/". Mapping
// D to "/" gives absolute host paths outside the home directory a drive too.
std::string DefaultMapping() {
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
        if (passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    if (h.empty()) h = "/";
    return "C=" + h + ";D=/";
}

}  // namespace

void DosMapDrives(std::string_view spec) {
    // Set before anything else: DosInitFromHost goes on to call HostToDosPath and DosChDir, which
    // call EnsureInit, and without the flag they would start the initialisation again without end.
    State.Initialised = true;
    ApplyMapping(spec);
}

// The first use maps the drives from ZK_DRIVES (or the default) and, when the host's working
// directory lies on a mapped drive, makes that drive and directory current, so that a program
// started in a directory finds itself there.
void DosInitFromHost() {
    const char* env = std::getenv("ZK_DRIVES");
    // The string from DefaultMapping is a temporary that lives until this whole call ends, so the
    // view of it stays valid while the drives are mapped.
    DosMapDrives(env && *env ? std::string_view(env) : std::string_view(DefaultMapping()));
    PathString cwd;
    // The converted path carries its drive letter, so DosChDir switches the drive as well as the
    // directory. If either step fails, the drive chosen by ApplyMapping stays current at its root.
    if (HostToDosPath(HostCwd(), cwd)) DosChDir(cwd.View());
}

bool DosDriveMapped(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    return i >= 0 && State.Drives[i].Mapped;
}

std::string DosDriveRoot(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    return i >= 0 && State.Drives[i].Mapped ? State.Drives[i].Root : std::string();
}

char DosGetDrive() {
    EnsureInit();
    return static_cast<char>('A' + State.CurrentDrive);
}

// Only the current drive changes. Each drive keeps its own directory, which is in force again when
// the drive is selected later.
int DosSetDrive(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    if (i < 0 || !State.Drives[i].Mapped) return DosInvalidDrive;
    State.CurrentDrive = i;
    return DosOk;
}

int DosFloppyCount() {
    EnsureInit();
    return (State.Drives[0].Mapped ? 1 : 0) + (State.Drives[1].Mapped ? 1 : 0);
}

// ---- DOS paths ----

namespace {

bool IllegalPathChar(unsigned char c) { return c < 32 || std::strchr("\"*+,;<=>?[]|", c) != nullptr; }

// Finds the host entry of one DOS component in a host directory: by its 8.3 name or alias, or by
// its host name compared without regard to case. denied (when given) tells whether the directory
// could not be searched for want of permission.
bool FindEntry(const std::string& hostDir, const std::string& component, DirEntry* found, std::string& hostName,
               bool* denied = nullptr, const struct stat* known = nullptr) {
    if (denied) *denied = false;
    std::string key = Truncate83(component);
    // An all-upper-case host name that is a valid 8.3 name always keeps that name (it comes first
    // in byte order among the names that differ from it only in case), so a direct look is enough
    // where the directory's names are not kept already. Where they are, they answer without
    // asking the host about a name that is not there (which in a large folder is the dearer
    // question: one looked for and missed is searched for through the folder).
    DirNames* kept = KeptDirectoryNames(hostDir, known);
    if (!key.empty() && !kept) {
        DirEntry e;
        const std::string host = HostFormOf(key);
        if (FillDetails(HostJoin(hostDir, host), e)) {
            hostName = host;
            if (found) {
                e.HostName = host;
                e.DosName = key;
                *found = e;
            }
            return true;
        }
    }
    DirNames* names = kept ? kept : DirectoryNames(hostDir, known);
    if (!names) {
        if (denied) *denied = errno == EACCES || errno == EPERM;
        return false;
    }
    const DirEntry* match = key.empty() ? nullptr : names->Dos(key);
    if (!match) match = names->HostNoCase(component);
    if (!match) return false;
    hostName = match->HostName;
    if (found) {
        DirEntry e;
        if (!FillDetails(HostJoin(hostDir, hostName), e)) return false;
        e.HostName = hostName;
        e.DosName = names->DosNameOf(hostName);
        *found = e;
    }
    return true;
}

}  // namespace

namespace dosimpl {

int ParseDosPath(std::string_view path, DosPath& out, bool allowEmpty) {
    EnsureInit();
    if (path.size() > MaxDosPath) return DosPathNotFound;
    if (path.empty() && !allowEmpty) return DosPathNotFound;
    out = DosPath();
    out.Drive = State.CurrentDrive;
    if (path.size() >= 2 && path[1] == ':') {
        int d = DriveIndex(path[0]);
        if (d < 0 || !State.Drives[d].Mapped) return DosInvalidDrive;
        out.Drive = d;
        path.remove_prefix(2);
    }
    if (!State.Drives[out.Drive].Mapped) return DosInvalidDrive;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        path.remove_prefix(1);
    } else {
        out.Parts = State.Drives[out.Drive].Current;
    }
    for (std::string_view part : SplitParts(path, "\\/")) {
        if (part == ".") continue;
        if (part == "..") {
            // Nothing lies above a drive's root: ".." there stays at the root.
            if (!out.Parts.empty()) out.Parts.pop_back();
            continue;
        }
        if (part.find(':') != std::string_view::npos) return DosPathNotFound;
        for (char c : part)
            if (IllegalPathChar(static_cast<unsigned char>(c))) return DosPathNotFound;
        out.Parts.push_back(UpperDos(part));
    }
    return DosOk;
}

// The root alone keeps its backslash, as in "C:\", while longer paths end without one, as in
// "C:\A\B".
std::string DosPathText(int drive, const std::vector<std::string>& parts) {
    std::string s(1, static_cast<char>('A' + drive));
    s += ":\\";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) s += '\\';
        s += parts[k];
    }
    return s;
}

int ResolveHost(const DosPath& p, std::string& host, bool& lastExists, DirEntry* lastEntry) {
    host = State.Drives[p.Drive].Root;
    lastExists = true;
    // Each directory on the way is looked at once (the stat that says it is one also tells
    // whether its kept names still hold), and the kernel's change reports are read once.
    ReportsOnce once;
    struct stat st {};
    std::size_t from = 0;
    // A path below the current directory (every relative one) starts there: the directory the
    // current one led to last time is the same one while its stat says so.
    const Drive& drive = State.Drives[p.Drive];
    if (p.Drive == State.CurrentDrive && !drive.Current.empty() && p.Parts.size() > drive.Current.size() &&
        std::equal(drive.Current.begin(), drive.Current.end(), p.Parts.begin()) && CurrentHostDir(host, st) == DosOk) {
        from = drive.Current.size();
    } else {
        host = drive.Root;
        if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosPathNotFound;
    }
    for (std::size_t k = from; k < p.Parts.size(); ++k) {
        bool last = k + 1 == p.Parts.size();
        std::string name;
        bool denied = false;
        if (FindEntry(host, p.Parts[k], last ? lastEntry : nullptr, name, &denied, &st)) {
            std::string next = HostJoin(host, name);
            if (!last && (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return DosPathNotFound;
            host = next;
            continue;
        }
        if (denied) return DosAccessDenied;
        if (!last) return DosPathNotFound;
        std::string fresh = Truncate83(p.Parts[k]);
        if (fresh.empty()) return DosPathNotFound;
        host = HostJoin(host, HostFormOf(fresh));
        lastExists = false;
    }
    return DosOk;
}

// On success st describes the directory returned in host, whether the remembered answer was used
// or the path was walked afresh.
int CurrentHostDir(std::string& host, struct stat& st) {
    EnsureInit();
    const Drive& d = State.Drives[State.CurrentDrive];
    if (!d.Mapped) return DosInvalidDrive;
    // The last answer holds while the drive, its directory and the host directory it led to
    // (the same one, not another under its path) are unchanged.
    static struct {
        int Drive = -1;
        std::string Root, Host;
        std::vector<std::string> Parts;
        dev_t Dev = 0;
        ino_t Ino = 0;
    } last;
    // The drive number starts at -1, so the first call cannot match. The comparisons in memory
    // come before stat, which is then the only host call needed to confirm the answer.
    if (last.Drive == State.CurrentDrive && last.Root == d.Root && last.Parts == d.Current &&
        stat(last.Host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == last.Dev && st.st_ino == last.Ino) {
        host = last.Host;
        return DosOk;
    }
    DosPath p;
    p.Drive = State.CurrentDrive;
    p.Parts = d.Current;
    bool exists = false;
    int rc = ResolveHost(p, host, exists);
    if (rc != DosOk) return rc;
    if (!exists || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosPathNotFound;
    // Stored only after every check has passed, so a failed lookup never replaces a good answer.
    last.Drive = State.CurrentDrive;
    last.Root = d.Root;
    last.Parts = d.Current;
    last.Host = host;
    last.Dev = st.st_dev;
    last.Ino = st.st_ino;
    return DosOk;
}

// When only the last component is missing, the result is DosFileNotFound, yet host and parsed are
// already filled in. After earlier errors parsed is left alone.
int ResolveExisting(std::string_view path, std::string& host, DirEntry* entry, DosPath* parsed) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    bool exists = false;
    rc = ResolveHost(p, host, exists, entry);
    if (rc != DosOk) return rc;
    if (parsed) *parsed = p;
    if (!exists) return DosFileNotFound;
    return DosOk;
}

// A missing last component and one that is a file both give DosPathNotFound.
int ResolveDirectory(std::string_view path, bool allowEmpty, DosPath& p, std::string& host) {
    int rc = ParseDosPath(path, p, allowEmpty);
    if (rc != DosOk) return rc;
    bool exists = false;
    rc = ResolveHost(p, host, exists);
    if (rc != DosOk) return rc;
    return exists && IsHostDir(host) ? DosOk : DosPathNotFound;
}

int ResolveEntry(std::string_view path, std::string& host, bool& exists) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    // A drive's root has no name of its own to create or replace, so it is refused before any
    // lookup.
    if (p.Parts.empty()) return DosAccessDenied;
    exists = false;
    return ResolveHost(p, host, exists);
}

}  // namespace dosimpl

int DosChDir(std::string_view path) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    // The directory is kept under the names DOS shows for it.
    std::vector<std::string> names;
    std::string dir = State.Drives[p.Drive].Root;
    if (!IsHostDir(dir)) return DosPathNotFound;
    for (const std::string& part : p.Parts) {
        DirEntry e;
        std::string hostName;
        if (!FindEntry(dir, part, &e, hostName) || !e.IsDir) return DosPathNotFound;
        names.push_back(e.DosName);
        dir = HostJoin(dir, hostName);
    }
    // Nothing has been stored up to here, so any failure leaves the old directory in place. The
    // length is measured on the names found, which can differ from those typed.
    if (DosPathText(p.Drive, names).size() > MaxDosPath) return DosPathNotFound;
    State.Drives[p.Drive].Current = names;
    // "D:\WORK" therefore also makes D current. Without a letter, p.Drive is the current drive
    // already.
    if (path.size() >= 2 && path[1] == ':') State.CurrentDrive = p.Drive;
    return DosOk;
}

int DosGetCurDir(char drive, PathString& out) {
    EnsureInit();
    int d = State.CurrentDrive;
    if (drive != 0) {
        // Takes a number from 1 to 26 or a letter; the ranges cannot clash, as 'A' is 65. Both 3
        // and 'C' give index 2, and 0 keeps the current drive.
        d = (drive >= 1 && drive <= 26) ? drive - 1 : DriveIndex(drive);
        if (d < 0 || !State.Drives[d].Mapped) return DosInvalidDrive;
    }
    out = DosPathText(d, State.Drives[d].Current);
    return DosOk;
}

int DosMkDir(std::string_view path) {
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (exists) return DosAccessDenied;
    if (WritesRefused()) return DosAccessDenied;
    // The name itself is new, so ENOENT from mkdir means that a directory above it is gone, hence
    // "path not found". The process umask reduces the 0777 mode.
    if (mkdir(host.c_str(), 0777) != 0) return errno == ENOENT ? DosPathNotFound : ErrnoResult(errno);
    return DosOk;
}

int DosRmDir(std::string_view path) {
    DosPath p;
    std::string host;
    int rc = ResolveDirectory(path, false, p, host);
    if (rc != DosOk) return rc;
    if (p.Parts.empty()) return DosAccessDenied;
    // A drive's current directory (or one above it) cannot be removed; DOS refuses it too.
    for (const Drive& dr : State.Drives) {
        if (!dr.Mapped) continue;
        DosPath cur;
        cur.Drive = static_cast<int>(&dr - State.Drives);
        cur.Parts = dr.Current;
        std::string curHost;
        bool curExists = false;
        if (ResolveHost(cur, curHost, curExists) != DosOk || !curExists) continue;
        // The added slash keeps the match to whole names: with a drive in /u/a/b, removing /u/a is
        // refused, but a drive in /u/ab does not block it.
        if (curHost == host || curHost.compare(0, host.size() + 1, host + "/") == 0) return DosAccessDenied;
    }
    if (WritesRefused()) return DosAccessDenied;
    // rmdir itself rejects a directory that still has entries, and ErrnoResult turns that into
    // DosAccessDenied.
    if (rmdir(host.c_str()) != 0) return ErrnoResult(errno);
    return DosOk;
}

// The path need not exist, and an empty one gives the current directory.
int DosFullPath(std::string_view path, PathString& out) {
    DosPath p;
    int rc = ParseDosPath(path, p, true);
    if (rc != DosOk) return rc;
    // Components that exist get the names DOS shows for them; the rest their 8.3 form.
    std::vector<std::string> names;
    std::string dir = State.Drives[p.Drive].Root;
    bool existing = IsHostDir(dir);
    for (const std::string& part : p.Parts) {
        DirEntry e;
        std::string hostName;
        if (existing && FindEntry(dir, part, &e, hostName)) {
            names.push_back(e.DosName);
            dir = HostJoin(dir, hostName);
            // Nothing can lie below a file, so after one, or after a name that was not found, the
            // remaining names are no longer looked up.
            existing = e.IsDir;
        } else {
            std::string t = Truncate83(part);
            names.push_back(t.empty() ? part : t);
            existing = false;
        }
    }
    std::string text = DosPathText(p.Drive, names);
    if (text.size() > MaxDosPath) return DosPathNotFound;  // cut, it could name another file
    out = text;
    return DosOk;
}

// ---- host paths ----

int DosToHostPath(std::string_view dosPath, std::string& hostPath) {
    DosPath p;
    int rc = ParseDosPath(dosPath, p);
    if (rc != DosOk) return rc;
    bool exists = false;
    return ResolveHost(p, hostPath, exists);
}

bool HostToDosPath(std::string_view hostPath, PathString& dosPath) {
    EnsureInit();
    std::string norm = NormaliseHostPath(hostPath);
    auto tryWith = [&](const std::string& path) -> bool {
        int best = -1;
        std::size_t bestLen = 0;
        for (int d = 0; d < 26; ++d) {
            const Drive& dr = State.Drives[d];
            if (!dr.Mapped) continue;
            const std::string& r = dr.Root;
            bool inside = r == "/" || path == r ||
                          (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
            if (inside && (best < 0 || r.size() > bestLen)) {
                best = d;
                bestLen = r.size();
            }
        }
        if (best < 0) return false;
        std::string rest = path.substr(State.Drives[best].Root == "/" ? 0 : bestLen);
        std::vector<std::string> names;
        std::string dir = State.Drives[best].Root;
        for (std::string_view piece : SplitParts(rest, "/")) {
            std::string part(piece);
            std::string name;
            if (DirNames* names = DirectoryNames(dir)) name = names->DosNameOf(part);
            if (name.empty()) {
                // Not there (yet): only a name that is an 8.3 name as it stands can be given.
                std::string up = DosFormOf(part);
                if (!IsValid83Name(up)) return false;
                name = up;
            }
            names.push_back(name);
            dir = HostJoin(dir, part);
        }
        std::string text = DosPathText(best, names);
        if (text.size() > MaxDosPath) return false;
        dosPath = text;
        return true;
    };
    if (tryWith(norm)) return true;
    // A path reached through a symbolic link: try its real location.
    char real[PATH_MAX];
    if (realpath(norm.c_str(), real) && norm != real) return tryWith(real);
    return false;
}
