/*
 * Builds each frame in palette indices first and turns them into colours last, so the pointer's
 * masks act on index bits and not on RGB values. ComposeArgb runs ComposeIndices into a scratch
 * buffer, then maps each index through a table filled by PaletteRgb.
 */
#include "platform/display/compose.h"

PaletteColor PaletteRgb(int colors, std::uint8_t index) {
    const PaletteColor* palette = EgaPalette();
    if (colors <= 2) return palette[(index & 1) ? 15 : 0];
    return palette[index & 15];
}

void ComposeIndices(const FrameBuffer& fb, const MousePointerView& pointer, std::vector<std::uint8_t>& out) {
    out = fb.Pixels;
    // Pads or cuts the copy to Width times Height, so the pointer loop can't index past the end if
    // Pixels has another size.
    out.resize(static_cast<std::size_t>(fb.Width) * static_cast<std::size_t>(fb.Height), 0);
    if (!pointer.Visible) return;
    const std::uint8_t colourBits = fb.Colors <= 2 ? 1 : 15;
    const int left = pointer.X - pointer.HotX;
    const int top = pointer.Y - pointer.HotY;
    for (int row = 0; row < 16; ++row) {
        const int y = top + row;
        if (y < 0 || y >= fb.Height) continue;
        for (int col = 0; col < 16; ++col) {
            const int x = left + col;
            if (x < 0 || x >= fb.Width) continue;
            // The leftmost column is the highest bit: column 0 tests 0x8000, column 15 tests
            // 0x0001.
            const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
            std::uint8_t& p = out[static_cast<std::size_t>(y) * fb.Width + x];
            if (!(pointer.ScreenMask[row] & bit)) p = 0;
            // With 16 colours, a kept index 2 becomes 13 here, and a cleared one becomes 15.
            if (pointer.CursorMask[row] & bit) p ^= colourBits;
        }
    }
}

void ComposeArgb(const FrameBuffer& fb, const MousePointerView& pointer, std::vector<std::uint32_t>& out) {
    // Keeps its capacity between calls, so a frame of unchanged size needs no new allocation.
    static thread_local std::vector<std::uint8_t> indices;
    ComposeIndices(fb, pointer, indices);
    std::uint32_t lut[16];
    for (int i = 0; i < 16; ++i) {
        const PaletteColor c = PaletteRgb(fb.Colors, static_cast<std::uint8_t>(i));
        lut[i] = 0xFF000000u | (std::uint32_t(c.R) << 16) | (std::uint32_t(c.G) << 8) | c.B;
    }
    out.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) out[i] = lut[indices[i] & 15];
}
