// Reading desktop files: the [Desktop Entry] group, localized names, the rules of which entries
// a desktop shows, and the Exec command line without its field codes.
#include "desktop/desktop_entry.h"

#include "platform/common/cp437.h"
#include "platform/common/host_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace ovl {

namespace {

// Desktop files are a few kilobytes; one past this is no desktop file.
constexpr std::size_t DesktopFileLimit = 1 << 20;

// An unset variable and one set to nothing both come back as "", so the fallbacks in FromHost
// apply to either.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Empty pieces are dropped: "a::b:" gives "a" and "b". An empty element of PATH therefore adds no
// folder to the search.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == sep) {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// The '\r' is taken off the end because getline leaves it there in files with CRLF line ends. A
// text of blanks alone gives "", since b stops at e.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// The escapes of a string value: \s \n \t \r \\ (any other backslash stays as it is, for the
// Exec quoting rules to read).
std::string Unescape(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out += v[i];
            continue;
        }
        char n = v[++i];
        switch (n) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // Both characters stay, so a \" written in an Exec value still reaches ExecArguments
            // as an escaped quote.
            default:
                out += '\\';
                out += n;
                break;
        }
    }
    return out;
}

// A list value: items separated by ';' (an escaped "\;" belongs to its item).
std::vector<std::string> ListValue(std::string_view v) {
    std::vector<std::string> out;
    std::string current;
    // The value is split while still raw and each item is unescaped afterwards, so callers must
    // not pass it through Unescape first. "a\;b;c;" gives "a;b" and "c"; the empty item after the
    // last ';' is dropped.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (v[i] == ';') {
            if (!current.empty()) out.push_back(Unescape(current));
            current.clear();
        } else {
            current += v[i];
        }
    }
    if (!current.empty()) out.push_back(Unescape(current));
    return out;
}

// Only the exact word "true" counts. A missing key, "True" and "1" are all false.
bool Boolean(const std::map<std::string, std::string>& keys, const char* key) {
    auto it = keys.find(key);
    return it != keys.end() && it->second == "true";
}

// The locale suffixes to try for a localized key, best first: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang.
std::vector<std::string> LocaleSuffixes(const std::string& locale) {
    // With no suffixes to try, ReadDesktopEntry falls through to the plain Name key.
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string lang = locale, country, modifier;
    // The parts are cut from the back, because each cut relies on the later parts being gone.
    // "de_AT.UTF-8@euro" loses "@euro", then ".UTF-8", then "_AT", and gives de_AT@euro, de_AT,
    // de@euro and de. The encoding takes no part in the suffixes.
    std::size_t at = lang.find('@');
    if (at != std::string::npos) {
        modifier = lang.substr(at + 1);
        lang.erase(at);
    }
    std::size_t dot = lang.find('.');
    if (dot != std::string::npos) lang.erase(dot);
    std::size_t us = lang.find('_');
    if (us != std::string::npos) {
        country = lang.substr(us + 1);
        lang.erase(us);
    }
    std::vector<std::string> out;
    if (!country.empty() && !modifier.empty()) out.push_back(lang + "_" + country + "@" + modifier);
    if (!country.empty()) out.push_back(lang + "_" + country);
    if (!modifier.empty()) out.push_back(lang + "@" + modifier);
    out.push_back(lang);
    return out;
}

bool IsExecutable(const std::string& path) { return HostFileIsExecutable(path); }

// The desktop files below an applications/ folder with their desktop-file ids. Each folder is
// read once, however many links lead to it, so that a link back up the tree ends the walk there;
// the depth stays bounded as well.
void CollectDesktopFiles(const std::string& dir, const std::string& prefix,
                         std::vector<std::pair<std::string, std::string>>& out, std::set<HostFileId>& visited,
                         int depth) {
    HostFileId id;
    // The order of the tests matters: a folder refused for its depth is not marked as visited, so
    // a shorter way to it can still read it. The first call passes depth 0, so nine levels are
    // read at most. A folder without an id adds nothing.
    if (depth > 8 || !HostPathId(dir, id) || !visited.insert(id).second) return;
    std::vector<HostDirEntry> entries;
    if (!ListHostFolder(dir, entries)) return;
    for (const HostDirEntry& e : entries) {
        const std::string& n = e.Name;
        std::string full = dir + "/" + n;
        if (e.Kind == HostEntryKind::Directory) {
            // The folder names become part of the id: applications/kde/edit.desktop gets the id
            // "kde-edit.desktop".
            CollectDesktopFiles(full, prefix + n + "-", out, visited, depth + 1);
        } else if (e.Kind == HostEntryKind::File && n.size() > 8 && n.compare(n.size() - 8, 8, ".desktop") == 0) {
            // The length test before this keeps size() - 8 from wrapping below zero for short
            // names, and leaves out a file called just ".desktop".
            out.emplace_back(prefix + n, full);
        }
    }
}

