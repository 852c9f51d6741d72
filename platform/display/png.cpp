// WritePng: the framebuffer as an 8-bit RGB PNG, colours through the palette.
#include "platform/common/host_files.h"
#include "platform/display/compose.h"
#include "platform/display/display.h"
#include "platform/graphics/png_codec.h"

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
    return WriteWholeHostFile(path, png);
}
