// libFuzzer target: macro files. Each line is parsed; a line that parses is formatted and parsed
// again to the same event (when its fields are in their ranges). Then the whole file is played as
// the event reader plays it: an error box may only open once the macro has stopped, and at most
// one opens for a bad line.
#include "fuzz/readers/fuzz_env.h"

#include <string_view>

namespace {

int Boxes = 0;

void CountBox(int) {
    if (MacroMode != MacroOff || MacroOpen) fuzz_env::Fail("a macro error box opened while the macro still plays");
    ++Boxes;
}

bool SameEvent(const MacroEvent& a, const MacroEvent& b) {
    return a.Kind == b.Kind && a.Target == b.Target && a.Buttons == b.Buttons && a.Key == b.Key && a.X == b.X &&
           a.Y == b.Y && a.Shift == b.Shift && a.Ctrl == b.Ctrl && a.Time == b.Time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        MacroEvent e;
        if (ParseMacroLine(text.substr(at, end - at), e) == 0) {
            MacroEvent again;
            if (ParseMacroLine(FormatMacroLine(e).View(), again) != 0 || !SameEvent(e, again))
                fuzz_env::Fail("a macro line does not read back as it was written");
        }
        at = end + 1;
    }

    fuzz_env::WriteHost("TEST.MAC", data, size);
    MacroErrorHandler = CountBox;
    Boxes = 0;
    // The first byte picks how many lines a resumed macro skips.
    const std::int16_t skip = size > 0 ? static_cast<std::int16_t>(data[0] % 8) : 0;
    StartPlayback("C:\\TEST.MAC", skip, 0);
    for (int played = 0; MacroMode == MacroPlaying && played < 100000; ++played) {
        std::uint8_t kind, target, buttons, key;
        std::int16_t x, y;
        bool shift, ctrl;
        PlayNextEvent(kind, target, buttons, x, y, key, shift, ctrl);
    }
    if (MacroMode != MacroOff || MacroOpen) fuzz_env::Fail("the macro did not stop at its end");
    if (Boxes > 1) fuzz_env::Fail("more than one macro error box for one macro");
    return 0;
}
