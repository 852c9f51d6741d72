// 8.3 names: validity, wildcard matching, the aliases of host names that are no 8.3 names, and
// the listing of a host directory under those names.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include "platform/common/cp437.h"
#include "platform/common/host_access.h"
#include "platform/common/host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dosimpl {

bool Is83Char(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // From 128 up every character but the invisible blank FFh and the small letters that have a
    // capital (a name is upper case).
    if (c >= 0x80) return c != 0xFF && Cp437Upper(c) == c;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string UpperDos(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(Cp437Upper(static_cast<unsigned char>(c)));
    return out;
}

std::string DosFormOf(std::string_view hostName) {
    std::string out;
    if (!Utf8ToCp437(hostName, out)) return "";
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) return "";  // a control character: no name
        c = static_cast<char>(Cp437Upper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string HostFormOf(std::string_view dosName) {
    for (char c : dosName)
        if (static_cast<unsigned char>(c) >= 0x80) return Cp437ToUtf8Text(dosName);
    return std::string(dosName);
}

std::string Truncate83(std::string_view component) {
    std::string up = UpperDos(component);
    if (!up.empty() && up.back() == '.') up.pop_back();
    std::size_t dot = up.find('.');
    std::string name = up.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : up.substr(dot + 1);
    if (ext.find('.') != std::string::npos) return "";
    if (name.size() > 8) name.resize(8);
    if (ext.size() > 3) ext.resize(3);
    std::string result = ext.empty() ? name : name + "." + ext;
    return IsValid83Name(result) ? result : std::string();
}

std::uint32_t PackDosTime(std::int64_t unixTime) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00, the earliest DOS date
    if (year > 2107) {
        year = 2107;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    std::uint32_t time = static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

std::uint8_t AttributesOf(const std::string& hostPath, std::string_view hostName, const struct stat& st) {
    std::uint8_t attr = 0;
    if (S_ISDIR(st.st_mode)) {
        attr |= AttrDirectory;
    } else {
        attr |= AttrArchive;
        if (HostFileReadOnly(hostPath, st)) attr |= AttrReadOnly;
    }
    if (!hostName.empty() && hostName[0] == '.') attr |= AttrHidden;
    return attr;
}

namespace {

// The valid characters of a host text (UTF-8), in code page 437 and upper-cased, at most max of
// them; characters the code page lacks are left out.
std::string ValidChars(std::string_view text, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < max;) {
        const int ch = Cp437FromUnicode(NextUtf8(text, i));
        if (ch < 0) continue;
        const unsigned char up = Cp437Upper(static_cast<unsigned char>(ch));
        if (Is83Char(up)) out += static_cast<char>(up);
    }
    return out;
}

// The key under which a host name is found without regard to case: its DOS form where it has
// one, else its bytes with a..z upper-cased.
std::string NoCaseKey(std::string_view hostName) {
    std::string key = DosFormOf(hostName);
    return key.empty() ? UpperAscii(hostName) : key;
}

}  // namespace

bool FillDetails(const std::string& hostPath, DirEntry& e) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    std::size_t slash = hostPath.rfind('/');
    std::string_view name =
        slash == std::string::npos ? std::string_view(hostPath) : std::string_view(hostPath).substr(slash + 1);
    e.IsDir = S_ISDIR(st.st_mode);
    e.Attr = AttributesOf(hostPath, name, st);
    e.Time = PackDosTime(st.st_mtime);
    e.Size = e.IsDir ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(st.st_size, INT32_MAX));
    return true;
}

namespace {

// The moment a host entry was made (its birth time), for ordering the entries that compete for
// the same aliases; 0 where the file system does not keep it.
std::int64_t BirthTime(int dirFd, const std::string& name) {
    struct statx sx {};
    if (statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_BTIME, &sx) != 0) return 0;
    if (!(sx.stx_mask & STATX_BTIME)) return 0;
    return static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

// The pieces of a host name an alias is made of: up to 8 valid characters of the name part and up
// to 3 of the extension (the part after the last dot). False for a name of dots only.
bool AliasParts(std::string_view host, std::string& base, std::string& ext) {
    std::size_t start = host.find_first_not_of('.');
    if (start == std::string_view::npos) return false;
    host.remove_prefix(start);
    std::size_t dot = host.rfind('.');
    std::string_view namePart = dot == std::string_view::npos ? host : host.substr(0, dot);
    std::string_view extPart = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    base = ValidChars(namePart, 8);
    ext = ValidChars(extPart, 3);
    return true;
}

}  // namespace

