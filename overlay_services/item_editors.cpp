// The item editors: one dialog per kind of item with every field that kind uses, a row of icons
// from the icon file to choose from (scrolled with PGUP and PGDN), and the checks that keep a
// refused edit from changing anything. The accepted result goes into the item through UpdateItem.
#include "overlay_services/services.h"

#include "menu/editing.h"
#include "overlay_services/icon_tools.h"
#include "overlay_services/installed_programs.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/text_entry.h"
#include "menu/icons.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ovl {

namespace {

// Where a form went wrong, so that the dialog can put the focus there.
enum FormField { FieldNone, FieldTitle, FieldTarget, FieldCommand, FieldSpeedKey, FieldPassword, FieldPage };

std::string_view KindName(std::uint8_t kind) {
    switch (kind) {
        case KindSoftware: return "Software Icon";
        case KindPage: return "Page Icon";
        case KindMacro: return "Macro Icon";
        case KindDialer: return "Dialer Icon";
        default: return "Icon";
    }
}

char UpperKey(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text, " ")); }

// The first icon of the row of cells that shows icon k.
int RowStart(int k) { return k >= 0 ? k / IconCellsPerRow * IconCellsPerRow : 0; }

// The control numbers of the editor dialog as it was built last.
struct EditorControls {
    int title = 0, target = 0, command = 0, speedKey = 0, password = 0, page = 0;
    int runPassword = 0, editProtected = 0, pause = 0;
    int fast = 0, realTime = 0, slow = 0;
    int previous = 0, next = 0, ok = 0, cancel = 0;
    int record = 0;     // a Macro item's "Record": accept, and record the macro file from the menu
    int iconTools = 0;  // the chosen icon's import, export and editor
    int iconLine = 0;
};

// One text row: its label, and its field under it.
int AddTextRow(int& row, std::string_view label, const PString<80>& text) {
    // A label of no height stands on the top edge of its row, clear of the field's frame below.
    AddControl({.Kind = Label, .Col = 2, .Row = row, .Text = label});
    int field = AddControl(
        {.Kind = EditField, .Style = AnyText, .Col = 2, .Row = row + 1, .Cols = 72, .Rows = 2, .Text = text});
    row += 4;
    return field;
}

