// Choosing an item of the current page for Edit, Copy, Move and Delete: the user types its speed
// key or clicks it; Esc cancels.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"

namespace ovl {

bool ChooseItem(MenuItem*& item, std::string_view prompt, std::string_view hint) {
    item = nullptr;
    ShowHint(std::string("\x10 ") + std::string(prompt), false);
    ShowHint(hint, true);
    bool chosen = false;
    for (;;) {
        std::uint8_t target = 0;
        std::uint8_t kind = ReadInputEvent(false, target);
        if (kind == EvKey) {
            std::uint8_t k = KeyCode;
            if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
            if (k == KeyEsc) break;
            if (k == KeyF1) {
                ShowHelp(HelpTopic.View());
                ShowHint(std::string("\x10 ") + std::string(prompt), false);
                ShowHint(hint, true);
                continue;
            }
            MenuItem* found = nullptr;
            if (SpeedKeyAlphabet.find(static_cast<char>(k)) != std::string_view::npos)
                found = FindItemBySpeedKey(static_cast<char>(k));
            if (found) {
                item = found;
                chosen = true;
                break;
            }
            AttentionBeep();
        } else if (kind == EvLeftPress || kind == EvRightPress) {
            MenuItem* found = nullptr;
            if (MouseInWorkArea() && ItemAtMouse(found)) {
                item = found;
                chosen = true;
                break;
            }
            AttentionBeep();
        } else if (kind == EvCommand) {
            AttentionBeep();  // the bar shows the question; its buttons are not there to press
        }
    }
    ClearHints();
    return chosen;
}

}  // namespace ovl
