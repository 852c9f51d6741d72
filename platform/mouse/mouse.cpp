// The mouse driver model: all state of the driver lives here and changes only through the
// functions of mouse.h.
#include "platform/mouse/mouse.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// Counts the events of one button since the counter was last taken. The position is that of the
// latest event and outlives the taking, which clears only the count.
struct ButtonCounter {
    std::uint16_t Count = 0;
    std::int16_t X = 0, Y = 0;
};

// Coordinates are kept as they arrived; they are limited to the ranges only on delivery.
struct QueuedEvent {
    std::uint16_t Mask, Buttons;
    int X, Y;
};

struct Driver {
    bool Present = false;
    int ScreenWidth = 640, ScreenHeight = 480;
    // The pointer is visible at 0 and hidden below it. Show stops at 0, so the counter cannot go
    // positive.
    int ShowCounter = -1;
    int X = 320, Y = 240;
    std::uint16_t Buttons = 0;
    int MinX = 0, MaxX = 639, MinY = 0, MaxY = 479;
    ButtonCounter Presses[3];
    ButtonCounter Releases[3];
    // Stored and handed back only; no movement in this driver is scaled by the ratios.
    int RatioH = 8, RatioV = 16;
    int HotX = 0, HotY = 0;
    std::uint16_t ScreenMask[16] = {};
    std::uint16_t CursorMask[16] = {};
    std::uint16_t HandlerMask = 0;
    MouseHandler Handler = nullptr;
    // Advances when the pointer's place, shape or show counter is changed, so a reader can detect
    // a change by comparing values.
    std::uint64_t PointerGeneration = 1;
    // Advances only when a call sets or forces the position: a reset, a move, or a limit that
    // pushes the pointer. Mouse events leave it alone.
    std::uint64_t MoveGeneration = 1;
    std::deque<QueuedEvent> Queue;
};

// The object is built on first use, so shapeInit can reach it during static initialisation.
Driver& State() {
    static Driver driver;
    return driver;
}

// The driver's own default pointer: a north-west arrow with a black outline.
// 'X' black (screen 0, cursor 0), 'o' white (screen 0, cursor 1), '.' transparent (screen 1).
const char* const DefaultArrow[16] = {
    "X...............", "XX..............", "XoX.............", "XooX............",
    "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
    "XoooooooX.......", "XooooXXXXX......", "XoXooX..........", "XX.XooX.........",
    "X..XooX.........", "....XooX........", "....XooX........", ".....XX.........",
};

void SetDefaultShape(Driver& d) {
    for (int row = 0; row < 16; ++row) {
        std::uint16_t screen = 0, cursor = 0;
        for (int col = 0; col < 16; ++col) {
            // Bit 15 is the leftmost column. The row "XoX" followed by 13 dots gives screen mask
            // 1FFFh and cursor mask 4000h.
            const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
            const char c = DefaultArrow[row][col];
            if (c == '.') screen |= bit;
            if (c == 'o') cursor |= bit;
        }
        d.ScreenMask[row] = screen;
        d.CursorMask[row] = cursor;
    }
    d.HotX = 0;
    d.HotY = 0;
}

// Keeps the position inside the ranges; true when it had to move.
bool ClampPosition(Driver& d) {
    // std::clamp needs minimum <= maximum. The limit functions keep this by sorting their
    // arguments, and the reset by a screen size of at least 1.
    const int x = std::clamp(d.X, d.MinX, d.MaxX);
    const int y = std::clamp(d.Y, d.MinY, d.MaxY);
    const bool moved = x != d.X || y != d.Y;
    d.X = x;
    d.Y = y;
    return moved;
}

std::int16_t Word(int v) { return static_cast<std::int16_t>(v); }

// Loads the arrow at program start. Until a reset, the masks would otherwise be all zero, which is
// a solid black square.
struct ShapeInit {
    ShapeInit() { SetDefaultShape(State()); }
} shapeInit;

}  // namespace

void MouseDriverSetPresent(bool present) { State().Present = present; }
bool MouseDriverPresent() { return State().Present; }

// The ranges and the position do not change here; the new size takes effect at the next reset.
void MouseDriverSetScreen(int width, int height) {
    Driver& d = State();
    d.ScreenWidth = std::max(1, width);
    d.ScreenHeight = std::max(1, height);
}

