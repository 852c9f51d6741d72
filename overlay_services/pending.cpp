// Services whose dialogs this version does not have yet: each says so and changes nothing.
#include "overlay_services/services.h"

namespace ovl {

void SetupTimeLog() { NotBuiltYet("The time log setup"); }
void SetupDialer() { NotBuiltYet("The dialer setup"); }
void DialItem(std::string_view, std::string_view) { NotBuiltYet("The dialer"); }

}  // namespace ovl
