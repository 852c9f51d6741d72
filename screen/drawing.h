// The drawing vocabulary of the menu: centred text, fills that stay readable on two-colour
// displays, framed boxes, bevelled panels and buttons with underlined hot keys, edit boxes,
// rectangle arithmetic, the two fonts, the sound cues and the dotted XOR rectangles that play when
// windows open and close.
//
// Rectangles are x, y, width, height and cover x..x+width, y..y+height inclusive; DrawFrame and
// BarClipped take corners. The text justification stands at left/centre between calls; routines
// that change it set it back. None of the primitives hides the pointer (callers do); the
// animations hide and show it themselves.
#pragma once

#include <cstdint>
#include <string_view>

// The 8x8 checkerboard (AA 55 ...) that stands for light gray on two-colour displays.
extern const std::uint8_t CheckerboardPattern[8];

// OutTextXY of a text that need not be NUL-terminated (at most 255 characters are drawn).
void OutTextView(int x, int y, std::string_view text);
// Text centred on (x + width div 2, y + height div 2 + 1).
void OutTextCentered(int x, int y, int width, int height, std::string_view text);
// Fill for the next Bar; light gray is a checkerboard unless ColorDisplay.
void SetFillColor(int color);
void UseSmallFont();    // SmallFont, horizontal, size 4
void UseDefaultFont();  // DefaultFont, horizontal, size 1
// Width (the sum of the single characters' widths) and height of a text in the small font.
void MeasureSmallText(std::string_view text, int& width, int& height);

// A bar in the current fill; negative x1/y1 start at 0, a negative x2 or y2 draws nothing.
void BarClipped(int x1, int y1, int x2, int y2);
// A filled box with a one-pixel border.
void DrawFrame(int x1, int y1, int x2, int y2, int fill, int border);
// A raised or sunken bevelled box (bevel), or a flat black-edged one; fill < 0 keeps the inside.
void DrawPanel(int x, int y, int width, int height, int fill, bool bevel, bool pressed);
void DrawButton(int x, int y, int width, int height, std::string_view label, char hotKey, bool pressed);
void DrawButtonLabel(int x, int y, int width, int height, std::string_view label, char hotKey, bool pressed);
// A sunken edit box showing a text (not clipped).
void DrawTextBox(int x, int y, int width, int height, std::string_view text);
// On: the WorkArea is the viewport; off: the whole screen. Clipping on in both.
void SetWorkViewport(bool on);

void UnionRect(int& x, int& y, int& width, int& height, int x2, int y2, int width2, int height2);
// Touching rectangles overlap.
bool RectsOverlap(int x1, int y1, int width1, int height1, int x2, int y2, int width2, int height2);

// Sound cues, silent unless SoundEnabled.
void AttentionBeep();
void SweepUp();
void SweepDown();

void AnimateExplode(int x, int y, int width, int height, bool withSound);
void AnimateImplode(int x, int y, int width, int height, bool withSound);
void AnimateZoom(int fromX, int fromY, int fromW, int fromH, int toX, int toY, int toW, int toH);
void AnimateMoveThenZoom(int x, int y, int width, int height, int areaX, int areaY, int areaW, int areaH, bool zoom);
