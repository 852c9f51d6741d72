// The time log: one line per launch and per return of the menu, in TIMELOG.TXT of the menu
// directory; its viewer, and the time log setup (logging on or off, clearing the log).
#include "overlay_services/time_log.h"

#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/heap.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "overlay_services/services.h"
#include "platform/bios/bios.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <cstdio>

namespace ovl {

PathString TimeLogPath() { return JoinPath(GetMenuDirectory().View(), "TIMELOG.TXT"); }

std::string TimeLogLine(int kind, std::string_view text, int year, int month, int day, int hour, int minute) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    const char* what = kind == 1 ? "START " : kind == 2 ? "RETURN" : "EVENT ";
    std::string line = std::string(stamp) + " " + what;
    if (!text.empty()) line += " " + std::string(text);
    // One line per event: a line end or an end-of-file mark in the text would split the line or
    // hide the rest of the log from its reader.
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
    return line + "\r\n";
}

void LogEvent(int kind, std::string_view text) {
    DosDate d = GetDate();
    DosTime t = GetTime();
    std::string line = TimeLogLine(kind, text, d.Year, d.Month, d.Day, t.Hour, t.Minute);
    PathString path = TimeLogPath();
    // The log is never worth a message; only a log that is not there is made anew, so that one
    // that cannot be opened now is not emptied.
    DosHandle h = -1;
    int rc = DosOpen(path.View(), DosOpenMode::ReadWrite, h);
    if (rc == DosFileNotFound) rc = DosCreate(path.View(), h);
    if (rc != DosOk) return;
    std::int64_t at = 0;
    if (DosFileSize(h, at) == DosOk) {
        auto byteAt = [&](std::int64_t pos, char& c) {
            std::size_t got = 0;
            return DosSeek(h, pos) == DosOk && DosRead(h, &c, 1, got) == DosOk && got == 1;
        };
        char last = 0;
        // An end-of-file mark (an editor may leave one) would hide the new line from the reader:
        // the line goes in its place. A last line cut short is ended first.
        if (at > 0 && byteAt(at - 1, last) && last == '') --at;
        if (at > 0 && byteAt(at - 1, last) && last != '\n') line = "\r\n" + line;
        if (DosSeek(h, at) == DosOk) DosWrite(h, line.data(), line.size());
    }
    DosClose(h);
}

// ---- reading the log into rows ----

