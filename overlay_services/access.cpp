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
    AddControl(Label, 0, 0, 1, 0, 1, 0, 2, message, 0, 0, 0);
    AddControl(Label, 0, 0, 1, 0, 2, 0, 3, "Please enter the password:", 0, 0, 0);
    AddControl(PushButton, 2, 15, 0, cols / 2 - 12, 9, 11, 2, "ENTER=Ok", 0, 13, 0);
    AddControl(PushButton, 1, 15, 0, cols / 2 + 1, 9, 11, 2, "ESC=Cancel", 0, 27, 0);
    AddControl(EditField, 0, 0, PasswordField, cols / 2 - 8, 5, 16, 2, "", 0, 0, 0);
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
