// The time log in the real menu program, headless, from macros: a prepared TIMELOG.TXT shown by
// the Log command, scrolled with a key and the scroll bar's up arrow and closed with Esc, looked
// at in the screenshots; then logging turned off in Setup, which the ZK.INF written shows.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {

constexpr int Enter = 13, Esc = 27, PgUp = 201, AltL = 166, AltM = 178, AltS = 159, AltX = 173;
// The settings record: the time log byte and the five time log colours (elements 33..37).
constexpr std::size_t TimeLogByte = 58, TimeLogColours = 32;
// The time log colours of the test, which the demo menu's screen does not show in these places:
// red title bar, yellow title, light cyan background, magenta text, brown scroll bar.
constexpr Colour Red = 0xAA0000, Yellow = 0xFFFF55, LightCyan = 0x55FFFF, Magenta = 0xAA00AA, Brown = 0xAA5500;

// The screen of the test: VGA 640x480 with the 8x8 font; the work area starts at row 42. The
// log's window lies 8 pixels inside the work area: the title strip from row 50, the heading from
// row 66, the list from row 80 with its up arrow at the right end.
struct Rect {
    int x1, y1, x2, y2;
};
enum { TitleStrip, Heading, ListRows, ScrollTrack };
constexpr Rect Rects[] = {{9, 51, 629, 65}, {9, 67, 600, 79}, {12, 84, 600, 430}, {615, 100, 629, 410}};
constexpr int UpArrowX = 622, UpArrowY = 89;

// A screenshot: its pixels, and the colours of the rectangles above with their pixel counts.
class Shot {
public:
    explicit Shot(const Picture& p) : rgb_(p.Rgb) {
        for (int rect = 0; rect < static_cast<int>(std::size(Rects)); ++rect) {
            const Rect& r = Rects[rect];
            for (int y = r.y1; y <= r.y2; ++y)
                for (int x = r.x1; x <= r.x2; ++x) ++colours_[rect][p.At(x, y)];
        }
    }
    bool SamePixels(const Shot& other) const { return rgb_ == other.rgb_; }
    std::map<Colour, int> Colours(int rect) const {
        auto it = colours_.find(rect);
        return it == colours_.end() ? std::map<Colour, int>{} : it->second;
    }
    int Count(int rect, Colour colour) const {
        auto c = Colours(rect);
        return c.count(colour) ? c[colour] : 0;
    }
    static int Area(int rect) {
        const Rect& r = Rects[rect];
        return (r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
    }

private:
    std::vector<std::uint8_t> rgb_;
    std::map<int, std::map<Colour, int>> colours_;
};

// 300 launches over the days of December, the last one still running, and a damaged line.
std::string PreparedLog() {
    std::string log;
    for (int i = 0; i < 300; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "2026-12-%02d %02d:%02d START  Program %d\r\n", 1 + i / 20, 8 + i % 20 / 2,
                      i % 2 * 30, i);
        log += line;
        if (i == 299) break;
        std::snprintf(line, sizeof line, "2026-12-%02d %02d:%02d RETURN\r\n", 1 + i / 20, 8 + i % 20 / 2,
                      i % 2 * 30 + i % 29);
        log += line;
        if (i == 150) log += "this line is not in the format\r\n";
    }
    return log;
}

class TimeLogSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    }
    RunResult RunMacro(const Macro& m, const std::vector<std::string>& env = {}) {
        WriteFile(menu.Dir() / "TEST.MAC", m.Text());
        return menu.Run("zk_prog", {"/CC:\\ZK\\TEST.MAC"}, env);
    }
    MenuInstall menu;
};

