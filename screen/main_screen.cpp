/*
 * Fills a global table of command buttons for one mode and draws the screen's three bars from that
 * table and a few shared strings and flags. BuildCommandBar changes only this state, so the new
 * set becomes visible when DrawScreenBars or the single bar functions run after it. Each draw
 * picks its content by what is empty: a hint replaces the buttons or the clock, and an empty
 * TitleText gives way to the page title. The flags set while drawing record what is on the screen,
 * and ClearHints relies on them to redraw no more than it must.
 */
#include "screen/main_screen.h"

#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/graphics/graph.h"
#include "screen/clock.h"
#include "screen/drawing.h"
#include "screen/layout.h"

#include <string>

CommandBarRecord CommandBar;
std::uint8_t BarMode = BarMain;
PString<255> TitleText;
PString<255> BarMessage, StatusMessage;
bool BarMessageShown = false, StatusMessageShown = false;
bool CommandPressed = false;

void ResetMainScreen() {
    CommandBar = CommandBarRecord{};
    BarMode = BarMain;
    TitleText.clear();
    BarMessage.clear();
    StatusMessage.clear();
    BarMessageShown = StatusMessageShown = false;
    CommandPressed = false;
}

namespace {

// The up- and down-triangle characters of code page 437.
constexpr char UpTriangle[] = "\x1E";
constexpr char DownTriangle[] = "\x1F";

// Lays buttons out from left to right; Cursor is the pixel position from which the next one is
// placed.
struct BarBuilder {
    int Cursor;

    void Add(std::string_view label, char hotKey, bool shown) {
        if (CommandBar.Count >= CommandBarCapacity) return;
        // Counting up first leaves slot 0 unused, so 0 can mean "no entry" in the lookups.
        CommandEntry& e = CommandBar.Entries[++CommandBar.Count];
        e.Label = label;
        e.HotKey = hotKey;
        e.Shown = shown;
        const int length = static_cast<int>(e.Label.size());
        // Adding Count puts one more pixel between neighbours. With a CharWidth of 8, "Info" gets
        // X 9 and Width 40, Cursor moves from 8 to 56, and "Modify" gets X 58.
        e.X = Cursor + CommandBar.Count;
        e.Y = TitleBarHeight + 3;
        e.Width = (length + 1) * CharWidth;
        e.Height = CommandBarHeight - 8;
        // A hidden entry takes a number but no room, so the next shown button closes up while all
        // later numbers stay the same.
        if (shown) Cursor += (length + 2) * CharWidth;
    }
    void Gap() { Cursor += CharWidth; }
};

}  // namespace

