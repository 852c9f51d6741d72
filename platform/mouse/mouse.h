// The mouse driver (INT 33h) as a plain data model: the show counter, position, ranges, button
// press and release counters, mickey ratio, graphics pointer shape and the user event handler.
// The display feeds host mouse events in through MouseDriverEvent and draws the pointer from
// MouseDriverPointer; the menu program builds its own mouse routines on the other functions.
#pragma once

#include <cstdint>

// Condition bits of an event, as the driver hands them to the user handler (AX).
enum MouseConditions : std::uint16_t {
    MouseMoved = 1,
    MouseLeftPressed = 2,
    MouseLeftReleased = 4,
    MouseRightPressed = 8,
    MouseRightReleased = 16,
    MouseMiddlePressed = 32,
    MouseMiddleReleased = 64,
    MouseWheelMoved = 128,  // the wheel turned: its steps are in the high byte of the buttons
};
// Button state bits (BX of function 3).
enum MouseButtonBits : std::uint16_t { MouseLeftButton = 1, MouseRightButton = 2, MouseMiddleButton = 4 };

// The user event handler: condition bits that occurred, button state, position (AX, BX, CX, DX).
using MouseHandler = void (*)(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y);

// ---- set-up by the display ----
// Whether a driver answers: true while a display (windowed or headless) is open.
void MouseDriverSetPresent(bool present);
bool MouseDriverPresent();
// The size of the screen in pixels: the ranges a reset gives and the centre it moves to.
void MouseDriverSetScreen(int width, int height);

// ---- the driver functions ----
struct MouseResetResult {
    bool Present;
    std::uint16_t Buttons;
};
// Function 0: pointer hidden (counter -1) at the centre of the screen, full-screen ranges, the
// default arrow shape, counters cleared, ratio 8/16, handler removed. Buttons is 2 when present.
MouseResetResult MouseDriverReset();
void MouseDriverShow();  // function 1: counter +1, never above 0 (0 = visible)
void MouseDriverHide();  // function 2: counter -1
int MouseDriverShowCounter();

struct MouseState {
    std::uint16_t Buttons;
    std::int16_t X, Y;
};
MouseState MouseDriverGetState();      // function 3
void MouseDriverMoveTo(int x, int y);  // function 4 (clamped to the ranges; no handler call)

// Functions 5 and 6: button 0 left, 1 right, 2 middle. Count is the number of presses (releases)
// since the last call for that button, which clears it; X, Y the position of the last one.
struct MouseButtonInfo {
    std::uint16_t Buttons;
    std::uint16_t Count;
    std::int16_t X, Y;
};
MouseButtonInfo MouseDriverButtonPresses(int button);
MouseButtonInfo MouseDriverButtonReleases(int button);

void MouseDriverLimitX(int a, int b);  // function 7: range min(a,b)..max(a,b); position clamped
void MouseDriverLimitY(int a, int b);  // function 8
struct MouseRange {
    int MinX, MaxX, MinY, MaxY;
};
MouseRange MouseDriverRanges();

// Function 9: hot spot and 64 bytes: 16 words of screen mask, then 16 words of cursor mask, one
// word per row, leftmost pixel in bit 15 (words little-endian, as they lie in memory). Copied.
void MouseDriverSetShape(int hotX, int hotY, const std::uint8_t masks[64]);
// The same with the 32 words already assembled.
void MouseDriverSetShapeWords(int hotX, int hotY, const std::uint16_t words[32]);

void MouseDriverSetHandler(std::uint16_t mask, MouseHandler handler);  // function 0Ch
void MouseDriverSetRatio(int horizontal, int vertical);                // function 0Fh
struct MouseRatio {
    int Horizontal, Vertical;
};
MouseRatio MouseDriverRatio();

// ---- input from the host ----
// A host event: the condition bits that occurred, the button state after it and the position in
// screen pixels. The position is clamped to the ranges, the counters are updated and the user
// handler is called when (mask & its mask) != 0, with the clamped position.
void MouseDriverEvent(std::uint16_t mask, std::uint16_t buttons, int x, int y);

// Host events that arrive together (a press and its release in one batch of window events) are
// queued, and the display hands them to the handler one at a time, one per pass of its event
// pump, so the program sees every click. A movement behind a movement replaces it; the queue keeps
// at most MouseQueueCapacity events, dropping the oldest movement (else the oldest event) when full.
constexpr int MouseQueueCapacity = 64;
void MouseDriverQueueEvent(std::uint16_t mask, std::uint16_t buttons, int x, int y);
// Hands the oldest queued event to MouseDriverEvent; false when none was waiting.
bool MouseDriverDeliverQueued();
int MouseDriverQueuedCount();
// Where the pointer will be once the queue is handed over (the driver's position when it is empty).
MouseState MouseDriverQueuedState();
// The wheel steps of an event's buttons word: positive towards the user (down), negative away.
inline int MouseWheelSteps(std::uint16_t buttons) { return static_cast<std::int8_t>(buttons >> 8); }

// ---- what the display needs to draw the pointer ----
struct MousePointerView {
    bool Visible;    // show counter >= 0
    int X, Y;        // position
    int HotX, HotY;  // hot spot inside the 16x16 shape
    std::uint16_t ScreenMask[16];
    std::uint16_t CursorMask[16];
};
MousePointerView MouseDriverPointer();
// Grows whenever the drawn pointer changes (shown, hidden, moved, new shape).
std::uint64_t MouseDriverPointerGeneration();
// Grows whenever the program moves the pointer itself (MoveTo, or a range that clamps it), so the
// display can bring the host pointer along.
std::uint64_t MouseDriverMoveGeneration();