namespace {

enum class LineKind { Other, Start, Return };

struct LogLine {
    LineKind Kind = LineKind::Other;
    long Minute = 0;  // minutes since 1970-01-01 of its stamp
    std::string_view Rest;
};

bool Digits(std::string_view s, int& value) {
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "YYYY-MM-DD HH:MM START title" or "YYYY-MM-DD HH:MM RETURN", with a real date and time; any
// other line is of kind Other.
LogLine ParseLogLine(std::string_view line) {
    LogLine out;
    if (line.size() < 22 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' || line[16] != ' ')
        return out;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (!Digits(line.substr(0, 4), y) || !Digits(line.substr(5, 2), mo) || !Digits(line.substr(8, 2), d) ||
        !Digits(line.substr(11, 2), h) || !Digits(line.substr(14, 2), mi))
        return out;
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59) return out;
    std::string_view what = line.substr(17);
    auto word = [&](std::string_view w) {
        return what.substr(0, w.size()) == w && (what.size() == w.size() || what[w.size()] == ' ');
    };
    if (word("START")) {
        out.Kind = LineKind::Start;
        out.Rest = what.substr(5);
    } else if (word("RETURN")) {
        out.Kind = LineKind::Return;
    } else {
        return out;
    }
    out.Minute = DaysFromCivil(y, mo, d) * 1440 + h * 60 + mi;
    return out;
}

// The lines of the text that hold more than blanks; CR LF, LF or CR ends a line, Ctrl+Z the text.
std::vector<std::string_view> LogLines(std::string_view text) {
    const std::size_t eof = text.find('\x1A');
    if (eof != std::string_view::npos) text = text.substr(0, eof);
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!TrimmedView(line, " ").empty()) lines.push_back(line);
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

}  // namespace

std::vector<TimeLogRow> ReadTimeLogRows(std::string_view text) {
    const std::vector<std::string_view> lines = LogLines(text);
    std::vector<TimeLogRow> rows;
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LogLine line = ParseLogLine(lines[i]);
        TimeLogRow row;
        if (line.Kind != LineKind::Start) {
            row.Text = std::string(lines[i]);
            rows.push_back(std::move(row));
            continue;
        }
        row.Launch = true;
        row.Date = std::string(lines[i].substr(0, 10));
        row.Start = std::string(lines[i].substr(11, 5));
        row.Title = std::string(TrimmedView(line.Rest, " "));
        if (i + 1 < lines.size()) {
            const LogLine next = ParseLogLine(lines[i + 1]);
            if (next.Kind == LineKind::Return) {
                // A return before the start means the clock was set back in between: the time
                // used is not known then.
                if (next.Minute >= line.Minute)
                    row.Minutes = static_cast<int>(std::min<long>(next.Minute - line.Minute, 999999));
                ++i;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string TimeLogRowText(const TimeLogRow& row) {
    if (!row.Launch) return row.Text;
    char used[16] = "";
    if (row.Minutes >= 0) std::snprintf(used, sizeof used, "%d:%02d", row.Minutes / 60, row.Minutes % 60);
    char head[64];
    std::snprintf(head, sizeof head, "%-10.10s  %-5.5s  %9s  ", row.Date.c_str(), row.Start.c_str(), used);
    return head + row.Title;
}

// ---- the viewer ----

namespace {

// The viewer's window over the WorkArea: a title strip, the column heading and the list box of
// the rows, which fills the rest.
struct LogWindow {
    int X = 0, Y = 0, Width = 0;
    int TitleHeight = 0, HeadingHeight = 0;
    int ListY = 0, ListHeight = 0, Rows = 0;
    int Bottom() const { return ListY + ListHeight; }
};

LogWindow PlaceLogWindow() {
    LogWindow win;
    const int margin = CharWidth;
    win.X = WorkArea.x + margin;
    win.Width = WorkArea.width - 2 * margin;
    win.Y = WorkArea.y + margin;
    win.TitleHeight = CharHeight + 8;
    win.HeadingHeight = CharHeight + 6;
    win.ListY = win.Y + win.TitleHeight + win.HeadingHeight;
    // The list box cuts its height to whole rows the same way (one row's height less, plus 4).
    const int rowHeight = CharHeight + 2;
    win.Rows = std::max(1, (WorkArea.y + WorkArea.height - margin - win.ListY) / rowHeight - 1);
    win.ListHeight = win.Rows * rowHeight + 4;
    return win;
}

// Characters of a row that fit the list's interior.
int RowChars(const LogWindow& win) { return std::max(1, (win.Width - ScrollBarWidth - 8) / std::max(1, CharWidth)); }

void DrawLogStrips(const LogWindow& win, std::size_t launches) {
    MouseHide();
    const int titleBottom = win.Y + win.TitleHeight;
    DrawFrame(win.X, win.Y, win.X + win.Width, titleBottom, SchemeColor(ClrTimeLogTitleBar), Black);
    SetColor(SchemeColor(ClrTimeLogTitleText));
    SetTextJustify(CenterText, CenterText);
    std::string title = "Time Log - " + std::to_string(launches) + (launches == 1 ? " launch" : " launches");
    if (!Settings.TimeLog) title += " (logging is off)";
    OutTextView(win.X + win.Width / 2, win.Y + win.TitleHeight / 2 + 1, title);
    SetTextJustify(LeftText, CenterText);
    DrawFrame(win.X, titleBottom, win.X + win.Width, win.ListY, SchemeColor(ClrTimeLogBackground), Black);
    SetColor(SchemeColor(ClrTimeLogText));
    const std::string_view heading = TimeLogHeading.substr(0, static_cast<std::size_t>(RowChars(win)));
    OutTextView(win.X + 5, titleBottom + win.HeadingHeight / 2 + 1, heading);
    MouseShow();
}

void ShowLogHints() {
    ShowHint("\x10 Time Log: ESC closes it, F1 gives help", false);
    ShowHint("Scroll with the arrow keys, PGUP, PGDN, HOME, END or the scroll bar", true);
}

// Fills the list with the rows. When memory runs short the list ends early with a row that says
// so; false then.
bool FillLogList(int slot, const std::vector<TimeLogRow>& rows, int width) {
    ListBox& b = ListBoxes[slot];
    ListEntry* last = LastEntry(b.head);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Room for this row and, unless it is the last, for the note that would follow it.
        const bool room = MaxAvail() >= (i + 1 < rows.size() ? 2 : 1) * ListEntryHeapSize;
        if (MaxAvail() < ListEntryHeapSize) return false;
        ListEntry* e = NewListEntry();
        if (!e) return false;
        const std::string text = room ? TimeLogRowText(rows[i]) : "Not enough memory to show the rest of the log.";
        e->text = std::string_view(text).substr(0, static_cast<std::size_t>(width));
        e->attribute = EntryOwn;
        LinkEntry(b.head, e, last, nullptr);
        last = e;
        ++b.count;
        if (!room) return false;
    }
    return true;
}

}  // namespace

void ShowTimeLog() {
    SetHelpTopic("TIMELOG");
    std::string text;
    int rc = DosReadWholeFile(TimeLogPath().View(), text);
    if (rc == DosFileNotFound) {
        text.clear();
        rc = DosOk;
    }
    if (rc != DosOk) {
        ShowFileError(static_cast<std::int16_t>(rc), true);
        return;
    }
    std::vector<TimeLogRow> rows = ReadTimeLogRows(text);
    text = std::string();
    if (rows.empty()) {
        ShowMessage("The time log is empty.");
        EndDialog();
        return;
    }
    std::size_t launches = 0;
    for (const TimeLogRow& r : rows) launches += r.Launch ? 1 : 0;

    const LogWindow win = PlaceLogWindow();
    const int windowHeight = win.Bottom() - win.Y;
    AnimateExplode(win.X, win.Y, win.Width, windowHeight, true);
    DrawLogStrips(win, launches);
    const std::uint8_t slot = OpenListBox(PlainList, SchemeColor(ClrTimeLogBackground), SchemeColor(ClrTimeLogText),
                                          SchemeColor(ClrTimeLogScrollBar), 0, 0, 0, "", "", win.X, win.ListY,
                                          win.Width, (win.Rows + 1) * (CharHeight + 2), false, false);
    if (slot != 0) {
        SetMouseCursor(BusyCursor);
        FillLogList(slot, rows, RowChars(win));
        rows = std::vector<TimeLogRow>();
        DrawListPart(slot, Interior, false);
        // The latest launches are at the end: the log opens there.
        SelectListItem(slot, ListBoxes[slot].count - 1);
        SetMouseCursor(ArrowCursor);
        ShowLogHints();
        for (;;) {
            std::uint8_t target = 0;
            const std::uint8_t kind = ReadInputEvent(false, target);
            if (kind == EvKey && KeyCode == KeyEsc) break;
            // A request to close the menu's window: the viewer closes first.
            if (kind == EvCommand) break;
            if (kind == EvKey && KeyCode == KeyF1) {
                ShowHelp(HelpTopic.View());
            } else if (kind == EvListBox && target == Interior) {
                // Choosing a row marks it in a plain list; the log has nothing to choose.
                ListBox& b = ListBoxes[slot];
                if (ListEntry* e = EntryAt(slot, b.current); e && e->mark) {
                    e->mark = 0;
                    DrawListItem(slot, e, static_cast<int>(b.current - b.top));
                }
                continue;
            } else if (kind != EvScreenRestored) {
                continue;
            }
            // The help window or the screen saver took the screen: the window is drawn again.
            DrawLogStrips(win, launches);
            DrawListBox(slot, true);
            ShowLogHints();
        }
        CloseListBox(slot);
    }
    ClearHints();
    RepaintWorkArea(win.X - 1, win.Y - 1, win.Width + 2, windowHeight + 2);
    AnimateImplode(win.X, win.Y, win.Width, windowHeight, true);
}

// ---- the setup ----

namespace {

// Deletes the log; a log that is not there is as cleared. 0 or the DOS result.
int ClearTimeLog() {
    const int rc = DosDelete(TimeLogPath().View());
    return rc == DosFileNotFound ? DosOk : rc;
}

}  // namespace

void SetupTimeLog() {
    std::uint8_t logging = Settings.TimeLog ? 1 : 0;
    // Wide and tall enough to cover the question and the messages it shows over itself.
    constexpr int cols = 54;
    for (;;) {
        SetHelpTopic("LOGSETUP");
        BeginDialog(0, cols, 15);
        AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 2, .Rows = 1, .Text = "Time Log"});
        const int box = AddControl({.Kind = CheckBox,
                                    .Col = 12,
                                    .Row = 5,
                                    .Cols = 32,
                                    .Rows = 2,
                                    .Text = "Log the programs you start",
                                    .State = logging,
                                    .HotKey = KeyAltL,
                                    .HotLetter = 'L'});
        const int clear = AddControl({.Kind = PushButton,
                                      .Data = 15,
                                      .Col = cols / 2 - 9,
                                      .Row = 8,
                                      .Cols = 18,
                                      .Rows = 2,
                                      .Text = "Clear the log",
                                      .HotKey = KeyAltC,
                                      .HotLetter = 'C'});
        const int ok = AddOkCancelButtons(cols, 12).Ok;
        const int result = RunDialog("ALT+L=Logging on/off  ALT+C=Clear the log  ENTER=Ok  ESC=Cancel", true);
        logging = Controls[box].State ? 1 : 0;
        if (result == ok) Settings.TimeLog = logging;
        if (result != clear) break;
        if (AskYesNo(-1, "Do you really want to clear the time log?")) {
            const int rc = ClearTimeLog();
            if (rc == DosOk)
                ShowMessage("The time log is cleared.");
            else
                ShowFileError(static_cast<std::int16_t>(rc), false);
        }
    }
    EndDialog();
}

}  // namespace ovl
