#include "dialogs/input.h"

#include "dialogs/dialogs.h"
#include "dialogs/macros.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/display/display.h"
#include "screen/clock.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <cmath>

std::uint8_t InputEventKind = EvNone;
std::uint8_t EventButtons = 0;
std::int16_t EventX = 0, EventY = 0;
std::uint8_t KeyCode = 0;
bool KeyIsText = false;
bool TypedTextWanted = false;
bool ShiftDown = false;
bool CtrlDown = false;
std::uint8_t EventTarget = 0;

// In the minute.second form of ClockStamp. No stamp reaches 100.0, so the first IdleTick cannot
// start the screen saver before RestartIdleTimer has set a real deadline.
double IdleDeadline = 100.0;
bool QuietMode = false;

void ResetInputState() {
    InputEventKind = EvNone;
    EventButtons = 0;
    EventX = EventY = 0;
    KeyCode = 0;
    KeyIsText = false;
    TypedTextWanted = false;
    ShiftDown = CtrlDown = false;
    EventTarget = 0;
    IdleDeadline = 100.0;
    QuietMode = false;
}

// The wrappers below test Present before they call the driver, so callers can use them without a
// mouse.
MouseInfoRecord MouseInfo;

// ---- mouse ----

void MouseReset() {
    MouseResetResult r = MouseDriverReset();
    MouseInfo.Present = r.Present;
    MouseInfo.Buttons = r.Present ? r.Buttons : 0;
}

void MouseShow() {
    if (MouseInfo.Present) MouseDriverShow();
}

void MouseHide() {
    if (MouseInfo.Present) MouseDriverHide();
}

// Without a mouse the outputs are zero rather than left unset.
void MouseGetState(std::uint16_t& buttons, std::int16_t& x, std::int16_t& y) {
    buttons = 0;
    x = 0;
    y = 0;
    if (!MouseInfo.Present) return;
    MouseState s = MouseDriverGetState();
    buttons = s.Buttons;
    x = s.X;
    y = s.Y;
}

void MouseMoveTo(int x, int y) {
    if (MouseInfo.Present) MouseDriverMoveTo(x, y);
}

void MouseButtonPresses(int button, std::uint16_t& status, std::uint16_t& count, std::int16_t& x, std::int16_t& y) {
    status = count = 0;
    x = y = 0;
    if (!MouseInfo.Present) return;
    MouseButtonInfo info = MouseDriverButtonPresses(button);
    status = info.Buttons;
    count = info.Count;
    x = info.X;
    y = info.Y;
}

void MouseLimitX(int a, int b) {
    // The bounds may come in either order: 639, 0 reaches the driver as 0, 639.
    if (MouseInfo.Present) MouseDriverLimitX(a < b ? a : b, a < b ? b : a);
}

void MouseLimitY(int a, int b) {
    if (MouseInfo.Present) MouseDriverLimitY(a < b ? a : b, a < b ? b : a);
}

void MouseSetShape(int hotX, int hotY, const std::uint16_t* words) {
    if (MouseInfo.Present && words) MouseDriverSetShapeWords(hotX, hotY, words);
}

void MouseSetHandler(std::uint16_t mask, MouseHandler handler) {
    if (MouseInfo.Present) MouseDriverSetHandler(mask, handler);
}

void MouseSetRatio(int horizontal, int vertical) {
    if (MouseInfo.Present) MouseDriverSetRatio(horizontal, vertical);
}

// ---- idle work ----

