// Closing the window asks the program to leave as its Exit command does.
#include "dialogs/input.h"

#include "tests/support/screen_fixture.h"

#include <SDL2/SDL.h>

using namespace screen_test;

namespace {
bool CloseNow = false;
// The window's events go through the display; the test adds a close request or a key.
void WindowPump(int) {
    if (CloseNow) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        CloseNow = false;
    }
    DisplayPump(0);
    ScriptPump(0);
}
}  // namespace

class CloseRequestTest : public ScreenTest {
protected:
    void SetUp() override {
        Open(VGA, VGAHi, true);
        ASSERT_TRUE(DisplayIsOpen());
        ASSERT_FALSE(DisplayIsHeadless());
        SetPumpHook(WindowPump);
        ResetPages();
        BuildCommandBar(BarMain, "");
        DialogShown = false;
    }
    std::uint8_t Read() {
        std::uint8_t target = 0;
        std::uint8_t kind = ReadInputEvent(false, target);
        target_ = target;
        return kind;
    }
    std::uint8_t target_ = 0;
};

TEST_F(CloseRequestTest, OnTheMainBarItIsTheExitCommand) {
    CloseNow = true;
    EXPECT_EQ(Read(), EvCommand);
    EXPECT_EQ(target_, 9);
    EXPECT_FALSE(DisplayCloseRequested()) << "answered once";
    Key('a');
    EXPECT_EQ(Read(), EvKey);
    // A hidden Exit button keeps its number: the command still leaves (with its checks).
    Settings.HideExit = 1;
    BuildCommandBar(BarMain, "");
    CloseNow = true;
    EXPECT_EQ(Read(), EvCommand);
    EXPECT_EQ(target_, 9);
}

TEST_F(CloseRequestTest, ADialogIsAnsweredFirstAndOtherBarsAreLeftWithDone) {
    DialogShown = true;
    CloseNow = true;
    Key(13);
    EXPECT_EQ(Read(), EvKey) << "the dialog gets its answer";
    EXPECT_TRUE(DisplayCloseRequested());
    DialogShown = false;
    BuildCommandBar(BarModify, "");
    EXPECT_EQ(Read(), EvCommand);
    EXPECT_EQ(target_, 9) << "Done of the MODIFY bar";
    Key('x');
    EXPECT_EQ(Read(), EvKey) << "Done is pressed once";
    BuildCommandBar(BarMain, "");
    EXPECT_EQ(Read(), EvCommand);
    EXPECT_EQ(target_, 9) << "then Exit";
    EXPECT_FALSE(DisplayCloseRequested());
}
