// Services whose dialogs this version does not have yet: each says so and changes nothing.
#include "overlay_services/services.h"

namespace ovl {

void SetupTimeLog() { NotBuiltYet("The time log setup"); }

}  // namespace ovl
