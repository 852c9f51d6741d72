// The time log: one line per launch and per return of the menu, in TIMELOG.TXT of the menu
// directory.
#include "overlay_services/services.h"

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"

#include <cstdio>

namespace ovl {

PathString TimeLogPath() { return JoinPath(GetMenuDirectory().View(), "TIMELOG.TXT"); }

std::string TimeLogLine(int kind, std::string_view text, int year, int month, int day, int hour, int minute) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    const char* what = kind == 1 ? "START " : kind == 2 ? "RETURN" : "EVENT ";
    std::string line = std::string(stamp) + " " + what;
    if (!text.empty()) line += " " + std::string(text);
    return line + "\r\n";
}

void LogEvent(int kind, std::string_view text) {
    DosDate d = GetDate();
    DosTime t = GetTime();
    std::string line = TimeLogLine(kind, text, d.Year, d.Month, d.Day, t.Hour, t.Minute);
    PathString path = TimeLogPath();
    DosHandle h = -1;
    if (DosOpen(path.View(), DosOpenMode::ReadWrite, h) != DosOk) {
        if (DosCreate(path.View(), h) != DosOk) return;  // the log is never worth a message
    }
    std::int64_t size = 0;
    if (DosFileSize(h, size) == DosOk && DosSeek(h, size) == DosOk) DosWrite(h, line.data(), line.size());
    DosClose(h);
}

void ShowTimeLog() { NotBuiltYet("The time log viewer"); }

}  // namespace ovl
