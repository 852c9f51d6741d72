// The file chooser in the real program: an icon whose command holds a file variable, run by the
// start batch from a macro. The chosen file reaches the launched program as its argument.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int Down = 208;

// One page with one icon, speed key E: EDIT [File to edit=c:\doc\letter.txt] in C:\DOC.
std::string EditMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 69 1 100 100 40 46 0 1 0\r\n"
           "Edit a letter\r\n"
           "C:\\DOC\r\n"
           "EDIT [File to edit=c:\\doc\\letter.txt]\r\n"
           "\r\n";
}

class ChooserRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", EditMenu());
        WriteFile(menu.Root() / "DOC" / "letter.txt", "Dear reader\r\n");
        WriteFile(menu.Root() / "DOC" / "other.txt", "Another\r\n");
        // The editor: a script in the item's directory that notes what it was given.
        fs::path edit = menu.Root() / "DOC" / "edit";
        WriteFile(edit, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> '" +
                            (menu.Root() / "edit.log").string() + "'\n");
        fs::permissions(edit, fs::perms::owner_all);
    }
    std::string Log() const { return ReadFile(menu.Root() / "edit.log"); }
    MenuInstall menu;
};

}  // namespace

TEST_F(ChooserRun, TheEditorStartsOnTheChosenFile) {
    // The chooser lists < NEW > [C:] [D:] [\] [..] LETTER.TXT: the mask is the default's name,
    // and an editor may be started on a new file.
    Macro macro;
    macro.Key('E');
    for (int i = 0; i < 5; ++i) macro.Key(Down);
    macro.Enter();
    macro.AltX().Enter();  // after the return: Exit, "Do you really want to Quit?" yes
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    fs::create_directories(menu.Root() / "frames");
    RunResult r =
        menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {"ZK_SCREENSHOT_DIR=" + (menu.Root() / "frames").string()}, "\n");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(Log(), "[" + (menu.Root() / "DOC" / "letter.txt").string() + "]\n") << r.Output;
    // One of the frames the reader waited on is the chooser's.
    int frames = 0;
    for (const auto& f : fs::directory_iterator(menu.Root() / "frames")) frames += f.is_regular_file();
    EXPECT_GE(frames, 3);
}

TEST_F(ChooserRun, FindWithAnotherMaskThenCancel) {
    // Find: a new mask *.TXT shows both letters; the second is chosen. Then the icon again,
    // cancelled in the chooser: nothing is launched.
    Macro macro;
    macro.Key('E').Key(128 + 33);  // Alt+F
    macro.Key(128 + 117).Keys("*.txt").Enter();
    for (int i = 0; i < 6; ++i) macro.Key(Down);
    macro.Enter();
    macro.Key('E').Esc();
    macro.AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {}, "\n");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(Log(), "[" + (menu.Root() / "DOC" / "other.txt").string() + "]\n") << r.Output;
}