namespace {

// NAME~N.EXT of the parts of a host name.
std::string NumberedAlias(const std::string& base, const std::string& ext, int n) {
    const std::string suffix = "~" + std::to_string(n);
    std::string alias = base.substr(0, 8 - suffix.size()) + suffix;
    return ext.empty() ? alias : alias + "." + ext;
}

// Whether an alias is one the numbering can give to a host name of these parts: NAME~N.EXT as
// NumberedAlias makes it, N without leading zeros and of at most 6 digits.
bool IsNumberedAliasOf(std::string_view alias, const std::string& base, const std::string& ext) {
    std::string_view stem = alias;
    if (!ext.empty()) {
        if (stem.size() <= ext.size() + 1 || stem[stem.size() - ext.size() - 1] != '.' ||
            stem.substr(stem.size() - ext.size()) != ext)
            return false;
        stem.remove_suffix(ext.size() + 1);
    }
    const std::size_t tilde = stem.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 >= stem.size() || stem.size() - tilde - 1 > 6 ||
        stem[tilde + 1] == '0')
        return false;
    for (std::size_t i = tilde + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return false;
    // The number's "~N" takes the room it needs from the end of the name part.
    return std::string_view(base).substr(0, 8 - (stem.size() - tilde)) == stem.substr(0, tilde);
}

// An 8.3 name (at most 12 characters, none NUL) as its bytes padded with NULs in two numbers, most
// significant byte first: the numbers compare as the names do, and are a name's key.
struct Packed83 {
    std::uint64_t High = 0, Low = 0;
};

Packed83 Pack83(std::string_view name) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 16));
    Packed83 k;
    for (int i = 0; i < 8; ++i) k.High = k.High << 8 | bytes[i];
    for (int i = 8; i < 16; ++i) k.Low = k.Low << 8 | bytes[i];
    return k;
}

// A set of 8.3 names (at most 12 characters, none NUL), each held as its bytes in two numbers,
// open addressing: the aliases taken while a directory's are given.
class NameSet {
public:
    explicit NameSet(std::size_t expected = 16) {
        std::size_t size = 32;
        while (size < expected * 2) size *= 2;
        Slots.assign(size, Key{0, 0});
    }
    // False when the name was there already.
    bool Insert(std::string_view name) {
        if (Count * 2 >= Slots.size()) Grow();
        return Place(Pack83(name));
    }

private:
    using Key = Packed83;
    bool Place(Key k) {
        const std::size_t mask = Slots.size() - 1;
        std::uint64_t h = (k.High * 0x9E3779B97F4A7C15ull) ^ (k.Low * 0xC2B2AE3D27D4EB4Full);
        for (std::size_t i = static_cast<std::size_t>(h ^ (h >> 29)) & mask;; i = (i + 1) & mask) {
            Key& slot = Slots[i];
            if (slot.High == k.High && slot.Low == k.Low) return false;
            if (slot.High == 0 && slot.Low == 0) {
                slot = k;
                ++Count;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<Key> old = std::move(Slots);
        Slots.assign(old.size() * 2, Key{0, 0});
        Count = 0;
        for (const Key& k : old)
            if (k.High != 0 || k.Low != 0) Place(k);
    }
    std::vector<Key> Slots;
    std::size_t Count = 0;
};

// The alias of a name when no alias table can be kept (no state folder): made from the host name
// alone, NAME~XYZ.EXT with a letter and two letters or digits from a hash of the name, so that it
// is the same in every program and however the directory changes; salt picks another one when
// two collide.
std::string HashedAlias(const std::string& host, const std::string& base, const std::string& ext, unsigned salt) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : host) h = (h ^ c) * 16777619u;
    for (unsigned s = salt; s != 0; s >>= 8) h = (h ^ (s & 0xFFu)) * 16777619u;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string alias = base.substr(0, 4) + "~";
    alias += static_cast<char>('A' + h % 26);
    h /= 26;
    alias += digits[h % 36];
    h /= 36;
    alias += digits[h % 36];
    return ext.empty() ? alias : alias + "." + ext;
}

// ---- the alias tables ----
// The aliases given in a directory are kept in a small table of the user's state folder, one file
// per directory named after the directory's device and inode: records of an alias and the host
// name it was given to, each ended by a NUL. Nothing is written into the directory itself, so a
// read-only one keeps its aliases too and no listing ever shows the table.

std::string AliasTableFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state) return std::string(state) + "/iconara/aliases";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/state/iconara/aliases";
    return "";
}

}  // namespace

std::string AliasTablePath(const std::string& hostDir) {
    const std::string folder = AliasTableFolder();
    struct stat st {};
    if (folder.empty() || stat(hostDir.c_str(), &st) != 0) return "";
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return folder + name;
}

namespace {

// An alias table as read: its text and, for each host name, the alias of its last record (views
// into the text), sorted by host name. Filled in place: the views must not outlive the text.
struct AliasTable {
    std::string Text;
    std::vector<std::pair<std::string_view, std::string_view>> Records;  // host name, alias

    AliasTable() = default;
    AliasTable(const AliasTable&) = delete;
    AliasTable& operator=(const AliasTable&) = delete;
};

void ReadAliasTable(const std::string& path, AliasTable& table) {
    table.Records.clear();
    if (path.empty() || ReadWholeHostFile(path, table.Text, 16u << 20) != HostRead::Read) {
        table.Text.clear();
        return;
    }
    const std::string_view text = table.Text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t aliasEnd = text.find('\0', at);
        if (aliasEnd == std::string_view::npos) break;
        const std::size_t nameEnd = text.find('\0', aliasEnd + 1);
        if (nameEnd == std::string_view::npos) break;
        const std::string_view alias = text.substr(at, aliasEnd - at),
                               name = text.substr(aliasEnd + 1, nameEnd - aliasEnd - 1);
        if (IsValid83Name(alias) && !name.empty() && name.find('/') == std::string_view::npos)
            table.Records.emplace_back(name, alias);
        at = nameEnd + 1;
    }
    // The tables are written in name order; of a name given twice the later record counts.
    std::stable_sort(table.Records.begin(), table.Records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.Records.size(); ++i) {
        if (i + 1 < table.Records.size() && table.Records[i + 1].first == table.Records[i].first) continue;
        table.Records[kept++] = table.Records[i];
    }
    table.Records.resize(kept);
}

