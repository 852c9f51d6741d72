// The real SDL window under a private Xvfb server; skipped where Xvfb is not installed.
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "platform/display/speaker.h"
#include "platform/display/window_state.h"
#include "platform/mouse/mouse.h"
#include "tests/support/test_scratch.h"

#include "tests/support/xvfb_server.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Call {
    std::uint16_t Mask, Buttons;
    std::int16_t X, Y;
};
std::vector<Call> calls;
void Record(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
    calls.push_back(Call{mask, buttons, x, y});
}

// Finds the display's window from outside by trying the SDL ids 1 to 15 and taking the first that
// exists. This relies on the process having one window at a time; null means that none of those
// ids is in use.
SDL_Window* OurWindow() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// Queues a key press without a matching release. The modifiers travel inside the event, so a test
// can claim Alt or Shift without pressing that key first.
void PushKey(SDL_Scancode key, std::uint16_t mods) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

FrameBuffer Screen640x480() {
    FrameBuffer fb;
    fb.Width = 640;
    fb.Height = 480;
    fb.Colors = 16;
    fb.Pixels.assign(640 * 480, 1);
    return fb;
}

// A private X server for one test, with the display's state file in a scratch folder.
class DisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
        if (!server_.Start()) GTEST_SKIP() << "Xvfb did not start";
        scratch_ = zk_test::MakeTempDir("zk_window_");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "ZK_VIDEO", "SDL_AUDIODRIVER", "XDG_STATE_HOME"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("DISPLAY", server_.Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("ZK_VIDEO");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_STATE_HOME", scratch_.c_str(), 1);
    }
    void TearDown() override {
        DisplayClose();
        MouseDriverSetHandler(0, nullptr);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }
    std::string StateFile() const { return scratch_ + "/iconara/window"; }
    // Opens the window on fb_ and lets its first events (focus, exposure) pass; null when it failed.
    SDL_Window* OpenSettled() {
        if (!DisplayOpen(fb_)) return nullptr;
        SDL_Window* window = OurWindow();
        for (int i = 0; i < 5; ++i) DisplayPump(20);
        return window;
    }

    XvfbServer server_;
    FrameBuffer fb_ = Screen640x480();
    std::string scratch_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Pumps until the driver's queue is empty (one event is handed over per pass).
void PumpAll() {
    // The first pass is unconditional: until the display has looked at SDL's queue, the driver's
    // own count says nothing about the events just pushed. The limit of 100 passes keeps a stuck
    // queue from hanging the test.
    DisplayPump(0);
    for (int i = 0; i < 100 && MouseDriverQueuedCount() > 0; ++i) DisplayPump(0);
}

// The coordinates are window pixels, so callers multiply screen positions by the window's scale.
// The state field is derived from the type to keep the two in agreement.
void PushButton(SDL_Window* window, Uint32 type, Uint8 button, int x, int y) {
    SDL_Event b{};
    b.type = type;
    b.button.windowID = SDL_GetWindowID(window);
    b.button.button = button;
    b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    b.button.x = x;
    b.button.y = y;
    SDL_PushEvent(&b);
}

TEST_F(DisplayWindow, KeysMouseAndCloseUnderXvfb) {
    ASSERT_TRUE(DisplayOpen(fb_));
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
    MouseDriverReset();
    for (int i = 0; i < 5; ++i) DisplayPump(10);  // the host pointer brought to the reset position
    calls.clear();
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
    PumpAll();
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
    DisplayClose();  // before the screen it shows goes
}

