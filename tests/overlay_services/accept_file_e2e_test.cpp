// The directory chooser in the real program: an icon whose command holds a "===" variable, run by
// the start batch from a macro. The directory the user browsed to reaches the launched program as
// its argument, as a host path.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace e2e;

namespace {

constexpr int Down = 208, AltA = 128 + 30;

// One page with one icon, speed key F: the lister started on the folder the user accepts.
std::string ListMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 70 1 100 100 40 46 0 0 0\r\n"
           "Folders\r\n"
           "C:\\\r\n"
           "C:\\BIN\\LISTER [Folder to list===C:\\DOCS]\r\n"
           "\r\n";
}

// The rows of text in the list of a picture of the dialog: the list's interior is the tallest run
// of white (and black) pixels down the vertical line through x, and reaches left as far as they
// go; a text row is a band of at least three lines that hold black pixels near its left edge. 0
// when the line meets no such interior.
int ListRows(const Picture& p, int x) {
    constexpr Colour White = 0xFFFFFF, Black = 0x000000;
    const auto inside = [&](int px, int py) { return p.At(px, py) == White || p.At(px, py) == Black; };
    int top = 0, length = 0;
    for (int y = 0, run = 0; y < p.Height; ++y) {
        run = inside(x, y) ? run + 1 : 0;
        if (run > length) {
            length = run;
            top = y - run + 1;
        }
    }
    if (length < 100) return 0;
    int left = x;
    while (left > 0 && inside(left - 1, top + length / 2)) --left;
    // Bands of fewer than three lines are the dotted lines of the cursor frame.
    int rows = 0, band = 0;
    for (int y = top + 1; y < top + length; ++y) {
        bool ink = false;
        for (int px = left + 1; px < std::min(x, left + 100) && !ink; ++px) ink = p.At(px, y) == Black;
        band = ink ? band + 1 : 0;
        if (band == 3) ++rows;
    }
    return rows;
}

class AcceptRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", ListMenu());
        fs::create_directories(menu.Root() / "DOCS" / "Projects" / "2026");
        fs::create_directories(menu.Root() / "DOCS" / "ZED");
        WriteFile(menu.Root() / "DOCS" / "notes.txt", "not a folder\n");
        fs::path lister = menu.Root() / "BIN" / "lister";
        WriteFile(lister, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> '" +
                              (menu.Root() / "lister.log").string() + "'\n");
        fs::permissions(lister, fs::perms::owner_all);
    }
    std::string Log() const { return ReadFile(menu.Root() / "lister.log"); }
    MenuInstall menu;
};

}  // namespace

TEST_F(AcceptRun, TheProgramGetsTheFolderBrowsedTo) {
    // The list of C:\DOCS: [C:] [D:] [\] [..] [PROJECTS] [ZED]; into PROJECTS, then Alt+A.
    Macro macro;
    macro.Key('F');
    for (int i = 0; i < 4; ++i) macro.Key(Down);
    macro.Enter().Key(AltA);
    macro.Key('F').Esc();  // the icon again, cancelled: nothing is launched
    macro.AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    const fs::path frames = menu.Root() / "frames";
    fs::create_directories(frames);
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {"ZK_SCREENSHOT_DIR=" + frames.string()}, "\n");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(Log(), "[" + (menu.Root() / "DOCS" / "Projects").string() + "]\n") << r.Output;

    // The dialog was on the screen with a list of directories only: six rows in C:\DOCS (no
    // NOTES.TXT), five in PROJECTS ([C:] [D:] [\] [..] [2026]).
    std::set<int> rowsSeen;
    std::vector<fs::path> shots;
    for (const auto& f : fs::directory_iterator(frames)) shots.push_back(f.path());
    std::sort(shots.begin(), shots.end());
    for (const fs::path& shot : shots) {
        Picture p;
        ASSERT_TRUE(ReadPicture(shot, p)) << shot;
        if (const int rows = ListRows(p, p.Width / 2 - 90)) rowsSeen.insert(rows);
    }
    EXPECT_EQ(rowsSeen, (std::set<int>{5, 6})) << shots.size() << " frames";
}
