// Drives, DOS paths, files and directories, find first/next, the environment and fault injection
// over the host file system.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace dosimpl;

namespace {

// Longest DOS path text accepted or given out, drive letter and colon included. Longer text is
// refused, not cut.
constexpr std::size_t MaxDosPath = 79;

// One drive letter and the host directory it stands for. Each drive keeps its own current
// directory, as in DOS, so D:X is looked up from D's directory even while C is current.
struct Drive {
    bool Mapped = false;
    std::string Root;                    // host directory, no trailing slash (except "/")
    std::vector<std::string> Current;    // the drive's current directory, as DOS names
};

// The drive table and the fault settings, shared by the calls below. Drives are indexed from 0 for
// A to 25 for Z, so the initial CurrentDrive of 2 is C.
struct DosState {
    bool Initialised = false;
    Drive Drives[26];
    int CurrentDrive = 2;
    DosFaults Faults;
    std::int64_t BytesWritten = 0;       // since SetDosFaults, for DiskFullAfterBytes
};

DosState State;

// ---- host path text ----

std::string HostCwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// Makes a host path absolute and removes ".", ".." and doubled or trailing slashes, as text.
std::string NormaliseHostPath(std::string_view path) {
    std::string full = (!path.empty() && path[0] == '/') ? std::string(path) : HostCwd() + "/" + std::string(path);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < full.size()) {
        std::size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string part = full.substr(i, j - i);
        // A ".." at the root has nothing to drop and is ignored, as the host does. Only text is
        // handled: "/a//b/../c/" becomes "/a/c" even when b is a symbolic link that leads
        // elsewhere.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Treats the host root apart, since its one slash already separates: "/" and "etc" give "/etc",
// not "//etc".
std::string HostJoin(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// ---- drives ----

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// Replaces the whole mapping from text such as "C=/srv/a;D=/". All drives are reset first, so
// earlier roots and current directories are gone. An item needs a letter, "=" and at least one
// character after it, or it is skipped; a letter given twice takes the later root.
void ApplyMapping(std::string_view spec) {
    for (Drive& d : State.Drives) d = Drive();
    std::size_t i = 0;
    while (i <= spec.size()) {
        std::size_t j = spec.find(';', i);
        if (j == std::string_view::npos) j = spec.size();
        std::string_view item = spec.substr(i, j - i);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        if (item.size() >= 3 && item[1] == '=' && DriveIndex(item[0]) >= 0) {
            Drive& d = State.Drives[DriveIndex(item[0])];
            d.Mapped = true;
            d.Root = NormaliseHostPath(item.substr(2));
            d.Current.clear();
        }
        i = j + 1;
    }
    // C is current when it is mapped, else the lowest mapped letter. With nothing mapped the index
    // stays at 2, and parsing a path then answers DosInvalidDrive.
    State.CurrentDrive = 2;
    if (!State.Drives[2].Mapped) {
        for (int k = 0; k < 26; ++k)
            if (State.Drives[k].Mapped) { State.CurrentDrive = k; break; }
    }
}

// The home directory becomes C and the host's root D. HOME is asked first, then the user database,
// and "/" is the last resort, so the text has a root for both letters.
std::string DefaultMapping() {
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
        if (passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    if (h.empty()) h = "/";
    return "C=" + h + ";D=/";
}

void EnsureInit();

}  // namespace

void DosMapDrives(std::string_view spec) {
    // Must be set by the time DosInitFromHost goes on to HostToDosPath and DosChDir: both pass
    // through EnsureInit, which would otherwise start the set-up again without end. A direct call
    // before the first use also keeps ZK_DRIVES from being read.
    State.Initialised = true;
    ApplyMapping(spec);
}

// The first use maps the drives from ZK_DRIVES (or the default) and, when the host's working
// directory lies on a mapped drive, makes that drive and directory current, so that a program
// started in a directory finds itself there.
void DosInitFromHost() {
    const char* env = std::getenv("ZK_DRIVES");
    // The string from DefaultMapping is a temporary that lives until the end of this full
    // expression, so the view into it holds during the call but must not be stored in a variable
    // first.
    DosMapDrives(env && *env ? std::string_view(env) : std::string_view(DefaultMapping()));
    PathString cwd;
    // The path found begins with its drive letter, which makes DosChDir switch the drive too. When
    // no mapped drive holds the working directory, the drives simply stay at their roots.
    if (HostToDosPath(HostCwd(), cwd)) DosChDir(cwd.View());
}

namespace {
void EnsureInit() {
    if (!State.Initialised) DosInitFromHost();
}
}  // namespace

bool DosDriveMapped(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    return i >= 0 && State.Drives[i].Mapped;
}

// An empty result means the letter is not mapped. A mapped root cannot be empty, because
// NormaliseHostPath gives at least "/".
std::string DosDriveRoot(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    return i >= 0 && State.Drives[i].Mapped ? State.Drives[i].Root : std::string();
}

char DosGetDrive() {
    EnsureInit();
    return static_cast<char>('A' + State.CurrentDrive);
}

// Changes only which drive is current; the drive's own directory is still the one it was left in.
int DosSetDrive(char letter) {
    EnsureInit();
    int i = DriveIndex(letter);
    if (i < 0 || !State.Drives[i].Mapped) return DosInvalidDrive;
    State.CurrentDrive = i;
    return DosOk;
}

// Only A and B count as floppy drives, so the answer lies between 0 and 2.
int DosFloppyCount() {
    EnsureInit();
    return (State.Drives[0].Mapped ? 1 : 0) + (State.Drives[1].Mapped ? 1 : 0);
}

// ---- DOS paths ----

namespace {

// A path after parsing, before the host is asked whether any of it exists. Empty Parts mean the
// drive's root.
struct DosPath {
    int Drive = 0;
    std::vector<std::string> Parts;   // upper-cased components from the root, "." and ".." resolved
};

// Wildcards are in this list, which is how ParseDosPath refuses them. Separators are missing from
// it because the path is already split at them, and the colon has its own test there.
bool IllegalPathChar(unsigned char c) {
    return c < 32 || std::strchr("\"*+,;<=>?[]|", c) != nullptr;
}

// Parses a DOS path against the drive's current directory. Wildcards are refused here; find
// first takes its pattern off before it parses the directory.
int ParseDosPath(std::string_view path, DosPath& out, bool allowEmpty = false) {
    EnsureInit();
    // The length is that of the text as given, before the current directory is put in front.
    // Callers that build a full path check the result again.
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
    // Needed even without a drive letter in the path: with an empty mapping the current drive is
    // not mapped either.
    if (!State.Drives[out.Drive].Mapped) return DosInvalidDrive;
    // A leading separator starts at the root; anything else starts from the drive's current
    // directory. With C at \A\B, "C:..\X" begins as {A, B}, drops B and ends as {A, X}, while
    // "C:\X" is just {X}.
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        path.remove_prefix(1);
    } else {
        out.Parts = State.Drives[out.Drive].Current;
    }
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Climbing above the root is an error here, whereas NormaliseHostPath ignores it for
            // host paths.
            if (out.Parts.empty()) return DosPathNotFound;
            out.Parts.pop_back();
            continue;
        }
        // The one colon a path may have, after the drive letter, has been taken off by now.
        if (part.find(':') != std::string_view::npos) return DosPathNotFound;
        for (char c : part)
            if (IllegalPathChar(static_cast<unsigned char>(c))) return DosPathNotFound;
        out.Parts.push_back(UpperAscii(part));
    }
    return DosOk;
}

// Separators go between names only, so the root comes out as "C:\" and {A, B} as "C:\A\B".
std::string DosPathText(int drive, const std::vector<std::string>& parts) {
    std::string s(1, static_cast<char>('A' + drive));
    s += ":\\";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) s += '\\';
        s += parts[k];
    }
    return s;
}