// Restores the defaults but keeps the presence flag, the screen size and the button state. The
// generations are advanced, not restarted, so readers that hold an older value notice the reset.
MouseResetResult MouseDriverReset() {
    Driver& d = State();
    d.ShowCounter = -1;
    d.MinX = 0;
    // Ranges are inclusive: a width of 640 gives 0..639, with the pointer at 320.
    d.MaxX = d.ScreenWidth - 1;
    d.MinY = 0;
    d.MaxY = d.ScreenHeight - 1;
    d.X = d.ScreenWidth / 2;
    d.Y = d.ScreenHeight / 2;
    for (int b = 0; b < 3; ++b) {
        d.Presses[b] = ButtonCounter{};
        d.Releases[b] = ButtonCounter{};
    }
    d.RatioH = 8;
    d.RatioV = 16;
    d.HandlerMask = 0;
    d.Handler = nullptr;
    // Events queued before the reset must not be delivered into the fresh state.
    d.Queue.clear();
    SetDefaultShape(d);
    ++d.PointerGeneration;
    ++d.MoveGeneration;
    return MouseResetResult{d.Present, static_cast<std::uint16_t>(d.Present ? 2 : 0)};
}

void MouseDriverShow() {
    Driver& d = State();
    if (d.ShowCounter < 0) {
        ++d.ShowCounter;
        ++d.PointerGeneration;
    }
}

// Hides nest: after two hides of a visible pointer the counter is -2, and two shows are needed to
// bring it back.
void MouseDriverHide() {
    Driver& d = State();
    --d.ShowCounter;
    ++d.PointerGeneration;
}

int MouseDriverShowCounter() { return State().ShowCounter; }

MouseState MouseDriverGetState() {
    const Driver& d = State();
    return MouseState{d.Buttons, Word(d.X), Word(d.Y)};
}

// Both generations advance even if clamping leaves the pointer where it was.
void MouseDriverMoveTo(int x, int y) {
    Driver& d = State();
    d.X = x;
    d.Y = y;
    ClampPosition(d);
    ++d.PointerGeneration;
    ++d.MoveGeneration;
}

static MouseButtonInfo TakeCounter(ButtonCounter* counters, int button) {
    Driver& d = State();
    if (button < 0 || button > 2) return MouseButtonInfo{d.Buttons, 0, 0, 0};
    ButtonCounter& c = counters[button];
    // The result is copied out before the count is cleared, so a second call without a new event
    // reports 0 with the same position.
    const MouseButtonInfo info{d.Buttons, c.Count, c.X, c.Y};
    c.Count = 0;
    return info;
}

MouseButtonInfo MouseDriverButtonPresses(int button) { return TakeCounter(State().Presses, button); }
MouseButtonInfo MouseDriverButtonReleases(int button) { return TakeCounter(State().Releases, button); }

// The limits may come in either order. With the pointer at 320, limits 200 and 0 give the range
// 0..200 and move the pointer to 200 at once; a pointer already inside stays, and no generation
// changes.
void MouseDriverLimitX(int a, int b) {
    Driver& d = State();
    d.MinX = std::min(a, b);
    d.MaxX = std::max(a, b);
    if (ClampPosition(d)) {
        ++d.PointerGeneration;
        ++d.MoveGeneration;
    }
}

void MouseDriverLimitY(int a, int b) {
    Driver& d = State();
    d.MinY = std::min(a, b);
    d.MaxY = std::max(a, b);
    if (ClampPosition(d)) {
        ++d.PointerGeneration;
        ++d.MoveGeneration;
    }
}

MouseRange MouseDriverRanges() {
    const Driver& d = State();
    return MouseRange{d.MinX, d.MaxX, d.MinY, d.MaxY};
}

void MouseDriverSetShape(int hotX, int hotY, const std::uint8_t masks[64]) {
    std::uint16_t words[32];
    // Each word is stored low byte first, so FFh, 1Fh becomes 1FFFh. The first 16 words are the
    // screen mask, the last 16 the cursor mask.
    for (int i = 0; i < 32; ++i) words[i] = static_cast<std::uint16_t>(masks[2 * i] | (masks[2 * i + 1] << 8));
    MouseDriverSetShapeWords(hotX, hotY, words);
}

void MouseDriverSetShapeWords(int hotX, int hotY, const std::uint16_t words[32]) {
    Driver& d = State();
    std::memcpy(d.ScreenMask, words, sizeof d.ScreenMask);
    std::memcpy(d.CursorMask, words + 16, sizeof d.CursorMask);
    d.HotX = hotX;
    d.HotY = hotY;
    ++d.PointerGeneration;
}

void MouseDriverSetHandler(std::uint16_t mask, MouseHandler handler) {
    Driver& d = State();
    // Without a handler the mask is cleared too, so the two stay consistent.
    d.HandlerMask = handler ? mask : 0;
    d.Handler = handler;
}

void MouseDriverSetRatio(int horizontal, int vertical) {
    Driver& d = State();
    d.RatioH = horizontal;
    d.RatioV = vertical;
}

