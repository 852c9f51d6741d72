// The setup dialogs behind the Setup command: the screen (screen saver, look and behaviour, the
// buttons of the command bar, and the colours of every screen element), the clock display, the
// mouse speed and the menu password. Each works on a copy of what it shows: ESC leaves the
// settings as they were, ENTER takes them. The Setup dialog writes ZK.INF when it is left; a new
// menu password lives in the menu file and is written there at once.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "screen/clock.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ovl {

namespace {

// The longest screen-saver delay the event reader keeps apart; longer ones act as this.
constexpr int LongestSaverMinutes = 59;
// Color numbers run from 0 to 15. Numbers read from a scheme are reduced with % ColorCount before
// they pick a cell or a drawing color, so 17 counts as 1.
constexpr int ColorCount = 16;

// RunDialog with the owner in the loop, for dialogs that follow a choice at once (a sample, the
// pointer speed): take(kind) sees each event first and may keep it from the controls (true);
// follow() runs after each event and brings what the dialog shows up to date. The owner may set
// DialogDone back to false to keep the dialog running after a push button it acts on itself.
template <typename Take, typename Follow>
std::uint8_t RunFollowingDialog(std::string_view statusText, bool full, Take take, Follow follow) {
    // Both globals still hold the outcome of the dialog before this one. With DialogDone left true
    // the loop would end before reading a single event.
    DialogDone = false;
    DialogResult = 0;
    DialogStatusText = statusText;
    DrawDialog(statusText, full);
    // One call before the first event, so that what the owner draws itself, such as the color
    // sample, is there as soon as the dialog opens.
    follow();
    while (!DialogDone) {
        std::uint8_t target = 0;
        std::uint8_t kind = ReadInputEvent(false, target);
        if (!take(kind)) HandleDialogEvent(kind);
        // This runs even when the event has just set DialogDone, and before the loop tests it.
        // That order lets the owner take back the end of the dialog (see ReleaseButton), and it
        // lets the last choice reach the owner's copy before the result is returned.
        follow();
    }
    Delay(50);
    return DialogResult;
}

// A push button that acted inside its dialog goes back up, and the dialog runs on.
void ReleaseButton(int button) {
    // The short wait keeps the button visibly pressed before it is drawn released. The mouse
    // pointer is hidden while the button is drawn over.
    Delay(50);
    MouseHide();
    DrawControl(button, false);
    MouseShow();
    DialogDone = false;
    // Clearing the result means a caller that still needs to know which button was pressed must
    // read DialogResult before calling this.
    DialogResult = 0;
}

// ---- the screen ----

// What the screen setup shows and the user changes.
struct ScreenForm {
    // Kept as typed text, not as a number, so that an entry the check refuses is still in the
    // field when the dialog is built again.
    PString<80> SaverMinutes;
    bool ThreeD = false, SpeedKeys = false, Sound = false, Confirm = false, Pattern = false, Snap = false;
    bool ShowExit = false, ShowDos = false, ShowModify = false, ShowLog = false, ShowFiles = false;
    // The color dialog writes its result here and not into Settings, so ESC in the screen dialog
    // also drops colors that were already accepted with ENTER in the color dialog.
    std::uint8_t Scheme[ColorElementCount] = {};
};

// Fills the form from the Settings record. ApplyScreenForm is its counterpart: a setting added to
// one needs its line in the other, and in BuildScreenDialog and ReadScreenDialog as well.
ScreenForm FormOfSettings() {
    ScreenForm f;
    // A record that holds more than the longest delay is shown as 59, and accepting the dialog
    // then stores 59. The form thus starts with a value that passes the check in SetupDisplay.
    f.SaverMinutes = std::to_string(std::min<int>(Settings.ScreenSaverMinutes, LongestSaverMinutes));
    f.ThreeD = Settings.ThreeDStyle != 0;
    f.SpeedKeys = Settings.ShowSpeedKeys != 0;
    f.Sound = Settings.SoundEnabled != 0;
    f.Confirm = Settings.ConfirmActions != 0;
    f.Pattern = Settings.ModifyPattern != 0;
    f.Snap = Settings.SnapToGrid != 0;
    // The record keeps flags for hidden buttons while the dialog asks which ones to show, so these
    // five are inverted here and inverted back in ApplyScreenForm.
    f.ShowExit = !Settings.HideExit;
    f.ShowDos = !Settings.HideDos;
    f.ShowModify = !Settings.HideModify;
    f.ShowLog = !Settings.HideLog;
    f.ShowFiles = !Settings.HideFiles;
    std::memcpy(f.Scheme, Settings.ColorScheme, ColorElementCount);
    return f;
}

// The minutes of a typed screen-saver delay, 0..59 (an empty field is 0, never); -1 when the text
// is not such a number.
int SaverMinutesOfField(std::string_view text) {
    // A copy, because TrimSpaces changes the string in place.
    std::string s(text);
    TrimSpaces(s);
    if (s.empty()) return 0;
    // The length limit keeps std::stoi far from overflow. It also refuses "007", although its
    // value would fit. Two digits can still give 60 to 99, which is why SetupDisplay checks the
    // upper bound after this.
    if (s.size() > 2) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::stoi(s);
}

// Takes the whole form into Settings in memory and writes no file. The minutes must have passed
// the 0 to 59 check, since the cast to one byte would silently cut a larger or negative number.
void ApplyScreenForm(const ScreenForm& f, int minutes) {
    Settings.ScreenSaverMinutes = static_cast<std::uint8_t>(minutes);
    Settings.ThreeDStyle = f.ThreeD;
    Settings.ShowSpeedKeys = f.SpeedKeys;
    Settings.SoundEnabled = f.Sound;
    Settings.ConfirmActions = f.Confirm;
    Settings.ModifyPattern = f.Pattern;
    Settings.SnapToGrid = f.Snap;
    Settings.HideExit = !f.ShowExit;
    Settings.HideDos = !f.ShowDos;
    Settings.HideModify = !f.ShowModify;
    Settings.HideLog = !f.ShowLog;
    Settings.HideFiles = !f.ShowFiles;
    std::memcpy(Settings.ColorScheme, f.Scheme, ColorElementCount);
}

// The numbers AddControl gave out, which are indexes into the shared Controls table. They belong
// to one build of the dialog: SetupDisplay builds it anew on each pass and takes a fresh set.
struct ScreenControls {
    int saver = 0, threeD = 0, sound = 0, speedKeys = 0, confirm = 0, pattern = 0, snap = 0;
    int exit = 0, dos = 0, modify = 0, log = 0, files = 0;
    int colors = 0, ok = 0, cancel = 0;
};

constexpr int ScreenCols = 58, ScreenRows = 23;

// Builds the dialog from the form alone, never from Settings, so that changes the user has made
// but not yet accepted survive when the dialog is built again after the color dialog or a refused
// entry.
ScreenControls BuildScreenDialog(const ScreenForm& f) {
    ScreenControls c;
    BeginDialog(0, ScreenCols, ScreenRows);
    AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Screen"});
    AddControl({.Kind = Label, .Col = 2, .Row = 4, .Rows = 2, .Text = "Screen saver after"});
    c.saver = AddControl(
        {.Kind = EditField, .Style = NumberText, .Col = 21, .Row = 4, .Cols = 5, .Rows = 2, .Text = f.SaverMinutes});
    AddControl({.Kind = Label, .Col = 27, .Row = 4, .Rows = 2, .Text = "minutes (0 = never)"});
    c.threeD = AddControl({.Kind = CheckBox,
                           .Col = 2,
                           .Row = 7,
                           .Cols = 27,
                           .Rows = 2,
                           .Text = "Bevelled 3-D look",
                           .State = f.ThreeD,
                           .HotKey = KeyAltB,
                           .HotLetter = 'B'});
    c.sound = AddControl({.Kind = CheckBox,
                          .Col = 31,
                          .Row = 7,
                          .Cols = 25,
                          .Rows = 2,
                          .Text = "Sound effects",
                          .State = f.Sound,
                          .HotKey = KeyAltS,
                          .HotLetter = 'S'});
    c.speedKeys = AddControl({.Kind = CheckBox,
                              .Col = 2,
                              .Row = 10,
                              .Cols = 27,
                              .Rows = 2,
                              .Text = "Show speed keys",
                              .State = f.SpeedKeys,
                              .HotKey = KeyAltK,
                              .HotLetter = 'k'});
    c.confirm = AddControl({.Kind = CheckBox,
                            .Col = 31,
                            .Row = 10,
                            .Cols = 25,
                            .Rows = 2,
                            .Text = "Ask for confirmation",
                            .State = f.Confirm,
                            .HotKey = KeyAltA,
                            .HotLetter = 'A'});
    c.pattern = AddControl({.Kind = CheckBox,
                            .Col = 2,
                            .Row = 13,
                            .Cols = 27,
                            .Rows = 2,
                            .Text = "Dotted MODIFY background",
                            .State = f.Pattern,
                            .HotKey = KeyAltD,
                            .HotLetter = 'D'});
    // The hot keys of one dialog must differ. ALT+S belongs to Sound effects, so Snap to grid
    // answers to ALT+G, and the DOS button below takes ALT+O because ALT+D is the dotted
    // background. HotLetter is written in the case the letter has in the text: 'g' here, 'k' in
    // "Show speed keys".
    c.snap = AddControl({.Kind = CheckBox,
                         .Col = 31,
                         .Row = 13,
                         .Cols = 25,
                         .Rows = 2,
                         .Text = "Snap to grid",
                         .State = f.Snap,
                         .HotKey = KeyAltG,
                         .HotLetter = 'g'});
    AddControl({.Kind = Label, .Col = 2, .Row = 16, .Rows = 1, .Text = "Buttons on the command bar:"});
    // The five button switches stand 11 columns apart and are 10 wide, at columns 2, 13, 24, 35
    // and 46. The last one ends at column 55 of the 58, so a sixth would not fit in this row.
    c.exit = AddControl({.Kind = CheckBox,
                         .Col = 2,
                         .Row = 18,
                         .Cols = 10,
                         .Rows = 2,
                         .Text = "Exit",
                         .State = f.ShowExit,
                         .HotKey = KeyAltX,
                         .HotLetter = 'x'});
    c.dos = AddControl({.Kind = CheckBox,
                        .Col = 13,
                        .Row = 18,
                        .Cols = 10,
                        .Rows = 2,
                        .Text = "DOS",
                        .State = f.ShowDos,
                        .HotKey = KeyAltO,
                        .HotLetter = 'O'});
    c.modify = AddControl({.Kind = CheckBox,
                           .Col = 24,
                           .Row = 18,
                           .Cols = 10,
                           .Rows = 2,
                           .Text = "Modify",
                           .State = f.ShowModify,
                           .HotKey = KeyAltM,
                           .HotLetter = 'M'});
    c.log = AddControl({.Kind = CheckBox,
                        .Col = 35,
                        .Row = 18,
                        .Cols = 10,
                        .Rows = 2,
                        .Text = "Log",
                        .State = f.ShowLog,
                        .HotKey = KeyAltL,
                        .HotLetter = 'L'});
    c.files = AddControl({.Kind = CheckBox,
                          .Col = 46,
                          .Row = 18,
                          .Cols = 10,
                          .Rows = 2,
                          .Text = "Files",
                          .State = f.ShowFiles,
                          .HotKey = KeyAltF,
                          .HotLetter = 'F'});
    // The three push buttons start at columns 11, 24 and 37, each 11 wide with 2 free between
    // them. This one ends the dialog like the others; SetupDisplay recognizes its number, runs the
    // color dialog and comes back.
    c.colors = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = ScreenCols / 2 - 18,
                           .Row = 21,
                           .Cols = 11,
                           .Rows = 2,
                           .Text = "Colors",
                           .HotKey = KeyAltC,
                           .HotLetter = 'C'});
    c.ok = AddControl({.Kind = PushButton,
                       .Option = 2,
                       .Data = 15,
                       .Col = ScreenCols / 2 - 5,
                       .Row = 21,
                       .Cols = 11,
                       .Rows = 2,
                       .Text = "ENTER=Ok",
                       .HotKey = KeyEnter});
    c.cancel = AddControl({.Kind = PushButton,
                           .Option = 1,
                           .Data = 15,
                           .Col = ScreenCols / 2 + 8,
                           .Row = 21,
                           .Cols = 11,
                           .Rows = 2,
                           .Text = "ESC=Cancel",
                           .HotKey = KeyEsc});
    // Set after the controls are added, because the number of the field is known only then. The
    // cursor starts in the minutes field.
    FocusField = static_cast<std::uint8_t>(c.saver);
    return c;
}

