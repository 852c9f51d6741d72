// The main screen: a title bar at the top, the command bar of push buttons under it, the WorkArea
// with the icons, and a status line at the bottom (date and clock, a hint, or a macro banner).
// This module owns the command sets of the command bar, their layout and hit testing, and the
// drawing of the three bars.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

// One button of the command bar. A hidden entry keeps its number but is neither drawn nor hit.
struct CommandEntry {
    PString<14> Label;
    char HotKey = 0;  // the letter of the label that is underlined; 0 none
    bool Shown = false;
    int X = 0, Y = 0, Width = 0, Height = 0;  // the label box; the outline lies 3 pixels outside
};

constexpr int CommandBarCapacity = 12;

// The command sets.
enum BarModes : std::uint8_t {
    BarMain = 0,    // browse: Info Modify Page up down DOS Files Log Exit F1=Help
    BarBanner = 1,  // help window: Done
    BarModify = 2,  // MODIFY: Add Edit Copy Move Delete Title Protect Setup Done F1=Help
    BarViewer = 3,  // Edit Print Done F1=Help
    BarSearch = 4,  // Search Print Done F1=Help
    BarEditor = 5,  // Save Done F1=Help
};

struct CommandBarRecord {
    CommandEntry Entries[CommandBarCapacity + 1];  // numbered from 1
    int Count = 0;
};
extern CommandBarRecord CommandBar;
extern std::uint8_t BarMode;

// The title of the help window's bar.
constexpr std::string_view BannerTitle = "Iconara 1.0";

// When not empty, the title bar shows it instead of the page title.
extern PString<255> TitleText;
// Hints shown instead of the command bar's buttons or the status line's date and clock.
extern PString<255> BarMessage, StatusMessage;
// The command bar shows BarMessage / the status line shows StatusMessage or a macro banner.
extern bool BarMessageShown, StatusMessageShown;
// The last DrawCommand drew a pressed button.
extern bool CommandPressed;

// The bars as before the first BuildCommandBar: no entries, the main mode, no title or hints.
void ResetMainScreen();
// Fills the entries and TitleText for a command set; draws nothing. Empties both hints.
void BuildCommandBar(std::uint8_t mode, std::string_view title);
void DrawCommand(int entry, bool pressed);
// The shown entry under (EventX, EventY), the last one that matches; 0 for none.
int HitTestCommandBar();
// The number of the entry with this label in the current set, 0 when it has none.
int FindCommandEntry(std::string_view label);

void DrawTitleBar();
void DrawCommandBar();
void DrawStatusLine();
void DrawScreenBars();  // title bar, command bar, status line
void ShowMacroBanner(std::string_view text);

// A hint on the status line (onStatusLine) or on the command bar, drawn at once.
void ShowHint(std::string_view text, bool onStatusLine);
// Empties both hints and redraws the bars that showed one.
void ClearHints();
