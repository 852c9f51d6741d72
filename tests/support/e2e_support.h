// End-to-end runs of the real programs: a private copy of the staged menu in a temp folder mapped
// as drive C:, macro files written from key and mouse events, and the start batch or the menu
// program run headless with a time limit.
#pragma once

#include "platform/graphics/planar_image.h"
#include "tests/support/picture.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// Polls done every 50 ms until it holds, for up to the given seconds; its last answer.
template <typename Done>
bool WaitFor(Done done, int seconds = 20) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Lines of a macro file: one event per line as nine integers (kind, target, buttons, key, x, y,
// shift, ctrl, time). All events carry the same time, so playback does not wait between them.
class Macro {
public:
    Macro& Key(int code) { return Line(32, 0, 0, code, 320, 240); }
    Macro& Keys(const std::string& text) {
        for (char c : text) Key(static_cast<unsigned char>(c));
        return *this;
    }
    Macro& Enter() { return Key(13); }
    Macro& Esc() { return Key(27); }
    Macro& PgDn() { return Key(209); }
    Macro& PgUp() { return Key(201); }
    Macro& AltX() { return Key(173); }
    Macro& Press(int x, int y) { return Line(2, 0, 1, 0, x, y); }
    Macro& Release(int x, int y) { return Line(4, 0, 0, 0, x, y); }
    Macro& Command(int target, int x, int y) { return Line(128, target, 1, 0, x, y); }
    Macro& Line(int kind, int target, int buttons, int key, int x, int y) {
        text_ += std::to_string(kind) + " " + std::to_string(target) + " " + std::to_string(buttons) + " " +
                 std::to_string(key) + " " + std::to_string(x) + " " + std::to_string(y) + " 0 0 1570131968\r\n";
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The screenshots a run wrote into a folder (ZK_SCREENSHOT_DIR), in the order they were taken.
inline std::vector<Picture> ScreenshotsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Picture> out;
    for (const fs::path& f : files) {
        Picture p;
        EXPECT_TRUE(ReadPicture(f, p)) << p.Error;
        out.push_back(p);
    }
    return out;
}

// The colour 0..15 of pixel (x, y) of record k of a colour icon file's contents: of its picture
// (image 0) or its mask (image 1).
inline unsigned IconRecordPixel(const std::string& file, int k, int image, int x, int y) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(file.data()) + k * 2 * planar::IconImageBytes;
    return planar::IconPixel(record + image * planar::IconImageBytes, 4, x, y);
}

// The records of the staged colour icon file: the stock icons an install starts with.
inline int StockIconCount() {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(ZK_STAGE_DIR) / "ZK_COLOR.DEF", ec);
    return ec ? 0 : static_cast<int>(size / 1032);
}

// A menu of one page, "Home", with one Software item: Chess on speed key A at (100, 100).
inline std::string ChessMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 65 0 100 100 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n";
}

struct RunResult {
    int Status = -1;     // exit status, or 128 + signal; 124 when the time limit ended it
    std::string Output;  // standard output and error
};

// A menu installed in a temp folder: the staged files copied to C:\ZK, drive C: mapped onto the
// folder's root.
class MenuInstall {
public:
    MenuInstall() {
        std::string pattern = zk_test::TempRoot() + "/zk_e2e_XXXXXX";
        root_ = mkdtemp(pattern.data());
        fs::create_directories(Dir());
        for (const auto& entry : fs::directory_iterator(ZK_STAGE_DIR)) {
            std::string name = entry.path().filename().string();
            if (name == "ZK.INF" || name == "ZK_APP.BAT") continue;  // run state of the build's own runs
            if (entry.is_regular_file()) fs::copy(entry.path(), Dir() / name);
        }
    }
    ~MenuInstall() {
        if (std::getenv("ZK_E2E_KEEP") == nullptr) fs::remove_all(root_);
    }
    bool Ready() const { return fs::exists(Dir() / "zk_prog") && fs::exists(Dir() / "zk"); }
    fs::path Root() const { return root_; }
    fs::path Dir() const { return root_ / "ZK"; }  // C:\ZK

    // Runs a program of the install (zk or zk_prog) headless, from the program folder, with the
    // drive mapping, the extra environment, the text as standard input and a time limit.
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}, const std::string& input = "", int seconds = 60) {
        fs::path in = root_ / "stdin.txt", out = root_ / "output.txt";
        WriteFile(in, input);
        // The user's folders are the install's own; no display is named unless the test names one,
        // so the start batch never opens a terminal window on the desktop of whoever runs the tests.
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "tmp");
        const std::string home = (root_ / "home").string();
        std::string cmd =
            "cd '" + Dir().string() +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TERMINAL ZK_VIDEO=headless 'ZK_DRIVES=C=" + root_.string() +
            ";D=/' 'HOME=" + home + "' 'XDG_CONFIG_HOME=" + home + "/.config' 'XDG_STATE_HOME=" + home +
            "/.local/state' 'XDG_DATA_HOME=" + home + "/.local/share' 'XDG_CACHE_HOME=" + home +
            "/.cache' 'TMPDIR=" + (root_ / "tmp").string() + "'";
        for (const std::string& e : env) cmd += " '" + e + "'";
        cmd += " " + Wrapper + " timeout " + std::to_string(seconds) + " ./" + program;
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " < '" + in.string() + "' > '" + out.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        RunResult r;
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.Output = ReadFile(out);
        return r;
    }

    // Put before the program's command line. setsid: no controlling terminal, so that no child
    // reads or takes over the terminal the tests were started from (an interactive shell would).
    std::string Wrapper = "setsid -w";

    // The settings record the menu left behind.
    std::string Settings() const { return ReadFile(Dir() / "ZK.INF"); }

private:
    fs::path root_;
};

}  // namespace e2e
