// F3: find as you type. The find line is the dialogs' ordinary text entry; the list under it is
// drawn here, a row per item with its icon, its title and its page, and is narrowed after every
// key that changes the line. Enter (or a click on a row) starts the chosen item.
#include "overlay_services/find_items.h"

#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/help.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "menu/icons.h"
#include "menu/launch.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/common/cp437.h"
#include "platform/common/key_codes.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"

#include <algorithm>
#include <array>

namespace ovl {

std::string FoldForFind(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(Cp437Upper(static_cast<unsigned char>(c)));  // also ü and Ü
    return out;
}

namespace {

bool WordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

// 0: a word of the text starts with the wanted text; 1: the text holds it inside a word; 2: not at all.
int HowFound(const std::string& text, const std::string& wanted) {
    int best = 2;
    for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
        if (at == 0 || !WordByte(text[at - 1])) return 0;
        best = 1;
    }
    return best;
}

}  // namespace

void ItemFinder::Collect(int fromPage) {
    entries_.clear();
    if (fromPage < 1 || fromPage > PageCount) return;
    for (int page = 1; page <= PageCount; ++page) {
        // A page behind another password is not searched: its items would show what it guards.
        if (PagePasswords[page] != PagePasswords[fromPage]) continue;
        const std::string pageTitle = FoldForFind(PageTitles[page].View());
        for (MenuItem* item = PageItems[page]; item; item = item->Next) {
            Entry e;
            e.Where = {page, item};
            e.Title = FoldForFind(item->Title.View());
            if (item->Kind == KindSoftware) e.Others = FoldForFind(item->Command.View());
            e.Others += ' ';
            e.Others += pageTitle;
            entries_.push_back(std::move(e));
        }
    }
}

void ItemFinder::Match(std::string_view text, std::vector<Found>& out) const {
    out.clear();
    const std::string wanted = FoldForFind(text);
    if (wanted.empty()) {
        for (const Entry& e : entries_) out.push_back(e.Where);
        return;
    }
    // The words typed, for the last group: every one of them somewhere, in any order.
    std::vector<std::string> words;
    for (std::size_t at = 0; at < wanted.size();) {
        const std::size_t end = std::min(wanted.find(' ', at), wanted.size());
        if (end > at) words.push_back(wanted.substr(at, end - at));
        at = end + 1;
    }
    // Five groups, each kept in collection order.
    std::array<std::vector<Found>, 5> groups;
    for (const Entry& e : entries_) {
        const int title = HowFound(e.Title, wanted);
        const int others = title == 0 ? 2 : HowFound(e.Others, wanted);
        int group;
        if (title == 0)
            group = 0;
        else if (others == 0)
            group = 1;
        else if (title == 1)
            group = 2;
        else if (others == 1)
            group = 3;
        else if (words.size() > 1 && std::all_of(words.begin(), words.end(), [&e](const std::string& w) {
                     return e.Title.find(w) != std::string::npos || e.Others.find(w) != std::string::npos;
                 }))
            group = 4;
        else
            continue;
        groups[static_cast<std::size_t>(group)].push_back(e.Where);
    }
    for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
}

