// What a user made survives: a launch reaches the directory it names whatever its characters, a
// terminal window that will not close never holds the start batch up, and two menus that build
// their items at the same moment each keep their own programs.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"
#include "tests/support/xdg_tree.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

using namespace e2e;

namespace {

// A menu of one page whose one item runs C:\BIN\WHERE in the given directory.
std::string WhereMenu(const std::string& directory) {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 87 0 100 100 40 46 0 1 0\r\nWhere\r\n" +
           directory + "\r\nC:\\BIN\\WHERE\r\n\r\n";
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
    WriteFile(terminal, "#!/bin/sh\ntrap '' TERM\necho $$ > '" + pidFile.string() + "'\nwhile :; do sleep 0.2; done\n");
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

// Two menus of one install build their pages from the installed programs at the same moment, each
// from a desktop of its own whose 40 command lines are too long for an item: every item's batch
// file (ZKRUNnnn.BAT of the shared program directory) must run that menu's own program. The offer
// to build never takes a macro's events: both menus run in windows on a private X server, and the
// user's Enter goes to one window right after the other.
TEST_F(UserWork, TwoMenusBuildingAtOnceEachKeepTheirOwnProgramBatches) {
    if (!HaveXvfb() || !HaveProgram("xdotool")) GTEST_SKIP() << "no Xvfb and xdotool to answer the offers";
    XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb did not start";
    constexpr int Programs = 40;
    const std::vector<std::string> menus = {"ONE", "TWO"};
    std::string script = "#!/bin/sh\n";
    for (const std::string& name : menus) {
        const fs::path desk = menu.Root() / ("desk-" + name);
        for (int i = 0; i < Programs; ++i) {
            const std::string n = std::to_string(i);
            WriteFile(desk / "applications" / (name + n + ".desktop"),
                      "[Desktop Entry]\nType=Application\nName=" + name + " " + n + "\nExec=true " + name + "-" + n +
                          "-" + std::string(80, 'x') + "\nTerminal=true\nCategories=Game;\n");
        }
        fs::create_directories(menu.Root() / name);
        // The menu file and ZK.INF of each menu are its own; the program directory is shared.
        script += "ZK='C:\\" + name + "' XDG_DATA_DIRS='" + desk.string() + "' XDG_DATA_HOME='" +
                  (desk / "none").string() + "' ./zk_prog '/MC:\\" + name + "\\MENU.TXT' &\n";
    }
    script += "wait\n";
    WriteFile(menu.Dir() / "both.sh", script);
    fs::permissions(menu.Dir() / "both.sh", fs::perms::owner_all);
    RunResult r;
    std::thread running([&] {
        r = menu.Run("both.sh", {}, {"ZK_VIDEO=window", "DISPLAY=" + server.Name(), "SDL_AUDIODRIVER=dummy"});
    });
    const std::string x = "DISPLAY=" + server.Name() + " xdotool ";
    // The two windows, once both wait on the offer.
    std::vector<std::string> windows;
    for (int i = 0; i < 200 && windows.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const fs::path ids = menu.Root() / "windows.txt";
        std::system((x + "search --name Iconara > '" + ids.string() + "' 2>/dev/null </dev/null").c_str());
        std::istringstream in(ReadFile(ids));
        windows.clear();
        for (std::string id; in >> id;) windows.push_back(id);
    }
    ASSERT_EQ(windows.size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Each window focused (which can fail for a moment), then the keys sent to it once.
    auto type = [&](const std::string& keys) {
        for (const std::string& w : windows) {
            bool focused = false;
            for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
                focused = std::system((x + "windowfocus --sync " + w + " </dev/null >/dev/null 2>&1").c_str()) == 0;
                if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_TRUE(focused) << w;
            EXPECT_EQ(std::system((x + "key " + keys + " </dev/null >/dev/null 2>&1").c_str()), 0);
        }
    };
    type("Return");  // "Build a menu from the programs installed on this computer?" Yes
    for (int i = 0; i < 400; ++i) {
        if (fs::exists(menu.Root() / "ONE" / "MENU.TXT") && fs::exists(menu.Root() / "TWO" / "MENU.TXT")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    type("alt+x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("Return");  // Exit
    running.join();
    ASSERT_EQ(r.Status, 0) << r.Output;

    std::set<std::string> batches;
    for (const std::string& name : menus) {
        SCOPED_TRACE(name);
        const SavedMenu saved = ParseMenu(ReadFile(menu.Root() / name / "MENU.TXT"));
        // The programs, and the first page's Page item that leads to their page.
        ASSERT_EQ(saved.Items.size(), static_cast<std::size_t>(Programs) + 1) << r.Output;
        int own = 0;
        for (const SavedItem& it : saved.Items) {
            if (it.Kind == 5) continue;
            ASSERT_EQ(it.Command.rfind("C:\\ZK\\ZKRUN", 0), 0u) << it.Command;
            EXPECT_TRUE(batches.insert(it.Command).second) << it.Command << " is named by two items";
            const std::string file = ReadFile(menu.Dir() / it.Command.substr(6));
            const std::string number = it.Title.substr(name.size() + 1);
            if (file == "true " + name + "-" + number + "-" + std::string(80, 'x') + "\r\n")
                ++own;
            else
                ADD_FAILURE() << it.Title << " runs " << file;
        }
        EXPECT_EQ(own, Programs);
    }
}

// A menu file named relative to where the menu starts (C:\ZK), edited with an icon imported from
// a picture of another folder (C:\PICS, where the file chooser leaves the current directory; it
// starts in the home folder, which has no Pictures folder): Done
// saves the file that was read, with its .BAK beside it, and asks nothing, as it has not changed
// on disk.
TEST_F(UserWork, AnEditIsSavedIntoTheMenuFileThatWasReadWhereverTheChooserWent) {
    constexpr int Alt = 128, AltM = Alt + 50, AltE = Alt + 18, AltO = Alt + 24, AltD = Alt + 32, End = 207, Down = 208;
    const int stock = StockIconCount();
    ASSERT_GT(stock, 0);
    WriteFile(menu.Dir() / "NEW.TXT", ChessMenu());
    xdg_test::WritePng(menu.Root() / "PICS" / "sun.png", 32, 32, [](int, int) {
        return xdg_test::Rgba{255, 255, 85, 255};
    });
    Macro macro;
    macro.Key(AltM)
        .Key(AltE)
        .Keys("A")  // MODIFY, Edit, the Chess item
        .Key(AltO)
        .Keys("I")  // Icon..., Import: the chooser lists the home
        .Key(Down)
        .Key(Down)
        .Key(Down)
        .Enter()  // folder C:\HOME as [C:] [D:] [\] [..]: up to C:\,
        .Key(Down)
        .Enter()
        .Key(End)
        .Enter()    // its cursor on [HOME]; into PICS, and its picture
        .Enter()    // the item editor: Ok, with the new icon
        .Key(AltD)  // Done: the menu is saved
        .AltX()
        .Enter();  // Exit, yes
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r = menu.Run("zk_prog", {"/MNEW.TXT", "/CC:\\ZK\\RUN.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    ASSERT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit\n" << r.Output;

    const SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "NEW.TXT"));
    ASSERT_EQ(saved.Items.size(), 1u);
    EXPECT_EQ(saved.Items[0].Icon, stock) << "the edit is not in the menu file that was read";
    EXPECT_EQ(ReadFile(menu.Dir() / "NEW.BAK"), ChessMenu());
    for (const char* stray : {"NEW.TXT", "NEW.BAK", "ZK.INF", "ZK_APP.BAT"})
        EXPECT_FALSE(fs::exists(menu.Root() / "PICS" / stray)) << stray << " was written where the chooser went";
}

// An item that names a file by its alias (as the file chooser fills it in) keeps reaching that
// file in later runs, after another file of its folder that competed for the alias has gone and a
// newer one has come.
TEST_F(UserWork, AnItemThatNamesAFileByItsAliasKeepsFindingIt) {
    const fs::path docs = menu.Root() / "DOCS";
    for (const char* name : {"longname1.txt", "longname2.txt"}) {
        WriteFile(docs / name, std::string(name) + "\n");
        usleep(20000);  // each made at a later tick of the file system's clock
    }
    fs::path show = menu.Root() / "BIN" / "show";
    WriteFile(show, "#!/bin/sh\ncat \"$@\" >> '" + (menu.Root() / "show.log").string() + "' 2>&1\n");
    fs::permissions(show, fs::perms::owner_all);
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 83 0 100 100 40 46 0 1 0\r\nShow\r\nC:\\DOCS\r\nC:\\BIN\\SHOW C:\\DOCS\\LONGNA~2.TXT\r\n\r\n");
    Macro macro;
    macro.Key('S').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    auto run = [&] {
        fs::remove(menu.Root() / "show.log");
        RunResult r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"});
        EXPECT_EQ(r.Status, 0) << r.Output;
        return ReadFile(menu.Root() / "show.log");
    };
    EXPECT_EQ(run(), "longname2.txt\n");
    fs::remove(docs / "longname1.txt");
    WriteFile(docs / "longname3.txt", "longname3.txt\n");
    EXPECT_EQ(run(), "longname2.txt\n") << "the alias moved to another file";
}

// A menu directory named relative (ZK=DATA) is the program directory's DATA folder for the menu
// program and the start batch alike, wherever the start batch was started from: the launch runs,
// the menu comes back, and its files are all there.
TEST_F(UserWork, ARelativeMenuDirectoryCountsFromTheProgramDirectory) {
    fs::create_directories(menu.Dir() / "DATA");
    fs::create_directories(menu.Root() / "WORK");
    WriteFile(menu.Dir() / "MENU.TXT", WhereMenu("C:\\WORK"));
    Macro macro;
    macro.Key('W').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    // Started from the folder above the program directory.
    WriteFile(menu.Dir() / "elsewhere.sh", "#!/bin/sh\ncd .. && exec ./ZK/zk \"$@\"\n");
    fs::permissions(menu.Dir() / "elsewhere.sh", fs::perms::owner_all);
    RunResult r = menu.Run("elsewhere.sh", {"/CC:\\ZK\\RUN.MAC"}, {"ZK=DATA"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(Log(), (menu.Root() / "WORK").string() + "\n") << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "DATA" / "ZK_APP.BAT"), "CD \\\r\n") << "the menu did not come back";
    EXPECT_EQ(ReadFile(menu.Dir() / "DATA" / "ZK.INF").size(), 479u);
    for (const fs::path& stray : {menu.Root() / "DATA", menu.Dir() / "ZK.INF", menu.Dir() / "ZK_APP.BAT"})
        EXPECT_FALSE(fs::exists(stray)) << stray;
}
