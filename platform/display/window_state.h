// Where the menu's window was when the program last ended: kept in a small text file of the
// display's own (not in the menu's settings), so that the window comes back where the user left it
// each time the menu starts again after a launched program.
//
// The file is $XDG_STATE_HOME/iconara/window (or ~/.local/state/iconara/window), lines of
// "name value...": "position X Y", "size W H", "fullscreen 0|1". Size and position are those of the
// window when not fullscreen, so leaving fullscreen gives the user's window back.
#pragma once

#include <string>

struct WindowPlacement {
    bool Valid = false;  // a position and a size were read
    int X = 0, Y = 0;
    int Width = 0, Height = 0;
    bool Fullscreen = false;
};

// The path of the file, "" when neither XDG_STATE_HOME nor HOME is set.
std::string WindowStatePath();

// Parses the file's text; unknown lines are skipped, a damaged or implausible line makes it
// invalid (a size below 64 pixels, or above 32768, or a position beyond +/-100000).
WindowPlacement ParseWindowPlacement(const std::string& text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

// Reads and writes the file at WindowStatePath(). Writing creates the folders and replaces the
// file atomically; false on failure (the window is then simply not remembered).
WindowPlacement LoadWindowPlacement();
bool SaveWindowPlacement(const WindowPlacement& placement);
