// Services whose dialogs this version does not have yet: each says so and changes nothing.
#include "overlay_services/services.h"

namespace ovl {

bool ChooseItem(MenuItem*&, std::string_view, std::string_view) {
    NotBuiltYet("Choosing an item");
    return false;
}
void ProtectCommand() { NotBuiltYet("The Protect command"); }
void TitleCommand() { NotBuiltYet("The Title command"); }
void SetupDisplay() { NotBuiltYet("The screen setup"); }
void SetupDateTime() { NotBuiltYet("The date and time setup"); }
void SetupMouse() { NotBuiltYet("The mouse setup"); }
void SetupPassword() { NotBuiltYet("The password setup"); }
void SetupTimeLog() { NotBuiltYet("The time log setup"); }
void SetupDialer() { NotBuiltYet("The dialer setup"); }
bool EditDialerItem(MenuItem*&, std::uint8_t) { NotBuiltYet("The dialer item editor"); return false; }
bool EditSoftwareItem(MenuItem*&, std::uint8_t) { NotBuiltYet("The software item editor"); return false; }
bool EditMacroItem(MenuItem*&, std::uint8_t) { NotBuiltYet("The macro item editor"); return false; }
bool EditPageItem(MenuItem*&, std::uint8_t) { NotBuiltYet("The page item editor"); return false; }
void DialItem(std::string_view, std::string_view) { NotBuiltYet("The dialer"); }
bool AcceptFileVariable(std::string_view, std::string_view, std::uint8_t, PathString&) {
    NotBuiltYet("Choosing a file");
    return false;
}
void FileManager() { NotBuiltYet("The file manager"); }

}  // namespace ovl
