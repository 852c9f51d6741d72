#include "menu/settings.h"

#include "menu/overlay.h"
#include "menu/startup.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

SettingsRecord Settings{};

void ResetSettings() { Settings = SettingsRecord{}; }

const PString<19> ColorElementNames[ColorElementCount] = {
    "Menu Background",     "Icon Text",           "Title Bar",          "Title Text",          "Menu Bar",
    "Menu Text",           "Status Bar",          "Status Text",        "Command Buttons",     "Dialog Interior",
    "Dialog Border",       "Dialog Text",         "Dialog Edit Box",    "Dialog Edit Text",    "List Box Title Bar",
    "List Box Title Text", "List Box Interior",   "List Box Text",      "List Box Scroll Bar", "Help Background",
    "Help Text",           "Help Scroll Bar",     "Help Highlight",     "Help Highlight Text", "Viewer Background",
    "Viewer Text",         "Viewer Scroll Bar",   "Editor Background",  "Editor Text",         "Editor Cursor",
    "Editor Cursor Text",  "Editor Scroll Bar",   "Time Log Title Bar", "Time Log Title Text", "Time Log Background",
    "Time Log Text",       "Time Log Scroll Bar",
};

namespace {

// What each element is drawn on: a ground of its own (-1), or the element whose ground it is
// written or drawn on.
constexpr int Ground = -1;
constexpr int DrawnOn[ColorElementCount] = {
    Ground,
    ClrMenuBackground,  // Menu Background, Icon Text
    Ground,
    ClrTitleBar,  // Title Bar, Title Text
    Ground,
    ClrMenuBar,  // Menu Bar, Menu Text
    Ground,
    ClrStatusBar,  // Status Bar, Status Text
    Ground,        // Command Buttons (chosen by the button style below)
    Ground,
    ClrDialogInterior,
    ClrDialogInterior,  // Dialog Interior, Border, Text
    Ground,
    ClrDialogEditBox,  // Dialog Edit Box, Edit Text
    Ground,
    ClrListBoxTitleBar,  // List Box Title Bar, Title Text
    Ground,
    ClrListBoxInterior,  // List Box Interior, Text
    Ground,              // List Box Scroll Bar
    Ground,
    ClrHelpBackground,  // Help Background, Text
    Ground,             // Help Scroll Bar
    ClrHelpBackground,
    ClrHelpHighlight,  // Help Highlight (stands out of the page), its Text
    Ground,
    ClrViewerBackground,  // Viewer Background, Text
    Ground,               // Viewer Scroll Bar
    Ground,
    ClrEditorBackground,  // Editor Background, Text
    ClrEditorBackground,
    ClrEditorCursor,  // Editor Cursor (stands out of the page), its Text
    Ground,           // Editor Scroll Bar
    Ground,
    ClrTimeLogTitleBar,  // Time Log Title Bar, Title Text
    Ground,
    ClrTimeLogBackground,  // Time Log Background, Text
    Ground,                // Time Log Scroll Bar
};

constexpr bool IsLight(std::uint8_t colour) { return colour == 7 || colour >= 9; }

// Colours a two-colour screen shows itself (by the lowest bit): black 0, white 1, and the white 15
// of its default scheme. A scheme of these alone was made on such a screen.
constexpr bool ShownInTwoColours(std::uint8_t colour) { return colour == 0 || colour == 1 || colour == 15; }

bool MadeInTwoColours(const std::uint8_t (&scheme)[ColorElementCount]) {
    for (std::uint8_t c : scheme)
        if (!ShownInTwoColours(c)) return false;
    return true;
}

// Reads exactly one record from the file; any shortfall is a failure.
int ReadSettingsFile(SettingsRecord& record) {
    DosHandle h = -1;
    int rc = DosOpen(SettingsPath.View(), DosOpenMode::Read, h);
    if (rc != DosOk) return rc;
    std::size_t got = 0;
    rc = DosRead(h, &record, sizeof record, got);
    if (rc == DosOk && got != sizeof record) rc = DosReadError;
    int closeRc = DosClose(h);
    return rc != DosOk ? rc : closeRc;
}

void LoadDefaults() {
    // The services fill in their defaults; the page at least is valid should they be missing.
    Settings = SettingsRecord{};
    Settings.CurrentPage = 1;
    DefaultSettings();
}

// The one-byte switches of the record: 0 or 1.
std::uint8_t SettingsRecord::*const Switches[] = {
    &SettingsRecord::HideExit,
    &SettingsRecord::HideDos,
    &SettingsRecord::HideModify,
    &SettingsRecord::HideLog,
    &SettingsRecord::HideFiles,
    &SettingsRecord::SoundEnabled,
    &SettingsRecord::ConfirmActions,
    &SettingsRecord::ThreeDStyle,
    &SettingsRecord::ShowSpeedKeys,
    &SettingsRecord::ModifyPattern,
    &SettingsRecord::SnapToGrid,
    &SettingsRecord::TimeLog,
    &SettingsRecord::TwentyFourHourClock,
};

// The small numbers with their largest value.
struct Limit {
    std::uint8_t SettingsRecord::*Field;
    std::uint8_t Largest;
};
const Limit Limits[] = {
    {&SettingsRecord::MouseSpeed, 2},
    {&SettingsRecord::MacroMode, MacroModeLargest},
    {&SettingsRecord::MacroSpeed, 2},
};

bool InRange(const SettingsRecord& r) {
    for (std::uint8_t c : r.ColorScheme)
        if (c > 15) return false;
    for (auto field : Switches)
        if (r.*field > 1) return false;
    for (const Limit& l : Limits)
        if (r.*l.Field > l.Largest) return false;
    // A stored length is a byte: it may be above the capacity of a text read from a file.
    return r.CurrentPage >= 1 && r.CurrentPage <= 50 && r.MacroLine >= 0 &&
           r.MenuFileName.Length() <= r.MenuFileName.Capacity && r.MacroFileName.Length() <= r.MacroFileName.Capacity &&
           r.SecondTitleText.Length() <= r.SecondTitleText.Capacity &&
           r.FirstTitleText.Length() <= r.FirstTitleText.Capacity;
}

}  // namespace