// Builds the editor for a kind of item from the form; the icon cells start at firstIcon. The
// focus goes to the control numbered focus, or to the title field for 0. A compact editor (for
// screens of 200 lines) has no heading, shorter check-box texts beside the speed key, and no line
// above the icons.
EditorControls BuildEditor(std::uint8_t kind, const ItemForm& form, int firstIcon, std::uint8_t focus, bool compact) {
    EditorControls c;
    BeginDialog(focus, ItemEditorCols, ItemEditorRows(kind, compact));
    int row = 1;
    if (!compact) {
        AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = KindName(kind)});
        row = 4;
    }
    const std::string titleLabel = compact ? std::string(KindName(kind)) + " - Title:" : std::string("Title:");
    c.title = AddTextRow(row, titleLabel, form.Title);
    if (kind == KindSoftware) {
        c.command = AddTextRow(row, "Command:", form.Command);
        c.target = AddTextRow(row, "Working directory:", form.Target);
    } else if (kind == KindMacro) {
        c.target = AddTextRow(row, "Macro file:", form.Target);
    } else if (kind == KindDialer) {
        c.target = AddTextRow(row, "Number or text to dial:", form.Target);
    }
    AddControl({.Kind = Label, .Col = 2, .Row = row, .Text = "Speed key:"});
    c.speedKey = AddControl(
        {.Kind = EditField, .Style = NameText, .Col = 2, .Row = row + 1, .Cols = 3, .Rows = 2, .Text = form.SpeedKey});
    AddControl({.Kind = Label, .Col = 14, .Row = row, .Text = "Password:"});
    c.password = AddControl({.Kind = EditField,
                             .Style = PasswordText,
                             .Col = 14,
                             .Row = row + 1,
                             .Cols = 14,
                             .Rows = 2,
                             .Text = form.Password});
    if (kind == KindPage) {
        AddControl({.Kind = Label, .Col = 32, .Row = row, .Text = "Go to page (1 to 50):"});
        c.page = AddControl({.Kind = EditField,
                             .Style = NumberText,
                             .Col = 32,
                             .Row = row + 1,
                             .Cols = 6,
                             .Rows = 2,
                             .Text = form.TargetPage});
    } else if (kind == KindMacro) {
        AddControl({.Kind = Label, .Col = 32, .Row = row, .Text = "Playback:"});
        c.fast = AddControl({.Kind = GroupButtonA,
                             .Col = 32,
                             .Row = row + 1,
                             .Cols = 11,
                             .Rows = 2,
                             .Text = "Fast",
                             .State = form.MacroSpeed == 0,
                             .HotKey = KeyAltF,
                             .HotLetter = 'F'});
        c.realTime = AddControl({.Kind = GroupButtonA,
                                 .Col = 44,
                                 .Row = row + 1,
                                 .Cols = 11,
                                 .Rows = 2,
                                 .Text = "Real time",
                                 .State = form.MacroSpeed == 1,
                                 .HotKey = KeyAltT,
                                 .HotLetter = 't'});
        c.slow = AddControl({.Kind = GroupButtonA,
                             .Col = 56,
                             .Row = row + 1,
                             .Cols = 11,
                             .Rows = 2,
                             .Text = "Slow",
                             .State = form.MacroSpeed == 2,
                             .HotKey = KeyAltS,
                             .HotLetter = 'S'});
    }
    // The check boxes: a row of their own, or in a compact editor beside the speed key where
    // that row has room.
    const bool beside = compact && kind != KindMacro;
    int boxRow = beside ? row + 1 : row + 4;
    int col = beside ? (kind == KindPage ? 42 : 30) : 2;
    const int step = beside ? 14 : 24;
    if (kind != KindPage) {
        c.runPassword = AddControl({.Kind = CheckBox,
                                    .Col = col,
                                    .Row = boxRow,
                                    .Cols = step,
                                    .Rows = 2,
                                    .Text = compact ? "Ask to Run" : "Ask password to Run",
                                    .State = form.PasswordOnRun,
                                    .HotKey = KeyAltR,
                                    .HotLetter = 'R'});
        col += step;
    }
    c.editProtected = AddControl({.Kind = CheckBox,
                                  .Col = col,
                                  .Row = boxRow,
                                  .Cols = step,
                                  .Rows = 2,
                                  .Text = compact ? "No Editing" : "Protect from Editing",
                                  .State = form.EditProtected,
                                  .HotKey = KeyAltE,
                                  .HotLetter = 'E'});
    col += step;
    if (kind == KindSoftware)
        c.pause = AddControl({.Kind = CheckBox,
                              .Col = col,
                              .Row = boxRow,
                              .Cols = step,
                              .Rows = 2,
                              .Text = compact ? "Pause" : "Pause after program",
                              .State = form.Pause,
                              .HotKey = KeyAltP,
                              .HotLetter = 'P'});
    row = beside ? row + 4 : row + 7;
    if (!compact) {
        int last = static_cast<int>(IconCount) - 1;
        std::string shown = IconCount > 0 ? "Icon (ALT+I):  icons " + std::to_string(firstIcon) + " to " +
                                                std::to_string(std::min(firstIcon + IconCellsPerRow - 1, last)) +
                                                " of 0 to " + std::to_string(last)
                                          : std::string("Icon: the icon file is not open");
        c.iconLine = AddControl({.Kind = Label, .Col = 2, .Row = row, .Rows = 1, .Text = shown, .HotLetter = 'I'});
        row += 1;
    }
    c.previous = AddControl({.Kind = PushButton,
                             .Data = 15,
                             .Col = 2,
                             .Row = row + 1,
                             .Cols = 6,
                             .Rows = 2,
                             .Text = "PGUP",
                             .HotKey = KeyPgUp});
    for (int i = 0; i < IconCellsPerRow; ++i) {
        int k = firstIcon + i;
        bool exists = k >= 0 && k < IconCount;
        AddControl({.Kind = IconChoice,
                    .Data = static_cast<std::int16_t>(exists ? k : -1),
                    .Col = 9 + 6 * i,
                    .Row = row,
                    .Cols = 6,
                    .Rows = 5,
                    .State = exists && k == form.Icon,
                    .HotKey = KeyAltI});
    }
    c.next = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = 70,
                         .Row = row + 1,
                         .Cols = 6,
                         .Rows = 2,
                         .Text = "PGDN",
                         .HotKey = KeyPgDn});
    row += compact ? 5 : 6;
    // The buttons, centred in a row: Ok, Record (Macro items), Icon..., Cancel.
    const int buttons = kind == KindMacro ? 4 : 3;
    int bcol = ItemEditorCols / 2 - (12 * buttons - 1) / 2;
    c.ok = AddControl({.Kind = PushButton,
                       .Option = 2,
                       .Data = 15,
                       .Col = bcol,
                       .Row = row,
                       .Cols = 11,
                       .Rows = 2,
                       .Text = "ENTER=Ok",
                       .HotKey = KeyEnter});
    bcol += 12;
    if (kind == KindMacro) {
        c.record = AddControl({.Kind = PushButton,
                               .Data = 15,
                               .Col = bcol,
                               .Row = row,
                               .Cols = 11,
                               .Rows = 2,
                               .Text = "Record",
                               .HotKey = KeyAltC,
                               .HotLetter = 'c'});
        bcol += 12;
    }
    c.iconTools = AddControl({.Kind = PushButton,
                              .Data = 15,
                              .Col = bcol,
                              .Row = row,
                              .Cols = 11,
                              .Rows = 2,
                              .Text = "Icon...",
                              .HotKey = KeyAltO,
                              .HotLetter = 'o'});
    bcol += 12;
    c.cancel = AddControl({.Kind = PushButton,
                           .Option = 1,
                           .Data = 15,
                           .Col = bcol,
                           .Row = row,
                           .Cols = 11,
                           .Rows = 2,
                           .Text = "ESC=Cancel",
                           .HotKey = KeyEsc});
    if (focus == 0) FocusField = static_cast<std::uint8_t>(c.title);
    return c;
}

