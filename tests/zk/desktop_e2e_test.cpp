// The menu started from a desktop, with no terminal: the start batch runs each launch in a
// terminal window of the desktop (here a stand-in that records how it was started and runs the
// command), and a launch that failed is told in a message box when the menu comes back.
#include "tests/support/e2e_support.h"
#include "tests/support/tiny_dos_program.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace e2e;

namespace {

std::string DesktopMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 78 2 100 100 40 46 0 0 0\r\n"
           "Nothing\r\n"
           "C:\\\r\n"
           "NOSUCHPROG now\r\n"
           "\r\n"
           "1 4 68 2 200 100 40 46 0 0 0\r\n"
           "Date\r\n"
           "C:\\\r\n"
           "C:\\BIN\\STAMP %%H:%%M\r\n"
           "\r\n"
           "1 4 83 2 300 100 40 46 0 0 0\r\n"
           "Sleep\r\n"
           "C:\\\r\n"
           "C:\\BIN\\NAP\r\n"
           "\r\n";
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "setsid is not installed";
        WriteFile(menu.Dir() / "MENU.TXT", DesktopMenu());
        // The terminal window: records its arguments and whether it was given a terminal, then
        // runs the command after its "-e".
        terminal = menu.Root() / "bin" / "fake-term";
        WriteFile(terminal, "#!/bin/sh\n{ echo START; for a in \"$@\"; do echo \"$a\"; done; } >> '" +
                                (menu.Root() / "term.log").string() + "'\n[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
        fs::permissions(terminal, fs::perms::owner_all);
        fs::path stamp = menu.Root() / "BIN" / "stamp";
        WriteFile(stamp, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> '" +
                             (menu.Root() / "stamp.log").string() + "'\n");
        fs::permissions(stamp, fs::perms::owner_all);
        fs::create_directories(menu.Root() / "frames");
        // The runs have no controlling terminal (setsid, the default), as from a desktop launcher.
    }
    RunResult RunFromDesktop(const Macro& macro, bool withDisplay = true, std::vector<std::string> env = {}) {
        WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
        env.push_back("TERMINAL=" + terminal.string());
        env.push_back("ZK_SCREENSHOT_DIR=" + (menu.Root() / "frames").string());
        if (withDisplay) env.push_back("DISPLAY=:97");  // named only; the menu itself runs headless
        return menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, env);
    }
    std::vector<std::string> TerminalStarts() const {
        std::vector<std::string> starts;
        std::istringstream lines(ReadFile(menu.Root() / "term.log"));
        for (std::string line; std::getline(lines, line);) {
            if (line == "START")
                starts.emplace_back();
            else if (!starts.empty())
                starts.back() += (starts.back().empty() ? "" : " ") + line;
        }
        return starts;
    }
    std::vector<fs::path> Frames() const {
        std::vector<fs::path> frames;
        for (const auto& f : fs::directory_iterator(menu.Root() / "frames")) frames.push_back(f.path());
        std::sort(frames.begin(), frames.end());
        return frames;
    }
    MenuInstall menu;
    fs::path terminal;
};

}  // namespace

