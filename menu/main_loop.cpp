#include "menu/main_loop.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/work_area.h"
#include "menu/launch.h"
#include "menu/overlay.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"

namespace {
bool ValidPage(int page) { return page >= 1 && page <= PageCount; }
}  // namespace

void GoToPage(int page, bool stepwise) {
    if (ValidPage(page)) {
        if (stepwise) {
            int shown = ResolvePage(page, CurrentPage);
            if (shown != CurrentPage && ValidPage(shown)) ShowPage(shown, true);
        } else if (PagePasswords[page] == PagePasswords[CurrentPage] ||
                   CheckAccess("Page is protected", 1, PagePasswords[page], 0, 0)) {
            ShowPage(page, true);
        }
    }
    if (DialogShown) EndDialog();
    ClearHints();
}

void SetBarMode(std::uint8_t mode) {
    BuildCommandBar(mode, "");
    AnimateExplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
    RepaintScreen();
}

void ConfirmDosShell() {
    SetHelpTopic("DOS");
    if ((!MenuPassword.empty() && ProtectDos == 1) || !Settings.ConfirmActions)
        StartDosShell();
    else if (AskYesNo(-1, "Temporarily leave the menu and go to DOS?"))
        StartDosShell();
    else
        EndDialog();
}

void ConfirmQuit() {
    SetHelpTopic("EXIT");
    if ((!MenuPassword.empty() && ProtectQuit == 1) || !Settings.ConfirmActions)
        QuitMenu();
    else if (AskYesNo(-1, "Do you really want to Quit?"))
        QuitMenu();
    else
        EndDialog();
}
