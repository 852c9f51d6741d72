// A headless VGA screen for the drawing, bar, dialog and work-area tests: 640x480 in 16 colours,
// the layout computed, the mouse driver reset with the program's handler installed, a fixed
// clock, a known colour scheme, and a recorder of speaker tones. Input is scripted: the steps
// queued with Key/Press/Move reach the program one by one while the event reader waits, as a
// user's keys and clicks would.
#pragma once

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "lists/dir_lists.h"
#include "lists/help_file.h"
#include "lists/list_box.h"
#include "menu/heap.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "platform/graphics/graph.h"
#include "platform/mouse/mouse.h"
#include "screen/clock.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace screen_test {

struct Step {
    bool IsKey = true;
    std::uint16_t Entry = 0;  // BIOS key entry: (scan << 8) | character
    std::uint8_t Shift = 0;   // shift-state byte while the step is read
    std::uint16_t Mask = 0, Buttons = 0;
    int X = 0, Y = 0;
};

inline std::deque<Step> Script;
inline std::vector<int> Tones;  // every Sound / NoSound (0) call
inline int DryPolls = 0;

inline void RecordTone(int hz) { Tones.push_back(hz); }

// The pump of the test: while the reader waits and holds no event, hands over the next step. A script that
// runs dry while the program still waits is a test fault: it stops the run instead of hanging.
inline void ScriptPump(int) {
    static bool inside = false;
    if (!WaitingForInput() || inside) return;
    // One step at a time: the next comes once the reader has taken the last one.
    inside = true;
    const bool pending = MouseEventMask != 0 || BiosKeyPressed();
    inside = false;
    if (pending) return;
    if (Script.empty()) {
        if (++DryPolls > 400) {
            std::fprintf(stderr, "test script ran dry while the program waits for input\n");
            std::abort();
        }
        return;
    }
    DryPolls = 0;
    Step s = Script.front();
    Script.pop_front();
    BiosSetShiftState(s.Shift);
    if (s.IsKey)
        BiosPushKey(s.Entry);
    else
        MouseDriverEvent(s.Mask, s.Buttons, s.X, s.Y);
}

inline void Key(std::uint8_t ch, std::uint8_t shift = 0) { Script.push_back({true, ch, shift, 0, 0, 0, 0}); }
inline void Extended(std::uint8_t scan, std::uint8_t shift = 0) {
    Script.push_back({true, static_cast<std::uint16_t>(scan << 8), shift, 0, 0, 0, 0});
}
inline void Keys(std::string_view text) {
    for (char c : text) Key(static_cast<std::uint8_t>(c));
}
inline void Mouse(std::uint16_t mask, std::uint16_t buttons, int x, int y, std::uint8_t shift = 0) {
    Script.push_back({false, 0, shift, mask, buttons, x, y});
}
inline void Press(int x, int y) { Mouse(MouseLeftPressed, MouseLeftButton, x, y); }

inline void SetDefaultScheme() {
    const std::uint8_t scheme[ColorElementCount] = {
        Cyan,  Black,     Blue,  White, LightGray, Black, LightGray, Black, LightGray, LightGray,
        Blue,  Black,     White, Black, Blue,      White, White,     Black, LightGray, White,
        Black, LightGray, Blue,  White, Blue,      White, LightGray, Blue,  White,     White,
        Blue,  LightGray, Blue,  White, White,     Black, LightGray};
    for (int i = 0; i < ColorElementCount; ++i) Settings.ColorScheme[i] = scheme[i];
}

}  // namespace screen_test

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Open(VGA, VGAHi); }
    void TearDown() override {
        screen_test::Script.clear();
        SetPumpHook(nullptr);
        SetSpeakerHook(nullptr);
        ClearClockOverride();
        BiosFlushKeys();
        BiosSetShiftState(0);
        ResetMacroState();
        InitListBoxes();  // frees whatever a test left open
        CloseGraph();
        setenv("ZK_VIDEO", "headless", 1);
    }

    // windowed: a real display on SDL's dummy video driver, for what only a window does.
    void Open(int driver, int mode, bool windowed = false) {
        if (windowed) {
            unsetenv("ZK_VIDEO");
            setenv("DISPLAY", ":zk-test", 0);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        } else {
            setenv("ZK_VIDEO", "headless", 1);
        }
        int d = driver, m = mode;
        InitGraph(d, m, "");
        ASSERT_EQ(GraphResult(), grOk);
        SetTextJustify(LeftText, CenterText);
        ComputeScreenLayout();
        MouseReset();
        MouseSetHandler(31, MouseEventHandler);
        MouseLimitX(0, MaxX);
        MouseLimitY(0, MaxY);
        ResetStartupState();
        ColorDisplay = GetMaxColor() >= 15 ? 1 : 0;
        ResetSettings();
        screen_test::SetDefaultScheme();
        Settings.ThreeDStyle = 1;
        Settings.SoundEnabled = 1;
        Settings.ScreenSaverMinutes = 0;
        CurrentPage = 1;
        ResetMacroState();
        ResetInputState();
        ResetDialogState();
        ResetMainScreen();
        ResetClock();
        ResetHelpFile();
        ResetDirLists();
        ResetHeap();
        InitListBoxes();
        SetClockOverride({1993, 1, 4, 1}, {10, 37, 25, 0}, false);
        screen_test::Script.clear();
        screen_test::Tones.clear();
        screen_test::DryPolls = 0;
        SetPumpHook(screen_test::ScriptPump);
        SetSpeakerHook(screen_test::RecordTone);
    }

    static const FrameBuffer& Fb() { return ActiveFrameBuffer(); }
    static int Pixel(int x, int y) { return Fb().Pixels[static_cast<std::size_t>(y) * Fb().Width + x]; }
    static std::vector<std::uint8_t> Snapshot() { return Fb().Pixels; }
    // Pixels of colour c inside the inclusive rectangle.
    static int CountColor(int x1, int y1, int x2, int y2, int c) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == c;
        return n;
    }
    static void Shot(const std::string& name) { WritePng(Fb(), zk_test::ShotPath(name)); }
    static bool ScriptDone() { return screen_test::Script.empty(); }
};
