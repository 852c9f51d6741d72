#include "menu/settings.h"

#include "menu/overlay.h"
#include "menu/startup.h"
#include "platform/dos/dos.h"


SettingsRecord Settings{};

void ResetSettings() { Settings = SettingsRecord{}; }

const PString<19> ColorElementNames[ColorElementCount] = {
    "Menu Background",     "Icon Text",           "Title Bar",          "Title Text",
    "Menu Bar",            "Menu Text",           "Status Bar",         "Status Text",
    "Command Buttons",     "Dialog Interior",     "Dialog Border",      "Dialog Text",
    "Dialog Edit Box",     "Dialog Edit Text",    "List Box Title Bar", "List Box Title Text",
    "List Box Interior",   "List Box Text",       "List Box Scroll Bar", "Help Background",
    "Help Text",           "Help Scroll Bar",     "Help Highlight",     "Help Highlight Text",
    "Viewer Background",   "Viewer Text",         "Viewer Scroll Bar",  "Editor Background",
    "Editor Text",         "Editor Cursor",       "Editor Cursor Text", "Editor Scroll Bar",
    "Time Log Title Bar",  "Time Log Title Text", "Time Log Background", "Time Log Text",
    "Time Log Scroll Bar",
};

namespace {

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

}  // namespace

bool LoadSettings() {
    SettingsRecord record;
    if (ReadSettingsFile(record) == DosOk) {
        Settings = record;
        return true;
    }
    // The services fill in their defaults; the page at least is valid should they be missing.
    Settings = SettingsRecord{};
    Settings.CurrentPage = 1;
    DefaultSettings();
    return false;
}

int SaveSettings() {
    SetMouseCursor(BusyCursor);
    int rc = DosReplaceFile(SettingsPath.View(), &Settings, sizeof Settings);
    if (!LeaveMenu) SetMouseCursor(ArrowCursor);
    return rc;
}
