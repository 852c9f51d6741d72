/*
 * Turns times and dates into text and keeps both on the status line. RefreshClock is built for
 * polling: it compares the current minute with the one held in ClockStamp, repaints the time when
 * they differ, and adds the date and the key hint at midnight or on a forced redraw. Setting
 * ClockStamp to 100.0, as ResetClock does, forces that redraw.
 */
#include "screen/clock.h"

#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"

#include <string>

double ClockStamp = 100.0;
bool ClockEnabled = true;

const PString<9> MonthNames[13] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                   "July", "August",  "September", "October", "November", "December"};
const PString<9> DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// In the 12-hour style hour 0 becomes 12 and hours from 13 lose 12, while AM or PM follows the
// hour passed in: 0:05 gives "12:05 AM" and 12:00 gives "12:00 PM".
PString<20> FormatTime(int hour, int minute, bool longForm) {
    std::string mm = std::to_string(minute);
    if (minute < 10) mm = "0" + mm;
    if (Settings.TwentyFourHourClock) return PString<20>(std::to_string(hour) + ":" + mm);
    int hh = hour;
    if (hour >= 13) hh = hour - 12;
    if (hour == 0) hh = 12;
    std::string text = std::to_string(hh) + ":" + mm;
    const bool am = hour < 12;
    if (longForm)
        text += am ? " AM" : " PM";
    else
        text += am ? "a" : "p";
    return PString<20>(text);
}

PString<40> FormatMonthDayYear(int month, int day, int year) {
    // A month outside 1..12 leaves the name empty instead of indexing past the table.
    std::string_view name = (month >= 1 && month <= 12) ? MonthNames[month].View() : std::string_view();
    return PString<40>(std::string(name) + " " + std::to_string(day) + ", " + std::to_string(year));
}

PString<40> FormatLongDate() {
    DosDate d = GetDate();
    std::string_view day = (d.DayOfWeek >= 0 && d.DayOfWeek <= 6) ? DayNames[d.DayOfWeek].View() : std::string_view();
    return PString<40>(std::string(day) + ", " + FormatMonthDayYear(d.Month, d.Day, d.Year).Str());
}

void RefreshClock() {
    const DosTime t = GetTime();
    // 100.0 casts to 100, which no minute 0..59 equals, so it forces a redraw.
    if (static_cast<int>(ClockStamp) != t.Minute && ClockEnabled && MacroMode == MacroOff) {
        const int b = StatusLineTop();
        MouseHide();
        SetFillColor(SchemeColor(ClrStatusBar));
        SetColor(SchemeColor(ClrStatusText));
        // The cleared strip is eight characters wide, enough for "12:07 PM"; the text ends at its
        // right edge.
        Bar(MaxX - 9 * CharWidth, b + 2, MaxX - CharWidth, MaxY);
        PString<20> time = FormatTime(t.Hour, t.Minute, true);
        const int tn = static_cast<int>(time.size());
        OutTextCentered(MaxX - (tn + 1) * CharWidth, b + 1, tn * CharWidth, CommandBarHeight, time);
        if ((t.Hour == 0 && t.Minute == 0) || ClockStamp == 100.0) {
            Bar(CharWidth, b + 2, MaxX - 9 * CharWidth - 1, MaxY);
            PString<40> date = FormatLongDate();
            const int dn = static_cast<int>(date.size());
            OutTextCentered(CharWidth, b + 1, dn * CharWidth, CommandBarHeight, date);
            // Between the date and the clock, where it fits: the key that finds an item.
            constexpr std::string_view findHint = "F3=Find";
            const int hw = static_cast<int>(findHint.size()) * CharWidth;
            const int hx = MaxX / 2 - hw / 2;
            if (hx >= (dn + 3) * CharWidth && hx + hw <= MaxX - 11 * CharWidth)
                OutTextCentered(hx, b + 1, hw, CommandBarHeight, findHint);
        }
        MouseShow();
    }
    // Stored even when nothing was drawn. Minute 7, second 30 gives 7.3, and the cast above gets
    // the 7 back.
    ClockStamp = t.Minute + t.Second / 100.0;
}

void ResetClock() {
    ClockStamp = 100.0;
    ClockEnabled = true;
}
