// Keystroke macros: the program's own input events recorded to a text file, one event per line as
// nine integers, and played back through the event reader. The mode, speed, position and file name
// live in the settings record, so a macro goes on where it stopped when the menu comes back after
// a launched program.
#pragma once

#include "menu/settings.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

enum MacroModes : std::uint8_t { MacroOff = 0, MacroArmed = 1, MacroPlaying = 2, MacroRecording = 3 };

// The saved fields (the line count is Settings.MacroLine, a packed 32-bit field).
inline std::uint8_t& MacroMode = Settings.MacroMode;
inline std::uint8_t& MacroSpeed = Settings.MacroSpeed;
inline PString<79>& MacroFileName = Settings.MacroFileName;

using MacroErrorHandlerFn = void (*)(int code);

extern bool MacroOpen;
extern std::int16_t MacroError;
extern MacroErrorHandlerFn MacroErrorHandler;
extern std::int32_t MacroPrevTime;

void InitMacros(MacroErrorHandlerFn handler);
void ResetMacroState();
void StopMacro();
// fresh: creates or empties the file and arms the recording; otherwise appends and records now.
void StartRecording(std::string_view fileName, bool fresh);
// Plays the file after skipping skipLines lines (the lines a previous run already consumed).
void StartPlayback(std::string_view fileName, std::int32_t skipLines, std::uint8_t speed);
void RecordEvent(std::uint8_t kind, std::uint8_t target, std::uint8_t buttons, std::int16_t x, std::int16_t y,
                 std::uint8_t key, bool shift, bool ctrl);
// Fills the event from the next line; kind 0 when the macro stopped (F10, a bad line, an error).
void PlayNextEvent(std::uint8_t& kind, std::uint8_t& target, std::uint8_t& buttons, std::int16_t& x, std::int16_t& y,
                   std::uint8_t& key, bool& shift, bool& ctrl);
// The current date and time as a packed DOS time stamp.
std::int32_t PackedNow();
void WaitRecordedGap(std::int32_t time);

// One macro line: the nine fields in file order, the text form and its parser (tests use both).
struct MacroEvent {
    std::uint8_t Kind = 0, Target = 0, Buttons = 0, Key = 0;
    std::int16_t X = 0, Y = 0;
    bool Shift = false, Ctrl = false;
    std::int32_t Time = 0;
};
PString<80> FormatMacroLine(const MacroEvent& event);
// 0, or DosInvalidFormat for a line without nine integers (more are ignored).
int ParseMacroLine(std::string_view line, MacroEvent& event);