TEST_F(DisplayWindow, APressAndReleaseInOneBatchAreBothHandedOver) {
    SDL_Window* window = OpenSettled();
    ASSERT_NE(window, nullptr);
    MouseDriverReset();
    for (int i = 0; i < 5; ++i) DisplayPump(10);
    calls.clear();
    // The wheel condition lies outside the five low bits of 31 and has to be asked for separately.
    MouseDriverSetHandler(31 | MouseWheelMoved, Record);
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window, &winW, &winH);
    const int scale = winW / 640;
    // A tap: both events are in the window's queue before the display looks.
    PushButton(window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200 * scale, 100 * scale);
    PushButton(window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200 * scale, 100 * scale);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window);
    wheel.wheel.y = 1;  // away from the user
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    DisplayPump(0);
    ASSERT_EQ(calls.size(), 1u) << "one event a pass, so the program reads the press before the release";
    // The press also moves the pointer away from its reset position, so the mask may carry the
    // move bit as well and is tested for the press bit alone. The release happens on the same
    // spot, so its mask can be compared exactly.
    EXPECT_EQ(calls[0].Mask & MouseLeftPressed, MouseLeftPressed);
    EXPECT_EQ(calls[0].X, 200);
    DisplayPump(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Mask, MouseLeftReleased);
    EXPECT_EQ(calls[1].Buttons, 0);
    DisplayPump(0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].Mask & MouseWheelMoved, MouseWheelMoved);
    // The steps are packed into the buttons argument, and their sign is the reverse of SDL's: y =
    // 1 there becomes -1 here.
    EXPECT_EQ(MouseWheelSteps(calls[2].Buttons), -1);
}

TEST_F(DisplayWindow, F11AndAltEnterSwitchFullscreenAndTheMenuNeverSeesThem) {
    SDL_Window* window = OpenSettled();
    ASSERT_NE(window, nullptr);
    BiosFlushKeys();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    PushKey(SDL_SCANCODE_F11, 0);
    DisplayPump(20);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    // Alt+Enter leaves the fullscreen that F11 entered, which shows that both keys switch the same
    // state.
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    DisplayPump(20);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(BiosKeyPressed());
    PushKey(SDL_SCANCODE_F12, 0);  // the other keys still reach the keyboard buffer
    DisplayPump(0);
    EXPECT_TRUE(BiosKeyPressed());
}

// The frame as the window's surface holds it, against the framebuffer scaled by `scale` into the
// place (ox, oy): every pixel of the screen a scale x scale block of its palette colour.
void ExpectScaledFrame(SDL_Window* window, const FrameBuffer& fb, int scale, int ox, int oy) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    ASSERT_GE(s->w, ox + fb.Width * scale);
    ASSERT_GE(s->h, oy + fb.Height * scale);
    const auto pixel = [&](int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b);
        return (r << 16) | (g << 8) | b;
    };
    for (int y = 0; y < fb.Height; y += 7) {
        for (int x = 0; x < fb.Width; x += 5) {
            const PaletteColor c = EgaPalette()[fb.Pixels[y * fb.Width + x]];
            const int want = (c.R << 16) | (c.G << 8) | c.B;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    ASSERT_EQ(pixel(ox + x * scale + dx, oy + y * scale + dy), want) << x << "," << y;
        }
    }
    for (int y = 0; y < oy; ++y) ASSERT_EQ(pixel(s->w / 2, y), 0) << "black above the screen";
}

// Frames go into the window's own surface, scaled by whole numbers, with no renderer of SDL's and
// so no GL driver loaded into the process; fullscreen doubles the screen, centred.
TEST_F(DisplayWindow, FramesGoToTheWindowSurfaceWithoutAGlStack) {
    for (int i = 0; i < 640 * 480; ++i) fb_.Pixels[i] = static_cast<std::uint8_t>((i % 640 / 8 + i / 640 / 6) % 16);
    SDL_Window* window = OpenSettled();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SDL_GetRenderer(window), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    ExpectScaledFrame(window, fb_, 1, 0, 0);

    PushKey(SDL_SCANCODE_F11, 0);
    for (int i = 0; i < 5; ++i) DisplayPump(20);
    ASSERT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1024);
    ExpectScaledFrame(window, fb_, 2, 0, (1024 - 960) / 2);

    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("libGL"), std::string::npos) << line;
        EXPECT_EQ(line.find("libLLVM"), std::string::npos) << line;
        EXPECT_EQ(line.find("_dri.so"), std::string::npos) << line;
    }
}

