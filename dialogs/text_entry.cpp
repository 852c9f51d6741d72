/*
 * Lets the user edit the fields of the current dialog and returns when the dialog is done.
 * EditFormFields waits for an event with the caret drawn, erases it, offers the event to
 * EntryEventFilter, then sends keys to HandleFieldKey and presses and commands to
 * HandleDialogEvent. What stands in KeyCode afterwards decides whether the field is left and where
 * the focus goes. Caret and MaxLength describe the focused field alone and are set anew on every
 * entry into a field. An edit stores the new text in the control before calling RedrawFieldText,
 * which draws from the control.
 */
#include "dialogs/text_entry.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "menu/settings.h"
#include "platform/common/cp437.h"
#include "platform/display/display.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/paths.h"

#include <algorithm>
#include <string>

bool (*EntryEventFilter)(std::uint8_t kind) = nullptr;
void (*EntryTextChanged)() = nullptr;

namespace {

int Caret = 0;      // characters before the caret in the focused field
int MaxLength = 0;  // the focused field's limit

constexpr std::string_view NameSymbols = "@#$%&*()+{}[]:;<>?!/|\\\"^-_~.,=`'";

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

DialogControl& Focused() { return Controls[FocusField]; }

// The next (step +1) or previous (step -1) EditField from the focus, wrapping around the table.
int NeighbourField(int step) {
    // ControlCount steps visit each control once and end on the focus itself, so a lone field gets
    // itself back. With 5 controls, +1 from 5 gives 6, which wraps to 1.
    int i = FocusField;
    for (int n = 0; n < ControlCount; ++n) {
        i += step;
        if (i > ControlCount) i = 1;
        if (i < 1) i = ControlCount;
        if (Controls[i].Kind == EditField) return i;
    }
    return FocusField;
}

bool EndsInnerLoop(std::uint8_t code) {
    return code == KeyTab || code == KeyEnter || code == KeyShiftTab || code == KeyUp || code == KeyDown ||
           code == KeyFocusClick;
}

void InsertCharacter(DialogControl& f, std::string& text, std::uint8_t code);

// Applies KeyCode to the focused field, working on a copy of the text. Tab, Shift+Tab, Up and Down
// do nothing here but stay in KeyCode, by which EditFormFields then moves the focus.
void HandleFieldKey() {
    DialogControl& f = Focused();
    std::string text = f.Text.Str();
    const int length = static_cast<int>(text.size());
    const std::uint8_t code = KeyCode;
    if (KeyIsText && code >= 128) {  // a character of the code page's upper half, never a key
        InsertCharacter(f, text, code);
        return;
    }
    // Ctrl+V and Shift+Insert paste the clipboard at the caret (a middle click, the primary
    // selection).
    if (code == KeyCtrlV || (code == KeyIns && ShiftDown)) {
        // What both the field and the string can still hold: a limit of 50 with 48 characters
        // leaves 2. Zero or less makes PastedFieldText return nothing.
        const int room = std::min(MaxLength, static_cast<int>(PString<80>::Capacity)) - length;
        bool refused = false;
        const std::string pasted = PastedFieldText(DisplayPasteText(), f.Style, room, refused);
        // Beeps for left-out characters and for a full field; an empty clipboard with room left
        // stays silent, and so does text merely cut off at the limit.
        if (refused || (pasted.empty() && room <= 0)) AttentionBeep();
        if (pasted.empty()) return;
        text.insert(static_cast<std::size_t>(Caret), pasted);
        f.Text = text;
        RedrawFieldText(Caret + 1);
        Caret += static_cast<int>(pasted.size());
        return;
    }
    switch (code) {
        case KeyLeft:
            if (Caret > 0) --Caret;
            return;
        case KeyRight:
            if (Caret < length) ++Caret;
            return;
        case KeyHome: Caret = 0; return;
        case KeyEnd: Caret = length; return;
        case KeyDel:
            if (Caret < length) {
                text.erase(static_cast<std::size_t>(Caret), 1);
                f.Text = text;
                RedrawFieldText(Caret + 1);
            }
            return;
        case KeyBackspace:
            if (Caret > 0) {
                --Caret;
                text.erase(static_cast<std::size_t>(Caret), 1);
                f.Text = text;
                RedrawFieldText(Caret + 1);
            }
            return;
        case KeyCtrlEnd:
            f.Text.clear();
            Caret = 0;
            RedrawFieldText(1);
            return;
        // Arriving as a key it is cancelled, or EditFormFields would take it for a click and focus
        // the control numbered DialogResult.
        case KeyFocusClick: KeyCode = 0; return;
        case KeyTab:
        case KeyShiftTab:
        case KeyUp:
        case KeyDown: return;
        default: break;
    }
    // Must be caught before InsertCharacter, because an AnyText field would accept codes such as
    // Enter and Esc as characters.
    if (code == KeyF1 || code == KeyPgUp || code == KeyPgDn || code == KeyEnter || code == KeyEsc ||
        (code >= KeyAltQ && code <= KeyF10)) {  // Alt with a letter, and the function keys
        HandleDialogEvent(EvKey);
        return;
    }
    InsertCharacter(f, text, code);
}

// A typed character at the caret.
void InsertCharacter(DialogControl& f, std::string& text, std::uint8_t code) {
    const int length = static_cast<int>(text.size());
    // A one-letter field (a speed key) takes the new letter in place of the old one.
    const bool replace = MaxLength == 1 && length == 1;
    if (!replace && (length >= MaxLength || length >= static_cast<int>(PString<80>::Capacity))) return;
    if (!FieldAccepts(f.Style, code)) {
        AttentionBeep();
        return;
    }
    if (replace) {
        text.assign(1, static_cast<char>(code));
        f.Text = text;
        Caret = 1;
        RedrawFieldText(1);
        return;
    }
    text.insert(static_cast<std::size_t>(Caret), 1, static_cast<char>(code));
    f.Text = text;
    ++Caret;
    // Caret has already moved on, so it is the 1-based position of the new character: typed at
    // caret 2, redrawn from 3.
    RedrawFieldText(Caret);
}

}  // namespace

