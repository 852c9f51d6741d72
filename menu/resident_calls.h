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

// ---- main screen ----
void DrawStatusLine();

// ---- dialogs and message boxes ----
extern ScreenRect RepaintRect;
extern bool DialogShown;
extern ScreenRect DialogRect;
void ShowMessage(std::string_view text);
bool AskYesNo(std::int16_t iconNumber, std::string_view question);
void ShowFileError(std::int16_t code, bool close);
void ReportMacroError(int code);
void EndDialog();

// ---- text entry, help topic, work area ----
bool AskText(std::string_view prompt, PString<80>& text);
void SetHelpTopic(std::string_view key);
void RepaintWorkArea(int x, int y, int width, int height);