std::uint8_t SchemeColor(ColorElement element) {
    const std::uint8_t colour = Settings.ColorScheme[element];
    if (GetMaxColor() >= 15) return colour;
    // The 3-D labels are white on the face, the flat ones black.
    if (element == ClrCommandButtons) return Settings.ThreeDStyle ? 0 : 15;
    // A scheme made on a two-colour screen is drawn as it was chosen.
    if (MadeInTwoColours(Settings.ColorScheme)) return (colour & 1) ? 15 : 0;
    const int on = DrawnOn[element];
    if (on == Ground) return IsLight(colour & 15) ? 15 : 0;
    return SchemeColor(static_cast<ColorElement>(on)) == 15 ? 0 : 15;
}

void BringSettingsIntoRange(SettingsRecord& record, const SettingsRecord& defaults) {
    for (std::size_t i = 0; i < ColorElementCount; ++i)
        if (record.ColorScheme[i] > 15) record.ColorScheme[i] = defaults.ColorScheme[i] & 15;
    for (auto field : Switches)
        if (record.*field > 1) record.*field = defaults.*field > 1 ? 0 : defaults.*field;
    for (const Limit& l : Limits)
        if (record.*l.Field > l.Largest) record.*l.Field = defaults.*l.Field > l.Largest ? 0 : defaults.*l.Field;
    if (record.CurrentPage < 1 || record.CurrentPage > 50) record.CurrentPage = 1;
    if (record.MacroLine < 0) record.MacroLine = 0;
    // A stored length above a text's capacity would reach into the fields behind it.
    record.MenuFileName.Truncate(record.MenuFileName.Capacity);
    record.MacroFileName.Truncate(record.MacroFileName.Capacity);
    record.SecondTitleText.Truncate(record.SecondTitleText.Capacity);
    record.FirstTitleText.Truncate(record.FirstTitleText.Capacity);
}

bool LoadSettings() {
    SettingsRecord record;
    if (ReadSettingsFile(record) == DosOk) {
        if (!InRange(record)) {
            LoadDefaults();
            const SettingsRecord defaults = Settings;
            BringSettingsIntoRange(record, defaults);
        }
        Settings = record;
        return true;
    }
    LoadDefaults();
    return false;
}

int SaveSettings() {
    SetMouseCursor(BusyCursor);
    int rc = DosReplaceFile(SettingsPath.View(), &Settings, sizeof Settings);
    if (!LeaveMenu) SetMouseCursor(ArrowCursor);
    return rc;
}
