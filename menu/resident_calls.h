// Routines and globals of the screen, dialog and path modules that the menu core calls, declared
// here for the modules whose own headers are not in the tree yet. Each declaration gives way to
// an #include of its module's header as soon as that header exists; the signatures are the ones
// those modules define.
#pragma once

#include "menu/startup.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

#include "dialogs/input.h"
#include "screen/drawing.h"
#include "screen/paths.h"

#include "dialogs/dialogs.h"
#include "dialogs/work_area.h"
#include "screen/main_screen.h"

// ---- text entry ----
bool AskText(std::string_view prompt, PString<80>& text);
