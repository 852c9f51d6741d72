#include "lists/tree_search.h"

#include <string>

namespace {

// The running walk (one at a time).
PString<12> SearchMask;
FoundCallback SearchCallback = nullptr;
std::uint8_t SearchAttributes = 0;
std::uint8_t SearchError = 0;

// The DOS way of splitting a file pattern: the directory up to its last "\" or ":" (at most 67
// characters), the name up to its extension (at most 8), the extension with its dot (at most 4).
// A longer directory is not cut (that would name a directory higher up): false, it names nothing.
bool SplitFilePattern(std::string_view filePattern, std::string& directory, std::string& pattern) {
    std::size_t cut = filePattern.find_last_of("\\:");
    std::string_view dir = cut == std::string_view::npos ? std::string_view() : filePattern.substr(0, cut + 1);
    std::string_view rest = cut == std::string_view::npos ? filePattern : filePattern.substr(cut + 1);
    std::size_t dot = rest.find('.');
    std::string_view name = dot == std::string_view::npos ? rest : rest.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    if (dir.size() > 67) return false;
    directory = std::string(dir);
    pattern = directory + std::string(name.substr(0, 8)) + std::string(ext.substr(0, 4));
    return true;
}

}  // namespace

void FindFiles(std::string_view filePattern, std::uint8_t attributes, FoundCallback callback, std::uint8_t& error) {
    // A longer path would be cut into a different one; it names nothing.
    std::string directory, pattern;
    if (filePattern.size() > 79 || !SplitFilePattern(filePattern, directory, pattern)) {
        error = DosPathNotFound;
        return;
    }
    DosSearchRec rec;
    // Lists show names and kinds only, so the host is not asked about every entry.
    int r = DosFindFirstNames(pattern, attributes, rec);
    if (r != 0) {
        error = static_cast<std::uint8_t>(r);
        return;
    }
    do {
        if (callback) callback(rec, directory);
        r = DosFindNext(rec);
    } while (r == 0);
    DosFindClose(rec);
    error = static_cast<std::uint8_t>(r == DosNoMoreFiles ? 0 : r);
}

bool IsSubdirectory(const DosSearchRec& found) {
    return (found.Attr & AttrDirectory) != 0 && found.Name != "." && found.Name != "..";
}

void WalkSubdirectory(const DosSearchRec& found, std::string_view directory) {
    if (!IsSubdirectory(found)) return;
    const std::string sub = std::string(directory) + found.Name.Str();
    if (sub.size() > 79) return;  // too deep to name: nothing is found there
    FindFiles(sub + "\\" + SearchMask.Str(), SearchAttributes, SearchCallback, SearchError);
    // Into the subdirectories the search's attributes let it see (hidden ones only when asked).
    FindFiles(sub + "\\*.*", SearchAttributes | AttrDirectory, WalkSubdirectory, SearchError);
}

void SearchTree(std::string_view start, std::string_view mask, std::uint8_t attributes, FoundCallback callback,
                std::uint8_t& error) {
    SearchMask = mask;
    SearchCallback = callback;
    SearchAttributes = attributes;
    std::string base(start);
    FindFiles(base + SearchMask.Str(), attributes, callback, SearchError);
    FindFiles(base + "*.*", attributes, WalkSubdirectory, SearchError);
    error = SearchError;
}
