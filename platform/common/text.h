// Small helpers for the command lines of batch files and of the host shell.
#pragma once

#include <cctype>
#include <string>

// Upper-cased in the C locale.
inline std::string UpperText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Without the blanks and tabs in front, and without blanks, tabs and line ends behind.
inline std::string TrimLine(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