// The next character of a UTF-8 text; U+FFFD for a byte that starts no valid sequence.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is inside the text. At least this one byte is consumed, so
    // the loops that advance only through this function come to an end.
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The number of continuation bytes the lead byte announces: C2..DF one, E0..EF two, F0..F7
    // three. 80..C1 get -1, being stray continuation bytes or leads of overlong forms; F8 and
    // above are turned away on the next line.
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (extra < 0 || b >= 0xF8) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // more bytes. For C3 A9 that is 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a start
        // of its own. The bytes before it become a single U+FFFD.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// The letter without its accent of a Latin letter from U+00C0 to U+017F, or 0.
char BaseLetter(char32_t cp) {
    // U+00C0..U+00FF, then U+0100..U+017F, sixteen to a line.
    static constexpr char Latin1[] =
        "AAAAAAACEEEEIIII"
        "DNOOOOOxOUUUUYTs"
        "aaaaaaaceeeeiiii"
        "dnooooo/ouuuuyty";
    static constexpr char ExtendedA[] =
        "AaAaAaCcCcCcCcDd"
        "DdEeEeEeEeEeGgGg"
        "GgGgHhHhIiIiIiIi"
        "IiIiJjKkkLlLlLlL"
        "lLlNnNnNnnNnOoOo"
        "OoOoRrRrRrSsSsSs"
        "SsTtTtTtUuUuUuUu"
        "UuUuWwYyYZzZzZzs";
    // The tables are indexed by position, so one letter too many or too few would shift all that
    // follow. The + 1 is the terminating zero of the literal.
    static_assert(sizeof Latin1 == 64 + 1 && sizeof ExtendedA == 128 + 1);
    // U+00E9 is at index 0x29, the tenth letter of the third row: 'e'.
    if (cp >= 0xC0 && cp < 0x100) return Latin1[cp - 0xC0];
    if (cp >= 0x100 && cp < 0x180) return ExtendedA[cp - 0x100];
    return 0;
}

}  // namespace

namespace {

// One character in screen text; false (and nothing added) when the code page has no form for it
// and no stand-in either.
bool AppendScreenChar(std::string& out, char32_t cp) {
    // Control characters, line breaks and tabs among them, turn into a space and count as shown.
    if (cp < 0x20) {
        out += ' ';
        return true;
    }
    if (cp < 0x7F) {
        out += static_cast<char>(cp);
        return true;
    }
    char mapped = 0;
    // The code page is asked before BaseLetter, so a letter it holds keeps its accent and only the
    // others lose theirs. Codes found here start at 0x80, so 0 can stand for "nothing found yet".
    for (int c = 0x80; c < 0x100 && !mapped; ++c)
        if (Cp437Unicode[c] == cp) mapped = static_cast<char>(c);
    if (!mapped) mapped = BaseLetter(cp);
    if (!mapped) {
        switch (cp) {
            case 0x2018:
            case 0x2019: mapped = '\''; break;
            case 0x201C:
            case 0x201D: mapped = '"'; break;
            case 0x2013:
            case 0x2014: mapped = '-'; break;
            case 0x2026:
                // Two dots are added here and the third through `mapped` below, which makes "...".
                out += "..";
                mapped = '.';
                break;
            // Nothing has been added to `out` on this path, so ScreenText can put its '?' in place
            // of the character.
            default: return false;
        }
    }
    out += mapped;
    return true;
}

// Whether every character of the text shows on the screen as itself or a close stand-in.
bool ShowsOnScreen(std::string_view utf8) {
    // The converted text is thrown away; only whether each character had a form counts. An empty
    // text passes.
    std::string scratch;
    for (std::size_t i = 0; i < utf8.size();)
        if (!AppendScreenChar(scratch, NextCodePoint(utf8, i))) return false;
    return true;
}

}  // namespace

std::string ScreenText(std::string_view utf8) {
    std::string out;
    // NextCodePoint moves i, so the loop has no step of its own. A character of three bytes
    // without a form becomes one '?', not three.
    for (std::size_t i = 0; i < utf8.size();)
        if (!AppendScreenChar(out, NextCodePoint(utf8, i))) out += '?';
    return out;
}