std::string PastedFieldText(std::string_view utf8, std::int16_t fieldType, int room, bool& refused) {
    std::string out;
    refused = false;
    for (std::size_t i = 0; i < utf8.size() && static_cast<int>(out.size()) < room;) {
        // The loop has no step of its own: NextUtf8 moves i on, so the continue lines below do not
        // stall it.
        char32_t c = NextUtf8(utf8, i);
        if (c == '\r' || c == '\n') break;
        if (c == '\t') c = ' ';
        if (c < 0x20 || c == 0x7F) continue;
        const int ch = Cp437FromUnicode(c);
        // Skips the character but goes on: "1 234" pasted into a NumberText field gives "1234"
        // with refused set.
        if (ch < 0 || !FieldAccepts(fieldType, static_cast<std::uint8_t>(ch))) {
            refused = true;
            continue;
        }
        out += static_cast<char>(ch);
    }
    return out;
}

bool FieldAccepts(std::int16_t fieldType, std::uint8_t code) {
    switch (fieldType) {
        case AnyText: return code >= 1 && code < KeyFocusClick;
        case NumberText: return (code >= '0' && code <= '9') || code == ',' || code == '-' || code == '.';
        case LetterText:
        case PasswordText: return code == ' ' || IsLetter(code);
        case NameText: {
            std::uint8_t up = (code >= 'a' && code <= 'z') ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
            if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9')) return true;
            return up != 0 && NameSymbols.find(static_cast<char>(up)) != std::string_view::npos;
        }
        default: return false;
    }
}

void ToggleCaret() {
    if (FocusField < 1 || FocusField > ControlCount) return;
    const DialogControl& f = Focused();
    // Text starts one character inside the field, so Caret 0 is at f.X + CharWidth and Caret 3 at
    // f.X + 4 * CharWidth, the left edge of the fourth character.
    const int px = DialogRect.x + f.X + CharWidth + Caret * CharWidth;
    const int top = DialogRect.y + f.Y + 1, bottom = DialogRect.y + f.Y + 2 * CharHeight - 2;
    MouseHide();
    SetWriteMode(XORPut);
    SetColor(White);
    Line(px, top, px, bottom);
    Line(px - 1, top, px - 1, bottom);
    SetWriteMode(CopyPut);
    SetColor(Black);
    MouseShow();
}

// Call it with the caret erased: the bar can wipe a drawn caret, and the next ToggleCaret would
// then draw one instead of removing it.
void RedrawFieldText(int from) {
    if (FocusField < 1 || FocusField > ControlCount) return;
    const DialogControl& f = Focused();
    const int x = DialogRect.x + f.X, y = DialogRect.y + f.Y, w = f.Width, h = f.Height;
    MouseHide();
    SetFillColor(SchemeColor(ClrDialogEditBox));
    SetColor(SchemeColor(ClrDialogEditText));
    if (from == 1 || f.Style == PasswordText) {
        Bar(x + 2, y + 2, x + w - 3, y + h - 3);
        if (f.Style == PasswordText) {
            for (int i = 1; i <= static_cast<int>(f.Text.size()); ++i) OutTextXY(x + i * CharWidth, y + h / 2, "*");
        } else {
            OutTextView(x + CharWidth, y + CharHeight, f.Text);
        }
    } else {
        // Clears through to the right end, so that a shortened text leaves no old last character
        // behind it.
        Bar(x + from * CharWidth, y + CharHeight - CharHeight / 2, x + w - CharWidth, y + CharHeight + CharHeight / 2);
        if (from >= 1 && from <= static_cast<int>(f.Text.size()))
            OutTextView(x + from * CharWidth, y + CharHeight, f.Text.View().substr(static_cast<std::size_t>(from - 1)));
    }
    MouseShow();
}

