/*
 * Holds the globals that start-up shares with the other modules and the small routines that fill
 * them. Screen sizes are derived from the current font and graphics mode, command-line parameters
 * are copied into a private list that the switch lookup searches, and mouse events land in a
 * one-event mailbox that each new event overwrites. Pointer shapes are built from text drawings
 * into mask words, which must happen before a pointer can be set.
 */
#include "menu/startup.h"

#include "platform/common/text.h"
#include "platform/graphics/graph.h"
#include "platform/mouse/mouse.h"

#include <array>
#include <string>
#include <vector>

int CharWidth = 8, CharHeight = 8, MaxX = 639, MaxY = 479, TitleBarHeight = 20, CommandBarHeight = 22;
ScreenRect WorkArea{0, 42, 639, 415};

std::uint8_t FreshStart = 1;
std::uint8_t LeaveMenu = 0;
std::uint8_t ColorDisplay = 1;
std::uint8_t IconCacheSize = 30;
int GraphDriver = 0, GraphMode = 0;
PathString AppBatchPath;
PathString SettingsPath;
PathString IconFilePath;
PString<26> DriveLetters;

// Volatile makes a polling loop reread memory each time instead of reusing an earlier value.
volatile std::uint16_t MouseEventMask = 0, MouseButtons = 0;
volatile std::int16_t MouseX = 0, MouseY = 0;

MouseCursorShape BusyCursor, ArrowCursor;

void ResetStartupState() {
    FreshStart = 1;
    LeaveMenu = 0;
    ColorDisplay = 1;
    IconCacheSize = 30;
    GraphDriver = GraphMode = 0;
    AppBatchPath.clear();
    SettingsPath.clear();
    IconFilePath.clear();
    DriveLetters.clear();
    MouseEventMask = 0;
    MouseButtons = 0;
    MouseX = 0;
    MouseY = 0;
}

void ComputeScreenLayout() {
    CharWidth = TextWidth("M");
    CharHeight = TextHeight("My");
    MaxX = GetMaxX();
    MaxY = GetMaxY();
    TitleBarHeight = 2 * CharHeight + 4;
    // With CharHeight 8 this is 4 + 16 + 2 = 22, and the title bar above is 20, so the work area
    // starts at row 42.
    CommandBarHeight = CharHeight / 2 + 2 * CharHeight + 2;
    WorkArea.x = 0;
    WorkArea.y = TitleBarHeight + CommandBarHeight;
    WorkArea.width = MaxX;
    // The command bar height is taken off twice because the status line is equally tall: 479 - 44
    // - 20 = 415.
    WorkArea.height = MaxY - 2 * CommandBarHeight - TitleBarHeight;
}

// ---- command line ----

namespace {
std::vector<std::string> Parameters;

}  // namespace

void SetProgramParameters(int count, const char* const* parameters) {
    Parameters.clear();
    // A null entry is stored as an empty string, since std::string must not be built from a null
    // pointer.
    for (int i = 0; i < count; ++i) Parameters.emplace_back(parameters[i] ? parameters[i] : "");
}

int ParameterCount() { return static_cast<int>(Parameters.size()); }

std::string_view Parameter(int index) {
    if (index < 1 || index > ParameterCount()) return {};
    // The view points into the stored string, so it is valid only until SetProgramParameters runs
    // again.
    return Parameters[static_cast<std::size_t>(index - 1)];
}

bool GetSwitch(char letter, PString<255>& text) {
    text.clear();
    for (const std::string& p : Parameters) {
        std::string up = UpperText(p);
        // No early exit, so a later match replaces an earlier one: "/i10 /I20" yields "/I20". The
        // letter must be passed in upper case, as it is compared with upper-cased text.
        if (up.size() >= 2 && up[0] == '/' && up[1] == letter) text = up;
    }
    return !text.empty();
}

// ---- mouse ----

void MouseEventHandler(std::uint16_t mask, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
    MouseEventMask = mask;
    MouseButtons = buttons;
    MouseX = x;
    MouseY = y;
}

namespace {

// A pointer drawn as 16 rows of 16 cells: '#' black, 'o' white, anything else transparent.
using ShapeArt = std::array<const char*, 16>;

std::array<std::uint16_t, 32> BuildShape(const ShapeArt& art) {
    std::array<std::uint16_t, 32> words{};
    for (int row = 0; row < 16; ++row) {
        std::uint16_t screen = 0, cursor = 0;
        for (int col = 0; col < 16; ++col) {
            char c = art[static_cast<std::size_t>(row)][col];
            // Column 0 is the highest bit. The row "#o#" followed by 13 dots gives screen 0x1FFF
            // and cursor 0x4000; black sets neither mask.
            std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
            if (c == 'o')
                cursor |= bit;
            else if (c != '#')
                screen |= bit;
        }
        words[static_cast<std::size_t>(row)] = screen;
        words[static_cast<std::size_t>(row) + 16] = cursor;
    }
    return words;
}

constexpr ShapeArt ArrowArt = {
    "#...............", "##..............", "#o#.............", "#oo#............",
    "#ooo#...........", "#oooo#..........", "#ooooo#.........", "#oooooo#........",
    "#ooooooo#.......", "#oooo#####......", "#oo#oo#.........", "#o#.#oo#........",
    "##..#oo#........", ".....#oo#.......", ".....#oo#.......", "......##........",
};

constexpr ShapeArt BusyArt = {
    "###########.....", "#ooooooooo#.....", "#ooo###ooo#.....", "#o##ooo##o#.....",
    "#o#oo#oo#o#.....", "##ooo#ooo##.....", "##ooo#ooo##.....", "##ooo####o#.....",
    "##ooooooo##.....", "#o#ooooo#o#.....", "#o##ooo##o#.....", "#ooo###ooo#.....",
    "#ooooooooo#.....", "###########.....", "................", "................",
};

// The cursor shapes keep pointers into these arrays, so they need static lifetime.
std::array<std::uint16_t, 32> ArrowWords, BusyWords;

}  // namespace

void InitMouseCursors() {
    ArrowWords = BuildShape(ArrowArt);
    BusyWords = BuildShape(BusyArt);
    ArrowCursor = {ArrowWords.data(), 0, 0};
    BusyCursor = {BusyWords.data(), 4, 0};
}

void SetMouseCursor(const MouseCursorShape& shape) {
    // Before InitMouseCursors has run, the global shapes hold null and the call does nothing.
    if (!shape.Shape) return;
    MouseDriverSetShapeWords(shape.HotX, shape.HotY, shape.Shape);
}
