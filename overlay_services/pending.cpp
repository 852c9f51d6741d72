// Services whose dialogs this version does not have yet: each says so and changes nothing.
#include "overlay_services/services.h"

namespace ovl {

void SetupDisplay() { NotBuiltYet("The screen setup"); }
void SetupDateTime() { NotBuiltYet("The date and time setup"); }
void SetupMouse() { NotBuiltYet("The mouse setup"); }
void SetupPassword() { NotBuiltYet("The password setup"); }
void SetupDialer() { NotBuiltYet("The dialer setup"); }
void DialItem(std::string_view, std::string_view) { NotBuiltYet("The dialer"); }
bool AcceptFileVariable(std::string_view, std::string_view, std::uint8_t, PathString&) {
    NotBuiltYet("Choosing a file");
    return false;
}
void FileManager() { NotBuiltYet("The file manager"); }

}  // namespace ovl