// The table's file held for this program alone while it gives aliases (an advisory lock on a
// file beside it), so that two programs giving aliases in one directory at once take turns.
class AliasTableLock {
public:
    explicit AliasTableLock(const std::string& path) {
        if (path.empty()) return;
        // The tables name the files of the folders listed: for this user's eyes only. The folder
        // is made when the lock file cannot be made for want of it.
        const std::string folder = AliasTableFolder();
        const std::string lock = path + ".lock";
        fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        bool made = false;
        if (fd_ < 0 && errno == ENOENT && MakeHostFolders(folder)) {
            made = true;
            fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        }
        if (fd_ < 0) return;
        // (Once in a program's life, and whenever the folder is made: it stays this user's.)
        static std::string madePrivate;
        if ((made || madePrivate != folder) && chmod(folder.c_str(), 0700) == 0) madePrivate = folder;
        if (flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~AliasTableLock() {
        if (fd_ >= 0) close(fd_);  // closing lets the lock go
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The names of one listing while their DOS names are given: the host names (views of the
// caller's), when each was made where known (-1: not looked at yet), and what they get.
struct Naming {
    std::vector<std::string_view> Host;
    std::vector<std::int64_t> Born;
    std::vector<std::string> Dos;          // the DOS name, "" for none
    std::vector<std::uint32_t> ByDosName;  // the indexes of the names that have one, by DOS name
};

// The DOS form of a host name into up; true when that is an 8.3 name as it stands. Most names
// are ASCII: those are upper-cased without the code page conversion, and a name of more than 12
// characters is none.
bool Plain83Form(std::string_view host, std::string& up) {
    if (host.size() > 12) {
        // (A code page character for each UTF-8 sequence, of at most 4 bytes.)
        if (host.size() > 48) return false;
        std::size_t characters = 0;
        for (unsigned char c : host)
            if ((c & 0xC0) != 0x80 && ++characters > 12) return false;
        up = DosFormOf(host);
        return IsValid83Name(up);
    }
    for (unsigned char c : host) {
        if (c < 0x20 || c >= 0x7F) {
            up = DosFormOf(host);
            return IsValid83Name(up);
        }
    }
    up.assign(host);
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return IsValid83Name(up);
}

// Gives every name its DOS name; see AssignDosNames.
void GiveDosNames(const std::string& hostDir, Naming& n) {
    const std::size_t count = n.Host.size();
    n.Dos.assign(count, std::string());
    n.ByDosName.clear();
    // First the names that are 8.3 names as they stand (upper-cased): the first in byte order of
    // those that differ only in case keeps the plain name. Sorted by that form, then by host name,
    // the first of each form is the one.
    // (A form sorts as its Pack83 numbers.)
    struct Form {
        Packed83 Key;
        std::uint32_t Index;
    };
    thread_local std::vector<Form> formed;
    thread_local std::vector<std::uint32_t> others;
    formed.clear();
    others.clear();
    formed.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string& up = n.Dos[i];
        if (!Plain83Form(n.Host[i], up)) {
            up.clear();
            others.push_back(i);
            continue;
        }
        formed.push_back(Form{Pack83(up), i});
    }
    std::sort(formed.begin(), formed.end(), [&](const Form& a, const Form& b) {
        if (a.Key.High != b.Key.High) return a.Key.High < b.Key.High;
        if (a.Key.Low != b.Key.Low) return a.Key.Low < b.Key.Low;
        return n.Host[a.Index] < n.Host[b.Index];
    });
    std::vector<std::uint32_t> plain;  // by DOS name
    plain.reserve(formed.size());
    // Of the plain names only those holding a "~" can be taken for an alias (every alias holds one).
    std::vector<std::string_view> plainTilde;
    for (const Form& f : formed) {
        const std::uint32_t i = f.Index;
        if (!plain.empty() && n.Dos[plain.back()] == n.Dos[i]) {
            n.Dos[i].clear();
            others.push_back(i);
            continue;
        }
        plain.push_back(i);
        if (n.Dos[i].find('~') != std::string::npos) plainTilde.push_back(n.Dos[i]);
    }
    std::sort(others.begin(), others.end(), [&](std::uint32_t a, std::uint32_t b) { return n.Host[a] < n.Host[b]; });
    struct Pending {
        std::uint32_t Index;
        std::string Base, Ext;
        const int* ClassSize = nullptr;  // how many names compete for the same aliases
    };
    std::vector<Pending> pending;  // in byte order of their host names
    pending.reserve(others.size());
    for (std::uint32_t i : others) {
        Pending p{i, {}, {}};
        if (AliasParts(n.Host[i], p.Base, p.Ext)) pending.push_back(std::move(p));
    }
    if (pending.empty()) {
        n.ByDosName = std::move(plain);
        return;
    }
    // Every other one has an alias. One given before stays its name's for as long as the name is
    // there: it is kept in the directory's alias table and taken from there by every later
    // listing, in this program and the next. A new one is NAME~N.EXT with the lowest N still free,
    // names that compete for the same aliases taking them in the order they were made, so a
    // directory where nothing has gone gets the same numbers in whatever order it is listed.
    std::unordered_map<std::string, int> classSize;
    classSize.reserve(pending.size());
    for (Pending& p : pending) {
        int& size = classSize.try_emplace(p.Base.substr(0, 6) + "." + p.Ext, 0).first->second;
        ++size;
        p.ClassSize = &size;  // (elements of the map stay where they are)
    }
    // When each name was made, asked of the host only for names that get a new alias and compete
    // with others for it: a name whose alias is kept needs no order.
    int dirFd = -1;
    struct CloseAtEnd {
        int& Fd;
        ~CloseAtEnd() {
            if (Fd >= 0) close(Fd);
        }
    } closeAtEnd{dirFd};
    // (Kept in n.Born once asked: a listing that gives new aliases orders them twice.)
    auto bornOf = [&](const Pending& p) -> std::int64_t {
        if (*p.ClassSize < 2) return 0;
        std::int64_t& t = n.Born[p.Index];
        if (t < 0) {
            if (dirFd < 0) dirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            t = dirFd >= 0 ? BirthTime(dirFd, std::string(n.Host[p.Index])) : 0;
        }
        return t;
    };
    // Whether a host name is one of this listing: most names a table holds need an alias here.
    std::unordered_set<std::string_view> everyName;
    auto listed = [&](std::string_view name) {
        auto it = std::lower_bound(pending.begin(), pending.end(), name,
                                   [&](const Pending& p, std::string_view v) { return n.Host[p.Index] < v; });
        if (it != pending.end() && n.Host[it->Index] == name) return true;
        if (everyName.empty()) everyName.insert(n.Host.begin(), n.Host.end());
        return everyName.count(name) != 0;
    };

    // Gives the aliases from a table: the kept ones first, then new ones (numbered where they can
    // be kept, else made from the name); true when a new numbered one was given.
    auto assign = [&](const AliasTable& table, bool canKeep) {
        NameSet used(plainTilde.size() + table.Records.size() + pending.size());
        for (std::string_view name : plainTilde) used.Insert(name);
        // A name of the table that this listing does not hold but that is there (made a moment
        // after it was read, by another program) keeps its alias from the new ones.
        for (const auto& [name, alias] : table.Records) {
            struct stat st {};
            if (!listed(name) && lstat(HostJoin(hostDir, std::string(name)).c_str(), &st) == 0) used.Insert(alias);
        }
        std::vector<const Pending*> fresh, hashed;
        // Both in byte order of the host names: the table's record of each is found walking along.
        auto record = table.Records.begin();
        for (const Pending& p : pending) {
            std::string& dos = n.Dos[p.Index];
            dos.clear();
            const std::string_view host = n.Host[p.Index];
            while (record != table.Records.end() && record->first < host) ++record;
            const bool inTable = record != table.Records.end() && record->first == host;
            if (inTable && IsNumberedAliasOf(record->second, p.Base, p.Ext) && used.Insert(record->second))
                dos = record->second;
            else
                (canKeep ? fresh : hashed).push_back(&p);
        }
        // The new ones in the order their names were made (in byte order where they tie).
        std::vector<std::pair<std::int64_t, const Pending*>> byBirth;
        byBirth.reserve(fresh.size());
        for (const Pending* p : fresh) byBirth.emplace_back(bornOf(*p), p);
        std::stable_sort(byBirth.begin(), byBirth.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = byBirth[i].second;
        std::map<std::string, int> nextNumber;
        for (const Pending* p : fresh) {
            int& next = nextNumber[p->Base + "." + p->Ext];
            for (++next; next <= 999999; ++next) {
                std::string candidate = NumberedAlias(p->Base, p->Ext, next);
                if (used.Insert(candidate)) {
                    n.Dos[p->Index] = candidate;
                    break;
                }
            }
        }
        // (hashed is in byte order of the host names, as pending is.)
        for (const Pending* p : hashed) {
            const std::string host(n.Host[p->Index]);
            for (unsigned salt = 0; salt < 100000; ++salt) {
                std::string candidate = HashedAlias(host, p->Base, p->Ext, salt);
                if (used.Insert(candidate)) {
                    n.Dos[p->Index] = candidate;
                    break;
                }
            }
        }
        return !fresh.empty();
    };
    auto give = [&] {
        const std::string tablePath = AliasTablePath(hostDir);
        {
            // Without a table (the folder's first listing) every name gets a new alias: straight
            // to the lock.
            AliasTable table;
            ReadAliasTable(tablePath, table);
            if ((tablePath.empty() || !table.Records.empty()) && !assign(table, !tablePath.empty())) return;
        }
        // New aliases were given: again under the table's lock, from the table as it is now
        // (another program may have given some a moment ago), and then kept.
        AliasTableLock lock(tablePath);
        AliasTable table;
        if (lock.Held()) ReadAliasTable(tablePath, table);
        if (!lock.Held() || !assign(table, true)) {
            if (!lock.Held()) assign(table, false);
            return;
        }
        // The table keeps the names listed here and those it holds that are still there (made
        // after this listing was read); the names that have gone set their aliases free.
        std::map<std::string, std::string> kept;
        for (const auto& [name, alias] : table.Records) {
            struct stat st {};
            if (lstat(HostJoin(hostDir, std::string(name)).c_str(), &st) == 0) kept[std::string(name)] = alias;
        }
        for (const Pending& p : pending)
            if (IsNumberedAliasOf(n.Dos[p.Index], p.Base, p.Ext)) kept[std::string(n.Host[p.Index])] = n.Dos[p.Index];
        std::string text;
        for (const auto& [name, alias] : kept) {
            text += alias;
            text += '\0';
            text += name;
            text += '\0';
        }
        if (!WriteWholeHostFile(tablePath, text)) assign(table, false);
    };
    give();
    // The named ones by DOS name: the plain names in their order, the aliases among them.
    std::vector<std::uint32_t> aliased;
    aliased.reserve(pending.size());
    for (const Pending& p : pending)
        if (!n.Dos[p.Index].empty()) aliased.push_back(p.Index);
    const auto byDos = [&](std::uint32_t a, std::uint32_t b) { return n.Dos[a] < n.Dos[b]; };
    std::sort(aliased.begin(), aliased.end(), byDos);
    n.ByDosName.resize(plain.size() + aliased.size());
    std::merge(plain.begin(), plain.end(), aliased.begin(), aliased.end(), n.ByDosName.begin(), byDos);
}

}  // namespace

void AssignDosNames(const std::string& hostDir, std::vector<DirEntry>& entries) {
    Naming n;
    n.Host.reserve(entries.size());
    n.Born.reserve(entries.size());
    for (const DirEntry& e : entries) {
        n.Host.push_back(e.HostName);
        n.Born.push_back(e.Born);
    }
    GiveDosNames(hostDir, n);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].DosName = std::move(n.Dos[i]);
}

namespace {

// The details of the entries of one directory, each from one call relative to the directory.
// Whether a file may be written is told by its mode where that is certain (no owner write bit:
// read-only; ours, or we are root, on a file system that takes writes: writable), else asked.
class DetailReader {
public:
    explicit DetailReader(int dirFd) : dirFd_(dirFd), euid_(geteuid()) {
        struct statvfs vfs {};
        readOnlyFs_ = fstatvfs(dirFd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    }
    // False when the entry is gone or neither a file nor a directory (a link: what it leads to).
    bool Fill(DirEntry& e, unsigned char type) {
        struct statx sx {};
        const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_MTIME | STATX_SIZE | STATX_BTIME;
        if (statx(dirFd_, e.HostName.c_str(), AT_STATX_DONT_SYNC, mask, &sx) != 0) return false;
        const mode_t mode = sx.stx_mode;
        if (!S_ISREG(mode) && !S_ISDIR(mode)) return false;
        e.IsDir = S_ISDIR(mode);
        e.Attr = e.IsDir ? AttrDirectory : AttrArchive;
        if (!e.IsDir && ReadOnly(e.HostName, mode, sx.stx_uid)) e.Attr |= AttrReadOnly;
        if (e.HostName[0] == '.') e.Attr |= AttrHidden;
        e.Time = PackDosTime(sx.stx_mtime.tv_sec);
        e.Size = e.IsDir ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(sx.stx_size, INT32_MAX));
        // The moment the entry was made: of a link, the link's own.
        if (type == DT_LNK)
            e.Born = BirthTime(dirFd_, e.HostName);
        else
            e.Born = (sx.stx_mask & STATX_BTIME)
                         ? static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
                         : 0;
        return true;
    }

private:
    bool ReadOnly(const std::string& name, mode_t mode, uid_t uid) const {
        if (!(mode & S_IWUSR)) return true;
        if (euid_ == 0 || uid == euid_) return readOnlyFs_;
        return faccessat(dirFd_, name.c_str(), W_OK, AT_EACCESS) != 0;
    }
    int dirFd_;
    uid_t euid_;
    bool readOnlyFs_ = false;
};

}  // namespace

bool ListHostDirectory(const std::string& hostDir, std::vector<DirEntry>& out, bool details) {
    out.clear();
    DIR* dir = opendir(hostDir.c_str());
    if (!dir) return false;
    std::optional<DetailReader> reader;  // made for the first entry that is looked at
    // Names alone are gathered in one text (this runs for every entry of every folder listed);
    // with details each entry is looked at and kept whole.
    struct Named {
        std::size_t At, Length;
        bool IsDir;
        std::int64_t Born;
        std::uint8_t Attr = 0;  // (these three of an entry that was looked at)
        std::uint32_t Time = 0;
        std::int32_t Size = 0;
    };
    // (Scratch kept from one listing to the next, so that its memory is there already.)
    thread_local std::string text;
    thread_local std::vector<Named> named;
    text.clear();
    named.clear();
    std::vector<DirEntry> entries;
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        const std::string_view name(d->d_name);
        if (details || (d->d_type != DT_REG && d->d_type != DT_DIR)) {
            DirEntry e;
            e.HostName = name;
            if (!reader) reader.emplace(dirfd(dir));
            if (!reader->Fill(e, d->d_type)) continue;
            if (details) {
                entries.push_back(std::move(e));
                continue;
            }
            named.push_back({text.size(), name.size(), e.IsDir, e.Born, e.Attr, e.Time, e.Size});
        } else {
            named.push_back({text.size(), name.size(), d->d_type == DT_DIR, -1});
        }
        text += name;
    }
    closedir(dir);
    // (The views are taken once nothing grows any more.)
    thread_local Naming n;
    const std::size_t count = details ? entries.size() : named.size();
    n.Host.clear();
    n.Born.clear();
    n.Host.reserve(count);
    n.Born.reserve(count);
    if (details) {
        for (const DirEntry& e : entries) {
            n.Host.push_back(e.HostName);
            n.Born.push_back(e.Born);
        }
    } else {
        for (const Named& e : named) {
            n.Host.push_back(std::string_view(text).substr(e.At, e.Length));
            n.Born.push_back(e.Born);
        }
    }
    GiveDosNames(hostDir, n);
    // Sorted by DOS name, as they were given.
    out.reserve(n.ByDosName.size());
    for (std::uint32_t i : n.ByDosName) {
        if (details) {
            entries[i].DosName = std::move(n.Dos[i]);
            out.push_back(std::move(entries[i]));
            continue;
        }
        DirEntry& e = out.emplace_back();
        e.HostName.assign(n.Host[i]);
        e.DosName = std::move(n.Dos[i]);
        e.IsDir = named[i].IsDir;
        e.Born = named[i].Born;
        e.Attr = named[i].Attr;
        e.Time = named[i].Time;
        e.Size = named[i].Size;
    }
    return true;
}

// ---- the kept names of directories ----

bool DirNames::Read(const std::string& hostDir) {
    std::vector<DirEntry> entries;
    if (!ListHostDirectory(hostDir, entries, false)) return false;
    *this = DirNames();
    HostDir = hostDir;
    // The listing comes sorted by DOS name: it is what a search hands out. The indexes by host
    // and DOS name are made from it when the first name is looked up or changed.
    Sorted = std::move(entries);
    SortedCurrent = true;
    HostsIndexed = false;
    AliasesCurrent = true;
    return true;
}

void DirNames::IndexHosts() {
    if (HostsIndexed) return;
    ByHost.reserve(Sorted.size());
    ByDos.reserve(Sorted.size());
    for (const DirEntry& e : Sorted) {
        ByDos.emplace(e.DosName, e.HostName);
        ByHost.emplace(e.HostName, e);
    }
    HostsIndexed = true;
}

void DirNames::IndexUpper() {
    if (UpperIndexed) return;
    IndexHosts();
    ByUpper.reserve(ByHost.size());
    for (const auto& [host, e] : ByHost) ByUpper[NoCaseKey(host)].insert(host);
    UpperIndexed = true;
}

void DirNames::Add(DirEntry entry) {
    IndexHosts();
    std::string host = entry.HostName;
    bool checked = entry.Checked;
    auto [it, fresh] = ByHost.insert_or_assign(host, std::move(entry));
    if (fresh && UpperIndexed) ByUpper[NoCaseKey(host)].insert(host);
    if (!checked) ++Unchecked;
    AliasesCurrent = false;
    SortedCurrent = false;
}

void DirNames::Remove(const std::string& hostName) {
    IndexHosts();
    auto it = ByHost.find(hostName);
    if (it == ByHost.end()) return;
    if (!it->second.Checked) --Unchecked;
    ByHost.erase(it);
    if (UpperIndexed) {
        auto up = ByUpper.find(NoCaseKey(hostName));
        if (up != ByUpper.end()) {
            up->second.erase(hostName);
            if (up->second.empty()) ByUpper.erase(up);
        }
    }
    AliasesCurrent = false;
    SortedCurrent = false;
}

const DirEntry* DirNames::Checked(const std::string& hostName) {
    IndexHosts();
    auto it = ByHost.find(hostName);
    if (it == ByHost.end()) return nullptr;
    DirEntry& e = it->second;
    if (e.Checked) return &e;
    struct stat st {};
    if (stat(HostJoin(HostDir, hostName).c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        Remove(hostName);
        return nullptr;
    }
    e.IsDir = S_ISDIR(st.st_mode);
    e.Checked = true;
    --Unchecked;
    SortedCurrent = false;
    return &e;
}

void DirNames::UpdateAliases() {
    // Not indexed yet: nothing changed since the directory was read, the aliases are as read.
    if (!HostsIndexed) return;
    if (Unchecked > 0) {
        std::vector<std::string> pending;
        for (const auto& [name, e] : ByHost)
            if (!e.Checked) pending.push_back(name);
        for (const std::string& name : pending) Checked(name);
    }
    if (AliasesCurrent) return;
    std::vector<DirEntry> entries;
    entries.reserve(ByHost.size());
    for (const auto& [name, e] : ByHost) entries.push_back(e);
    AssignDosNames(HostDir, entries);
    ByDos.clear();
    for (DirEntry& e : entries) {
        ByHost[e.HostName].DosName = e.DosName;
        if (!e.DosName.empty()) ByDos[e.DosName] = e.HostName;
    }
    AliasesCurrent = true;
    SortedCurrent = false;
}

const DirEntry* DirNames::Host(const std::string& hostName) { return Checked(hostName); }

const std::vector<DirEntry>& DirNames::Entries() {
    UpdateAliases();
    if (SortedCurrent) return Sorted;
    IndexHosts();
    Sorted.clear();
    Sorted.reserve(ByHost.size());
    for (const auto& [name, e] : ByHost)
        if (!e.DosName.empty()) Sorted.push_back(e);
    std::sort(Sorted.begin(), Sorted.end(), [](const DirEntry& a, const DirEntry& b) { return a.DosName < b.DosName; });
    SortedCurrent = true;
    return Sorted;
}

const DirEntry* DirNames::HostNoCase(std::string_view name) {
    if (const DirEntry* e = Host(std::string(name))) return e;
    IndexUpper();
    // The name as DOS gives it (code page 437), else as a host name (UTF-8).
    const std::string keys[2] = {UpperDos(name), NoCaseKey(name)};
    for (const std::string& up : keys) {
        for (;;) {
            auto group = ByUpper.find(up);
            if (group == ByUpper.end()) break;
            std::string first = *group->second.begin();
            if (const DirEntry* e = Checked(first)) return e;
        }
    }
    return nullptr;
}

const DirEntry* DirNames::Dos(const std::string& dosName) {
    // A plain 8.3 name belongs to the first host name in byte order that upper-cases to it; any
    // other DOS name is an alias, and those hold a "~".
    if (IsValid83Name(dosName))
        if (const DirEntry* e = HostNoCase(dosName); e && DosFormOf(e->HostName) == dosName) return e;
    if (dosName.find('~') == std::string::npos) return nullptr;
    UpdateAliases();
    IndexHosts();
    auto it = ByDos.find(dosName);
    return it == ByDos.end() ? nullptr : Host(it->second);
}

std::string DirNames::DosNameOf(const std::string& hostName) {
    if (!Host(hostName)) return "";
    std::string up = DosFormOf(hostName);
    if (IsValid83Name(up))
        if (const DirEntry* first = HostNoCase(up); first && first->HostName == hostName) return up;
    UpdateAliases();
    const DirEntry* e = Host(hostName);
    return e ? e->DosName : "";
}

namespace {

// The directories whose names are kept. While the kernel reports every change of a kept
// directory (inotify), its names are brought up to date from those reports, so a directory that
// changes all the time (one being filled by an extraction) is read once. Without the reports a
// listing is only kept when the directory's modification time lies well before the moment it
// was read, so that a change within the same timestamp tick is never missed.
struct KeptDirectory {
    dev_t Dev = 0;
    ino_t Ino = 0;
    struct timespec Mtime {};
    int Watch = -1;  // the inotify watch, -1 when the modification time decides
    DirNames Names;
};

constexpr std::size_t MaxKeptDirectories = 1024;
std::unordered_map<std::string, KeptDirectory> Kept;
// watch → the paths kept under it (one directory may be reached by several paths, /bin and
// /usr/bin: the kernel gives them one watch)
std::unordered_map<int, std::vector<std::string>> WatchedDirs;
int Notify = -2;  // the inotify descriptor; -2 not tried, -1 none
DirNames Uncached;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Lets a path go from under its watch; the watch goes with the last path kept under it.
void Unwatch(int watch, const std::string& dir) {
    auto w = WatchedDirs.find(watch);
    if (w == WatchedDirs.end()) return;
    std::vector<std::string>& paths = w->second;
    paths.erase(std::remove(paths.begin(), paths.end(), dir), paths.end());
    if (!paths.empty()) return;
    WatchedDirs.erase(w);
    inotify_rm_watch(Notify, watch);
}

void Forget(const std::string& dir) {
    auto it = Kept.find(dir);
    if (it == Kept.end()) return;
    if (it->second.Watch >= 0) Unwatch(it->second.Watch, dir);
    Kept.erase(it);
}

void ForgetAll() {
    for (const auto& [watch, paths] : WatchedDirs) inotify_rm_watch(Notify, watch);
    WatchedDirs.clear();
    Kept.clear();
}

constexpr std::uint32_t WatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

int OnceDepth = 0;          // ReportsOnce scopes alive
bool TakenInScope = false;  // the reports were read in the outermost of them

// Applies every change the kernel has reported since the last look.
void TakeReports() {
    if (Notify < 0) return;
    if (OnceDepth > 0) {
        if (TakenInScope) return;
        TakenInScope = true;
    }
    alignas(struct inotify_event) char buffer[16384];
    for (bool more = true; more;) {
        ssize_t n = read(Notify, buffer, sizeof buffer);
        if (n <= 0) return;
        // A read that left room for another report of the longest name took every report
        // there was: no second read only to hear that there are no more.
        more = static_cast<std::size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 > sizeof buffer;
        for (char* p = buffer; p < buffer + n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(p);
            p += sizeof(struct inotify_event) + ev->len;
            if (ev->mask & IN_Q_OVERFLOW) {
                ForgetAll();
                continue;
            }
            auto w = WatchedDirs.find(ev->wd);
            if (w == WatchedDirs.end()) continue;
            const std::vector<std::string> paths = w->second;
            if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                for (const std::string& dir : paths) Forget(dir);
                continue;
            }
            if (ev->len == 0) continue;
            std::string name(ev->name);
            for (const std::string& dir : paths) {
                auto it = Kept.find(dir);
                if (it == Kept.end()) continue;
                if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    it->second.Names.Remove(name);
                } else if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
                    // A directory is one; anything else (a file, a link, a device) is looked at
                    // when it is asked for.
                    DirEntry e;
                    e.HostName = name;
                    e.IsDir = (ev->mask & IN_ISDIR) != 0;
                    e.Checked = e.IsDir;
                    it->second.Names.Add(std::move(e));
                }
            }
        }
    }
}

}  // namespace

