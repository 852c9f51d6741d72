// The time log in the real menu program, headless, from macros: a prepared TIMELOG.TXT shown by
// the Log command, scrolled with a key and the scroll bar's up arrow and closed with Esc, looked
// at in the screenshots; then logging turned off in Setup, which the ZK.INF written shows.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {

constexpr int Enter = 13, Esc = 27, PgUp = 201, AltL = 166, AltM = 178, AltS = 159, AltX = 173;
// The settings record: the time log byte and the five time log colours (elements 33..37).
constexpr std::size_t TimeLogByte = 58, TimeLogColours = 32;
// The time log colours of the test, which the demo menu's screen does not show in these places:
// red title bar, yellow title, light cyan background, magenta text, brown scroll bar.
const std::string Red = "aa0000", Yellow = "ffff55", LightCyan = "55ffff", Magenta = "aa00aa", Brown = "aa5500";

// The screen of the test: VGA 640x480 with the 8x8 font; the work area starts at row 42. The
// log's window lies 8 pixels inside the work area: the title strip from row 50, the heading from
// row 66, the list from row 80 with its up arrow at the right end.
struct Rect { int x1, y1, x2, y2; };
enum { TitleStrip, Heading, ListRows, ScrollTrack };
constexpr Rect Rects[] = {{9, 51, 629, 65}, {9, 67, 600, 79}, {12, 84, 600, 430}, {615, 100, 629, 410}};
constexpr int UpArrowX = 622, UpArrowY = 89;

// A PNG screenshot read with Python's zlib (no image library is linked into this test): a digest
// of every pixel, and the colours of the rectangles above with their pixel counts.
class Shot {
public:
    Shot(const fs::path& png, const fs::path& scratch) {
        const char* script = R"PY(
import sys, zlib, struct, hashlib
data = open(sys.argv[1], 'rb').read()
pos, idat, w, h = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and ctype == 2
    if kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = w * 3
rows, prev = [], bytearray(stride)
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
print('digest', hashlib.sha256(b''.join(rows)).hexdigest())
args = list(map(int, sys.argv[2:]))
for r in range(0, len(args), 4):
    x1, y1, x2, y2 = args[r:r + 4]
    counts = {}
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            k = rows[y][3 * x:3 * x + 3].hex()
            counts[k] = counts.get(k, 0) + 1
    for k, n in counts.items():
        print(r // 4, k, n)
)PY";
        WriteFile(scratch / "shot.py", script);
        std::string cmd = "python3 '" + (scratch / "shot.py").string() + "' '" + png.string() + "'";
        for (const Rect& r : Rects)
            for (int v : {r.x1, r.y1, r.x2, r.y2}) cmd += " " + std::to_string(v);
        cmd += " > '" + (scratch / "shot.txt").string() + "' 2>&1";
        std::system(cmd.c_str());
        std::istringstream in(ReadFile(scratch / "shot.txt"));
        std::string word;
        in >> word >> digest_;
        int rect = 0, n = 0;
        for (std::string colour; in >> rect >> colour >> n;) colours_[rect][colour] = n;
    }
    const std::string& Digest() const { return digest_; }
    std::map<std::string, int> Colours(int rect) const {
        auto it = colours_.find(rect);
        return it == colours_.end() ? std::map<std::string, int>{} : it->second;
    }
    int Count(int rect, const std::string& colour) const {
        auto c = Colours(rect);
        return c.count(colour) ? c[colour] : 0;
    }
    static int Area(int rect) {
        const Rect& r = Rects[rect];
        return (r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
    }

private:
    std::string digest_;
    std::map<int, std::map<std::string, int>> colours_;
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
        if (std::system("python3 -c 'import zlib, hashlib' > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 with zlib is needed to read the screenshots";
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
    const Shot menuShot(frames / "0001.png", menu.Root()), opened(frames / "0002.png", menu.Root()),
        paged(frames / "0003.png", menu.Root()), clicked(frames / "0004.png", menu.Root()),
        closed(frames / "0005.png", menu.Root());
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
    // None of them was there on the menu's screen.
    EXPECT_EQ(menuShot.Count(TitleStrip, Red) + menuShot.Count(TitleStrip, Yellow), 0);
    EXPECT_EQ(menuShot.Count(Heading, LightCyan) + menuShot.Count(ListRows, LightCyan), 0);
    EXPECT_EQ(menuShot.Count(ListRows, Magenta), 0);
    EXPECT_EQ(menuShot.Count(ScrollTrack, Brown), 0);

    // Scrolling changes the rows and keeps the title; the click scrolls once more.
    EXPECT_NE(paged.Digest(), opened.Digest());
    EXPECT_EQ(paged.Colours(TitleStrip), opened.Colours(TitleStrip));
    EXPECT_NE(paged.Colours(ListRows), opened.Colours(ListRows));
    EXPECT_NE(clicked.Digest(), paged.Digest());
    // Esc gives back the screen as it was.
    EXPECT_EQ(closed.Digest(), menuShot.Digest());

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
