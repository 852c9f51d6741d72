// The menu on the two-colour screens, with the settings a fresh start gives there and with the
// settings made on a colour screen: every text and icon is seen black on white or white on black.
#include "tests/support/e2e_support.h"

namespace {

using namespace e2e;

constexpr Colour Black(0x000000), White(0xFFFFFF);
constexpr int AltM = 128 + 50, AltA = 128 + 30, AltX = 128 + 45;

struct Area {
    int x1, y1, x2, y2;
};

int Count(const Picture& p, const Area& a, Colour c) {
    int n = 0;
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x) n += p.At(x, y) == c;
    return n;
}

// Both colours drawn in the area: something stands out of its ground there.
void ExpectSeen(const Picture& p, const Area& a, int least, const std::string& what) {
    EXPECT_GE(Count(p, a, Black), least) << what;
    EXPECT_GE(Count(p, a, White), least) << what;
}

class TwoColourSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    }
    // Plays the keys with the settings given ("" for a fresh start), returns the last screen.
    Picture Run(const std::string& mode, const std::string& inf, std::initializer_list<int> keys) {
        fs::remove(menu.Dir() / "ZK.INF");
        if (!inf.empty()) WriteFile(menu.Dir() / "ZK.INF", inf);
        Macro m;
        for (int k : keys) m.Key(k);
        WriteFile(menu.Dir() / "TEST.MAC", m.Text());
        const fs::path shot = menu.Root() / "last.png";
        fs::remove(shot);
        RunResult r = menu.Run("zk_prog", {mode, "/CC:\\ZK\\TEST.MAC"}, {"ZK_SCREENSHOT=" + shot.string()});
        EXPECT_EQ(r.Status, 0) << r.Output;
        Picture p;
        EXPECT_TRUE(ReadPicture(shot, p)) << p.Error;
        return p;
    }
    MenuInstall menu;
};

TEST_F(TwoColourSession, ModifyModeButtonsDialogsAndAColourSchemeStayReadable) {
    // Settings made on a colour screen.
    ASSERT_FALSE(Run("/G9.2", "", {AltX, 13}).Rgb.empty());
    const std::string colourInf = menu.Settings();
    ASSERT_EQ(colourInf.size(), 479u);

    struct Mode {
        const char* Switch;
        int Width, Height;
    };
    for (const Mode m :
         {Mode{"/G1.4", 640, 200}, Mode{"/G5.3", 640, 350}, Mode{"/G7.0", 720, 348}, Mode{"/G8.5", 640, 400}}) {
        for (const bool fresh : {true, false}) {
            const std::string where = std::string(m.Switch) + (fresh ? " fresh" : " with colour settings");
            SCOPED_TRACE(where);
            const int workY = 42, workHeight = m.Height - 1 - 44 - 20, workWidth = m.Width - 1;

            // MODIFY mode: the title, the command buttons, every icon and label of the first page.
            const Picture modify = Run(m.Switch, fresh ? "" : colourInf, {AltM});
            ASSERT_EQ(modify.Width, m.Width);
            ASSERT_EQ(modify.Height, m.Height);
            ExpectSeen(modify, {m.Width / 2 - 60, 2, m.Width / 2 + 60, 17}, 40, "title");
            // "Add", the first button: its 3-D label is white on a black face.
            EXPECT_EQ(modify.At(12, 25), Black) << "face of Add";
            EXPECT_GE(Count(modify, {10, 24, 40, 36}, White), 20) << "label of Add";
            for (int cy : {workY + 7 + 15, workY + 79 + 15})
                for (int cx : {80, 240, 400, 560}) {
                    const std::string at = " at " + std::to_string(cx) + "," + std::to_string(cy);
                    ExpectSeen(modify, {cx - 15, cy - 15, cx + 16, cy + 16}, 60, "icon" + at);
                    ExpectSeen(modify, {cx - 20, cy + 18, cx + 20, cy + 28}, 15, "label" + at);
                }

            // The "Add what?" dialog over it: its buttons' labels on black faces, its heading.
            const Picture dialog = Run(m.Switch, fresh ? "" : colourInf, {AltM, AltA});
            const int dx = workWidth / 2 - 36 * 8 / 2, dy = workHeight / 2 + workY - 19 * 8 / 2;
            const Area software{dx + 4 * 8 + 2, dy + 5 * 8 + 2, dx + 20 * 8 - 3, dy + 7 * 8 - 3};
            // Pre-selected, it is drawn pressed: black on a white face.
            EXPECT_EQ(dialog.At(software.x1 + 2, software.y1 + 2), White) << "face of Software Icon";
            EXPECT_GE(Count(dialog, software, Black), 30) << "label of Software Icon";
            const Area cancel{dx + 23 * 8 + 2, dy + 11 * 8 + 2, dx + 34 * 8 - 3, dy + 13 * 8 - 3};
            EXPECT_EQ(dialog.At(cancel.x1, cancel.y1), Black) << "face of ESC=Cancel";
            EXPECT_GE(Count(dialog, cancel, White), 30) << "label of ESC=Cancel";
            ExpectSeen(dialog, {dx + 18 * 8 - 40, dy + 2 * 8, dx + 18 * 8 + 40, dy + 3 * 8}, 30, "Add what?");
        }
    }
}

}  // namespace

