#include "dialogs/input.h"
#include "tests/support/test_scratch.h"

#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "platform/dos/dos.h"
#include "tests/support/screen_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace screen_test;

// Fixture with a drawn main command bar, so that presses at bar coordinates can become commands.
// The host directory for macro files exists just for tests that call MapDrive.
class InputTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ResetPages();
        BuildCommandBar(BarMain, "");
        DrawScreenBars();
        ResetDialogState();
    }
    // An open macro is stopped before its directory is deleted, because the macro file lives
    // there. An empty dir_ means that MapDrive never succeeded and there is nothing to remove.
    void TearDown() override {
        if (MacroOpen) StopMacro();
        ResetMacroState();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        ResetPages();
        ScreenTest::TearDown();
    }
    // Reads one event. The target starts at 0xEE, so a check for target 0 passes only if
    // ReadInputEvent really stored the 0. With moves set, a mouse move is also recorded while a
    // macro is being recorded.
    std::uint8_t Read(bool moves = false) {
        std::uint8_t target = 0xEE;
        std::uint8_t kind = ReadInputEvent(moves, target);
        target_ = target;
        return kind;
    }
    // Drive C: on a fresh host directory, for macro files.
    void MapDrive() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string. dir_ is set after the call succeeded, which keeps TearDown from removing a
        // directory that was never made.
        std::string pattern = zk_test::TempRoot() + "/zk_input_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        DosMapDrives("C=" + dir_);
        DosChDir("C:\\");
    }
    // Binary mode keeps the CR LF pairs that the recording test splits on. A file that can't be
    // opened gives an empty string.
    std::string ReadHost(const std::string& name) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::uint8_t target_ = 0;
    std::string dir_;
};

TEST_F(InputTest, KeysAndTheirCodes) {
    struct Case {
        std::uint16_t entry;
        std::uint8_t code;
    };
    for (Case c : {Case{13, 13}, Case{27, 27}, Case{'a', 'a'}, Case{59 << 8, 187}, Case{72 << 8, 200},
                   Case{45 << 8, 173}, Case{81 << 8, 209}}) {
        Script.push_back({true, c.entry, 0, 0, 0, 0, 0});
        EXPECT_EQ(Read(), EvKey);
        EXPECT_EQ(KeyCode, c.code) << c.entry;
        EXPECT_EQ(target_, 0);
        EXPECT_EQ(InputEventKind, EvKey);
    }
}

TEST_F(InputTest, ShiftAndCtrlAreReadWhenTheEventIsRead) {
    BiosPushKey('x');  // typed with no shift key down
    // In the BIOS shift flags 0x02 is the left Shift key, 0x04 is Ctrl and 0x01, used below, is
    // the right Shift key. Either Shift key sets ShiftDown.
    BiosSetShiftState(0x02 | 0x04);
    EXPECT_EQ(Read(), EvKey);
    EXPECT_TRUE(ShiftDown);
    EXPECT_TRUE(CtrlDown);
    Key('y', 0x01);
    Read();
    EXPECT_TRUE(ShiftDown);
    EXPECT_FALSE(CtrlDown);
    Key('z', 0);
    Read();
    EXPECT_FALSE(ShiftDown);
}

namespace {
// One driver call with a move and a key typed in the same moment.
void KeyAndMouseTogether(int) {
    // The pump may also run outside the wait. Without this test the move could come too early and
    // be dropped, as events before the call are.
    if (!WaitingForInput()) return;
    BiosPushKey('k');
    MouseDriverEvent(MouseMoved, 0, 300, 300);
}
}  // namespace

TEST_F(InputTest, AKeyWinsOverAMouseEventOfTheSameMoment) {
    SetPumpHook(KeyAndMouseTogether);
    EXPECT_EQ(Read(), EvKey);
    EXPECT_EQ(KeyCode, 'k');
    EXPECT_EQ(EventX, 300);  // the position is taken from the mailbox all the same
    EXPECT_EQ(EventY, 300);
}

