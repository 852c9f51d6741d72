// What a user made survives the run cycle: a launch reaches the directory it names whatever its
// characters, and a terminal window that will not close never holds the start batch up.
#include "e2e_support.h"

#include <gtest/gtest.h>
#include <signal.h>

using namespace e2e;

namespace {

// A menu of one page whose one item runs C:\BIN\WHERE in the given directory.
std::string WhereMenu(const std::string& directory) {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 87 0 100 100 40 46 0 1 0\r\nWhere\r\n" + directory + "\r\nC:\\BIN\\WHERE\r\n\r\n";
}

class UserWork : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        fs::path where = menu.Root() / "BIN" / "where";
        WriteFile(where, "#!/bin/sh\npwd >> '" + (menu.Root() / "where.log").string() + "'\n");
        fs::permissions(where, fs::perms::owner_all);
    }
    std::string Log() const { return ReadFile(menu.Root() / "where.log"); }
    MenuInstall menu;
};

}  // namespace

TEST_F(UserWork, APercentSignInTheItemsDirectoryIsPartOfItsName) {
    // Both "%" pairs would name variables (PATH is set) if the batch took them as such.
    for (const std::string name : {"A%PATH%B", "C%%D"}) {
        SCOPED_TRACE(name);
        fs::create_directories(menu.Root() / name);
        fs::remove(menu.Root() / "where.log");
        WriteFile(menu.Dir() / "MENU.TXT", WhereMenu("C:\\" + name));
        Macro macro;
        macro.Key('W').Enter().AltX().Enter();
        WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
        RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"});
        ASSERT_EQ(r.Status, 0) << r.Output;
        EXPECT_EQ(Log(), (menu.Root() / name).string() + "\n") << r.Output;
        EXPECT_EQ(r.Output.find("Invalid directory"), std::string::npos) << r.Output;
        EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the menu did not come back";
    }
}

TEST_F(UserWork, ATerminalWindowThatIgnoresTheRequestToEndIsEndedForGood) {
    if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "setsid is not installed";
    fs::create_directories(menu.Root() / "WORK");
    WriteFile(menu.Dir() / "MENU.TXT", WhereMenu("C:\\WORK"));
    // A terminal that never runs its command and ignores SIGTERM; it notes its process number.
    const fs::path terminal = menu.Root() / "bin" / "stubborn-term";
    const fs::path pidFile = menu.Root() / "term.pid";
    WriteFile(terminal, "#!/bin/sh\ntrap '' TERM\necho $$ > '" + pidFile.string() +
                            "'\nwhile :; do sleep 0.2; done\n");
    fs::permissions(terminal, fs::perms::owner_all);
    Macro macro;
    macro.Key('W').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    // Only this terminal can be found: PATH holds the folder of the programs the batch needs.
    RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"},
                           {"TERMINAL=" + terminal.string(), "DISPLAY=:97", "PATH=/usr/bin:/bin"}, "", 90);
    ASSERT_EQ(r.Status, 0) << r.Output;  // not 124: the time limit did not have to end it
    // The window could not be used, so the program ran without one, and the menu came back.
    EXPECT_NE(r.Output.find("no terminal window could be started"), std::string::npos) << r.Output;
    EXPECT_EQ(Log(), (menu.Root() / "WORK").string() + "\n");
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n");
    const std::string pid = ReadFile(pidFile);
    ASSERT_FALSE(pid.empty()) << "the terminal was never started";
    EXPECT_NE(kill(std::stoi(pid), 0), 0) << "the terminal still runs";
}
