#include "tests/support/list_fixture.h"

#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "platform/mouse/mouse.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// Mouse events handed over one per pump, whoever waits: the thumb drag and the held arrows
// wait in loops of their own, outside the event reader.
struct MouseStep {
    std::uint16_t mask, buttons;
    int x, y;
};
std::deque<MouseStep> MouseSteps;
int Pumps = 0;

void MousePump(int) {
    ++Pumps;
    if (MouseSteps.empty()) {
        if (Pumps > 2000) {
            std::fprintf(stderr, "mouse script ran dry while a list box waits for the mouse\n");
            std::abort();
        }
        return;
    }
    const MouseStep s = MouseSteps.front();
    MouseSteps.pop_front();
    MouseDriverEvent(s.mask, s.buttons, s.x, s.y);
}

}  // namespace

class ListInputTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        MouseSteps.clear();
        Pumps = 0;
        SetPumpHook(MousePump);
    }
    // A press as the event reader reports it: the mailbox holds the pressed button.
    std::uint8_t Pressed(int x, int y, std::uint8_t kind = EvLeftPress, bool shift = false) {
        MouseDriverEvent(kind == EvLeftPress ? MouseLeftPressed : MouseRightPressed,
                         kind == EvLeftPress ? MouseLeftButton : MouseRightButton, x, y);
        MouseEventMask = 0;
        return Click(x, y, kind, shift);
    }
    std::uint8_t Plain(int entries, int rows) {
        std::uint8_t slot =
            Open(PlainList, "", "", false, false, 100, 60, 300, (rows + 1) * 10, static_cast<std::uint8_t>(entries));
        for (int i = 0; i < entries; ++i) EntryAt(slot, i)->text = "entry " + std::to_string(i);
        DrawListPart(slot, Interior, true);
        return slot;
    }
};

TEST_F(ListInputTest, KeysMoveTheCursorAndScroll) {
    std::uint8_t slot = Plain(100, 10);
    ListBox& b = ListBoxes[slot];
    ASSERT_EQ(b.rows, 10);
    SelectListItem(slot, 5);
    struct Step {
        std::uint8_t key;
        std::int32_t top, current;
    };
    for (Step s :
         {Step{KeyPgDn, 10, 15}, Step{KeyEnd, 90, 99}, Step{KeyDown, 90, 99}, Step{KeyPgUp, 80, 89},
          Step{KeyUp, 80, 88}, Step{KeyHome, 0, 0}, Step{KeyUp, 0, 0}, Step{KeyPgUp, 0, 0}, Step{KeyDown, 0, 1}}) {
        EXPECT_EQ(KeyPress(s.key), 0) << int(s.key);
        EXPECT_EQ(b.top, s.top) << int(s.key);
        EXPECT_EQ(b.current, s.current) << int(s.key);
    }
    // Paging near the end stops at the last full page.
    SelectListItem(slot, 85);
    EXPECT_EQ(b.top, 76);
    KeyPress(KeyPgDn);
    EXPECT_EQ(b.top, 86);
    EXPECT_EQ(b.current, 95);
    KeyPress(KeyPgDn);
    EXPECT_EQ(b.top, 90);
    EXPECT_EQ(b.current, 99);
    // The thumb follows top.
    const ListPart& track = PartOf(slot, ScrollTrack);
    EXPECT_EQ(PartOf(slot, ScrollThumb).y, track.y + (track.h - ArrowHeight) + 3);
    // Enter chooses, Space is the title bar's action, other keys are nobody's.
    EXPECT_EQ(KeyPress(KeyEnter), Interior);
    EXPECT_EQ(KeyPress(KeySpace), TitleBar);
    EXPECT_EQ(KeyPress('x'), 0);
    EXPECT_EQ(KeyPress(KeyTab), 0);
}