namespace {

// The kept names of a directory while they are still current; nullptr (with the directory's
// stat in st, or errno set when there is none) when they are not kept or no longer hold.
DirNames* StillKept(const std::string& hostDir, const struct stat* known, struct stat& st, bool& statted) {
    statted = false;
    if (known)
        st = *known;
    else if (stat(hostDir.c_str(), &st) != 0)
        return nullptr;
    statted = true;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    if (Notify == -2) Notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    TakeReports();
    auto it = Kept.find(hostDir);
    if (it != Kept.end()) {
        KeptDirectory& k = it->second;
        bool same = k.Dev == st.st_dev && k.Ino == st.st_ino;
        if (same && (k.Watch >= 0 || SameTime(k.Mtime, st.st_mtim))) return &k.Names;
        Forget(hostDir);
    }
    return nullptr;
}

}  // namespace

DirNames* KeptDirectoryNames(const std::string& hostDir, const struct stat* known) {
    struct stat st {};
    bool statted = false;
    return StillKept(hostDir, known, st, statted);
}

void EnterReportsOnce() {
    if (OnceDepth++ == 0) TakenInScope = false;
}

void LeaveReportsOnce() { --OnceDepth; }

DirNames* DirectoryNames(const std::string& hostDir, const struct stat* known) {
    struct stat st {};
    bool statted = false;
    if (DirNames* kept = StillKept(hostDir, known, st, statted)) return kept;
    if (!statted || !S_ISDIR(st.st_mode)) return nullptr;
    if (Kept.size() >= MaxKeptDirectories) ForgetAll();

    // Watched before it is read, so that no change made while it is read goes unreported.
    // The same directory under another path gets the watch it already has, and shares it.
    int watch = Notify >= 0 ? inotify_add_watch(Notify, hostDir.c_str(), WatchedEvents) : -1;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    DirNames names;
    if (!names.Read(hostDir)) {
        int err = errno;
        if (watch >= 0 && !WatchedDirs.count(watch)) inotify_rm_watch(Notify, watch);
        errno = err;
        return nullptr;
    }
    // Changed in the last two seconds and not watched: it may change again within the same
    // timestamp, so it is read afresh next time.
    if (watch < 0 && now.tv_sec - st.st_mtim.tv_sec < 2) {
        Uncached = std::move(names);
        return &Uncached;
    }
    KeptDirectory& k = Kept[hostDir];
    k.Dev = st.st_dev;
    k.Ino = st.st_ino;
    k.Mtime = st.st_mtim;
    k.Watch = watch;
    k.Names = std::move(names);
    if (watch >= 0) WatchedDirs[watch].push_back(hostDir);
    return &k.Names;
}

}  // namespace dosimpl

