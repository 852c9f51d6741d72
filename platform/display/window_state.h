// Where the menu's window was when the program last ended: kept in a small text file of the
// display's own (not in the menu's settings), so that the window comes back where the user left it
// each time the menu starts again after a launched program.
//
// The file is $XDG_STATE_HOME/iconara/window (or ~/.local/state/iconara/window), lines of
// "name value...": "position X Y", "size W H PW PH" (the window's inner size W by H for a picture
// of PW by PH pixels, a graphics mode: one line for each mode it was used in, the latest first),
// "fullscreen 0|1". The position is that of the window's frame, the outer corner of what the
// window manager puts around it, so that the window comes back exactly where it was left however
// the manager decorates it. Size and position are those of the window when not fullscreen, so
// leaving fullscreen gives the user's window back. "size W H" alone (an earlier file) holds for
// any picture.
#pragma once

#include <string>
#include <vector>

// The window's inner size for one picture size (a graphics mode); picture 0 by 0: for any.
struct WindowSize {
    int Width = 0, Height = 0;
    int PictureWidth = 0, PictureHeight = 0;
};

struct WindowPlacement {
    bool Valid = false;         // a position and a size were read
    int X = 0, Y = 0;           // the frame's top left corner
    int Width = 0, Height = 0;  // the latest size, for PictureWidth by PictureHeight
    int PictureWidth = 0, PictureHeight = 0;
    bool Fullscreen = false;
    std::vector<WindowSize> OtherSizes;  // the sizes of the other graphics modes, kept
};

// The size kept for a picture of this size, when one is.
bool WindowSizeFor(const WindowPlacement& placement, int pictureWidth, int pictureHeight, WindowSize& size);
// Makes this size the latest, for this picture; the other modes' sizes stay.
void SetWindowSize(WindowPlacement& placement, int pictureWidth, int pictureHeight, int width, int height);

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
