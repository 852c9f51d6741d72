/*
 * Drives the mouse driver with made-up events and checks the pointer, button, range and handler
 * state that results. Events go in either directly, where they take effect at once, or through the
 * queue, where they wait until delivered one by one. What the handler receives is appended to one
 * vector shared by the tests, which is emptied in the set-up and again between the phases of a
 * test. The driver's state outlives a fixture object, so each test starts from a reset driver on a
 * 640 x 350 screen and leaves it reset and absent.
 */
#include "platform/mouse/mouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    std::uint16_t Mask, Buttons;
    std::int16_t X, Y;
};
// The handler is a free function with no fixture object to write to, so its calls are collected at
// namespace scope.
std::vector<Call> calls;

void Record(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
    calls.push_back(Call{mask, buttons, x, y});
}

class MouseDriver : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        MouseDriverSetPresent(true);
        // The size is set before the reset because the reset derives its defaults from it: ranges
        // 0..639 and 0..349, and the pointer in the middle at (320, 175).
        MouseDriverSetScreen(640, 350);
        MouseDriverReset();
    }
    void TearDown() override {
        // The reset also removes Record and empties the queue, so that nothing carries over into
        // the next test.
        MouseDriverReset();
        MouseDriverSetPresent(false);
    }
};

TEST_F(MouseDriver, ResetReportsPresenceAndRestoresDefaults) {
    MouseDriverShow();
    MouseDriverLimitX(10, 20);
    MouseDriverSetHandler(31, Record);
    // Every setting is first moved off its default, here away from 8 and 16, so that the checks
    // below show the reset at work.
    MouseDriverSetRatio(4, 8);
    MouseResetResult r = MouseDriverReset();
    EXPECT_TRUE(r.Present);
    EXPECT_EQ(r.Buttons, 2);
    EXPECT_EQ(MouseDriverShowCounter(), -1);
    const MouseRange range = MouseDriverRanges();
    EXPECT_EQ(range.MinX, 0);
    EXPECT_EQ(range.MaxX, 639);
    EXPECT_EQ(range.MaxY, 349);
    const MouseState s = MouseDriverGetState();
    EXPECT_EQ(s.X, 320);
    EXPECT_EQ(s.Y, 175);
    EXPECT_EQ(MouseDriverRatio().Horizontal, 8);
    EXPECT_EQ(MouseDriverRatio().Vertical, 16);
    // The handler is gone after a reset.
    MouseDriverEvent(MouseMoved, 0, 5, 5);
    EXPECT_TRUE(calls.empty());

    MouseDriverSetPresent(false);
    r = MouseDriverReset();
    EXPECT_FALSE(r.Present);
    EXPECT_EQ(r.Buttons, 0);
}

// The counter starts at -1 after the reset and the pointer is visible only at 0. The first show
// gives 0 and the second changes nothing; three hides give -3, two shows bring it to -1, still
// hidden, and the third makes it 0 again. Because surplus shows are not saved up, one hide is
// enough to hide the pointer.
TEST_F(MouseDriver, ShowCounterNestsAndNeverGoesAboveZero) {
    EXPECT_FALSE(MouseDriverPointer().Visible);
    MouseDriverShow();
    EXPECT_TRUE(MouseDriverPointer().Visible);
    MouseDriverShow();  // already visible: stays at 0
    EXPECT_EQ(MouseDriverShowCounter(), 0);
    MouseDriverHide();
    MouseDriverHide();
    MouseDriverHide();
    EXPECT_EQ(MouseDriverShowCounter(), -3);
    MouseDriverShow();
    MouseDriverShow();
    EXPECT_FALSE(MouseDriverPointer().Visible);  // one hide more than shows
    MouseDriverShow();
    EXPECT_TRUE(MouseDriverPointer().Visible);
    MouseDriverHide();
    MouseDriverShow();
    EXPECT_TRUE(MouseDriverPointer().Visible);
}

TEST_F(MouseDriver, RangesSwapReversedBoundsAndClampPosition) {
    struct Case {
        int A, B, MoveX, WantX;
    };
    // The limits may come in either order: 200, 100 is kept as 100..200, so a move to 50 ends at
    // 100 and one to 500 at 200. Equal limits pin the pointer to one place, and they may be
    // negative.
    const Case cases[] = {
        {100, 200, 150, 150}, {200, 100, 150, 150}, {200, 100, 50, 100}, {200, 100, 500, 200}, {-5, -5, 0, -5},
    };
    for (const Case& c : cases) {
        MouseDriverLimitX(c.A, c.B);
        const MouseRange r = MouseDriverRanges();
        EXPECT_LE(r.MinX, r.MaxX);
        MouseDriverMoveTo(c.MoveX, 10);
        EXPECT_EQ(MouseDriverGetState().X, c.WantX) << c.A << ".." << c.B << " move " << c.MoveX;
    }
    // Narrowing a range moves a pointer that lies outside it, and a host event is clamped too.
    MouseDriverLimitX(0, 639);
    MouseDriverMoveTo(300, 300);
    const std::uint64_t moves = MouseDriverMoveGeneration();
    // The reversed limits become 10..20 and pull the pointer from 300 to 20. The move generation
    // has to rise although no event arrived and nobody called MoveTo.
    MouseDriverLimitY(20, 10);
    EXPECT_EQ(MouseDriverGetState().Y, 20);
    EXPECT_GT(MouseDriverMoveGeneration(), moves);
    MouseDriverEvent(MouseMoved, 0, 700, -40);
    EXPECT_EQ(MouseDriverGetState().X, 639);
    EXPECT_EQ(MouseDriverGetState().Y, 10);
}

