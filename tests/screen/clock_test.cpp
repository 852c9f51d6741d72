/*
 * Checks the wording of times and dates, and when polling the clock redraws the two fields of the
 * status line. A clock override supplies the time, so the drawing tests can step across a minute
 * or midnight without waiting. They paint the fields magenta, poll once and count the magenta
 * left: none means redrawn, all of it means untouched. The settings, macro mode, clock stamp and
 * override are globals, so a test has to put them into the state it needs before it polls.
 */
#include "screen/clock.h"

#include "tests/support/screen_fixture.h"

TEST(ClockText, FormatTime) {
    struct Case {
        int h, m;
        bool longForm, h24;
        const char* text;
    };
    Settings.TwentyFourHourClock = 0;
    // On the 12-hour clock, hour 0 and hour 12 both read 12, and 13 becomes 1. On the 24-hour
    // clock the long and short forms are the same, and the hour gets no leading zero while the
    // minutes keep theirs: 0:05.
    for (Case c :
         {Case{0, 5, true, false, "12:05 AM"}, Case{0, 5, false, false, "12:05a"}, Case{12, 0, true, false, "12:00 PM"},
          Case{13, 7, true, false, "1:07 PM"}, Case{13, 7, false, false, "1:07p"},
          Case{11, 59, true, false, "11:59 AM"}, Case{9, 30, false, false, "9:30a"}, Case{0, 5, true, true, "0:05"},
          Case{13, 7, false, true, "13:07"}, Case{21, 5, true, true, "21:05"}, Case{0, 0, true, true, "0:00"}}) {
        Settings.TwentyFourHourClock = c.h24;
        EXPECT_EQ(FormatTime(c.h, c.m, c.longForm).View(), c.text) << c.h << ":" << c.m;
    }
    Settings.TwentyFourHourClock = 0;
}

TEST(ClockText, Dates) {
    EXPECT_EQ(FormatMonthDayYear(1, 4, 1993).View(), "January 4, 1993");
    EXPECT_EQ(FormatMonthDayYear(12, 31, 2026).View(), "December 31, 2026");
    // The override takes year, month, day and weekday, with 3 for Wednesday and 1 for Monday,
    // whereas FormatMonthDayYear takes the month first.
    SetClockOverride({1993, 9, 29, 3}, {8, 0, 0, 0}, false);
    EXPECT_EQ(FormatLongDate().View(), "Wednesday, September 29, 1993");
    SetClockOverride({1993, 1, 4, 1}, {8, 0, 0, 0}, false);
    EXPECT_EQ(FormatLongDate().View(), "Monday, January 4, 1993");
    ClearClockOverride();
}

class ClockTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        BuildCommandBar(0, "");
        DrawStatusLine();
    }
    int B() const { return StatusLineTop(); }
    // The clock owns the last nine cells and the date field ends one pixel before them, so the two
    // counts never share a column.
    int DateInk() { return CountColor(CharWidth, B() + 2, MaxX - 9 * CharWidth - 1, MaxY, SchemeColor(ClrStatusText)); }
    int ClockInk() { return CountColor(MaxX - 9 * CharWidth, B() + 2, MaxX, MaxY, SchemeColor(ClrStatusText)); }
    // Paints both fields so that a redraw shows.
    void Smear() {
        SetFillStyle(SolidFill, Magenta);
        Bar(CharWidth, B() + 2, MaxX - CharWidth, MaxY);
    }
    int Smeared(int x1, int x2) { return CountColor(x1, B() + 2, x2, MaxY, Magenta); }
};

TEST_F(ClockTest, MidnightRedrawsClockAndDateOnce) {
    SetClockOverride({1993, 9, 28, 2}, {23, 59, 40, 0}, false);
    // The first poll after the status line is drawn paints both fields whatever the time, so it
    // has to be out of the way before the change at midnight is tested.
    RefreshClock();
    // The stamp holds minutes plus seconds as hundredths: 59 minutes 40 seconds is 59.40.
    EXPECT_DOUBLE_EQ(ClockStamp, 59.40);
    EXPECT_GT(DateInk(), 0);
    Smear();
    SetClockOverride({1993, 9, 29, 3}, {0, 0, 2, 0}, false);
    RefreshClock();
    EXPECT_EQ(Smeared(MaxX - 9 * CharWidth, MaxX - CharWidth), 0) << "the clock is redrawn";
    EXPECT_EQ(Smeared(CharWidth, MaxX - 9 * CharWidth - 1), 0) << "the date is redrawn";
    Shot("clock_midnight");
    Smear();
    SetClockOverride({1993, 9, 29, 3}, {0, 0, 30, 0}, false);
    RefreshClock();
    EXPECT_DOUBLE_EQ(ClockStamp, 0.30);
    // This is the whole smeared area: columns CharWidth to MaxX - CharWidth, times rows B() + 2 to
    // MaxY, both ends included.
    EXPECT_EQ(Smeared(CharWidth, MaxX - CharWidth), (MaxX - 2 * CharWidth + 1) * (MaxY - B() - 1))
        << "nothing drawn again in the same minute";
}

