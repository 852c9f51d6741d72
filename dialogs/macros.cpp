#include "dialogs/macros.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "menu/text_file.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <charconv>
#include <cstdio>

bool MacroOpen = false;
std::int16_t MacroError = 0;
MacroErrorHandlerFn MacroErrorHandler = nullptr;
std::int32_t MacroPrevTime = 0;

namespace {

TextFile MacroFile;

// The message box does not say which file failed, nor is it seen in a headless run: a line on
// standard error names it too, as a DOS path and as the host file.
void Report(int code) {
    // Code 0 returns at once, so callers pass their result without testing it. In QuietMode, or
    // with no handler installed, nothing is shown.
    if (code == 0 || QuietMode || !MacroErrorHandler) return;
    PathString full;
    std::string dosName(MacroFileName.View());
    if (DosFullPath(MacroFileName.View(), full) == DosOk) dosName = full.Str();
    std::string host;
    std::string where = DosToHostPath(dosName, host) == DosOk ? " (" + host + ")" : "";
    std::fprintf(stderr, "zk_prog: macro file %s%s: %s\n", dosName.c_str(), where.c_str(),
                 std::string(FileErrorText(code).View()).c_str());
    MacroErrorHandler(code);
}

// The macro is stopped before an error is shown: the box reads its answer from the keyboard,
// never from the macro, whose next lines would otherwise be fed into it (each bad one opening
// another box).
void StopMacroThenReport(int code) {
    StopMacro();
    // StopMacro has put the result of closing the file into MacroError, so the code that caused
    // the stop is stored again here.
    MacroError = static_cast<std::int16_t>(code);
    Report(code);
}

}  // namespace

PString<80> FormatMacroLine(const MacroEvent& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u %u %u %u %d %d %d %d %ld", unsigned(e.Kind), unsigned(e.Target),
                  unsigned(e.Buttons), unsigned(e.Key), int(e.X), int(e.Y), e.Shift ? 1 : 0, e.Ctrl ? 1 : 0,
                  long(e.Time));
    return PString<80>(buf);
}

// All nine numbers are parsed into v before e is touched, so a bad line leaves e as it was.
int ParseMacroLine(std::string_view line, MacroEvent& e) {
    std::int32_t v[9];
    std::size_t pos = 0;
    for (auto& n : v) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        if (start == pos) return DosInvalidFormat;
        const char* first = line.data() + start;
        const char* last = line.data() + pos;
        // from_chars does not take a leading plus sign, so one is skipped. A lone "+" then leaves
        // an empty range and is refused.
        if (*first == '+') ++first;
        auto [end, ec] = std::from_chars(first, last, n);
        if (ec != std::errc() || end != last) return DosInvalidFormat;
    }
    e.Kind = static_cast<std::uint8_t>(v[0]);
    e.Target = static_cast<std::uint8_t>(v[1]);
    e.Buttons = static_cast<std::uint8_t>(v[2]);
    e.Key = static_cast<std::uint8_t>(v[3]);
    e.X = static_cast<std::int16_t>(v[4]);
    e.Y = static_cast<std::int16_t>(v[5]);
    e.Shift = v[6] == 1;
    e.Ctrl = v[7] == 1;
    e.Time = v[8];
    return 0;
}

// Does not close the file and leaves MacroError alone; an open file has to be closed first, as
// StopMacro does.
void ResetMacroState() {
    MacroOpen = false;
    MacroFileName.clear();
    MacroMode = MacroOff;
    Settings.MacroLine = 0;
    MacroSpeed = 0;
    MacroPrevTime = 0;
}

void InitMacros(MacroErrorHandlerFn handler) {
    ResetMacroState();
    MacroErrorHandler = handler;
}

void StopMacro() {
    int closeRc = 0;
    if (MacroOpen) {
        closeRc = MacroFile.Close();
        MacroError = static_cast<std::int16_t>(closeRc);
    }
    ResetMacroState();
    if (!QuietMode) DrawStatusLine();
    Report(closeRc);
}

void StartRecording(std::string_view fileName, bool fresh) {
    // The caller may pass MacroFileName itself. A full path, so that every later line (and the
    // recording resumed after a launch) goes to the file that was started.
    PathString name = FullPathFromProgramDirectory(fileName);
    if (MacroFile.IsOpen()) MacroFile.Close();
    MacroFileName = name;
    int rc = fresh ? MacroFile.Create(MacroFileName.View()) : MacroFile.OpenAppend(MacroFileName.View());
    MacroError = static_cast<std::int16_t>(rc);
    MacroOpen = MacroError == 0;
    MacroMode = !MacroOpen ? MacroOff : fresh ? MacroArmed : MacroRecording;
    Report(MacroError);
    DrawStatusLine();
}

