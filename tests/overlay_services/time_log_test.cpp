// The time log: reading TIMELOG.TXT into the viewer's rows, the viewer on a headless screen with
// the keys and clicks a user would give, and the time log setup.
#include "overlay_services/time_log.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "menu/heap.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace screen_test;

namespace {

constexpr std::uint8_t ScanF1 = 59, ScanUp = 72, ScanPgUp = 73, ScanHome = 71, ScanEnd = 79, ScanAltL = 38,
                       ScanAltC = 46;

struct RowCase {
    std::string what;
    std::string log;
    std::vector<std::string> rows;  // TimeLogRowText of each row
};

TEST(TimeLogRows, LaunchesPairWithTheReturnThatFollowsThem) {
    const RowCase cases[] = {
        {"same day",
         "2026-12-22 09:05 START  Word Processor\r\n2026-12-22 10:25 RETURN\r\n",
         {"2026-12-22  09:05       1:20  Word Processor"}},
        {"across midnight",
         "2026-12-21 23:50 START  Night owl\r\n2026-12-22 00:20 RETURN\r\n",
         {"2026-12-21  23:50       0:30  Night owl"}},
        {"across the year's end",
         "2026-12-31 23:00 START  Party\r\n2027-01-01 01:15 RETURN\r\n",
         {"2026-12-31  23:00       2:15  Party"}},
        {"across a leap day",
         "2028-02-28 23:00 START  Leap\r\n2028-03-01 00:10 RETURN\r\n",
         {"2028-02-28  23:00      25:10  Leap"}},
        {"under a minute",
         "2026-12-22 09:05 START  Quick\r\n2026-12-22 09:05 RETURN\r\n",
         {"2026-12-22  09:05       0:00  Quick"}},
        {"no return at the end", "2026-12-22 09:05 START  Crashed\r\n", {"2026-12-22  09:05             Crashed"}},
        {"a start after a start",
         "2026-12-22 09:05 START  Lost\r\n2026-12-22 11:00 START  Kept\r\n2026-12-22 11:30 RETURN\r\n",
         {"2026-12-22  09:05             Lost", "2026-12-22  11:00       0:30  Kept"}},
        // The clock was set back while the program ran: the time used is not known.
        {"a return before its start",
         "2026-12-22 09:05 START  Odd\r\n2026-12-22 08:00 RETURN\r\n",
         {"2026-12-22  09:05             Odd"}},
        {"a return with no start", "2026-12-22 08:00 RETURN\r\n", {"2026-12-22 08:00 RETURN"}},
        {"LF, CR and blank lines",
         "\n2026-12-22 09:05 START  A\n\n   \n2026-12-22 09:10 RETURN\r2026-12-22 09:20 START  B",
         {"2026-12-22  09:05       0:05  A", "2026-12-22  09:20             B"}},
        {"Ctrl+Z ends the text",
         "2026-12-22 09:05 START  A\r\n\x1A"
         "2026-12-22 09:10 RETURN\r\n",
         {"2026-12-22  09:05             A"}},
        {"a title with blanks around it",
         "2026-12-22 09:05 START     Two  words  \r\n",
         {"2026-12-22  09:05             Two  words"}},
        {"a start without a title", "2026-12-22 09:05 START \r\n", {"2026-12-22  09:05             "}},
    };
    for (const RowCase& c : cases) {
        std::vector<std::string> got;
        for (const ovl::TimeLogRow& r : ovl::ReadTimeLogRows(c.log)) got.push_back(ovl::TimeLogRowText(r));
        EXPECT_EQ(got, c.rows) << c.what;
    }
    // The lines LogEvent writes read back as one launch.
    const std::string written =
        ovl::TimeLogLine(1, "Editor", 2026, 12, 22, 9, 5) + ovl::TimeLogLine(2, "", 2026, 12, 22, 9, 45);
    const std::vector<ovl::TimeLogRow> rows = ovl::ReadTimeLogRows(written);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].Launch);
    EXPECT_EQ(rows[0].Title, "Editor");
    EXPECT_EQ(rows[0].Minutes, 40);
    // A title never splits its line nor ends the log early.
    EXPECT_EQ(ovl::TimeLogLine(1, "Call\r\nhome\x1A", 2026, 12, 22, 9, 5), "2026-12-22 09:05 START  Call  home \r\n");
}