namespace {

// The minute.second arithmetic of the deadline covers delays below an hour; longer settings wait
// the longest delay it can express.
constexpr int LongestSaverMinutes = 59;

// A delay of 60 would fail: set at 10.00 it gives 70.00, which IdleTick wraps at once to 10.00, a
// deadline already due.
int SaverMinutes() {
    int m = Settings.ScreenSaverMinutes;
    return m > LongestSaverMinutes ? LongestSaverMinutes : m;
}

// A close request of the window becomes the Exit command of the main bar, so that its
// confirmation and password apply. Inside a dialog it waits until the dialog is answered; on
// another command set, "Done" is pressed once to go back towards the main bar.
bool CloseDoneSent = false;
bool Waiting = false;

bool TakeCloseRequest(std::uint8_t& kind, std::uint8_t& target) {
    if (!DisplayCloseRequested() || DialogShown) return false;
    if (BarMode == BarMain) {
        const int exitEntry = FindCommandEntry("Exit");
        if (exitEntry == 0) return false;
        // Cleared only on the main bar. On another bar the request stays pending, so that it can
        // still become Exit once "Done" has led back here.
        DisplayClearCloseRequest();
        CloseDoneSent = false;
        kind = EvCommand;
        target = static_cast<std::uint8_t>(exitEntry);
        return true;
    }
    // The pending request is seen again on each poll; without this flag "Done" would be sent every
    // time.
    if (CloseDoneSent) return false;
    const int done = FindCommandEntry("Done");
    if (done == 0) return false;
    CloseDoneSent = true;
    kind = EvCommand;
    target = static_cast<std::uint8_t>(done);
    return true;
}

void ReadShiftState() {
    const std::uint8_t s = BiosShiftState();
    // In the BIOS shift flags bits 0 and 1 are the right and left Shift keys and bit 2 is Ctrl.
    CtrlDown = (s & 0x04) != 0;
    ShiftDown = (s & 0x03) != 0;
}

void CopyMailbox() {
    EventX = MouseX;
    EventY = MouseY;
    // Only the button byte is kept; WheelEvent takes its steps from the full MouseButtons.
    EventButtons = static_cast<std::uint8_t>(MouseButtons & 0xFF);
}

void ListBoxStep(std::uint8_t& kind, std::uint8_t& target) {
    if (ActiveListBox == 0) return;
    if (kind != EvLeftPress && kind != EvRightPress && kind != EvKey) return;
    if (DialogShown && !DialogHasList) return;
    if (kind == EvKey && KeyIsText && KeyCode >= 128) return;  // a letter for the text field
    const std::uint8_t t = HandleListBoxEvent(kind, KeyCode);
    if (t > 0) {
        target = t;
        kind = EvListBox;
    }
}

// Lines a list scrolls for one notch of the wheel, as desktop lists do.
constexpr int WheelLines = 3;

// The wheel: on a list it scrolls the list (which is then all the event did); elsewhere, with no
// dialog open, a notch away from the user is PgUp and one towards the user PgDn, which step pages.
std::uint8_t WheelEvent() {
    const int steps = MouseWheelSteps(MouseButtons);
    if (steps == 0) return EvNone;
    const int slot = ActiveListBox;
    if (slot != 0 && (!DialogShown || DialogHasList)) {
        const int lines = WheelLines * (steps < 0 ? -steps : steps);
        // Two notches towards the user make six LineDown steps.
        for (int i = 0; i < lines; ++i) ScrollListBox(slot, steps < 0 ? LineUp : LineDown);
        return EvNone;
    }
    if (DialogShown) return EvNone;
    KeyCode = steps < 0 ? 201 : 209;
    return EvKey;
}

// Each return of ReadInputEvent goes through here, which keeps the globals equal to what the
// caller is told.
std::uint8_t Finish(std::uint8_t kind, std::uint8_t target) {
    InputEventKind = kind;
    EventTarget = target;
    return kind;
}

}  // namespace

bool WaitingForInput() { return Waiting; }

InputEndedHandlerFn InputEndedHandler = nullptr;

bool InputPending() { return MouseEventMask != 0 || BiosKeyPressed(); }

// Acts only on a headless display with nothing pending. During macro playback the handler is not
// called, yet the result is still true.
bool EndWaitWithoutInput() {
    if (!InputEndedHandler || !DisplayIsHeadless() || InputPending()) return false;
    if (MacroMode != MacroPlaying) InputEndedHandler();
    return true;
}

void IdleTick() {
    RefreshClock();
    if (ClockStamp >= IdleDeadline && Settings.ScreenSaverMinutes > 0 && !QuietMode) {
        ScreenSaver();
        if (DialogShown) DrawDialog(StatusMessage, true);
        // Posted as if it were a mouse event, so that the poll loop in ReadInputEvent ends and its
        // caller learns that the screen was redrawn.
        MouseEventMask = EvScreenRestored;
        return;
    }
    // Brings the deadline into the new hour once the clock has wrapped. A delay of 15 set at 50.30
    // gives 65.30; it stays so until the stamp drops to, say, 0.05, and then becomes 5.30.
    if (IdleDeadline >= 60.0 && IdleDeadline - 60.0 >= ClockStamp) IdleDeadline -= 60.0;
}

namespace {

// The clock reads hundredths: a wake this much after the due moment finds it already there
// instead of waking once more a moment later.
constexpr int WakeMarginMs = 10;

}  // namespace

int IdleWaitMs() {
    const DosTime t = GetTime();
    const int secondOfHour = t.Minute * 60 + t.Second;
    const int nowMs = secondOfHour * 1000 + t.Hundredths * 10;
    // The clock shows the next minute.
    int wait = (t.Minute + 1) * 60 * 1000 - nowMs;
    if (Settings.ScreenSaverMinutes > 0 && !QuietMode && IdleDeadline < 100.0) {
        // The deadline is minute + seconds / 100; past 60 it lies in the next hour.
        const int minute = static_cast<int>(IdleDeadline);
        const int second = static_cast<int>(std::lround((IdleDeadline - minute) * 100));
        const int saverSecond = minute * 60 + second;
        // In its very second (the stamps compare as decimals), look again at the next second.
        const int saverMs = saverSecond > secondOfHour ? saverSecond * 1000 - nowMs : (secondOfHour + 1) * 1000 - nowMs;
        wait = std::min(wait, saverMs);
    }
    return std::clamp(wait + WakeMarginMs, 1, LongestIdleWaitMs);
}