void StartPlayback(std::string_view fileName, std::int32_t skipLines, std::uint8_t speed) {
    // The caller may pass MacroFileName itself, which the reset empties.
    PathString name = FullPathFromProgramDirectory(fileName);
    if (MacroOpen)
        StopMacro();
    else
        ResetMacroState();
    MacroFileName = name;
    MacroSpeed = speed;
    MacroError = static_cast<std::int16_t>(MacroFile.OpenRead(MacroFileName.View()));
    MacroOpen = MacroError == 0;
    Report(MacroError);
    if (MacroOpen && skipLines > 0) {
        while (!MacroFile.Eof() && skipLines > 0 && MacroError == 0) {
            MacroFile.SkipLine();
            --skipLines;
            ++Settings.MacroLine;
        }
        if (MacroError != 0) StopMacro();
    }
    MacroMode = MacroOpen ? MacroPlaying : MacroOff;
    DrawStatusLine();
}

void RecordEvent(std::uint8_t kind, std::uint8_t target, std::uint8_t buttons, std::int16_t x, std::int16_t y,
                 std::uint8_t key, bool shift, bool ctrl) {
    if (key == KeyF10) {
        StopMacro();
        return;
    }
    if (!MacroOpen) return;
    MacroEvent e{kind, target, buttons, key, x, y, shift, ctrl, PackedNow()};
    int rc = MacroFile.WriteLine(FormatMacroLine(e).View());
    if (rc == 0) rc = MacroFile.Flush();
    MacroError = static_cast<std::int16_t>(rc);
    if (MacroError != 0) StopMacroThenReport(MacroError);
}

void PlayNextEvent(std::uint8_t& kind, std::uint8_t& target, std::uint8_t& buttons, std::int16_t& x, std::int16_t& y,
                   std::uint8_t& key, bool& shift, bool& ctrl) {
    kind = 0;
    if (BiosKeyPressed()) {
        if (ReadKeyCode() == KeyF10) {
            StopMacro();
            return;
        }
    }
    if (!MacroOpen || MacroFile.Eof()) {
        // Nothing left to play (a resumed macro that was already at its end).
        StopMacro();
        return;
    }
    ++Settings.MacroLine;
    MacroEvent e;
    MacroError = static_cast<std::int16_t>(ParseMacroLine(MacroFile.ReadLineView(), e));
    if (MacroError != 0) {
        // A line that is not an event is not played: half-read fields could press anything.
        StopMacroThenReport(MacroError);
        return;
    }
    if (Settings.MacroLine > 1) {
        if (MacroSpeed == 1) {
            WaitRecordedGap(e.Time);
        } else if (MacroSpeed == 2) {
            if (e.Kind == EvKey)
                Delay(350);
            else if (e.Kind > EvMouseMove)
                Delay(2000);
        }
    }
    MacroPrevTime = e.Time;
    kind = e.Kind;
    target = e.Target;
    buttons = e.Buttons;
    x = e.X;
    y = e.Y;
    key = e.Key;
    shift = e.Shift;
    ctrl = e.Ctrl;
    if (MacroFile.Eof()) StopMacro();
}

std::int32_t PackedNow() {
    DosDate d = GetDate();
    DosTime t = GetTime();
    // Seconds are stored halved, so stamps move in steps of two seconds. 1 January 1990, 00:00:10
    // gives 10 << 25, 1 << 21, 1 << 16 and 5, together 337707013.
    std::uint32_t packed = (std::uint32_t(d.Year - 1980) << 25) | (std::uint32_t(d.Month) << 21) |
                           (std::uint32_t(d.Day) << 16) | (std::uint32_t(t.Hour) << 11) |
                           (std::uint32_t(t.Minute) << 5) | std::uint32_t(t.Second / 2);
    return static_cast<std::int32_t>(packed);
}

void WaitRecordedGap(std::int32_t time) {
    if (MacroPrevTime <= 0) return;
    std::int32_t goal =
        static_cast<std::int32_t>(std::uint32_t(PackedNow()) + (std::uint32_t(time) - std::uint32_t(MacroPrevTime)));
    // The packed time turns every other second: sleep until it next does, or a key comes.
    while (PackedNow() < goal && !BiosKeyPressed()) {
        const DosTime t = GetTime();
        PumpEvents((2 - t.Second % 2) * 1000 - t.Hundredths * 10 + 10);
    }
    IdleDeadline = 100.0;
}