TEST_F(MouseDriver, HandlerCalledOnlyForItsConditions) {
    MouseDriverSetHandler(MouseLeftPressed | MouseRightReleased, Record);
    MouseDriverEvent(MouseMoved, 0, 10, 10);
    MouseDriverEvent(MouseLeftPressed, MouseLeftButton, 11, 10);
    MouseDriverEvent(MouseLeftReleased, 0, 11, 10);
    MouseDriverEvent(MouseRightPressed, MouseRightButton, 11, 10);
    // One requested condition in the mask is enough for a call, even when it is combined with
    // MouseMoved, which was not requested.
    MouseDriverEvent(MouseRightReleased | MouseMoved, 0, 12, 13);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Mask, MouseLeftPressed);
    EXPECT_EQ(calls[0].Buttons, MouseLeftButton);
    EXPECT_EQ(calls[0].X, 11);
    // The handler receives every condition that occurred, not only the ones it asked for.
    EXPECT_EQ(calls[1].Mask, MouseRightReleased | MouseMoved);
    EXPECT_EQ(calls[1].X, 12);
    EXPECT_EQ(calls[1].Y, 13);

    // The handler sees the clamped position.
    calls.clear();
    MouseDriverSetHandler(31, Record);
    MouseDriverLimitX(0, 100);
    MouseDriverEvent(MouseMoved, 0, 500, 5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].X, 100);

    // MoveTo calls no handler.
    calls.clear();
    MouseDriverMoveTo(50, 50);
    EXPECT_TRUE(calls.empty());
    // A null handler with a full condition mask counts as no handler; the event after it must pass
    // without a call.
    MouseDriverSetHandler(31, nullptr);
    MouseDriverEvent(MouseMoved, 0, 1, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MouseDriver, ButtonPressAndReleaseCountersClearWhenRead) {
    MouseDriverEvent(MouseLeftPressed, MouseLeftButton, 10, 20);
    MouseDriverEvent(MouseLeftReleased, 0, 10, 20);
    MouseDriverEvent(MouseLeftPressed | MouseMoved, MouseLeftButton, 30, 40);
    MouseDriverEvent(MouseRightPressed, MouseLeftButton | MouseRightButton, 31, 41);

    // The count and position belong to the left button's presses, two of them with the last at
    // (30, 40). Buttons is the state at the time of the query, so it includes the right button,
    // pressed later.
    MouseButtonInfo left = MouseDriverButtonPresses(0);
    EXPECT_EQ(left.Count, 2);
    EXPECT_EQ(left.X, 30);
    EXPECT_EQ(left.Y, 40);
    EXPECT_EQ(left.Buttons, MouseLeftButton | MouseRightButton);
    EXPECT_EQ(MouseDriverButtonPresses(0).Count, 0);
    EXPECT_EQ(MouseDriverButtonPresses(0).X, 30);  // the last press position stays
    const MouseButtonInfo right = MouseDriverButtonPresses(1);
    EXPECT_EQ(right.Count, 1);
    EXPECT_EQ(right.X, 31);
    // Releases are counted apart from presses, so reading the presses above has not cleared this
    // one.
    const MouseButtonInfo released = MouseDriverButtonReleases(0);
    EXPECT_EQ(released.Count, 1);
    EXPECT_EQ(released.X, 10);
    EXPECT_EQ(MouseDriverButtonPresses(7).Count, 0);  // no such button
    EXPECT_EQ(MouseDriverGetState().Buttons, MouseLeftButton | MouseRightButton);
}

TEST_F(MouseDriver, ShapeIsCopiedFromLittleEndianMasks) {
    std::uint8_t masks[64];
    // The factor is odd, so all 64 bytes differ even after wrapping at 256, and a swapped or
    // shifted byte shows. Byte 62 is 435, stored as 179, and byte 63 is 442, stored as 186, which
    // is why the last check masks with 0xFF and the one for bytes 32 and 33 (225 and 232) need
    // not.
    for (int i = 0; i < 64; ++i) masks[i] = static_cast<std::uint8_t>(i * 7 + 1);
    MouseDriverSetShape(4, 2, masks);
    masks[0] = 0;  // the driver keeps its own copy
    const MousePointerView v = MouseDriverPointer();
    EXPECT_EQ(v.HotX, 4);
    EXPECT_EQ(v.HotY, 2);
    EXPECT_EQ(v.ScreenMask[0], 0x0801);                            // bytes 1, 8
    EXPECT_EQ(v.CursorMask[0], (7 * 33 + 1) << 8 | (7 * 32 + 1));  // bytes 32, 33
    EXPECT_EQ(v.CursorMask[15], ((7 * 63 + 1) & 0xFF) << 8 | ((7 * 62 + 1) & 0xFF));

    // A movement alone raises the pointer generation too; no new shape is needed.
    const std::uint64_t gen = MouseDriverPointerGeneration();
    MouseDriverEvent(MouseMoved, 0, 3, 3);
    EXPECT_GT(MouseDriverPointerGeneration(), gen);
}

}  // namespace

