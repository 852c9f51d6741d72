/*
 * Drives the dialogs as a user would and checks the answers, the shared dialog state and single
 * pixels of the screen. The box tests queue their keys and presses first, because ShowMessage,
 * AskYesNo and ShowHelp return only once they are answered; the pump hook delivers the input while
 * they wait. The layout tests build a dialog by hand with BeginDialog, AddControl and DrawDialog,
 * then set KeyCode or EventX and EventY and call FindControl directly, without the queue. Controls
 * are numbered from 1 in the order they are added, and the tests rely on those numbers. A box
 * stays on the screen after its answer until EndDialog takes it away.
 */
#include "dialogs/dialogs.h"
#include "tests/support/test_scratch.h"

#include "dialogs/help.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "platform/dos/dos.h"
#include "screen/drawing.h"
#include "screen/paths.h"
#include "tests/support/screen_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace screen_test;

class DialogTest : public ScreenTest {
protected:
    // The bar has to be built before RepaintScreen so that the picture each test starts from
    // includes it. Dialog state is global and outlives a test, so it is reset here and again in
    // TearDown.
    void SetUp() override {
        ScreenTest::SetUp();
        ResetPages();
        BuildCommandBar(BarMain, "");
        RepaintScreen();
        ResetDialogState();
    }
    void TearDown() override {
        ResetDialogState();
        ResetPages();
        ScreenTest::TearDown();
    }
    // The centre of a control on the screen.
    static void Click(int index) {
        ScreenRect r = ControlRect(index);
        Press(r.x + r.width / 2, r.y + r.height / 2);
    }
    // 840 is the pitch of the refusal beep. Tones gathers what has been played, so a check for
    // silence has to come before the first expected beep, or after Tones is cleared.
    static bool Beeped() { return std::find(Tones.begin(), Tones.end(), 840) != Tones.end(); }
};

TEST_F(DialogTest, AskYesNoAnswersYesOnlyThroughTheYesButton) {
    struct Case {
        const char* name;
        int how;
        bool yes;
    };
    // The answer is yes for Enter and for a click on the first button only. ScriptDone proves that
    // the box took everything queued, so nothing is left over to answer the next case.
    for (Case c : {Case{"Enter", 0, true}, Case{"Esc", 1, false}, Case{"click Yes", 2, true},
                   Case{"click No", 3, false}, Case{"other keys", 4, false}}) {
        switch (c.how) {
            case 0: Key(13); break;
            case 1: Key(27); break;
            // The box is 13 rows high and starts at 249 - 52 = 197. The buttons begin 8 rows down,
            // at 261, and are aimed at 8 pixels lower. "Yes" starts 12 cells left of the middle,
            // at 224, so the press lands on (264, 269); "No" starts one cell right of it, at 328.
            case 2: Press(320 - 12 * 8 + 40, 249 - 52 + 8 * 8 + 8); break;  // inside "ENTER=Yes"
            case 3: Press(320 + 8 + 40, 249 - 52 + 8 * 8 + 8); break;       // inside "ESC=No"
            case 4:
                // Letters do not answer the question, not even "y" and "n". The Esc behind them is
                // what ends the wait; without it AskYesNo would have no answer.
                Keys("yn ");
                Key(27);
                break;
        }
        const bool answer = AskYesNo(-1, "Do you really want to Quit?");
        EXPECT_EQ(answer, c.yes) << c.name;
        EXPECT_TRUE(ScriptDone()) << c.name;
        EXPECT_TRUE(DialogShown);
        EndDialog();
        EXPECT_FALSE(DialogShown);
    }
}

