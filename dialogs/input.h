// The event reader and the mouse. Every interactive loop of the menu gets its input from
// ReadInputEvent, which merges the keyboard and the mouse mailbox into one stream of events, does
// the idle work while nothing happens (clock, screen saver), turns presses on the command bar into
// command events, hands presses and keys to an open list box, and records or plays back macros.
// The mouse routines are the program's thin layer over the mouse driver; without a driver they do
// nothing and return zeros.
#pragma once

#include "platform/common/key_codes.h"
#include "platform/mouse/mouse.h"

#include <cstdint>

enum EventKind : std::uint8_t {
    EvNone = 0,
    EvMouseMove = 1,
    EvLeftPress = 2,
    EvLeftRelease = 4,
    EvRightPress = 8,
    EvRightRelease = 16,
    EvKey = 32,
    EvListBox = 64,
    EvCommand = 128,
    EvScreenRestored = 200,
};

// ---- the current input event, overwritten by every ReadInputEvent ----
extern std::uint8_t InputEventKind;  // the kind of the last event (also ReadInputEvent's result)
extern std::uint8_t EventButtons;    // button state at the last mouse event (bit 0 left, 1 right)
extern std::int16_t EventX, EventY;  // position at the last mouse event, in screen pixels
extern std::uint8_t KeyCode;         // key of a key event; 0 for every other event
// The key event's code is a typed character. A code from 128 up is then a character of the code
// page's upper half (84h is a-umlaut), not 128 + the scan code of an extended key.
extern bool KeyIsText;
// Set while a text field waits for input: only then does a character from 128 up reach the
// program (elsewhere it could be taken for the extended key of the same code, and it is left out).
extern bool TypedTextWanted;
extern bool ShiftDown;            // a Shift key was down when the event was read
extern bool CtrlDown;             // Ctrl was down when the event was read
extern std::uint8_t EventTarget;  // the target byte of the last event (as ReadInputEvent's out)

// ---- idle state ----
// Minute of the hour plus seconds / 100, as ClockStamp; the screen saver starts when the clock
// reaches it. 100.0: beyond every clock reading (set at start-up and after full redraws).
extern double IdleDeadline;
// True while an overlay service runs that must not be interrupted by the screen saver.
extern bool QuietMode;
// Forgets the last event and puts the idle state back to its start-up values.
void ResetInputState();

// ---- mouse ----
struct MouseInfoRecord {
    bool Present = false;
    std::uint16_t Buttons = 0;
};
extern MouseInfoRecord MouseInfo;

void MouseReset();  // fills MouseInfo; also removes the event handler
void MouseShow();
void MouseHide();
void MouseGetState(std::uint16_t& buttons, std::int16_t& x, std::int16_t& y);
void MouseMoveTo(int x, int y);
void MouseButtonPresses(int button, std::uint16_t& status, std::uint16_t& count, std::int16_t& x, std::int16_t& y);
void MouseLimitX(int a, int b);
void MouseLimitY(int a, int b);
// 32 words: 16 of screen mask, then 16 of cursor mask, leftmost pixel in bit 15.
void MouseSetShape(int hotX, int hotY, const std::uint16_t* words);
void MouseSetHandler(std::uint16_t mask, MouseHandler handler);
void MouseSetRatio(int horizontal, int vertical);

// ---- the reader ----
// Waits for the next event and fills the event fields; returns its kind. target receives the
// command-bar entry of an EvCommand or the list part of an EvListBox, else 0. recordMoves asks
// the macro recorder to write mouse moves too.
std::uint8_t ReadInputEvent(bool recordMoves, std::uint8_t& target);
// A mouse event or a key is waiting.
bool InputPending();
// One pass of idle work: the clock, then the screen saver when its time has come.
void IdleTick();
// IdleTick, then IdleDeadline := ClockStamp + ScreenSaverMinutes.
void RestartIdleTimer();
// Moves the pointer visibly, one pixel at a time, to (x, y), then waits MacroSpeed * 200 ms.
void GlideMouseTo(int x, int y);
// True while ReadInputEvent waits for the devices (the wait loop runs).
bool WaitingForInput();

// Without a window the only input is a macro. When the program must wait for input that can
// never come (headless, no macro playing), every wait for input calls this handler instead of
// waiting forever; the menu program installs one that ends the run. Null: wait as usual.
using InputEndedHandlerFn = void (*)();
extern InputEndedHandlerFn InputEndedHandler;
// For a wait for the devices that is about to begin: true when it must not begin, because only a
// macro can give input (headless, a handler installed, no event or key waiting). When no macro
// plays either, InputEndedHandler is called first (in the menu program it does not return);
// while one plays, its next line is the input the wait was for.
bool EndWaitWithoutInput();
// The longest a wait for input sleeps before it looks at the clock again, even when nothing is
// due: after a suspend or a change of the host clock the screen is right again within this time.
constexpr int LongestIdleWaitMs = 5000;
// How long a wait for input may sleep in the host before the idle work has something to do: the
// clock's next minute, the screen saver's time; at least 1, at most LongestIdleWaitMs. The host
// wakes the wait at once for an input event.
int IdleWaitMs();