// Takes back what the user has typed and chosen into the form.
void ReadEditor(const EditorControls& c, ItemForm& form) {
    form.Title = Controls[c.title].Text;
    if (c.target) form.Target = Controls[c.target].Text;
    if (c.command) form.Command = Controls[c.command].Text;
    form.SpeedKey = Controls[c.speedKey].Text;
    form.Password = Controls[c.password].Text;
    if (c.page) form.TargetPage = Controls[c.page].Text;
    if (c.fast) {
        int chosen = SelectedOfKind(GroupButtonA);
        form.MacroSpeed = chosen == c.slow ? 2 : chosen == c.realTime ? 1 : 0;
    }
    if (c.runPassword) form.PasswordOnRun = Controls[c.runPassword].State != 0;
    form.EditProtected = Controls[c.editProtected].State != 0;
    if (c.pause) form.Pause = Controls[c.pause].State != 0;
    if (int cell = SelectedOfKind(IconChoice); cell > 0) form.Icon = Controls[cell].Data;
}

int FieldControl(const EditorControls& c, FormField field) {
    switch (field) {
        case FieldTitle: return c.title;
        case FieldTarget: return c.target;
        case FieldCommand: return c.command;
        case FieldSpeedKey: return c.speedKey;
        case FieldPassword: return c.password;
        case FieldPage: return c.page;
        default: return c.title;
    }
}

FormField LastProblemField = FieldNone;

// Whether the macro file may be recorded: a name the recording can create, and the user's yes
// before a macro already recorded there is replaced. Fills in a fresh name when there is none.
bool ReadyToRecord(ItemForm& form) {
    if (Trimmed(form.Target.View()).empty()) form.Target = FreshMacroFileName();
    const std::string name = Trimmed(form.Target.View());
    if (ContainsBrackets(name)) {
        ShowMessage("A macro file named with [ ] variables cannot be recorded.");
        return false;
    }
    DosHandle h = -1;
    std::int64_t size = 0;
    if (DosOpen(name, DosOpenMode::Read, h) != DosOk) return true;
    DosFileSize(h, size);
    DosClose(h);
    return size == 0 || AskYesNo(-1, "Record over the macro in " + name + "?");
}