TEST_F(Desktop, ALaunchRunsInATerminalWindowAndAFailureComesBackAsAMessageBox) {
    Macro macro;
    // The item whose program is not there; "Activate this Item?" yes. Back in the menu, the box
    // that says what went wrong comes when the macro has ended, and waits for the user.
    macro.Key('N').Enter();
    RunResult r = RunFromDesktop(macro);
    ASSERT_EQ(r.Status, 0) << r.Output;

    // One terminal window, for the launch batch.
    const std::vector<std::string> starts = TerminalStarts();
    ASSERT_EQ(starts.size(), 1u) << r.Output;
    EXPECT_EQ(starts[0].rfind("-e ", 0), 0u) << starts[0];
    EXPECT_NE(starts[0].find("--terminal-batch " + (menu.Dir() / "ZK_APP.BAT").string()), std::string::npos)
        << starts[0];
    // The report was read and removed by the menu, and the menu came back: it waited in the box.
    EXPECT_FALSE(fs::exists(menu.Dir() / "ZK_APP.ERR"));
    EXPECT_NE(r.Output.find("no input left"), std::string::npos) << r.Output;
    EXPECT_TRUE(fs::is_empty(menu.Root() / "tmp")) << "the window's result file is left in TMPDIR";

    // The box: a frame of the second run differs from the main screen by a box whose width fits
    // the message "Bad command or file name: NOSUCHPROG" (its length + 10 columns of 8 pixels).
    const std::vector<fs::path> frames = Frames();
    ASSERT_GE(frames.size(), 3u);
    Picture main, box;
    ASSERT_TRUE(ReadPicture(frames.front(), main)) << main.Error;
    bool found = false;
    for (const fs::path& f : frames) {
        ASSERT_TRUE(ReadPicture(f, box)) << box.Error;
        const int y = main.Height / 2;
        int left = -1, right = -1;
        for (int x = 0; x < main.Width; ++x) {
            if (box.At(x, y) == main.At(x, y)) continue;
            if (left < 0) left = x;
            right = x;
        }
        const int expected = (static_cast<int>(std::string("Bad command or file name: NOSUCHPROG").size()) + 10) * 8;
        // The box's frame and shadow add a few pixels to its columns.
        if (left >= 0 && right - left + 1 >= expected && right - left + 1 <= expected + 24) {
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found) << "no frame shows the box with the launch's error";
}

TEST_F(Desktop, WithoutADisplayNoWindowIsOpenedAndPercentSignsSurviveEitherWay) {
    Macro macro;
    macro.Key('D').Enter().AltX().Enter();
    RunResult r = RunFromDesktop(macro, false);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_FALSE(fs::exists(menu.Root() / "term.log")) << "a terminal window was started";
    // "%%" in a command is a literal "%" once the batch has run.
    EXPECT_EQ(ReadFile(menu.Root() / "stamp.log"), "[%H:%M]\n");
    EXPECT_FALSE(fs::exists(menu.Dir() / "ZK_APP.ERR"));

    // Started from a desktop, the successful launch runs in a window too.
    fs::remove(menu.Root() / "stamp.log");
    r = RunFromDesktop(macro);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(TerminalStarts().size(), 1u);
    EXPECT_EQ(ReadFile(menu.Root() / "stamp.log"), "[%H:%M]\n");
}

// A real window under Xvfb, clicked with xdotool: its press and release reach the window together,
// and the click still counts (the icon asks "Activate this Item?", answered No); the wheel
// steps to the next page.
TEST_F(Desktop, ClosingTheTerminalWindowWhileTheProgramRunsStillBringsTheMenuBack) {
    // This terminal window is closed by its user a moment after it started the command.
    WriteFile(terminal, "#!/bin/sh\n[ \"$1\" = -e ] && shift\n\"$@\" &\nsleep 1\nkill -9 $!\n");
    fs::path nap = menu.Root() / "BIN" / "nap";
    WriteFile(nap, "#!/bin/sh\ntouch '" + (menu.Root() / "napped").string() + "'\nexec sleep 3\n");
    fs::permissions(nap, fs::perms::owner_all);
    Macro macro;
    macro.Key('S').Enter().AltX().Enter();
    RunResult r = RunFromDesktop(macro);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(fs::exists(menu.Root() / "napped")) << "the program did not start";
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the menu did not come back to be left by Exit";
}

TEST(DesktopWindow, AQuickClickOnARealWindowActivatesTheIcon) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << tool << " is not installed";
    // Page 2 holds an item, so that the wheel has a page to step to.
    WriteFile(menu.Dir() / "MENU.TXT", DesktopMenu() + "2 4 65 2 100 100 40 46 0 0 0\r\nTwo\r\nC:\\\r\nTWO\r\n\r\n");
    const fs::path frames = menu.Root() / "frames";
    fs::create_directories(frames);
    // The icon "Nothing" stands at (100, 100) of the work area, which starts 42 pixels down.
    WriteFile(
        menu.Dir() / "drive.sh",
        "#!/bin/sh\n"
        "./zk_prog &\n"
        "menu=$!\n"
        "win=$(timeout 20 xdotool search --sync --name '^Iconara$' | head -n 1)\n"
        "[ -n \"$win\" ] || { kill $menu; exit 3; }\n"
        // Each step waits for the screen it brings (a new frame), however busy the machine.
        "frames() { ls \"$ZK_SCREENSHOT_DIR\" | wc -l; }\n"
        "settle() { i=0; while [ \"$(frames)\" -le \"$1\" ] && [ $i -lt 300 ]; do sleep 0.05; i=$((i+1)); done; }\n"
        "step() { n=$(frames); \"$@\"; settle \"$n\"; }\n"
        "settle 0\n"
        "sleep 0.5\n"
        "step xdotool mousemove --window \"$win\" 120 160 click 1\n"
        "step xdotool key Escape\n"
        "step xdotool click 5\n"  // the wheel, a notch towards the user: the next page
        "step xdotool key alt+x\n"
        "xdotool key Return\n"
        "wait $menu\n");
    fs::permissions(menu.Dir() / "drive.sh", fs::perms::owner_all);
    menu.Wrapper = "setsid -w xvfb-run -a -s '-screen 0 1280x1024x24'";
    RunResult r =
        menu.Run("drive.sh", {}, {"ZK_VIDEO=", "SDL_AUDIODRIVER=dummy", "ZK_SCREENSHOT_DIR=" + frames.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the menu was left by Exit";
    const std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    EXPECT_EQ(static_cast<unsigned char>(inf[40]), 2) << "the wheel stepped to page 2";

    // One of the frames shows the question: the icon was activated by the click.
    bool asked = false;
    Picture main;
    std::vector<fs::path> all;
    for (const auto& f : fs::directory_iterator(frames)) all.push_back(f.path());
    std::sort(all.begin(), all.end());
    ASSERT_GE(all.size(), 2u);
    ASSERT_TRUE(ReadPicture(all.front(), main)) << main.Error;
    const int question = (static_cast<int>(std::string("Activate this Item?").size()) + 11 > 28
                              ? static_cast<int>(std::string("Activate this Item?").size()) + 11
                              : 28) *
                         8;
    for (const fs::path& f : all) {
        Picture p;
        ASSERT_TRUE(ReadPicture(f, p)) << p.Error;
        int left = -1, right = -1;
        for (int x = 0; x < p.Width; ++x) {
            if (p.At(x, p.Height / 2) == main.At(x, p.Height / 2)) continue;
            if (left < 0) left = x;
            right = x;
        }
        // "Do you really want to Quit?" is wider; the question of the icon is 30 columns.
        if (left >= 0 && right - left + 1 >= question && right - left + 1 <= question + 24) asked = true;
    }
    EXPECT_TRUE(asked) << "no frame shows \"Activate this Item?\"";
}

// A DOS program started from the desktop runs in DOSBox's window alone: no terminal window opens
// for it, and the menu comes back after it.
TEST_F(Desktop, ADosProgramOpensNoTerminalWindow) {
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "dosbox is not installed";
    WriteFile(menu.Root() / "GAMES" / "MK.COM", zk_test::TinyDosProgram());
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 71 1 100 100 40 46 0 0 0\r\nGame\r\nC:\\GAMES\r\nMK\r\n\r\n");
    Macro macro;
    macro.Key('G').Enter().AltX().Enter();
    RunResult r = RunFromDesktop(macro, true, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Root() / "GAMES" / "OUT.TXT"), "OK") << r.Output;
    EXPECT_TRUE(TerminalStarts().empty()) << ReadFile(menu.Root() / "term.log");
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the menu did not come back";
    // DOSBox's own console lines went nowhere.
    EXPECT_EQ(r.Output.find("DOSBox"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("ALSA"), std::string::npos) << r.Output;
}

// A text program's terminal window (a real xterm on a private X server) carries the item's title.
TEST_F(Desktop, TheTerminalWindowIsTitledWithTheItem) {
    if (!HaveXvfb() || !HaveProgram("xdotool") || !HaveProgram("xterm")) GTEST_SKIP() << "no Xvfb, xdotool and xterm";
    XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb did not start";
    const fs::path slow = menu.Root() / "BIN" / "slow";
    const fs::path done = menu.Root() / "seen.txt";
    // It runs until the test has looked for its window (at most 20 seconds).
    WriteFile(slow, "#!/bin/sh\nfor i in $(seq 200); do [ -e '" + done.string() + "' ] && exit 0; sleep 0.1; done\n");
    fs::permissions(slow, fs::perms::owner_all);
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 82 2 100 100 40 46 0 0 0\r\nReport Writer\r\nC:\\\r\nC:\\BIN\\SLOW\r\n\r\n");
    Macro macro;
    macro.Key('R').Enter().AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", macro.Text());
    RunResult r;
    std::thread running([&] {
        r = menu.Run("zk", {"/CC:\\ZK\\RUN.MAC"}, {"DISPLAY=" + server.Name(), "TERMINAL=xterm"});
    });
    bool found = false;
    const std::string search =
        "DISPLAY=" + server.Name() + " xdotool search --name '^Report Writer$' >/dev/null 2>&1 </dev/null";
    for (int i = 0; i < 150 && !found; ++i) {
        found = std::system(search.c_str()) == 0;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    WriteFile(done, "x");
    running.join();
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(found) << "no window is titled with the item's title";
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the menu did not come back";
}
