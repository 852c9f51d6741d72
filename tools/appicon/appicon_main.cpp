// appicon SIZE FILE.png [SIZE FILE.png ...]: writes Iconara's icon at each size as an RGBA PNG.
#include "platform/common/program_info.h"
#include "platform/display/app_icon.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "Usage: %s SIZE FILE.png [SIZE FILE.png ...]\n"
    "Writes Iconara's icon SIZE x SIZE pixels large (1 to 1024) into each FILE.png.\n";

bool WriteIcon(int size, const std::string& path) {
    const std::vector<std::uint32_t> pixels = AppIconPixels(size);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint32_t p =
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
                png_byte* out = &row[static_cast<std::size_t>(x) * 4];
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
                out[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "appicon", Usage)) return 0;
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: appicon SIZE FILE.png [SIZE FILE.png ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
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
