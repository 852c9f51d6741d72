// The password prompt. Passwords are kept coded (EncodePassword) in memory and in the menu file;
// what the user types is coded the same way and compared, and is never shown: the field shows
// one "*" per character.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/text_entry.h"
#include "screen/drawing.h"
#include "screen/paths.h"

#include <algorithm>

namespace ovl {

namespace {

constexpr std::int16_t PasswordField = 3;  // the PasswordText field type

// Asks for a password under the message; true and the typed text when the user confirmed.
bool AskPassword(std::string_view message, PString<12>& typed) {
    int n = static_cast<int>(message.size());
    int cols = std::max(n + 10, 40);
    if (cols % 2) ++cols;
    SetHelpTopic("PASSWORD");
    BeginDialog(5, cols, 13);
    // The two lines stand 12 pixels apart: a line's pitch of 8 would put the descenders of the
    // message on the capitals of the request.
    AddControl({.Kind = Label, .Style = 1, .Row = 1, .Rows = 2, .Text = message});
    AddControl({.Kind = Label, .Style = 1, .Row = 2, .Rows = 3, .Text = "Please enter the password:"});
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = cols / 2 - 12,
                .Row = 9,
                .Cols = 11,
                .Rows = 2,
                .Text = "ENTER=Ok",
                .HotKey = 13});
    AddControl({.Kind = PushButton,
                .Option = 1,
                .Data = 15,
                .Col = cols / 2 + 1,
                .Row = 9,
                .Cols = 11,
                .Rows = 2,
                .Text = "ESC=Cancel",
                .HotKey = 27});
    AddControl({.Kind = EditField, .Style = PasswordField, .Col = cols / 2 - 8, .Row = 5, .Cols = 16, .Rows = 2});
    std::uint8_t result = RunDialog("Type the password and press ENTER, or ESC to cancel", true);
    typed = Controls[5].Text.View();
    return result == 3;
}

}  // namespace

// The two bytes after the password are what each caller passes for its kind of check (an item's
// run or edit, a command, a page); the password prompt treats every check alike and reads neither.
bool CheckAccess(std::string_view message, std::uint8_t isProtected, const PString<12>& password,
                 std::uint8_t /*reservedA*/, std::uint8_t /*reservedB*/) {
    if (isProtected == 0 || password.empty()) return true;
    PString<12> typed;
    bool confirmed = AskPassword(message, typed);
    bool granted = confirmed && EncodePassword(typed.View(), true) == password;
    EndDialog();
    if (confirmed && !granted) {
        ShowMessage("Wrong password!");
        EndDialog();
    }
    return granted;
}

}  // namespace ovl