std::string FoldedName(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // The start is kept so that a character without a base letter can be copied with its own
        // bytes, broken UTF-8 included. "Éditeur" folds to "editeur", while a Cyrillic capital
        // stays a capital, as case is folded for ASCII and the letters of BaseLetter only.
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp < 0x80) {
            out += static_cast<char>(std::tolower(static_cast<int>(cp)));
        } else if (char base = BaseLetter(cp)) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(base)));
        } else {
            out.append(utf8.substr(start, i - start));
        }
    }
    return out;
}

DesktopEnvironment DesktopEnvironment::FromHost() {
    DesktopEnvironment env;
    // HOME comes first because the defaults of DataHome and ConfigHome are built from it. Without
    // HOME and the XDG variable these stay empty, instead of turning into a path from the root
    // such as "/.config".
    env.Home = Env("HOME");
    env.DataHome = Env("XDG_DATA_HOME");
    if (env.DataHome.empty() && !env.Home.empty()) env.DataHome = env.Home + "/.local/share";
    env.ConfigHome = Env("XDG_CONFIG_HOME");
    if (env.ConfigHome.empty() && !env.Home.empty()) env.ConfigHome = env.Home + "/.config";
    std::string dirs = Env("XDG_DATA_DIRS");
    env.DataDirs = Split(dirs.empty() ? std::string("/usr/local/share:/usr/share") : dirs, ':');
    env.CurrentDesktops = Split(Env("XDG_CURRENT_DESKTOP"), ':');
    // An empty variable is passed over like an unset one. When all three are empty, Locale ends as
    // "" and names stay untranslated.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.Locale = Env(name);
        if (!env.Locale.empty()) break;
    }
    std::string path = Env("PATH");
    env.SearchPath = Split(path.empty() ? std::string("/usr/local/bin:/usr/bin:/bin") : path, ':');
    return env;
}

std::vector<std::string> DesktopEnvironment::AllDataDirs() const {
    std::vector<std::string> out;
    if (!DataHome.empty()) out.push_back(DataHome);
    // Directories are compared as plain text, and a repeated one keeps its earlier, stronger
    // place. The order matters, since InstalledPrograms lets the first file of an id win.
    for (const std::string& d : DataDirs)
        if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    return out;
}

std::string FindProgramOnPath(const std::string& word, const std::vector<std::string>& searchPath) {
    // An empty word would otherwise be tried as the folder itself, "dir/".
    if (word.empty()) return "";
    if (word.find('/') != std::string::npos) return IsExecutable(word) ? word : "";
    for (const std::string& dir : searchPath) {
        std::string full = dir + "/" + word;
        if (IsExecutable(full)) return full;
    }
    return "";
}

