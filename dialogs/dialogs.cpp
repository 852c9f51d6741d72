/*
 * Lays out, draws and runs the program's dialog boxes from one shared table of controls.
 * BeginDialog empties the table and places the box, AddControl fills it, RunDialog draws it and
 * waits for an answer, and EndDialog repaints what lay under it. Without a focus field, events go
 * from RunDialog through HandleDialogEvent to FindControl, which turns a click or key into a
 * control index and updates that control's state; with one, EditFormFields runs the dialog
 * instead. The state is global, so a second BeginDialog replaces the first dialog's controls.
 */
#include "dialogs/dialogs.h"

#include "dialogs/help.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "menu/icons.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/common/result_codes.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <string>

// Filled from index 1, so that 0 can mean "no control" in the lookups and in DialogResult.
DialogControl Controls[ControlCapacity + 1];
std::uint8_t ControlCount = 0;
std::uint8_t FocusField = 0;
ScreenRect DialogRect;
// The screen area EndDialog restores. It grows over boxes opened one after another without a close
// between them, while DialogRect describes just the latest one.
ScreenRect RepaintRect;
bool DialogShown = false;
bool DialogHasList = false;
bool DialogLetterKeys = false;
bool DialogDone = false;
std::uint8_t DialogResult = 0;
// Kept so that HandleDialogEvent can pass the same text again when it redraws the dialog after
// help.
PString<255> DialogStatusText;
PString<255> HelpTopic;

void SetHelpTopic(std::string_view key) { HelpTopic = key; }

// BeginDialog only resets the count; this blanks the slots themselves. It also forgets a box still
// marked as shown, without repainting the screen under it.
void ResetDialogState() {
    for (DialogControl& c : Controls) c = DialogControl{};
    ControlCount = 0;
    FocusField = 0;
    DialogRect = RepaintRect = ScreenRect{};
    DialogShown = DialogHasList = DialogDone = false;
    DialogResult = 0;
    DialogStatusText.clear();
    HelpTopic.clear();
}