void EditFormFields() {
    DialogDone = false;
    for (;;) {
        if (FocusField < 1 || FocusField > ControlCount || Controls[FocusField].Kind != EditField) {
            // No field to edit: run the dialog as a plain one.
            std::uint8_t target = 0;
            while (!DialogDone) HandleDialogEvent(ReadInputEvent(false, target));
            return;
        }
        Caret = static_cast<int>(Focused().Text.size());
        MaxLength = Focused().Width / CharWidth - 2;
        do {
            ToggleCaret();
            std::uint8_t target = 0, kind;
            do {
                TypedTextWanted = true;
                kind = ReadInputEvent(false, target);
                TypedTextWanted = false;
            } while (kind != EvLeftPress && kind != EvRightPress && kind != EvKey && kind != EvCommand &&
                     kind != EvScreenRestored);
            ToggleCaret();
            const int field = FocusField;
            // A copy, because handling may change the text in place; the comparison below also
            // needs the focus unchanged, or it would set two different fields side by side.
            const PString<80> before = Focused().Text;
            if (EntryEventFilter && EntryEventFilter(kind)) {
                KeyCode = 0;  // taken: it neither ends the field nor moves the focus
            } else if (kind == EvKey) {
                HandleFieldKey();
            } else if (kind == EvScreenRestored) {
                // Counts on the restored screen showing no caret: the toggle after the wait drew
                // one, this removes it, and the next turn draws it again.
                ToggleCaret();
            } else {
                // An old Tab or Enter left here would end the loop; a KeyFocusClick seen
                // afterwards comes from this event.
                KeyCode = 0;
                HandleDialogEvent(kind);
            }
            // Whatever changed the text (a key, or anything else that fills the field).
            if (EntryTextChanged && FocusField == field && Controls[field].Text != before) EntryTextChanged();
        } while (!EndsInnerLoop(KeyCode) && !DialogDone);
        // Focus moves are tested before the end of the dialog and reset DialogDone, so the dialog
        // goes on in the new field.
        if (KeyCode == KeyFocusClick) {
            FocusField = DialogResult;
            DialogDone = false;
        } else if (KeyCode == KeyTab || KeyCode == KeyDown) {
            FocusField = static_cast<std::uint8_t>(NeighbourField(+1));
            DialogDone = false;
        } else if (KeyCode == KeyShiftTab || KeyCode == KeyUp) {
            FocusField = static_cast<std::uint8_t>(NeighbourField(-1));
            DialogDone = false;
        } else {
            DialogDone = true;
            return;
        }
    }
}

bool AskText(std::string_view prompt, PString<80>& text) {
    std::string_view shown = prompt;
    if (std::size_t caret = prompt.find('^'); caret != std::string_view::npos) {
        // "Name:^FOO" shows "Name:" and starts the field with "FOO". This overwrites the caller's
        // text even if the dialog is then cancelled; without "^" the field starts with what the
        // caller passed.
        text = prompt.substr(caret + 1);
        shown = prompt.substr(0, caret);
    }
    const int n = static_cast<int>(shown.size());
    // A 20-character prompt gives 56 columns; one of 53 gives 57, made 58 so that the 52-column
    // field can be centred exactly.
    int cols = n < 53 ? 56 : n + 4;
    if (cols % 2 != 0) ++cols;
    BeginDialog(2, cols, 13);
    AddControl({.Kind = Label, .Style = 1, .Row = 2, .Rows = 1, .Text = shown});
    AddControl(
        {.Kind = EditField, .Style = AnyText, .Col = cols / 2 - 26, .Row = 5, .Cols = 52, .Rows = 2, .Text = text});
    AddOkCancelButtons(cols, 9);
    // Controls are numbered as they are added: label 1, field 2, so 3 is the first button.
    if (RunDialog("Type required information and press ENTER to continue or ESC to cancel", true) == 3) {
        PString<80> value = Controls[2].Text;
        TrimSpaces(value);
        text = value;
        return true;
    }
    return false;
}