// Copies the controls back into the form without judging them. It must run before another dialog
// is built, because all dialogs share the one Controls table. The scheme is not read here: it has
// no control in this dialog and is changed by RunColorsDialog.
void ReadScreenDialog(const ScreenControls& c, ScreenForm& f) {
    f.SaverMinutes = Controls[c.saver].Text;
    f.ThreeD = Controls[c.threeD].State != 0;
    f.Sound = Controls[c.sound].State != 0;
    f.SpeedKeys = Controls[c.speedKeys].State != 0;
    f.Confirm = Controls[c.confirm].State != 0;
    f.Pattern = Controls[c.pattern].State != 0;
    f.Snap = Controls[c.snap].State != 0;
    f.ShowExit = Controls[c.exit].State != 0;
    f.ShowDos = Controls[c.dos].State != 0;
    f.ShowModify = Controls[c.modify].State != 0;
    f.ShowLog = Controls[c.log].State != 0;
    f.ShowFiles = Controls[c.files].State != 0;
}

// ---- the colours ----

// The sample of an element shows it with its partner: a text on its background, a background
// under its text. Elements without a partner are shown alone.
struct ColorPair {
    // Either member may be the element being edited; DrawColorSample looks for it in both places
    // and then draws the same pair.
    ColorElement Background, Text;
};
// An element may stand in this table once at most: the search in DrawColorSample does not stop at
// a match, so a second entry would override the first. Elements missing here still work and are
// drawn with their own name in black or white.
constexpr ColorPair ColorPairs[] = {
    {ClrMenuBackground, ClrIconText},
    {ClrTitleBar, ClrTitleText},
    {ClrMenuBar, ClrMenuText},
    {ClrStatusBar, ClrStatusText},
    {ClrDialogInterior, ClrDialogText},
    {ClrDialogEditBox, ClrDialogEditText},
    {ClrListBoxTitleBar, ClrListBoxTitleText},
    {ClrListBoxInterior, ClrListBoxText},
    {ClrHelpBackground, ClrHelpText},
    {ClrHelpHighlight, ClrHelpHighlightText},
    {ClrViewerBackground, ClrViewerText},
    {ClrEditorBackground, ClrEditorText},
    {ClrEditorCursor, ClrEditorCursorText},
    {ClrTimeLogTitleBar, ClrTimeLogTitleText},
    {ClrTimeLogBackground, ClrTimeLogText},
};