TEST_F(DialogTest, BoxWidthsFollowTheText) {
    struct Case {
        int length;
        int message, question;
    };
    // A message box is the text plus 10 cells. A question is the text plus 11 but at least 28, the
    // room its two buttons need: 18 letters give 29, while 16 would give 27 and are raised to 28.
    for (Case c : {Case{18, 28, 29}, Case{16, 26, 28}, Case{5, 15, 28}, Case{40, 50, 51}}) {
        const std::string text(static_cast<std::size_t>(c.length), 'x');
        Key(13);
        ShowMessage(text);
        EXPECT_EQ(DialogRect.width, c.message * 8) << c.length;
        EXPECT_EQ(DialogRect.height, 13 * 8);
        // The text is control 2 and the Ok button control 3. A question adds its No button as
        // control 4.
        EXPECT_EQ(ControlCount, 3);
        EXPECT_EQ(Controls[3].Text.View(), "ENTER=Ok");
        Key(27);
        AskYesNo(-1, text);
        EXPECT_EQ(DialogRect.width, c.question * 8) << c.length;
        EXPECT_EQ(Controls[4].Text.View(), "ESC=No");
        EndDialog();
    }
    // This box has no button and does not wait, so no key is queued for it. Its width follows the
    // message rule, 7 + 10 = 17 cells, but it is only 8 rows high.
    ShowPleaseWait("Reading");
    EXPECT_EQ(DialogRect.width, 17 * 8);
    EXPECT_EQ(DialogRect.height, 8 * 8);
    EXPECT_TRUE(DialogShown);
    EXPECT_EQ(StatusMessage.View(), "* Please wait *");
    EndDialog();
}

TEST_F(DialogTest, GeometryCentresAndMovesTallDialogsUp) {
    // Sizes are given in cells of 8 pixels: 28 by 13 is 224 by 104, and half of that is taken from
    // the centre. The repaint rectangle is wider than the box, by 8 pixels on the left and 7 on
    // the right, because the frame is drawn outside DialogRect.
    BeginDialog(0, 28, 13);
    // WorkArea (0, 42, 639, 415): centre 319, 249.
    EXPECT_EQ(DialogRect.x, 319 - 112);
    EXPECT_EQ(DialogRect.y, 249 - 52);
    EXPECT_EQ(RepaintRect.x, DialogRect.x - 8);
    EXPECT_EQ(RepaintRect.width, 28 * 8 + 15);
    // 58 rows are 464 pixels. Centred on 249 the box would start at 17 and end at 481, below the
    // last line of a 480-line screen, so it is moved up to 3.
    BeginDialog(0, 10, 58);
    EXPECT_EQ(DialogRect.y, 3);
    // While a dialog is shown a new one grows the repaint rectangle.
    BeginDialog(0, 10, 4);
    // The flag is set by hand to stand for a box that is still open. The first repaint area runs
    // from 271 to 366 and the second from 71 to 566, so the union takes both sides from the wider
    // box. The top stays with the first one, whose 4 rows start at 233, above the 241 of the 2-row
    // box.
    DialogShown = true;
    const ScreenRect first = RepaintRect;
    BeginDialog(0, 60, 2);
    EXPECT_EQ(RepaintRect.x, std::min(first.x, DialogRect.x - 8));
    EXPECT_EQ(RepaintRect.x + RepaintRect.width,
              std::max(first.x + first.width, DialogRect.x - 8 + DialogRect.width + 15));
    EXPECT_EQ(RepaintRect.y, first.y);
    DialogShown = false;
    // Controls in cells; colour cells are 4 pixels taller.
    BeginDialog(0, 20, 10);
    EXPECT_EQ(AddControl({.Kind = CheckBox,
                          .Col = 2,
                          .Row = 3,
                          .Cols = 10,
                          .Rows = 2,
                          .Text = "Sound",
                          .HotKey = 'S',
                          .HotLetter = 'S'}),
              1);
    EXPECT_EQ(AddControl({.Kind = ColorChoiceA, .Data = 4, .Col = 2, .Row = 6, .Cols = 2, .Rows = 1}), 2);
    // X and Y count from the corner of the dialog, not of the screen: column 2 is 16 and row 3 is
    // 24. ControlRect gives the screen position, which is what clicks and pixel checks need.
    EXPECT_EQ(Controls[1].X, 16);
    EXPECT_EQ(Controls[1].Y, 24);
    EXPECT_EQ(Controls[1].Width, 80);
    EXPECT_EQ(Controls[2].Height, 12);
    EXPECT_EQ(Controls[2].Data, 4);
    EXPECT_TRUE(Controls[1].Dirty);
    // Two controls are in already, so this fills the table to its last place. One more is refused
    // with 0, which is no valid control number, and the count does not move.
    for (int i = 3; i <= ControlCapacity; ++i) AddControl({.Kind = Label, .Cols = 1, .Rows = 1, .Text = "x"});
    EXPECT_EQ(AddControl({.Kind = Label, .Cols = 1, .Rows = 1, .Text = "one too many"}), 0);
    EXPECT_EQ(ControlCount, ControlCapacity);
}

