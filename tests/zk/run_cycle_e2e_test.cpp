// The run cycle for real: the start batch starts the menu, a macro picks an icon, the menu writes
// ZK_APP.BAT and ends, the batch runs the program, and the menu comes back on the same page.
#include "tests/support/e2e_support.h"
#include "tests/support/tiny_dos_program.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int AltO = 128 + 24;

// A menu of three pages. The program of the items is a script that records where it ran and
// what it was given.
std::string TestMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "3\r\n"
           "Home\r\n"
           "Work\r\n"
           "Third\r\n"
           "2 4 82 1 100 100 40 46 1 1 0\r\n"
           "Report\r\n"
           "C:\\DOC\r\n"
           "C:\\BIN\\REPORT C:\\DOC\\LETTER.TXT \"two words\"\r\n"
           "\r\n"
           "1 4 66 2 200 100 40 46 0 1 0\r\n"
           "Bye\r\n"
           "C:\\\r\n"
           "!bye C:\\BIN\\REPORT bye\r\n"
           "\r\n";
}

class RunCycle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", TestMenu());
        WriteFile(menu.Root() / "DOC" / "letter.txt", "Dear reader\r\n");
        fs::path report = menu.Root() / "BIN" / "report";
        WriteFile(report, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } >> '" +
                              (menu.Root() / "report.log").string() + "'\n");
        fs::permissions(report, fs::perms::owner_all);
    }
    std::string Log() const { return ReadFile(menu.Root() / "report.log"); }
    int SavedPage() const {
        std::string inf = menu.Settings();
        return inf.size() == 479 ? static_cast<unsigned char>(inf[40]) : -1;
    }
    MenuInstall menu;
};

}  // namespace

TEST_F(RunCycle, ALaunchedProgramRunsAndTheMenuComesBackOnItsPage) {
    Macro macro;
    macro.PgDn()
        .Key('R')
        .Enter()  // page 2, the Report icon, "Activate this Item?" yes
        .AltX()
        .Enter();  // after the return: Exit, "Do you really want to Quit?" yes
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    fs::create_directories(menu.Root() / "frames");
    RunResult r =
        menu.Run("zk", {"/CC:\\ZK\\RUN.MAC", "/H"}, {"ZK_SCREENSHOT_DIR=" + (menu.Root() / "frames").string()}, "\n");
    ASSERT_EQ(r.Status, 0) << r.Output;

    // The program ran in the item's directory with its DOS paths handed over as host paths.
    EXPECT_EQ(Log(), (menu.Root() / "DOC").string() + "\n[" + (menu.Root() / "DOC" / "letter.txt").string() +
                         "]\n[two words]\n");
    EXPECT_NE(r.Output.find("Press any key to continue"), std::string::npos);  // the pause after it
    // The menu came back on page 2 and was left from there; the last batch only leaves the menu.
    EXPECT_EQ(SavedPage(), 2);
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n");
    // The screens the reader waited on were written as numbered frames, from both runs.
    int frames = 0;
    for (const auto& f : fs::directory_iterator(menu.Root() / "frames")) {
        EXPECT_EQ(ReadFile(f.path()).substr(1, 3), "PNG");
        ++frames;
    }
    EXPECT_GE(frames, 4);
}

TEST_F(RunCycle, AByeCommandEndsTheCycleAfterTheProgram) {
    Macro macro;
    macro.Key('B').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(Log(), (menu.Root()).string() + "\n[bye]\n");
    std::string batch = ReadFile(menu.Dir() / "ZK_APP.BAT");
    EXPECT_EQ(batch.find("ZK "), std::string::npos) << batch;  // no restart line
    EXPECT_NE(batch.find("C:\\BIN\\REPORT bye"), std::string::npos) << batch;
}

TEST_F(RunCycle, TheDosShellIsAHostShellThatReturnsToTheMenuOnExit) {
    Macro macro;
    macro.Key(AltO).Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    fs::path mark = menu.Root() / "shell.txt";
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {}, "pwd > '" + mark.string() + "'\nexit\n");
    ASSERT_EQ(r.Status, 0) << r.Output;
    // The shell started in the root of the program's drive, and the menu came back after it.
    EXPECT_EQ(ReadFile(mark), menu.Root().string() + "\n");
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n");
    EXPECT_NE(r.Output.find("Type EXIT to return to the menu..."), std::string::npos) << r.Output;
}

