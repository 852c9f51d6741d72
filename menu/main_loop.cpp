/*
 * Runs the menu's interactive session: MainLoop takes one input event at a time and hands it to
 * ClickWorkArea, DispatchKey or RunCommand until LeaveMenu is set. Command keys and bar buttons
 * meet in RunCommand, where a number's meaning depends on BarMode; BarMode also decides whether a
 * chosen item is activated or picked up. MenuChanged, MacroMode and LeaveMenu are shared state
 * that is tested again after a command or box, as these may have changed it. RunCommand makes the
 * access checks before it calls the DOS and Quit confirmations.
 */
#include "menu/main_loop.h"

#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/work_area.h"
#include "menu/editing.h"
#include "menu/launch.h"
#include "menu/overlay.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"

namespace {
// Pages count from 1. GoToPage relies on this test before it uses a page number as an index into
// PagePasswords.
bool ValidPage(int page) { return page >= 1 && page <= PageCount; }
}  // namespace

// A stepwise move takes whatever page ResolvePage offers for the wanted one and asks for no
// password here; a direct move asks unless both pages have the same password, so going between two
// pages that share one raises no prompt. A number out of range, such as 0 after PgUp on page 1,
// changes no page but still closes an open dialog and clears the hints.
void GoToPage(int page, bool stepwise) {
    if (ValidPage(page)) {
        if (stepwise) {
            int shown = ResolvePage(page, CurrentPage);
            if (shown != CurrentPage && ValidPage(shown)) ShowPage(shown, true);
        } else if (PagePasswords[page] == PagePasswords[CurrentPage] ||
                   CheckAccess("Page is protected", 1, PagePasswords[page], 0, 0)) {
            ShowPage(page, true);
        }
    }
    if (DialogShown) EndDialog();
    ClearHints();
}

void SetBarMode(std::uint8_t mode) {
    BuildCommandBar(mode, "");
    AnimateExplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
    RepaintScreen();
}

// Asks for no password itself: RunCommand has called CheckAccess first. When a menu password
// guards DOS, that check has already put the same question, so a second confirmation is skipped,
// as it is when confirmations are turned off.
void ConfirmDosShell() {
    SetHelpTopic("DOS");
    if ((!MenuPassword.empty() && ProtectDos == 1) || !Settings.ConfirmActions)
        StartDosShell();
    else if (AskYesNo(-1, "Temporarily leave the menu and go to DOS?"))
        StartDosShell();
    else
        EndDialog();
}

// Follows the same rule as ConfirmDosShell, with ProtectQuit: the caller checks access first, and
// the question is left out where the password check has already asked it.
void ConfirmQuit() {
    SetHelpTopic("EXIT");
    if ((!MenuPassword.empty() && ProtectQuit == 1) || !Settings.ConfirmActions)
        QuitMenu();
    else if (AskYesNo(-1, "Do you really want to Quit?"))
        QuitMenu();
    else
        EndDialog();
}