MouseRatio MouseDriverRatio() {
    const Driver& d = State();
    return MouseRatio{d.RatioH, d.RatioV};
}

// Applies one event at once: position, buttons and counters first, the handler last, so a handler
// that queries the driver sees the state of its own event.
void MouseDriverEvent(std::uint16_t mask, std::uint16_t buttons, int x, int y) {
    Driver& d = State();
    const int oldX = d.X, oldY = d.Y;
    d.X = x;
    d.Y = y;
    ClampPosition(d);
    d.Buttons = static_cast<std::uint16_t>(buttons & 0xFF);  // the high byte: wheel steps of this event
    // Compared after clamping, so pushing against the edge of the range does not count as a
    // change.
    if (d.X != oldX || d.Y != oldY) ++d.PointerGeneration;

    static constexpr std::uint16_t PressBits[3] = {MouseLeftPressed, MouseRightPressed, MouseMiddlePressed};
    static constexpr std::uint16_t ReleaseBits[3] = {MouseLeftReleased, MouseRightReleased, MouseMiddleReleased};
    // One event may carry several bits, so each button is tested for both press and release. The
    // index order is left, right, middle, as in the counters.
    for (int b = 0; b < 3; ++b) {
        if (mask & PressBits[b])
            d.Presses[b] = ButtonCounter{static_cast<std::uint16_t>(d.Presses[b].Count + 1), Word(d.X), Word(d.Y)};
        if (mask & ReleaseBits[b])
            d.Releases[b] = ButtonCounter{static_cast<std::uint16_t>(d.Releases[b].Count + 1), Word(d.X), Word(d.Y)};
    }

    // The handler receives the full event mask, not just the bits it asked for, and the buttons
    // with the high byte intact.
    if (d.Handler && (mask & d.HandlerMask) != 0) d.Handler(mask, buttons, Word(d.X), Word(d.Y));
}

void MouseDriverQueueEvent(std::uint16_t mask, std::uint16_t buttons, int x, int y) {
    Driver& d = State();
    const QueuedEvent e{mask, buttons, x, y};
    // Successive plain moves collapse into the latest one. The test is for equality, so a move
    // that also carries a button bit is kept, and a move after a click starts a new entry.
    if (mask == MouseMoved && !d.Queue.empty() && d.Queue.back().Mask == MouseMoved) {
        d.Queue.back() = e;
        return;
    }
    if (static_cast<int>(d.Queue.size()) >= MouseQueueCapacity) {
        auto move =
            std::find_if(d.Queue.begin(), d.Queue.end(), [](const QueuedEvent& q) { return q.Mask == MouseMoved; });
        // A full queue gives up its oldest plain move first, which keeps presses and releases
        // paired for longer. Only without such a move is the oldest event dropped.
        d.Queue.erase(move != d.Queue.end() ? move : d.Queue.begin());
    }
    d.Queue.push_back(e);
}

bool MouseDriverDeliverQueued() {
    Driver& d = State();
    if (d.Queue.empty()) return false;
    // The event is copied and removed before delivery, because the handler may itself deliver,
    // queue or reset and so change the queue.
    const QueuedEvent e = d.Queue.front();
    d.Queue.pop_front();
    MouseDriverEvent(e.Mask, e.Buttons, e.X, e.Y);
    return true;
}

int MouseDriverQueuedCount() { return static_cast<int>(State().Queue.size()); }

// The state that will hold once the queue is drained, if the ranges stay as they are. Nothing is
// delivered or changed by asking.
MouseState MouseDriverQueuedState() {
    const Driver& d = State();
    if (d.Queue.empty()) return MouseDriverGetState();
    const QueuedEvent& last = d.Queue.back();
    const int x = std::clamp(last.X, d.MinX, d.MaxX), y = std::clamp(last.Y, d.MinY, d.MaxY);
    return MouseState{static_cast<std::uint16_t>(last.Buttons & 0xFF), Word(x), Word(y)};
}

MousePointerView MouseDriverPointer() {
    const Driver& d = State();
    MousePointerView view{};
    view.Visible = d.ShowCounter >= 0;
    view.X = d.X;
    view.Y = d.Y;
    view.HotX = d.HotX;
    view.HotY = d.HotY;
    std::memcpy(view.ScreenMask, d.ScreenMask, sizeof view.ScreenMask);
    std::memcpy(view.CursorMask, d.CursorMask, sizeof view.CursorMask);
    return view;
}

std::uint64_t MouseDriverPointerGeneration() { return State().PointerGeneration; }
std::uint64_t MouseDriverMoveGeneration() { return State().MoveGeneration; }
