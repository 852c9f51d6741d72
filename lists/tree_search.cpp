#include "lists/tree_search.h"

#include <string>

namespace {

// The running walk (one at a time).
PString<12> SearchMask;
FoundCallback SearchCallback = nullptr;
std::uint8_t SearchAttributes = 0;
std::uint8_t SearchError = 0;

// The DOS way of splitting a specification: the directory up to its last "\" or ":" (at most 67
// characters), the name up to its extension (at most 8), the extension with its dot (at most 4).
// A longer directory is not cut (that would name a directory higher up): false, it names nothing.
bool SplitSpecification(std::string_view spec, std::string& directory, std::string& pattern) {
    std::size_t cut = spec.find_last_of("\\:");
    std::string_view dir = cut == std::string_view::npos ? std::string_view() : spec.substr(0, cut + 1);
    std::string_view rest = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
    std::size_t dot = rest.find('.');
    std::string_view name = dot == std::string_view::npos ? rest : rest.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    if (dir.size() > 67) return false;
    directory = std::string(dir);
    pattern = directory + std::string(name.substr(0, 8)) + std::string(ext.substr(0, 4));
    return true;
}

}  // namespace

void FindFiles(std::string_view specification, std::uint8_t attributes, FoundCallback callback,
               std::uint8_t& error) {
    // A longer path would be cut into a different one; it names nothing.
    std::string directory, pattern;
    if (specification.size() > 79 || !SplitSpecification(specification, directory, pattern)) {
        error = DosPathNotFound;
        return;
    }
    DosSearchRec rec;
    int r = DosFindFirst(pattern, attributes, rec);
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
    FindFiles(sub + "\\*.*", AttrAnyFile, WalkSubdirectory, SearchError);
}

void SearchTree(std::string_view start, std::string_view mask, std::uint8_t attributes,
                FoundCallback callback, std::uint8_t& error) {
    SearchMask = mask;
    SearchCallback = callback;
    SearchAttributes = attributes;
    std::string base(start);
    FindFiles(base + SearchMask.Str(), attributes, callback, SearchError);
    FindFiles(base + "*.*", attributes, WalkSubdirectory, SearchError);
    error = SearchError;
}