TEST_F(InputTest, MouseEventsAndTheCommandBar) {
    struct Case {
        std::uint16_t mask;
        int x, y;
        bool dialog, message;
        std::uint8_t kind, target;
    };
    const Case cases[] = {
        {MouseMoved, 300, 200, false, false, EvMouseMove, 0},
        {MouseLeftPressed, 300, 200, false, false, EvLeftPress, 0},
        {MouseMoved | MouseLeftPressed, 300, 200, false, false, EvLeftPress, 0},
        {MouseMoved | MouseRightPressed, 300, 200, false, false, EvLeftPress, 0},  // mask 9
        {MouseRightPressed, 300, 200, false, false, EvRightPress, 0},
        {MouseLeftReleased, 300, 200, false, false, EvLeftRelease, 0},
        {MouseMoved | MouseLeftReleased, 300, 200, false, false, 5, 0},  // passed through
        {MouseLeftPressed, 20, 30, false, false, EvCommand, 1},          // "Info"
        {MouseRightPressed, 380, 30, false, false, EvCommand, 9},        // "Exit"
        {MouseLeftPressed, 450, 30, false, false, EvCommand, 0},         // bar, no button
        {MouseLeftPressed, 100, 5, false, false, EvCommand, 0},          // title bar
        {MouseLeftPressed, 20, 30, true, false, EvLeftPress, 0},         // a dialog is shown
        {MouseLeftPressed, 20, 30, false, true, EvLeftPress, 0},         // a hint on the bar
        {MouseMoved, 20, 30, false, false, EvMouseMove, 0},
    };
    for (const Case& c : cases) {
        DialogShown = c.dialog;
        BarMessageShown = c.message;
        Mouse(c.mask, c.mask & MouseLeftPressed ? 1 : 0, c.x, c.y);
        EXPECT_EQ(Read(), c.kind) << c.mask << " at " << c.x << "," << c.y;
        EXPECT_EQ(target_, c.target) << c.mask << " at " << c.x << "," << c.y;
        EXPECT_EQ(EventX, c.x);
        EXPECT_EQ(EventY, c.y);
        EXPECT_EQ(KeyCode, 0);
    }
    DialogShown = false;
    BarMessageShown = false;
}

TEST_F(InputTest, AnEventBeforeTheCallIsDropped) {
    MouseDriverEvent(MouseLeftPressed, 1, 100, 100);  // arrives before the wait
    Key('q');
    EXPECT_EQ(Read(), EvKey);
}

TEST_F(InputTest, IdleDeadlineWrapsAcrossTheHour) {
    Settings.ScreenSaverMinutes = 5;
    SetClockOverride({1993, 1, 4, 1}, {10, 58, 30, 0}, false);
    RestartIdleTimer();
    // Clock readings and deadlines are written as minutes plus hundredths for the seconds: 58:30
    // reads 58.30, and five minutes later is 63.30. The value may pass 60 and stays so until the
    // hour changes.
    EXPECT_DOUBLE_EQ(IdleDeadline, 63.30);
    SetClockOverride({1993, 1, 4, 1}, {10, 59, 59, 0}, false);
    IdleTick();
    EXPECT_DOUBLE_EQ(IdleDeadline, 63.30);
    SetClockOverride({1993, 1, 4, 1}, {11, 0, 10, 0}, false);
    IdleTick();
    // At 11:00:10 the reading has dropped to 0.10, so the tick takes 60 off the deadline: 63.30
    // becomes 3.30. The subtraction may round, hence the tolerance. At 3:29 the reading 3.29 is
    // still below it.
    EXPECT_NEAR(IdleDeadline, 3.30, 1e-9);
    SetClockOverride({1993, 1, 4, 1}, {11, 3, 29, 0}, false);
    IdleTick();
    EXPECT_EQ(MouseEventMask, 0) << "not yet";
    // No saver with 0 minutes, whatever the deadline says.
    Settings.ScreenSaverMinutes = 0;
    // The reading is 3.29, so this deadline has passed and the setting of 0 minutes alone holds
    // the saver back.
    IdleDeadline = 1.0;
    IdleTick();
    EXPECT_EQ(MouseEventMask, 0);
    // A saver of an hour or more waits the longest delay the arithmetic expresses.
    Settings.ScreenSaverMinutes = 90;
    IdleDeadline = 100.0;
    SetClockOverride({1993, 1, 4, 1}, {11, 30, 0, 0}, false);
    RestartIdleTimer();
    // The delay is cut to 59 minutes: 30.00 + 59 = 89.00, not 120.00.
    EXPECT_DOUBLE_EQ(IdleDeadline, 89.0);
}

