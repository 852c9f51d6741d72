/*
 * Borrows the work area, title and command bar for a help list box, runs its own input loop, then
 * puts everything back. The bar texts are globals that the help mode replaces, so they are saved
 * before any drawing and restored before the final repaint.
 */
#include "dialogs/help.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

void ShowHelp(std::string_view key) {
    const std::uint8_t savedMode = BarMode;
    const PString<255> savedTitle = TitleText, savedBar = BarMessage, savedStatus = StatusMessage;
    DialogShown = false;
    MouseHide();
    AnimateExplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
    DrawFrame(WorkArea.x - 1, WorkArea.y - 1, WorkArea.x + WorkArea.width + 1, WorkArea.y + WorkArea.height + 1,
              SchemeColor(ClrHelpBackground), Black);
    BuildCommandBar(BarBanner, "");
    DrawTitleBar();
    DrawCommandBar();
    ShowHint("Use PGUP, PGDN to view help, TAB, SHIFT+TAB and ENTER to view selection", true);
    MouseShow();
    // The box reaches one pixel past the WorkArea on each side, hence x - 1 with width + 2.
    const std::uint8_t slot =
        OpenListBox(HelpList, SchemeColor(ClrHelpBackground), SchemeColor(ClrHelpText), SchemeColor(ClrHelpScrollBar),
                    0, 0, 0, JoinPath(ProgramDirectory, "ZK.HLP"), key, WorkArea.x - 1, WorkArea.y - 1,
                    WorkArea.width + 2, WorkArea.height + 2, false, false);
    // With every list box in use there is nothing to show: the window closes at once.
    if (slot > 0) {
        std::uint8_t target = 0;
        for (;;) {
            const std::uint8_t kind = ReadInputEvent(false, target);
            // Command 1 is the bar's "Done"; other events just continue the loop.
            if ((kind == EvKey && (KeyCode == KeyEsc || KeyCode == KeyAltD)) || (kind == EvCommand && target == 1))
                break;
        }
        // Drawn for the keys too, so Esc and Alt+D give the same brief feedback as choosing the
        // command.
        DrawCommand(1, true);
        Delay(50);
        CloseListBox(slot);
    }
    // Also runs when no list box could be opened, as the bars have been replaced by then.
    BuildCommandBar(savedMode, savedTitle);
    BarMessage = savedBar;
    StatusMessage = savedStatus;
    RepaintScreen();
    AnimateImplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
}
