// WritePng: the framebuffer as an 8-bit RGB PNG, colours through the palette.
#include "platform/display/compose.h"
#include "platform/display/display.h"
#include "platform/graphics/png_codec.h"

#include <cstdio>
#include <vector>

bool WritePng(const FrameBuffer& fb, const std::string& path) {
    if (fb.Width <= 0 || fb.Height <= 0 ||
        fb.Pixels.size() < static_cast<std::size_t>(fb.Width) * static_cast<std::size_t>(fb.Height))
        return false;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(fb.Width) * static_cast<std::size_t>(fb.Height) * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        const PaletteColor c = PaletteRgb(fb.Colors, fb.Pixels[i]);
        rgb[3 * i] = c.R;
        rgb[3 * i + 1] = c.G;
        rgb[3 * i + 2] = c.B;
    }
    const std::string png = EncodePng(fb.Width, fb.Height, rgb.data(), false);
    if (png.empty()) return false;
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
