// Recording a macro from the Macro editor, in the real menu program's window under a private Xvfb
// server, with keys typed by xdotool as a user types them: the editor's Record arms the
// recording, which starts once the Add command is over (browse mode, the menu saved) and shows
// its banner; it goes on through a restart of the menu, and F10 ends it. A headless run then
// plays the recording back from the new Macro icon.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace e2e;

namespace {

constexpr int Enter = 13, AltX = 173, AltA = 158, AltC = 174, AltM = 178;
constexpr std::size_t MacroModeOffset = 44;

// The key codes of a macro file's lines, in order (field 4 of each line).
std::vector<int> KeysOf(const std::string& macro) {
    std::vector<int> keys;
    std::istringstream in(macro);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int kind = 0, target = 0, buttons = 0, key = 0;
        fields >> kind >> target >> buttons >> key;
        if (kind == 32) keys.push_back(key);
    }
    return keys;
}


// The finished screenshots of a folder (a picture being written is named *.part), in order.
std::vector<fs::path> ShotFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The width of the light red macro banner on the status line, 0 when none is shown. The
// recording banner's text is two characters longer than the playing one's.
int MacroBannerWidth(const Picture& p) {
    int left = p.Width, right = -1;
    for (int y = p.Height - 16; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (p.At(x, y) == Colour(0xFF5555)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}
constexpr int RecordingBannerWidth = 35 * 8 + 5, PlayingBannerWidth = 33 * 8 + 5;

class RecordMacroSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
        if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        if (!server.Start()) GTEST_SKIP() << "Xvfb did not start";
        WriteFile(menu.Dir() / "MENU.TXT", ChessMenu());
    }
    void TearDown() override {
        if (running.joinable()) running.join();
    }

    // Starts the menu program in a window on the private display, in the background.
    void StartWindowed(const std::vector<std::string>& args, const fs::path& shots) {
        fs::create_directories(shots);
        running = std::thread([this, args, shots] {
            result = menu.Run("zk_prog", args,
                              {"ZK_VIDEO=window", "DISPLAY=" + server.Name(), "SDL_AUDIODRIVER=dummy",
                               "ZK_SCREENSHOT_DIR=" + shots.string()});
        });
    }
    RunResult Finish() {
        running.join();
        return result;
    }
    // Types keys into the menu's window (xdotool key names). The window takes them in order;
    // what they did is awaited by the caller. Focusing the window can fail for a moment while the
    // window changes (a busy machine shows it): that part is tried again, the keys are sent once.
    void Type(const std::string& keys) {
        const std::string display = "DISPLAY=" + server.Name();
        const std::string focus =
            display + " xdotool search --sync --name Iconara windowfocus --sync </dev/null >/dev/null 2>&1";
        bool focused = false;
        for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
            focused = std::system(focus.c_str()) == 0;
            if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(focused) << focus;
        const std::string cmd = display + " xdotool key --delay 150 " + keys + " </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Types keys and waits until the menu shows a new screen and waits for input again: a key
    // typed before the next question is on the screen could be taken by what asks it.
    void TypeAndAwaitScreen(const std::string& keys, const fs::path& shots) {
        const std::size_t before = ShotFiles(shots).size();
        Type(keys);
        ASSERT_TRUE(WaitFor([&] { return ShotFiles(shots).size() > before; })) << "no new screen after " << keys;
    }
    fs::path MacroPath() const { return menu.Dir() / "MACRO001.MAC"; }
    int SavedMacroMode() const {
        const std::string inf = menu.Settings();
        return inf.size() > MacroModeOffset ? static_cast<unsigned char>(inf[MacroModeOffset]) : -1;
    }

    MenuInstall menu;
    XvfbServer server;
    std::thread running;
    RunResult result;
};

TEST_F(RecordMacroSession, RecordedInTheWindowAcrossARestartAndPlayedBack) {
    // MODIFY, Add, Macro Icon, its title, Record: the rest of this file is never read, since the
    // recording takes the macro file's place.
    Macro start;
    start.Key(AltM).Key(AltA).Key(AltM).Keys("Rec").Key(AltC);
    WriteFile(menu.Dir() / "START.MAC", start.Text());
    const fs::path shots = menu.Root() / "shots1";
    StartWindowed({"/CC:\\ZK\\START.MAC"}, shots);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(MacroPath()); })) << "Record did not create the macro file";
    EXPECT_EQ(fs::file_size(MacroPath()), 0u);
    // The new icon is placed where it was centred: the Add command is over, so the recording
    // starts, the menu is saved and the command bar is back in browse mode.
    Type("Return");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(menu.Dir() / "MENU.TXT").find("\r\nRec\r\n") != std::string::npos; }))
        << "the menu was not saved when the recording started";
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<fs::path> files = ShotFiles(shots);
        Picture last;
        return !files.empty() && ReadPicture(files.back(), last) && MacroBannerWidth(last) == RecordingBannerWidth;
    })) << "the recording's banner did not come";
    EXPECT_EQ(fs::file_size(MacroPath()), 0u) << "nothing of the Add command is recorded";
    // Exit, and yes: recorded, and the menu ends with the recording still on.
    TypeAndAwaitScreen("alt+x", shots);
    Type("Return");
    RunResult first = Finish();
    ASSERT_EQ(first.Status, 0) << first.Output;
    EXPECT_EQ(SavedMacroMode(), 3) << "the recording is kept for the next start";
    const std::string recorded = ReadFile(MacroPath());
    EXPECT_EQ(KeysOf(recorded), (std::vector<int>{AltX, Enter})) << recorded;

    SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_EQ(saved.Items.size(), 2u);
    EXPECT_EQ(saved.Items[1].Title, "Rec");
    EXPECT_EQ(saved.Items[1].Target, "C:\\ZK\\MACRO001.MAC");
    EXPECT_EQ(saved.Items[1].Key, 'B');

    // The run's screens: the macro plays the editor, then the last screen (Exit asked) shows the
    // recording.
    std::vector<int> widths;
    for (const Picture& p : ScreenshotsIn(shots)) widths.push_back(MacroBannerWidth(p));
    ASSERT_GE(widths.size(), 2u);
    EXPECT_EQ(widths.front(), PlayingBannerWidth);
    EXPECT_EQ(widths.back(), RecordingBannerWidth);

    // The next start goes on recording; F10 ends it and is not written; Exit is no longer recorded.
    const fs::path shots2 = menu.Root() / "shots2";
    StartWindowed({}, shots2);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<fs::path> files = ShotFiles(shots2);
        Picture last;
        return !files.empty() && ReadPicture(files.back(), last) && MacroBannerWidth(last) == RecordingBannerWidth;
    })) << "the menu did not start waiting for input, recording";
    const std::size_t before = ShotFiles(shots2).size();
    Type("F10");
    // The recording's banner leaves the status line: a new screen without it.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<fs::path> files = ShotFiles(shots2);
        Picture last;
        return files.size() > before && ReadPicture(files.back(), last) && MacroBannerWidth(last) == 0;
    })) << "F10 did not end the recording on the screen";
    TypeAndAwaitScreen("alt+x", shots2);
    Type("Return");
    RunResult second = Finish();
    ASSERT_EQ(second.Status, 0) << second.Output;
    EXPECT_EQ(SavedMacroMode(), 0);
    EXPECT_EQ(ReadFile(MacroPath()), recorded) << "F10 and what follows it are not recorded";

    // The Macro icon plays the recording: its Exit and yes end the menu.
    fs::remove(menu.Dir() / "ZK_APP.BAT");
    Macro play;
    play.Keys("B").Enter();  // the new item, and yes to "Activate this Item?"
    WriteFile(menu.Dir() / "PLAY.MAC", play.Text());
    RunResult third = menu.Run("zk_prog", {"/CC:\\ZK\\PLAY.MAC"});
    ASSERT_EQ(third.Status, 0) << third.Output;
    EXPECT_EQ(third.Output.find("no input left"), std::string::npos) << third.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the recorded Exit did not end the menu";
}

}  // namespace