// Finds the host entry of one DOS component in a host directory: by its 8.3 name or alias, or by
// its host name compared without regard to case. denied (when given) tells whether the directory
// could not be searched for want of permission.
bool FindEntry(const std::string& hostDir, const std::string& component, DirEntry* found, std::string& hostName,
               bool* denied = nullptr) {
    if (denied) *denied = false;
    std::string key = Truncate83(component);
    // An all-upper-case host name that is a valid 8.3 name always keeps that name (it comes first
    // in byte order among the names that differ from it only in case), so a direct look is enough.
    if (!key.empty()) {
        DirEntry e;
        if (FillDetails(HostJoin(hostDir, key), e)) {
            hostName = key;
            if (found) {
                e.HostName = key;
                e.DosName = key;
                *found = e;
            }
            return true;
        }
    }
    const std::vector<DirEntry>* entries = DirectoryNames(hostDir);
    if (!entries) {
        // errno still belongs to the failed listing here; another call placed in between could
        // overwrite it.
        if (denied) *denied = errno == EACCES || errno == EPERM;
        return false;
    }
    const DirEntry* match = nullptr;
    for (const DirEntry& e : *entries) {
        // A match by DOS name ends the search. A match by host name is only remembered, the first
        // one found, because a later entry may still carry the wanted DOS name. The comparison
        // works only if the component is in upper case already, as ParseDosPath leaves it.
        if (!key.empty() && e.DosName == key) { match = &e; break; }
        if (!match && UpperAscii(e.HostName) == component) match = &e;
    }
    if (!match) return false;
    hostName = match->HostName;
    if (found) {
        DirEntry e = *match;
        // An entry whose details cannot be had counts as not found, although the listing named it.
        // Callers that pass no found skip this step.
        if (!FillDetails(HostJoin(hostDir, hostName), e)) return false;
        *found = e;
    }
    return true;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool IsHostDir(const std::string& p) {
    struct stat st{};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves a parsed path to the host. Every directory on the way must exist (else
// DosPathNotFound). The last component: when it exists, its host name; when it does not, the
// name a new entry gets (its 8.3 form) with lastExists false; a last component that cannot
// become an 8.3 name is DosPathNotFound.
int ResolveHost(const DosPath& p, std::string& host, bool& lastExists, DirEntry* lastEntry = nullptr) {
    // With no components the loop does not run: the result is the drive's root, lastExists stays
    // true and lastEntry is left untouched. Callers that need an entry must therefore handle the
    // root themselves, as DosGetAttr does.
    host = State.Drives[p.Drive].Root;
    lastExists = true;
    if (!IsHostDir(host)) return DosPathNotFound;
    for (std::size_t k = 0; k < p.Parts.size(); ++k) {
        bool last = k + 1 == p.Parts.size();
        std::string name;
        bool denied = false;
        if (FindEntry(host, p.Parts[k], last ? lastEntry : nullptr, name, &denied)) {
            std::string next = HostJoin(host, name);
            if (!last && !IsHostDir(next)) return DosPathNotFound;
            host = next;
            continue;
        }
        // Kept apart from a missing name: otherwise a last component in a directory that cannot be
        // searched would look like a free name for a new file.
        if (denied) return DosAccessDenied;
        if (!last) return DosPathNotFound;
        // A new file or directory is made under this name. FindEntry derives the same key from the
        // same component, so its direct look finds the entry again afterwards.
        std::string fresh = Truncate83(p.Parts[k]);
        if (fresh.empty()) return DosPathNotFound;
        host = HostJoin(host, fresh);
        lastExists = false;
    }
    return DosOk;
}

// A DOS path that must name an existing entry: DosFileNotFound when only the last component is
// missing, DosPathNotFound when a directory on the way is.
int ResolveExisting(std::string_view path, std::string& host, DirEntry* entry = nullptr, DosPath* parsed = nullptr) {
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

// ENOENT does not tell which part of a path was missing. Callers that know it was a directory,
// such as DosMkDir and DosCreate, turn DosFileNotFound into DosPathNotFound themselves. An errno
// without a case of its own is reported as access denied.
int ErrnoResult(int err) {
    switch (err) {
    case 0: return DosOk;
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosPathNotFound;
    case EMFILE: case ENFILE: return DosTooManyFiles;
    case ENOSPC: case EDQUOT: case EFBIG: return DosWriteError;
    case EXDEV: return DosNotSameDevice;
    case EBADF: return DosInvalidHandle;
    case EIO: return DosHardwareFailure;
    default: return DosAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ENOTEMPTY, EBUSY...
    }
}

}  // namespace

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
    // The resulting text can be longer than the path given, since a relative path is added to the
    // old directory. Testing before the assignment leaves the old directory in force on failure.
    if (DosPathText(p.Drive, names).size() > MaxDosPath) return DosPathNotFound;
    State.Drives[p.Drive].Current = names;
    // A drive letter in the path switches the current drive as well; without one, only the
    // directory changes.
    if (path.size() >= 2 && path[1] == ':') State.CurrentDrive = p.Drive;
    return DosOk;
}

int DosGetCurDir(char drive, PathString& out) {
    EnsureInit();
    int d = State.CurrentDrive;
    if (drive != 0) {
        // Two ways of naming a drive are taken: 1 to 26 counted from A, or the letter itself. So
        // 3, 'c' and 'C' all mean C. The two cannot clash, as the codes of the letters begin at
        // 65.
        d = (drive >= 1 && drive <= 26) ? drive - 1 : DriveIndex(drive);
        if (d < 0 || !State.Drives[d].Mapped) return DosInvalidDrive;
    }
    out = DosPathText(d, State.Drives[d].Current);
    return DosOk;
}

// Parses a DOS path that names an entry (not a drive's root) and finds its host path and
// whether it exists.
static int ResolveEntry(std::string_view path, std::string& host, bool& exists) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    // The root has no name of its own in any directory, so it cannot be made or replaced as an
    // entry. The callers rely on this and do not test for it.
    if (p.Parts.empty()) return DosAccessDenied;
    exists = false;
    return ResolveHost(p, host, exists);
}

int DosMkDir(std::string_view path) {
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (exists) return DosAccessDenied;
    if (State.Faults.ReadOnly) return DosAccessDenied;
    // The parent directories were found just before, so ENOENT means that one of them has since
    // gone. The process umask takes its bits off 0777.
    if (mkdir(host.c_str(), 0777) != 0) return errno == ENOENT ? DosPathNotFound : ErrnoResult(errno);
    return DosOk;
}

int DosRmDir(std::string_view path) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    std::string host;
    bool exists = false;
    rc = ResolveHost(p, host, exists);
    if (rc != DosOk) return rc;
    if (!exists || !IsHostDir(host)) return DosPathNotFound;
    if (p.Parts.empty()) return DosAccessDenied;
    // A drive's current directory (or one above it) cannot be removed; DOS refuses it too.
    for (const Drive& dr : State.Drives) {
        if (!dr.Mapped) continue;
        // Compared as host paths and for every drive, because two drives can show the same
        // directory: with C=/srv/a and D=/, C:\X and D:\SRV\A\X are one place.
        DosPath cur;
        cur.Drive = static_cast<int>(&dr - State.Drives);
        cur.Parts = dr.Current;
        std::string curHost;
        bool curExists = false;
        // A current directory that no longer exists on the host cannot stand in the way of the
        // removal.
        if (ResolveHost(cur, curHost, curExists) != DosOk || !curExists) continue;
        // The added slash limits the match to whole names: with host /srv/a, a current directory
        // of /srv/a/b blocks the removal and /srv/ab does not.
        if (curHost == host || curHost.compare(0, host.size() + 1, host + "/") == 0) return DosAccessDenied;
    }
    if (State.Faults.ReadOnly) return DosAccessDenied;
    if (rmdir(host.c_str()) != 0) return ErrnoResult(errno);
    return DosOk;
}

