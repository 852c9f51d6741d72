// The list box engine plugged into the modules that reach it through hooks: the event reader's
// list box step, the list fields of dialogs and the help window.
#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/settings.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"

namespace {

int ActiveSlot() { return ActiveListBox; }

// A dialog's list field: the kind of list follows the field's style (0 files, 1 plain, 2 text
// file, 3 directories); a file field searching the whole drive (Data 1) becomes a search list.
std::uint8_t OpenListField(const DialogControl& c, int x, int y, int w, int h) {
    std::uint8_t kind = DirectoryList;
    PathString path, mask;
    std::uint8_t entries = 0;
    switch (c.Style) {
        case 0: {
            if (c.Text.empty()) {
                PathString current;
                DosGetCurDir(0, current);
                path = current.View().substr(0, 3);
            } else {
                SplitPath(c.Text, path, mask);
            }
            if (c.Data == 1)
                kind = SearchList;
            else if (!mask.empty())
                kind = FileList;
            else
                kind = ProgramList;
            break;
        }
        case 1:
            kind = PlainList;
            entries = static_cast<std::uint8_t>(c.Data & 0xFF);
            break;
        case 2:
            kind = TextViewer;
            path = c.Text;
            break;
        default:
            kind = DirectoryList;
            path = c.Text;
            break;
    }
    return OpenListBox(kind, SchemeColor(ClrListBoxInterior), SchemeColor(ClrListBoxText),
                       SchemeColor(ClrListBoxScrollBar), SchemeColor(ClrListBoxTitleBar),
                       SchemeColor(ClrListBoxTitleText), entries, path, mask, x, y, w, h,
                       c.Kind == ListFieldWithNew, c.Kind == ListFieldMulti);
}

bool ActiveIsTextViewer() { return ListBoxOpen(ActiveListBox) && ListBoxes[ActiveListBox].kind == TextViewer; }

std::uint8_t OpenHelpList(std::string_view helpFile, std::string_view topic, int x, int y, int w, int h) {
    return OpenListBox(HelpList, SchemeColor(ClrHelpBackground), SchemeColor(ClrHelpText),
                       SchemeColor(ClrHelpScrollBar), 0, 0, 0, helpFile, topic, x, y, w, h, false, false);
}

void CloseHelpList(std::uint8_t slot) { CloseListBox(slot); }

}  // namespace

void InstallListBoxHooks() {
    ListBoxEvents.ActiveSlot = ActiveSlot;
    ListBoxEvents.HandleEvent = HandleListBoxEvent;
    ListBoxEvents.Scroll = ScrollListBox;
    ListFields.Open = OpenListField;
    ListFields.Draw = DrawListBox;
    ListFields.ActiveIsTextViewer = ActiveIsTextViewer;
    HelpLists.Open = OpenHelpList;
    HelpLists.Close = CloseHelpList;
}