// A wait for input sleeps until the next change the screen must show: the clock's next minute or
// the screen saver's time (not while an overlay service keeps it quiet), with a margin past the
// moment, never less than 1 ms, and at most LongestIdleWaitMs.
TEST_F(InputTest, IdleWaitLastsUntilTheClockOrTheSaverIsDue) {
    struct Case {
        int minute, second, hundredths;
        int saverMinutes;
        double deadline;
        bool quiet;
        int want;
    };
    const Case cases[] = {
        {20, 58, 50, 0, 100.0, false, 1510},              // the clock's next minute
        {20, 10, 0, 0, 100.0, false, LongestIdleWaitMs},  // 50 s away: the longest wait
        {20, 58, 50, 5, 20.59, false, 510},               // the saver's second comes first
        {20, 58, 50, 5, 20.59, true, 1510},               // a quiet service: the saver is not due
        {20, 59, 0, 5, 20.59, false, 1010},               // in the saver's own second: the next one
        {20, 59, 99, 5, 20.59, false, 20},
        {59, 59, 0, 5, 60.02, false, 1010},  // a deadline in the next hour
        {59, 59, 0, 5, 61.00, false, 1010},
        {0, 0, 0, 5, 0.03, false, 3010},
    };
    for (const Case& c : cases) {
        Settings.ScreenSaverMinutes = static_cast<std::uint8_t>(c.saverMinutes);
        SetClockOverride({1993, 1, 4, 1}, {10, c.minute, c.second, c.hundredths}, false);
        IdleDeadline = c.deadline;
        QuietMode = c.quiet;
        EXPECT_EQ(IdleWaitMs(), c.want) << c.minute << ":" << c.second << "." << c.hundredths << " deadline "
                                        << c.deadline;
    }
    QuietMode = false;
}

namespace {
std::vector<int> WaitPumpWaits;
// Records what the reader's wait asks of the host; a key comes on the third wait.
void RecordingPump(int waitMs) {
    if (!WaitingForInput()) return;
    WaitPumpWaits.push_back(waitMs);
    if (WaitPumpWaits.size() == 3) BiosPushKey('k');
}
}  // namespace

// The reader sleeps in the host for the whole idle wait instead of polling in short steps.
TEST_F(InputTest, TheReaderSleepsUntilTheIdleWorkIsDue) {
    Settings.ScreenSaverMinutes = 0;
    SetClockOverride({1993, 1, 4, 1}, {10, 20, 57, 0}, false);
    WaitPumpWaits.clear();
    SetPumpHook(RecordingPump);
    const std::uint8_t kind = Read();
    SetPumpHook(ScriptPump);
    EXPECT_EQ(kind, EvKey);
    std::vector<int> long_waits;
    for (int w : WaitPumpWaits)
        if (w > 0) long_waits.push_back(w);
    ASSERT_FALSE(long_waits.empty());
    for (int w : long_waits) EXPECT_EQ(w, 3010) << "until the clock's next minute";
}