TEST(TimeLogRows, DamagedLinesAreShownAsTheyStand) {
    const std::string longLine(1000, 'x');
    const std::string withNul = std::string("2026-12-22 09:05 START  A\0B", 27);
    const std::vector<std::string> damaged = {
        "garbage",
        "2026-12-22",
        "2026-13-01 10:00 START  Month 13",
        "2026-02-29 10:00 START  Not a leap year",
        "2026-12-22 24:00 START  Hour 24",
        "2026-12-22 10:60 START  Minute 60",
        "2026-12-22 10:00 STARTED Wordy",
        "2026-12-22 10:00 EVENT  Other",
        "2026/12/22 10:00 START  Slashes",
        "2026-12-2x 10:00 START  Letter",
        longLine,
    };
    std::string log;
    for (const std::string& d : damaged) log += d + "\r\n";
    log += withNul + "\r\n";
    const std::vector<ovl::TimeLogRow> rows = ovl::ReadTimeLogRows(log);
    ASSERT_EQ(rows.size(), damaged.size() + 1);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_FALSE(rows[i].Launch) << damaged[i];
        EXPECT_EQ(ovl::TimeLogRowText(rows[i]), damaged[i]);
    }
    // A NUL inside a title is kept: the list shows it as a blank.
    EXPECT_TRUE(rows.back().Launch);
    EXPECT_EQ(rows.back().Title, std::string("A\0B", 3));

    // A damaged line between a start and its return breaks the pair: each stays a row of its own.
    const std::vector<ovl::TimeLogRow> broken =
        ovl::ReadTimeLogRows("2026-12-22 09:05 START  A\r\n#*!\r\n2026-12-22 09:10 RETURN\r\n");
    ASSERT_EQ(broken.size(), 3u);
    EXPECT_EQ(broken[0].Minutes, -1);
    EXPECT_EQ(ovl::TimeLogRowText(broken[1]), "#*!");
    EXPECT_EQ(ovl::TimeLogRowText(broken[2]), "2026-12-22 09:10 RETURN");
    EXPECT_TRUE(ovl::ReadTimeLogRows("").empty());
    EXPECT_TRUE(ovl::ReadTimeLogRows("\r\n  \r\n\x1A junk after the end").empty());
}

// What a user sees at one moment of a scripted session.
struct Seen {
    std::vector<std::uint8_t> Screen;
    std::int32_t Count = 0, Top = 0, Current = 0, Rows = 0;
    std::vector<std::string> Visible;  // texts of the visible rows
    int Marked = 0;
    std::vector<std::string> Labels;  // label texts of the dialog shown
    ListPart Up, Track, Thumb;
};

class TimeLogTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        InitListBoxes();
        // Colours that nothing else on the screen uses.
        Settings.ColorScheme[ClrTimeLogTitleBar] = Red;
        Settings.ColorScheme[ClrTimeLogTitleText] = Yellow;
        Settings.ColorScheme[ClrTimeLogBackground] = LightCyan;
        Settings.ColorScheme[ClrTimeLogText] = Magenta;
        Settings.ColorScheme[ClrTimeLogScrollBar] = Brown;
        Watcher() = nullptr;
        Armed() = true;
        SetPumpHook(WatchingPump);
    }
    void TearDown() override {
        Watcher() = nullptr;
        SetHeapLimit(NoHeapLimit);
        MenuDirScreenTest::TearDown();
    }
    fs::path LogFile() const { return root / "ZK" / "TIMELOG.TXT"; }
    void WriteLog(const std::string& text) const { std::ofstream(LogFile(), std::ios::binary) << text; }
    std::string ReadLog() const {
        std::ifstream in(LogFile(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A log of n launches from December 1st, 8 minutes apart, each back after i mod 7 minutes.
    static std::string LaunchLog(int n) {
        std::string log;
        for (int i = 0; i < n; ++i) {
            const int start = i * 8;
            log += ovl::TimeLogLine(1, "Program " + std::to_string(i), 2026, 12, 1 + start / 1440, start / 60 % 24,
                                    start % 60);
            const int back = start + i % 7;
            log += ovl::TimeLogLine(2, "", 2026, 12, 1 + back / 1440, back / 60 % 24, back % 60);
        }
        return log;
    }

    // Called each time the program waits for the next scripted step, with the steps left.
    static std::function<void(std::size_t)>& Watcher() {
        static std::function<void(std::size_t)> w;
        return w;
    }
    // The watcher sees the screen once before each step is handed over.
    static bool& Armed() {
        static bool armed = true;
        return armed;
    }
    static void WatchingPump(int ms) {
        // BiosKeyPressed pumps too: the nested call has nothing to add.
        static bool inside = false;
        if (inside) return;
        inside = true;
        const bool pending = MouseEventMask != 0 || BiosKeyPressed();
        if (!pending && WaitingForInput() && Watcher() && Armed() && !Script.empty()) {
            Armed() = false;
            Watcher()(Script.size());
        }
        inside = false;
        const std::size_t left = Script.size();
        ScriptPump(ms);
        if (Script.size() < left) Armed() = true;
    }
    // Records what is seen before each step.
    void WatchSteps() {
        auto seen = std::make_shared<std::vector<Seen>>();
        Watcher() = [seen](std::size_t) { seen->push_back(Look()); };
        seenSteps_ = seen;
    }
    const std::vector<Seen>& Steps() const { return *seenSteps_; }

    static Seen Look() {
        Seen s;
        s.Screen = Snapshot();
        if (ListBoxOpen(ActiveListBox)) {
            const ListBox& b = ListBoxes[ActiveListBox];
            s.Count = b.count;
            s.Top = b.top;
            s.Current = b.current;
            s.Rows = b.rows;
            s.Up = b.parts[UpArrow];
            s.Track = b.parts[ScrollTrack];
            s.Thumb = b.parts[ScrollThumb];
            for (int i = 0; i < b.rows; ++i)
                if (ListEntry* e = EntryAt(ActiveListBox, b.top + i)) s.Visible.push_back(e->text.Str());
            for (std::int32_t i = 0; i < b.count; ++i) s.Marked += EntryAt(ActiveListBox, i)->mark != 0;
        }
        if (DialogShown)
            for (int i = 1; i <= ControlCount; ++i)
                if (Controls[i].Kind == Label) s.Labels.push_back(Controls[i].Text.Str());
        return s;
    }
    static int CountIn(const std::vector<std::uint8_t>& screen, int color) {
        int n = 0;
        for (std::uint8_t p : screen) n += p == color;
        return n;
    }

    std::shared_ptr<std::vector<Seen>> seenSteps_ = std::make_shared<std::vector<Seen>>();
};

TEST_F(TimeLogTest, AMissingEmptyOrUnreadableLogSaysSoInAMessage) {
    WatchSteps();
    Key(13);
    ovl::ShowTimeLog();  // no file
    WriteLog("\r\n   \r\n");
    Key(13);
    ovl::ShowTimeLog();  // blank lines only
    WriteLog(LaunchLog(3));
    SetDosFaults({-1, false, true});
    Key(13);
    ovl::ShowTimeLog();
    ClearDosFaults();
    EXPECT_TRUE(ScriptDone());
    ASSERT_EQ(Steps().size(), 3u);
    const std::vector<std::string> empty = {"The time log is empty."};
    EXPECT_EQ(Steps()[0].Labels, empty);
    EXPECT_EQ(Steps()[1].Labels, empty);
    EXPECT_EQ(Steps()[2].Labels, std::vector<std::string>{"File access denied."});
    EXPECT_FALSE(DialogShown);
    EXPECT_EQ(ActiveListBox, 0);
}

TEST_F(TimeLogTest, ALongLogOpensAtItsEndScrollsAndLeavesTheScreenAsItWas) {
    WriteLog(LaunchLog(5000) + "damaged \x01 line\r\n" + ovl::TimeLogLine(1, "Still running", 2026, 12, 22, 9, 0));
    BuildCommandBar(BarMain, "");
    RepaintScreen();
    const std::vector<std::uint8_t> before = Snapshot();
    WatchSteps();
    // At the end; PgUp a page back; Up a row; the up arrow clicked a row more; Home, Enter, End; the
    // help window and back; Esc.
    Extended(ScanPgUp);
    Extended(ScanUp);
    // A click whose button is up again at once, moved onto the up arrow once the list is open.
    Mouse(MouseLeftPressed, 0, 0, 0);
    Extended(ScanHome);
    Key(13);
    Extended(ScanEnd);
    Extended(ScanF1);
    Key(27);
    Key(27);
    const auto aim = [](std::size_t left) {
        if (left != 7 || !ListBoxOpen(ActiveListBox)) return;
        const ListPart& up = ListBoxes[ActiveListBox].parts[UpArrow];
        Script.front().X = up.x + up.w / 2;
        Script.front().Y = up.y + up.h / 2;
    };
    auto look = Watcher();
    Watcher() = [aim, look](std::size_t left) {
        aim(left);
        look(left);
    };
    ovl::ShowTimeLog();
    EXPECT_TRUE(ScriptDone());
    ASSERT_EQ(Steps().size(), 9u);

    const Seen& open = Steps()[0];
    ASSERT_GT(open.Rows, 10);
    EXPECT_EQ(open.Count, 5002);
    EXPECT_EQ(open.Current, 5001);
    EXPECT_EQ(open.Top, 5002 - open.Rows);
    EXPECT_EQ(open.Visible.back(), "2026-12-22  09:00             Still running");
    EXPECT_EQ(open.Visible[open.Visible.size() - 2], "damaged \x01 line");
    // Launch 4999 started 39992 minutes (27 days, 18:32) into December, back a minute later.
    EXPECT_EQ(open.Visible[open.Visible.size() - 3], "2026-12-28  18:32       0:01  Program 4999");
    // The five colours of the time log are on the screen, none of them before it opened.
    for (int c : {Red, Yellow, LightCyan, Magenta, Brown}) {
        EXPECT_EQ(CountIn(before, c), 0) << c;
        EXPECT_GT(CountIn(open.Screen, c), 20) << c;
    }
    // The thumb sits at the bottom of the track.
    EXPECT_GT(open.Thumb.y, open.Track.y + open.Track.h / 2);

    EXPECT_EQ(Steps()[1].Top, open.Top - open.Rows);  // PgUp
    EXPECT_EQ(Steps()[1].Current, open.Current - open.Rows);
    EXPECT_EQ(Steps()[2].Current, Steps()[1].Current - 1);  // Up moves the cursor
    EXPECT_EQ(Steps()[3].Top, Steps()[2].Top - 1);          // the up arrow scrolls a row
    EXPECT_NE(Steps()[3].Screen, Steps()[2].Screen);
    EXPECT_EQ(Steps()[4].Top, 0);  // Home
    EXPECT_EQ(Steps()[4].Visible.front(), "2026-12-01  00:00       0:00  Program 0");
    EXPECT_EQ(Steps()[5].Marked, 0);      // Enter chooses nothing
    EXPECT_EQ(Steps()[6].Top, open.Top);  // End
    EXPECT_EQ(Steps()[6].Screen, open.Screen);
    EXPECT_NE(Steps()[7].Screen, open.Screen);  // the help window
    EXPECT_EQ(Steps()[8].Screen, open.Screen);  // the log drawn again after it

    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ActiveListBox, 0);
    EXPECT_EQ(ListEntryTotal, 0);
    EXPECT_TRUE(BarMessage.empty());
    EXPECT_TRUE(StatusMessage.empty());
}

TEST_F(TimeLogTest, ALogThatDoesNotFitInMemoryEndsWithANote) {
    WriteLog(LaunchLog(100));
    WatchSteps();
    Key(27);
    SetHeapLimit(ListEntryHeapSize * 10 + ListEntryHeapSize / 2);
    ovl::ShowTimeLog();
    SetHeapLimit(NoHeapLimit);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].Count, 10);
    EXPECT_EQ(Steps()[0].Visible.back(), "Not enough memory to show the rest of the log.");
    EXPECT_EQ(ListEntryTotal, 0);
}