TEST_F(TimeLogSession, TheLogIsShownScrolledAndClosedAndLoggingIsTurnedOffInSetup) {
    // A first run leaves the settings record; logging is turned on in it, with the test's colours.
    ASSERT_EQ(RunMacro(Macro().Key(AltX).Enter()).Status, 0);
    std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    inf[TimeLogByte] = 1;
    const char colours[5] = {4, 14, 11, 5, 6};
    for (int i = 0; i < 5; ++i) inf[TimeLogColours + i] = colours[i];
    WriteFile(menu.Dir() / "ZK.INF", inf);
    const std::string log = PreparedLog();
    WriteFile(menu.Dir() / "TIMELOG.TXT", log);

    // Log; PgUp; a click on the scroll bar's up arrow; Esc; Exit.
    const fs::path frames = menu.Root() / "frames";
    fs::create_directories(frames);
    Macro view;
    view.Key(AltL).PgUp().Press(UpArrowX, UpArrowY).Release(UpArrowX, UpArrowY).Esc().Key(AltX).Enter();
    RunResult r = RunMacro(view, {"ZK_SCREENSHOT_DIR=" + frames.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    EXPECT_EQ(ReadFile(menu.Dir() / "TIMELOG.TXT"), log);  // leaving the menu is not logged

    // The menu, the log at its end, after PgUp, after the click, the menu again, the question.
    Picture pictures[5];
    for (int i = 0; i < 5; ++i) {
        const fs::path png = frames / ("000" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(ReadPicture(png, pictures[i])) << pictures[i].Error;
    }
    const Shot menuShot(pictures[0]), opened(pictures[1]), paged(pictures[2]), clicked(pictures[3]),
        closed(pictures[4]);
    ASSERT_TRUE(fs::exists(frames / "0006.png"));
    EXPECT_FALSE(fs::exists(frames / "0007.png"));

    // The window in the five colours: a red title strip with yellow text, a light cyan heading
    // and list with magenta text, a brown scroll track.
    EXPECT_GT(opened.Count(TitleStrip, Red), opened.Area(TitleStrip) * 3 / 4);
    EXPECT_GT(opened.Count(TitleStrip, Yellow), 50);
    EXPECT_GT(opened.Count(Heading, LightCyan), opened.Area(Heading) / 2);
    EXPECT_GT(opened.Count(Heading, Magenta), 50);
    EXPECT_GT(opened.Count(ListRows, LightCyan), opened.Area(ListRows) / 2);
    EXPECT_GT(opened.Count(ListRows, Magenta), 2000);
    EXPECT_GT(opened.Count(ScrollTrack, Brown), opened.Area(ScrollTrack) / 2);
    // None of them was there on the menu's screen (the demo's first row of icons stands behind
    // the title strip: their few red and yellow pixels are not a strip).
    EXPECT_LT(menuShot.Count(TitleStrip, Red) + menuShot.Count(TitleStrip, Yellow), menuShot.Area(TitleStrip) / 10);
    EXPECT_EQ(menuShot.Count(Heading, LightCyan) + menuShot.Count(ListRows, LightCyan), 0);
    EXPECT_EQ(menuShot.Count(ListRows, Magenta), 0);
    EXPECT_EQ(menuShot.Count(ScrollTrack, Brown), 0);

    // Scrolling changes the rows and keeps the title; the click scrolls once more.
    EXPECT_FALSE(paged.SamePixels(opened));
    EXPECT_EQ(paged.Colours(TitleStrip), opened.Colours(TitleStrip));
    EXPECT_NE(paged.Colours(ListRows), opened.Colours(ListRows));
    EXPECT_FALSE(clicked.SamePixels(paged));
    // Esc gives back the screen as it was.
    EXPECT_TRUE(closed.SamePixels(menuShot));

    // Setup: MODIFY, Setup, Time Log, the check box off, Ok, Done; MODIFY left; Exit.
    Macro setup;
    setup.Key(AltM).Key(AltS).Key(AltL).Key(AltL).Enter().Enter().Esc().Key(AltX).Enter();
    r = RunMacro(setup);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    const std::string after = menu.Settings();
    ASSERT_EQ(after.size(), 479u);
    EXPECT_EQ(after[TimeLogByte], 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after[TimeLogColours + i], colours[i]);
    EXPECT_EQ(ReadFile(menu.Dir() / "TIMELOG.TXT"), log);
}

}  // namespace
