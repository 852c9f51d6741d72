// libFuzzer target: the window-state file. Whatever it holds, a placement read as valid has sizes
// and a position in range, writes back to a text that reads as the same placement, and answers
// the size of any mode it keeps.
#include "platform/display/window_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_window_state: %s\n", what);
    std::abort();
}

bool Same(const WindowPlacement& a, const WindowPlacement& b) {
    if (a.Valid != b.Valid || a.X != b.X || a.Y != b.Y || a.Width != b.Width || a.Height != b.Height ||
        a.PictureWidth != b.PictureWidth || a.PictureHeight != b.PictureHeight || a.Fullscreen != b.Fullscreen ||
        a.OtherSizes.size() != b.OtherSizes.size())
        return false;
    for (std::size_t i = 0; i < a.OtherSizes.size(); ++i) {
        const WindowSize &s = a.OtherSizes[i], &t = b.OtherSizes[i];
        if (s.Width != t.Width || s.Height != t.Height || s.PictureWidth != t.PictureWidth ||
            s.PictureHeight != t.PictureHeight)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WindowPlacement read = ParseWindowPlacement(std::string(reinterpret_cast<const char*>(data), size));
    if (!read.Valid) return 0;
    if (read.Width < 64 || read.Height < 64 || read.Width > 32768 || read.Height > 32768)
        Fail("a size out of range read as valid");
    if (read.X < -100000 || read.X > 100000 || read.Y < -100000 || read.Y > 100000)
        Fail("a position out of range read as valid");
    if (!Same(ParseWindowPlacement(FormatWindowPlacement(read)), read))
        Fail("a placement that does not read back as written");
    WindowSize kept;
    if (!WindowSizeFor(read, read.PictureWidth, read.PictureHeight, kept)) Fail("the latest size is not found");
    for (const WindowSize& s : read.OtherSizes) WindowSizeFor(read, s.PictureWidth, s.PictureHeight, kept);
    return 0;
}
