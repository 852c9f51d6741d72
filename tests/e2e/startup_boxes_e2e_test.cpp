// The boxes of the start-up, headless: the missing overlay, an icon file that cannot be opened and
// the empty menu. A macro answers them; the early exits save nothing; the missing overlay's box
// can be read although the colours of a fresh start come from the overlay.
#include "e2e_support.h"

namespace {

using namespace e2e;

constexpr int AltX = 128 + 45;

class StartupBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    }
    MenuInstall menu;
};

TEST_F(StartupBoxes, EarlyExitsSaveNothingAndAMacroAnswersTheBoxes) {
    enum Damage { NoOverlay, NoIconFile, EmptyMenu };
    struct Case { const char* Name; Damage What; bool Macro; bool Saves; };
    for (const Case c : {Case{"overlay, no macro", NoOverlay, false, false}, Case{"overlay, macro", NoOverlay, true, false},
                         Case{"icon file, no macro", NoIconFile, false, false},
                         Case{"icon file, macro", NoIconFile, true, false},
                         Case{"empty menu, no macro", EmptyMenu, false, false},
                         Case{"empty menu, macro", EmptyMenu, true, true}}) {
        SCOPED_TRACE(c.Name);
        MenuInstall install;
        ASSERT_TRUE(install.Ready());
        switch (c.What) {
            case NoOverlay: fs::remove(install.Dir() / "ZK_PROG.OVR"); break;
            case NoIconFile:
                fs::remove(install.Dir() / "ZK_COLOR.DEF");
                fs::create_directory(install.Dir() / "ZK_COLOR.DEF");  // cannot be opened nor made
                break;
            case EmptyMenu: fs::remove(install.Dir() / "MENU.TXT"); break;
        }
        // Enter for the box; the empty menu's offer to build a menu is declined (Esc); then Exit
        // and Yes.
        Macro m;
        if (c.What == EmptyMenu) m.Esc();
        else m.Enter();
        m.Key(AltX).Enter();
        std::vector<std::string> args;
        if (c.Macro) {
            WriteFile(install.Dir() / "TEST.MAC", m.Text());
            args.push_back("/CC:\\ZK\\TEST.MAC");
        }
        RunResult r = install.Run("zk_prog", args);
        ASSERT_EQ(r.Status, 0) << r.Output;
        EXPECT_EQ(fs::exists(install.Dir() / "ZK.INF"), c.Saves);
        EXPECT_EQ(r.Output.find("no input left") != std::string::npos, !c.Macro) << r.Output;
        if (c.Saves) {
            EXPECT_EQ(ReadFile(install.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the macro did not reach Exit";
        } else {
            EXPECT_FALSE(fs::exists(install.Dir() / "ZK_APP.BAT"));
        }
    }
}

TEST_F(StartupBoxes, TheMissingOverlayIsToldInReadableColours) {
    fs::remove(menu.Dir() / "ZK_PROG.OVR");
    const fs::path shot = menu.Root() / "box.png";
    RunResult r = menu.Run("zk_prog", {}, {"ZK_SCREENSHOT=" + shot.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    Picture p;
    ASSERT_TRUE(ReadPicture(shot, p)) << p.Error;
    // The box of ShowMessage, 34 cells wide and 13 high, centred on the work area: a light grey
    // interior with the black text of the message in it.
    const int width = (24 + 10) * 8, height = 13 * 8, x = 639 / 2 - width / 2, y = 415 / 2 + 42 - height / 2;
    int grey = 0, black = 0;
    for (int yy = y + 2 * 8; yy < y + 5 * 8; ++yy)
        for (int xx = x + 8 * 8; xx < x + width - 8; ++xx) {
            grey += p.At(xx, yy) == Colour(0xAAAAAA);
            black += p.At(xx, yy) == Colour(0x000000);
        }
    EXPECT_GT(grey, 2000) << "the interior";
    EXPECT_GT(black, 150) << "the text";
    // The work area around it is not black either.
    EXPECT_NE(p.At(20, 300), Colour(0x000000));
}

}  // namespace
