// Painting of the WorkArea and the screen saver. The icons of a page are never kept as a picture:
// whatever covered part of the WorkArea goes away, the rectangle is cleared and every icon of the
// page that touches it is drawn again from the page's item list.
#pragma once

#include <cstdint>

struct MenuItem;

// The 8x8 pattern of the dotted MODIFY background (FE FF ... FF).
extern const std::uint8_t ModifyPattern[8];

// One item's icon and label at (x, y) in the current viewport; the caller has set colour, font
// and justification.
void DrawItem(const MenuItem& item, int x, int y);
// Repaints that screen rectangle of the WorkArea.
void RepaintWorkArea(int x, int y, int width, int height);
// Makes a page current and draws it (title bar and icons); pages outside 1..50 change nothing.
void ShowPage(int page, bool animate);
// The three bars and the whole WorkArea; pending keys are discarded.
void RepaintScreen();
// Runs until input is pending, then redraws the main screen.
void ScreenSaver();
