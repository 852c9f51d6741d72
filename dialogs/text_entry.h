// Text entry: a dialog whose FocusField is not 0 is run here. The focused edit field takes typed
// characters (always inserting), the cursor keys move a caret inside it, Tab / Shift+Tab (and
// Down / Up) move the focus between the edit fields, a click moves the focus to another field,
// and hot keys and clicks still reach buttons and check boxes.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

// The Style of an EditField: which characters it takes.
enum FieldType : std::int16_t {
    AnyText = 0,       // every code 1..254 that is not an editing key
    NumberText = 1,    // 0..9 , - .
    LetterText = 2,    // space, A..Z, a..z
    PasswordText = 3,  // as LetterText, shown as one "*" per character
    NameText = 4,      // letters, digits and the symbols of file names and speed keys
};

// Text pasted into a field (Ctrl+V, Shift+Insert): what the field takes of the UTF-8 text, in
// code page 437: up to the first line end, tabs as blanks, other control characters and the
// characters the code page lacks or the field does not take left out (refused says whether any
// was), at most room characters.
std::string PastedFieldText(std::string_view utf8, std::int16_t fieldType, int room, bool& refused);

// Whether a field of that type takes the key code as a character.
bool FieldAccepts(std::int16_t fieldType, std::uint8_t code);

// A dialog that follows its text entry key by key (find as you type) sets these after
// BeginDialog, which clears them. EntryEventFilter sees each event of the text entry before the
// focused field does and takes it when it returns true (it may end the dialog through DialogDone);
// EntryTextChanged is called after an event changed the focused field's text.
extern bool (*EntryEventFilter)(std::uint8_t kind);
extern void (*EntryTextChanged)();

// Runs the current dialog; leaves DialogDone and DialogResult set.
void EditFormFields();
// Draws or erases the caret of the focused field (XOR: two calls restore the screen).
void ToggleCaret();
// Redraws the focused field's text from character position from (1-based).
void RedrawFieldText(int from);
// The one-field dialog: true when confirmed; text holds the entered value, trimmed. A prompt with
// "^" shows the part before it and starts the field with the part after it. The dialog stays on
// the screen; the caller calls EndDialog.
bool AskText(std::string_view prompt, PString<80>& text);