TEST_F(ListInputTest, EmptyListsAndBlankListsStayAsTheyAre) {
    std::uint8_t slot = Open(PlainList, "", "", false, false, 100, 60, 300, 110, 0);
    const auto before = Snapshot();
    for (std::uint8_t k : {KeyDown, KeyUp, KeyEnd, KeyPgDn, KeyHome}) EXPECT_EQ(KeyPress(k), 0);
    EXPECT_EQ(ListBoxes[slot].current, 0);
    EXPECT_EQ(ListBoxes[slot].top, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(KeyPress(KeyEnter), 0);
    EXPECT_EQ(Pressed(150, RowY(slot, 2)), 0);
    CloseListBox(slot);

    slot = Open(BlankList, "", "", false, false, 100, 60, 300, 110);
    ListBoxes[slot].count = 50;
    EXPECT_EQ(KeyPress(KeyPgDn), 0);
    EXPECT_EQ(ListBoxes[slot].top, 0);
    // The arrows scroll a blank list; its owner draws the contents.
    int x, y;
    Centre(slot, DownArrow, x, y);
    MouseSteps.push_back({MouseLeftReleased, 0, x, y});
    EXPECT_EQ(Pressed(x, y), DownArrow);
    EXPECT_GE(ListBoxes[slot].top, 1);
    EXPECT_EQ(Pressed(150, 80), Interior);
}

TEST_F(ListInputTest, HeldArrowsScrollUntilTheButtonIsReleased) {
    std::uint8_t slot = Plain(100, 10);
    int x, y;
    Centre(slot, DownArrow, x, y);
    // Three pumps with the button down, then the release.
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y});
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y});
    MouseSteps.push_back({MouseLeftReleased, 0, x, y});
    EXPECT_EQ(Pressed(x, y), DownArrow);
    EXPECT_EQ(ListBoxes[slot].top, 3);
    EXPECT_EQ(ListBoxes[slot].current, 3);
    // Released at once: one step all the same.
    Centre(slot, UpArrow, x, y);
    MouseSteps.push_back({MouseLeftReleased, 0, x, y});
    EXPECT_EQ(Pressed(x, y), UpArrow);
    EXPECT_EQ(ListBoxes[slot].top, 2);
    // The arrow is drawn released again: the same as before the press.
    const auto released = Snapshot();
    DrawListPart(slot, UpArrow, false);
    EXPECT_EQ(Snapshot(), released);
}

TEST_F(ListInputTest, TrackClicksPageAndTheThumbDrags) {
    std::uint8_t slot = Plain(100, 10);
    const ListPart& track = PartOf(slot, ScrollTrack);
    const ListBox& b = ListBoxes[slot];
    EXPECT_EQ(Pressed(track.x + 5, track.y + track.h - 5), ScrollTrack);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(Pressed(track.x + 5, track.y + 2), ScrollTrack);
    EXPECT_EQ(b.top, 0);

    // Drag the thumb to the end of the track, and past it: the list shows its last page.
    int x, y;
    Centre(slot, ScrollThumb, x, y);
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y + 20});
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y + 500});
    MouseSteps.push_back({MouseLeftReleased, 0, x, y + 500});
    EXPECT_EQ(Pressed(x, y), ScrollThumb);
    EXPECT_EQ(b.top, 90);
    EXPECT_EQ(b.current, 90);
    EXPECT_EQ(ListEntryTotal, 100);
    // The pointer may go anywhere again.
    const MouseRange r = MouseDriverRanges();
    EXPECT_EQ(r.MinY, 0);
    EXPECT_EQ(r.MaxY, MaxY);
    EXPECT_EQ(r.MaxX, MaxX);
    // Halfway up.
    Centre(slot, ScrollThumb, x, y);
    const int travel = track.h - ArrowHeight;
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y - travel / 2});
    MouseSteps.push_back({MouseLeftReleased, 0, x, y - travel / 2});
    Pressed(x, y);
    EXPECT_NEAR(b.top, 45, 2);
    EXPECT_EQ(EntryAt(slot, b.top)->text, "entry " + std::to_string(b.top));
}

TEST_F(ListInputTest, DraggingTheThumbOfAShortListLeavesTheTopAlone) {
    std::uint8_t slot = Plain(5, 10);
    const ListPart& track = PartOf(slot, ScrollTrack);
    const auto before = Snapshot();
    int x, y;
    Centre(slot, ScrollThumb, x, y);
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y + 25});
    MouseSteps.push_back({MouseLeftReleased, 0, x, y + 25});
    EXPECT_EQ(Pressed(x, y), ScrollThumb);
    EXPECT_EQ(ListBoxes[slot].top, 0);
    EXPECT_EQ(PartOf(slot, ScrollThumb).y, track.y + 3);
    // The thumb image went back where it was: the screen is as before.
    EXPECT_EQ(Snapshot(), before);
}