TEST_F(DisplayWindow, TheWindowComesBackWhereItWasLeft) {
    SDL_Window* window = OpenSettled();
    ASSERT_NE(window, nullptr);
    // 700 by 560 is neither 4:3 nor a multiple of 640, so it cannot be mistaken for a size the
    // display picked by itself.
    SDL_SetWindowSize(window, 700, 560);
    SDL_SetWindowPosition(window, 37, 41);
    // The X server carries out moves and resizes later than the calls, so the display needs some
    // passes to learn of them before it closes and saves.
    for (int i = 0; i < 10; ++i) DisplayPump(20);
    DisplayClose();
    const WindowPlacement kept = LoadWindowPlacement();
    ASSERT_TRUE(kept.Valid) << "no state file at " << StateFile();
    EXPECT_EQ(kept.Width, 700);
    EXPECT_EQ(kept.Height, 560);
    EXPECT_EQ(kept.X, 37);
    EXPECT_EQ(kept.Y, 41);
    EXPECT_FALSE(kept.Fullscreen);

    // The next run of the menu: same place, same size; fullscreen is kept too, and leaving it
    // gives the window its place back.
    ASSERT_TRUE(DisplayOpen(fb_));
    window = OurWindow();
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 560);
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 41);
    PushKey(SDL_SCANCODE_F11, 0);
    for (int i = 0; i < 5; ++i) DisplayPump(20);
    DisplayClose();
    EXPECT_TRUE(LoadWindowPlacement().Fullscreen);
    // The file keeps the windowed width beside the fullscreen flag, not the width of the whole
    // screen.
    EXPECT_EQ(LoadWindowPlacement().Width, 700);

    ASSERT_TRUE(DisplayOpen(fb_));
    window = OurWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    PushKey(SDL_SCANCODE_F11, 0);
    for (int i = 0; i < 5; ++i) DisplayPump(20);
    // This window was opened fullscreen, so the 700 by 560 it falls back to can only have come
    // from the file.
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 560);
    DisplayClose();

    // A place that is on no screen any more is not used: the window is centred again.
    WindowPlacement away = kept;
    away.X = 90000;
    ASSERT_TRUE(SaveWindowPlacement(away));
    ASSERT_TRUE(DisplayOpen(fb_));
    window = OurWindow();
    SDL_GetWindowPosition(window, &x, &y);
    // The exact centre is not checked, just that the stored 90000 was not used.
    EXPECT_LT(x, 1280);
}

// A beep leaves no audio device open for good: once silent for a while, the pump closes it (its
// thread would wake the process for every buffer), and the next tone opens it again.
TEST_F(DisplayWindow, TheAudioDeviceIsLetGoAfterASilence) {
    ASSERT_TRUE(DisplayOpen(fb_));
    EXPECT_FALSE(SpeakerDeviceOpen()) << "nothing is opened before the first tone";
    Sound(440);
    ASSERT_TRUE(SpeakerDeviceOpen()) << "SDL's dummy audio driver opens";
    Delay(20);
    NoSound();
    Delay(200);
    EXPECT_TRUE(SpeakerDeviceOpen()) << "a pause between two notes keeps it";
    Delay(2100);
    EXPECT_FALSE(SpeakerDeviceOpen());
    Sound(880);
    EXPECT_TRUE(SpeakerDeviceOpen());
    EXPECT_EQ(SpeakerCurrentHz(), 880);
    NoSound();
}

TEST_F(DisplayWindow, NoSoundDeviceMeansSilenceWithoutComplaints) {
    // With no driver named, SDL looks for a real sound device instead of the silent dummy that
    // SetUp chose.
    unsetenv("SDL_AUDIODRIVER");
    const std::string errors = scratch_ + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    std::FILE* f = std::fopen(errors.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The descriptor itself is redirected, not just the C++ stream, so text that a library writes
    // straight to descriptor 2 is caught as well.
    dup2(fileno(f), STDERR_FILENO);
    // The result is kept and asserted later: an assertion here would return with standard error
    // still pointing at the file.
    const bool opened = DisplayOpen(fb_);
    Sound(440);
    Delay(30);
    NoSound();
    DisplayClose();
    // Buffered text must be pushed out before the descriptor is switched back, or it would miss
    // the file being checked.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(f);
    ASSERT_TRUE(opened);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "") << "the sound libraries wrote to standard error";
}

}  // namespace