namespace {

struct Box {
    int x, y, w, h, cx, cy;
};

// Controls store their place relative to the dialog; this adds the origin of the current
// DialogRect, so an index is meaningful only for the dialog begun last.
Box BoxOf(int index) {
    const DialogControl& c = Controls[index];
    Box b;
    b.x = DialogRect.x + c.X;
    b.y = DialogRect.y + c.Y;
    b.w = c.Width;
    b.h = c.Height;
    b.cx = b.x + b.w / 2;
    b.cy = b.y + b.h / 2;
    return b;
}

// Kinds that work as radio groups. SelectExclusive goes by kind, so the A and B variants give one
// dialog two independent groups.
bool IsGroupKind(std::uint8_t k) {
    return k == GroupButtonA || k == GroupButtonB || k == IconChoice || k == ColorChoiceA || k == ColorChoiceB;
}

// "_" under the first occurrence of the hot letter in a left-justified text starting at x.
void UnderlineHotLetter(int x, int cy, std::string_view text, char letter) {
    if (letter == 0) return;
    // The search is case-sensitive: the letter S in "Use Sound" is found at position 4, not at the
    // small s at 1, and the mark goes 4 characters to the right of x.
    std::size_t p = text.find(letter);
    if (p == std::string_view::npos) return;
    SetTextJustify(LeftText, CenterText);
    OutTextXY(x + static_cast<int>(p) * CharWidth - 1, cy + 2, "_");
}

// Opens the list box of a list field: the kind of list follows the field's style (0 files,
// 1 plain, 2 text file, 3 directories); a file field searching the whole drive (Data 1) becomes a
// search list. Its slot, 0 when none is free.
std::uint8_t OpenListField(const DialogControl& c, int x, int y, int w, int h) {
    std::uint8_t kind = DirectoryList;
    PathString path, mask;
    std::uint8_t entries = 0;
    switch (c.Style) {
        case 0: {
            if (c.Text.empty()) {
                PathString current;
                DosGetCurDir(0, current);
                // With no text given, the list starts at the root of the current drive: the first
                // three characters of C:\WORK are C:\.
                path = current.View().substr(0, 3);
            } else {
                SplitPath(c.Text, path, mask);
            }
            // Data 1 wins over a mask; otherwise a mask in the text makes a file list, and its
            // absence a program list.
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
                       SchemeColor(ClrListBoxTitleText), entries, path, mask, x, y, w, h, c.Kind == ListFieldWithNew,
                       c.Kind == ListFieldMulti);
}

// Option holds the slot of the field's list box. Once it is set, a redraw only paints that box
// again, so its contents are not opened a second time.
void DrawListField(int i, const Box& b) {
    DialogControl& c = Controls[i];
    if (c.Option != 0) {
        DrawListBox(c.Option, true);
        return;
    }
    MouseShow();
    c.Option = OpenListField(c, b.x, b.y, b.w, b.h);
    MouseHide();
    // The variant kinds are folded into ListField only after OpenListField has read them for its
    // last two arguments. From here on, SelectedOfKind(ListField) finds the field whichever
    // variant it was added as.
    c.Kind = ListField;
    DialogHasList = true;
}

void DrawControlBody(int i, bool full) {
    DialogControl& c = Controls[i];
    const Box b = BoxOf(i);
    switch (c.Kind) {
        case CheckBox:
            DrawControl(i, c.State);
            SetColor(SchemeColor(ClrDialogText));
            OutTextView(b.x + 3 * CharWidth, b.cy, c.Text);
            UnderlineHotLetter(b.x + 3 * CharWidth, b.cy, c.Text, c.HotLetter);
            break;
        case Label:
            SetColor(SchemeColor(ClrDialogText));
            SetTextJustify(c.Style, CenterText);
            // For a label, a positive Option means text of double size; UseDefaultFont below
            // undoes it for the controls that follow.
            if (c.Option > 0) SetTextStyle(DefaultFont, HorizDir, 2);
            // Style 1 centres the label on the whole dialog; the control's own column and width
            // play no part.
            if (c.Style == 1)
                OutTextView(DialogRect.x + DialogRect.width / 2, b.cy, c.Text);
            else
                OutTextView(b.x, b.cy, c.Text);
            UnderlineHotLetter(b.x, b.cy, c.Text, c.HotLetter);
            UseDefaultFont();
            break;
        case EditField: {
            PString<80> shown = c.Text;
            // Only the copy is replaced by stars, one per character; the control keeps the real
            // text.
            if (c.Style == PasswordText) shown = std::string(c.Text.size(), '*');
            DrawTextBox(b.x + 2, b.y + 1, b.w - 5, b.h - 2, shown);
            break;
        }
        case Panel:
            // A panel with a positive Option is a plain filled block, with Option as the fill
            // style and Data as the colour.
            if (c.Option > 0) {
                SetColor(Black);
                Rectangle(b.x - 2, b.y - 2, b.x + b.w + 1, b.y + b.h + 1);
                SetFillStyle(c.Option, c.Data);
                Bar(b.x - 1, b.y - 1, b.x + b.w, b.y + b.h);
            } else {
                DrawPanel(b.x - 2, b.y - 2, b.w + 2, b.h + 2, -1, Settings.ThreeDStyle, true);
            }
            break;
        case SymbolPanel:
            if (c.Option != 0) {
                SetFillColor(SchemeColor(ClrDialogInterior));
                Bar(b.cx - 16, b.cy - 16, b.cx + 16, b.cy + 16);
                DrawIcon(c.Data, b.cx - 16, b.cy - 16, true);
            } else {
                // The white symbol over its black shadow needs a ground of another colour: the
                // dialog's own in 3-D on a colour screen, else black (on two colours the
                // interior is white, and only the shadow's rim would show).
                const bool open = Settings.ThreeDStyle && GetMaxColor() >= 15;
                DrawPanel(b.x - 2, b.y - 3, b.w + 5, b.h + 7, open ? -1 : 0, Settings.ThreeDStyle, true);
                SetTextStyle(DefaultFont, HorizDir, 2);
                SetTextJustify(CenterText, CenterText);
                SetColor(Black);
                OutTextView(b.cx + 1, b.cy + 3, c.Text);
                SetColor(White);
                OutTextView(b.cx, b.cy + 2, c.Text);
                UseDefaultFont();
            }
            break;
        case IconChoice:
            SetFillStyle(SolidFill, White);
            Bar(b.cx - 16, b.cy - 16, b.cx + 16, b.cy + 16);
            // A negative Data leaves an empty white cell; FindControl does not select such a cell
            // either.
            if (c.Data >= 0) DrawIcon(c.Data, b.cx - 16, b.cy - 16, false);
            DrawControl(i, c.State);
            break;
        case TextBox: DrawTextBox(b.x, b.y, b.w, b.h, c.Text); break;
        case ListField:
        case ListFieldWithNew:
        case ListFieldMulti: DrawListField(i, b); break;
        case PushButton:
        case GroupButtonA:
        case GroupButtonB:
        case ColorChoiceA:
        case ColorChoiceB: DrawControl(i, c.State); break;
        default: break;
    }
    (void)full;
}

void DrawFrameOfDialog() {
    const int x = DialogRect.x, y = DialogRect.y, w = DialogRect.width, h = DialogRect.height;
    if (Settings.ThreeDStyle) {
        SetColor(Black);
        Rectangle(x - 7, y - 7, x + w + 7, y + h + 7);
        DrawPanel(x - 6, y - 6, w + 12, h + 12, SchemeColor(ClrDialogInterior), true, false);
        DrawPanel(x, y, w, h, -1, true, true);
    } else {
        DrawFrame(x - 2, y - 2, x + w + 2, y + h + 2, SchemeColor(ClrDialogInterior), SchemeColor(ClrDialogBorder));
        SetColor(SchemeColor(ClrDialogBorder));
        // Three nested rectangles, 2 pixels apart: 3 pixels outside the edge of DialogRect, 1
        // outside, and 1 inside.
        for (int i = 0; i <= 2; ++i) Rectangle(x + 2 * i - 3, y + 2 * i - 3, x + w - 2 * i + 3, y + h - 2 * i + 3);
    }
}

}  // namespace

// Call this before any AddControl. The sizes are in character cells; focus is the field to edit
// first, or 0 for a dialog run by RunDialog's own loop. The entry hooks are cleared so that those
// of an earlier dialog do not act on this one, which means a caller sets its own afterwards.
void BeginDialog(std::uint8_t focus, int cols, int rows) {
    ControlCount = 0;
    FocusField = focus;
    DialogHasList = false;
    DialogLetterKeys = false;
    EntryEventFilter = nullptr;
    EntryTextChanged = nullptr;
    const int width = cols * CharWidth, height = rows * CharHeight;
    const int x = WorkArea.width / 2 + WorkArea.x - width / 2;
    int y = WorkArea.height / 2 + WorkArea.y - height / 2;
    // Centring in a work area that starts below the top can push a tall box past the bottom of the
    // screen; it is then moved up to row 3. A box whose y is already 0 or less stays where it is.
    if (y + height > MaxY && y > 0) y = 3;
    DialogRect = {x, y, width, height};
    // The 3-D frame is drawn up to 7 pixels outside DialogRect, so the area to restore starts 8
    // pixels out.
    ScreenRect frame{x - 8, y - 8, width + 15, height + 15};
    // An earlier box is still on the screen: its area is merged with the new one, and a single
    // EndDialog then restores both.
    if (DialogShown)
        UnionRect(RepaintRect.x, RepaintRect.y, RepaintRect.width, RepaintRect.height, frame.x, frame.y, frame.width,
                  frame.height);
    else
        RepaintRect = frame;
}

// Returns the new control's index, counted from 1 in the order of the calls, or 0 when the table
// is full. Callers compare RunDialog's result with these indices, so the order of the calls
// matters.
std::uint8_t AddControl(const ControlSpec& spec) {
    // The table has room for 50 controls; a control beyond that is not added.
    if (ControlCount >= ControlCapacity) return 0;
    DialogControl& c = Controls[++ControlCount];
    // The slot may still hold a control of an earlier dialog, since BeginDialog does not clear the
    // table.
    c = DialogControl{};
    c.Kind = static_cast<std::uint8_t>(spec.Kind);
    c.Option = static_cast<std::int16_t>(spec.Option);
    c.Data = static_cast<std::int16_t>(spec.Data);
    c.Style = static_cast<std::int16_t>(spec.Style);
    c.X = static_cast<std::int16_t>(spec.Col * CharWidth);
    c.Y = static_cast<std::int16_t>(spec.Row * CharHeight);
    c.Width = static_cast<std::int16_t>(spec.Cols * CharWidth);
    c.Height = static_cast<std::int16_t>(spec.Rows * CharHeight);
    if (spec.Kind == ColorChoiceA || spec.Kind == ColorChoiceB) c.Height += 4;
    c.Text = spec.Text;
    c.State = static_cast<std::uint8_t>(spec.State);
    // Marks the control to be drawn by the next DrawDialog, even one that is not full.
    c.Dirty = 1;
    c.HotKey = static_cast<std::uint8_t>(spec.HotKey);
    c.HotLetter = spec.HotLetter;
    return ControlCount;
}

// Two buttons of 11 columns with 2 columns between them, about the middle: with cols 40, Ok covers
// columns 8 to 18 and Cancel 21 to 31. Below 24 columns the Ok button would start left of the
// dialog.
OkCancel AddOkCancelButtons(int cols, int row) {
    OkCancel buttons;
    buttons.Ok = AddControl({.Kind = PushButton,
                             .Option = 2,
                             .Data = 15,
                             .Col = cols / 2 - 12,
                             .Row = row,
                             .Cols = 11,
                             .Rows = 2,
                             .Text = "ENTER=Ok",
                             .HotKey = KeyEnter});
    buttons.Cancel = AddControl({.Kind = PushButton,
                                 .Option = 1,
                                 .Data = 15,
                                 .Col = cols / 2 + 1,
                                 .Row = row,
                                 .Cols = 11,
                                 .Rows = 2,
                                 .Text = "ESC=Cancel",
                                 .HotKey = KeyEsc});
    return buttons;
}

ScreenRect ControlRect(int index) {
    const Box b = BoxOf(index);
    return {b.x, b.y, b.w, b.h};
}

// Both stores the state and draws it, so that the table and the screen agree; the selection code
// changes states through here rather than in the table. An index outside the current dialog, 0
// included, does nothing.
void DrawControl(int index, bool state) {
    if (index < 1 || index > ControlCount) return;
    DialogControl& c = Controls[index];
    c.State = state ? 1 : 0;
    const Box b = BoxOf(index);
    MouseHide();
    switch (c.Kind) {
        case PushButton:
        case GroupButtonA:
        case GroupButtonB: DrawButton(b.x, b.y, b.w, b.h, c.Text, c.HotLetter, c.State); break;
        case CheckBox:
            DrawButton(b.x, b.y, 2 * CharWidth, b.h, "", 0, Settings.ThreeDStyle ? c.State != 0 : false);
            if (c.State) {
                if (Settings.ThreeDStyle) {
                    DrawButtonLabel(b.x, b.y, 2 * CharWidth - 2, b.h, "\x04", 0, true);
                } else {
                    SetColor(Black);
                    Line(b.x - 2, b.y - 2, b.x + 2 * CharWidth + 1, b.y + b.h + 1);
                    Line(b.x + 2 * CharWidth + 1, b.y - 2, b.x - 2, b.y + b.h + 1);
                }
            }
            break;
        case IconChoice:
            SetColor(c.State ? Black : White);
            Rectangle(b.cx - 19, b.cy - 19, b.cx + 18, b.cy + 18);
            break;
        case ColorChoiceA:
        case ColorChoiceB:
            // A chosen colour is drawn 2 pixels larger on each side: with x 100 and width 24 it
            // covers 98 to 125, otherwise 100 to 123.
            if (c.State) {
                DrawFrame(b.x - 2, b.y - 2, b.x + b.w + 1, b.y + b.h + 1, c.Data, Black);
            } else {
                // The ring left by the larger frame is wiped with the dialog's colour before the
                // smaller frame is drawn; without this the old choice would still look chosen.
                SetFillColor(SchemeColor(ClrDialogInterior));
                Bar(b.x - 2, b.y - 2, b.x + b.w + 1, b.y + b.h + 1);
                DrawFrame(b.x, b.y, b.x + b.w - 1, b.y + b.h - 1, c.Data, Black);
            }
            break;
        default: break;
    }
    MouseShow();
}

// A full draw paints the frame and all the controls; otherwise only the controls marked Dirty are
// painted, over a frame that must already be there.
void DrawDialog(std::string_view statusText, bool full) {
    MouseHide();
    if (full) {
        AnimateExplode(DialogRect.x, DialogRect.y, DialogRect.width, DialogRect.height, true);
        if (!statusText.empty()) ShowHint(statusText, true);
        DrawFrameOfDialog();
    }
    for (int i = 1; i <= ControlCount; ++i) {
        if (!(Controls[i].Dirty || full)) continue;
        DrawControlBody(i, full);
        // A label can leave the text centred, and the check box draws its text without setting the
        // justification itself.
        SetTextJustify(LeftText, CenterText);
        Controls[i].Dirty = 0;
    }
    // From now until EndDialog, BeginDialog adds to RepaintRect instead of replacing it.
    DialogShown = true;
    SetMouseCursor(ArrowCursor);
    MouseShow();
}

// If several are set, the last one counts; 0 when none is.
int SelectedOfKind(std::uint8_t kind) {
    int found = 0;
    for (int i = 1; i <= ControlCount; ++i)
        if (Controls[i].Kind == kind && Controls[i].State) found = i;
    return found;
}

int FirstOfKind(std::uint8_t kind) {
    for (int i = 1; i <= ControlCount; ++i)
        if (Controls[i].Kind == kind) return i;
    return 0;
}

// Redraws only the controls whose state changes: the chosen one if it was off, and others of its
// kind that were on. Choosing the one already chosen draws nothing.
void SelectExclusive(int index, std::uint8_t kind) {
    for (int i = 1; i <= ControlCount; ++i) {
        if (Controls[i].Kind != kind) continue;
        const bool state = Controls[i].State != 0;
        if ((i == index && !state) || (i != index && state)) DrawControl(i, !state);
    }
}

// Not a pure lookup: it also toggles, presses or selects the control it hits, and may change
// KeyCode. Returns the control's index, or 0 when nothing was hit; a click outside the dialog
// beeps.
int FindControl(std::uint8_t kind) {
    int hit = 0;
    if (kind == EvLeftPress || kind == EvRightPress || kind == EvCommand) {
        const bool inside = EventX >= DialogRect.x && EventX < DialogRect.x + DialogRect.width &&
                            EventY >= DialogRect.y && EventY < DialogRect.y + DialogRect.height;
        if (inside) {
            for (int i = 1; i <= ControlCount; ++i) {
                const Box b = BoxOf(i);
                // The area that reacts reaches about 2 pixels beyond the control. Where two
                // controls overlap, the one added later wins.
                if (b.x - 2 <= EventX && EventX <= b.x + b.w + 1 && b.y - 2 <= EventY && EventY <= b.y + b.h + 1)
                    hit = i;
            }
        } else {
            AttentionBeep();
        }
    }
    if (kind == EvKey) {
        // The folded code is written back to the global, so whoever reads KeyCode after this call
        // sees the capital too.
        if (KeyCode >= 'a' && KeyCode <= 'z') KeyCode = static_cast<std::uint8_t>(KeyCode - 'a' + 'A');
        for (int i = 1; i <= ControlCount; ++i) {
            const DialogControl& c = Controls[i];
            // Plain letters press push buttons only where the dialog has turned DialogLetterKeys
            // on after BeginDialog, which turns it off.
            const bool letter = DialogLetterKeys && c.Kind == PushButton && c.HotLetter != 0 &&
                                std::toupper(static_cast<unsigned char>(c.HotLetter)) == KeyCode;
            if (c.HotKey == KeyCode || letter) hit = i;
        }
    }
    if (hit > 0) {
        const std::uint8_t k = Controls[hit].Kind;
        if (k == CheckBox) {
            // With Shift held the box is set whatever it was; otherwise it is toggled.
            DrawControl(hit, ShiftDown ? true : !Controls[hit].State);
        } else if (k == PushButton) {
            if (!Controls[hit].State) DrawControl(hit, true);
        } else if (IsGroupKind(k)) {
            // A key steps through the icons or colours instead of picking the control it matched.
            // With choices at 4 to 6 and 5 chosen, it goes to 6, then back to 4; Shift on colours
            // jumps to 4 at once. This relies on the choices of a kind being added one directly
            // after another. With none chosen, the first is taken.
            if (kind == EvKey && (k == IconChoice || k == ColorChoiceA || k == ColorChoiceB)) {
                hit = SelectedOfKind(k);
                if (ShiftDown && (k == ColorChoiceA || k == ColorChoiceB))
                    hit = FirstOfKind(k);
                else if (hit + 1 <= ControlCount && Controls[hit + 1].Kind == k)
                    hit = hit + 1;
                else
                    hit = FirstOfKind(k);
            }
            // A member with negative Data cannot be selected, though its index is still returned.
            if (hit > 0 && Controls[hit].Data >= 0) SelectExclusive(hit, k);
        } else if (k == EditField) {
            // Replaces the key code even after a mouse press; the returned index tells which field
            // was meant.
            KeyCode = KeyFocusClick;
        }
    }
    return hit;
}

void HandleDialogEvent(std::uint8_t kind) {
    // F1 is taken before FindControl sees it. Help draws over the screen, so the whole dialog is
    // painted again and the loop goes on.
    if (kind == EvKey && KeyCode == KeyF1) {
        ShowHelp(HelpTopic);
        DrawDialog(DialogStatusText, true);
        return;
    }
    if (kind == EvListBox) {
        // Choosing in a text viewer does not end the dialog.
        const bool viewer = ListBoxOpen(ActiveListBox) && ListBoxes[ActiveListBox].kind == TextViewer;
        if (EventTarget == 6 && !viewer) {
            DialogDone = true;
            // The answer is the list field whose State is set, or 0 if none is; the dialog ends
            // either way.
            DialogResult = static_cast<std::uint8_t>(SelectedOfKind(ListField));
        }
        return;
    }
    const int hit = FindControl(kind);
    DialogResult = static_cast<std::uint8_t>(hit);
    // Hits on other controls update DialogResult too but keep the dialog running; the push button
    // that ends it sets the value last.
    if (hit > 0) DialogDone = Controls[hit].Kind == PushButton;
}

// Returns the index of the control that ended the dialog. The box stays on the screen, so that the
// caller can read the controls or open another box over it; EndDialog takes it away.
std::uint8_t RunDialog(std::string_view statusText, bool full) {
    DialogDone = false;
    DialogResult = 0;
    DialogStatusText = statusText;
    DrawDialog(statusText, full);
    if (FocusField == 0) {
        std::uint8_t target = 0;
        while (!DialogDone) {
            std::uint8_t kind = ReadInputEvent(false, target);
            HandleDialogEvent(kind);
        }
    } else {
        EditFormFields();
    }
    // Leaves the last drawing, such as a pressed button, visible for a moment before the caller
    // goes on.
    Delay(50);
    return DialogResult;
}

void EndDialog() {
    MouseHide();
    // An area taller than the work area has also covered the bars around it, which RepaintWorkArea
    // is not asked to restore.
    if (RepaintRect.height > WorkArea.height) DrawScreenBars();
    RepaintWorkArea(RepaintRect.x, RepaintRect.y, RepaintRect.width, RepaintRect.height);
    // The animation follows the latest box alone, while the repaint above covers the merged area.
    AnimateImplode(DialogRect.x, DialogRect.y, DialogRect.width, DialogRect.height, true);
    ClearHints();
    DialogShown = false;
    MouseShow();
}

// ---- message boxes ----

void ShowPleaseWait(std::string_view text) {
    const int n = static_cast<int>(text.size());
    BeginDialog(0, n + 10, 8);
    AddControl({.Kind = SymbolPanel, .Col = 2, .Row = 2, .Cols = 4, .Rows = 3, .Text = "+"});
    AddControl({.Kind = Label, .Col = 8, .Row = 3, .Rows = 1, .Text = text});
    // Draws and returns at once, without reading input. The caller does its work and then calls
    // EndDialog.
    DrawDialog("* Please wait *", true);
}

void ShowMessage(std::string_view text) {
    // The label starts at column 8 and 2 columns stay free to its right, hence n + 10: a text of
    // 20 characters gives a box 30 columns wide.
    const int n = static_cast<int>(text.size());
    BeginDialog(0, n + 10, 13);
    AddControl({.Kind = SymbolPanel, .Col = 2, .Row = 2, .Cols = 4, .Rows = 3, .Text = "*"});
    AddControl({.Kind = Label, .Col = 8, .Row = 3, .Rows = 1, .Text = text});
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = (n + 10) / 2 - 5,
                .Row = 8,
                .Cols = 10,
                .Rows = 2,
                .Text = "ENTER=Ok",
                .HotKey = KeyEnter});
    AttentionBeep();
    // The result is dropped, as there is one button only. The box is still shown on return, and
    // the caller must end it.
    RunDialog("Press ENTER after you have read the message", true);
}