// The colours the menu starts with when it has no settings, for this screen.
void DefaultScheme(std::uint8_t scheme[ColorElementCount]) {
    // DefaultSettings fills the global record itself, so the whole record is set aside, the scheme
    // copied out, and the record put back. Nothing may be drawn or saved between these lines, as
    // the user's settings are replaced for that moment.
    const SettingsRecord kept = Settings;
    DefaultSettings();
    std::memcpy(scheme, Settings.ColorScheme, ColorElementCount);
    Settings = kept;
}

// Black or white, whichever reads on that colour.
int ContrastOf(int color) { return (color <= 6 || color == 8) ? White : Black; }

// Only the first color cell is kept. The cells get consecutive numbers, so the cell of color n is
// firstCell + n, and a cell's number minus firstCell is its color.
struct ColorControls {
    int previous = 0, name = 0, next = 0, sample = 0, firstCell = 0, defaults = 0, ok = 0, cancel = 0;
};

// Sixteen cells, 3 columns apart, take 48 of the 58 columns, so CellsCol is (58 - 48) / 2 + 1 = 6.
// The last cell starts at column 51.
constexpr int ColorsCols = 58, ColorsRows = 23, CellsCol = (ColorsCols - 3 * ColorCount) / 2 + 1, CellsRow = 14;