namespace {
// Counts pump calls made during the wait, so that the hook can place the clock change and the key
// at fixed points. The test zeroes it first and later uses it to show that the wait lasted until
// the key came.
int SaverPumps = 0;
// The clock reaches the deadline while the reader waits; a key arrives once the saver runs.
void SaverPump(int) {
    if (!WaitingForInput()) return;
    ++SaverPumps;
    if (SaverPumps == 3) SetClockOverride({1993, 1, 4, 1}, {10, 38, 26, 0}, false);
    if (SaverPumps == 30) BiosPushKey('w');
}
}  // namespace

TEST_F(InputTest, TheScreenSaverEndsTheWaitWithScreenRestored) {
    Settings.ScreenSaverMinutes = 1;
    SaverPumps = 0;
    SetPumpHook(SaverPump);
    RepaintScreen();
    const auto before = Snapshot();
    EXPECT_EQ(Read(), EvScreenRestored);
    EXPECT_EQ(KeyCode, 0);
    EXPECT_GE(SaverPumps, 30);
    EXPECT_FALSE(BiosKeyPressed()) << "the waking key is not delivered";
    EXPECT_EQ(Snapshot(), before) << "the main screen is drawn again";
    // Clock readings end at 59.59, so a deadline of 100.0 lies beyond what the clock can show
    // within the hour.
    EXPECT_EQ(IdleDeadline, 100.0);
}

TEST_F(InputTest, QuietModeKeepsTheSaverAway) {
    Settings.ScreenSaverMinutes = 1;
    QuietMode = true;
    // A deadline of 0.0 has been reached at whatever time the clock shows, so QuietMode is what
    // stops the saver here.
    IdleDeadline = 0.0;
    IdleTick();
    EXPECT_EQ(MouseEventMask, 0);
    QuietMode = false;
}

TEST_F(InputTest, TheActiveListBoxTakesPressesAndKeys) {
    // Without a list box nothing changes.
    Key(KeyEnter);
    EXPECT_EQ(Read(), EvKey);
    const std::uint8_t slot =
        OpenListBox(PlainList, White, Black, LightGray, Blue, White, 3, "", "", 200, 120, 240, 200, false, false);
    ASSERT_GT(slot, 0);
    ASSERT_EQ(ActiveListBox, slot);
    Key(KeyEnter);  // chooses the entry under the cursor
    EXPECT_EQ(Read(), EvListBox);
    EXPECT_EQ(target_, Interior);
    Key('n');  // the list box does not want it
    EXPECT_EQ(Read(), EvKey);
    const ListPart& in = ListBoxes[slot].parts[Interior];
    Press(in.x + in.w / 2, in.y + 4);
    EXPECT_EQ(Read(), EvListBox);
    Mouse(MouseMoved, 0, in.x + in.w / 2 + 10, in.y + 4);
    EXPECT_EQ(Read(), EvMouseMove);
    DialogShown = true;
    DialogHasList = false;
    Key(KeyEnter);
    EXPECT_EQ(Read(), EvKey) << "a dialog without a list field keeps its keys";
    DialogHasList = true;
    Key(KeyEnter);
    EXPECT_EQ(Read(), EvListBox);
    DialogShown = false;
    CloseListBox(slot);
}

namespace {
// Puts the wheel steps into the high byte as a signed 8-bit number and leaves the low byte, the
// buttons, at 0. For example, 1 gives 0x0100 and -2 gives 0xFE00.
std::uint16_t Wheel(int steps) { return static_cast<std::uint16_t>((steps & 0xFF) << 8); }
}  // namespace