// Works in three steps: collect the keys, fill the entry, then judge it. The fields are filled for
// every verdict but NotApplication, which returns before `out` is touched. Id and File are left to
// the caller. The tests run in a fixed order and the first that applies gives the verdict, so an
// entry that is both Hidden and meant for another desktop counts as Hidden.
EntryVerdict ReadDesktopEntry(std::string_view text, const DesktopEnvironment& env, DesktopEntry& out) {
    // Keys of the [Desktop Entry] group; the first of a key counts.
    std::map<std::string, std::string> keys;
    bool inGroup = false, sawGroup = false;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            // The next group header ends the reading. Groups such as [Desktop Action ...] have
            // Name and Exec keys of their own that must not mix with these.
            if (inGroup) break;
            inGroup = t == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        // The split is at the first '=', so a value may hold more of them: "Exec=env A=1 app"
        // gives the value "env A=1 app".
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(std::string_view(t).substr(0, eq));
        std::string value = Trim(std::string_view(t).substr(eq + 1));
        // emplace leaves a key that is already there alone, which is what makes the first one
        // count.
        keys.emplace(key, value);
    }
    // A missing key reads as "", the same as an empty one. Where the difference matters,
    // keys.count is asked instead.
    auto get = [&](const std::string& key) {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    if (!sawGroup || get("Type") != "Application") return EntryVerdict::NotApplication;

    // The name in the user's language, unless the screen's code page lacks its letters (a name in
    // Japanese): then the untranslated one, when there is one.
    out.Name.clear();
    const std::string untranslated = Unescape(get("Name"));
    for (const std::string& suffix : LocaleSuffixes(env.Locale)) {
        auto it = keys.find("Name[" + suffix + "]");
        // An empty translation is passed over and the next, less exact suffix is tried.
        if (it != keys.end() && !it->second.empty()) {
            out.Name = Unescape(it->second);
            // A translation the screen cannot show ends the search too: the untranslated name
            // replaces it, not the next suffix.
            if (!ShowsOnScreen(out.Name) && !untranslated.empty()) out.Name = untranslated;
            break;
        }
    }
    if (out.Name.empty()) out.Name = untranslated;
    // This undoes only the escapes of the desktop file; ExecArguments undoes the quoting after it.
    // Inside quotes, \\$ in the file becomes \$ here and a plain $ there.
    out.Exec = Unescape(get("Exec"));
    out.Path = Unescape(get("Path"));
    out.Icon = Unescape(get("Icon"));
    out.TryExec = Unescape(get("TryExec"));
    out.Terminal = Boolean(keys, "Terminal");
    // The raw value is passed, since ListValue undoes the escapes itself and a second pass would
    // shorten double backslashes again.
    out.Categories = ListValue(get("Categories"));

    if (Boolean(keys, "Hidden")) return EntryVerdict::Hidden;
    if (Boolean(keys, "NoDisplay")) return EntryVerdict::NoDisplay;
    // With no current desktop known this is false for any list: entries with OnlyShowIn are then
    // left out and NotShowIn excludes nothing.
    auto onDesktop = [&](const std::string& list) {
        for (const std::string& d : ListValue(list))
            if (std::find(env.CurrentDesktops.begin(), env.CurrentDesktops.end(), d) != env.CurrentDesktops.end())
                return true;
        return false;
    };
    // The presence of the key is tested, not its value, so an empty OnlyShowIn names no desktop
    // and hides the entry everywhere.
    if (keys.count("OnlyShowIn") && !onDesktop(get("OnlyShowIn"))) return EntryVerdict::NotThisDesktop;
    if (keys.count("NotShowIn") && onDesktop(get("NotShowIn"))) return EntryVerdict::NotThisDesktop;
    if (!out.TryExec.empty() && FindProgramOnPath(out.TryExec, env.SearchPath).empty())
        return EntryVerdict::TryExecMissing;
    // A trial parse whose arguments are dropped again. An Exec of just "%U" parses but leaves no
    // argument, so there is no program to start and the entry is Unusable.
    std::vector<std::string> args;
    if (out.Name.empty() || out.Exec.empty() || !ExecArguments(out.Exec, args) || args.empty())
        return EntryVerdict::Unusable;
    return EntryVerdict::Shown;
}

bool ExecArguments(std::string_view exec, std::vector<std::string>& args) {
    args.clear();
    std::string current;
    // `has` says that an argument has begun, `onlyCode` that nothing but field codes has been met
    // in it. In "app --file=%f %U" the second argument stays as "--file=", while the third has
    // `onlyCode` still set and is dropped by flush.
    bool has = false, quoted = false, onlyCode = true;
    auto flush = [&] {
        // An argument that was nothing but field codes goes away whole.
        if (has && !(onlyCode && current.empty())) args.push_back(current);
        current.clear();
        has = false;
        onlyCode = true;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                // Inside quotes a backslash escapes only the four characters tested above. Before
                // any other it falls through to the last branch and stays as text.
                current += exec[++i];
                onlyCode = false;
            } else if (c == '%' && i + 1 < exec.size()) {
                // The letter after '%' is consumed along with it, so a field code leaves no trace
                // in the argument. A '%' that ends the value has no letter and is kept as an
                // ordinary character.
                char code = exec[++i];
                if (code == '%') {
                    current += '%';
                    onlyCode = false;
                }
            } else {
                current += c;
                onlyCode = false;
            }
            // Blanks inside quotes must not reach the splitting below.
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            // In a run of blanks `has` is already false after the first, so the others add no
            // empty arguments.
            flush();
        } else if (c == '"') {
            // A quote does not end the argument it stands in: a"b c"d is the single argument "ab
            // cd".
            quoted = true;
            has = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            char code = exec[++i];
            // The argument has begun, but `onlyCode` is left alone so that flush can tell a lone
            // code from text.
            has = true;
            if (code == '%') {
                current += '%';
                onlyCode = false;
            }
        } else {
            current += c;
            has = true;
            onlyCode = false;
        }
    }
    if (quoted) {
        // The arguments found before the open quote are cleared as well, so a failed parse leaves
        // no half command line.
        args.clear();
        return false;
    }
    // The last argument has no blank after it to end it.
    flush();
    return true;
}

