// The demo menu on the screens of every height: all of its first page is seen, and its bottom row
// answers a click.
#include "tests/support/e2e_support.h"

namespace {

using namespace e2e;

class DemoSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    }
    MenuInstall menu;
};

// The icon centres of the demo's first page: four columns, two rows, on the placing grid.
constexpr int Columns[] = {80, 240, 400, 560};
constexpr int Rows[] = {64, 136};

TEST_F(DemoSession, EveryIconOfTheFirstPageIsSeenAndTheBottomRowIsClickedInEveryMode) {
    struct Mode {
        const char* Switch;
        int Height;
    };
    for (const Mode m :
         {Mode{"/G9.0", 200}, Mode{"/G1.4", 200}, Mode{"/G3.1", 350}, Mode{"/G7.0", 348}, Mode{"/G9.2", 480}}) {
        SCOPED_TRACE(m.Switch);
        fs::remove(menu.Dir() / "ZK.INF");
        fs::remove(menu.Dir() / "ZK_APP.BAT");
        const fs::path frames = menu.Root() / (std::string("frames") + m.Switch[2] + m.Switch[4]);
        fs::create_directories(frames);
        // A click on "Goodbye", the last icon of the bottom row, and Yes to running it.
        Macro click;
        click.Press(Columns[3], Rows[1]).Release(Columns[3], Rows[1]).Enter();
        WriteFile(menu.Dir() / "TEST.MAC", click.Text());
        RunResult r = menu.Run("zk_prog", {m.Switch, "/CC:\\ZK\\TEST.MAC"}, {"ZK_SCREENSHOT_DIR=" + frames.string()});
        ASSERT_EQ(r.Status, 0) << r.Output;
        EXPECT_NE(ReadFile(menu.Dir() / "ZK_APP.BAT").find("ECHO Goodbye from Iconara."), std::string::npos)
            << "the click on the bottom row did not run its item";

        Picture shot;
        ASSERT_TRUE(ReadPicture(frames / "0001.png", shot)) << shot.Error;
        ASSERT_EQ(shot.Height, m.Height);
        for (int cy : Rows)
            for (int cx : Columns) {
                const Colour desk = shot.At(cx - 40, cy);
                int drawn = 0;
                for (int y = cy - 15; y <= cy + 16; ++y)
                    for (int x = cx - 15; x <= cx + 16; ++x) drawn += shot.At(x, y) != desk;
                EXPECT_GT(drawn, 100) << "no icon at " << cx << "," << cy;
                // Its label below it.
                int label = 0;
                for (int y = cy + 18; y <= cy + 28; ++y)
                    for (int x = cx - 15; x <= cx + 16; ++x) label += shot.At(x, y) != desk;
                EXPECT_GT(label, 10) << "no label under " << cx << "," << cy;
            }
    }
}

}  // namespace
