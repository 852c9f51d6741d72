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
constexpr int ColorCount = 16;

// RunDialog with the owner in the loop, for dialogs that follow a choice at once (a sample, the
// pointer speed): take(kind) sees each event first and may keep it from the controls (true);
// follow() runs after each event and brings what the dialog shows up to date. The owner may set
// DialogDone back to false to keep the dialog running after a push button it acts on itself.
template <typename Take, typename Follow>
std::uint8_t RunFollowingDialog(std::string_view statusText, bool full, Take take, Follow follow) {
    DialogDone = false;
    DialogResult = 0;
    DialogStatusText = statusText;
    DrawDialog(statusText, full);
    follow();
    while (!DialogDone) {
        std::uint8_t target = 0;
        std::uint8_t kind = ReadInputEvent(false, target);
        if (!take(kind)) HandleDialogEvent(kind);
        follow();
    }
    Delay(50);
    return DialogResult;
}

// A push button that acted inside its dialog goes back up, and the dialog runs on.
void ReleaseButton(int button) {
    Delay(50);
    MouseHide();
    DrawControl(button, false);
    MouseShow();
    DialogDone = false;
    DialogResult = 0;
}

// ---- the screen ----

// What the screen setup shows and the user changes.
struct ScreenForm {
    PString<80> SaverMinutes;
    bool ThreeD = false, SpeedKeys = false, Sound = false, Confirm = false, Pattern = false, Snap = false;
    bool ShowExit = false, ShowDos = false, ShowModify = false, ShowLog = false, ShowFiles = false;
    std::uint8_t Scheme[ColorElementCount] = {};
};

ScreenForm FormOfSettings() {
    ScreenForm f;
    f.SaverMinutes = std::to_string(std::min<int>(Settings.ScreenSaverMinutes, LongestSaverMinutes));
    f.ThreeD = Settings.ThreeDStyle != 0;
    f.SpeedKeys = Settings.ShowSpeedKeys != 0;
    f.Sound = Settings.SoundEnabled != 0;
    f.Confirm = Settings.ConfirmActions != 0;
    f.Pattern = Settings.ModifyPattern != 0;
    f.Snap = Settings.SnapToGrid != 0;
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
    std::string s(text);
    TrimSpaces(s);
    if (s.empty()) return 0;
    if (s.size() > 2) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::stoi(s);
}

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

struct ScreenControls {
    int saver = 0, threeD = 0, sound = 0, speedKeys = 0, confirm = 0, pattern = 0, snap = 0;
    int exit = 0, dos = 0, modify = 0, log = 0, files = 0;
    int colors = 0, ok = 0, cancel = 0;
};

constexpr int ScreenCols = 58, ScreenRows = 23;