using namespace dosimpl;

bool IsValid83Name(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!Is83Char(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!Is83Char(static_cast<unsigned char>(c))) return false;
    return true;
}

namespace {

// The 11-character form of DOS's directory entries: name part padded with blanks to 8, then the
// extension padded to 3. In a pattern a "*" fills the rest of its part with "?", and whatever
// follows it in that part is ignored.
// (Into a buffer of 11, upper-cased on the way: it is made for every entry a search looks at.)
void Fcb11(std::string_view text, bool pattern, char (&out)[11]) {
    std::memset(out, ' ', sizeof out);
    if (text == "." || text == "..") {  // the directory entries keep their dots as their name
        std::memcpy(out, text.data(), text.size());
        return;
    }
    std::size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            char c = part[i];
            if (pattern && c == '*') {
                for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = static_cast<char>(Cp437Upper(static_cast<unsigned char>(c)));
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
}

}  // namespace

namespace dosimpl {

Mask83::Mask83(std::string_view pattern) {
    Fcb11(pattern, true, Form);
    All = std::all_of(std::begin(Form), std::end(Form), [](char c) { return c == '?'; });
}

bool Mask83::Matches(std::string_view name) const {
    if (All) return true;
    char n[11];
    Fcb11(name, false, n);
    for (std::size_t i = 0; i < 11; ++i)
        if (Form[i] != '?' && Form[i] != n[i]) return false;
    return true;
}

}  // namespace dosimpl

bool Match83(std::string_view pattern, std::string_view name) { return dosimpl::Mask83(pattern).Matches(name); }
