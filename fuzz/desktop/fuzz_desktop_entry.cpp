// libFuzzer target: a desktop file. Whatever it holds, an entry the reader shows has a name and a
// command line that parses, and its name, category and command line can be made into the menu's
// texts.
#include "desktop/desktop_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_desktop_entry: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ovl::DesktopEnvironment env = [] {
        ovl::DesktopEnvironment e;
        e.CurrentDesktops = {"GNOME", "XFCE"};
        e.Locale = "de_DE.UTF-8@euro";
        e.Home = "/nonexistent-home";
        return e;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ovl::DesktopEntry entry;
    if (ovl::ReadDesktopEntry(text, env, entry) != ovl::EntryVerdict::Shown) return 0;
    if (entry.Name.empty() || entry.Exec.empty()) Fail("an entry shown without a name or a command");
    std::vector<std::string> args;
    if (!ovl::ExecArguments(entry.Exec, args)) Fail("an entry shown whose command line does not parse");
    if (ovl::ScreenText(entry.Name).empty()) Fail("a name that comes out empty on the screen");
    if (ovl::MainCategoryTitle(entry).empty()) Fail("an entry without a page title");
    ovl::FoldedName(entry.Name);
    ovl::RemoveFieldCodes(entry.Exec);
    return 0;
}