bool AskYesNo(std::int16_t iconNumber, std::string_view question) {
    const int n = static_cast<int>(question.size());
    // At least 28 columns, so that both buttons fit: they then start at 2 and 15. A question of 5
    // characters would otherwise give 16 columns and put the first button at -4.
    const int c = n + 11 > 28 ? n + 11 : 28;
    BeginDialog(0, c, 13);
    // A negative number means no icon: the panel shows a large question mark. Each branch adds
    // exactly one control, which the result test below depends on.
    if (iconNumber >= 0)
        AddControl({.Kind = SymbolPanel,
                    .Option = 1,
                    .Data = iconNumber,
                    .Col = 2,
                    .Row = 2,
                    .Cols = 4,
                    .Rows = 3,
                    .Text = "?"});
    else
        AddControl({.Kind = SymbolPanel, .Col = 2, .Row = 2, .Cols = 4, .Rows = 3, .Text = "?"});
    AddControl({.Kind = Label, .Col = 8, .Row = 3, .Rows = 1, .Text = question});
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = c / 2 - 12,
                .Row = 8,
                .Cols = 11,
                .Rows = 2,
                .Text = "ENTER=Yes",
                .HotKey = KeyEnter});
    AddControl({.Kind = PushButton,
                .Option = 1,
                .Data = 15,
                .Col = c / 2 + 1,
                .Row = 8,
                .Cols = 11,
                .Rows = 2,
                .Text = "ESC=No",
                .HotKey = KeyEsc});
    // The panel is control 1, the question 2, Yes 3 and No 4. A control added before the Yes
    // button would shift this number. The box is left open here too.
    return RunDialog("Press ENTER for Yes, or ESC for No", true) == 3;
}