// A DOS program as a menu item, for real: the item names MK (MK.COM, 40 bytes that create OUT.TXT
// in the current directory through INT 21h); the start batch runs it in DOSBox, headless, and the
// menu comes back after it.
TEST_F(RunCycle, ADosProgramRunsInDosboxAndTheMenuComesBack) {
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "dosbox is not installed";
    WriteFile(menu.Root() / "GAMES" / "MK.COM", zk_test::TinyDosProgram());
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 71 1 100 100 40 46 1 1 0\r\nGame\r\nC:\\GAMES\r\nMK\r\n\r\n");
    Macro macro;
    macro.Key('G').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    const fs::path shot = menu.Root() / "back.png";
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"},
                           {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ZK_SCREENSHOT=" + shot.string()}, "\n");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Root() / "GAMES" / "OUT.TXT"), "OK") << r.Output;
    EXPECT_EQ(r.Output.find("package dosbox"), std::string::npos) << r.Output;  // DOSBox was found
    EXPECT_NE(r.Output.find("Press any key to continue"), std::string::npos) << r.Output;
    // The menu came back after DOSBox closed and was left from there.
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n");
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_empty(menu.Root() / "tmp")) << "DOSBox's scratch folder was left behind";
}

TEST_F(RunCycle, ProgramsAndDirectoriesWrittenAsHostPathsRun) {
    // Drive C: alone: the folder of the second item is on no drive at all.
    const std::string outside = zk_test::MakeTempDir("zk_hostdir_");
    ASSERT_FALSE(outside.empty());
    ASSERT_LT(outside.size(), 70u) << "an item's directory holds 70 characters";
    const fs::path home = menu.Root() / "home";
    fs::create_directories(home / "work");
    fs::create_directories(home / "bin");
    fs::create_directories(menu.Root() / "DOC");
    fs::path hello = home / "bin" / "hello.sh";
    WriteFile(hello, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } >> '" +
                         (menu.Root() / "hello.log").string() + "'\n");
    fs::permissions(hello, fs::perms::owner_all);
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 72 1 100 100 40 46 0 0 0\r\nHello\r\n~/work\r\n~/bin/hello.sh one ~/notes.txt C:\\DOC\r\n\r\n"
              "1 4 76 1 200 100 40 46 0 0 0\r\nLong\r\n" +
                  outside + "\r\n" + hello.string() + " two\r\n\r\n");
    Macro macro;
    macro.Key('H').Enter().Key('L').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {"ZK_DRIVES=C=" + menu.Root().string()});
    const std::string ranOutside = fs::canonical(outside).string();
    fs::remove_all(outside);
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Each ran in its own directory; "~" is the home folder, DOS paths are still handed over.
    EXPECT_EQ(ReadFile(menu.Root() / "hello.log"),
              (home / "work").string() + "\n[one]\n[" + (home / "notes.txt").string() + "]\n[" +
                  (menu.Root() / "DOC").string() + "]\n" + ranOutside + "\n[two]\n")
        << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n");  // the menu came back both times
    EXPECT_EQ(r.Output.find("Bad command"), std::string::npos) << r.Output;
}

// A "!NOSHELL" item whose program is a batch taking parameters: the batch gets them as %1 and %2,
// and the menu comes back after it (its ZK_APP.BAT restart line runs).
TEST_F(RunCycle, ANoShellBatchGetsItsParametersAndTheMenuComesBack) {
    WriteFile(menu.Root() / "BIN" / "MYBAT.BAT", "@ECHO batch got %1\r\n@C:\\BIN\\REPORT %1 %2 %3\r\n");
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 77 1 100 100 40 46 0 0 0\r\nMine\r\nC:\\DOC\r\n"
              "C:\\BIN\\MYBAT one,two !NOSHELL\r\n\r\n");
    Macro macro;
    macro.Key('M').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("batch got one"), std::string::npos) << r.Output;
    EXPECT_EQ(Log(), (menu.Root() / "DOC").string() + "\n[one]\n[two]\n") << r.Output;
    // The menu came back, and the macro's Alt+X left it.
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
}
