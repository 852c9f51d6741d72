// Icon theme lookups: index.theme of each theme (its directories with their sizes and kinds,
// and the themes it inherits), a size that matches first and the nearest size after that.
#include "desktop/icon_theme.h"

#include "platform/common/host_files.h"
#include "platform/common/text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace ovl {

namespace {

// An index.theme is some kilobytes; one past this is not read.
constexpr std::size_t IndexFileLimit = 1 << 20;

bool IsFile(const std::string& p) {
    HostEntryKind kind;
    // `kind` is looked at only after HostPathKind has succeeded, since it has no value of its own
    // before that.
    return HostPathKind(p, kind) && kind == HostEntryKind::File;
}

bool IsDir(const std::string& p) {
    HostEntryKind kind;
    return HostPathKind(p, kind) && kind == HostEntryKind::Directory;
}

std::string Trim(const std::string& s) { return std::string(TrimmedView(s, " \t\r")); }

std::vector<std::string> SplitComma(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    // The added comma ends the last item, so it needs no handling after the loop. Empty items are
    // dropped: "a, ,b" gives "a" and "b".
    for (char c : s + ",") {
        if (c == ',') {
            cur = Trim(cur);
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// Leading digits are enough: "48px" gives 48. The fallback is for text that does not begin with a
// number, the empty text of a missing key included.
int Number(const std::string& s, int fallback) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return end == s.c_str() ? fallback : static_cast<int>(v);
}

// One directory of a theme as its index.theme describes it.
struct ThemeDir {
    // The path below the theme's root, such as "48x48/apps". It is also the name of the group that
    // describes the directory in index.theme.
    std::string Name;
    int Size = 0, MinSize = 0, MaxSize = 0, Threshold = 2, Scale = 1;
    enum { Fixed, Scalable, ThresholdKind } Type = ThresholdKind;

    // Threshold takes sizes on both sides of Size: with 48 and 2 it matches 46 to 50. MinSize and
    // MaxSize count for Scalable only.
    bool Matches(int size) const {
        if (Type == Fixed) return size == Size;
        if (Type == Scalable) return MinSize <= size && size <= MaxSize;
        return Size - Threshold <= size && size <= Size + Threshold;
    }
    // How far the size lies outside the range that Matches accepts, 0 when inside. A Scalable
    // directory from 16 to 256 is 44 away from 300.
    int Distance(int size) const {
        int lo = Size, hi = Size;
        if (Type == Scalable) lo = MinSize, hi = MaxSize;
        if (Type == ThresholdKind) lo = Size - Threshold, hi = Size + Threshold;
        if (size < lo) return lo - size;
        if (size > hi) return size - hi;
        return 0;
    }
};

// Dirs hold paths relative to a root, so one description serves every folder in Roots. The roots
// keep the order of BaseDirs, which decides whose file is found first.
struct Theme {
    std::vector<std::string> Roots;  // the theme's folder under each base folder that has one
    std::vector<ThemeDir> Dirs;
    std::vector<std::string> Inherits;
};

// Groups of an ini-style file: group name -> key -> value.
std::map<std::string, std::map<std::string, std::string>> ReadIni(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::string text;
    // The result is not checked: a text that stays empty simply gives no groups.
    ReadWholeHostFile(path, text, IndexFileLimit);
    std::istringstream in(text);
    std::string line, group;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first value of a key is kept. A group that appears twice is merged, and keys before
        // any header go to the group "".
        groups[group].emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return groups;
}

// The names of a folder's folders, sorted.
std::vector<std::string> SubFolders(const std::string& dir) {
    std::vector<HostDirEntry> entries;
    ListHostFolder(dir, entries);
    std::vector<std::string> names;
    for (HostDirEntry& e : entries)
        if (e.Kind == HostEntryKind::Directory) names.push_back(std::move(e.Name));
    return names;
}

// A theme folder without index.theme: its directories read from their names ("48x48/apps",
// "scalable/apps").
void GuessDirs(const std::string& root, Theme& theme) {
    for (const std::string& s : SubFolders(root)) {
        ThemeDir base;
        if (s == "scalable") {
            base.Type = ThemeDir::Scalable;
            // The range decides what matches. Size 48 serves only to settle ties in LookupInTheme.
            base.Size = 48, base.MinSize = 1, base.MaxSize = 512;
        } else {
            std::size_t x = s.find('x');
            if (x == std::string::npos) continue;
            base.Type = ThemeDir::Fixed;
            // The number before the 'x' is the size: "48x48" gives 48. Names with an 'x' but no
            // number before it give 0 and are passed over.
            base.Size = Number(s.substr(0, x), 0);
            if (base.Size <= 0) continue;
        }
        for (const std::string& c : SubFolders(root + "/" + s)) {
            ThemeDir dir = base;
            dir.Name = s + "/" + c;
            theme.Dirs.push_back(dir);
        }
    }
}

// A theme may be spread over several base folders. The first root with an index.theme describes
// the directories for all of them, and the other roots only contribute files. A name found in no
// base folder gives an empty theme.
Theme LoadTheme(const std::string& name, const IconThemeSearch& search) {
    Theme theme;
    for (const std::string& base : search.BaseDirs)
        if (IsDir(base + "/" + name)) theme.Roots.push_back(base + "/" + name);
    for (const std::string& root : theme.Roots) {
        if (!IsFile(root + "/index.theme")) continue;
        auto ini = ReadIni(root + "/index.theme");
        // A missing group is created empty here. The reference stays valid while ini[dirName] adds
        // more groups below, since a std::map does not move its elements.
        const auto& head = ini["Icon Theme"];
        auto get = [](const std::map<std::string, std::string>& g, const char* key) {
            auto it = g.find(key);
            return it == g.end() ? std::string() : it->second;
        };
        theme.Inherits = SplitComma(get(head, "Inherits"));
        for (const std::string& dirName : SplitComma(get(head, "Directories"))) {
            const auto& g = ini[dirName];
            ThemeDir dir;
            dir.Name = dirName;
            dir.Size = Number(get(g, "Size"), 0);
            // Without a positive size there is nothing to compare, so the directory is left out.
            if (dir.Size <= 0) continue;
            dir.Scale = Number(get(g, "Scale"), 1);
            // MinSize and MaxSize default to Size, which must therefore be read before them.
            dir.MinSize = Number(get(g, "MinSize"), dir.Size);
            dir.MaxSize = Number(get(g, "MaxSize"), dir.Size);
            dir.Threshold = Number(get(g, "Threshold"), 2);
            std::string type = get(g, "Type");
            dir.Type = type == "Fixed"      ? ThemeDir::Fixed
                       : type == "Scalable" ? ThemeDir::Scalable
                                            : ThemeDir::ThresholdKind;
            // Directories for other scales are left out, so the lookup compares plain sizes and
            // needs no scale.
            if (dir.Scale == 1) theme.Dirs.push_back(dir);
        }
        // Later roots' index files are not read, nor are their directories guessed.
        return theme;
    }
    for (const std::string& root : theme.Roots) GuessDirs(root, theme);
    return theme;
}

}  // namespace

// Shared by the lookups of one IconThemeSearch, so each theme is loaded and each folder listed
// once. Entries are not dropped again: a folder that changes afterwards is seen anew only through
// a new cache.
struct IconThemeCache {
    std::map<std::string, Theme> Themes;
    std::map<std::string, std::set<std::string>> FilesOf;  // a folder's files (links followed)

    const std::set<std::string>& Files(const std::string& dir) {
        auto it = FilesOf.find(dir);
        if (it != FilesOf.end()) return it->second;
        // The entry is made before the folder is listed, so a missing folder is remembered as
        // empty and not asked for again. The reference handed out stays valid when more folders
        // are added to the map.
        std::set<std::string>& files = FilesOf[dir];
        std::vector<HostDirEntry> entries;
        ListHostFolder(dir, entries);
        for (HostDirEntry& e : entries)
            if (e.Kind == HostEntryKind::File) files.insert(std::move(e.Name));
        return files;
    }
};

namespace {

std::string FileIn(const Theme& theme, const ThemeDir& dir, const std::string& name, const IconThemeSearch& search,
                   IconThemeCache& cache) {
    // Roots come before extensions: with png listed ahead of svg, an svg in the first root still
    // wins over a png in the second.
    for (const std::string& root : theme.Roots) {
        const std::string folder = root + "/" + dir.Name;
        const std::set<std::string>& files = cache.Files(folder);
        for (const std::string& ext : search.Extensions)
            if (files.count(name + "." + ext)) return folder + "/" + name + "." + ext;
    }
    return "";
}

std::string LookupInTheme(const Theme& theme, const std::string& name, const IconThemeSearch& search,
                          IconThemeCache& cache) {
    // Sizes are tried in the caller's order over all directories, so any match for the first size
    // beats one for the second.
    for (int size : search.Sizes)
        for (const ThemeDir& dir : theme.Dirs)
            if (dir.Matches(size)) {
                std::string p = FileIn(theme, dir, name, search, cache);
                if (!p.empty()) return p;
            }
    // The nearest size to the first one wanted; of two as near, the larger (scaling down keeps
    // more detail than scaling up).
    const int want = search.Sizes.empty() ? 32 : search.Sizes.front();
    std::string best;
    int bestDistance = INT_MAX, bestSize = 0;
    for (const ThemeDir& dir : theme.Dirs) {
        int distance = dir.Distance(want);
        // Tested before the files are looked at, which saves listing folders that could not win.
        // For 32 wanted, fixed directories of 24 and 40 are both 8 away, and 40 wins in whichever
        // order they come.
        if (distance > bestDistance || (distance == bestDistance && dir.Size <= bestSize)) continue;
        std::string p = FileIn(theme, dir, name, search, cache);
        // A directory without the icon must not become the best, or it would shut out farther ones
        // that have it.
        if (p.empty()) continue;
        best = p;
        bestDistance = distance;
        bestSize = dir.Size;
    }
    return best;
}

// Searches depth first: the theme itself, then each parent with all of its own parents before the
// next one.
std::string LookupInChain(const std::string& themeName, const std::string& name, const IconThemeSearch& search,
                          IconThemeCache& cache, std::vector<std::string>& visited) {
    // Themes may inherit each other in a circle or share a parent. Each is searched once per
    // lookup, which also ends the recursion.
    if (std::find(visited.begin(), visited.end(), themeName) != visited.end()) return "";
    visited.push_back(themeName);
    auto known = cache.Themes.find(themeName);
    // A theme that does not exist is stored as an empty one, so it is not looked for again.
    if (known == cache.Themes.end()) known = cache.Themes.emplace(themeName, LoadTheme(themeName, search)).first;
    // The recursion below adds themes to the same map while this reference is in use. That works
    // because std::map keeps its elements in place; a container that moves them would leave it
    // dangling.
    const Theme& theme = known->second;
    std::string hit = LookupInTheme(theme, name, search, cache);
    if (!hit.empty()) return hit;
    for (const std::string& parent : theme.Inherits) {
        hit = LookupInChain(parent, name, search, cache, visited);
        if (!hit.empty()) return hit;
    }
    return "";
}

}  // namespace

IconThemeSearch IconThemeSearch::For(const DesktopEnvironment& env, std::vector<std::string> extensions) {
    IconThemeSearch s;
    // The folder in the home directory comes first, so its icons win over those of the data
    // directories.
    if (!env.Home.empty()) s.BaseDirs.push_back(env.Home + "/.icons");
    for (const std::string& d : env.AllDataDirs()) {
        s.BaseDirs.push_back(d + "/icons");
        s.PixmapDirs.push_back(d + "/pixmaps");
    }
    s.Extensions = std::move(extensions);
    s.Cache = std::make_shared<IconThemeCache>();
    // The first of the two files that names a theme ends the search. If neither does, UserTheme is
    // left as it was built and FindIconFile goes by that.
    for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
        if (env.ConfigHome.empty()) break;
        auto ini = ReadIni(env.ConfigHome + gtk);
        auto it = ini["Settings"].find("gtk-icon-theme-name");
        if (it != ini["Settings"].end() && !it->second.empty()) {
            s.UserTheme = it->second;
            // The size test keeps a lone quote, which is both front and back, from being cut as a
            // pair.
            if (s.UserTheme.size() >= 2 && s.UserTheme.front() == '"' && s.UserTheme.back() == '"')
                s.UserTheme = s.UserTheme.substr(1, s.UserTheme.size() - 2);
            break;
        }
    }
    return s;
}

std::string FindIconFile(std::string_view icon, const IconThemeSearch& search) {
    std::string name(icon);
    if (name.empty()) return "";
    // An absolute path stands for itself alone; when it is no file, no theme is searched for its
    // name.
    if (name[0] == '/') return IsFile(name) ? name : "";
    if (name.find('/') != std::string::npos) return "";
    std::string bare = name;
    // An ending is cut only if it is one of the extensions looked for. With png among them
    // "editor.png" becomes "editor", while "org.example.editor" stays whole, because its last part
    // belongs to the name.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos &&
        std::find(search.Extensions.begin(), search.Extensions.end(), name.substr(dot + 1)) != search.Extensions.end())
        bare = name.substr(0, dot);
    // A search made without For keeps nothing between lookups.
    const std::shared_ptr<IconThemeCache> cache = search.Cache ? search.Cache : std::make_shared<IconThemeCache>();
    std::vector<std::string> visited;
    std::string hit;
    if (!search.UserTheme.empty()) hit = LookupInChain(search.UserTheme, bare, search, *cache, visited);
    // hicolor is the last resort among the themes. `visited` is shared with the first search, so
    // if the user's theme already inherits hicolor this returns at once.
    if (hit.empty()) hit = LookupInChain("hicolor", bare, search, *cache, visited);
    if (!hit.empty()) return hit;
    for (const std::string& dir : search.PixmapDirs) {
        // A name given with its ending is first tried as written, then with each extension in
        // turn. The pixmap folders are asked file by file, without the cache.
        if (bare != name && IsFile(dir + "/" + name)) return dir + "/" + name;
        for (const std::string& ext : search.Extensions)
            if (IsFile(dir + "/" + bare + "." + ext)) return dir + "/" + bare + "." + ext;
    }
    return "";
}

}  // namespace ovl
