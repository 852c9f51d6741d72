// The real SDL window under a private Xvfb server; skipped where Xvfb is not installed.
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "platform/display/speaker.h"
#include "platform/mouse/mouse.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool HaveXvfb() {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

// Starts Xvfb on a free display number, which it reports through -displayfd.
class XvfbServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            dup2(fds[1], 9);
            execlp("Xvfb", "Xvfb", "-displayfd", "9", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Call { std::uint16_t Mask, Buttons; std::int16_t X, Y; };
std::vector<Call> calls;
void Record(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
    calls.push_back(Call{mask, buttons, x, y});
}

SDL_Window* OurWindow() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void PushKey(SDL_Scancode key, std::uint16_t mods) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

TEST(DisplayWindow, KeysMouseAndCloseUnderXvfb) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb did not start";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("ZK_VIDEO");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    FrameBuffer fb;
    fb.Width = 640;
    fb.Height = 480;
    fb.Colors = 16;
    fb.Pixels.assign(640 * 480, 1);
    ASSERT_TRUE(DisplayOpen(fb));
    EXPECT_FALSE(DisplayIsHeadless());
    SDL_Window* window = OurWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Iconara");
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window, &winW, &winH);
    ASSERT_GT(winW, 0);
    EXPECT_EQ(winW % 640, 0);
    EXPECT_EQ(winW * 3, winH * 4);

    for (int i = 0; i < 5; ++i) DisplayPump(20);  // the window's own first events (focus, exposure)
    BiosFlushKeys();
    PushKey(SDL_SCANCODE_X, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, 0);
    PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // only the shift state
    DisplayPump(0);
    EXPECT_EQ(BiosShiftState() & 0x0F, 0x02);
    ASSERT_TRUE(BiosKeyPressed());
    EXPECT_EQ(BiosReadKey(), 45 << 8);
    EXPECT_EQ(BiosReadKey(), 0x1C0D);
    EXPECT_FALSE(BiosKeyPressed());

    // Mouse: window coordinates become screen pixels, the handler gets the conditions.
    calls.clear();
    MouseDriverReset();
    MouseDriverSetHandler(31, Record);
    const int scale = winW / 640;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = 100 * scale + scale / 2;
    e.motion.y = 50 * scale;
    SDL_PushEvent(&e);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.windowID = SDL_GetWindowID(window);
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = SDL_PRESSED;
    b.button.x = 101 * scale;
    b.button.y = 50 * scale;
    SDL_PushEvent(&b);
    MouseDriverShow();
    DisplayPump(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Mask, MouseMoved);
    EXPECT_EQ(calls[0].X, 100);
    EXPECT_EQ(calls[0].Y, 50);
    EXPECT_EQ(calls[1].Mask, MouseMoved | MouseLeftPressed);  // moved one pixel with the press
    EXPECT_EQ(calls[1].Buttons, MouseLeftButton);
    EXPECT_EQ(calls[1].X, 101);
    EXPECT_EQ(MouseDriverButtonPresses(0).Count, 1);

    Sound(440);
    EXPECT_EQ(SpeakerCurrentHz(), 440);
    NoSound();

    EXPECT_FALSE(DisplayCloseRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    DisplayPump(0);
    EXPECT_TRUE(DisplayCloseRequested());
    DisplayClearCloseRequest();
    EXPECT_FALSE(DisplayCloseRequested());
    DisplayClose();

    // A 200-line mode is shown aspect corrected, 4:3.
    FrameBuffer low;
    low.Width = 640;
    low.Height = 200;
    low.Colors = 16;
    low.AspectNum = 12;
    low.AspectDen = 5;
    low.Pixels.assign(640 * 200, 2);
    ASSERT_TRUE(DisplayOpen(low));
    window = OurWindow();
    ASSERT_NE(window, nullptr);
    SDL_GetWindowSize(window, &winW, &winH);
    EXPECT_EQ(winW * 3, winH * 4);
    DisplayClose();
    MouseDriverSetHandler(0, nullptr);
    setenv("ZK_VIDEO", "headless", 1);
    if (savedDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
