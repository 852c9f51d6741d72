// Start-up and shut-down of the menu program, and the globals that start-up fills for every other
// module: the screen layout, the data file paths, the run flags, the mouse mailbox and pointers.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

// A screen rectangle in pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// ---- screen layout, computed once after the graphics mode is set (8x8 default font) ----
extern int CharWidth;         // TextWidth("M")
extern int CharHeight;        // TextHeight("My")
extern int MaxX, MaxY;        // GetMaxX, GetMaxY
extern int TitleBarHeight;    // 2 * CharHeight + 4
extern int CommandBarHeight;  // CharHeight div 2 + 2 * CharHeight + 2; the status line alike
extern ScreenRect WorkArea;   // the icon area between the command bar and the status line
// Fills the layout from the current graphics mode and font.
void ComputeScreenLayout();

// ---- run state ----
extern std::uint8_t FreshStart;     // 1 without /X: the user started the menu
extern std::uint8_t LeaveMenu;      // set by the batch writer; ends the main loop
extern std::uint8_t ColorDisplay;   // 16 colours or more
extern std::uint8_t IconCacheSize;  // /I, default 30
extern int GraphDriver, GraphMode;
extern PathString AppBatchPath;  // ZK_APP.BAT in the menu directory
extern PathString SettingsPath;  // ZK.INF in the menu directory
extern PathString IconFilePath;  // ZK_COLOR.DEF or ZK_MONO.DEF in the program directory
extern PString<26> DriveLetters;
// Puts the run state, the data file paths and the mouse mailbox back to their start-up values
// (the screen layout is left: ComputeScreenLayout fills it).
void ResetStartupState();

// ---- command line ----
// The parameters of this run (argv[1..]); set once by main, read by GetSwitch and the restart line.
void SetProgramParameters(int count, const char* const* parameters);
int ParameterCount();
std::string_view Parameter(int index);  // 1-based
// The last parameter that begins with "/" and the letter (upper-cased), whole and upper-cased.
// True when one was found.
bool GetSwitch(char letter, PString<255>& text);

// ---- the run ----
// Finds the program's directory and makes it current (DOS and host alike).
void FindProgramDirectory();
// Start-up steps up to the graphics mode and the settings; false when the graphics mode could not
// be set. userDriverFailed: /U named a driver that could not be installed.
bool InitMenuProgram(bool& userDriverFailed);
// Installs the /U driver; false when it cannot be installed.
bool InstallUserGraphicsDriver(std::string_view name);
void ShowGreeting();
// Removes what a replace cut short (the program killed between writing a file's new copy and
// renaming it over the old one) left beside the menu's files: stale ".zk-replace-XXXXXX" scratch
// files in the program directory, the menu directory and the MenuFile's directory. A scratch
// file written to within the last minute is left alone: another menu may be saving right now.
void RemoveStaleReplaceFiles();
// The whole run of the menu program: start-up, the main loop, shut-down. Returns the exit code 0.
int RunMenuProgram(int argc, const char* const* argv);

// ---- mouse mailbox: written only by MouseEventHandler, polled by the event reader ----
extern volatile std::uint16_t MouseEventMask, MouseButtons;
extern volatile std::int16_t MouseX, MouseY;
void MouseEventHandler(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y);

// ---- mouse pointers ----
struct MouseCursorShape {
    const std::uint16_t* Shape = nullptr;  // 16 words screen mask, 16 words cursor mask
    std::int16_t HotX = 0, HotY = 0;
};
extern MouseCursorShape BusyCursor, ArrowCursor;
void InitMouseCursors();
void SetMouseCursor(const MouseCursorShape& shape);