namespace {

TEST_F(MouseDriver, QueuedEventsReachTheHandlerOneAtATimeInOrder) {
    MouseDriverSetHandler(31 | MouseWheelMoved, Record);
    // A tap: movement, press and release all arrive before the program looks.
    MouseDriverQueueEvent(MouseMoved, 0, 10, 10);
    MouseDriverQueueEvent(MouseMoved, 0, 20, 30);  // replaces the movement before it
    MouseDriverQueueEvent(MouseLeftPressed, MouseLeftButton, 20, 30);
    MouseDriverQueueEvent(MouseMoved, MouseLeftButton, 21, 30);
    MouseDriverQueueEvent(MouseLeftReleased, 0, 21, 30);
    // The wheel steps travel as a signed number in the high byte of the button word: 0xFE reads
    // back as -2. The low byte stays free for the buttons and is 0 here.
    MouseDriverQueueEvent(MouseWheelMoved, static_cast<std::uint16_t>(0xFE << 8), 21, 30);
    EXPECT_TRUE(calls.empty()) << "nothing is handed over before the display asks";
    // Six events went in, but the second movement took the place of the first, so five are left.
    // The queued state already shows the newest position, 21, while the driver itself still stands
    // at its reset position.
    EXPECT_EQ(MouseDriverQueuedCount(), 5);
    EXPECT_EQ(MouseDriverQueuedState().X, 21);
    EXPECT_EQ(MouseDriverGetState().X, 320) << "the position changes as events are handed over";

    ASSERT_TRUE(MouseDriverDeliverQueued());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Mask, MouseMoved);
    EXPECT_EQ(calls[0].X, 20);
    EXPECT_EQ(calls[0].Y, 30);
    // Each call hands over one event and returns true, and it returns false once the queue is
    // empty, which ends the loop.
    while (MouseDriverDeliverQueued()) {}
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].Mask, MouseLeftPressed);
    EXPECT_EQ(calls[1].Buttons, MouseLeftButton);
    EXPECT_EQ(calls[2].Mask, MouseMoved);
    EXPECT_EQ(calls[3].Mask, MouseLeftReleased);
    EXPECT_EQ(calls[3].Buttons, 0);
    EXPECT_EQ(calls[4].Mask, MouseWheelMoved);
    EXPECT_EQ(MouseWheelSteps(calls[4].Buttons), -2);
    EXPECT_EQ(MouseDriverGetState().Buttons, 0) << "wheel steps are not buttons";
    EXPECT_EQ(MouseDriverButtonPresses(0).Count, 1);
    EXPECT_EQ(MouseDriverButtonReleases(0).Count, 1);
    EXPECT_FALSE(MouseDriverDeliverQueued());
}

TEST_F(MouseDriver, AFullQueueDropsMovementsBeforeClicksAndAResetEmptiesIt) {
    MouseDriverSetHandler(31, Record);
    // Movements and clicks alternate because adjacent movements would merge and the queue would
    // never fill. The two calls per pass fill it exactly, provided the capacity is even.
    for (int i = 0; i < MouseQueueCapacity / 2; ++i) {
        MouseDriverQueueEvent(MouseMoved, 0, i, 0);
        MouseDriverQueueEvent(i % 2 ? MouseLeftReleased : MouseLeftPressed, 0, i, 0);
    }
    MouseDriverQueueEvent(MouseRightPressed, MouseRightButton, 5, 5);  // one more than fits
    EXPECT_EQ(MouseDriverQueuedCount(), MouseQueueCapacity);
    while (MouseDriverDeliverQueued()) {}
    int presses = 0, moves = 0;
    for (const Call& c : calls) {
        presses += (c.Mask & (MouseLeftPressed | MouseLeftReleased | MouseRightPressed)) != 0;
        moves += c.Mask == MouseMoved;
    }
    // The extra click pushed out one movement, so there is one click more than half the capacity
    // and one movement fewer.
    EXPECT_EQ(presses, MouseQueueCapacity / 2 + 1) << "every click survives";
    EXPECT_EQ(moves, MouseQueueCapacity / 2 - 1);
    EXPECT_EQ(calls.back().Mask, MouseRightPressed);

    MouseDriverQueueEvent(MouseLeftPressed, 1, 1, 1);
    MouseDriverReset();
    EXPECT_EQ(MouseDriverQueuedCount(), 0);
}

}  // namespace
