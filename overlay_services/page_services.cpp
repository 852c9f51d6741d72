// The MODIFY commands Title and Protect: the current page's title; the menu password, the five
// commands it protects, and the current page's password. A password, or what the menu password
// protects, is changed only after the old password was given.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "menu/pages.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <string>

namespace ovl {

namespace {

// The order is shared with the `flags` arrays of ApplyProtection and ProtectCommand and with the
// check boxes there: index 2 is MODIFY in all of them. A reordering here must be repeated in those
// places.
std::uint8_t* const ProtectionFlags[5] = {&ProtectQuit, &ProtectDos, &ProtectModify, &ProtectTimeLog,
                                          &ProtectFileManager};

}  // namespace

// Edits a copy of the current page's title in a dialog and stores it only on Ok. An empty title is
// accepted.
void TitleCommand() {
    SetHelpTopic("MODIFY");
    const int page = CurrentPage;
    if (page < 1 || page > PageCount) return;
    constexpr int cols = 50;
    BeginDialog(2, cols, 13);
    AddControl(Label, 0, 0, 1, 0, 2, 0, 1, "Title of page " + std::to_string(page) + ":", 0, 0, 0);
    // 42 cells hold the 40 characters of a page title.
    AddControl(EditField, 0, 0, AnyText, cols / 2 - 21, 5, 42, 2, PageTitles[page].View(), 0, 0, 0);
    // With 50 columns the buttons start at 13 and 26, each 11 wide, which leaves 13 columns free
    // on either side.
    AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 9, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
    AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 9, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
    // Controls are numbered from 1 in the order they are added: label 1, edit field 2, Ok button
    // 3. A control added before these shifts the 3 here, the Controls[2] below and the starting
    // focus given to BeginDialog.
    bool ok = RunDialog("Type the title of this page and press ENTER, or ESC to cancel", true) == 3;
    std::string title(Controls[2].Text.View());
    TrimSpaces(title);
    EndDialog();
    // Trimming comes first, so blanks added around an unchanged title do not mark the menu as
    // changed.
    if (!ok || title == PageTitles[page].View()) return;
    PageTitles[page] = title;
    // SaveMenuFile clears this mark once the file is written.
    MenuChanged = 1;
    DrawTitleBar();
}

// Stores the new protection and returns whether anything differed. It asks for no password itself:
// ProtectCommand does that before the call. A page out of range skips only the page password; the
// rest is still applied.
bool ApplyProtection(const PString<12>& menuPassword, const PString<12>& pagePassword, const std::uint8_t flags[5],
                     int page) {
    bool changed = false;
    if (MenuPassword != menuPassword) {
        MenuPassword = menuPassword;
        changed = true;
    }
    if (page >= 1 && page <= PageCount && PagePasswords[page] != pagePassword) {
        PagePasswords[page] = pagePassword;
        changed = true;
    }
    for (int i = 0; i < 5; ++i) {
        // Any nonzero flag is stored as 1, so the menu file gets only 0 or 1 from here.
        std::uint8_t value = flags[i] ? 1 : 0;
        if (*ProtectionFlags[i] != value) {
            *ProtectionFlags[i] = value;
            changed = true;
        }
    }
    if (changed) MenuChanged = 1;
    return changed;
}

// Collects both passwords and the five flags in local copies, repeats the dialog until both
// password fields are acceptable, then asks for the old passwords and applies everything or
// nothing.
void ProtectCommand() {
    SetHelpTopic("PASSWORD");
    const int page = CurrentPage;
    if (page < 1 || page > PageCount) return;
    constexpr int cols = 56;
    // The field shows one placeholder per character instead of the password: five characters give
    // five placeholders, no password gives an empty field.
    PString<80> menuField = std::string(MenuPassword.size(), PasswordPlaceholder);
    PString<80> pageField = std::string(PagePasswords[page].size(), PasswordPlaceholder);
    std::uint8_t flags[5];
    for (int i = 0; i < 5; ++i) flags[i] = *ProtectionFlags[i];
    std::uint8_t focus = 3;
    bool full = true;
    PString<12> newMenu, newPage;
    for (;;) {
        BeginDialog(focus, cols, 19);
        AddControl(Label, 1, 0, 1, 0, 1, 0, 2, "Protection", 0, 0, 0);
        AddControl(Label, 0, 0, 0, 4, 4, 0, 0, "Menu password:", 0, 0, 0);
        int menuIndex = AddControl(EditField, 0, 0, PasswordText, 4, 5, 14, 2, menuField, 0, 0, 0);
        AddControl(Label, 0, 0, 0, 28, 4, 0, 0, "Password of page " + std::to_string(page) + ":", 0, 0, 0);
        int pageIndex = AddControl(EditField, 0, 0, PasswordText, 28, 5, 14, 2, pageField, 0, 0, 0);
        AddControl(Label, 0, 0, 0, 4, 8, 0, 1, "The menu password protects:", 0, 0, 0);
        int boxes[5];
        boxes[0] = AddControl(CheckBox, 0, 0, 0, 4, 10, 14, 2, "Exit", flags[0], KeyAltX, 'x');
        boxes[1] = AddControl(CheckBox, 0, 0, 0, 20, 10, 14, 2, "DOS", flags[1], KeyAltO, 'O');
        boxes[2] = AddControl(CheckBox, 0, 0, 0, 36, 10, 14, 2, "MODIFY", flags[2], KeyAltM, 'M');
        boxes[3] = AddControl(CheckBox, 0, 0, 0, 4, 13, 14, 2, "Time Log", flags[3], KeyAltL, 'L');
        boxes[4] = AddControl(CheckBox, 0, 0, 0, 20, 13, 18, 2, "File Manager", flags[4], KeyAltF, 'F');
        int ok = AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 16, 11, 2, "ENTER=Ok", 0, KeyEnter, 0);
        AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 16, 11, 2, "ESC=Cancel", 0, KeyEsc, 0);
        int result = RunDialog("TAB=Next field  ALT+letter=Check a command  ENTER=Ok  ESC=Cancel", full);
        // Texts and flags are copied back before the result is looked at, so a repeated dialog
        // opens with what the user had entered.
        menuField = Controls[menuIndex].Text;
        pageField = Controls[pageIndex].Text;
        for (int i = 0; i < 5; ++i) flags[i] = Controls[boxes[i]].State ? 1 : 0;
        if (result != ok) {
            EndDialog();
            return;
        }
        bool menuOk = PasswordFromField(menuField.View(), MenuPassword, newMenu);
        bool pageOk = PasswordFromField(pageField.View(), PagePasswords[page], newPage);
        if (menuOk && pageOk) break;
        ShowMessage("To change a password, clear it with CTRL+END first.");
        // If both fields were refused, the menu password gets the focus first.
        focus = static_cast<std::uint8_t>(menuOk ? pageIndex : menuIndex);
        full = true;
    }
    // Changing a password takes the old one. The flags say what the menu password guards, so
    // changing them takes the menu password too (asked once for both).
    bool flagsChanged = false;
    // Compared as truth values, so a stored 2 and a checked box count as equal.
    for (int i = 0; i < 5; ++i) flagsChanged = flagsChanged || (flags[i] != 0) != (*ProtectionFlags[i] != 0);
    bool granted = true;
    // Without a menu password there is nothing to ask for, so the first one can be set freely.
    if ((newMenu != MenuPassword || flagsChanged) && !MenuPassword.empty())
        granted = CheckAccess("Menu is protected", 1, MenuPassword, 0, 0);
    // A refusal above skips this question, and a refusal here also drops the menu password and
    // flag changes. Clearing the page password counts as a change and needs the old one.
    if (granted && newPage != PagePasswords[page] && !PagePasswords[page].empty())
        granted = CheckAccess("Page is protected", 1, PagePasswords[page], 0, 0);
    if (granted) ApplyProtection(newMenu, newPage, flags, page);
    // The loop is left on Ok without closing its dialog, so whatever is still shown is closed
    // here.
    if (DialogShown) EndDialog();
}

}  // namespace ovl
