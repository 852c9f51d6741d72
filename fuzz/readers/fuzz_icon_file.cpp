// libFuzzer target: the icon file. Every record of the file (up to 64) is drawn in a 16-colour
// and in two 2-colour modes, with and without the or-pass of the mask, at the edges of the screen
// as well as inside; the first record is also imported as a foreign icon file.
#include "fuzz/readers/fuzz_env.h"

namespace {

struct Mode {
    int Driver, Number;
};
constexpr Mode Modes[] = {{VGA, VGAHi}, {CGA, CGAHi}, {HercMono, HercMonoHi}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    fuzz_env::WriteHost("ICONS.DEF", data, size);
    fuzz_env::WriteHost("ONE.ICO", data, size);
    for (const Mode& mode : Modes) {
        fuzz_env::OpenScreen(mode.Driver, mode.Number);
        if (!OpenIconFile("C:\\ICONS.DEF", 3, ColorDisplay != 0)) fuzz_env::Fail("the icon file did not open");
        const int records = IconCount < 64 ? IconCount : 64;
        for (int k = -1; k <= records; ++k) {
            DrawIcon(static_cast<std::int16_t>(k), 100 + 8 * (k & 15), 100, true);
            DrawIcon(static_cast<std::int16_t>(k), MaxX - 20, MaxY - 20, false);
        }
        int error = 0;
        if (ImportIcon("C:\\ONE.ICO", error) == 0) {
            if (!IconRecordSound(IconCacheFront->Record)) fuzz_env::Fail("an unsound icon was imported");
            DrawIcon(IconCacheFront->Number, 0, 0, true);
        }
        CloseIconFile();
    }
    fuzz_env::OpenScreen(VGA, VGAHi);
    return 0;
}
