// Find as you type in the real menu program, headless: F3, a few letters and Enter start an item
// of another page as its speed key would, and the find list is seen on the screen.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int KeyF3 = 189;

// Chess on page 1, a calendar and a clock on page 3, a calculator on page 5, which has a password.
std::string ThreePageMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "5\r\n"
           "Home\r\nUntitled\r\nTools\r\nUntitled\r\nSecret\xFFQRS\r\n"
           "1 4 65 0 100 100 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n"
           "3 4 65 0 100 100 60 46 0 1 0\r\nCalendar\r\nC:\\\r\nCAL -3\r\n\r\n"
           "3 4 66 0 200 100 60 46 0 1 0\r\nClock\r\nC:\\\r\nXCLOCK\r\n\r\n"
           "5 4 65 0 100 100 60 46 0 1 0\r\nCalculator\r\nC:\\\r\nBC\r\n\r\n";
}

// The longest run of black pixels of a row in the work area.
int LongestBlackRun(const Picture& p) {
    int best = 0;
    for (int y = 60; y < 440; y += 2) {
        int run = 0;
        for (int x = 0; x < p.Width; ++x) {
            run = p.At(x, y) == Colour(0x000000) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

TEST(FindAsYouType, LettersAndEnterStartAnItemOfAnotherPage) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    WriteFile(menu.Dir() / "MENU.TXT", ThreePageMenu());
    fs::create_directories(menu.Root() / "GAMES");
    const fs::path shots = menu.Root() / "shots";
    fs::create_directories(shots);
    Macro m;
    m.Key(KeyF3).Keys("cal");  // Calendar; the calculator's page has a password of its own
    m.Enter();                 // started at once: the first of the list
    m.Enter();                 // "Activate this Item?" yes
    WriteFile(menu.Dir() / "RUN.MAC", m.Text());
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\RUN.MAC"}, {"ZK_SCREENSHOT_DIR=" + shots.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string batch = ReadFile(menu.Dir() / "ZK_APP.BAT");
    EXPECT_NE(batch.find("/C CAL -3\r\n"), std::string::npos) << batch;
    // A screenshot shows the list with the chosen row: a black bar across the dialog.
    bool sawList = false;
    for (const Picture& p : ScreenshotsIn(shots)) sawList = sawList || LongestBlackRun(p) > 400;
    EXPECT_TRUE(sawList) << "no screenshot shows the find list with a chosen row";
}

TEST(FindAsYouType, EscClosesAndNothingStarts) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    WriteFile(menu.Dir() / "MENU.TXT", ThreePageMenu());
    Macro m;
    m.Key(KeyF3).Keys("clo").Esc();
    m.AltX().Enter();
    WriteFile(menu.Dir() / "RUN.MAC", m.Text());
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\RUN.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "Esc closed the list, Alt+X left the menu";
}

}  // namespace
