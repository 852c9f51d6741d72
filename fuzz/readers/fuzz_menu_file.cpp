// libFuzzer target: a MenuFile is read, every page that holds items is drawn, and the menu is
// written back, read again and written again; the two written texts must be the same (what the
// menu writes it reads back unchanged), and the file read the second time must load without an
// error.
#include "dialogs/work_area.h"
#include "fuzz/readers/fuzz_env.h"
#include "overlay_services/services.h"

namespace {

void DrawEveryPage() {
    for (int page = 1; page <= PageCount; ++page) {
        if (!PageItems[page]) continue;
        CurrentPage = static_cast<std::uint8_t>(page);
        RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    }
    CurrentPage = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    static const bool iconsOpen = OpenIconFile("C:\\ICONS.DEF", 8, true);
    if (!iconsOpen) fuzz_env::Fail("the icon file did not open");
    Settings.MenuFileName = "C:\\MENU.TXT";
    IconCount = 1000;
    ResetPages();
    fuzz_env::WriteHost("MENU.TXT", data, size);
    int error = 0;
    LoadMenuFile(error);
    if (error == 0 && !MenuFileDamaged) {
        DrawEveryPage();
        const std::string first = ovl::MenuFileText();
        fuzz_env::WriteHost("MENU.TXT", reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
        ResetPages();
        LoadMenuFile(error);
        if (error != 0) fuzz_env::Fail("the menu file the menu wrote does not read back");
        if (ovl::MenuFileText() != first) fuzz_env::Fail("the menu file changes when read and written again");
    }
    FreeAllItems();
    ResetPages();
    return 0;
}
