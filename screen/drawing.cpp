/*
 * Draws the menu's texts, boxes, buttons and opening and closing effects on top of the BGI-style
 * graphics calls. The larger shapes are layered on the smaller ones: a button is an outline, a
 * panel and a label, and an edit box is a panel with text. All of them share the graphics state
 * (colour, fill, justification, font, write mode), so the order of the setting calls matters. The
 * animations run each rectangle sequence twice in XOR mode between BeginAnimation and
 * EndAnimation, the second run erasing the first.
 */
#include "screen/drawing.h"

#include "dialogs/input.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "platform/graphics/graph.h"
#include "screen/layout.h"

#include <algorithm>
#include <cstring>

const std::uint8_t CheckerboardPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

void OutTextView(int x, int y, std::string_view text) {
    char buffer[256];
    // One byte is kept for the terminator, so longer texts are cut at 255 characters.
    std::size_t n = std::min<std::size_t>(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    OutTextXY(x, y, buffer);
}

void OutTextCentered(int x, int y, int width, int height, std::string_view text) {
    SetTextJustify(CenterText, CenterText);
    OutTextView(x + width / 2, y + height / 2 + 1, text);
    SetTextJustify(LeftText, CenterText);
}

void SetFillColor(int color) {
    // The set bits of the checkerboard take the display's brightest colour: drawn in colour 0 the
    // pattern would vanish into a black bar, which is not the light surface it stands for.
    if (!ColorDisplay && color == LightGray)
        SetFillPattern(CheckerboardPattern, GetMaxColor());
    else
        SetFillStyle(SolidFill, color);
}

void UseSmallFont() { SetTextStyle(SmallFont, HorizDir, 4); }
void UseDefaultFont() { SetTextStyle(DefaultFont, HorizDir, 1); }

// The width counts every character, while the height comes from at most the first 255. On return
// the default font is active, whichever font was set before.
void MeasureSmallText(std::string_view text, int& width, int& height) {
    UseSmallFont();
    width = 0;
    char one[2] = {0, 0};
    for (char c : text) {
        one[0] = c;
        width += TextWidth(one);
    }
    char buffer[256];
    std::size_t n = std::min<std::size_t>(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    height = TextHeight(buffer);
    UseDefaultFont();
}

void BarClipped(int x1, int y1, int x2, int y2) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    // Tested after the left and top edges are raised to 0; otherwise a box wholly off the left or
    // top would reach Bar with its corners reversed.
    if (x2 < 0 || y2 < 0) return;
    Bar(x1, y1, x2, y2);
}

void DrawFrame(int x1, int y1, int x2, int y2, int fill, int border) {
    SetColor(border);
    SetFillColor(fill);
    BarClipped(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    Rectangle(x1, y1, x2, y2);
}

// Light top and left edges with dark bottom and right ones look raised; pressed swaps the two
// colours. In the flat style an unpressed panel is filled with the command button colour, and the
// fill argument then only decides, by its sign, whether the inside is painted.
void DrawPanel(int x, int y, int width, int height, int fill, bool bevel, bool pressed) {
    const int x2 = x + width, y2 = y + height;
    if (bevel) {
        SetColor(pressed ? DarkGray : White);
        Line(x, y, x2, y);
        Line(x, y, x, y2);
        SetColor(pressed ? White : DarkGray);
        Line(x + 1, y2, x2, y2);
        Line(x2, y + 1, x2, y2);
        // The two corners where a light and a dark edge meet get a neutral gray.
        PutPixel(x2, y, LightGray);
        PutPixel(x, y2, LightGray);
        SetFillColor(fill);
    } else {
        SetColor(Black);
        Rectangle(x, y, x2, y2);
        SetFillColor(pressed ? fill : SchemeColor(ClrCommandButtons));
    }
    if (fill >= 0) Bar(x + 1, y + 1, x2 - 1, y2 - 1);
}

// The label area is x..x+width, and the frame lies outside it. With x = 100 and width = 60 the
// outline spans 97..162, the panel edges 98..161 and the fill 99..160, so neighbouring buttons
// need room for three extra pixels on the left and two on the right.
void DrawButton(int x, int y, int width, int height, std::string_view label, char hotKey, bool pressed) {
    SetColor(Black);
    Rectangle(x - 3, y - 3, x + width + 2, y + height + 2);
    // A pressed 3-D label is black over a white shadow: on a two-colour screen, where the face
    // is black for the white labels, the pressed face is white so that it stays readable.
    const bool inverted = pressed && GetMaxColor() < 15;
    if (Settings.ThreeDStyle)
        DrawPanel(x - 2, y - 2, width + 3, height + 3, inverted ? White : SchemeColor(ClrCommandButtons), true,
                  pressed);
    else
        DrawPanel(x - 2, y - 2, width + 3, height + 3, Black, false, pressed);
    DrawButtonLabel(x, y, width, height, label, hotKey, pressed);
}

// In the 3-D style the label is drawn twice, first as a shadow one pixel right and down, then as
// the face in the opposite colour. The flat style draws it once. Only the text is painted, so the
// button face must already be there.
void DrawButtonLabel(int x, int y, int width, int height, std::string_view label, char hotKey, bool pressed) {
    SetColor(pressed ? White : Black);
    SetTextJustify(CenterText, CenterText);
    // The underline text: blanks as long as the label, "_" under the first hot key character.
    char underline[256];
    std::size_t n = std::min<std::size_t>(label.size(), sizeof underline - 1);
    std::memset(underline, ' ', n);
    underline[n] = '\0';
    if (hotKey != 0) {
        // The search is case-sensitive and takes the first match: "Find" with 'n' gives two
        // blanks, "_" and a blank. Equal length and the same centring put the mark under its
        // letter in a fixed-width font. Without a match the line stays blank.
        std::size_t p = label.substr(0, n).find(hotKey);
        if (p != std::string_view::npos) underline[p] = '_';
    }
    const int cx = x + width / 2, cy = y + height / 2;
    if (Settings.ThreeDStyle) {
        OutTextView(cx + 1, cy + 1, label);
        if (hotKey != 0) OutTextXY(cx, cy + 2, underline);
        SetColor(pressed ? Black : White);
    }
    OutTextView(cx, cy, label);
    if (hotKey != 0) OutTextXY(cx - 1, cy + 1, underline);
    SetTextJustify(LeftText, CenterText);
    SetColor(Black);
}

void DrawTextBox(int x, int y, int width, int height, std::string_view text) {
    // Passing pressed as true gives the sunken edges, and in the flat style it also makes
    // DrawPanel use the edit box colour instead of the button colour.
    DrawPanel(x - 3, y - 3, width + 5, height + 5, SchemeColor(ClrDialogEditBox), Settings.ThreeDStyle && ColorDisplay,
              true);
    SetColor(SchemeColor(ClrDialogEditText));
    OutTextView(x + CharWidth - 2, y + height / 2, text);
}

// BGI coordinates count from the viewport's corner, so while this is on, drawing positions are
// relative to the WorkArea. Switch it off again before drawing at screen positions.
void SetWorkViewport(bool on) {
    if (on)
        SetViewPort(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width, WorkArea.y + WorkArea.height, ClipOn);
    else
        SetViewPort(0, 0, MaxX, MaxY, ClipOn);
}

void UnionRect(int& x, int& y, int& width, int& height, int x2, int y2, int width2, int height2) {
    // The far edges must be taken before x and y change. Joining x 10, width 20 with x 5, width 10
    // keeps right = 30, moves x to 5 and gives width 25.
    const int right = x + width, bottom = y + height;
    x = std::min(x, x2);
    y = std::min(y, y2);
    width = std::max(right, x2 + width2) - x;
    height = std::max(bottom, y2 + height2) - y;
}

bool RectsOverlap(int x1, int y1, int width1, int height1, int x2, int y2, int width2, int height2) {
    // The comparisons include equality because the far edges belong to the rectangles: 0..10 and
    // 10..20 share column 10.
    return x2 + width2 >= x1 && x1 + width1 >= x2 && y2 + height2 >= y1 && y1 + height1 >= y2;
}

// ---- sound cues ----

namespace {

// Pauses that only make things visible are taken only where a window shows them.
bool Watched() { return DisplayIsOpen() && !DisplayIsHeadless(); }

// Sweeps reprogram the speaker once per hertz; a machine of the program's era took a noticeable
// moment for the thousand steps, so a short pause every few steps keeps the sweep audible.
void SweepPause(int step) {
    // A sweep passes 1001 frequencies, 41 of them multiples of 25, which makes 41 pauses of 1 ms.
    if (step % 25 == 0 && Watched()) Delay(1);
}

}  // namespace

// Blocks the caller for 100 ms in all: two 40 ms tones with a 20 ms gap.
void AttentionBeep() {
    if (!Settings.SoundEnabled) return;
    Sound(840);
    Delay(40);
    NoSound();
    Delay(20);
    Sound(680);
    Delay(40);
    NoSound();
}

void SweepUp() {
    if (!Settings.SoundEnabled) return;
    for (int f = 1000; f <= 2000; ++f) {
        Sound(f);
        SweepPause(f);
    }
    NoSound();
}

void SweepDown() {
    if (!Settings.SoundEnabled) return;
    for (int f = 2000; f >= 1000; --f) {
        Sound(f);
        SweepPause(f);
    }
    NoSound();
}

// ---- animations ----

namespace {

// Two pixels on, two off, repeated along the line.
constexpr std::uint16_t AnimationLinePattern = 0x3333;
// Pause after each rectangle in a window, so that an animation of about 30 rectangles takes a
// visible 0.1-0.2 s; headless nobody watches, and the frames cost nothing.
constexpr int AnimationFrameMs = 5;

void AnimationPause() {
    if (Watched()) Delay(AnimationFrameMs);
}

// XOR drawing lets the same rectangle, drawn again, restore what was beneath it. Each call needs a
// matching EndAnimation, or later drawing would stay in XOR mode with dotted lines and a hidden
// pointer.
void BeginAnimation() {
    SetColor(White);
    SetLineStyle(UserBitLn, AnimationLinePattern, NormWidth);
    SetWriteMode(XORPut);
    MouseHide();
}

// Sets copy mode and solid lines as fixed defaults rather than restoring earlier values; the
// drawing colour stays white.
void EndAnimation() {
    MouseShow();
    SetWriteMode(CopyPut);
    SetLineStyle(SolidLn, 0, NormWidth);
}

// One move of a value toward its target by step. A step of 0, one that points away from the
// target, or one that would reach or pass it lands on the target.
int StepToward(int value, int step, int target) {
    // Each call either moves nearer to the target or lands on it, which is what ends the do loops
    // below. From 95 with step 10 toward 100 the next value would be 105, so the result is 100.
    if (value == target) return target;
    if (step == 0) return target;
    if ((target > value) != (step > 0)) return target;
    int next = value + step;
    if (step > 0 ? next >= target : next <= target) return target;
    return next;
}

void FrameRect(int x, int y, int width, int height) {
    Rectangle(x, y, x + width, y + height);
    AnimationPause();
}

// Grows from the centre; the size changes by twice the edge step because both sides move. For 150
// by 150 the edges move 10 and the size 20 per frame, reaching the full box in 8 frames. Sides
// under 15 have step 0 and jump to full size at once.
void ExplodeSequence(int x, int y, int width, int height) {
    const int sw = width / 15, sh = height / 15;
    int left = x + width / 2, top = y + height / 2, w = 0, h = 0;
    do {
        left = StepToward(left, -sw, x);
        top = StepToward(top, -sh, y);
        w = StepToward(w, 2 * sw, width);
        h = StepToward(h, 2 * sh, height);
        FrameRect(left, top, w, h);
    } while (left != x || top != y || w != width || h != height);
}

// The reverse of the growth: the corner moves to the centre while the size falls to 0, so the last
// frame is a single point.
void ImplodeSequence(int x, int y, int width, int height) {
    const int sw = width / 15, sh = height / 15;
    const int cx = x + width / 2, cy = y + height / 2;
    int left = x, top = y, w = width, h = height;
    do {
        left = StepToward(left, sw, cx);
        top = StepToward(top, sh, cy);
        w = StepToward(w, -2 * sw, 0);
        h = StepToward(h, -2 * sh, 0);
        FrameRect(left, top, w, h);
    } while (left != cx || top != cy || w != 0 || h != 0);
}

void ZoomSequence(int fx, int fy, int fw, int fh, int tx, int ty, int tw, int th) {
    const int dx = (fx - tx) / 15, dy = (fy - ty) / 15;
    // These are the steps of the right and bottom edges; the width changes by the left and right
    // steps together. From x 100, width 60 to x 10, width 300, dx is 6 and dr is 10, so the width
    // grows by 16 and both arrive in 15 frames.
    const int dr = ((tx + tw) - (fx + fw)) / 15, db = ((ty + th) - (fy + fh)) / 15;
    int x = fx, y = fy, w = fw, h = fh;
    do {
        x = StepToward(x, -dx, tx);
        y = StepToward(y, -dy, ty);
        w = StepToward(w, dr + dx, tw);
        h = StepToward(h, db + dy, th);
        FrameRect(x, y, w, h);
    } while (x != tx || y != ty || w != tw || h != th);
}

void MoveSequence(int x0, int y0, int width, int height, int tx, int ty, int sx, int sy) {
    int x = x0, y = y0;
    do {
        // The axes advance independently, so one may arrive early and wait for the other. The size
        // stays fixed.
        if (x != tx) x = StepToward(x, sx, tx);
        if (y != ty) y = StepToward(y, sy, ty);
        Rectangle(x, y, x + width, y + height);
        Delay(1);
    } while (x != tx || y != ty);
}

}  // namespace

void AnimateExplode(int x, int y, int width, int height, bool withSound) {
    BeginAnimation();
    ExplodeSequence(x, y, width, height);
    // The sweep plays between the drawing and the erasing run, while all the outlines are on
    // screen. Both runs need the same arguments, or parts of the outlines would remain.
    if (withSound) SweepUp();
    ExplodeSequence(x, y, width, height);
    EndAnimation();
}

void AnimateImplode(int x, int y, int width, int height, bool withSound) {
    BeginAnimation();
    ImplodeSequence(x, y, width, height);
    if (withSound) SweepDown();
    ImplodeSequence(x, y, width, height);
    EndAnimation();
}

void AnimateZoom(int fromX, int fromY, int fromW, int fromH, int toX, int toY, int toW, int toH) {
    // Runs only when the target's top lies above the start's; otherwise there is neither animation
    // nor sound.
    if (!(toY < fromY)) return;
    BeginAnimation();
    ZoomSequence(fromX, fromY, fromW, fromH, toX, toY, toW, toH);
    ZoomSequence(fromX, fromY, fromW, fromH, toX, toY, toW, toH);
    EndAnimation();
    SweepUp();
}

void AnimateMoveThenZoom(int x, int y, int width, int height, int areaX, int areaY, int areaW, int areaH, bool zoom) {
    // The box is centred in the area: a width of 100 in an area at 0 of width 640 gives tx = 270.
    const int tx = (areaW / 2 + areaX) - width / 2;
    const int ty = (areaH / 2 + areaY) - height / 2;
    const int sx = (tx - x) / 12, sy = (ty - y) / 12;
    BeginAnimation();
    MoveSequence(x, y, width, height, tx, ty, sx, sy);
    MoveSequence(x, y, width, height, tx, ty, sx, sy);
    EndAnimation();
    // Starts from the spot where the move ended. A box as tall as the area has ty equal to areaY,
    // so AnimateZoom returns without drawing.
    if (zoom) AnimateZoom(tx, ty, width, height, areaX, areaY, areaW, areaH);
}