PString<80> FileErrorText(int code) {
    switch (code) {
        case DosFileNotFound: return "File NOT found.";
        case DosPathNotFound: return "Path does NOT exist.";
        case DosAccessDenied: return "File access denied.";
        case DosInvalidDrive: return "Drive does NOT exist.";
        case DosNotSameDevice: return "Cannot move/rename across drives.";
        case DosWriteError: return "Disk is full.";
        case DosInvalidFormat: return "Invalid file format.";
        case DosWriteProtected: return "Disk is write protected.";
        case DosDriveNotReady:
        case DosHardwareFailure: return "Cannot read from drive.";
        case DosDeviceWriteFault: return "Error writing to device.";
        case ResultNoFileName: return "Filename was not specified.";
        case ResultOutOfMemory: return "Not enough memory!";
        // Codes without a text of their own are shown by number, so 77 would read "Unknown Error
        // #77".
        default: return PString<80>("Unknown Error #" + std::to_string(code));
    }
}

// With close false the message stays up, and a box begun next joins its repaint area.
void ShowFileError(std::int16_t code, bool close) {
    ShowMessage(FileErrorText(code));
    if (close) EndDialog();
}

void ReportMacroError(int code) {
    ShowMessage("A macro error has occurred...");
    // The first message is not closed before the second is begun, so the two areas are merged, and
    // the EndDialog asked for here clears both.
    ShowFileError(static_cast<std::int16_t>(code), true);
}