// The editor dialog of all four kinds.
bool RunItemEditor(MenuItem*& item, std::uint8_t isNew) {
    if (!item) return false;
    const std::uint8_t kind = item->Kind;
    if (kind != KindSoftware && kind != KindPage && kind != KindMacro && kind != KindDialer) return false;
    ItemForm form = FormOfItem(*item);
    int firstIcon = RowStart(form.Icon < IconCount ? form.Icon : 0);
    std::uint8_t focus = 0;  // the title field
    const bool compact = ItemEditorRows(kind, false) * CharHeight + 16 > MaxY + 1;
    bool full = true;
    bool accepted = false;
    bool record = false;
    for (;;) {
        EditorControls c = BuildEditor(kind, form, firstIcon, focus, compact);
        // A label is written over what is there: the line of the icons shown is cleared before
        // it is written again for other icons.
        if (!full && c.iconLine) {
            const ScreenRect r = ControlRect(c.iconLine);
            MouseHide();
            SetFillColor(SchemeColor(ClrDialogInterior));
            Bar(r.x - 1, r.y - 1, DialogRect.x + DialogRect.width - 2 * CharWidth, r.y + r.height + 2);
            MouseShow();
        }
        int result = RunDialog("TAB=Next field  PGUP PGDN=More icons  ENTER=Ok  ESC=Cancel", full);
        full = false;
        focus = FocusField ? FocusField : focus;
        ReadEditor(c, form);
        if (result == c.previous || result == c.next) {
            int start = firstIcon + (result == c.next ? IconCellsPerRow : -IconCellsPerRow);
            if (start >= 0 && start < IconCount)
                firstIcon = start;
            else
                AttentionBeep();
            continue;
        }
        if (result == c.iconTools) {
            // The icon dialogs take the screen; the editor is drawn again with the icon chosen.
            if (IconToolsCommand(form.Icon, item)) firstIcon = RowStart(form.Icon);
            full = true;
            continue;
        }
        if (c.record && result == c.record) {
            full = true;  // a question box may have covered the editor
            if (!ReadyToRecord(form)) continue;
        } else if (result != c.ok) {
            break;  // ESC=Cancel
        }
        std::string problem = ItemFormProblem(kind, form, item, CurrentPage, isNew != 0);
        if (problem.empty()) {
            accepted = true;
            record = c.record && result == c.record;
            break;
        }
        ShowMessage(problem);
        focus = static_cast<std::uint8_t>(FieldControl(c, LastProblemField));
        full = true;
    }
    if (accepted) ApplyItemForm(*item, form, isNew != 0);
    EndDialog();
    // Armed: the recording starts when the command that edits the item is over (see RunCommand).
    if (record) StartRecording(item->Target.View(), true);
    return accepted;
}

}  // namespace

int ItemEditorRows(std::uint8_t kind, bool compact) {
    int textRows = kind == KindSoftware ? 3 : kind == KindPage ? 1 : 2;
    // Texts from row 4 (1 compact), the speed key's row, the check boxes (beside the key when
    // compact), the icons with their line above (none compact), the buttons.
    if (!compact) return 4 + 4 * textRows + 4 + 3 + 1 + 6 + 2 + 1;
    return 1 + 4 * textRows + (kind == KindMacro ? 7 : 4) + 5 + 2;
}

PathString FreshMacroFileName() {
    const PathString dir = GetMenuDirectory();
    for (int n = 1; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "MACRO%03d.MAC", n);
        PathString path = JoinPath(dir.View(), name);
        if (!DosFileExists(path.View())) return path;
    }
    return JoinPath(dir.View(), "MACRO999.MAC");
}

ItemForm FormOfItem(const MenuItem& item) {
    ItemForm form;
    form.Title = item.Title;
    form.Target = item.Target;
    form.Command = item.Command;
    if (item.SpeedKey != 0) form.SpeedKey = std::string(1, item.SpeedKey);
    form.Password = std::string(item.Password.size(), PasswordPlaceholder);
    form.PasswordOnRun = item.PasswordOnRun != 0;
    form.EditProtected = item.EditProtected != 0;
    form.Pause = item.Kind == KindSoftware && item.Option == 1;
    form.MacroSpeed = item.Kind == KindMacro && item.Option >= 0 && item.Option <= 2 ? item.Option : 0;
    form.TargetPage = item.Kind == KindPage && item.Option != 0 ? std::to_string(item.Option) : std::string();
    form.Icon = item.IconNumber;
    return form;
}

bool PasswordFromField(std::string_view field, const PString<12>& old, PString<12>& coded) {
    if (field == std::string(old.size(), PasswordPlaceholder)) {
        coded = old;  // untouched: the password stays as it was
        return true;
    }
    if (field.find(PasswordPlaceholder) != std::string_view::npos) return false;
    coded = EncodePassword(field, true);
    return true;
}

int TargetPageOfField(std::string_view text) {
    std::string s = Trimmed(text);
    if (s.empty() || s.size() > 2) return 0;
    for (char c : s)
        if (c < '0' || c > '9') return 0;
    int page = std::atoi(s.c_str());
    return page >= 1 && page <= PageCount ? page : 0;
}

