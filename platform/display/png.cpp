// WritePng: the framebuffer as an 8-bit RGB PNG, colours through the palette.
#include "platform/display/compose.h"
#include "platform/display/display.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Runs libpng on an open file; false when libpng reports an error.
bool EncodeRows(std::FILE* file, const FrameBuffer& fb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(fb.Width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb.Width), static_cast<png_uint_32>(fb.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < fb.Height; ++y) {
        const std::uint8_t* src = fb.Pixels.data() + static_cast<std::size_t>(y) * fb.Width;
        for (int x = 0; x < fb.Width; ++x) {
            const PaletteColor c = PaletteRgb(fb.Colors, src[x]);
            row[3 * x] = c.R;
            row[3 * x + 1] = c.G;
            row[3 * x + 2] = c.B;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const FrameBuffer& fb, const std::string& path) {
    if (fb.Width <= 0 || fb.Height <= 0 ||
        fb.Pixels.size() < static_cast<std::size_t>(fb.Width) * static_cast<std::size_t>(fb.Height))
        return false;
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool encoded = EncodeRows(file, fb);
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