namespace {

constexpr std::uint8_t FindStart = 200;  // DialogResult: start the chosen item
constexpr int RowHeight = 36;            // an icon of 32 rows and a pixel above and below it
constexpr std::string_view FindStatus = "Type letters of its name  UP/DOWN=Choose  ENTER=Start  ESC=Close";

struct FindState {
    ItemFinder Finder;
    std::vector<ItemFinder::Found> Found;
    int Chosen = 0;
    int Top = 0;
    int Rows = 1;
    int Field = 0;
    ScreenRect Area;
};
FindState* Active = nullptr;

void DrawResults() {
    FindState& s = *Active;
    const ScreenRect& a = s.Area;
    MouseHide();
    // How many there are, at the right of the title line, so that one row shown does not hide the rest.
    {
        const std::string count = std::to_string(s.Found.size()) + (s.Found.size() == 1 ? " item" : " items");
        const ScreenRect title = ControlRect(1);  // the label's line
        const int right = a.x + a.width, y = title.y + title.height / 2;
        SetFillColor(SchemeColor(ClrDialogInterior));
        Bar(right - 12 * CharWidth, y - CharHeight / 2, right - 1, y + CharHeight / 2);
        SetColor(SchemeColor(ClrDialogText));
        SetTextJustify(RightText, CenterText);
        OutTextView(right - 1, y, count);
        SetTextJustify(LeftText, CenterText);
    }
    SetViewPort(a.x, a.y, a.x + a.width - 1, a.y + a.height - 1, ClipOn);
    SetFillColor(SchemeColor(ClrListBoxInterior));
    Bar(0, 0, a.width - 1, a.height - 1);
    SetTextJustify(LeftText, CenterText);
    const int count = static_cast<int>(s.Found.size());
    if (count == 0) {
        SetColor(SchemeColor(ClrListBoxText));
        OutTextView(CharWidth, RowHeight / 2, "No item has that text.");
    }
    for (int row = 0; row < s.Rows && s.Top + row < count; ++row) {
        const int i = s.Top + row;
        const ItemFinder::Found& f = s.Found[static_cast<std::size_t>(i)];
        const int y = row * RowHeight;
        const bool chosen = i == s.Chosen;
        if (chosen) {
            SetFillStyle(SolidFill, Black);
            Bar(0, y, a.width - 1, y + RowHeight - 1);
        }
        DrawIcon(f.Item->IconNumber, 4, y + 2, true);
        SetColor(chosen ? static_cast<int>(White) : static_cast<int>(SchemeColor(ClrListBoxText)));
        OutTextView(44, y + RowHeight / 2 - CharHeight / 2 - 1, f.Item->Title.View());
        const std::string where = "page " + std::to_string(f.Page) + ": " + PageTitles[f.Page].Str();
        UseSmallFont();
        SetTextJustify(LeftText, CenterText);
        OutTextXY(44, y + RowHeight / 2 + CharHeight / 2 + 3, where.c_str());
        UseDefaultFont();
        SetTextJustify(LeftText, CenterText);
    }
    SetViewPort(0, 0, MaxX, MaxY, ClipOn);
    MouseShow();
}

void Choose(int index) {
    FindState& s = *Active;
    const int count = static_cast<int>(s.Found.size());
    if (count == 0) return;
    s.Chosen = std::clamp(index, 0, count - 1);
    if (s.Chosen < s.Top) s.Top = s.Chosen;
    if (s.Chosen >= s.Top + s.Rows) s.Top = s.Chosen - s.Rows + 1;
    DrawResults();
}

void LineChanged() {
    FindState& s = *Active;
    s.Finder.Match(Controls[s.Field].Text.View(), s.Found);
    s.Chosen = 0;
    s.Top = 0;
    DrawResults();
}

bool FindEvent(std::uint8_t kind) {
    FindState& s = *Active;
    if (kind == EvLeftPress) {
        const ScreenRect& a = s.Area;
        if (EventX < a.x || EventX >= a.x + a.width || EventY < a.y || EventY >= a.y + a.height) return false;
        const int index = s.Top + (EventY - a.y) / RowHeight;
        if (index < static_cast<int>(s.Found.size())) {
            Choose(index);
            DialogDone = true;
            DialogResult = FindStart;
        }
        return true;
    }
    if (kind != EvKey) return false;
    if (KeyIsText && KeyCode >= 128) return false;  // a typed letter of the code page's upper half
    switch (KeyCode) {
        case KeyUp: Choose(s.Chosen - 1); return true;
        case KeyDown: Choose(s.Chosen + 1); return true;
        case KeyPgUp: Choose(s.Chosen - s.Rows); return true;
        case KeyPgDn: Choose(s.Chosen + s.Rows); return true;
        case KeyEnter:
            if (s.Found.empty()) {
                AttentionBeep();
            } else {
                DialogDone = true;
                DialogResult = FindStart;
            }
            return true;
        case KeyEsc:
            DialogDone = true;
            DialogResult = 0;
            return true;
        case KeyF1:
            ShowHelp(HelpTopic);
            DrawDialog(DialogStatusText, true);
            DrawResults();
            return true;
        default: return false;
    }
}

}  // namespace

void F3Command() {
    SetHelpTopic("FIND");
    FindState state;
    state.Finder.Collect(CurrentPage);
    const int cols = std::min(WorkArea.width / CharWidth - 4, 72);
    const int rows = std::max(14, WorkArea.height / CharHeight - 2);
    BeginDialog(2, cols, rows);
    AddControl({.Kind = Label, .Style = 1, .Row = 1, .Rows = 1, .Text = "Find and start an item"});
    state.Field = AddControl({.Kind = EditField, .Style = AnyText, .Col = 2, .Row = 3, .Cols = cols - 4, .Rows = 2});
    const int panel = AddControl({.Kind = Panel, .Col = 2, .Row = 6, .Cols = cols - 4, .Rows = rows - 7});
    EntryEventFilter = FindEvent;
    EntryTextChanged = LineChanged;
    const ScreenRect box = ControlRect(panel);
    state.Area = box;
    state.Rows = std::max(1, box.height / RowHeight);
    Active = &state;
    state.Finder.Match("", state.Found);
    DialogDone = false;
    DialogResult = 0;
    DialogStatusText = FindStatus;
    DrawDialog(FindStatus, true);
    DrawResults();
    EditFormFields();
    Active = nullptr;
    const bool start = DialogResult == FindStart && !state.Found.empty();
    EndDialog();
    if (!start) return;
    const ItemFinder::Found chosen = state.Found[static_cast<std::size_t>(state.Chosen)];
    if (chosen.Page != CurrentPage) GoToPage(chosen.Page, false);
    if (CurrentPage != chosen.Page) return;
    // In MODIFY mode the item is shown and marked, for the commands that act on it.
    if (BarMode == BarMain)
        ActivateItem(chosen.Item);
    else
        HighlightItem(*chosen.Item);
}

}  // namespace ovl