int InputEndedCalls = 0;
void CountInputEnded() { ++InputEndedCalls; }

TEST_F(ListInputTest, AThumbDragWithNoInputLeftEndsInsteadOfWaitingForARelease) {
    // Headless, with the macro that pressed the thumb ended: no release can come. The menu's
    // handler ends the run; this one returns, and the drag ends with the thumb where it was.
    std::uint8_t slot = Plain(100, 10);
    int x, y;
    Centre(slot, ScrollThumb, x, y);
    InputEndedCalls = 0;
    InputEndedHandler = CountInputEnded;
    const std::uint8_t part = Pressed(x, y);
    InputEndedHandler = nullptr;
    EXPECT_EQ(part, ScrollThumb);
    EXPECT_EQ(InputEndedCalls, 1);
    EXPECT_EQ(ListBoxes[slot].top, 0);
    EXPECT_EQ(EventButtons, 0);
    EXPECT_LT(Pumps, 10) << "the drag waited for the mouse";
}

TEST_F(ListInputTest, ChoosingInASingleSelectList) {
    File("UTIL/TOOL.EXE");
    File("UTIL/SUB/INNER.EXE");
    std::uint8_t slot = Open(ProgramList, "C:\\UTIL");
    ASSERT_EQ(Rows(slot), (std::vector<std::string>{"[A:]", "[C:]", "[\\]", "[..]", "[SUB]", "TOOL.EXE"}));
    // A click on a file chooses it at once and shows it marked.
    EXPECT_EQ(Pressed(150, RowY(slot, 5)), Interior);
    EXPECT_EQ(ListBoxes[slot].current, 5);
    EXPECT_EQ(EntryAt(slot, 5)->mark, 1);
    // The right button acts as the left one: a directory is entered, nothing chosen.
    EXPECT_EQ(Pressed(150, RowY(slot, 4), EvRightPress), 0);
    EXPECT_EQ(ListBoxes[slot].path, "C:\\UTIL\\SUB");
    // Below the last entry nothing happens.
    const auto before = Snapshot();
    EXPECT_EQ(Pressed(150, RowY(slot, 9)), 0);
    EXPECT_EQ(Snapshot(), before);
    // Enter on a file chooses it.
    SelectListItem(slot, static_cast<int>(ListBoxes[slot].count) - 1);
    EXPECT_EQ(KeyPress(KeyEnter), Interior);
    PathString path, item;
    bool isNew = true;
    GetListSelection(slot, path, item, isNew);
    EXPECT_EQ(item, "INNER.EXE");
    EXPECT_EQ(path, "C:\\UTIL\\SUB");
    EXPECT_FALSE(isNew);
}

TEST_F(ListInputTest, MarkingInAMultiSelectList) {
    File("DOCS/A.TXT");
    File("DOCS/B.TXT");
    File("DOCS/C.TXT");
    Dir("DOCS/OLD");
    std::uint8_t slot = Open(FileList, "C:\\DOCS", "*.*", false, true);
    ASSERT_EQ(Rows(slot),
              (std::vector<std::string>{"[A:]", "[C:]", "[\\]", "[..]", "[OLD]", "A.TXT", "B.TXT", "C.TXT"}));
    auto marks = [&] {
        std::string m;
        for (const ListEntry* e = ListBoxes[slot].head; e; e = e->next) m += e->mark ? '1' : '0';
        return m;
    };
    int tx, ty;
    Centre(slot, TitleBar, tx, ty);
    // The title bar marks every file, never directories or drives; a second click clears all.
    EXPECT_EQ(Pressed(tx, ty), TitleBar);
    EXPECT_EQ(marks(), "00000111");
    EXPECT_EQ(CountMarkedItems(), 3);
    EXPECT_EQ(KeyPress(KeySpace), TitleBar);
    EXPECT_EQ(marks(), "00000000");
    // Shift+click marks a file, a second one toggles it; a directory with Shift is marked, not
    // entered; a plain click on a file clears all marks and reports nothing.
    EXPECT_EQ(Pressed(150, RowY(slot, 6), EvLeftPress, true), 0);
    EXPECT_EQ(Pressed(150, RowY(slot, 7), EvLeftPress, true), 0);
    EXPECT_EQ(Pressed(150, RowY(slot, 4), EvLeftPress, true), 0);
    EXPECT_EQ(marks(), "00001011");
    EXPECT_EQ(ListBoxes[slot].path, "C:\\DOCS");
    EXPECT_EQ(Pressed(150, RowY(slot, 5)), 0);
    EXPECT_EQ(marks(), "00000000");
    // ".." and the backslash entry are never marked; a drive with Shift is left alone.
    EXPECT_EQ(Pressed(150, RowY(slot, 3), EvLeftPress, true), 0);
    EXPECT_EQ(Pressed(150, RowY(slot, 0), EvLeftPress, true), 0);
    EXPECT_EQ(marks(), "00000000");
}