int DosFullPath(std::string_view path, PathString& out) {
    DosPath p;
    // The empty path is allowed here and gives the current directory of the current drive.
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
            // Below a file or a missing name nothing more can exist, so the remaining components
            // skip the lookup and are only put into 8.3 form.
            existing = e.IsDir;
        } else {
            std::string t = Truncate83(part);
            // A component with no 8.3 form is kept as it stands. This call can therefore succeed
            // for a path that ResolveHost refuses.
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
    // The exists flag is dropped: DosOk is also the answer when only the last name is missing, and
    // the host path then ends in the name a new file would get.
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
            // A root matches only up to a whole component: /srv/a holds /srv/a and /srv/a/x but
            // not /srv/ab. The host's root holds every absolute path and needs its own case, as no
            // second slash follows it.
            bool inside = r == "/" || path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
            // The longest root wins, so with C=/srv/a and D=/ the file /srv/a/x is given on C, not
            // on D. Between two equal roots the lower letter stays, because the test is strictly
            // greater.
            if (inside && (best < 0 || r.size() > bestLen)) { best = d; bestLen = r.size(); }
        }
        if (best < 0) return false;
        std::string rest = path.substr(State.Drives[best].Root == "/" ? 0 : bestLen);
        std::vector<std::string> names;
        std::string dir = State.Drives[best].Root;
        std::size_t i = 0;
        while (i < rest.size()) {
            std::size_t j = rest.find('/', i);
            if (j == std::string::npos) j = rest.size();
            std::string part = rest.substr(i, j - i);
            i = j + 1;
            if (part.empty()) continue;
            std::string name;
            // The host name must match exactly here, case included, since the host can hold names
            // that differ only in case. The DOS name of that very entry is taken.
            if (const std::vector<DirEntry>* entries = DirectoryNames(dir)) {
                for (const DirEntry& e : *entries)
                    if (e.HostName == part) { name = e.DosName; break; }
            }
            if (name.empty()) {
                // Not there (yet): only a name that is an 8.3 name as it stands can be given.
                std::string up = UpperAscii(part);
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
    // The path as written goes first, so a link that lies on a mapped drive keeps its own name.
    // The real location is tried only after that fails.
    if (tryWith(norm)) return true;
    // A path reached through a symbolic link: try its real location.
    char real[PATH_MAX];
    // realpath fails for a path that does not exist, so a missing file gets no second try.
    if (realpath(norm.c_str(), real) && norm != real) return tryWith(real);
    return false;
}

// ---- files ----

namespace {

// One slot of the handle table. An Fd of -1 marks the slot as free for reuse; the other fields
// then mean nothing.
struct OpenFile {
    int Fd = -1;
    bool CanRead = false;
    bool CanWrite = false;
    std::string HostPath;  // the host file the handle was opened on
};

constexpr int FirstHandle = 5;      // 0..4 are DOS's standard devices
// Together with FirstHandle this bounds the handles given out to 5 through 254.
constexpr int MaxOpenFiles = 250;
std::vector<OpenFile> Files;

// Gives null for the standard devices, for numbers out of range and for closed handles. The
// pointer holds only until the next AddHandle, which can overwrite a free slot or move the whole
// vector as it grows.
OpenFile* FileOf(DosHandle h) {
    int i = h - FirstHandle;
    if (i < 0 || i >= static_cast<int>(Files.size()) || Files[i].Fd < 0) return nullptr;
    return &Files[i];
}

// Takes over the descriptor whatever happens: it is either stored or closed, so the caller must
// not close it after a failure. The lowest free slot is reused first; slot 0 is handle 5, and a
// closed handle's number can soon stand for another file.
int AddHandle(int fd, bool canRead, bool canWrite, std::string hostPath, DosHandle& out) {
    for (std::size_t i = 0; i < Files.size(); ++i) {
        if (Files[i].Fd < 0) {
            Files[i] = OpenFile{fd, canRead, canWrite, std::move(hostPath)};
            out = static_cast<DosHandle>(i) + FirstHandle;
            return DosOk;
        }
    }
    if (Files.size() >= MaxOpenFiles) {
        close(fd);
        return DosTooManyFiles;
    }
    Files.push_back(OpenFile{fd, canRead, canWrite, std::move(hostPath)});
    out = static_cast<DosHandle>(Files.size() - 1) + FirstHandle;
    return DosOk;
}

// Counts bytes against the disk-full fault. False when this write would cross the limit.
bool ReserveWrite(std::size_t count) {
    if (State.Faults.DiskFullAfterBytes < 0) return true;
    // A refused write is not counted. With a limit of 100 and 90 bytes written, a write of 20
    // fails and leaves the count at 90, after which one of 10 still fits. A negative limit turns
    // the fault off.
    if (State.BytesWritten + static_cast<std::int64_t>(count) > State.Faults.DiskFullAfterBytes) return false;
    State.BytesWritten += static_cast<std::int64_t>(count);
    return true;
}

// Goes on after a short write until all bytes are out, and repeats a call that a signal
// interrupted. On failure some bytes may already be in the file; the result does not say how many.
int WriteAll(int fd, const void* buffer, std::size_t count) {
    const char* p = static_cast<const char*>(buffer);
    std::size_t left = count;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? DosInvalidHandle : DosWriteError;
        }
        if (n == 0) return DosWriteError;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return DosOk;
}

// Opens a host file that must be a regular file (pipes and devices would block or misbehave).
int OpenRegular(const std::string& host, int flags, int& fd) {
    // O_NONBLOCK keeps the open itself from waiting, for example on a pipe with no process at its
    // other end. The mode 0666 counts only when flags contain O_CREAT, and the umask still reduces
    // it.
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return ErrnoResult(errno);
    struct stat st{};
    // Asked of the open descriptor and not of the path, so the answer is about the very file that
    // was opened, even if the name changes hands meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return DosAccessDenied;
    }
    // The flag was wanted only for the open; reads and writes go on in the ordinary blocking way.
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return DosOk;
}

}  // namespace