TEST_F(InputTest, TheWheelStepsPagesOnTheMainScreenAndScrollsAList) {
    MouseSetHandler(31 | MouseWheelMoved, MouseEventHandler);
    // Main screen: a notch towards the user is PgDn, away from the user PgUp.
    Mouse(MouseWheelMoved, Wheel(1), 300, 200);
    EXPECT_EQ(Read(), EvKey);
    EXPECT_EQ(KeyCode, 209);
    Mouse(MouseWheelMoved, Wheel(-2), 300, 200);
    EXPECT_EQ(Read(), EvKey);
    EXPECT_EQ(KeyCode, 201);
    EXPECT_EQ(EventButtons, 0) << "wheel steps are no buttons";
    // A dialog without a list: the wheel does nothing there.
    DialogShown = true;
    DialogHasList = false;
    Mouse(MouseWheelMoved, Wheel(1), 300, 200);
    EXPECT_EQ(Read(), EvNone);
    // A list: three lines a notch, in the wheel's direction, and nothing else happens.
    const std::uint8_t slot =
        OpenListBox(PlainList, White, Black, LightGray, Blue, White, 3, "", "", 200, 120, 240, 200, false, false);
    ASSERT_GT(slot, 0);
    ListBox& box = ListBoxes[slot];
    FreeListItems(slot);
    ListEntry* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        ListEntry* e = NewListEntry();
        ASSERT_NE(e, nullptr);
        e->text = "entry " + std::to_string(i);
        LinkEntry(box.head, e, last, nullptr);
        last = e;
    }
    box.count = 40;
    InvalidateListIndexes();
    DialogHasList = true;
    Mouse(MouseWheelMoved, Wheel(2), 300, 200);
    EXPECT_EQ(Read(), EvNone);
    EXPECT_EQ(box.top, 6) << "two notches towards the user: six lines down";
    Mouse(MouseWheelMoved, Wheel(-1), 300, 200);
    EXPECT_EQ(Read(), EvNone);
    EXPECT_EQ(box.top, 3);
    DialogShown = false;
    CloseListBox(slot);
}

TEST_F(InputTest, RecordingWritesEventsButNotMovesUnlessAsked) {
    MapDrive();
    std::ofstream(dir_ + "/REC.MAC").close();  // appending goes on with an existing recording
    StartRecording("C:\\REC.MAC", false);
    ASSERT_EQ(MacroMode, MacroRecording);
    Key('a');
    Mouse(MouseMoved, 0, 100, 100);
    Press(20, 30);
    Mouse(MouseMoved, 0, 120, 100);
    // Four reads take the four queued events. The key is written, the first move is not, the press
    // at 20,30 is written as the bar command it became, and the last move is written because this
    // read asks for moves. That makes three lines.
    Read();
    Read();
    Read();
    Read(true);
    Extended(68);  // F10 stops the recording and is not written
    EXPECT_EQ(Read(), EvKey);
    EXPECT_EQ(KeyCode, 196);
    EXPECT_EQ(MacroMode, MacroOff);
    std::string text = ReadHost("REC.MAC");
    std::vector<MacroEvent> events;
    std::size_t start = 0;
    // Each line, the last one too, must end with CR LF, so the next line starts two characters
    // after the end found.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        MacroEvent e;
        ASSERT_EQ(ParseMacroLine(text.substr(start, end - start), e), 0);
        events.push_back(e);
        start = end + 2;
    }
    // This must be an assertion that ends the test, since the checks below index three elements.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Kind, EvKey);
    EXPECT_EQ(events[0].Key, 'a');
    EXPECT_EQ(events[1].Kind, EvCommand);
    EXPECT_EQ(events[1].Target, 1);
    EXPECT_EQ(events[1].X, 20);
    EXPECT_EQ(events[2].Kind, EvMouseMove);
    EXPECT_EQ(events[2].X, 120);
}