ColorControls BuildColorsDialog(int element, const std::uint8_t scheme[ColorElementCount]) {
    ColorControls c;
    BeginDialog(0, ColorsCols, ColorsRows);
    AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Colors"});
    c.previous = AddControl(
        {.Kind = PushButton, .Data = 15, .Col = 2, .Row = 4, .Cols = 6, .Rows = 2, .Text = "PGUP", .HotKey = KeyPgUp});
    // Added without text: RunColorsDialog fills it in, first before the dialog is drawn and then
    // at each change of element.
    c.name = AddControl({.Kind = TextBox, .Col = 12, .Row = 4, .Cols = 34, .Rows = 2});
    c.next = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = ColorsCols - 8,
                         .Row = 4,
                         .Cols = 6,
                         .Rows = 2,
                         .Text = "PGDN",
                         .HotKey = KeyPgDn});
    c.sample = AddControl({.Kind = Panel, .Col = 3, .Row = 8, .Cols = ColorsCols - 6, .Rows = 4});
    for (int color = 0; color < ColorCount; ++color) {
        // Exactly one cell starts selected, since the wrapped number is always 0 to 15. No other
        // control may be added inside this loop, or firstCell + color would no longer find the
        // right cell.
        int cell = AddControl({.Kind = ColorChoiceA,
                               .Data = static_cast<std::int16_t>(color),
                               .Col = CellsCol + 3 * color,
                               .Row = CellsRow,
                               .Cols = 2,
                               .Rows = 2,
                               .State = scheme[element] % ColorCount == color,
                               .HotKey = KeyAltC});
        if (color == 0) c.firstCell = cell;
    }
    AddControl(
        {.Kind = Label, .Style = 1, .Row = 19, .Rows = 1, .Text = "Color: click, ALT+C, LEFT RIGHT, or type 0 to 15"});
    c.defaults = AddControl({.Kind = PushButton,
                             .Data = 15,
                             .Col = ColorsCols / 2 - 18,
                             .Row = 21,
                             .Cols = 11,
                             .Rows = 2,
                             .Text = "Defaults",
                             .HotKey = KeyAltD,
                             .HotLetter = 'D'});
    c.ok = AddControl({.Kind = PushButton,
                       .Option = 2,
                       .Data = 15,
                       .Col = ColorsCols / 2 - 5,
                       .Row = 21,
                       .Cols = 11,
                       .Rows = 2,
                       .Text = "ENTER=Ok",
                       .HotKey = KeyEnter});
    c.cancel = AddControl({.Kind = PushButton,
                           .Option = 1,
                           .Data = 15,
                           .Col = ColorsCols / 2 + 8,
                           .Row = 21,
                           .Cols = 11,
                           .Rows = 2,
                           .Text = "ESC=Cancel",
                           .HotKey = KeyEsc});
    return c;
}