namespace dosimpl {

bool CreatesRefused() { return State.Faults.ReadOnly; }

int OpenRegularHost(const std::string& host, int flags, int& fd) { return OpenRegular(host, flags, fd); }

// Puts a descriptor opened elsewhere into the handle table as readable and writable. Ownership
// passes as in AddHandle: with the table full, the descriptor is closed.
int AdoptHostFile(int fd, std::string hostPath, DosHandle& out) {
    return AddHandle(fd, true, true, std::move(hostPath), out);
}

}  // namespace dosimpl

// A missing file is reported before any fault is looked at, so the faults change the answer only
// for paths that exist. The handle is -1 after every failure.
int DosOpen(std::string_view path, DosOpenMode mode, DosHandle& out) {
    out = -1;
    std::string host;
    int rc = ResolveExisting(path, host);
    if (rc != DosOk) return rc;
    // This fault refuses all modes, including opening for writing only.
    if (State.Faults.Unreadable) return DosAccessDenied;
    if (mode != DosOpenMode::Read && State.Faults.ReadOnly) return DosAccessDenied;
    if (IsHostDir(host)) return DosAccessDenied;
    int flags = mode == DosOpenMode::Read ? O_RDONLY : mode == DosOpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = -1;
    rc = OpenRegular(host, flags, fd);
    if (rc != DosOk) return rc;
    return AddHandle(fd, mode != DosOpenMode::Write, mode != DosOpenMode::Read, std::move(host), out);
}

