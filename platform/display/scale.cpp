/*
 * Clips dest to the output, picks the source column for each visible output column once, then
 * fills the output from top to bottom. A row that falls on the same source row as the one above is
 * copied from it whole, black borders included.
 */
#include "platform/display/scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t Black = 0xFF000000u;

// The source index under the centre of output step i of n over a source of size s.
int SourceIndex(int i, int n, int s) {
    // The centre (i + 0.5) * s / n in whole numbers, doubled to avoid the half; s = 2 and n = 5
    // give 0, 0, 1, 1, 1.
    const long long v = (2LL * i + 1) * s / (2LL * n);
    return static_cast<int>(std::clamp<long long>(v, 0, s - 1));
}

}  // namespace

void ScaleNearest(const std::uint32_t* src, int srcW, int srcH, std::uint32_t* out, int outW, int outH, int pitchPixels,
                  const ScaleRect& dest) {
    if (outW <= 0 || outH <= 0) return;
    // An empty source or dest collapses both ranges, so every row is filled black and SourceIndex
    // never divides by zero.
    const bool empty = srcW <= 0 || srcH <= 0 || dest.W <= 0 || dest.H <= 0;
    const int x0 = empty ? 0 : std::clamp(dest.X, 0, outW), x1 = empty ? 0 : std::clamp(dest.X + dest.W, 0, outW);
    const int y0 = empty ? 0 : std::clamp(dest.Y, 0, outH), y1 = empty ? 0 : std::clamp(dest.Y + dest.H, 0, outH);
    static thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(std::max(0, x1 - x0)));
    // Steps count from dest.X, not from x0: with dest.X = -10 the first visible column is step 10,
    // so the picture is cut and not squeezed.
    for (int x = x0; x < x1; ++x) columns[x - x0] = SourceIndex(x - dest.X, dest.W, srcW);
    int lastSource = -1;
    const std::uint32_t* lastRow = nullptr;
    for (int y = 0; y < outH; ++y) {
        std::uint32_t* row = out + static_cast<std::size_t>(y) * pitchPixels;
        if (y < y0 || y >= y1 || x0 >= x1) {
            std::fill(row, row + outW, Black);
            lastSource = -1;
            continue;
        }
        const int sy = SourceIndex(y - dest.Y, dest.H, srcH);
        if (sy == lastSource && lastRow) {
            std::memcpy(row, lastRow, static_cast<std::size_t>(outW) * sizeof(std::uint32_t));
        } else {
            std::fill(row, row + x0, Black);
            const std::uint32_t* s = src + static_cast<std::size_t>(sy) * srcW;
            const int* c = columns.data();
            for (int x = x0; x < x1; ++x) row[x] = s[c[x - x0]];
            std::fill(row + x1, row + outW, Black);
        }
        lastSource = sy;
        lastRow = row;
    }
}