// Elements count from 0 in the code and from 1 on the screen, so element 0 is shown as "1 of" the
// total, followed by its name.
std::string ElementTitle(int element) {
    return std::to_string(element + 1) + " of " + std::to_string(ColorElementCount) + ": " +
           ColorElementNames[element].Str();
}

// The sample panel and the numbers under the colour cells, as the working scheme has them.
void DrawColorSample(const ColorControls& c, int element, const std::uint8_t scheme[ColorElementCount]) {
    // Until a pair is found the element counts as a background with no text; -1 marks that case
    // for the lines below.
    int background = element, text = -1;
    // With ClrTitleText being edited, the pair gives ClrTitleBar as the background and
    // ClrTitleText as the text. Editing ClrTitleBar gives the same picture, so the user judges
    // both colors together.
    for (const ColorPair& p : ColorPairs) {
        if (p.Background == element || p.Text == element) {
            background = p.Background;
            text = p.Text;
        }
    }
    // A damaged record may hold numbers beyond 15: they are drawn as the colour they wrap to.
    const int back = scheme[background] % ColorCount;
    const ScreenRect r = ControlRect(c.sample);
    MouseHide();
    SetFillColor(back);
    // Bar takes both corners as part of the rectangle, hence the - 1 on width and height.
    Bar(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    SetColor(text >= 0 ? scheme[text] % ColorCount : ContrastOf(back));
    std::string words = text >= 0 ? ColorElementNames[text].Str() + " on " + ColorElementNames[background].Str()
                                  : ColorElementNames[background].Str();
    OutTextCentered(r.x, r.y, r.width, r.height, words);
    // From here on the dialog's own colors are used again and not the working scheme, so the
    // numbers under the cells stay readable whatever is being tried out in the sample.
    SetColor(SchemeColor(ClrDialogText));
    for (int color = 0; color < ColorCount; ++color) {
        const ScreenRect cell = ControlRect(c.firstCell + color);
        SetFillColor(SchemeColor(ClrDialogInterior));
        // The strip is wiped before the number is drawn, because this runs again after each event.
        // It reaches 4 pixels past the cell on both sides.
        Bar(cell.x - 4, cell.y + cell.height + 3, cell.x + cell.width + 3, cell.y + cell.height + 3 + CharHeight);
        OutTextCentered(cell.x, cell.y + cell.height + 3, cell.width, CharHeight, std::to_string(color));
    }
    MouseShow();
}

// The colours of every element, chosen one element at a time; true when the user took them.
bool RunColorsDialog(std::uint8_t scheme[ColorElementCount]) {
    SetHelpTopic("COLORS");
    // All changes go into this copy; the caller's scheme is written only after ENTER, so leaving
    // in another way needs no undoing.
    std::uint8_t working[ColorElementCount];
    std::memcpy(working, scheme, ColorElementCount);
    int element = 0;
    ColorControls c = BuildColorsDialog(element, working);
    // Shows the element that has just become current. Moving the selected cell is more than
    // display: follow() copies the selected cell into working[element], so without it the new
    // element would be given the color of the one before.
    auto showElement = [&]() {
        Controls[c.name].Text = ElementTitle(element);
        Controls[c.name].Dirty = 1;
        SelectExclusive(c.firstCell + working[element] % ColorCount, ColorChoiceA);
        DrawDialog("", false);
    };
    // Adding ColorCount before the remainder makes both ends wrap: LEFT from 0 asks for -1 and
    // gets 15, RIGHT from 15 asks for 16 and gets 0.
    auto choose = [&](int color) { SelectExclusive(c.firstCell + (color + ColorCount) % ColorCount, ColorChoiceA); };
    Controls[c.name].Text = ElementTitle(element);
    bool afterOne = false;  // the last key typed was the digit 1: a second digit makes 10..15
    auto take = [&](std::uint8_t kind) {
        // A mouse click or other event ends a pending 1, so a digit typed afterwards stands for
        // itself. The event then goes on to the controls.
        if (kind != EvKey) {
            afterOne = false;
            return false;
        }
        const int selected = SelectedOfKind(ColorChoiceA) - c.firstCell;
        if (KeyCode >= '0' && KeyCode <= '9') {
            int digit = KeyCode - '0';
            // Typing 1 selects color 1 at once. A following 2 then selects 12, while a following 7
            // cannot make a color and selects 7.
            choose(afterOne && digit <= 5 ? 10 + digit : digit);
            // After a second digit the flag is always cleared, so typing 1 three times selects 1,
            // then 11, then 1 again.
            afterOne = !afterOne && digit == 1;
            return true;
        }
        afterOne = false;
        if (KeyCode == KeyLeft || KeyCode == KeyRight) {
            choose(selected + (KeyCode == KeyRight ? 1 : -1));
            return true;
        }
        if (KeyCode == KeyUp || KeyCode == KeyDown) {
            // Going back adds ColorElementCount - 1 and not -1, because the remainder of a
            // negative number is negative in C++. UP on element 0 therefore leads to the last
            // element.
            element = (element + (KeyCode == KeyDown ? 1 : ColorElementCount - 1)) % ColorElementCount;
            showElement();
            return true;
        }
        return false;
    };
    auto follow = [&]() {
        if (DialogDone && (DialogResult == c.previous || DialogResult == c.next)) {
            // The PGUP and PGDN buttons end the dialog like any push button, and this undoes it.
            // The new element is worked out first, since ReleaseButton clears DialogResult.
            element = (element + (DialogResult == c.next ? 1 : ColorElementCount - 1)) % ColorElementCount;
            ReleaseButton(DialogResult == c.next ? c.next : c.previous);
            showElement();
        } else if (DialogDone && DialogResult == c.defaults) {
            ReleaseButton(c.defaults);
            // The defaults replace the colors of every element, not just the one shown, but in the
            // working copy alone: ESC still keeps the old scheme.
            DefaultScheme(working);
            showElement();
        }
        // Clicks and ALT+C are handled by the controls and reach the copy only here. This also
        // tidies the element shown: a stored 17 selects cell 1 and is kept as 1. With no cell
        // selected the color stays as it is.
        if (int cell = SelectedOfKind(ColorChoiceA); cell > 0)
            working[element] = static_cast<std::uint8_t>(Controls[cell].Data);
        DrawColorSample(c, element, working);
    };
    const int result =
        RunFollowingDialog("PGUP PGDN=Element  ALT+C or 0 to 15=Color  ENTER=Ok  ESC=Cancel", true, take, follow);
    EndDialog();
    if (result != c.ok) return false;
    std::memcpy(scheme, working, ColorElementCount);
    return true;
}

}  // namespace