int DosCreate(std::string_view path, DosHandle& out) {
    out = -1;
    std::string host;
    bool exists = false;
    int rc = ResolveEntry(path, host, exists);
    if (rc != DosOk) return rc;
    if (State.Faults.ReadOnly) return DosAccessDenied;
    if (exists && IsHostDir(host)) return DosAccessDenied;
    int fd = -1;
    rc = OpenRegular(host, O_RDWR | O_CREAT | O_TRUNC, fd);
    // The open creates a missing file, so "not found" can only mean a missing directory.
    if (rc != DosOk) return rc == DosFileNotFound ? DosPathNotFound : rc;
    return AddHandle(fd, true, true, std::move(host), out);
}

// Reads until count bytes are in or the file ends. The end is no error: asking for 16 bytes of a
// 10-byte file gives DosOk with got 10, and the next call gives 0. After DosReadError, got still
// tells how much arrived before it.
int DosRead(DosHandle h, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanRead || State.Faults.Unreadable) return DosAccessDenied;
    char* p = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = read(f->Fd, p + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosReadError;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return DosOk;
}

// Maps part of a file for reading without moving the handle's position. The view outlives the
// handle: a mapping stays after its descriptor is closed, so it must be given back through
// DosUnmapView with the same pointer and length.
int DosMapView(DosHandle h, std::int64_t position, std::size_t count, const std::uint8_t*& view,
               std::size_t& got) {
    view = nullptr;
    got = 0;
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanRead || State.Faults.Unreadable) return DosAccessDenied;
    struct stat st{};
    if (fstat(f->Fd, &st) != 0 || position < 0 || !S_ISREG(st.st_mode)) return DosReadError;
    // Nothing to map is a success with a null view and got 0, which DosUnmapView accepts.
    if (position >= st.st_size || count == 0) return DosOk;
    std::size_t avail = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), st.st_size - position));
    const std::int64_t page = sysconf(_SC_PAGESIZE);
    // mmap takes only offsets that are multiples of the page size, so the map starts at the page
    // that holds position. With 4096-byte pages, position 5000 gives start 4096 and lead 904, and
    // the view points 904 bytes into the mapping.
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
    // Finds the start of the mapping again by rounding down. This works because mappings begin on
    // a page and DosMapView's lead is less than one page; the lead is then added back to the
    // length.
    const std::uintptr_t start = addr / page * page;
    munmap(reinterpret_cast<void*>(start), got + (addr - start));
}

int DosWrite(DosHandle h, const void* buffer, std::size_t count) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || State.Faults.ReadOnly) return DosAccessDenied;
    // A zero count leaves the file as it is; cutting a file off is a separate call, DosTruncate.
    if (count == 0) return DosOk;
    if (!ReserveWrite(count)) return DosWriteError;
    return WriteAll(f->Fd, buffer, count);
}

int DosSeek(DosHandle h, std::int64_t position) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (position < 0) return DosReadError;
    // A position past the end is accepted. The file grows only when something is written there,
    // and the gap reads as zeros.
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
    struct stat st{};
    if (fstat(f->Fd, &st) != 0) return DosReadError;
    size = st.st_size;
    return DosOk;
}

// Makes the current position the end of the file, so callers seek first. A position past the old
// end lengthens the file with zeros.
int DosTruncate(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || State.Faults.ReadOnly) return DosAccessDenied;
    off_t pos = lseek(f->Fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->Fd, pos) != 0) return DosWriteError;
    return DosOk;
}

int DosClose(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    // Only errors that mean lost data are passed on, as delayed writes can fail as late as here;
    // other close errors count as success.
    int rc = close(f->Fd) == 0 ? DosOk : (errno == ENOSPC || errno == EDQUOT || errno == EIO ? DosWriteError : DosOk);
    // The slot is freed even after a failed close. On Linux the descriptor is gone by then, and
    // closing it again could hit a file opened since.
    f->Fd = -1;
    return rc;
}

