// Small text helpers shared by every program: upper-casing as DOS does it (the letters a..z
// alone, so that code page 437 and UTF-8 bytes keep their values) and trimming.
#pragma once

#include <string>
#include <string_view>

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with a..z upper-cased (what the C locale's toupper does); nothing else changes.
inline std::string UpperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// The text without the given characters at its two ends.
inline std::string_view TrimmedView(std::string_view s, std::string_view blanks = " \t") {
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Without the blanks and tabs in front, and without blanks, tabs and line ends behind.
inline std::string TrimLine(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}