namespace {

TEST_F(TwoColourSession, TheMessageSymbolIsWhiteOnBlack) {
    // The box of the missing overlay at /G5.3: its "*" is drawn white over a black panel, not
    // as the rim of a shadow on the white dialog.
    fs::remove(menu.Dir() / "ZK_PROG.OVR");
    const fs::path shot = menu.Root() / "box.png";
    RunResult r = menu.Run("zk_prog", {"/G5.3"}, {"ZK_SCREENSHOT=" + shot.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    Picture p;
    ASSERT_TRUE(ReadPicture(shot, p)) << p.Error;
    // "Unable to open OVR file!": 34 cells by 13, centred on the 639 x 285 work area at y 42.
    const int x = 639 / 2 - 34 * 8 / 2, y = 285 / 2 + 42 - 13 * 8 / 2;
    const Area symbol{x + 2 * 8 + 2, y + 2 * 8 + 2, x + 6 * 8 - 2, y + 5 * 8 - 2};
    EXPECT_GE(Count(p, symbol, White), 40) << "the star";
    EXPECT_GE(Count(p, symbol, Black), 300) << "its ground";
}

// A ZK.INF made on a two-colour screen holds colours 0 and 1 (and the 15 of its defaults): it is
// drawn as it was chosen, here a white desk with black labels, not inverted by how light a colour
// would be on a colour screen.
TEST_F(TwoColourSession, ASchemeMadeInTwoColoursIsDrawnAsChosen) {
    ASSERT_FALSE(Run("/G1.4", "", {AltX, 13}).Rgb.empty());
    std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    for (int e = 0; e < 37; ++e) inf[e] = inf[e] == 15 ? 1 : 0;
    inf[0] = 1;  // Menu Background
    inf[1] = 0;  // Icon Text
    const Picture p = Run("/G1.4", inf, {});
    ASSERT_EQ(p.Height, 200);
    const int workY = 42;
    // The desk between the icons is white, the labels under the icons black on it.
    const Area desk{150, workY + 4, 170, workY + 60};
    EXPECT_EQ(Count(p, desk, White), (desk.x2 - desk.x1 + 1) * (desk.y2 - desk.y1 + 1));
    for (int cx : {80, 240}) {
        const Area label{cx - 20, workY + 7 + 15 + 18, cx + 20, workY + 7 + 15 + 28};
        EXPECT_GE(Count(p, label, Black), 15) << "label at " << cx;
        EXPECT_GT(Count(p, label, White), Count(p, label, Black)) << "the label's ground at " << cx;
    }
}

}  // namespace
