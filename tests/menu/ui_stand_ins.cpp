// Stand-ins for the message boxes, text entry and screen routines that the menu core calls, used
// while those modules are not linked into this suite. They are weak: the real routines replace
// them as soon as they are part of the program. Like the real dialogs they take their answers
// from the keyboard buffer (Enter confirms, Esc refuses, typed characters fill a text entry), so
// the tests push the keys a user would press and stay valid with the real dialogs too.
#include "dialogs/dialogs.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "screen/main_screen.h"
#include "screen/paths.h"
#include "platform/bios/bios.h"
#include "ui_log.h"

#include <string>

std::vector<std::string> UiLog;

namespace {
// The key the user pressed, or Esc when none was pushed (a headless test never waits).
std::uint8_t NextKey() {
    if (!BiosKeyPressed()) return 27;
    return ReadKeyCode();
}
}  // namespace

__attribute__((weak)) ScreenRect RepaintRect;
__attribute__((weak)) bool DialogShown = false;
__attribute__((weak)) ScreenRect DialogRect;

__attribute__((weak)) void DrawStatusLine() {}
__attribute__((weak)) void ShowMessage(std::string_view text) {
    UiLog.push_back("message: " + std::string(text));
    NextKey();
    DialogShown = true;
}
__attribute__((weak)) bool AskYesNo(std::int16_t iconNumber, std::string_view question) {
    UiLog.push_back("ask: " + std::string(question));
    DialogShown = true;
    return NextKey() == 13;
}
__attribute__((weak)) void ShowFileError(std::int16_t code, bool close) {
    UiLog.push_back("file error: " + std::to_string(code));
    NextKey();
    if (close) DialogShown = false;
}
__attribute__((weak)) void ReportMacroError(int code) {
    UiLog.push_back("macro error: " + std::to_string(code));
    NextKey();
    NextKey();
}
__attribute__((weak)) void EndDialog() { DialogShown = false; }
__attribute__((weak)) bool AskText(std::string_view prompt, PString<80>& text) {
    UiLog.push_back("text: " + std::string(prompt));
    text.clear();
    for (;;) {
        std::uint8_t k = NextKey();
        if (k == 13) return true;
        if (k == 27) return false;
        text += static_cast<char>(k);
    }
}
__attribute__((weak)) void SetHelpTopic(std::string_view) {}
__attribute__((weak)) void RepaintWorkArea(int, int, int, int) {}

// Referenced by the event reader; not reached by these tests.
__attribute__((weak)) bool DialogHasList = false;
__attribute__((weak)) void DrawDialog(std::string_view, bool) {}
__attribute__((weak)) void ScreenSaver() {}
