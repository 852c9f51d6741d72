/*
 * Finds one of the user's folders by reading a small text file of shell-like assignments, with the
 * home folder as the answer when nothing usable is named. ParseUserDirectory works on the text
 * alone and touches no disk. UserDirectory hands it the file's text, at most 64 KiB, then asks the
 * host whether the result is a directory.
 */
#include "desktop/user_dirs.h"

#include "platform/common/host_files.h"

namespace ovl {

std::string ParseUserDirectory(std::string_view text, std::string_view name, const std::string& home) {
    const std::string key = "XDG_" + std::string(name) + "_DIR";
    std::string found;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        // The shortest value accepted is ="", three characters. Without the length test, =" would
        // pass with its one quote counted as both the opening and the closing one.
        if (line.size() < 3 || line.front() != '=' || line[1] != '"' || line.back() != '"') continue;
        std::string_view value = line.substr(2, line.size() - 3);
        // Backslashes escape the next character, as in a shell's double quotes.
        std::string path;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        // With home /home/u, "$HOME/Music" becomes /home/u/Music, as substr(5) keeps the slash.
        // "$HOMEX" is neither form nor absolute, so the line is skipped.
        if (path == "$HOME")
            path = home;
        else if (path.compare(0, 6, "$HOME/") == 0)
            path = home + path.substr(5);
        else if (path.empty() || path.front() != '/')
            continue;
        if (path.find('\0') != std::string::npos || path.find('\n') != std::string::npos) continue;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // A skipped line leaves an earlier good one standing.
        found = path;
    }
    return found;
}

std::string UserDirectory(const DesktopEnvironment& env, std::string_view name) {
    std::string text;
    if (!env.ConfigHome.empty()) ReadWholeHostFile(env.ConfigHome + "/user-dirs.dirs", text, 64 * 1024);
    const std::string dir = ParseUserDirectory(text, name, env.Home);
    HostEntryKind kind;
    if (!dir.empty() && HostPathKind(dir, kind) && kind == HostEntryKind::Directory) return dir;
    return env.Home;
}

}  // namespace ovl