TEST_F(ClockTest, MinuteChangeRedrawsOnlyTheClockAndTheDateStaysIntact) {
    SetClockOverride({1993, 9, 29, 3}, {10, 37, 25, 0}, false);
    RefreshClock();  // first poll after DrawStatusLine: both
    const int date = DateInk();
    EXPECT_GT(date, 0);
    // The 29-character date starts one cell from the left and ends before the clock field.
    EXPECT_GT(CountColor(CharWidth, B() + 2, CharWidth + 7, MaxY, SchemeColor(ClrStatusText)), 0);
    EXPECT_EQ(CountColor(0, B() + 2, CharWidth - 1, MaxY, SchemeColor(ClrStatusText)), 0);
    // Between them only "F3=Find", centred on the line.
    const int hint = 7 * CharWidth, hintX = MaxX / 2 - hint / 2;
    EXPECT_EQ(CountColor(CharWidth + 29 * CharWidth, B() + 2, hintX - 1, MaxY, SchemeColor(ClrStatusText)), 0);
    EXPECT_GT(CountColor(hintX, B() + 2, hintX + hint - 1, MaxY, SchemeColor(ClrStatusText)), 0);
    EXPECT_EQ(CountColor(hintX + hint, B() + 2, MaxX - 9 * CharWidth - 1, MaxY, SchemeColor(ClrStatusText)), 0);
    auto dateField = [&] {
        std::vector<int> v;
        for (int y = B() + 2; y <= MaxY; ++y)
            for (int x = 0; x < MaxX - 9 * CharWidth; ++x) v.push_back(Pixel(x, y));
        return v;
    };
    auto before = dateField();
    SetClockOverride({1993, 9, 29, 3}, {10, 38, 1, 0}, false);
    SetFillStyle(SolidFill, Magenta);
    // Only the clock field is smeared, so the date pixels can be compared with the copy taken
    // before the poll.
    Bar(MaxX - 9 * CharWidth, B() + 2, MaxX - CharWidth, MaxY);
    RefreshClock();
    EXPECT_EQ(Smeared(MaxX - 9 * CharWidth, MaxX - CharWidth), 0);
    EXPECT_EQ(dateField(), before);
    EXPECT_GT(ClockInk(), 0);
}

TEST_F(ClockTest, NothingIsDrawnWhileTheLineIsTakenOrAMacroRuns) {
    struct Case {
        std::uint8_t macro;
        bool hint;
    };
    for (Case c :
         {Case{MacroArmed, false}, Case{MacroPlaying, false}, Case{MacroRecording, false}, Case{MacroOff, true}}) {
        MacroMode = c.macro;
        if (c.hint) ShowHint("Busy", true);
        Smear();
        // Minutes stop at 59, so 100.0 can match no real time and the poll is bound to see a
        // change. The stamp must still move on to 37.25 although nothing is drawn.
        ClockStamp = 100.0;
        RefreshClock();
        EXPECT_EQ(Smeared(CharWidth, MaxX - CharWidth), (MaxX - 2 * CharWidth + 1) * (MaxY - B() - 1)) << int(c.macro);
        EXPECT_DOUBLE_EQ(ClockStamp, 37.25);
    }
    // Once the hint is gone and the line redrawn, the first poll draws both, same minute or not.
    MacroMode = MacroOff;
    ClearHints();
    Smear();
    // The stamp already holds the current minute, so only the pending first draw can make this
    // poll repaint the fields.
    RefreshClock();
    EXPECT_EQ(Smeared(CharWidth, MaxX - CharWidth), 0);
}
