// File attributes and find first/next over host directories.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include <sys/stat.h>

using namespace dosimpl;

int DosGetAttr(std::string_view path, std::uint8_t& attr) {
    DosPath p;
    int rc = ParseDosPath(path, p);
    if (rc != DosOk) return rc;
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

bool AttrFits(std::uint8_t attr, std::uint8_t mask) {
    std::uint8_t special = attr & (AttrHidden | AttrSystem | AttrDirectory);
    return (special & ~mask) == 0;
}

}  // namespace

namespace {

int FindFirst(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec, bool details) {
    rec.Slot = -1;
    if (pattern.size() > MaxDosPath) return DosPathNotFound;
    std::size_t cut = pattern.find_last_of("\\/:");
    std::string_view dirPart = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (mask.empty()) return DosNoMoreFiles;  // DOS finds nothing for a bare directory
    DosPath p;
    std::string host;
    int rc = ResolveDirectory(dirPart, true, p, host);
    if (rc != DosOk) return rc;
    // Only a search for the volume label alone: there is none.
    if (attrMask == AttrVolume) return DosNoMoreFiles;

    std::vector<DirEntry> listed;
    const std::vector<DirEntry>* entries = &listed;
    if (!details) {
        // Names alone: the kept names of the directory serve, so a directory searched twice in a
        // row (its files, then its subdirectories) is read once.
        DirNames* names = DirectoryNames(host);
        if (!names) return ErrnoResult(errno) == DosFileNotFound ? DosPathNotFound : ErrnoResult(errno);
        entries = &names->Entries();
    } else if (!ListHostDirectory(host, listed, details))
        return ErrnoResult(errno) == DosFileNotFound ? DosPathNotFound : ErrnoResult(errno);

    Search s;
    s.Found.reserve(entries->size() + 2);
    const Mask83 matcher(mask);
    auto add = [&](const std::string& name, std::uint8_t attr, std::uint32_t time, std::int32_t size) {
        if (!AttrFits(attr, attrMask) || !matcher.Matches(name)) return;
        DosSearchRec r;
        r.Attr = attr;
        r.Time = time;
        r.Size = size;
        r.Name = name;
        s.Found.push_back(r);
    };
    if (!p.Parts.empty()) {
        // (Names alone carry no time.)
        struct stat st {};
        std::uint32_t t = details && stat(host.c_str(), &st) == 0 ? PackDosTime(st.st_mtime) : 0;
        add(".", AttrDirectory, t, 0);
        add("..", AttrDirectory, t, 0);
    }
    for (const DirEntry& e : *entries) {
        // Without details the listing tells only the kind; hidden comes from the name.
        std::uint8_t attr = details ? e.Attr : static_cast<std::uint8_t>(e.IsDir ? AttrDirectory : AttrArchive);
        if (!details && e.HostName[0] == '.') attr |= AttrHidden;
        add(e.DosName, attr, e.Time, e.Size);
    }
    if (s.Found.empty()) return DosNoMoreFiles;

    if (Searches.size() >= MaxSearches) {
        auto oldest = std::min_element(Searches.begin(), Searches.end(),
                                       [](const auto& a, const auto& b) { return a.second.Serial < b.second.Serial; });
        Searches.erase(oldest);
    }
    int slot = NextSlot++;
    if (NextSlot <= 0) NextSlot = 1;
    s.Serial = ++SearchSerial;
    s.Next = 1;
    DosSearchRec first = s.Found[0];
    Searches[slot] = std::move(s);
    rec = first;
    rec.Slot = slot;
    return DosOk;
}

}  // namespace

int DosFindFirst(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec) {
    return FindFirst(pattern, attrMask, rec, true);
}

int DosFindFirstNames(std::string_view pattern, std::uint8_t attrMask, DosSearchRec& rec) {
    return FindFirst(pattern, attrMask, rec, false);
}

int DosFindNext(DosSearchRec& rec) {
    auto it = Searches.find(rec.Slot);
    if (it == Searches.end()) return DosNoMoreFiles;
    Search& s = it->second;
    if (s.Next >= s.Found.size()) {
        Searches.erase(it);
        rec.Slot = -1;
        return DosNoMoreFiles;
    }
    int slot = rec.Slot;
    rec = s.Found[s.Next++];
    rec.Slot = slot;
    return DosOk;
}

void DosFindClose(DosSearchRec& rec) {
    Searches.erase(rec.Slot);
    rec.Slot = -1;
}

int DosOpenSearchCount() { return static_cast<int>(Searches.size()); }
