// libFuzzer target: a picture file. The first byte picks the name's extension (PNG, XPM, SVG or
// none), the rest is the file. A picture read is of a size in range with every pixel there, and
// becomes an icon record.
#include "desktop/picture_icon.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_picture: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const extensions[] = {"png", "xpm", "svg", ""};
    const std::string extension = extensions[data[0] % 4];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ovl::Picture picture;
    const int rc = ovl::DecodePicture(bytes, extension, picture);
    if (rc != 0) {
        if (rc != 106) Fail("a result other than 0 and 106");
        if (picture.Width != 0 || !picture.Rgba.empty()) Fail("a picture kept after it was refused");
        return 0;
    }
    if (picture.Width < 1 || picture.Height < 1 || picture.Width > 4096 || picture.Height > 4096)
        Fail("a picture of a size out of range");
    if (picture.Rgba.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 4)
        Fail("a picture with pixels missing");
    if (extension == "svg" && picture.Width > 64 && picture.Height > 64) Fail("a drawing not drawn at the icon's size");
    ovl::IconOfPicture(picture);
    return 0;
}