void BuildCommandBar(std::uint8_t mode, std::string_view title) {
    BarBuilder b{CharWidth};
    CommandBar.Count = 0;
    for (CommandEntry& e : CommandBar.Entries) e = CommandEntry{};
    switch (mode) {
        case BarMain: {
            TitleText = title;
            const bool dos = !Settings.HideDos, files = !Settings.HideFiles, log = !Settings.HideLog;
            b.Add("Info", 'I', true);
            b.Add("Modify", 'M', !Settings.HideModify);
            b.Add("Page", 'P', true);
            b.Add(UpTriangle, 0, true);
            b.Add(DownTriangle, 0, true);
            b.Gap();
            b.Add("DOS", 'O', dos);
            b.Add("Files", 'F', files);
            b.Add("Log", 'L', log);
            // With all three hidden, a second gap would only widen the space before Exit.
            if (dos || files || log) b.Gap();
            b.Add("Exit", 'x', !Settings.HideExit);
            break;
        }
        case BarBanner:
            TitleText = BannerTitle;
            b.Add("Done", 'D', true);
            break;
        case BarModify:
            // Left empty so that DrawTitleBar shows the current page's title in its MODIFY form.
            TitleText.clear();
            b.Add("Add", 'A', true);
            b.Add("Edit", 'E', true);
            b.Add("Copy", 'C', true);
            b.Add("Move", 'M', true);
            // The hot key is the "l" because "D" belongs to Done and "E" to Edit in this set.
            b.Add("Delete", 'l', true);
            b.Gap();
            b.Add("Title", 'T', true);
            b.Add("Protect", 'P', true);
            b.Gap();
            b.Add("Setup", 'S', true);
            b.Gap();
            b.Add("Done", 'D', true);
            break;
        case BarViewer:
            TitleText = title;
            b.Add("Edit", 'E', true);
            b.Add("Print", 'P', true);
            b.Add("Done", 'D', true);
            break;
        case BarSearch:
            TitleText = Settings.FirstTitleText.Str() + " - " + Settings.SecondTitleText.Str();
            b.Add("Search", 'S', true);
            b.Add("Print", 'P', true);
            b.Add("Done", 'D', true);
            break;
        case BarEditor:
            TitleText = title;
            b.Add("Save", 'S', true);
            b.Add("Done", 'D', true);
            break;
        default: break;
    }
    if (mode != BarBanner) {
        b.Add("F1=Help", 0, true);
        CommandEntry& help = CommandBar.Entries[CommandBar.Count];
        // Overrides the flowing position to align the button right, one character short of MaxX.
        // With a CharWidth of 8 and a MaxX of 639, the width is 64 and X becomes 567.
        help.X = MaxX - help.Width - CharWidth;
    }
    // The Shown flags are left alone: they describe the screen, which still has the old bars until
    // the next draw.
    BarMessage.clear();
    StatusMessage.clear();
    BarMode = mode;
}

// CommandPressed follows the argument even when the entry is hidden or out of range and nothing is
// drawn.
void DrawCommand(int entry, bool pressed) {
    MouseHide();
    if (entry >= 1 && entry <= CommandBar.Count) {
        const CommandEntry& e = CommandBar.Entries[entry];
        if (e.Shown) DrawButton(e.X, e.Y, e.Width, e.Height, e.Label, e.HotKey, pressed);
    }
    CommandPressed = pressed;
    MouseShow();
}

int HitTestCommandBar() {
    int hit = 0;
    for (int i = 1; i <= CommandBar.Count; ++i) {
        const CommandEntry& e = CommandBar.Entries[i];
        // The Shown test matters because a hidden entry lies almost exactly where the next shown
        // one does. The area reaches 2 pixels beyond the box: X 9 and Width 40 match EventX 7 to
        // 50.
        if (e.Shown && e.X - 2 <= EventX && EventX <= e.X + e.Width + 1 && e.Y - 2 <= EventY &&
            EventY <= e.Y + e.Height + 1)
            hit = i;
    }
    return hit;
}

// The comparison is exact, including case, and hidden entries are found too; check Shown where
// that matters.
int FindCommandEntry(std::string_view label) {
    for (int i = 1; i <= CommandBar.Count; ++i)
        if (CommandBar.Entries[i].Label.View() == label) return i;
    return 0;
}

void DrawTitleBar() {
    MouseHide();
    SetColor(Black);
    SetFillColor(SchemeColor(ClrTitleBar));
    Bar(0, 0, MaxX, TitleBarHeight - 3);
    Line(0, TitleBarHeight - 2, MaxX, TitleBarHeight - 2);
    SetColor(SchemeColor(ClrTitleText));
    if (!TitleText.empty()) {
        OutTextCentered(0, 0, MaxX, TitleBarHeight - 2, TitleText);
    } else {
        // Falls back to page 1 so that PageTitles is not indexed with a page number out of range.
        const int page = (CurrentPage >= 1 && CurrentPage <= PageCount) ? CurrentPage : 1;
        PString<255> text = PageTitles[page];
        if (BarMode == BarModify) text = "MODIFY (" + PageTitles[page] + ")";
        OutTextCentered(0, 0, MaxX, TitleBarHeight - 2, text);
        const std::string digits = std::to_string(page);
        const int n = static_cast<int>(digits.size());
        OutTextCentered(MaxX - (n + 1) * CharWidth, 0, n, TitleBarHeight - 2, digits);
    }
    MouseShow();
}

