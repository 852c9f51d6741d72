#include "dialogs/help.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

HelpListHooks HelpLists;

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
    std::uint8_t slot = 0;
    if (HelpLists.Open) {
        slot = HelpLists.Open(JoinPath(ProgramDirectory, "ZK.HLP"), key, WorkArea.x - 1, WorkArea.y - 1,
                              WorkArea.width + 2, WorkArea.height + 2);
    } else {
        // Without the list box engine the window can only say so; it closes as usual.
        MouseHide();
        SetColor(SchemeColor(ClrHelpText));
        OutTextCentered(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, "Help is not available.");
        MouseShow();
    }
    if (slot > 0 || !HelpLists.Open) {
        std::uint8_t target = 0;
        for (;;) {
            const std::uint8_t kind = ReadInputEvent(false, target);
            if ((kind == EvKey && (KeyCode == KeyEsc || KeyCode == KeyAltD)) || (kind == EvCommand && target == 1))
                break;
        }
        DrawCommand(1, true);
        Delay(50);
        if (slot > 0 && HelpLists.Close) HelpLists.Close(slot);
    }
    BuildCommandBar(savedMode, savedTitle);
    BarMessage = savedBar;
    StatusMessage = savedStatus;
    RepaintScreen();
    AnimateImplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, true);
}
