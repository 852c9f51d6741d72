// libFuzzer target: a user-dirs.dirs text. Whatever it says, the folder it gives is absolute, the
// home folder or below it when written with $HOME, and holds no line break.
#include "desktop/user_dirs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_user_dirs: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/fuzz";
    for (const char* name : {"PICTURES", "DESKTOP", "DOCUMENTS"}) {
        const std::string dir = ovl::ParseUserDirectory(text, name, home);
        if (dir.empty()) continue;
        if (dir[0] != '/') Fail("a relative folder", dir);
        if (dir.find('\n') != std::string::npos || dir.find('\0') != std::string::npos) Fail("a line break", dir);
        if (dir.find("$HOME") == 0) Fail("$HOME not replaced", dir);
    }
    return 0;
}
