// The screen layout: the character cell of the default font, the screen extent, the heights of
// the three bars and the WorkArea where the icons live. The globals (CharWidth, CharHeight, MaxX,
// MaxY, TitleBarHeight, CommandBarHeight, WorkArea, ColorDisplay) and ComputeScreenLayout belong
// to start-up, which computes them once right after the graphics mode is set; the screen modules
// only read them.
#pragma once

#include "menu/startup.h"

// B of the screen regions: the last row of the WorkArea; the status line's separating line is
// row B + 1 and its fill starts at B + 2.
inline int StatusLineTop() { return WorkArea.y + WorkArea.height; }
