// The menu's window under real window managers (openbox, and metacity, which frames and reparents
// its windows differently), on a private Xvfb server, closed each time with Alt+X and Enter typed
// by xdotool as a user does: it comes back where it was left however often the menu starts again,
// and the size it had in one graphics mode is not given to another's picture.
#include "tests/support/e2e_support.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

using namespace e2e;

namespace {

struct Geometry {
    int X = -1, Y = -1, Width = -1, Height = -1;
    bool operator==(const Geometry& o) const { return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height; }
};
std::ostream& operator<<(std::ostream& os, const Geometry& g) {
    return os << g.Width << "x" << g.Height << "+" << g.X << "+" << g.Y;
}

class WindowPlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        if (!HaveXvfb() || !HaveProgram("xdotool")) GTEST_SKIP() << "no Xvfb and xdotool";
        WriteFile(menu.Dir() / "MENU.TXT", ChessMenu());
    }
    void TearDown() override { StopManager(); }

    bool StartManager(const std::string& command) {
        StopManager();
        server = std::make_unique<XvfbServer>();
        if (!server->Start()) return false;
        const fs::path pid = menu.Root() / "wm.pid";
        // The manager reads its theme and settings from the system's folders (the test's own XDG
        // folders hold none); it writes nowhere but the test's home.
        const std::string cmd = "DISPLAY=" + server->Name() +
                                " XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share " + command +
                                " </dev/null >'" + (menu.Root() / "wm.log").string() + "' 2>&1 & echo $! > '" +
                                pid.string() + "'";
        if (std::system(cmd.c_str()) != 0) return false;
        manager_ = std::atoi(ReadFile(pid).c_str());
        // The manager has taken the screen once it names itself on the root window.
        for (int i = 0; i < 200; ++i) {
            if (Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << ReadFile(menu.Root() / "wm.log");
        return false;
    }
    void StopManager() {
        if (manager_ > 0) kill(manager_, SIGTERM);
        manager_ = -1;
        server.reset();
    }
    int X(const std::string& args) {
        return std::system(("DISPLAY=" + server->Name() + " xdotool " + args + " </dev/null >/dev/null 2>&1").c_str());
    }
    std::string Output(const std::string& cmd) {
        const fs::path out = menu.Root() / "out.txt";
        std::system(
            ("DISPLAY=" + server->Name() + " " + cmd + " </dev/null > '" + out.string() + "' 2>/dev/null").c_str());
        return ReadFile(out);
    }
    // One start of the menu in a window: its geometry once shown (as xdotool sees it, which is the
    // same for the same place), then Exit and yes. `resize` first gives the window that size.
    Geometry RunOnce(const std::vector<std::string>& args, const std::string& resize = "") {
        RunResult r;
        std::thread running([&] {
            r = menu.Run("zk_prog", args, {"ZK_VIDEO=window", "DISPLAY=" + server->Name(), "SDL_AUDIODRIVER=dummy"});
        });
        Geometry g;
        const std::string id = Output("xdotool search --sync --onlyvisible --name Iconara");
        std::string window = id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the manager's last word on it
        if (!resize.empty()) {
            X("windowsize --sync " + window + " " + resize);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::istringstream shell(Output("xdotool getwindowgeometry --shell " + window));
        for (std::string line; std::getline(shell, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const int v = std::atoi(line.c_str() + eq + 1);
            const std::string k = line.substr(0, eq);
            if (k == "X")
                g.X = v;
            else if (k == "Y")
                g.Y = v;
            else if (k == "WIDTH")
                g.Width = v;
            else if (k == "HEIGHT")
                g.Height = v;
        }
        TypeInto(window, "alt+x");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        TypeInto(window, "Return");
        running.join();
        EXPECT_EQ(r.Status, 0) << r.Output;
        return g;
    }
    // Focuses the window (which can fail for a moment while the manager handles it), then sends
    // the keys once.
    void TypeInto(const std::string& window, const std::string& keys) {
        bool focused = false;
        for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
            focused = X("windowfocus --sync " + window) == 0;
            if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(focused) << "window " << window;
        EXPECT_EQ(X("key " + keys), 0) << keys;
    }
    fs::path StateFile() const { return menu.Root() / "home" / ".local" / "state" / "iconara" / "window"; }
    std::string SavedPosition() const {
        const std::string text = ReadFile(StateFile());
        return text.substr(0, text.find('\n'));
    }

    MenuInstall menu;
    std::unique_ptr<XvfbServer> server;
    pid_t manager_ = -1;
};

TEST_F(WindowPlace, TheWindowStaysWhereItWasLeftUnderEveryManager) {
    struct Manager {
        const char* Program;
        const char* Command;
    };
    int tried = 0;
    for (const Manager m : {Manager{"openbox", "openbox"}, Manager{"metacity", "metacity --compositor=none"}}) {
        if (!HaveProgram(m.Program)) continue;
        SCOPED_TRACE(m.Program);
        ASSERT_TRUE(StartManager(m.Command)) << m.Program << " did not start";
        ++tried;
        // Where the user left it: the frame's corner at 300, 100.
        fs::create_directories(StateFile().parent_path());
        WriteFile(StateFile(), "position 300 100\nsize 800 600 640 480\nfullscreen 0\n");
        std::vector<Geometry> seen;
        for (int run = 0; run < 4; ++run) {
            seen.push_back(RunOnce({}));
            EXPECT_EQ(SavedPosition(), "position 300 100") << "after start " << run + 1;
        }
        for (const Geometry& g : seen) EXPECT_EQ(g, seen.front());
        EXPECT_EQ(seen.front().Width, 800);
        EXPECT_EQ(seen.front().Height, 600);
        // The window's inner corner lies below and right of its frame's, by no more than a frame.
        EXPECT_GE(seen.front().Y, 100);
        EXPECT_LT(seen.front().Y, 200);
        StopManager();
    }
    if (tried == 0) GTEST_SKIP() << "neither openbox nor metacity is installed";
}

TEST_F(WindowPlace, EachGraphicsModeKeepsItsOwnSize) {
    if (!HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(StartManager("openbox"));
    // The two-colour mode's own size, with nothing saved yet.
    const Geometry cga = RunOnce({"/G1.4"});
    ASSERT_GT(cga.Width, 0);
    // The VGA window made larger by the user, then the two-colour mode again: its size is its own.
    const Geometry vga = RunOnce({"/G9.2"}, "1100 825");
    EXPECT_EQ(vga.Width, 1100);
    EXPECT_EQ(RunOnce({"/G9.2"}).Width, 1100);
    const Geometry cgaAgain = RunOnce({"/G1.4"});
    EXPECT_EQ(cgaAgain.Width, cga.Width);
    EXPECT_EQ(cgaAgain.Height, cga.Height);
    const Geometry vgaAgain = RunOnce({"/G9.2"});
    EXPECT_EQ(vgaAgain.Width, 1100);
    EXPECT_EQ(vgaAgain.Height, 825);
    // And it stayed where it was all along.
    EXPECT_EQ(vgaAgain.X, vga.X);
    EXPECT_EQ(vgaAgain.Y, vga.Y);
}

}  // namespace
