// Reducing: two stages.
//
// Stage 1 turns repeats into escapes with DLE (144): a copy of L bytes from D back becomes
// 144, V, [E], Y with V = (L - 3) in the low 8 - f bits (all ones meaning "plus the extra byte E")
// and the high f bits of D - 1 above them, Y = the low byte of D - 1; a literal 144 becomes 144, 0.
// So the factor f allows distances up to 256 * 2^f and lengths up to 2^(8-f) - 1 + 255 + 3. V must
// not be 0 (that is the literal 144), which rules out 3-byte copies from 256 bytes back or less;
// 3-byte copies save nothing anyway, so copies start at 4 bytes.
//
// Stage 2 codes the bytes of stage 1 by the byte before them: each byte j has a follower set of
// up to 32 bytes; a byte in the set of its predecessor costs 1 + B(N) bits (a 0 and its index),
// any other one 9 bits (a 1 and the byte), and after a byte with an empty set plain 8 bits. The
// sets lead the data, for j = 255 down to 0, as a 6-bit count and the followers. Each set is sized
// from the byte-pair counts of stage 1 for the smallest total. Sets of one follower are never
// made: readers disagree whether their index takes 0 bits or 1.
#include <algorithm>
#include <array>

#include "archive/zip_encode.h"
#include "archive/zip_encode_bits.h"
#include "archive/zip_encode_match.h"

namespace {

constexpr std::uint8_t kDle = 144;

unsigned IndexBits(unsigned n) {  // bits of an index into a set of n >= 2
    unsigned bits = 1;
    while ((1u << bits) < n) ++bits;
    return bits;
}

}  // namespace

int ReduceEncode(const std::uint8_t* data, std::size_t size, int factor, std::vector<std::uint8_t>& out) {
    out.clear();
    if (factor < 1 || factor > 4) return 1;
    const unsigned lengthBits = 8 - factor;
    const std::size_t lengthMask = (1u << lengthBits) - 1;
    const std::size_t window = 256u << factor;
    const std::size_t maxMatch = lengthMask + 255 + 3;

    // Stage 1.
    std::vector<EncodeToken> tokens =
        EncodeParse(data, size, window, maxMatch, 4, [](std::size_t, std::size_t, std::size_t) { return false; });
    std::vector<std::uint8_t> stage;
    stage.reserve(size + size / 64 + 16);
    for (const EncodeToken& t : tokens) {
        if (t.length == 0) {
            stage.push_back(static_cast<std::uint8_t>(t.value));
            if (t.value == kDle) stage.push_back(0);
            continue;
        }
        std::size_t l = t.length - 3;
        std::size_t d = t.value - 1u;
        std::size_t field = std::min(l, lengthMask);
        stage.push_back(kDle);
        stage.push_back(static_cast<std::uint8_t>(field | ((d >> 8) << lengthBits)));
        if (field == lengthMask) stage.push_back(static_cast<std::uint8_t>(l - lengthMask));
        stage.push_back(static_cast<std::uint8_t>(d & 0xFF));
    }

    // Stage 2: follower sets from the pair counts.
    std::vector<std::array<std::uint32_t, 256>> pairs(256);
    for (auto& row : pairs) row.fill(0);
    std::uint8_t last = 0;
    for (std::uint8_t b : stage) {
        ++pairs[last][b];
        last = b;
    }
    std::array<std::array<std::uint8_t, 32>, 256> sets{};
    std::array<unsigned, 256> setSize{};
    std::vector<std::array<int, 256>> indexOf(256);
    for (unsigned j = 0; j < 256; ++j) {
        std::array<std::uint8_t, 256> order;
        for (unsigned b = 0; b < 256; ++b) order[b] = static_cast<std::uint8_t>(b);
        const auto& row = pairs[j];
        std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) { return row[a] > row[b]; });
        std::uint64_t total = 0;
        for (unsigned b = 0; b < 256; ++b) total += row[b];
        std::uint64_t best = total * 8;
        unsigned bestN = 0;
        std::uint64_t inSet = row[order[0]];
        for (unsigned n = 2; n <= 32; ++n) {
            // A single frequent follower still gets a set of two (see above).
            if (row[order[n - 1]] == 0 && n > 2) break;
            inSet += row[order[n - 1]];
            std::uint64_t cost = 8ull * n + inSet * (1 + IndexBits(n)) + (total - inSet) * 9;
            if (cost < best) {
                best = cost;
                bestN = n;
            }
        }
        setSize[j] = bestN;
        indexOf[j].fill(-1);
        for (unsigned k = 0; k < bestN; ++k) {
            sets[j][k] = order[k];
            indexOf[j][order[k]] = static_cast<int>(k);
        }
    }

    EncodeBitWriter bits(out);
    for (int j = 255; j >= 0; --j) {
        bits.Put(setSize[j], 6);
        for (unsigned k = 0; k < setSize[j]; ++k) bits.Put(sets[j][k], 8);
    }
    last = 0;
    for (std::uint8_t b : stage) {
        if (setSize[last] == 0) {
            bits.Put(b, 8);
        } else if (indexOf[last][b] >= 0) {
            bits.Put(0, 1);
            bits.Put(static_cast<std::uint32_t>(indexOf[last][b]), IndexBits(setSize[last]));
        } else {
            bits.Put(1, 1);
            bits.Put(b, 8);
        }
        last = b;
    }
    bits.Flush();
    return 0;
}
