// libFuzzer target: ZK.INF. Whatever the file holds, the record read must have every field the
// menu uses in its range, the main screen must draw from it, and it must be written and read
// back unchanged.
#include "dialogs/work_area.h"
#include "fuzz/readers/fuzz_env.h"
#include "screen/main_screen.h"

#include <cstring>

namespace {

void CheckRanges(const SettingsRecord& s) {
    for (std::uint8_t c : s.ColorScheme)
        if (c > 15) fuzz_env::Fail("a colour above 15");
    const std::uint8_t switches[] = {s.HideExit,           s.HideDos,       s.HideModify,     s.HideLog,
                                     s.HideFiles,          s.SoundEnabled,  s.ConfirmActions, s.ThreeDStyle,
                                     s.ShowSpeedKeys,      s.ModifyPattern, s.SnapToGrid,     s.TimeLog,
                                     s.TwentyFourHourClock};
    for (std::uint8_t v : switches)
        if (v > 1) fuzz_env::Fail("a switch above 1");
    if (s.MouseSpeed > 2 || s.MacroSpeed > 2 || s.MacroMode > 3) fuzz_env::Fail("a speed or mode out of range");
    if (s.CurrentPage < 1 || s.CurrentPage > 50) fuzz_env::Fail("a page outside 1..50");
    if (s.MacroLine < 0) fuzz_env::Fail("a negative macro line");
    if (s.MenuFileName.size() > 79 || s.MacroFileName.size() > 79 || s.SecondTitleText.size() > 34 ||
        s.FirstTitleText.size() > 40)
        fuzz_env::Fail("a text longer than its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    fuzz_env::WriteHost("ZK.INF", data, size);
    LoadSettings();
    CheckRanges(Settings);
    // The screen draws its bars, its title and its clock from the record.
    RepaintScreen();
    const SettingsRecord read = Settings;
    if (SaveSettings() != 0) fuzz_env::Fail("ZK.INF could not be written");
    Settings = SettingsRecord{};
    if (!LoadSettings()) fuzz_env::Fail("the ZK.INF written does not read back");
    if (std::memcmp(&read, &Settings, sizeof Settings) != 0)
        fuzz_env::Fail("ZK.INF changes when written and read back");
    return 0;
}