void RestartIdleTimer() {
    // Refreshes ClockStamp, from which the new deadline is counted; it can also run the screen
    // saver if the old deadline has passed.
    IdleTick();
    IdleDeadline = ClockStamp + SaverMinutes();
}

// Moves one pixel per axis and step, so the path is diagonal first and then straight: from 0, 0 to
// 10, 4 takes four diagonal and six horizontal steps.
void GlideMouseTo(int x, int y) {
    std::uint16_t buttons;
    std::int16_t cx, cy;
    MouseGetState(buttons, cx, cy);
    int px = cx, py = cy;
    const bool watched = DisplayIsOpen() && !DisplayIsHeadless();
    int steps = 0;
    // Without a driver the position stays 0, 0: nothing to glide.
    while (MouseInfo.Present && (px != x || py != y)) {
        if (px != x) px += x > px ? 1 : -1;
        if (py != y) py += y > py ? 1 : -1;
        MouseMoveTo(px, py);
        MouseGetState(buttons, cx, cy);
        if (cx != px || cy != py) break;  // the range keeps the pointer from getting there
        if (watched && ++steps % 4 == 0) Delay(1);
    }
    if (MacroSpeed > 0) Delay(MacroSpeed * 200);
}

std::uint8_t ReadInputEvent(bool recordMoves, std::uint8_t& target) {
    target = 0;
    if (MacroMode == MacroPlaying && DisplayCloseRequested()) StopMacro();

    if (MacroMode == MacroPlaying) {
        RestartIdleTimer();
        DisplayScreenshotFrame();
        std::uint8_t kind = EvNone;
        PlayNextEvent(kind, target, EventButtons, EventX, EventY, KeyCode, ShiftDown, CtrlDown);
        // A macro line holds the key code alone: from 128 up it is a character only where no key
        // gives that code.
        KeyIsText = kind == EvKey && (KeyCode < 128 || !IsExtendedKeyCode(KeyCode));
        if (kind == EvMouseMove)
            MouseMoveTo(EventX, EventY);
        else if (kind != EvNone)
            GlideMouseTo(EventX, EventY);
        ListBoxStep(kind, target);
        return Finish(kind, target);
    }

    MouseEventMask = 0;
    KeyCode = 0;
    KeyIsText = false;
    RestartIdleTimer();
    // The screen as it waits, with the clock the first idle pass has drawn.
    DisplayScreenshotFrame();
    EndWaitWithoutInput();
    std::uint8_t kind = EvNone;
    Waiting = true;
    for (;;) {
        if (TakeCloseRequest(kind, target)) {
            Waiting = false;
            CopyMailbox();
            ReadShiftState();
            if (MacroMode == MacroRecording)
                RecordEvent(kind, target, EventButtons, EventX, EventY, 0, ShiftDown, CtrlDown);
            return Finish(kind, target);
        }
        if (MouseEventMask != 0 || BiosKeyPressed()) break;
        // Asleep in the host until an event comes or the idle work is due.
        PumpEvents(IdleWaitMs());
        if (MouseEventMask != 0 || BiosKeyPressed()) break;
        IdleTick();
    }
    Waiting = false;

    CopyMailbox();
    ReadShiftState();
    if (BiosKeyPressed()) {
        KeyCode = ReadKeyCode();
        KeyIsText = LastKeyCodeIsCharacter();
        kind = EvKey;
        if (KeyIsText && KeyCode >= 128 && !TypedTextWanted) {
            KeyCode = 0;
            KeyIsText = false;
            return Finish(EvNone, target);
        }
    } else if ((MouseEventMask & MouseWheelMoved) && MouseEventMask != EvScreenRestored) {
        kind = WheelEvent();
        if (kind == EvNone) return Finish(kind, target);
    } else {
        std::uint16_t mask = MouseEventMask & 0xFF;
        if (mask == 3 || mask == 9) mask = EvLeftPress;
        if (EventY < WorkArea.y && (mask == EvLeftPress || mask == EvRightPress) && !DialogShown && !BarMessageShown) {
            target = static_cast<std::uint8_t>(HitTestCommandBar());
            kind = EvCommand;
        } else {
            kind = static_cast<std::uint8_t>(mask);
        }
    }
    if (MacroMode == MacroRecording && (kind != EvMouseMove || recordMoves))
        RecordEvent(kind, target, EventButtons, EventX, EventY, KeyCode, ShiftDown, CtrlDown);
    ListBoxStep(kind, target);
    return Finish(kind, target);
}