// Deletes the file behind a handle and closes the handle, also when the deletion is refused or
// fails. The result is that of the deletion, worked out before DosClose can change errno. A handle
// opened only for reading cannot delete its file.
int DosDiscard(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    int rc = !f->CanWrite || State.Faults.ReadOnly ? DosAccessDenied
             : unlink(f->HostPath.c_str()) == 0  ? DosOk
                                                 : ErrnoResult(errno);
    DosClose(h);
    return rc;
}

// Ends the writing of a file. When the close reports lost data the file is removed, so that a
// damaged one does not stay under its name; the error is still returned.
int DosCloseOrDiscard(DosHandle h) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    std::string host = f->HostPath;
    int rc = DosClose(h);
    if (rc != DosOk && !State.Faults.ReadOnly) unlink(host.c_str());
    return rc;
}

int DosSetHostMode(DosHandle h, unsigned mode) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    if (!f->CanWrite || State.Faults.ReadOnly) return DosAccessDenied;
    // The mask keeps only the permission bits, so set-user-id, set-group-id and sticky cannot be
    // set from here.
    if (fchmod(f->Fd, static_cast<mode_t>(mode & 0777)) != 0) return ErrnoResult(errno);
    return DosOk;
}

int DosSetFileTime(DosHandle h, std::uint32_t packed) {
    OpenFile* f = FileOf(h);
    if (!f) return DosInvalidHandle;
    std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
    std::tm tm{};
    // DOS counts years from 1980 and struct tm from 1900, hence the 80. DOS months start at 1 and
    // those of struct tm at 0.
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    // DOS keeps seconds in steps of two. The time word 0x63C5 splits into hour 12, minute 30 and a
    // last field of 5, which gives 10 seconds.
    tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
    // Lets mktime decide whether daylight saving time applies, since the DOS stamp is local time
    // and does not say.
    tm.tm_isdst = -1;
    // A packed value of 0 has month 0 and day 0 and is refused here. Other odd values, such as day
    // 31 in a shorter month, are carried over into the next month by mktime.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1) return DosInvalidFormat;
    std::time_t t = mktime(&tm);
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
    struct stat st{};
    if (fstat(f->Fd, &st) != 0) return DosReadError;
    packed = PackDosTime(st.st_mtime);
    return DosOk;
}

int DosDelete(std::string_view path) {
    std::string host;
    int rc = ResolveExisting(path, host);
    if (rc != DosOk) return rc;
    // Directories have their own call, DosRmDir.
    if (IsHostDir(host)) return DosAccessDenied;
    if (State.Faults.ReadOnly) return DosAccessDenied;
    // A read-only file is not deleted, as DOS refuses it.
    if (faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) return DosAccessDenied;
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
    // Compared by drive letter, so a rename between two drives is refused even if both lie on one
    // host file system.
    if (pf.Drive != pt.Drive) return DosNotSameDevice;
    if (pf.Parts.empty() || pt.Parts.empty()) return DosAccessDenied;
    bool exists = false;
    // The whole target path is resolved first because the host's rename would silently replace an
    // existing file. A new name that differs only in case finds the old entry and is refused too.
    rc = ResolveHost(pt, hostTo, exists);
    if (rc != DosOk) return rc;
    if (exists) return DosAccessDenied;  // DOS never renames over an existing entry
    if (State.Faults.ReadOnly) return DosAccessDenied;
    if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) return ErrnoResult(errno);
    return DosOk;
}

// Really opens the file, so a directory, a file without read permission or a simulated fault also
// answers false.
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
    if (State.Faults.ReadOnly) return DosAccessDenied;
    mode_t mode = 0666;
    if (exists) {
        if (IsHostDir(host)) return DosAccessDenied;
        if (faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) return DosAccessDenied;
        char real[PATH_MAX];
        // Follows a symbolic link to its target, because a rename onto the link itself would
        // replace the link and leave the target with its old bytes.
        if (realpath(host.c_str(), real)) host = real;
        struct stat st{};
        if (stat(host.c_str(), &st) == 0) mode = st.st_mode & 07777;
    }
    std::size_t slash = host.rfind('/');
    std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    // Placed in the target's own directory, since rename works only within one file system.
    std::string temp = HostJoin(dir, ".zk-replace-XXXXXX");
    // mkostemp writes the chosen name into its argument, so it needs a writable buffer with a
    // closing zero.
    std::vector<char> tmpl(temp.begin(), temp.end());
    tmpl.push_back('\0');
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return ErrnoResult(errno);
    temp = tmpl.data();
    // mkostemp creates the file for its owner only, so the mode has to be set by hand: the old
    // file's bits here, the usual ones for a new file below.
    if (exists) fchmod(fd, mode);
    else {
        // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    rc = fill(fd);
    // Flushed before the rename: otherwise a crash could leave the final name on a file whose
    // bytes never reached the disk. An error that would map to access denied is reported as a
    // write error, because the file was already open for writing.
    if (rc == DosOk && fsync(fd) != 0) rc = ErrnoResult(errno) == DosAccessDenied ? DosWriteError : ErrnoResult(errno);
    if (close(fd) != 0 && rc == DosOk) rc = DosWriteError;
    if (rc == DosOk && rename(temp.c_str(), host.c_str()) != 0) rc = ErrnoResult(errno);
    if (rc != DosOk) {
        unlink(temp.c_str());
        return rc;
    }
    // Flushing the directory makes the rename itself last through a crash. Its result is ignored,
    // since the new file is already in place.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return DosOk;
}

}  // namespace