TEST_F(DialogTest, HotKeysAreMatchedInUpperCaseAndTheLaterControlWins) {
    BeginDialog(0, 30, 10);
    AddControl(
        {.Kind = PushButton, .Data = 15, .Col = 1, .Row = 1, .Cols = 8, .Rows = 2, .Text = "One", .HotKey = 'A'});
    AddControl(
        {.Kind = PushButton, .Data = 15, .Col = 11, .Row = 1, .Cols = 8, .Rows = 2, .Text = "Two", .HotKey = 'A'});
    AddControl(
        {.Kind = PushButton, .Data = 15, .Col = 21, .Row = 1, .Cols = 8, .Rows = 2, .Text = "Three", .HotKey = 'B'});
    DrawDialog("", true);
    // FindControl reads the global KeyCode and writes the upper-case form back, so a dialog's hot
    // keys are given in upper case. Two controls share 'A' here, and the one added last is found.
    KeyCode = 'a';
    EXPECT_EQ(FindControl(EvKey), 2);
    EXPECT_EQ(KeyCode, 'A');
    EXPECT_TRUE(Controls[2].State) << "shown pressed";
    KeyCode = 'z';
    EXPECT_EQ(FindControl(EvKey), 0);
    // A click: the box grown by 2 pixels left and top, 1 right and bottom.
    ScreenRect r = ControlRect(3);
    // Two pixels left of the button still hit it, while two pixels past its right edge miss. A
    // miss inside the dialog is silent; only a press outside the dialog beeps.
    EventX = static_cast<std::int16_t>(r.x - 2);
    EventY = static_cast<std::int16_t>(r.y);
    EXPECT_EQ(FindControl(EvLeftPress), 3);
    EventX = static_cast<std::int16_t>(r.x + r.width + 2);
    EXPECT_EQ(FindControl(EvLeftPress), 0);
    EXPECT_FALSE(Beeped());
    EventX = 5;  // outside the dialog
    EXPECT_EQ(FindControl(EvLeftPress), 0);
    EXPECT_TRUE(Beeped());
    EndDialog();
}

TEST_F(DialogTest, ButtonMenusTakeThePlainHotLetterToo) {
    // An Alt key arrives as 128 plus its scan code: S is 31, giving 159, and P is 25, giving 153.
    constexpr std::uint8_t AltS = 159, AltP = 153;
    struct Case {
        bool letters;
        std::uint8_t key;
        int hit;
    };
    for (Case c : {Case{false, 's', 0}, Case{false, AltS, 1}, Case{true, 's', 1}, Case{true, 'P', 2},
                   Case{true, AltP, 2}, Case{true, 'c', 0}, Case{true, 'x', 0}}) {
        BeginDialog(0, 40, 10);
        // BeginDialog clears this flag, so it has to be set after that call and before the first
        // key. With it a push button also answers to its plain HotLetter in either case; the Alt
        // key works both ways.
        DialogLetterKeys = c.letters;
        AddControl({.Kind = PushButton,
                    .Data = 15,
                    .Col = 1,
                    .Row = 1,
                    .Cols = 8,
                    .Rows = 2,
                    .Text = "Screen",
                    .HotKey = AltS,
                    .HotLetter = 'S'});
        AddControl({.Kind = PushButton,
                    .Data = 15,
                    .Col = 11,
                    .Row = 1,
                    .Cols = 8,
                    .Rows = 2,
                    .Text = "Page",
                    .HotKey = AltP,
                    .HotLetter = 'P'});
        AddControl({.Kind = CheckBox,
                    .Col = 21,
                    .Row = 1,
                    .Cols = 8,
                    .Rows = 2,
                    .Text = "Check",
                    .HotLetter = 'C'});  // not a button: no letter
        DrawDialog("", true);
        KeyCode = c.key;
        EXPECT_EQ(FindControl(EvKey), c.hit) << c.letters << " " << int(c.key);
        EndDialog();
    }
    BeginDialog(0, 40, 10);
    EXPECT_FALSE(DialogLetterKeys) << "every dialog starts without it";
}

