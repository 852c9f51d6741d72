// The date and the clock on the status line, and the time and date texts. The idle loop of the
// event reader calls RefreshClock over and over; it draws only when the minute changed (the date
// with it at midnight and right after the status line was redrawn).
#pragma once

#include "platform/common/pstring.h"

// Minute of the hour plus seconds / 100 as of the last RefreshClock; 100.0: draw date and time at
// the next call.
extern double ClockStamp;
// The status line is free for the date and the clock.
extern bool ClockEnabled;

extern const PString<9> MonthNames[13];  // 1..12
extern const PString<9> DayNames[7];     // 0 = Sunday

// "1:07 PM" / "1:07p", or "13:07" with the 24-hour setting.
PString<20> FormatTime(int hour, int minute, bool longForm);
// "January 4, 1993".
PString<40> FormatMonthDayYear(int month, int day, int year);
// Today with the day name: "Monday, January 4, 1993".
PString<40> FormatLongDate();
void RefreshClock();

// Back to the start-up state: no minute drawn yet, the clock shown.
void ResetClock();