int DosReplaceFile(std::string_view path, const void* data, std::size_t size) {
    return ReplaceHostFile(path, [&](int fd) {
        // Size 0 is valid and leaves an empty file. The casts keep the lambda's deduced return
        // type at int, the same as that of WriteAll.
        if (size == 0) return static_cast<int>(DosOk);
        if (!ReserveWrite(size)) return static_cast<int>(DosWriteError);
        return WriteAll(fd, data, size);
    });
}

// The source is opened first, so a missing source leaves the target untouched. The copy is written
// through a plain descriptor and takes no second DOS handle; copying a file onto itself works, as
// the old file is read while a new one is built.
int DosCopyFile(std::string_view from, std::string_view to) {
    DosHandle in = -1;
    int rc = DosOpen(from, DosOpenMode::Read, in);
    if (rc != DosOk) return rc;
    rc = ReplaceHostFile(to, [&](int fd) {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            std::size_t n = 0;
            if (int r = DosRead(in, buffer.data(), buffer.size(), n); r != DosOk) return r;
            if (n == 0) break;
            // Counted block by block, so a simulated full disk can strike in the middle of a copy.
            // ReplaceHostFile then drops the temporary file and the old target stays.
            if (!ReserveWrite(n)) return static_cast<int>(DosWriteError);
            if (int w = WriteAll(fd, buffer.data(), n); w != DosOk) return w;
        }
        struct stat st{};
        if (fstat(FileOf(in)->Fd, &st) == 0) {
            // Set after the last write, which would otherwise move the modification time to now.
            // Failure is ignored; the copy is complete without it.
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(fd, times);
        }
        return static_cast<int>(DosOk);
    });
    DosClose(in);
    return rc;
}

int DosReadWholeFile(std::string_view path, std::string& data, std::size_t maxSize) {
    data.clear();
    DosHandle h = -1;
    int rc = DosOpen(path, DosOpenMode::Read, h);
    if (rc != DosOk) return rc;
    std::int64_t size = 0;
    rc = DosFileSize(h, size);
    // Tested before any memory is taken. A file of exactly maxSize bytes still passes.
    if (rc == DosOk && static_cast<std::uint64_t>(size) > maxSize) rc = DosInvalidFormat;
    if (rc == DosOk) {
        data.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        rc = DosRead(h, data.data(), data.size(), got);
        // The file may have become shorter since its size was asked, so the string is cut to what
        // was really read.
        data.resize(got);
    }
    int closed = DosClose(h);
    // The first error is the one reported; a close error counts only when all before it went well.
    if (rc == DosOk) rc = closed;
    if (rc != DosOk) data.clear();
    return rc;
}

int DosDiskFree(char drive, std::int64_t& freeBytes) {
    EnsureInit();
    int d = drive == 0 ? State.CurrentDrive : DriveIndex(drive);
    if (d < 0 || !State.Drives[d].Mapped) return DosInvalidDrive;
    struct statvfs vfs{};
    if (statvfs(State.Drives[d].Root.c_str(), &vfs) != 0) return DosDriveNotReady;
    freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    // The free space must agree with what ReserveWrite will allow: with a limit of 1000 and 400
    // bytes written, at most 600 are reported, and less if the host has less.
    if (State.Faults.DiskFullAfterBytes >= 0)
        freeBytes = std::min<std::int64_t>(freeBytes, std::max<std::int64_t>(0, State.Faults.DiskFullAfterBytes - State.BytesWritten));
    return DosOk;
}

// ---- attributes and find first/next ----

int DosGetAttr(std::string_view path, std::uint8_t& attr) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
    // The root has no directory entry, so ResolveExisting would succeed without filling one in.
    if (p.Parts.empty()) {
        attr = AttrDirectory;
        return IsHostDir(State.Drives[p.Drive].Root) ? DosOk : DosPathNotFound;
    }
    std::string host;
    DirEntry e;
    rc = ResolveExisting(path, host, &e);
    if (rc != DosOk) return rc;
    attr = e.Attr;
    return DosOk;
}

namespace {

// A running search: all matches are collected at the start, so files made or deleted meanwhile do
// not disturb the walk. Next is the index of the record to give out next, and Serial tells which
// search is older.
struct Search {
    std::vector<DosSearchRec> Found;
    std::size_t Next = 0;
    std::uint64_t Serial = 0;
};

// Searches nest (a walk keeps one per directory level), so each has its own slot. A caller that
// abandons a search without reaching its end leaves its slot in use; when all are taken, the
// oldest is given up.
constexpr std::size_t MaxSearches = 512;
std::map<int, Search> Searches;
int NextSlot = 1;
std::uint64_t SearchSerial = 0;

// Hidden, system and directory entries must be asked for by their own bits: a hidden directory
// needs both in the mask, and a mask of 0 finds ordinary files. Other attributes do not hold an
// entry back.
bool AttrFits(std::uint8_t attr, std::uint8_t mask) {
    std::uint8_t special = attr & (AttrHidden | AttrSystem | AttrDirectory);
    return (special & ~mask) == 0;
}

}  // namespace