TEST_F(DialogTest, ColourCellsCycleWithTheirKeyAndIconCellsSkipNothing) {
    BeginDialog(0, 40, 10);
    const int a = AddControl(
        {.Kind = ColorChoiceA, .Data = 1, .Col = 2, .Row = 2, .Cols = 2, .Rows = 1, .State = 1, .HotKey = 'C'});
    AddControl({.Kind = ColorChoiceA, .Data = 2, .Col = 5, .Row = 2, .Cols = 2, .Rows = 1, .HotKey = 'C'});
    const int c =
        AddControl({.Kind = ColorChoiceA, .Data = 3, .Col = 8, .Row = 2, .Cols = 2, .Rows = 1, .HotKey = 'C'});
    const int other = AddControl(
        {.Kind = ColorChoiceB, .Data = 4, .Col = 11, .Row = 2, .Cols = 2, .Rows = 1, .State = 1, .HotKey = 'D'});
    DrawDialog("", true);
    std::vector<int> order;
    // Cells that share a kind and a hot key form a ring. FindControl does not just find a cell
    // here, it also selects the one after the current choice: from cell 1 the four presses give 2,
    // 3, 1 and 2.
    for (int i = 0; i < 4; ++i) {
        KeyCode = 'c';
        ShiftDown = false;
        FindControl(EvKey);
        order.push_back(SelectedOfKind(ColorChoiceA));
    }
    EXPECT_EQ(order, (std::vector<int>{a + 1, c, a, a + 1}));
    KeyCode = 'C';
    ShiftDown = true;
    FindControl(EvKey);
    EXPECT_EQ(SelectedOfKind(ColorChoiceA), a) << "Shift jumps to the first cell";
    ShiftDown = false;
    EXPECT_EQ(SelectedOfKind(ColorChoiceB), other) << "another kind is another group";
    // The selected colour cell is two pixels larger on every side.
    ScreenRect r = ControlRect(a);
    EXPECT_EQ(Pixel(r.x - 2, r.y - 2), Black);
    ScreenRect r2 = ControlRect(a + 1);
    EXPECT_EQ(Pixel(r2.x - 2, r2.y - 2), SchemeColor(ClrDialogInterior));
    EXPECT_EQ(Pixel(r2.x, r2.y), Black);
    EndDialog();

    BeginDialog(0, 40, 12);
    const int i1 =
        AddControl({.Kind = IconChoice, .Col = 2, .Row = 2, .Cols = 5, .Rows = 5, .State = 1, .HotKey = 'I'});
    // Data of -1 marks a cell without an icon. The key tries only the next cell, so an empty one
    // blocks it and the third cell is not reached by key, although a click selects it.
    const int blank =
        AddControl({.Kind = IconChoice, .Data = -1, .Col = 8, .Row = 2, .Cols = 5, .Rows = 5, .HotKey = 'I'});
    AddControl({.Kind = IconChoice, .Data = 1, .Col = 14, .Row = 2, .Cols = 5, .Rows = 5, .HotKey = 'I'});
    DrawDialog("", true);
    KeyCode = 'i';
    FindControl(EvKey);
    EXPECT_EQ(SelectedOfKind(IconChoice), i1) << "the key cannot move onto an empty cell";
    ScreenRect rb = ControlRect(blank);
    EventX = static_cast<std::int16_t>(rb.x + rb.width / 2);
    EventY = static_cast<std::int16_t>(rb.y + rb.height / 2);
    FindControl(EvLeftPress);
    EXPECT_EQ(SelectedOfKind(IconChoice), i1) << "nor a click";
    // EventY is kept from the press before, which works because the three cells stand in the same
    // row.
    EventX = static_cast<std::int16_t>(ControlRect(3).x + 10);
    FindControl(EvLeftPress);
    EXPECT_EQ(SelectedOfKind(IconChoice), 3);
    EndDialog();
}

