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

void TitleCommand() {
    SetHelpTopic("MODIFY");
    const int page = CurrentPage;
    if (page < 1 || page > PageCount) return;
    constexpr int cols = 50;
    BeginDialog(2, cols, 13);
    AddControl({.Kind = Label, .Style = 1, .Row = 2, .Rows = 1, .Text = "Title of page " + std::to_string(page) + ":"});
    // 42 cells hold the 40 characters of a page title.
    AddControl({.Kind = EditField,
                .Style = AnyText,
                .Col = cols / 2 - 21,
                .Row = 5,
                .Cols = 42,
                .Rows = 2,
                .Text = PageTitles[page].View()});
    AddOkCancelButtons(cols, 9);
    bool ok = RunDialog("Type the title of this page and press ENTER, or ESC to cancel", true) == 3;
    std::string title(Controls[2].Text.View());
    TrimSpaces(title);
    EndDialog();
    if (!ok || title == PageTitles[page].View()) return;
    PageTitles[page] = title;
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

void ProtectCommand() {
    SetHelpTopic("PASSWORD");
    const int page = CurrentPage;
    if (page < 1 || page > PageCount) return;
    constexpr int cols = 56;
    PString<80> menuField = std::string(MenuPassword.size(), PasswordPlaceholder);
    PString<80> pageField = std::string(PagePasswords[page].size(), PasswordPlaceholder);
    std::uint8_t flags[5];
    for (int i = 0; i < 5; ++i) flags[i] = *ProtectionFlags[i];
    std::uint8_t focus = 3;
    bool full = true;
    PString<12> newMenu, newPage;
    for (;;) {
        BeginDialog(focus, cols, 19);
        AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Protection"});
        AddControl({.Kind = Label, .Col = 4, .Row = 4, .Text = "Menu password:"});
        int menuIndex = AddControl(
            {.Kind = EditField, .Style = PasswordText, .Col = 4, .Row = 5, .Cols = 14, .Rows = 2, .Text = menuField});
        AddControl({.Kind = Label, .Col = 28, .Row = 4, .Text = "Password of page " + std::to_string(page) + ":"});
        int pageIndex = AddControl(
            {.Kind = EditField, .Style = PasswordText, .Col = 28, .Row = 5, .Cols = 14, .Rows = 2, .Text = pageField});
        AddControl({.Kind = Label, .Col = 4, .Row = 8, .Rows = 1, .Text = "The menu password protects:"});
        int boxes[5];
        boxes[0] = AddControl({.Kind = CheckBox,
                               .Col = 4,
                               .Row = 10,
                               .Cols = 14,
                               .Rows = 2,
                               .Text = "Exit",
                               .State = flags[0],
                               .HotKey = KeyAltX,
                               .HotLetter = 'x'});
        boxes[1] = AddControl({.Kind = CheckBox,
                               .Col = 20,
                               .Row = 10,
                               .Cols = 14,
                               .Rows = 2,
                               .Text = "DOS",
                               .State = flags[1],
                               .HotKey = KeyAltO,
                               .HotLetter = 'O'});
        boxes[2] = AddControl({.Kind = CheckBox,
                               .Col = 36,
                               .Row = 10,
                               .Cols = 14,
                               .Rows = 2,
                               .Text = "MODIFY",
                               .State = flags[2],
                               .HotKey = KeyAltM,
                               .HotLetter = 'M'});
        boxes[3] = AddControl({.Kind = CheckBox,
                               .Col = 4,
                               .Row = 13,
                               .Cols = 14,
                               .Rows = 2,
                               .Text = "Time Log",
                               .State = flags[3],
                               .HotKey = KeyAltL,
                               .HotLetter = 'L'});
        boxes[4] = AddControl({.Kind = CheckBox,
                               .Col = 20,
                               .Row = 13,
                               .Cols = 18,
                               .Rows = 2,
                               .Text = "File Manager",
                               .State = flags[4],
                               .HotKey = KeyAltF,
                               .HotLetter = 'F'});
        int ok = AddOkCancelButtons(cols, 16).Ok;
        int result = RunDialog("TAB=Next field  ALT+letter=Check a command  ENTER=Ok  ESC=Cancel", full);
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
        focus = static_cast<std::uint8_t>(menuOk ? pageIndex : menuIndex);
        full = true;
    }
    // Changing a password takes the old one. The flags say what the menu password guards, so
    // changing them takes the menu password too (asked once for both).
    bool flagsChanged = false;
    for (int i = 0; i < 5; ++i) flagsChanged = flagsChanged || (flags[i] != 0) != (*ProtectionFlags[i] != 0);
    bool granted = true;
    if ((newMenu != MenuPassword || flagsChanged) && !MenuPassword.empty())
        granted = CheckAccess("Menu is protected", 1, MenuPassword, 0, 0);
    if (granted && newPage != PagePasswords[page] && !PagePasswords[page].empty())
        granted = CheckAccess("Page is protected", 1, PagePasswords[page], 0, 0);
    if (granted) ApplyProtection(newMenu, newPage, flags, page);
    if (DialogShown) EndDialog();
}

}  // namespace ovl