// The form lives outside the loop and is the one thing carried from pass to pass. The loop goes
// round after the color dialog and after a refused delay, ends at ENTER with a valid delay, and
// returns without touching Settings at any other result.
void SetupDisplay() {
    ScreenForm form = FormOfSettings();
    int minutes = 0;
    for (;;) {
        // Set on each pass, since the color dialog has changed the topic to its own.
        SetHelpTopic("SCREEN");
        ScreenControls c = BuildScreenDialog(form);
        int result = RunDialog("TAB=Next field  ALT+letter=Switch  ALT+C=Colors  ENTER=Ok  ESC=Cancel", true);
        // Read before the result is looked at, so that what was typed and switched is kept when
        // the user goes to the colors or has to correct the minutes.
        ReadScreenDialog(c, form);
        if (result == c.colors) {
            // The answer is not needed: the form's scheme has changed only if the user took the
            // colors.
            RunColorsDialog(form.Scheme);
            continue;
        }
        if (result != c.ok) {
            EndDialog();
            return;
        }
        minutes = SaverMinutesOfField(form.SaverMinutes.View());
        // Refuses both -1 for text that is no number and values such as 75 that are too long.
        if (minutes >= 0 && minutes <= LongestSaverMinutes) break;
        ShowMessage("The screen saver starts after 0 to 59 minutes (0 = never).");
    }
    // Remembered before ApplyScreenForm overwrites it, as the items are fitted anew only when this
    // switch really changed.
    const std::uint8_t speedKeysBefore = Settings.ShowSpeedKeys;
    ApplyScreenForm(form, minutes);
    // The labels gain or lose "K = ": every item is fitted to its new label, so that its box
    // still covers it for clicks, highlights and repaints; the menu file keeps the new boxes.
    if (Settings.ShowSpeedKeys != speedKeysBefore) {
        for (int page = 1; page <= PageCount; ++page)
            for (MenuItem* item = PageItems[page]; item; item = item->Next) FitItemToLabel(*item);
        // An empty menu has no boxes to keep, so it is not marked as changed.
        if (ItemCount > 0) MenuChanged = 1;
    }
    EndDialog();
    // The new look at once: the command bar with its buttons as chosen, the work area in the new
    // colours and background.
    if (BarMode == BarMain || BarMode == BarModify) {
        // A copy, so that BuildCommandBar is not handed a view of the global title while it sets
        // up the bar.
        const std::string title = TitleText.Str();
        BuildCommandBar(BarMode, title);
    }
    RepaintScreen();
}