void DrawCommandBar() {
    MouseHide();
    SetColor(Black);
    SetFillColor(SchemeColor(ClrMenuBar));
    Bar(0, TitleBarHeight - 1, MaxX, TitleBarHeight + CommandBarHeight - 2);
    Line(0, TitleBarHeight + CommandBarHeight - 1, MaxX, TitleBarHeight + CommandBarHeight - 1);
    if (!BarMessage.empty()) {
        SetColor(SchemeColor(ClrMenuText));
        OutTextView(CharWidth, TitleBarHeight + CommandBarHeight / 2 - 1, BarMessage);
        BarMessageShown = true;
    } else {
        // The entries survive while a hint covers them, so emptying BarMessage and drawing again
        // brings the buttons back.
        for (int n = 1; n <= CommandBar.Count; ++n) DrawCommand(n, false);
        BarMessageShown = false;
    }
    // Needed for the hint branch, where no DrawCommand call has reset it.
    CommandPressed = false;
    MouseShow();
}

void ShowMacroBanner(std::string_view text) {
    const int b = StatusLineTop();
    SetColor(White);
    SetFillStyle(SolidFill, ColorDisplay ? LightRed : Black);
    // Half the text's width in pixels: 33 characters at a CharWidth of 8 give 132, and the box
    // extends 2 pixels further on either side.
    const int half = (static_cast<int>(text.size()) * CharWidth) / 2;
    const int c = WorkArea.x + WorkArea.width / 2;
    Bar(c - half - 2, b + 6, c + half + 2, b + 10 + CharHeight);
    OutTextCentered(0, b + 2, MaxX, TitleBarHeight, text);
}

void DrawStatusLine() {
    const int b = StatusLineTop();
    MouseHide();
    SetColor(Black);
    SetFillColor(SchemeColor(ClrStatusBar));
    Bar(0, b + 2, MaxX, MaxY);
    Line(0, b + 1, MaxX, b + 1);
    // A macro banner takes precedence over a hint; StatusMessage keeps its text and appears at the
    // first redraw after the macro ends.
    if (MacroMode >= MacroPlaying) {
        ShowMacroBanner(MacroMode == MacroRecording ? "RECORDING MACRO - Press F10 to stop"
                                                    : "RUNNING MACRO - Press F10 to stop");
        StatusMessageShown = true;
        ClockEnabled = false;
    } else if (!StatusMessage.empty()) {
        SetColor(SchemeColor(ClrStatusText));
        OutTextCentered(0, b + 2, MaxX, TitleBarHeight - 1, StatusMessage);
        StatusMessageShown = true;
        ClockEnabled = false;
    } else {
        StatusMessageShown = false;
        // Nothing is written on the line here; this branch leaves it blank and resets the clock's
        // state.
        ClockStamp = 100.0;
        IdleDeadline = 100.0;
        ClockEnabled = true;
    }
    MouseShow();
}

void DrawScreenBars() {
    DrawTitleBar();
    DrawCommandBar();
    DrawStatusLine();
}

// An empty text removes the hint from that bar and leaves the other bar's hint untouched.
void ShowHint(std::string_view text, bool onStatusLine) {
    if (onStatusLine) {
        StatusMessage = text;
        DrawStatusLine();
    } else {
        BarMessage = text;
        DrawCommandBar();
    }
}

void ClearHints() {
    // Both texts must be empty before the redraws, which would otherwise paint the hints again.
    BarMessage.clear();
    StatusMessage.clear();
    if (BarMessageShown) DrawCommandBar();
    if (StatusMessageShown) DrawStatusLine();
}
