// The dialog framework and the message boxes. A dialog is a table of controls laid out on a
// character grid and centred on the WorkArea; it is drawn on demand and run by a loop that feeds
// input events to the controls until a push button or a list choice ends it. There is one control
// table: starting a dialog discards the previous one. A dialog never saves the screen under it;
// EndDialog repaints the covered part of the WorkArea from the menu data.
#pragma once

#include "menu/startup.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

enum ControlKind : std::uint8_t {
    PushButton = 0,
    GroupButtonA = 1,
    GroupButtonB = 2,
    CheckBox = 3,
    Label = 4,
    EditField = 5,
    Panel = 6,
    SymbolPanel = 7,
    IconChoice = 8,
    TextBox = 9,
    ColorChoiceA = 10,
    ColorChoiceB = 11,
    ListField = 12,
    ListFieldWithNew = 13,
    ListFieldMulti = 14,
};

struct DialogControl {
    std::uint8_t Kind = 0;
    std::int16_t Option = 0;
    std::int16_t Style = 0;
    std::int16_t Data = 0;
    std::int16_t X = 0, Y = 0;           // pixels from the dialog origin
    std::int16_t Width = 0, Height = 0;  // pixels
    PString<80> Text;
    std::uint8_t State = 0;   // pressed, checked or selected
    std::uint8_t Dirty = 0;   // drawn by the next DrawDialog
    std::uint8_t HotKey = 0;  // KeyCode that activates it; 0 none
    char HotLetter = 0;       // letter of the label to underline; 0 none
};

constexpr int ControlCapacity = 50;

extern DialogControl Controls[ControlCapacity + 1];  // used from 1 to ControlCount
extern std::uint8_t ControlCount;
extern std::uint8_t FocusField;  // the EditField with the focus; 0: no text entry
extern ScreenRect DialogRect;    // the interior in screen pixels
extern ScreenRect RepaintRect;   // what EndDialog repaints: every frame shown since the last one
extern bool DialogShown;
extern bool DialogHasList;
// Set by a caller after BeginDialog: the push buttons of this dialog answer their hot letter
// typed alone as well as their hot key (a menu of buttons with no text entry, where "S" means
// the same as Alt+S). BeginDialog clears it.
extern bool DialogLetterKeys;
// RunDialog's state, shared with the text entry loop.
extern bool DialogDone;
extern std::uint8_t DialogResult;
extern PString<255> DialogStatusText;  // the status text of the running dialog

// The key of the help topic that F1 inside a dialog shows.
extern PString<255> HelpTopic;
void SetHelpTopic(std::string_view key);
// No dialog shown or running, no controls, no help topic.
void ResetDialogState();

void BeginDialog(std::uint8_t focus, int cols, int rows);
// A control as a dialog adds it, each field named at the call (what is left out is 0 or empty):
// AddControl({.Kind = PushButton, .Option = 2, .Data = 15, .Col = 5, .Row = 12, .Cols = 11,
// .Rows = 2, .Text = "ENTER=Ok", .HotKey = KeyEnter}). Option, Data and Style mean what the kind
// makes of them (a button's result and colour, an edit field's text kind, a list's kind ...).
struct ControlSpec {
    int Kind = 0;
    int Option = 0;
    int Data = 0;
    int Style = 0;
    int Col = 0, Row = 0;    // position in character cells from the dialog's corner
    int Cols = 0, Rows = 0;  // size in character cells
    std::string_view Text{};
    int State = 0;       // pressed, checked or selected at the start
    int HotKey = 0;      // KeyCode that activates it; 0 none
    char HotLetter = 0;  // letter of the label to underline; 0 none
};
// Adds a control to the table; its index, 0 when the table is full.
std::uint8_t AddControl(const ControlSpec& control);
// The pair of buttons most dialogs end with, in a row of a dialog cols wide: "ENTER=Ok"
// (result 2) left of the middle and "ESC=Cancel" (result 1) right of it; their indexes.
struct OkCancel {
    std::uint8_t Ok, Cancel;
};
OkCancel AddOkCancelButtons(int cols, int row);
void DrawControl(int index, bool state);
void DrawDialog(std::string_view statusText, bool full);
std::uint8_t RunDialog(std::string_view statusText, bool full);
void EndDialog();
int FindControl(std::uint8_t kind);
void HandleDialogEvent(std::uint8_t kind);
int SelectedOfKind(std::uint8_t kind);
int FirstOfKind(std::uint8_t kind);
void SelectExclusive(int index, std::uint8_t kind);
// The screen rectangle of a control: x, y of its top-left corner, its width and height.
ScreenRect ControlRect(int index);

// ---- message boxes ----
void ShowPleaseWait(std::string_view text);
void ShowMessage(std::string_view text);
bool AskYesNo(std::int16_t iconNumber, std::string_view question);
// The text ShowFileError shows for a DOS or program result code.
PString<80> FileErrorText(int code);
void ShowFileError(std::int16_t code, bool close);
void ReportMacroError(int code);
