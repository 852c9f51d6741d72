// Screen images in the planar format described in graph.h.
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_state.h"
#include "platform/graphics/planar_image.h"

#include <cstring>
#include <utility>

using gfx::State;

namespace {

// The image header holds no plane count, so it comes from the current mode. An image must be drawn
// in a mode with as many planes as the one it was made for, or its rows are read at the wrong
// stride.
int Planes() { return State().MaxColor >= 15 ? 4 : 1; }

// Spread of one plane byte over eight pixel bytes: byte i (in memory order) holds bit 7 - i.
struct SpreadTable {
    std::uint64_t Bits[256];
    SpreadTable() {
        for (int v = 0; v < 256; ++v) {
            std::uint8_t px[8];
            for (int i = 0; i < 8; ++i) px[i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1);
            // Copying bytes instead of shifting keeps pixel 0 at the lowest address on any byte
            // order, so PutImage can copy a word straight to the screen row. 81h becomes
            // 1,0,0,0,0,0,0,1.
            std::memcpy(&Bits[v], px, 8);
        }
    }
};
const SpreadTable Spread;

// Colours of the eight pixels of byte column `b` of a row of `planes` planes.
inline std::uint64_t Colors8(const std::uint8_t* row, int planes, int rowBytes, int b) {
    std::uint64_t c = Spread.Bits[row[b]];
    // Each byte of a table entry is 0 or 1, so a shift of at most 3 stays inside its byte. With
    // 80h in planes 0 and 2 and 0 in the others, the first pixel gets 1 | 4 = 5.
    for (int k = 1; k < planes; ++k) c |= Spread.Bits[row[k * rowBytes + b]] << k;
    return c;
}

// Must give the same result for one pixel as the switch in PutImage gives for eight. Only NotPut
// needs the mask: the inverse of 5 in 16 colours is ~5 & 15 = 10.
inline void Combine(std::uint8_t& d, std::uint8_t c, int op, std::uint8_t mask) {
    switch (op) {
        case XORPut: d ^= c; break;
        case OrPut: d |= c; break;
        case AndPut: d &= c; break;
        case NotPut: d = static_cast<std::uint8_t>(~c & mask); break;
        default: d = c; break;
    }
}

}  // namespace

// Corners are inclusive and may come in either order. 0..31 on both axes in 16 colours gives 4 +
// 32 * 4 * 4 = 516.
unsigned ImageSize(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const unsigned width = static_cast<unsigned>(x2 - x1 + 1);
    const unsigned height = static_cast<unsigned>(y2 - y1 + 1);
    return static_cast<unsigned>(planar::ImageBytes(static_cast<int>(width), static_cast<int>(height), Planes()));
}

void GetImage(int x1, int y1, int x2, int y2, void* bitmap) {
    const gfx::GraphState& st = State();
    if (!st.Open || !bitmap) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    const int planes = Planes(), rowBytes = planar::RowBytes(width);
    std::uint8_t* out = static_cast<std::uint8_t*>(bitmap);
    planar::WriteHeader(out, width, height);
    std::uint8_t* p = planar::Row(out, width, planes, 0);
    // The loop below only sets bits and skips pixels off the screen, so both colour 0 and
    // off-screen pixels depend on this clearing.
    std::memset(p, 0, static_cast<size_t>(height) * planes * rowBytes);
    const FrameBuffer& fb = ActiveFrameBuffer();
    // The output pointer advances in the loop header so that a row skipped by continue still takes
    // up its space.
    for (int r = 0; r < height; ++r, p += planes * rowBytes) {
        const int y = y1 + r + st.ViewY1;
        if (y < 0 || y >= fb.Height) continue;
        const std::uint8_t* row = &fb.Pixels[static_cast<size_t>(y) * fb.Width];
        for (int i = 0; i < width; ++i) {
            const int x = x1 + i + st.ViewX1;
            if (x < 0 || x >= fb.Width) continue;
            const std::uint8_t color = row[x];
            // Pixel 10 goes to byte 1 with bit 80h >> 2 = 20h, the same place in each plane row.
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (i & 7));
            for (int k = 0; k < planes; ++k)
                if ((color >> k) & 1) p[k * rowBytes + (i >> 3)] |= bit;
        }
    }
}

void PutImage(int x, int y, const void* bitmap, int op) {
    const gfx::GraphState& st = State();
    if (!st.Open || !bitmap) return;
    gfx::Touch();
    const std::uint8_t* in = static_cast<const std::uint8_t*>(bitmap);
    const int width = planar::Width(in), height = planar::Height(in);
    const int planes = Planes(), rowBytes = planar::RowBytes(width);
    const std::uint8_t mask = static_cast<std::uint8_t>(st.MaxColor);
    const std::uint8_t* p = planar::Row(in, width, planes, 0);
    FrameBuffer& fb = ActiveFrameBuffer();
    const int ax = x + st.ViewX1, ay = y + st.ViewY1;
    // The part of the image inside the clip rectangle, in image coordinates.
    const int i0 = ax < st.ClipX1 ? st.ClipX1 - ax : 0;
    // Both ends are inclusive. With ax = -3, a clip starting at 0 and a width of 32, columns 3 to
    // 31 are drawn. An image wholly to one side gives i0 > i1, and none of the loops below runs.
    const int i1 = ax + width - 1 > st.ClipX2 ? st.ClipX2 - ax : width - 1;
    for (int r = 0; r < height; ++r, p += planes * rowBytes) {
        const int py = ay + r;
        if (py < st.ClipY1 || py > st.ClipY2) continue;
        std::uint8_t* row = &fb.Pixels[static_cast<size_t>(py) * fb.Width];
        int i = i0;
        // Single pixels up to the first whole byte column, then eight at a time.
        for (; i <= i1 && (i & 7); ++i) {
            std::uint8_t px[8];
            const std::uint64_t c = Colors8(p, planes, rowBytes, i >> 3);
            std::memcpy(px, &c, 8);
            Combine(row[ax + i], px[i & 7], op, mask);
        }
        // Columns are aligned to the image's bytes, not to the screen. For columns 3 to 31, the
        // loop above draws 3 to 7 and this one draws 8, 16 and 24 onwards.
        for (; i + 7 <= i1; i += 8) {
            std::uint64_t c = Colors8(p, planes, rowBytes, i >> 3), d;
            // The screen address may be unaligned, so the eight pixels are loaded and stored with
            // memcpy.
            std::memcpy(&d, row + (ax + i), 8);
            switch (op) {
                case XORPut: d ^= c; break;
                case OrPut: d |= c; break;
                case AndPut: d &= c; break;
                // The multiplication repeats the mask in all eight bytes; without it the inversion
                // would set bits above the mode's colour range.
                case NotPut: d = ~c & (0x0101010101010101ull * mask); break;
                default: d = c; break;
            }
            std::memcpy(row + (ax + i), &d, 8);
        }
        for (; i <= i1; ++i) {
            std::uint8_t px[8];
            const std::uint64_t c = Colors8(p, planes, rowBytes, i >> 3);
            std::memcpy(px, &c, 8);
            Combine(row[ax + i], px[i & 7], op, mask);
        }
    }
}