namespace {

// Code 0 is refused before the search, so that it can never count as an item's letter.
bool InAlphabet(std::uint8_t k) {
    return k != 0 && SpeedKeyAlphabet.find(static_cast<char>(k)) != std::string_view::npos;
}

// The command a key stands for in the current mode, 0 for none.
int CommandOfKey(std::uint8_t k) {
    // The numbers returned are the case labels of RunCommand for the same mode, so both must
    // change together. Alt-M, for example, is 2 while browsing (enter MODIFY mode) but 4 in MODIFY
    // mode (move an item), and Esc is 9 in both: quit in one, back to browsing in the other.
    if (BarMode == BarMain) {
        switch (k) {
            case KeyAltI: return 1;
            case KeyAltM: return 2;
            case KeyAltP: return 3;
            case KeyPgUp: return 4;
            case KeyPgDn: return 5;
            case KeyAltO: return 6;
            case KeyAltF: return 7;
            case KeyAltL: return 8;
            case KeyAltX:
            case KeyEsc: return 9;
            default: return 0;
        }
    }
    // PgUp and PgDn are missing from this table because DispatchKey turns the page itself in this
    // mode.
    switch (k) {
        case KeyAltA: return 1;
        case KeyAltE: return 2;
        case KeyAltC: return 3;
        case KeyAltM: return 4;
        case KeyAltL: return 5;
        case KeyAltT: return 6;
        case KeyAltP: return 7;
        case KeyAltS: return 8;
        case KeyAltD:
        case KeyEsc: return 9;
        default: return 0;
    }
}

// Picks an item up to move it, as a press on it in MODIFY mode does.
void PickUpItem(MenuItem* item) {
    // The order matters: a null item stops the chain first, then a refused protection check keeps
    // the item where it is, and the menu is marked for saving only when PlaceOrMoveItem reports
    // success.
    if (item && CheckItemProtection(*item, 1) && PlaceOrMoveItem(item, false, false)) MenuChanged = 1;
}

}  // namespace

// Start-up boxes held back while a macro plays; MainLoop shows them on its first pass in which
// MacroMode is no longer MacroPlaying. An empty text means there is no report to show.
std::string LaunchReportAfterMacro;
bool StartOfferAfterMacro = false;

void ShowStartupBoxesAfterMacro() {
    if (!LaunchReportAfterMacro.empty()) {
        // The text is taken out and the global emptied before the box opens, so the report is
        // shown once. The explicit clear is needed because a moved-from string may still hold
        // characters.
        const std::string text = std::move(LaunchReportAfterMacro);
        LaunchReportAfterMacro.clear();
        ShowMessage(text);
        EndDialog();
    }
    if (StartOfferAfterMacro) {
        // Reset before the LeaveMenu test, so an offer that comes while the menu is being left is
        // dropped, not kept for later.
        StartOfferAfterMacro = false;
        if (LeaveMenu) return;
        if (ItemCount == 0)
            EmptyMenuStart();
        else
            MenuStart();
    }
}

void MainLoop() {
    do {
        if (MacroMode != MacroPlaying) ShowStartupBoxesAfterMacro();
        // Tested again here because the boxes above may have set LeaveMenu; without this, one more
        // event would be read before the loop ended.
        if (LeaveMenu) break;
        std::uint8_t target = 0;
        std::uint8_t kind = ReadInputEvent(false, target);
        if (kind == EvLeftPress || kind == EvRightPress)
            ClickWorkArea();
        else if (kind == EvKey)
            DispatchKey();
        else if (kind == EvCommand)
            RunCommand(target);
    } while (!LeaveMenu);
}

// Left and right presses are treated alike. A press outside the work area, or on no item, does
// nothing.
void ClickWorkArea() {
    if (!MouseInWorkArea()) return;
    MenuItem* item = nullptr;
    if (!ItemAtMouse(item)) return;
    if (BarMode == BarMain)
        ActivateItem(item);
    else
        PickUpItem(item);
}

