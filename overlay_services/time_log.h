// The time log as the viewer shows it: TIMELOG.TXT read into one row per launch, with the time
// the user spent in the program where the return to the menu was logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovl {

struct TimeLogRow {
    bool Launch = false;  // a START line; otherwise Text holds a line that is not one, as it stands
    std::string Date;     // "2026-12-22"
    std::string Start;    // "09:05"
    std::string Title;
    int Minutes = -1;  // from the start to the RETURN line that follows it; -1 when not known
    std::string Text;
};

// The rows of a log file's text: a START line followed by a RETURN line makes one row with the
// minutes between them (across midnight and month ends too); a START with no RETURN after it has
// none. Any other line that is not blank, damaged ones included, is a row of its own as it
// stands. Lines end with CR LF, LF or CR; a Ctrl+Z ends the text.
std::vector<TimeLogRow> ReadTimeLogRows(std::string_view text);
// The column heading of the viewer.
constexpr std::string_view TimeLogHeading = "Date        Start  Time used  Program";
// What the viewer shows of a row, in the columns of TimeLogHeading: date, start, the time used as
// hours and minutes ("1:05"), the title.
std::string TimeLogRowText(const TimeLogRow& row);

}  // namespace ovl