TEST_F(ListInputTest, TheEventReaderHandsPressesAndKeysToTheActiveList) {
    SetPumpHook(screen_test::ScriptPump);
    File("PICK.TXT");
    std::uint8_t slot = Open(FileList, "C:\\", "*.TXT");
    ASSERT_EQ(Rows(slot).back(), "PICK.TXT");
    std::uint8_t target = 0;
    screen_test::Extended(80);  // Down
    EXPECT_EQ(ReadInputEvent(false, target), EvKey);
    EXPECT_EQ(ListBoxes[slot].current, 1);
    screen_test::Press(150, RowY(slot, 2));
    EXPECT_EQ(ReadInputEvent(false, target), EvListBox);
    EXPECT_EQ(target, Interior);
    EXPECT_EQ(EventTarget, Interior);
    // With no list box open the press is an ordinary one.
    CloseListBox(slot);
    screen_test::Press(150, RowY(slot, 2));
    EXPECT_EQ(ReadInputEvent(false, target), EvLeftPress);
}

TEST_F(ListInputTest, DraggingFromAMacroAndRecordingADrag) {
    std::uint8_t slot = Plain(100, 10);
    int x, y;
    Centre(slot, ScrollThumb, x, y);
    // Played back: the moves and the release come from the macro file, wherever they point.
    MacroEvent move{EvMouseMove, 0,     1, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + 400),
                    false,       false, 0};
    MacroEvent release{EvLeftRelease, 0,     0, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + 400),
                       false,         false, 0};
    File("DRAG.MAC", FormatMacroLine(move).Str() + "\r\n" + FormatMacroLine(release).Str() + "\r\n");
    InitMacros(nullptr);
    StartPlayback("C:\\DRAG.MAC", 0, 0);
    ASSERT_EQ(MacroMode, MacroPlaying);
    EXPECT_EQ(Click(x, y), ScrollThumb);
    EXPECT_EQ(ListBoxes[slot].top, 90);
    EXPECT_EQ(MacroMode, MacroOff);  // played to its end

    // A macro that ends in the middle of a drag (its last line has the button down) ends the
    // drag: the release it never recorded is not waited for.
    File("SHORT.MAC", FormatMacroLine(move).Str() + "\r\n");
    KeyPress(KeyHome);
    StartPlayback("C:\\SHORT.MAC", 0, 0);
    Centre(slot, ScrollThumb, x, y);
    EXPECT_EQ(Click(x, y), ScrollThumb);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_EQ(ListBoxes[slot].top, 0);  // the drag ended where the last position was applied

    // Recorded: every mouse event of the drag is a line of the macro.
    File("REC.MAC", "");
    StartRecording("C:\\REC.MAC", false);
    ASSERT_EQ(MacroMode, MacroRecording);
    Centre(slot, ScrollThumb, x, y);
    MouseSteps.push_back({MouseMoved, MouseLeftButton, x, y + 30});
    MouseSteps.push_back({MouseLeftReleased, 0, x, y + 30});
    EXPECT_EQ(Pressed(x, y), ScrollThumb);
    StopMacro();
    std::ifstream in(root_ + "/REC.MAC");
    std::vector<MacroEvent> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        MacroEvent e;
        ASSERT_EQ(ParseMacroLine(l, e), 0) << l;
        lines.push_back(e);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Buttons, 1);
    EXPECT_EQ(lines[0].Y, y + 30);
    EXPECT_EQ(lines[1].Kind, EvLeftRelease);
    EXPECT_EQ(lines[1].Buttons, 0);
    EXPECT_GT(ListBoxes[slot].top, 0);
    EXPECT_LT(ListBoxes[slot].top, 90);
}