int DosFindFirst(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec) {
    rec.Slot = -1;
    if (pattern.size() > MaxDosPath) return DosPathNotFound;
    std::size_t cut = pattern.find_last_of("\\/:");
    // The separator stays with the directory part, as it carries meaning: "\*.*" searches the
    // root, "C:*.*" the current directory of C, and "*.*" alone leaves the part empty, which
    // stands for the current directory.
    std::string_view dirPart = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (mask.empty()) return DosNoMoreFiles;  // DOS finds nothing for a bare directory
    DosPath p;
    int rc = ParseDosPath(dirPart, p, true);
    if (rc != DosOk) return rc;
    std::string host;
    bool exists = false;
    rc = ResolveHost(p, host, exists);
    if (rc != DosOk) return rc;
    if (!exists || !IsHostDir(host)) return DosPathNotFound;
    // Only a search for the volume label alone: there is none.
    if (attrMask == AttrVolume) return DosNoMoreFiles;

    std::vector<DirEntry> entries;
    if (!ListHostDirectory(host, entries)) return ErrnoResult(errno) == DosFileNotFound ? DosPathNotFound : ErrnoResult(errno);

    Search s;
    auto add = [&](const std::string& name, std::uint8_t attr, std::uint32_t time, std::int32_t size) {
        if (!Match83(mask, name) || !AttrFits(attr, attrMask)) return;
        DosSearchRec r;
        r.Attr = attr;
        r.Time = time;
        r.Size = size;
        r.Name = name;
        s.Found.push_back(r);
    };
    // Below the root a DOS directory lists itself and its parent; both get this directory's own
    // time here. They pass the same name and attribute tests as the rest, so they show only when
    // directories are asked for.
    if (!p.Parts.empty()) {
        struct stat st{};
        std::uint32_t t = stat(host.c_str(), &st) == 0 ? PackDosTime(st.st_mtime) : 0;
        add(".", AttrDirectory, t, 0);
        add("..", AttrDirectory, t, 0);
    }
    for (const DirEntry& e : entries) add(e.DosName, e.Attr, e.Time, e.Size);
    if (s.Found.empty()) return DosNoMoreFiles;

    // A search that loses its slot this way just ends early: its next DosFindNext finds no slot
    // and answers DosNoMoreFiles.
    if (Searches.size() >= MaxSearches) {
        auto oldest = std::min_element(Searches.begin(), Searches.end(),
                                       [](const auto& a, const auto& b) { return a.second.Serial < b.second.Serial; });
        Searches.erase(oldest);
    }
    int slot = NextSlot++;
    if (NextSlot <= 0) NextSlot = 1;
    s.Serial = ++SearchSerial;
    // Record 0 is handed out by this very call, so DosFindNext goes on from 1.
    s.Next = 1;
    DosSearchRec first = s.Found[0];
    Searches[slot] = std::move(s);
    rec = first;
    rec.Slot = slot;
    return DosOk;
}

int DosFindNext(DosSearchRec& rec) {
    auto it = Searches.find(rec.Slot);
    if (it == Searches.end()) return DosNoMoreFiles;
    Search& s = it->second;
    // The slot is given back only when the caller asks beyond the last match, so even a search
    // with one hit needs a further call or DosFindClose.
    if (s.Next >= s.Found.size()) {
        Searches.erase(it);
        rec.Slot = -1;
        return DosNoMoreFiles;
    }
    // The assignment from the stored record overwrites all of rec, so the slot is saved and put
    // back.
    int slot = rec.Slot;
    rec = s.Found[s.Next++];
    rec.Slot = slot;
    return DosOk;
}

void DosFindClose(DosSearchRec& rec) {
    // Closing a search that has ended or was closed before does nothing: its slot is -1, and slots
    // are numbered from 1.
    Searches.erase(rec.Slot);
    rec.Slot = -1;
}

int DosOpenSearchCount() { return static_cast<int>(Searches.size()); }

// ---- environment ----

namespace {

std::string HostEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

// A value that names a host directory (begins with "/") becomes its DOS path when a mapped drive
// holds it; anything else stays as it is.
std::string AsDosValue(const std::string& value) {
    if (value.empty() || value[0] != '/') return value;
    PathString dos;
    return HostToDosPath(value, dos) ? dos.Str() : value;
}

}  // namespace

// Gives host variables in the form a DOS program expects. PATH is recognised in any case and
// translated entry by entry; of the others, only two have directory values turned into DOS paths.
std::string DosGetEnv(std::string_view name) {
    EnsureInit();
    std::string up = UpperAscii(name);
    if (up == "PATH") {
        std::string host = HostEnv("PATH");
        std::string out;
        std::size_t i = 0;
        while (i <= host.size()) {
            std::size_t j = host.find(':', i);
            if (j == std::string::npos) j = host.size();
            std::string entry = host.substr(i, j - i);
            i = j + 1;
            // Empty and relative entries are left out, since they depend on the working directory.
            // Entries without a DOS path are dropped too: with C=/srv/a as the only drive,
            // "/srv/a/bin:/usr/bin" gives "C:\BIN".
            if (entry.empty() || entry[0] != '/') continue;
            PathString dos;
            if (HostToDosPath(entry, dos)) {
                if (!out.empty()) out += ';';
                out += dos.View();
            }
        }
        return out;
    }
    std::string value = HostEnv(std::string(name));
    // Host names are case-sensitive and DOS names are not, so the name is tried as given and then
    // in upper case. An empty value counts as unset.
    if (value.empty() && up != name) value = HostEnv(up);
    if (up == "COMSPEC") return value.empty() ? std::string("C:\\COMMAND.COM") : AsDosValue(value);
    if (up == "ZK") return AsDosValue(value);
    return value;
}

// ---- fault injection ----

void SetDosFaults(const DosFaults& faults) {
    State.Faults = faults;
    // The disk-full limit counts from this call on, not from the start of the program.
    State.BytesWritten = 0;
}

void ClearDosFaults() { SetDosFaults(DosFaults()); }