TEST_F(DialogTest, CheckBoxesToggleAndShiftAlwaysChecks) {
    BeginDialog(0, 30, 8);
    const int box = AddControl({.Kind = CheckBox,
                                .Col = 2,
                                .Row = 2,
                                .Cols = 12,
                                .Rows = 2,
                                .Text = "Sound",
                                .HotKey = 'S',
                                .HotLetter = 'S'});
    DrawDialog("", true);
    struct Step {
        bool shift;
        bool checked;
    };
    // A plain key flips the box: on, then off. With Shift it is switched on and stays on when
    // pressed again, and the last plain key turns it off.
    for (Step s : {Step{false, true}, Step{false, false}, Step{true, true}, Step{true, true}, Step{false, false}}) {
        KeyCode = 's';
        ShiftDown = s.shift;
        EXPECT_EQ(FindControl(EvKey), box);
        EXPECT_EQ(Controls[box].State != 0, s.checked);
    }
    ShiftDown = false;
    // DrawControl is given the look to draw and does not need the control's own state changed.
    // Going back to unchecked must give exactly the first picture, so drawing the box has to wipe
    // the whole mark, in the 3-D style and in the flat one.
    for (int threeD : {1, 0}) {
        Settings.ThreeDStyle = static_cast<std::uint8_t>(threeD);
        DrawControl(box, false);
        auto off = Snapshot();
        DrawControl(box, true);
        EXPECT_NE(Snapshot(), off) << "checked looks different, 3-D " << threeD;
        DrawControl(box, false);
        EXPECT_EQ(Snapshot(), off);
    }
    EndDialog();
}

TEST_F(DialogTest, EndDialogRestoresTheScreenUnderTheBoxes) {
    // The second box opens without an EndDialog between, so one call has to restore what both of
    // them covered. This is where the repaint rectangle that grows in BeginDialog matters.
    const auto before = Snapshot();
    Key(13);
    ShowMessage("First box");
    Key(13);
    ShowMessage("A second box, wider than the first");
    EXPECT_NE(Snapshot(), before);
    EndDialog();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(DialogShown);
    EXPECT_TRUE(StatusMessage.empty());
}

TEST_F(DialogTest, APressOnTheCommandBarDuringADialogBeeps) {
    // The press is queued before the box exists and is therefore the first thing it reads. It is
    // refused with a beep and does not run the command, and the Enter behind it still answers the
    // box.
    Press(20, 30);  // "Info" on the command bar
    Key(13);
    ShowMessage("Hello");
    EXPECT_TRUE(Beeped());
    Tones.clear();
    EndDialog();
}

namespace {
std::string OpenedTopic;
// Notes the topic of the help list while the help window waits for a key.
void TopicPump(int ms) {
    if (WaitingForInput())
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse && ListBoxes[s].kind == HelpList) OpenedTopic = ListBoxes[s].mask.Str();
    // Passing the call on keeps the queued keys coming; without it the help window would wait for
    // ever.
    ScriptPump(ms);
}
}  // namespace

