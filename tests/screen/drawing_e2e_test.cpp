// Details of the drawing seen on the menu's own screenshots: what is drawn again over itself, and
// where the highlights and symbols sit.
#include "tests/support/e2e_support.h"

namespace {

using namespace e2e;

constexpr int AltM = 128 + 50, AltA = 128 + 30, PgUp = 201, PgDn = 209, F3 = 189;

class DrawingSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    }
    // The last screen of a fresh run that plays the macro.
    Picture LastScreen(const Macro& m, const std::vector<std::string>& args = {}) {
        fs::remove(menu.Dir() / "ZK.INF");
        WriteFile(menu.Dir() / "TEST.MAC", m.Text());
        const fs::path shot = menu.Root() / "last.png";
        fs::remove(shot);
        std::vector<std::string> all = args;
        all.push_back("/CC:\\ZK\\TEST.MAC");
        RunResult r = menu.Run("zk_prog", all, {"ZK_SCREENSHOT=" + shot.string()});
        EXPECT_EQ(r.Status, 0) << r.Output;
        Picture p;
        EXPECT_TRUE(ReadPicture(shot, p)) << p.Error;
        return p;
    }
    MenuInstall menu;
};

int Differences(const Picture& a, const Picture& b) {
    if (a.Width != b.Width || a.Height != b.Height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.Rgb.size(); i += 3)
        n += a.Rgb[i] != b.Rgb[i] || a.Rgb[i + 1] != b.Rgb[i + 1] || a.Rgb[i + 2] != b.Rgb[i + 2];
    return n;
}

TEST_F(DrawingSession, TheIconLineOfTheEditorIsWrittenAfreshWhenTheIconsScroll) {
    // The Software editor as it opens, and after PgDn and PgUp have shown other icons and the
    // first ones again: the same screen, "icons 0 to 9 of 0 to 21" not written over the others.
    Macro open;
    open.Key(AltM).Key(AltA).Enter();
    Macro scrolled = open;
    scrolled.Key(PgDn).Key(PgDn).Key(PgUp).Key(PgUp);
    const Picture first = LastScreen(open), again = LastScreen(scrolled);
    EXPECT_EQ(Differences(first, again), 0);
}

TEST_F(DrawingSession, TheHighlightedLabelSitsInTheMiddleOfItsBar) {
    // "D = Date and time" of the demo's first page (item box 202, 79, 77 x 46 in the WorkArea at
    // y = 42), highlighted by its speed key while "Activate this Item?" waits, and by Find. Its
    // bar covers x - 2 .. x + width + 2 and y + 33 .. y + height; the white letters keep the same
    // distance from its top and bottom edges, and from its left and right ones, give or take a pixel.
    const int left = 202 - 2, right = 202 + 77 + 2, top = 42 + 79 + 33, bottom = 42 + 79 + 46;
    struct Case {
        const char* What;
        Macro Keys;
    };
    Macro launch, find;
    launch.Key('D');
    find.Key(F3).Keys("date").Enter();
    for (const Case& c : {Case{"launch", launch}, Case{"find", find}}) {
        SCOPED_TRACE(c.What);
        const Picture shot = LastScreen(c.Keys);
        ASSERT_EQ(shot.Height, 480);
        for (int x : {left, right})
            for (int y : {top, bottom})
                ASSERT_EQ(shot.At(x, y), Colour(0x000000)) << "no bar corner at " << x << "," << y;
        int inkTop = bottom + 1, inkBottom = top - 1, inkLeft = right + 1, inkRight = left - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (shot.At(x, y) == Colour(0xffffff)) {
                    inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                    inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
                }
        ASSERT_LE(inkTop, inkBottom) << "no label on the bar";
        const int above = inkTop - top, below = bottom - inkBottom;
        const int before = inkLeft - left, after = right - inkRight;
        EXPECT_LE(std::abs(above - below), 1) << above << " rows of bar above the letters, " << below << " below";
        EXPECT_GE(above, 2) << "the letters touch the top of the bar";
        EXPECT_LE(std::abs(before - after), 1)
            << before << " columns of bar left of the letters, " << after << " right";
    }
}

TEST_F(DrawingSession, TheTwoLinesOfThePasswordRequestStandApart) {
    // MODIFY protected by the menu password asks for it with two lines, "Menu is protected" over
    // "Please enter the password:". In every screen height the rows that hold their letters form
    // two bands with blank rows between them: the descenders of the first line do not touch the
    // second. The box is 40 x 13 cells, centred on the WorkArea (y = 42, height = lines - 65).
    std::string coded;
    for (char c : std::string("PEN")) coded += static_cast<char>(2 * c + static_cast<int>(coded.size()) + 1);
    Macro modify;
    modify.Key(AltM);
    struct Mode {
        const char* Switch;
        int Height;
    };
    for (const Mode m : {Mode{"/G9.2", 480}, Mode{"/G3.1", 350}, Mode{"/G9.0", 200}}) {
        SCOPED_TRACE(m.Switch);
        WriteFile(menu.Dir() / "MENU.TXT", "Iconara\r\n" + coded +
                                               "\r\n0 0 1 0 0\r\n1\r\nHome\r\n"
                                               "1 4 65 0 100 20 40 46 0 0 0\r\nChess\r\nC:\\\r\nCHESS\r\n\r\n");
        const Picture shot = LastScreen(modify, {m.Switch});
        ASSERT_EQ(shot.Height, m.Height);
        const int workHeight = m.Height - 65, boxX = 319 - 160, boxY = workHeight / 2 + 42 - 52;
        // The rows of the box above the edit field (its frame starts 38 rows down) with letters.
        std::vector<int> lettered;
        for (int y = boxY + 1; y < boxY + 38; ++y) {
            bool ink = false;
            for (int x = boxX + 8; x < boxX + 312 && !ink; ++x) ink = shot.At(x, y) == Colour(0x000000);
            if (ink) lettered.push_back(y);
        }
        int bands = lettered.empty() ? 0 : 1, gap = 0;
        for (std::size_t i = 1; i < lettered.size(); ++i)
            if (lettered[i] != lettered[i - 1] + 1) ++bands, gap = lettered[i] - lettered[i - 1] - 1;
        EXPECT_EQ(bands, 2) << "the lines of text above the field run into each other";
        EXPECT_GE(gap, 2);
    }
}

}  // namespace
