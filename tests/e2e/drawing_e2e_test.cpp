// Details of the drawing seen on the menu's own screenshots: what is drawn again over itself, and
// where the highlights and symbols sit.
#include "e2e_support.h"

namespace {

using namespace e2e;

constexpr int AltM = 128 + 50, AltA = 128 + 30, PgUp = 201, PgDn = 209;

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

}  // namespace
