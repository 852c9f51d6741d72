// --help and --version, answered the same way by every program: usage on standard output,
// "NAME VERSION" for the version, exit status 0.
#pragma once

#include "iconara_version.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// The program's name as it was started (the last part of argv[0]), or the fallback.
inline std::string_view ProgramBaseName(int argc, char** argv, std::string_view fallback) {
    if (argc < 1 || !argv[0] || !*argv[0]) return fallback;
    std::string_view name = argv[0];
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// True when the only argument is --help or --version and it has been answered; the caller then
// ends with exit status 0. usage is printed as it stands, with every "%s" the program's name.
inline bool AnswerHelpOrVersion(int argc, char** argv, std::string_view fallbackName, const char* usage) {
    if (argc != 2) return false;
    const std::string_view name = ProgramBaseName(argc, argv, fallbackName);
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%.*s (Iconara) %s\n", static_cast<int>(name.size()), name.data(), ICONARA_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") != 0) return false;
    for (const char* p = usage; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            std::fwrite(name.data(), 1, name.size(), stdout);
            ++p;
        } else {
            std::fputc(*p, stdout);
        }
    }
    return true;
}