TEST_F(TimeLogTest, SetupTurnsLoggingOnOrOffOnlyWithOk) {
    Settings.TimeLog = 0;
    Extended(ScanAltL);
    Key(13);
    ovl::SetupTimeLog();
    EXPECT_EQ(Settings.TimeLog, 1);
    Extended(ScanAltL);
    Key(27);
    ovl::SetupTimeLog();
    EXPECT_EQ(Settings.TimeLog, 1);
    Extended(ScanAltL);
    Key(13);
    ovl::SetupTimeLog();
    EXPECT_EQ(Settings.TimeLog, 0);
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(DialogShown);
}

TEST_F(TimeLogTest, ClearingTheLogAsksFirstAndReportsAFailure) {
    const std::string log = LaunchLog(3);
    WriteLog(log);
    Settings.TimeLog = 1;
    WatchSteps();
    // No: the log stays; then Esc leaves the setup.
    Extended(ScanAltC);
    Key(27);
    Key(27);
    ovl::SetupTimeLog();
    EXPECT_EQ(ReadLog(), log);
    // A read-only disk: the file error, the log stays.
    SetDosFaults({-1, true, false});
    Extended(ScanAltC);
    Key(13);
    Key(13);
    Key(27);
    ovl::SetupTimeLog();
    ClearDosFaults();
    EXPECT_EQ(ReadLog(), log);
    // Yes: the log is gone; leaving with Esc keeps logging on.
    Extended(ScanAltC);
    Key(13);
    Key(13);
    Key(27);
    ovl::SetupTimeLog();
    EXPECT_FALSE(fs::exists(LogFile()));
    EXPECT_EQ(Settings.TimeLog, 1);
    // Clearing a log that is not there is no fault.
    Extended(ScanAltC);
    Key(13);
    Key(13);
    Key(13);
    ovl::SetupTimeLog();
    EXPECT_TRUE(ScriptDone());

    std::vector<std::string> labels;
    for (const Seen& s : Steps())
        for (const std::string& l : s.Labels) labels.push_back(l);
    const std::string question = "Do you really want to clear the time log?";
    EXPECT_EQ(std::count(labels.begin(), labels.end(), question), 4);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string("File access denied.")), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string("The time log is cleared.")), 2);
    // A new launch starts a new log.
    ovl::LogEvent(1, "Editor");
    EXPECT_EQ(ovl::ReadTimeLogRows(ReadLog()).size(), 1u);
}

}  // namespace
