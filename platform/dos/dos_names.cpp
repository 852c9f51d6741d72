// 8.3 names: validity, wildcard matching, the aliases of host names that are no 8.3 names, and
// the listing of a host directory under those names.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dosimpl {

bool Is83Char(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Truncate83(std::string_view component) {
    std::string up = UpperAscii(component);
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
    if (year > 2107) { year = 2107; tm.tm_mon = 11; tm.tm_mday = 31; tm.tm_hour = 23; tm.tm_min = 59; tm.tm_sec = 58; }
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
        if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0) attr |= AttrReadOnly;
    }
    if (!hostName.empty() && hostName[0] == '.') attr |= AttrHidden;
    return attr;
}

namespace {

// The valid characters of a text, upper-cased, at most max of them.
std::string ValidChars(std::string_view text, std::size_t max) {
    std::string out;
    for (char c : UpperAscii(text)) {
        if (out.size() >= max) break;
        if (Is83Char(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

}  // namespace

bool FillDetails(const std::string& hostPath, DirEntry& e) {
    struct stat st{};
    if (stat(hostPath.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    std::size_t slash = hostPath.rfind('/');
    std::string_view name = slash == std::string::npos ? std::string_view(hostPath) : std::string_view(hostPath).substr(slash + 1);
    e.IsDir = S_ISDIR(st.st_mode);
    e.Attr = AttributesOf(hostPath, name, st);
    e.Time = PackDosTime(st.st_mtime);
    e.Size = e.IsDir ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(st.st_size, INT32_MAX));
    return true;
}

bool ListHostDirectory(const std::string& hostDir, std::vector<DirEntry>& out, bool details) {
    out.clear();
    DIR* dir = opendir(hostDir.c_str());
    if (!dir) return false;
    struct Name { std::string Text; unsigned char Type; };
    std::vector<Name> names;
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        names.push_back(Name{d->d_name, d->d_type});
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.Text < b.Text; });

    std::string prefix = hostDir;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    std::vector<DirEntry> entries;
    entries.reserve(names.size());
    for (const Name& name : names) {
        DirEntry e;
        e.HostName = name.Text;
        if (details || (name.Type != DT_REG && name.Type != DT_DIR)) {
            if (!FillDetails(prefix + name.Text, e)) continue;
        } else {
            e.IsDir = name.Type == DT_DIR;
        }
        entries.push_back(std::move(e));
    }

    // First the names that are 8.3 names as they stand (upper-cased): the first in byte order of
    // those that differ only in case keeps the plain name.
    std::unordered_set<std::string> used;
    std::vector<bool> named(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string up = UpperAscii(entries[i].HostName);
        if (IsValid83Name(up) && used.insert(up).second) {
            entries[i].DosName = up;
            named[i] = true;
        }
    }
    // Then an alias NAME~N.EXT for every other one, with the lowest N that is still free.
    std::map<std::string, int> nextNumber;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (named[i]) continue;
        std::string_view host = entries[i].HostName;
        std::size_t start = host.find_first_not_of('.');
        if (start == std::string_view::npos) continue;
        host.remove_prefix(start);
        std::size_t dot = host.rfind('.');
        std::string_view namePart = dot == std::string_view::npos ? host : host.substr(0, dot);
        std::string_view extPart = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
        std::string base = ValidChars(namePart, 8);
        std::string ext = ValidChars(extPart, 3);
        std::string key = base + "." + ext;
        int& n = nextNumber[key];
        for (++n; n <= 999999; ++n) {
            std::string suffix = "~" + std::to_string(n);
            std::string candidate = base.substr(0, 8 - suffix.size()) + suffix;
            if (!ext.empty()) candidate += "." + ext;
            if (used.insert(candidate).second) {
                entries[i].DosName = candidate;
                named[i] = true;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (named[i]) out.push_back(std::move(entries[i]));
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.DosName < b.DosName; });
    return true;
}

namespace {

struct CachedListing {
    dev_t Dev = 0;
    ino_t Ino = 0;
    struct timespec Mtime{};
    std::vector<DirEntry> Names;
};

constexpr std::size_t MaxCachedListings = 256;
std::map<std::string, CachedListing> Listings;
std::vector<DirEntry> Uncached;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

const std::vector<DirEntry>* DirectoryNames(const std::string& hostDir) {
    struct stat st{};
    if (stat(hostDir.c_str(), &st) != 0) return nullptr;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    auto it = Listings.find(hostDir);
    if (it != Listings.end()) {
        if (it->second.Dev == st.st_dev && it->second.Ino == st.st_ino && SameTime(it->second.Mtime, st.st_mtim))
            return &it->second.Names;
        Listings.erase(it);
    }
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::vector<DirEntry> names;
    if (!ListHostDirectory(hostDir, names, false)) return nullptr;
    // Changed in the last two seconds: it may change again within the same timestamp, so it is
    // read afresh next time.
    if (now.tv_sec - st.st_mtim.tv_sec < 2) {
        Uncached = std::move(names);
        return &Uncached;
    }
    if (Listings.size() >= MaxCachedListings) Listings.clear();
    CachedListing& c = Listings[hostDir];
    c.Dev = st.st_dev;
    c.Ino = st.st_ino;
    c.Mtime = st.st_mtim;
    c.Names = std::move(names);
    return &c.Names;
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
std::string Fcb11(std::string_view text, bool pattern) {
    std::string out(11, ' ');
    std::string up = UpperAscii(text);
    if (up == "." || up == "..") {  // the directory entries keep their dots as their name
        out.replace(0, up.size(), up);
        return out;
    }
    std::size_t dot = up.find('.');
    std::string_view base = std::string_view(up).substr(0, dot);
    std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(up).substr(dot + 1);
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (pattern && part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

}  // namespace

bool Match83(std::string_view pattern, std::string_view name) {
    std::string p = Fcb11(pattern, true);
    std::string n = Fcb11(name, false);
    for (std::size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}
