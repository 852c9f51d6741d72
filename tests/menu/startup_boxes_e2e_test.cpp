// The boxes of the start-up, headless: the missing overlay, an icon file that cannot be opened,
// the empty menu and the report of a failed launch. They never take a macro's events (the early
// exits wait for the user and save nothing; the offer and the report wait for the macro to end);
// the missing overlay's box can be read although the colours of a fresh start come from the
// overlay.
#include "tests/support/e2e_support.h"
#include "tests/support/picture.h"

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

// Whether a screenshot shows a message box (its light grey interior in the middle of the work
// area) and the red "RUNNING MACRO" banner on the status line.
bool ShowsABox(const Picture& p) {
    int grey = 0;
    for (int y = 200; y < 260; ++y)
        for (int x = 250; x < 390; ++x) grey += p.At(x, y) == Colour(0xAAAAAA);
    return grey > 4000;
}
bool ShowsMacroBanner(const Picture& p) {
    int red = 0;
    for (int x = 0; x < p.Width; ++x)
        red += p.At(x, p.Height - 10) == Colour(0xFF5555) || p.At(x, p.Height - 10) == Colour(0xAA0000);
    return red > 50;
}

TEST_F(StartupBoxes, EarlyExitsSaveNothingAndNoBoxTakesTheMacrosEvents) {
    enum Damage { NoOverlay, NoIconFile, EmptyMenu };
    struct Case {
        const char* Name;
        Damage What;
        bool Macro;
        bool Saves;
    };
    for (const Case c :
         {Case{"overlay, no macro", NoOverlay, false, false}, Case{"overlay, macro", NoOverlay, true, false},
          Case{"icon file, no macro", NoIconFile, false, false}, Case{"icon file, macro", NoIconFile, true, false},
          Case{"empty menu, no macro", EmptyMenu, false, false}, Case{"empty menu, macro", EmptyMenu, true, true}}) {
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
        // Exit and Yes, after an Enter for the early exits' boxes, which must not take it: they
        // wait for the user, and headless nobody comes. The empty menu's offer waits for the
        // macro to end, and the macro leaves the menu before.
        Macro m;
        if (c.What != EmptyMenu) m.Enter();
        m.Key(AltX).Enter();
        std::vector<std::string> args;
        if (c.Macro) {
            WriteFile(install.Dir() / "TEST.MAC", m.Text());
            args.push_back("/CC:\\ZK\\TEST.MAC");
        }
        RunResult r = install.Run("zk_prog", args);
        ASSERT_EQ(r.Status, 0) << r.Output;
        EXPECT_EQ(fs::exists(install.Dir() / "ZK.INF"), c.Saves);
        EXPECT_EQ(r.Output.find("no input left") != std::string::npos, !c.Saves) << r.Output;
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

// The two reproducers of a user's afternoon: a resumed macro after a failed launch, and a macro
// that starts with Enter on an empty menu.
TEST_F(StartupBoxes, TheLaunchReportWaitsForTheResumedMacroToEnd) {
    // Three pages of an item each; item A names a program that does not exist.
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n3\r\nOne\r\nTwo\r\nThree\r\n"
              "1 4 65 1 100 100 40 46 0 0 0\r\nAbsent\r\nC:\\\r\nC:\\NOSUCH\\PROGRAM\r\n\r\n"
              "2 4 66 1 100 100 40 46 0 0 0\r\nTwo\r\nC:\\\r\nTWO\r\n\r\n"
              "3 4 67 1 100 100 40 46 0 0 0\r\nThree\r\nC:\\\r\nTHREE\r\n\r\n");
    Macro m;
    m.Key('A').Enter().PgDn().PgDn();
    WriteFile(menu.Dir() / "T.MAC", m.Text());
    const fs::path frames = menu.Root() / "frames", shot = menu.Root() / "last.png";
    fs::create_directories(frames);
    RunResult r =
        menu.Run("zk", {"/CT.MAC"}, {"ZK_SCREENSHOT=" + shot.string(), "ZK_SCREENSHOT_DIR=" + frames.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Both PgDn reached the menu (page 3) and the macro ended: ZK.INF was saved with no macro to
    // resume, so the next start plays nothing again.
    const std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u) << r.Output;
    EXPECT_EQ(static_cast<unsigned char>(inf[40]), 3) << "the page";
    EXPECT_EQ(inf[44], 0) << "the macro mode";
    // The report was shown once the macro had ended, without the macro's banner.
    Picture last;
    ASSERT_TRUE(ReadPicture(shot, last)) << last.Error;
    EXPECT_TRUE(ShowsABox(last));
    EXPECT_FALSE(ShowsMacroBanner(last));
    // While the macro ran, only its own question ("Activate this Item?", answered by its Enter)
    // was a box on the screen.
    int boxesWhileMacro = 0;
    for (const Picture& p : ScreenshotsIn(frames)) boxesWhileMacro += ShowsABox(p) && ShowsMacroBanner(p);
    EXPECT_EQ(boxesWhileMacro, 1);
    EXPECT_FALSE(fs::exists(menu.Dir() / "ZK_APP.ERR"));
    RunResult again = menu.Run("zk_prog", {"/X"});
    EXPECT_EQ(static_cast<unsigned char>(menu.Settings()[40]), 3) << again.Output;
}

TEST_F(StartupBoxes, TheEmptyMenuOfferWaitsForTheMacroToEnd) {
    struct Case {
        const char* Name;
        Macro M;
        bool Leaves;
    };
    Case cases[] = {{"Enter", Macro().Enter(), false}, {"Alt+X, Enter", Macro().Key(AltX).Enter(), true}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MenuInstall install;
        fs::remove(install.Dir() / "MENU.TXT");
        WriteFile(install.Dir() / "T.MAC", c.M.Text());
        const fs::path shot = install.Root() / "last.png";
        RunResult r = install.Run("zk_prog", {"/CT.MAC"}, {"ZK_SCREENSHOT=" + shot.string()});
        ASSERT_EQ(r.Status, 0) << r.Output;
        // Nobody asked for a menu: none was built.
        EXPECT_FALSE(fs::exists(install.Dir() / "MENU.TXT")) << r.Output;
        EXPECT_TRUE(fs::exists(install.Dir() / "ZK.INF"));
        Picture last;
        ASSERT_TRUE(ReadPicture(shot, last)) << last.Error;
        if (c.Leaves) {
            // Alt+X reached the menu (the offer did not take it) and left it.
            EXPECT_EQ(ReadFile(install.Dir() / "ZK_APP.BAT"), "CD \\\r\n");
        } else {
            // The offer came once the macro had ended, and waits for the user.
            EXPECT_NE(r.Output.find("no input left"), std::string::npos) << r.Output;
            EXPECT_TRUE(ShowsABox(last));
            EXPECT_FALSE(ShowsMacroBanner(last));
        }
    }
}

}  // namespace