ScreenControls BuildScreenDialog(const ScreenForm& f) {
    ScreenControls c;
    BeginDialog(0, ScreenCols, ScreenRows);
    AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Screen", 0, 0, 0);
    AddControl(Label, 0, 0, 0, 2, 4, 0, 2, "Screen saver after", 0, 0, 0);
    c.saver = AddControl(EditField, 0, 0, NumberText, 21, 4, 5, 2, f.SaverMinutes, 0, 0, 0);
    AddControl(Label, 0, 0, 0, 27, 4, 0, 2, "minutes (0 = never)", 0, 0, 0);
    c.threeD = AddControl(CheckBox, 0, 0, 0, 2, 7, 27, 2, "Bevelled 3-D look", f.ThreeD, KeyAltB, 'B');
    c.sound = AddControl(CheckBox, 0, 0, 0, 31, 7, 25, 2, "Sound effects", f.Sound, KeyAltS, 'S');
    c.speedKeys = AddControl(CheckBox, 0, 0, 0, 2, 10, 27, 2, "Show speed keys", f.SpeedKeys, KeyAltK, 'k');
    c.confirm = AddControl(CheckBox, 0, 0, 0, 31, 10, 25, 2, "Ask for confirmation", f.Confirm, KeyAltA, 'A');
    c.pattern = AddControl(CheckBox, 0, 0, 0, 2, 13, 27, 2, "Dotted MODIFY background", f.Pattern, KeyAltD, 'D');
    c.snap = AddControl(CheckBox, 0, 0, 0, 31, 13, 25, 2, "Snap to grid", f.Snap, KeyAltG, 'g');
    AddControl(Label, 0, 0, 0, 2, 16, 0, 1, "Buttons on the command bar:", 0, 0, 0);
    c.exit = AddControl(CheckBox, 0, 0, 0, 2, 18, 10, 2, "Exit", f.ShowExit, KeyAltX, 'x');
    c.dos = AddControl(CheckBox, 0, 0, 0, 13, 18, 10, 2, "DOS", f.ShowDos, KeyAltO, 'O');
    c.modify = AddControl(CheckBox, 0, 0, 0, 24, 18, 10, 2, "Modify", f.ShowModify, KeyAltM, 'M');
    c.log = AddControl(CheckBox, 0, 0, 0, 35, 18, 10, 2, "Log", f.ShowLog, KeyAltL, 'L');
    c.files = AddControl(CheckBox, 0, 0, 0, 46, 18, 10, 2, "Files", f.ShowFiles, KeyAltF, 'F');
    c.colors = AddControl(PushButton, 0, 15, 0, ScreenCols / 2 - 18, 21, 11, 2, "Colors", 0, KeyAltC, 'C');
    c.ok = AddControl(PushButton, 2, 15, 0, ScreenCols / 2 - 5, 21, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    c.cancel = AddControl(PushButton, 1, 15, 0, ScreenCols / 2 + 8, 21, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    FocusField = static_cast<std::uint8_t>(c.saver);
    return c;
}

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
    ColorElement Background, Text;
};
constexpr ColorPair ColorPairs[] = {
    {ClrMenuBackground, ClrIconText},        {ClrTitleBar, ClrTitleText},
    {ClrMenuBar, ClrMenuText},               {ClrStatusBar, ClrStatusText},
    {ClrDialogInterior, ClrDialogText},      {ClrDialogEditBox, ClrDialogEditText},
    {ClrListBoxTitleBar, ClrListBoxTitleText}, {ClrListBoxInterior, ClrListBoxText},
    {ClrHelpBackground, ClrHelpText},        {ClrHelpHighlight, ClrHelpHighlightText},
    {ClrViewerBackground, ClrViewerText},    {ClrEditorBackground, ClrEditorText},
    {ClrEditorCursor, ClrEditorCursorText},  {ClrTimeLogTitleBar, ClrTimeLogTitleText},
    {ClrTimeLogBackground, ClrTimeLogText},
};

// The colours the menu starts with when it has no settings, for this screen.
void DefaultScheme(std::uint8_t scheme[ColorElementCount]) {
    const SettingsRecord kept = Settings;
    DefaultSettings();
    std::memcpy(scheme, Settings.ColorScheme, ColorElementCount);
    Settings = kept;
}

// Black or white, whichever reads on that colour.
int ContrastOf(int color) { return (color <= 6 || color == 8) ? White : Black; }

struct ColorControls {
    int previous = 0, name = 0, next = 0, sample = 0, firstCell = 0, defaults = 0, ok = 0, cancel = 0;
};

constexpr int ColorsCols = 58, ColorsRows = 23, CellsCol = (ColorsCols - 3 * ColorCount) / 2 + 1, CellsRow = 14;

ColorControls BuildColorsDialog(int element, const std::uint8_t scheme[ColorElementCount]) {
    ColorControls c;
    BeginDialog(0, ColorsCols, ColorsRows);
    AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Colors", 0, 0, 0);
    c.previous = AddControl(PushButton, 0, 15, 0, 2, 4, 6, 2, "PGUP", 0, KeyPgUp, 0);
    c.name = AddControl(TextBox, 0, 0, 0, 12, 4, 34, 2, "", 0, 0, 0);
    c.next = AddControl(PushButton, 0, 15, 0, ColorsCols - 8, 4, 6, 2, "PGDN", 0, KeyPgDn, 0);
    c.sample = AddControl(Panel, 0, 0, 0, 3, 8, ColorsCols - 6, 4, "", 0, 0, 0);
    for (int color = 0; color < ColorCount; ++color) {
        int cell = AddControl(ColorChoiceA, 0, static_cast<std::int16_t>(color), 0, CellsCol + 3 * color, CellsRow, 2,
                              2, "", scheme[element] % ColorCount == color, KeyAltC, 0);
        if (color == 0) c.firstCell = cell;
    }
    AddControl(Label, 0, 0, 1, 0, 19, 0, 1, "Color: click, ALT+C, LEFT RIGHT, or type 0 to 15", 0, 0, 0);
    c.defaults = AddControl(PushButton, 0, 15, 0, ColorsCols / 2 - 18, 21, 11, 2, "Defaults", 0, KeyAltD, 'D');
    c.ok = AddControl(PushButton, 2, 15, 0, ColorsCols / 2 - 5, 21, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    c.cancel = AddControl(PushButton, 1, 15, 0, ColorsCols / 2 + 8, 21, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    return c;
}

std::string ElementTitle(int element) {
    return std::to_string(element + 1) + " of " + std::to_string(ColorElementCount) + ": " +
           ColorElementNames[element].Str();
}

// The sample panel and the numbers under the colour cells, as the working scheme has them.
void DrawColorSample(const ColorControls& c, int element, const std::uint8_t scheme[ColorElementCount]) {
    int background = element, text = -1;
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
    Bar(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    SetColor(text >= 0 ? scheme[text] % ColorCount : ContrastOf(back));
    std::string words = text >= 0 ? ColorElementNames[text].Str() + " on " + ColorElementNames[background].Str()
                                  : ColorElementNames[background].Str();
    OutTextCentered(r.x, r.y, r.width, r.height, words);
    SetColor(SchemeColor(ClrDialogText));
    for (int color = 0; color < ColorCount; ++color) {
        const ScreenRect cell = ControlRect(c.firstCell + color);
        SetFillColor(SchemeColor(ClrDialogInterior));
        Bar(cell.x - 4, cell.y + cell.height + 3, cell.x + cell.width + 3, cell.y + cell.height + 3 + CharHeight);
        OutTextCentered(cell.x, cell.y + cell.height + 3, cell.width, CharHeight, std::to_string(color));
    }
    MouseShow();
}

// The colours of every element, chosen one element at a time; true when the user took them.
bool RunColorsDialog(std::uint8_t scheme[ColorElementCount]) {
    SetHelpTopic("COLORS");
    std::uint8_t working[ColorElementCount];
    std::memcpy(working, scheme, ColorElementCount);
    int element = 0;
    ColorControls c = BuildColorsDialog(element, working);
    auto showElement = [&]() {
        Controls[c.name].Text = ElementTitle(element);
        Controls[c.name].Dirty = 1;
        SelectExclusive(c.firstCell + working[element] % ColorCount, ColorChoiceA);
        DrawDialog("", false);
    };
    auto choose = [&](int color) {
        SelectExclusive(c.firstCell + (color + ColorCount) % ColorCount, ColorChoiceA);
    };
    Controls[c.name].Text = ElementTitle(element);
    bool afterOne = false;  // the last key typed was the digit 1: a second digit makes 10..15
    auto take = [&](std::uint8_t kind) {
        if (kind != EvKey) {
            afterOne = false;
            return false;
        }
        const int selected = SelectedOfKind(ColorChoiceA) - c.firstCell;
        if (KeyCode >= '0' && KeyCode <= '9') {
            int digit = KeyCode - '0';
            choose(afterOne && digit <= 5 ? 10 + digit : digit);
            afterOne = !afterOne && digit == 1;
            return true;
        }
        afterOne = false;
        if (KeyCode == KeyLeft || KeyCode == KeyRight) {
            choose(selected + (KeyCode == KeyRight ? 1 : -1));
            return true;
        }
        if (KeyCode == KeyUp || KeyCode == KeyDown) {
            element = (element + (KeyCode == KeyDown ? 1 : ColorElementCount - 1)) % ColorElementCount;
            showElement();
            return true;
        }
        return false;
    };
    auto follow = [&]() {
        if (DialogDone && (DialogResult == c.previous || DialogResult == c.next)) {
            element = (element + (DialogResult == c.next ? 1 : ColorElementCount - 1)) % ColorElementCount;
            ReleaseButton(DialogResult == c.next ? c.next : c.previous);
            showElement();
        } else if (DialogDone && DialogResult == c.defaults) {
            ReleaseButton(c.defaults);
            DefaultScheme(working);
            showElement();
        }
        if (int cell = SelectedOfKind(ColorChoiceA); cell > 0)
            working[element] = static_cast<std::uint8_t>(Controls[cell].Data);
        DrawColorSample(c, element, working);
    };
    const int result = RunFollowingDialog("PGUP PGDN=Element  ALT+C or 0 to 15=Color  ENTER=Ok  ESC=Cancel", true,
                                          take, follow);
    EndDialog();
    if (result != c.ok) return false;
    std::memcpy(scheme, working, ColorElementCount);
    return true;
}

}  // namespace

void SetupDisplay() {
    ScreenForm form = FormOfSettings();
    int minutes = 0;
    for (;;) {
        SetHelpTopic("SCREEN");
        ScreenControls c = BuildScreenDialog(form);
        int result = RunDialog("TAB=Next field  ALT+letter=Switch  ALT+C=Colors  ENTER=Ok  ESC=Cancel", true);
        ReadScreenDialog(c, form);
        if (result == c.colors) {
            RunColorsDialog(form.Scheme);
            continue;
        }
        if (result != c.ok) {
            EndDialog();
            return;
        }
        minutes = SaverMinutesOfField(form.SaverMinutes.View());
        if (minutes >= 0 && minutes <= LongestSaverMinutes) break;
        ShowMessage("The screen saver starts after 0 to 59 minutes (0 = never).");
    }
    const std::uint8_t speedKeysBefore = Settings.ShowSpeedKeys;
    ApplyScreenForm(form, minutes);
    // The labels gain or lose "K = ": every item is fitted to its new label, so that its box
    // still covers it for clicks, highlights and repaints; the menu file keeps the new boxes.
    if (Settings.ShowSpeedKeys != speedKeysBefore) {
        for (int page = 1; page <= PageCount; ++page)
            for (MenuItem* item = PageItems[page]; item; item = item->Next) FitItemToLabel(*item);
        if (ItemCount > 0) MenuChanged = 1;
    }
    EndDialog();
    // The new look at once: the command bar with its buttons as chosen, the work area in the new
    // colours and background.
    if (BarMode == BarMain || BarMode == BarModify) {
        const std::string title = TitleText.Str();
        BuildCommandBar(BarMode, title);
    }
    RepaintScreen();
}

void SetupDateTime() {
    SetHelpTopic("DATETIME");
    constexpr int cols = 54;
    const std::uint8_t old = Settings.TwentyFourHourClock;
    // The time as the clock would show it with the choice made in the dialog.
    auto timeText = [](bool twentyFour) {
        const DosTime t = GetTime();
        const std::uint8_t kept = Settings.TwentyFourHourClock;
        Settings.TwentyFourHourClock = twentyFour;
        PString<20> text = FormatTime(t.Hour, t.Minute, true);
        Settings.TwentyFourHourClock = kept;
        return text;
    };
    BeginDialog(0, cols, 18);
    AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Date and Time", 0, 0, 0);
    AddControl(Label, 0, 0, 0, 8, 4, 0, 2, "Date:", 0, 0, 0);
    int date = AddControl(TextBox, 0, 0, 0, 15, 4, 31, 2, FormatLongDate().View(), 0, 0, 0);
    AddControl(Label, 0, 0, 0, 8, 7, 0, 2, "Time:", 0, 0, 0);
    int time = AddControl(TextBox, 0, 0, 0, 15, 7, 12, 2, timeText(old != 0).View(), 0, 0, 0);
    int twentyFour = AddControl(CheckBox, 0, 0, 0, 15, 10, 24, 2, "24-hour clock", old != 0, KeyAltH, 'h');
    AddControl(Label, 0, 0, 1, 0, 13, 0, 1, "The computer's own clock gives the date and time.", 0, 0, 0);
    int ok = AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 15, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 15, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    auto follow = [&]() {
        PString<80> d = FormatLongDate().View();
        PString<80> t = timeText(Controls[twentyFour].State != 0).View();
        if (d == Controls[date].Text && t == Controls[time].Text) return;
        Controls[date].Text = d;
        Controls[time].Text = t;
        Controls[date].Dirty = Controls[time].Dirty = 1;
        DrawDialog("", false);
    };
    const int result = RunFollowingDialog("ALT+H=12 or 24 hours  ENTER=Ok  ESC=Cancel", true,
                                          [](std::uint8_t) { return false; }, follow);
    if (result == ok) Settings.TwentyFourHourClock = Controls[twentyFour].State ? 1 : 0;
    EndDialog();
}

void SetupMouse() {
    SetHelpTopic("MOUSE");
    constexpr int cols = 44;
    const std::uint8_t old = Settings.MouseSpeed;
    const int shown = old <= 2 ? old : 1;
    BeginDialog(0, cols, 15);
    AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Mouse", 0, 0, 0);
    AddControl(Label, 0, 0, 1, 0, 4, 0, 1, "Speed of the mouse pointer:", 0, 0, 0);
    int slow = AddControl(GroupButtonA, 0, 0, 0, 4, 6, 11, 2, "Slow", shown == 0, KeyAltS, 'S');
    AddControl(GroupButtonA, 0, 0, 0, 16, 6, 11, 2, "Normal", shown == 1, KeyAltN, 'N');
    AddControl(GroupButtonA, 0, 0, 0, 28, 6, 11, 2, "Fast", shown == 2, KeyAltF, 'F');
    AddControl(Label, 0, 0, 1, 0, 10, 0, 1, "The pointer takes the new speed at once.", 0, 0, 0);
    int ok = AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 12, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 12, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    int applied = shown;
    auto speed = [&]() {
        int chosen = SelectedOfKind(GroupButtonA);
        return chosen > 0 ? chosen - slow : applied;
    };
    auto follow = [&]() {
        if (speed() != applied) {
            applied = speed();
            SetMouseSpeed(static_cast<std::uint8_t>(applied));
        }
    };
    const int result = RunFollowingDialog("ALT+S ALT+N ALT+F=Speed  ENTER=Ok  ESC=Cancel", true,
                                          [](std::uint8_t) { return false; }, follow);
    if (result == ok) {
        Settings.MouseSpeed = static_cast<std::uint8_t>(applied);
    } else {
        SetMouseSpeed(static_cast<std::uint8_t>(shown));
    }
    EndDialog();
}

void SetupPassword() {
    SetHelpTopic("NEWPASSWORD");
    constexpr int cols = 48;
    PString<80> first, second;
    bool full = true;
    for (;;) {
        BeginDialog(3, cols, 16);
        AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Menu Password", 0, 0, 0);
        AddControl(Label, 0, 0, 0, 4, 5, 0, 2, "New password:", 0, 0, 0);
        // 14 cells hold the 12 characters of a password.
        int newField = AddControl(EditField, 0, 0, PasswordText, 22, 5, 14, 2, "", 0, 0, 0);
        AddControl(Label, 0, 0, 0, 4, 8, 0, 2, "Type it again:", 0, 0, 0);
        int againField = AddControl(EditField, 0, 0, PasswordText, 22, 8, 14, 2, "", 0, 0, 0);
        AddControl(Label, 0, 0, 1, 0, 11, 0, 1, "Leave both empty to remove the password.", 0, 0, 0);
        int ok = AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 13, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
        AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 13, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
        int result = RunDialog("TAB=Next field  ENTER=Ok  ESC=Cancel", full);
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
    const PString<12> coded = first.empty() ? PString<12>() : EncodePassword(first.View(), true);
    if (coded == MenuPassword) return;
    MenuPassword = coded;
    MenuChanged = 1;
    // The password guards the menu from now on, however the menu is left: the menu file is written
    // now rather than when MODIFY mode ends. A failed write has said why and leaves the menu
    // marked changed, so leaving MODIFY mode tries again.
    SaveMenuFile();
    if (MenuChanged) return;
    ShowMessage(coded.empty() ? "The menu password is removed." : "The new menu password is saved.");
    EndDialog();
}

}  // namespace ovl