// Changes only how the time is shown, 12 or 24 hours; the date and time themselves are displayed
// and not set.
void SetupDateTime() {
    SetHelpTopic("DATETIME");
    constexpr int cols = 54;
    const std::uint8_t old = Settings.TwentyFourHourClock;
    // The time as the clock would show it with the choice made in the dialog.
    auto timeText = [](bool twentyFour) {
        const DosTime t = GetTime();
        const std::uint8_t kept = Settings.TwentyFourHourClock;
        // FormatTime takes the hour format from Settings, so the flag is switched for this one
        // call and put back at once. The user's setting is therefore unchanged until ENTER.
        Settings.TwentyFourHourClock = twentyFour;
        PString<20> text = FormatTime(t.Hour, t.Minute, true);
        Settings.TwentyFourHourClock = kept;
        return text;
    };
    BeginDialog(0, cols, 18);
    AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Date and Time"});
    AddControl({.Kind = Label, .Col = 8, .Row = 4, .Rows = 2, .Text = "Date:"});
    int date =
        AddControl({.Kind = TextBox, .Col = 15, .Row = 4, .Cols = 31, .Rows = 2, .Text = FormatLongDate().View()});
    AddControl({.Kind = Label, .Col = 8, .Row = 7, .Rows = 2, .Text = "Time:"});
    int time =
        AddControl({.Kind = TextBox, .Col = 15, .Row = 7, .Cols = 12, .Rows = 2, .Text = timeText(old != 0).View()});
    int twentyFour = AddControl({.Kind = CheckBox,
                                 .Col = 15,
                                 .Row = 10,
                                 .Cols = 24,
                                 .Rows = 2,
                                 .Text = "24-hour clock",
                                 .State = old != 0,
                                 .HotKey = KeyAltH,
                                 .HotLetter = 'h'});
    AddControl(
        {.Kind = Label, .Style = 1, .Row = 13, .Rows = 1, .Text = "The computer's own clock gives the date and time."});
    int ok = AddOkCancelButtons(cols, 15).Ok;
    auto follow = [&]() {
        PString<80> d = FormatLongDate().View();
        PString<80> t = timeText(Controls[twentyFour].State != 0).View();
        // Redraws only when a text differs: at a new minute, a new date or a click on the check
        // box. Other events leave the dialog as it stands, without needless repainting.
        if (d == Controls[date].Text && t == Controls[time].Text) return;
        Controls[date].Text = d;
        Controls[time].Text = t;
        Controls[date].Dirty = Controls[time].Dirty = 1;
        DrawDialog("", false);
    };
    const int result = RunFollowingDialog(
        "ALT+H=12 or 24 hours  ENTER=Ok  ESC=Cancel", true, [](std::uint8_t) { return false; }, follow);
    // The check box is read before EndDialog, while the controls are still those of this dialog.
    if (result == ok) Settings.TwentyFourHourClock = Controls[twentyFour].State ? 1 : 0;
    EndDialog();
}