// A program directory of its own with a small help file, for the help window.
class HelpDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        dir_ = zk_test::MakeTempDir("zk_dialog_help_");
        ASSERT_FALSE(dir_.empty());
        // Drive C: is mapped to the new directory, so the DOS path in ProgramDirectory leads to
        // the small ZK.HLP written next. Each topic in it is a block that opens with "{" and the
        // name and closes with "}".
        DosMapDrives("C=" + dir_);
        ProgramDirectory = "C:\\";
        std::ofstream(dir_ + "/ZK.HLP", std::ios::binary)
            << "{MADD\r\nAdding an item.\r\n}\r\n{MODIFY\r\nEditing the menu.\r\n}\r\n";
        OpenedTopic.clear();
        // The hook is set after the base SetUp, so that nothing done there can replace it.
        SetPumpHook(TopicPump);
    }
    void TearDown() override {
        DialogTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(HelpDialogTest, F1ShowsTheTopicAndRedrawsTheDialog) {
    SetHelpTopic("MADD");
    Key(13);
    ShowMessage("Before help");
    // The reference is the same box answered with Enter, without help. Both pictures are taken
    // after the answer, so the Ok button is pressed in each of them and the comparison shows only
    // what help left behind.
    const auto box = Snapshot();
    EndDialog();
    Extended(59);  // F1
    Key(27);       // closes the help window
    Key(13);
    ShowMessage("Before help");
    EXPECT_EQ(OpenedTopic, "MADD");
    EXPECT_EQ(Snapshot(), box) << "the dialog is drawn again completely";
    EXPECT_EQ(BarMode, BarMain) << "the bar of the screen is back";
    EndDialog();
}

TEST_F(DialogTest, FileErrorTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // Several codes may share a text, as 152 and 162 do. A code that is not in the table, zero and
    // negative ones included, is named by its number, while -100 has a text of its own.
    for (Case c : {Case{2, "File NOT found."}, Case{3, "Path does NOT exist."}, Case{5, "File access denied."},
                   Case{15, "Drive does NOT exist."}, Case{17, "Cannot move/rename across drives."},
                   Case{101, "Disk is full."}, Case{106, "Invalid file format."}, Case{150, "Disk is write protected."},
                   Case{152, "Cannot read from drive."}, Case{162, "Cannot read from drive."},
                   Case{160, "Error writing to device."}, Case{254, "Filename was not specified."},
                   Case{-100, "Not enough memory!"}, Case{999, "Unknown Error #999"}, Case{-5, "Unknown Error #-5"},
                   Case{0, "Unknown Error #0"}}) {
        EXPECT_EQ(FileErrorText(c.code).View(), c.text) << c.code;
    }
    Key(13);
    // The second argument tells whether the box is closed after the answer. With false it stays
    // up, which is why its text can still be read from control 2 below.
    ShowFileError(2, true);
    EXPECT_FALSE(DialogShown) << "closed";
    Key(13);
    ShowFileError(101, false);
    EXPECT_TRUE(DialogShown);
    EXPECT_EQ(Controls[2].Text.View(), "Disk is full.");
    EndDialog();
    // ReportMacroError needs two answers, and ScriptDone shows that it took both. It leaves no box
    // open.
    Key(13);
    Key(13);
    ReportMacroError(2);
    EXPECT_FALSE(DialogShown);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(DialogTest, MessageBoxPicture) {
    Key(13);
    ShowMessage("The menu file was not found.");
    Shot("dialog_message");
    ScreenRect ok = ControlRect(3);
    EXPECT_EQ(Controls[3].State, 1) << "the button that ended the dialog stays pressed";
    EXPECT_EQ(Pixel(ok.x - 3, ok.y - 3), Black);
    EndDialog();
    // The flat style draws the border colour 3 pixels outside the box, where the repaint rectangle
    // still covers it.
    Settings.ThreeDStyle = 0;
    Key(27);
    AskYesNo(-1, "Delete this item?");
    Shot("dialog_question_flat");
    EXPECT_EQ(Pixel(DialogRect.x - 3, DialogRect.y - 3), SchemeColor(ClrDialogBorder));
    EndDialog();
}

TEST_F(HelpDialogTest, HelpOverModifyRestoresItsBarAndTitle) {
    PageTitles[1] = "Games";
    BuildCommandBar(BarModify, "");
    RepaintScreen();
    ShowHint("Choose the item to edit", false);
    const auto before = Snapshot();
    struct Case {
        const char* name;
        int how;
    };
    for (Case c : {Case{"Esc", 0}, Case{"Alt+D", 1}, Case{"Done", 2}}) {
        Key('x');  // other keys stay with the help list box
        if (c.how == 0) Key(27);
        if (c.how == 1) Extended(32);
        // The place comes from the MODIFY bar, which is up when the press is queued. The press is
        // read only after help has opened, so help's Done has to lie at the same spot.
        if (c.how == 2) Press(CommandBar.Entries[1].X + 4, 30);
        // Cleared for each way of closing, so that a case cannot pass on the topic noted by the
        // case before it.
        OpenedTopic.clear();
        ShowHelp("MODIFY");
        EXPECT_EQ(OpenedTopic, "MODIFY") << c.name;
        EXPECT_TRUE(ScriptDone()) << c.name;
        EXPECT_EQ(BarMode, BarModify);
        EXPECT_EQ(BarMessage.View(), "Choose the item to edit");
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
}

namespace {
int SaverPhase = 0;
// The clock passes the deadline; once the saver has blacked the screen a key wakes it; once the
// screen is back, Enter answers the box.
void ClockJumpsThenKey(int) {
    // The hook is also called when nobody waits for input. A step taken then could change the
    // clock or push a key before the box is ready for it.
    if (!WaitingForInput()) return;
    // The top left pixel tells which picture is up: black while the saver runs, the title bar's
    // colour once the screen is back.
    const std::uint8_t corner = ActiveFrameBuffer().Pixels[0];
    if (SaverPhase == 0) {
        SetClockOverride({1993, 1, 4, 1}, {10, 39, 0, 0}, false);
        SaverPhase = 1;
    } else if (SaverPhase == 1 && corner == Black) {
        BiosPushKey('w');
        SaverPhase = 2;
    } else if (SaverPhase == 2 && corner == SchemeColor(ClrTitleBar) && DialogShown) {
        BiosPushKey(13);
        SaverPhase = 3;
    }
}
}  // namespace

TEST_F(DialogTest, TheScreenSaverRedrawsAnOpenDialog) {
    Settings.ScreenSaverMinutes = 1;
    SaverPhase = 0;
    Key(13);
    ShowMessage("Saver test");
    const auto box = Snapshot();
    // From here this hook stands in for the script, so the second box gets its Enter from the last
    // phase and none is queued. Phase 3 at the end proves that the saver did start and the screen
    // did return.
    SetPumpHook(ClockJumpsThenKey);
    ShowMessage("Saver test");  // the saver starts during the wait and the box comes back
    EXPECT_EQ(SaverPhase, 3);
    EXPECT_EQ(Snapshot(), box);
    EndDialog();
}

TEST_F(DialogTest, EveryResidentControlKindDraws) {
    BeginDialog(0, 60, 24);
    const int big = AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 1, .Text = "Setup"});
    const int flat =
        AddControl({.Kind = Panel, .Option = SolidFill, .Data = Red, .Col = 2, .Row = 4, .Cols = 10, .Rows = 3});
    const int sunken = AddControl({.Kind = Panel, .Col = 14, .Row = 4, .Cols = 10, .Rows = 3});
    const int text = AddControl({.Kind = TextBox, .Col = 26, .Row = 4, .Cols = 20, .Rows = 2, .Text = "C:\\GAMES"});
    const int groupA = AddControl({.Kind = GroupButtonA,
                                   .Col = 2,
                                   .Row = 10,
                                   .Cols = 8,
                                   .Rows = 2,
                                   .Text = "One",
                                   .State = 1,
                                   .HotKey = 'O',
                                   .HotLetter = 'O'});
    const int groupB = AddControl({.Kind = GroupButtonA,
                                   .Col = 12,
                                   .Row = 10,
                                   .Cols = 8,
                                   .Rows = 2,
                                   .Text = "Two",
                                   .HotKey = 'T',
                                   .HotLetter = 'T'});
    const int symbol = AddControl({.Kind = SymbolPanel, .Col = 24, .Row = 9, .Cols = 4, .Rows = 3, .Text = "!"});
    const int label = AddControl(
        {.Kind = Label, .Col = 2, .Row = 15, .Rows = 1, .Text = "Hot letter", .HotKey = 'l', .HotLetter = 'l'});
    const int right = AddControl({.Kind = Label, .Style = 2, .Col = 58, .Row = 17, .Rows = 1, .Text = "Right"});
    const int invisible =
        AddControl({.Kind = 20, .Col = 40, .Row = 15, .Cols = 5, .Rows = 2, .Text = "never", .HotKey = 'N'});
    DrawDialog("Choose an option", true);
    Shot("dialog_controls");
    EXPECT_EQ(StatusMessage.View(), "Choose an option");
    const int ink = SchemeColor(ClrDialogText);
    // The double-size title: 5 cells of 16 pixels centred on the dialog's middle.
    ScreenRect b = ControlRect(big);
    const int mid = DialogRect.x + DialogRect.width / 2;
    EXPECT_GT(CountColor(mid - 40, b.y - 8, mid + 39, b.y + 8, ink), 0);
    EXPECT_EQ(CountColor(mid - 60, b.y - 8, mid - 41, b.y + 8, ink), 0);
    ScreenRect f = ControlRect(flat);
    EXPECT_EQ(Pixel(f.x - 2, f.y - 2), Black);
    // CountColor includes both end points, so the fill is counted one pixel beyond the panel on
    // every side: 82 by 26 for a panel of 80 by 24. Every pixel in that area has to be red.
    EXPECT_EQ(CountColor(f.x - 1, f.y - 1, f.x + f.width, f.y + f.height, Red), (f.width + 2) * (f.height + 2));
    ScreenRect s = ControlRect(sunken);
    // Light falls from the top left, so a sunken or pressed control is dark on its left and white
    // on its right, and a raised one is white at its top left corner.
    EXPECT_EQ(Pixel(s.x - 2, s.y), DarkGray);
    EXPECT_EQ(Pixel(s.x + s.width, s.y + 3), White);
    ScreenRect t = ControlRect(text);
    EXPECT_GT(CountColor(t.x, t.y, t.x + t.width, t.y + t.height, SchemeColor(ClrDialogEditText)), 0);
    EXPECT_EQ(Pixel(ControlRect(groupA).x - 2, ControlRect(groupA).y - 2), DarkGray) << "selected: pressed";
    EXPECT_EQ(Pixel(ControlRect(groupB).x - 2, ControlRect(groupB).y - 2), White);
    ScreenRect sym = ControlRect(symbol);
    EXPECT_GT(CountColor(sym.x, sym.y, sym.x + sym.width, sym.y + sym.height, White), 0);
    // "_" under the "l" of "Hot letter" (fifth character).
    ScreenRect l = ControlRect(label);
    // The underline glyph's stroke lies on the bottom row of a cell centred 2 pixels lower.
    const int row = l.y + l.height / 2 + 2 + 3;
    // Four characters of 8 pixels come before the "l", so its cell starts at 32. The stroke is
    // found one pixel to the left, from 31 to 38, and the columns under the first four letters
    // stay empty.
    EXPECT_EQ(CountColor(l.x + 4 * 8 - 1, row, l.x + 5 * 8 - 2, row, ink), 8);
    EXPECT_EQ(CountColor(l.x, row, l.x + 4 * 8 - 2, row, ink), 0);
    // A right-justified label ends at its X.
    ScreenRect r = ControlRect(right);
    EXPECT_GT(CountColor(r.x - 40, r.y, r.x, r.y + 8, ink), 0);
    EXPECT_EQ(CountColor(r.x + 1, r.y, r.x + 10, r.y + 8, ink), 0);
    // Kinds beyond the list draw nothing and their hot key does nothing.
    ScreenRect n = ControlRect(invisible);
    EXPECT_EQ(CountColor(n.x, n.y, n.x + n.width, n.y + n.height, SchemeColor(ClrDialogInterior)),
              (n.width + 1) * (n.height + 1));
    KeyCode = 'n';
    // An unknown kind still takes part in the search for hot keys; it is HandleDialogEvent that
    // does nothing with it, so the dialog goes on.
    EXPECT_EQ(FindControl(EvKey), invisible);
    DialogDone = false;
    HandleDialogEvent(EvKey);
    EXPECT_FALSE(DialogDone);
    // Group buttons select exclusively with their hot keys.
    KeyCode = 't';
    FindControl(EvKey);
    EXPECT_EQ(SelectedOfKind(GroupButtonA), groupB);
    EXPECT_FALSE(Controls[groupA].State);
    EndDialog();
}
