#include "platform/display/scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Black = 0xFF000000u;

// A source whose every pixel is different: 0xFF00yyxx.
std::vector<std::uint32_t> Numbered(int w, int h) {
    std::vector<std::uint32_t> v(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | (y << 8) | x;
    return v;
}

int SourceX(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
int SourceY(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }

TEST(ScaleNearest, WholeScalesMakeEvenBlocksAndTheRestIsBlack) {
    const int sw = 8, sh = 5;
    const auto src = Numbered(sw, sh);
    for (int scale : {1, 2, 3}) {
        const int ow = sw * scale + 7, oh = sh * scale + 4, pitch = ow + 3;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * oh, 0x12345678u);
        const ScaleRect dest{3, 2, sw * scale, sh * scale};
        ScaleNearest(src.data(), sw, sh, out.data(), ow, oh, pitch, dest);
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                const std::uint32_t p = out[static_cast<std::size_t>(y) * pitch + x];
                const bool inside = x >= 3 && x < 3 + sw * scale && y >= 2 && y < 2 + sh * scale;
                if (!inside) {
                    ASSERT_EQ(p, Black) << "scale " << scale << " at " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(SourceX(p), (x - 3) / scale) << "scale " << scale << " at " << x << "," << y;
                ASSERT_EQ(SourceY(p), (y - 2) / scale) << "scale " << scale << " at " << x << "," << y;
            }
            // The words past the row's width belong to the pitch: untouched.
            for (int x = ow; x < pitch; ++x) ASSERT_EQ(out[static_cast<std::size_t>(y) * pitch + x], 0x12345678u);
        }
    }
}

// A 350-line mode is shown 4:3, so its rows are stretched unevenly: every output row is a
// whole source row, in order, each source row shown once or twice, none left out; the columns
// stay whole.
TEST(ScaleNearest, AspectStretchedRowsAreWholeRowsInOrder) {
    const int sw = 64, sh = 35;
    const auto src = Numbered(sw, sh);
    const int ow = 128, oh = 96;  // 2x across, 35 rows into 96
    std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
    ScaleNearest(src.data(), sw, sh, out.data(), ow, oh, ow, ScaleRect{0, 0, ow, oh});
    std::vector<int> times(sh, 0);
    int last = -1;
    for (int y = 0; y < oh; ++y) {
        const int sy = SourceY(out[static_cast<std::size_t>(y) * ow]);
        ASSERT_GE(sy, last);
        for (int x = 0; x < ow; ++x) {
            ASSERT_EQ(SourceY(out[static_cast<std::size_t>(y) * ow + x]), sy);
            ASSERT_EQ(SourceX(out[static_cast<std::size_t>(y) * ow + x]), x / 2);
        }
        ++times[sy];
        last = sy;
    }
    for (int t : times) {
        EXPECT_GE(t, 2);
        EXPECT_LE(t, 3);
    }
}

TEST(ScaleNearest, ADestinationPastTheEdgesIsCutOffAndASmallWindowShrinks) {
    const int sw = 10, sh = 10;
    const auto src = Numbered(sw, sh);
    {
        // Dest hangs 5 pixels over the left and top edges at scale 2.
        const int ow = 16, oh = 16;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
        ScaleNearest(src.data(), sw, sh, out.data(), ow, oh, ow, ScaleRect{-5, -5, 20, 20});
        EXPECT_EQ(SourceX(out[0]), 2);
        EXPECT_EQ(SourceY(out[0]), 2);
        EXPECT_EQ(out[14 * ow + 14], 0xFF000000u | (9 << 8) | 9) << "the last source pixel ends at 15";
        EXPECT_EQ(out[15], Black);
        EXPECT_EQ(out[15 * ow], Black);
    }
    {
        // A window smaller than the screen: every other pixel.
        const int ow = 5, oh = 5;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
        ScaleNearest(src.data(), sw, sh, out.data(), ow, oh, ow, ScaleRect{0, 0, 5, 5});
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                EXPECT_EQ(SourceX(out[static_cast<std::size_t>(y) * ow + x]), 2 * x + 1);
                EXPECT_EQ(SourceY(out[static_cast<std::size_t>(y) * ow + x]), 2 * y + 1);
            }
    }
    {
        // Nothing to show: all black.
        std::vector<std::uint32_t> out(16, 7);
        ScaleNearest(src.data(), sw, sh, out.data(), 4, 4, 4, ScaleRect{0, 0, 0, 0});
        for (std::uint32_t p : out) EXPECT_EQ(p, 0xFF000000u);
    }
}

}  // namespace