TEST_F(InputTest, PlaybackDeliversRecordedEventsAndGlidesThePointer) {
    MapDrive();
    {
        std::ofstream out(dir_ + "/PLAY.MAC", std::ios::binary);
        out << "32 0 0 65 10 10 1 0 0\r\n"   // a key with Shift
            << "128 9 1 0 380 30 0 0 0\r\n"  // the recorded command, target as recorded
            << "1 0 0 0 200 150 0 0 0\r\n"   // a move: the pointer jumps
            << "2 0 1 0 250 100 0 0 0\r\n";  // a press: the pointer glides
    }
    MouseMoveTo(0, 0);
    StartPlayback("C:\\PLAY.MAC", 0, 0);
    ASSERT_EQ(MacroMode, MacroPlaying);
    EXPECT_EQ(Read(), EvKey);
    EXPECT_EQ(KeyCode, 65);
    EXPECT_TRUE(ShiftDown);
    DialogShown = true;  // the recorded kind is used as it is, without a new bar test
    EXPECT_EQ(Read(), EvCommand);
    EXPECT_EQ(target_, 9);
    DialogShown = false;
    EXPECT_EQ(Read(), EvMouseMove);
    std::uint16_t b;
    std::int16_t x, y;
    MouseGetState(b, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(Read(), EvLeftPress);
    MouseGetState(b, x, y);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(MacroMode, MacroOff) << "the last line ends the macro";
}

TEST_F(InputTest, F10StopsPlaybackAndTheCallReturnsNothing) {
    MapDrive();
    {
        std::ofstream out(dir_ + "/PLAY.MAC", std::ios::binary);
        out << "32 0 0 65 10 10 0 0 0\r\n32 0 0 66 10 10 0 0 0\r\n32 0 0 67 10 10 0 0 0\r\n";
    }
    StartPlayback("C:\\PLAY.MAC", 0, 0);
    EXPECT_EQ(Read(), EvKey);
    // Two recorded keys are still to come, so the macro can't have ended by itself. F10 itself
    // isn't delivered either, and the next Read gets the live key, not the recorded 66.
    BiosPushKey(68 << 8);
    EXPECT_EQ(Read(), EvNone);
    EXPECT_EQ(MacroMode, MacroOff);
    Key('x');
    EXPECT_EQ(Read(), EvKey) << "live input again";
    EXPECT_EQ(KeyCode, 'x');
}

TEST_F(InputTest, MouseRoutinesWithoutADriverDoNothing) {
    MouseInfo.Present = false;
    // Values other than 0 show that MouseGetState stores zeros without a driver and doesn't just
    // leave its arguments alone.
    std::uint16_t b = 7;
    std::int16_t x = 7, y = 7;
    MouseMoveTo(100, 100);
    MouseGetState(b, x, y);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    const int counter = MouseDriverShowCounter();
    MouseShow();
    EXPECT_EQ(MouseDriverShowCounter(), counter);
    MouseReset();
    EXPECT_TRUE(MouseInfo.Present);
    EXPECT_EQ(MouseInfo.Buttons, 2);
    // The limits are given in reverse order, and the driver must still get the smaller one as its
    // minimum.
    MouseLimitX(300, 100);
    MouseRange r = MouseDriverRanges();
    EXPECT_EQ(r.MinX, 100);
    EXPECT_EQ(r.MaxX, 300);
}

TEST_F(InputTest, GlideEndsWhereThePointerCanGo) {
    MouseMoveTo(10, 10);
    GlideMouseTo(200, 50);  // diagonal first, then straight along x
    std::uint16_t b;
    std::int16_t x, y;
    MouseGetState(b, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    // A target outside the pointer's range: the glide stops at the edge instead of running on.
    MouseLimitX(0, 100);
    GlideMouseTo(300, 60);
    MouseGetState(b, x, y);
    EXPECT_EQ(x, 100);
    MouseLimitX(0, MaxX);
    // The pause after a glide follows the playback speed: 200 ms per step.
    MacroSpeed = 1;
    auto start = std::chrono::steady_clock::now();
    // The pointer is already at x, y, so the time measured is the pause and not the movement. Only
    // a lower bound is checked, because a busy machine may take longer.
    GlideMouseTo(x, y);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    MacroSpeed = 0;
}
