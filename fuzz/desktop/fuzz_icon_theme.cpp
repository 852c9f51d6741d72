// libFuzzer target: a theme's index.theme. Whatever it says, looking up an icon in a small theme
// folder finds one of the icon files there or nothing.
#include "desktop/icon_theme.h"
#include "platform/common/host_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_icon_theme: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The theme's folder with a few icon files, made once for the process and removed at its end.
// The path is kept where no destructor can reach it before the removal runs.
const std::string& ThemeRoot() {
    static const std::string& root = *new std::string([] {
        std::string scratch = MakeHostScratchFolder("zk-fuzz-theme-");
        if (scratch.empty()) Fail("no scratch folder", "");
        const std::string theme = scratch + "/icons/hicolor";
        for (const char* file :
             {"/32x32/apps/app.png", "/48x48/apps/app.png", "/scalable/apps/app.svg", "/16x16/apps/other.png"}) {
            std::string path = theme + file;
            MakeHostFolders(path.substr(0, path.rfind('/')));
            WriteWholeHostFile(path, "icon");
        }
        return theme;
    }());
    static const bool removedAtExit =
        std::atexit([] { RemoveHostTree(ThemeRoot().substr(0, ThemeRoot().rfind("/icons/"))); }) == 0;
    (void)removedAtExit;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& theme = ThemeRoot();
    if (!WriteWholeHostFile(theme + "/index.theme", std::string(reinterpret_cast<const char*>(data), size)))
        Fail("index.theme could not be written", theme);
    ovl::IconThemeSearch search;
    search.BaseDirs = {theme.substr(0, theme.rfind('/'))};
    search.Extensions = {"png", "svg"};
    const std::string hit = ovl::FindIconFile("app", search);
    if (hit.empty()) return 0;
    HostEntryKind kind;
    if (!HostPathKind(hit, kind) || kind != HostEntryKind::File) Fail("a lookup names no file", hit);
    const std::string tail = hit.substr(hit.rfind('/') + 1);
    if (tail != "app.png" && tail != "app.svg") Fail("a lookup names another icon", hit);
    return 0;
}