std::string ItemFormProblem(std::uint8_t kind, const ItemForm& form, const MenuItem* self, int page, bool isNew) {
    LastProblemField = FieldNone;
    auto problem = [](FormField field, std::string_view text) {
        LastProblemField = field;
        return std::string(text);
    };
    if (Trimmed(form.Title.View()).empty()) return problem(FieldTitle, "Please give the item a title.");
    std::string key = Trimmed(form.SpeedKey.View());
    if (key.empty()) return problem(FieldSpeedKey, "Please give the item a speed key.");
    char k = UpperKey(key[0]);
    if (key.size() != 1 || SpeedKeyAlphabet.find(k) == std::string_view::npos)
        return problem(FieldSpeedKey, "A speed key is a letter, a digit or a symbol.");
    if (page >= 1 && page <= PageCount && !(isNew && FreeSpeedKey(page) == 0))
        for (const MenuItem* other = PageItems[page]; other; other = other->Next)
            if (other != self && UpperKey(other->SpeedKey) == k)
                return problem(FieldSpeedKey, "An item with that SPEED KEY already exists on this page!");
    PString<12> coded;
    if (!PasswordFromField(form.Password.View(), self ? self->Password : PString<12>(), coded))
        return problem(FieldPassword, "To change the password, clear it with CTRL+END first.");
    if (kind == KindSoftware) {
        // An item keeps so many characters of each text; a Linux path cut there would name some
        // other file or directory, so it is refused rather than kept short.
        auto tooLong = [](std::string_view text, std::size_t room) {
            std::string s = Trimmed(text);
            return IsHostPath(s.substr(0, s.find(' '))) && s.size() > room;
        };
        if (tooLong(form.Command.View(), decltype(MenuItem::Command)::Capacity))
            return problem(FieldCommand, "The command is too long for a Linux path: 70 characters at most.");
        if (tooLong(form.Target.View(), decltype(MenuItem::Target)::Capacity))
            return problem(FieldTarget, "The directory is too long for a Linux path: 70 characters at most.");
    }
    if (kind == KindPage && TargetPageOfField(form.TargetPage.View()) == 0)
        return problem(FieldPage, "The target page must be a number from 1 to 50.");
    if (IconCount > 0 && (form.Icon < 0 || form.Icon >= IconCount))
        return problem(FieldNone, "Please choose one of the icons shown.");
    return {};
}

void ApplyItemForm(MenuItem& item, const ItemForm& form, bool isNew) {
    PString<12> coded = item.Password;
    PasswordFromField(form.Password.View(), item.Password, coded);
    std::string key = Trimmed(form.SpeedKey.View());
    // Typed keys reach items as upper-case letters, so the key is kept in that form.
    char speedKey = key.empty() ? item.SpeedKey : UpperKey(key[0]);
    std::uint8_t option = 0;
    std::string command(item.Command.View());
    switch (item.Kind) {
        case KindSoftware:
            option = form.Pause ? 1 : 0;
            command = Trimmed(form.Command.View());
            break;
        case KindPage: option = static_cast<std::uint8_t>(TargetPageOfField(form.TargetPage.View())); break;
        case KindMacro: option = static_cast<std::uint8_t>(form.MacroSpeed); break;
        default: break;
    }
    std::string target = item.Kind == KindPage ? std::string(item.Target.View()) : Trimmed(form.Target.View());
    item.IconNumber = static_cast<std::int16_t>(form.Icon);
    item.Password = coded;
    if (item.Kind != KindPage) item.PasswordOnRun = form.PasswordOnRun ? 1 : 0;
    item.EditProtected = form.EditProtected ? 1 : 0;
    UpdateItem(item, option, speedKey, Trimmed(form.Title.View()), target, command, isNew ? 0 : item.Visible);
}

bool EditSoftwareItem(MenuItem*& item, std::uint8_t isNew) {
    if (isNew != NewFromInstalledProgram || !item) return RunItemEditor(item, isNew);
    std::string batch;
    if (!FillFromInstalledProgram(*item, batch)) return false;
    if (RunItemEditor(item, 1)) return true;
    if (!batch.empty()) DosDelete(batch);
    return false;
}
bool EditPageItem(MenuItem*& item, std::uint8_t isNew) {
    // The resident program asks no protection before editing a Page item; without this check an
    // edit-protected Page item could have its protection switched off and then be moved or deleted.
    if (item && !isNew && !CheckAccess("Item is protected", item->EditProtected, item->Password, 0, 1)) return false;
    return RunItemEditor(item, isNew);
}
bool EditMacroItem(MenuItem*& item, std::uint8_t isNew) { return RunItemEditor(item, isNew); }
bool EditDialerItem(MenuItem*& item, std::uint8_t isNew) { return RunItemEditor(item, isNew); }

}  // namespace ovl