std::string RemoveFieldCodes(std::string_view exec) {
    std::vector<std::string> args;
    // A value that does not parse gives "", the same as one with no arguments left.
    if (!ExecArguments(exec, args)) return "";
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty()) line += ' ';
        bool quote = a.empty() || a.find_first_of(" \t|<>") != std::string::npos;
        line += quote ? "\"" + a + "\"" : a;
    }
    return line;
}

std::vector<DesktopEntry> InstalledPrograms(const DesktopEnvironment& env, ProgramsLeftOut* leftOut) {
    std::vector<DesktopEntry> shown;
    // Shared by all data directories, unlike `visited` below, which starts anew for each of them.
    std::set<std::string> seen;
    for (const std::string& base : env.AllDataDirs()) {
        std::vector<std::pair<std::string, std::string>> files;
        std::set<HostFileId> visited;
        CollectDesktopFiles(base + "/applications", "", files, visited, 0);
        for (const auto& [id, path] : files) {
            // The id is taken before the file is read. A file in DataHome with Hidden=true thus
            // masks the system's file of the same id, though it is not shown itself.
            if (!seen.insert(id).second) continue;
            // A file that cannot be read, or one far longer than any desktop file, reads as empty.
            std::string text;
            ReadWholeHostFile(path, text, DesktopFileLimit);
            DesktopEntry entry;
            entry.Id = id;
            entry.File = path;
            const EntryVerdict verdict = ReadDesktopEntry(text, env, entry);
            if (verdict == EntryVerdict::Shown) {
                shown.push_back(std::move(entry));
            } else if (leftOut) {
                switch (verdict) {
                    case EntryVerdict::NoDisplay:
                    case EntryVerdict::Hidden: ++leftOut->Hidden; break;
                    case EntryVerdict::NotThisDesktop: ++leftOut->NotThisDesktop; break;
                    case EntryVerdict::TryExecMissing: ++leftOut->TryExecMissing; break;
                    case EntryVerdict::Unusable: ++leftOut->Unusable; break;
                    // NotApplication ends here uncounted, and so does a file whose text stayed
                    // empty.
                    default: break;
                }
            }
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
        std::string la = FoldedName(a.Name), lb = FoldedName(b.Name);
        // Equal folded names are ordered by id. Ids are unique after `seen`, so the order does not
        // depend on how the folders were listed.
        return la != lb ? la < lb : a.Id < b.Id;
    });
    return shown;
}

std::uint64_t ApplicationsSignature(const DesktopEnvironment& env) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a, 64 bits
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Each byte is mixed into the result of those before it, so the order of the files counts
        // as well as their contents.
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    };
    for (const std::string& base : env.AllDataDirs()) {
        std::vector<std::pair<std::string, std::string>> files;
        std::set<HostFileId> visited;
        CollectDesktopFiles(base + "/applications", "", files, visited, 0);
        // The + 1 takes in the string's terminating zero, which marks where it ends: "ab" followed
        // by "c" must not hash like "a" followed by "bc".
        mix(base.data(), base.size() + 1);
        // Ids are not filtered for repeats here, so a change to a file that another one masks
        // changes the signature too.
        for (const auto& [id, path] : files) {
            HostFileStamp stamp;
            if (!HostPathStamp(path, stamp)) continue;
            mix(id.data(), id.size() + 1);
            mix(&stamp.Size, sizeof stamp.Size);
            mix(&stamp.ModifiedNs, sizeof stamp.ModifiedNs);
        }
    }
    return h;
}

std::string MainCategoryTitle(const DesktopEntry& entry) {
    // The main categories of freedesktop.org desktop menus, as page titles; the first the entry names wins.
    static const std::pair<const char*, const char*> titles[] = {
        {"AudioVideo", "Multimedia"}, {"Audio", "Multimedia"}, {"Video", "Multimedia"},  {"Development", "Development"},
        {"Education", "Education"},   {"Game", "Games"},       {"Graphics", "Graphics"}, {"Network", "Internet"},
        {"Office", "Office"},         {"Science", "Science"},  {"Settings", "Settings"}, {"System", "System"},
        {"Utility", "Utilities"},
    };
    // The entry's own order decides, so its categories are the outer loop. "GTK;Network;Office;"
    // gives "Internet": GTK is not in the table and is passed over, and Network comes before
    // Office.
    for (const std::string& c : entry.Categories)
        for (const auto& [category, title] : titles)
            if (c == category) return title;
    return "Other";
}

}  // namespace ovl