void DispatchKey() {
    std::uint8_t k = KeyCode;
    if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
    // The upper-case letter is stored back, so code that reads KeyCode later sees the same key as
    // the tests below.
    KeyCode = k;
    switch (k) {
        // F1 stands for the last command on the bar. RunCommand shows help under number 10 in both
        // modes, so F1 reaches it only while help is the tenth and last entry.
        case KeyF1: RunCommand(CommandBar.Count); return;
        case KeyF2: InfoCommand(); return;
        case KeyF3: F3Command(); return;
        case KeyF4: ScreenSaver(); return;
        case KeyHome:
            if (CurrentPage > 1) GoToPage(1, true);
            return;
        case KeyEnd:
            if (CurrentPage < PageCount) GoToPage(PageCount, true);
            return;
        default: break;
    }
    // In MODIFY mode numbers 4 and 5 mean move and delete, so the page keys call GoToPage directly
    // instead of going through RunCommand. While browsing, the same keys become commands 4 and 5
    // and their buttons are drawn pressed.
    if (BarMode != BarMain) {
        if (k == KeyPgDn) {
            GoToPage(CurrentPage + 1, true);
        } else if (k == KeyPgUp) {
            GoToPage(CurrentPage - 1, true);
        } else if (int n = CommandOfKey(k)) {
            RunCommand(n);
        } else if (InAlphabet(k)) {
            PickUpItem(FindItemBySpeedKey(static_cast<char>(k)));
        }
        return;
    }
    // Commands are tried before item letters, so a key that has a command number never selects an
    // item. A letter that yields a null item makes ActivateItem beep, whereas PickUpItem ignores
    // it silently.
    if (int n = CommandOfKey(k))
        RunCommand(n);
    else if (InAlphabet(k))
        ActivateItem(FindItemBySpeedKey(static_cast<char>(k)));
}

// Carries out command n of the current bar, with its button drawn pressed meanwhile; 0 means no
// command. BarMode is tested once to pick the switch, so a command that changes the mode does not
// run into the other mode's case of the same number.
void RunCommand(int n) {
    if (n == 0) return;
    DrawCommand(n, true);
    // Keeps the pressed button visible for a moment even when the command ends at once.
    Delay(50);
    SetHelpTopic("MAIN");
    if (BarMode == BarMain) {
        switch (n) {
            case 1: InfoCommand(); break;
            case 2:
                if (CheckAccess("Menu is protected", ProtectModify, MenuPassword, 1, 1)) SetBarMode(BarModify);
                break;
            case 3: PageCommand(); break;
            case 4: GoToPage(CurrentPage - 1, true); break;
            case 5: GoToPage(CurrentPage + 1, true); break;
            case 6:
                if (CheckAccess("Temporarily leave the menu and go to DOS?", ProtectDos, MenuPassword, 0, 1))
                    ConfirmDosShell();
                break;
            case 7:
                if (CheckAccess("File Manager is protected", ProtectFileManager, MenuPassword, 0, 1)) FileManager();
                break;
            case 8:
                if (CheckAccess("Time Log is protected", ProtectTimeLog, MenuPassword, 0, 1)) ShowTimeLog();
                break;
            case 9:
                if (CheckAccess("Do you really want to Quit?", ProtectQuit, MenuPassword, 0, 1)) ConfirmQuit();
                break;
            case 10: ShowHelp("MAIN"); break;
            default: break;
        }
    } else if (BarMode == BarModify) {
        switch (n) {
            case 1: AddCommand(); break;
            case 2: EditCommand(); break;
            case 3: CopyCommand(); break;
            case 4: MoveCommand(); break;
            case 5: DeleteCommand(); break;
            case 6: TitleCommand(); break;
            case 7: ProtectCommand(); break;
            case 8: SetupScreen(); break;
            case 9:
                // MenuChanged doubles as the result of the save: if it is still set after
                // SaveMenuFile, the save failed. With nothing changed, both tests are passed over
                // and the mode switches at once.
                if (MenuChanged) SaveMenuFile();
                // A save that failed has said why; leaving now would leave the changes unsaved, so
                // the user decides (they stay in memory either way).
                if (MenuChanged && !AskYesNo(-1, "The menu was not saved. Leave MODIFY mode anyway?")) {
                    EndDialog();
                    // Leaves only the switch, so MODIFY mode stays on while the hints are still
                    // cleared and the button released below.
                    break;
                }
                SetBarMode(BarMain);
                break;
            case 10: ShowHelp("MODIFY"); break;
            default: break;
        }
    }
    ClearHints();
    if (CommandPressed) DrawCommand(n, false);
    if (MacroMode == MacroArmed) {
        // Recording starts once the command that asked for it is over, in browse mode, with the
        // menu saved.
        MacroMode = MacroRecording;
        if (MenuChanged) SaveMenuFile();
        SetBarMode(BarMain);
    }
}