void SetupMouse() {
    SetHelpTopic("MOUSE");
    constexpr int cols = 44;
    const std::uint8_t old = Settings.MouseSpeed;
    // A record with a speed beyond 2 is shown as Normal, so one of the three buttons is always
    // selected at the start.
    const int shown = old <= 2 ? old : 1;
    BeginDialog(0, cols, 15);
    AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Mouse"});
    AddControl({.Kind = Label, .Style = 1, .Row = 4, .Rows = 1, .Text = "Speed of the mouse pointer:"});
    // Slow, Normal and Fast must be added one after another in this order: the speed is the
    // selected control's number minus this one, which gives 0, 1 and 2.
    int slow = AddControl({.Kind = GroupButtonA,
                           .Col = 4,
                           .Row = 6,
                           .Cols = 11,
                           .Rows = 2,
                           .Text = "Slow",
                           .State = shown == 0,
                           .HotKey = KeyAltS,
                           .HotLetter = 'S'});
    AddControl({.Kind = GroupButtonA,
                .Col = 16,
                .Row = 6,
                .Cols = 11,
                .Rows = 2,
                .Text = "Normal",
                .State = shown == 1,
                .HotKey = KeyAltN,
                .HotLetter = 'N'});
    AddControl({.Kind = GroupButtonA,
                .Col = 28,
                .Row = 6,
                .Cols = 11,
                .Rows = 2,
                .Text = "Fast",
                .State = shown == 2,
                .HotKey = KeyAltF,
                .HotLetter = 'F'});
    AddControl({.Kind = Label, .Style = 1, .Row = 10, .Rows = 1, .Text = "The pointer takes the new speed at once."});
    int ok = AddOkCancelButtons(cols, 12).Ok;
    int applied = shown;
    auto speed = [&]() {
        int chosen = SelectedOfKind(GroupButtonA);
        return chosen > 0 ? chosen - slow : applied;
    };
    auto follow = [&]() {
        // The pointer speed is set only when the choice changed, not after each event. With no
        // button selected, speed() answers the speed already applied and nothing happens.
        if (speed() != applied) {
            applied = speed();
            SetMouseSpeed(static_cast<std::uint8_t>(applied));
        }
    };
    const int result = RunFollowingDialog(
        "ALT+S ALT+N ALT+F=Speed  ENTER=Ok  ESC=Cancel", true, [](std::uint8_t) { return false; }, follow);
    if (result == ok) {
        Settings.MouseSpeed = static_cast<std::uint8_t>(applied);
    } else {
        // The pointer may already be running at a speed that was only tried out, so leaving
        // without ENTER sets it back. With ENTER it already has the chosen speed and only the
        // setting is stored.
        SetMouseSpeed(static_cast<std::uint8_t>(shown));
    }
    EndDialog();
}

// Asks for the new password twice and starts again with empty fields while the two differ.
// MenuPassword changes only after the loop, so ESC on any pass keeps the old one.
void SetupPassword() {
    SetHelpTopic("NEWPASSWORD");
    constexpr int cols = 48;
    PString<80> first, second;
    bool full = true;
    for (;;) {
        BeginDialog(3, cols, 16);
        AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Menu Password"});
        AddControl({.Kind = Label, .Col = 4, .Row = 5, .Rows = 2, .Text = "New password:"});
        // 14 cells hold the 12 characters of a password.
        int newField =
            AddControl({.Kind = EditField, .Style = PasswordText, .Col = 22, .Row = 5, .Cols = 14, .Rows = 2});
        AddControl({.Kind = Label, .Col = 4, .Row = 8, .Rows = 2, .Text = "Type it again:"});
        int againField =
            AddControl({.Kind = EditField, .Style = PasswordText, .Col = 22, .Row = 8, .Cols = 14, .Rows = 2});
        AddControl(
            {.Kind = Label, .Style = 1, .Row = 11, .Rows = 1, .Text = "Leave both empty to remove the password."});
        int ok = AddOkCancelButtons(cols, 13).Ok;
        int result = RunDialog("TAB=Next field  ENTER=Ok  ESC=Cancel", full);
        // Copied out of the controls before a message or EndDialog follows; the first text is
        // needed again after the loop to make the code.
        first = Controls[newField].Text;
        second = Controls[againField].Text;
        if (result != ok) {
            EndDialog();
            return;
        }
        // Passwords are kept coded, which ignores case: the two are the same when their codes are.
        if (EncodePassword(first.View(), true) == EncodePassword(second.View(), true)) break;
        ShowMessage("The two passwords differ: the password is not changed.");
        full = true;
    }
    EndDialog();
    // An empty entry stays an empty string and is not coded, because an empty MenuPassword means
    // there is none. The comparison below and the choice of the final message rely on that.
    const PString<12> coded = first.empty() ? PString<12>() : EncodePassword(first.View(), true);
    // The same password again, or two empty fields when there was none, needs no write of the menu
    // file.
    if (coded == MenuPassword) return;
    MenuPassword = coded;
    MenuChanged = 1;
    // The password guards the menu from now on, however the menu is left: the menu file is written
    // now rather than when MODIFY mode ends. A failed write has said why and leaves the menu
    // marked changed, so leaving MODIFY mode tries again.
    SaveMenuFile();
    // A successful save clears MenuChanged, so a flag that is still set means the write failed and
    // no success may be reported.
    if (MenuChanged) return;
    ShowMessage(coded.empty() ? "The menu password is removed." : "The new menu password is saved.");
    EndDialog();
}

}  // namespace ovl
