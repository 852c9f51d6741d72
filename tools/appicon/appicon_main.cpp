// appicon SIZE FILE.png [SIZE FILE.png ...]: writes Iconara's icon at each size as an RGBA PNG.
#include "platform/common/host_files.h"
#include "platform/common/program_info.h"
#include "platform/display/app_icon.h"
#include "platform/graphics/png_codec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Takes the arguments as size and file pairs and handles them strictly in order: the size is
// checked, the icon is drawn, encoded and written, then the next pair is read. A bad pair
// therefore ends the run with the earlier files already written.
const char* const Usage =
    "Usage: %s SIZE FILE.png [SIZE FILE.png ...]\n"
    "Writes Iconara's icon SIZE x SIZE pixels large (1 to 1024) into each FILE.png.\n";

bool WriteIcon(int size, const std::string& path) {
    const std::vector<std::uint32_t> pixels = AppIconPixels(size);
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i];
        // Each pixel is one word with alpha in the top byte, unpacked to R, G, B, A bytes:
        // 0xFF102030 becomes 10 20 30 FF.
        rgba[i * 4] = static_cast<std::uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    const std::string png = EncodePng(size, size, rgba.data(), true);
    return !png.empty() && WriteWholeHostFile(path, png);
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "appicon", Usage)) return 0;
    // The program name counts too, so complete pairs make argc odd: 3, 5, 7.
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: appicon SIZE FILE.png [SIZE FILE.png ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        // Trailing characters as in "32x" leave *end nonzero; an empty argument parses as 0 and
        // fails the range.
        if (!end || *end || size < 1 || size > 1024) {
            std::fprintf(stderr, "appicon: %s is no size from 1 to 1024\n", argv[i]);
            return 2;
        }
        if (!WriteIcon(static_cast<int>(size), argv[i + 1])) {
            std::fprintf(stderr, "appicon: %s cannot be written\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