// Builds the dialog anew on each pass, because the screen chosen in the last pass has used the
// dialog in between. The number AddControl returns for a button is compared with RunDialog's
// result; one that matches no button just brings the dialog up again.
void SetupScreen() {
    for (;;) {
        SetHelpTopic("SETUP");
        BeginDialog(0, 39, 18);
        DialogLetterKeys = true;
        AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 2, .Rows = 1, .Text = "Setup"});
        // The six option buttons form a grid: with a width of 11 and a gap of one column, they
        // start at columns 2, 14 and 26.
        int screen = AddControl({.Kind = PushButton,
                                 .Data = 15,
                                 .Col = 2,
                                 .Row = 5,
                                 .Cols = 11,
                                 .Rows = 3,
                                 .Text = "Screen",
                                 .HotKey = KeyAltS,
                                 .HotLetter = 'S'});
        int dateTime = AddControl({.Kind = PushButton,
                                   .Data = 15,
                                   .Col = 14,
                                   .Row = 5,
                                   .Cols = 11,
                                   .Rows = 3,
                                   .Text = "Date/Time",
                                   .HotKey = KeyAltT,
                                   .HotLetter = 'T'});
        int mouse = AddControl({.Kind = PushButton,
                                .Data = 15,
                                .Col = 26,
                                .Row = 5,
                                .Cols = 11,
                                .Rows = 3,
                                .Text = "Mouse",
                                .HotKey = KeyAltM,
                                .HotLetter = 'M'});
        int password = AddControl({.Kind = PushButton,
                                   .Data = 15,
                                   .Col = 2,
                                   .Row = 9,
                                   .Cols = 11,
                                   .Rows = 3,
                                   .Text = "Password",
                                   .HotKey = KeyAltP,
                                   .HotLetter = 'P'});
        int timeLog = AddControl({.Kind = PushButton,
                                  .Data = 15,
                                  .Col = 14,
                                  .Row = 9,
                                  .Cols = 11,
                                  .Rows = 3,
                                  .Text = "Time Log",
                                  .HotKey = KeyAltL,
                                  .HotLetter = 'L'});
        int dialer = AddControl({.Kind = PushButton,
                                 .Data = 15,
                                 .Col = 26,
                                 .Row = 9,
                                 .Cols = 11,
                                 .Rows = 3,
                                 .Text = "Dialer",
                                 .HotKey = KeyAltD,
                                 .HotLetter = 'D'});
        int done = AddControl({.Kind = PushButton,
                               .Option = 2,
                               .Data = 15,
                               .Col = 14,
                               .Row = 14,
                               .Cols = 11,
                               .Rows = 2,
                               .Text = "ENTER=Done",
                               .HotKey = KeyEnter});
        int chosen = RunDialog("Choose an option or press Enter to exit", true);
        // The only way out of the loop, so SaveSettings below runs once per visit, after the last
        // option screen has closed.
        if (chosen == done) break;
        if (chosen == screen) {
            SetupDisplay();
        } else if (chosen == dateTime) {
            SetupDateTime();
        } else if (chosen == mouse) {
            if (MouseInfo.Present)
                SetupMouse();
            else
                ShowMessage("You do NOT have a mouse driver installed.");
        } else if (chosen == password) {
            // Passes a fixed 1 where the Time Log check passes its protection flag, so this check
            // does not depend on a protection setting.
            if (CheckAccess("Menu is protected", 1, MenuPassword, 0, 0)) SetupPassword();
        } else if (chosen == timeLog) {
            if (CheckAccess("Time Log is protected", ProtectTimeLog, MenuPassword, 0, 0)) SetupTimeLog();
        } else if (chosen == dialer) {
            SetupDialer();
        }
    }
    SaveSettings();
    EndDialog();
}
