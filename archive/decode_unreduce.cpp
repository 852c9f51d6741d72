// Methods 2 to 5, reduced with compression factor 1 to 4: a follower-set coder in front of a
// run-length/back-reference expander that uses the escape byte 144.
#include "archive/decode_internal.h"

namespace decode_detail {

struct ReduceTables {
    std::uint8_t Count[256];
    std::uint8_t Followers[256][32];
};

std::size_t ReduceTablesSize() { return sizeof(ReduceTables); }

namespace {

constexpr std::uint8_t Escape = 144;

// Bits of a follower index for a set of n followers (n >= 1): enough to write n - 1, at least 1.
constexpr std::uint8_t IndexBits(unsigned n) {
    unsigned b = 1;
    while ((1u << b) < n) ++b;
    return static_cast<std::uint8_t>(b);
}

}  // namespace

void Unreduce(Decoder& d, int factor, void* area) {
    auto& t = *static_cast<ReduceTables*>(area);
    std::uint32_t v;
    for (int c = 255; c >= 0; --c) {
        if (!d.Bits(6, v)) { d.Fail("reduced data ends inside its follower sets"); return; }
        if (v > 32) { d.Fail("reduced data holds a follower set of more than 32 bytes"); return; }
        t.Count[c] = static_cast<std::uint8_t>(v);
        for (std::uint32_t i = 0; i < t.Count[c]; ++i) {
            if (!d.Bits(8, v)) { d.Fail("reduced data ends inside its follower sets"); return; }
            t.Followers[c][i] = static_cast<std::uint8_t>(v);
        }
    }
    std::uint8_t indexBits[33];
    for (unsigned n = 1; n <= 32; ++n) indexBits[n] = IndexBits(n);

    const std::uint32_t lengthMask = 0x7Fu >> (factor - 1);
    const unsigned distShift = 8 - factor;

    std::uint8_t last = 0;
    int state = 0;
    std::uint32_t length = 0, high = 0;
    while (d.Remaining() > 0) {
        // Stage one: the next byte from the follower sets.
        std::uint32_t c;
        unsigned n = t.Count[last];
        if (n == 0) {
            if (!d.Bits(8, c)) break;
        } else {
            std::uint32_t literal;
            if (!d.Bits(1, literal)) break;
            if (literal) {
                if (!d.Bits(8, c)) break;
            } else {
                std::uint32_t index;
                if (!d.Bits(indexBits[n], index)) break;
                if (index >= n) { d.Fail("reduced data names a follower its set does not hold"); return; }
                c = t.Followers[last][index];
            }
        }
        last = static_cast<std::uint8_t>(c);

        // Stage two: escapes, lengths and distances.
        switch (state) {
            case 0:
                if (c != Escape) {
                    if (!d.PutByte(static_cast<std::uint8_t>(c))) return;
                } else {
                    state = 1;
                }
                break;
            case 1:
                if (c == 0) {
                    if (!d.PutByte(Escape)) return;
                    state = 0;
                } else {
                    high = c;
                    length = c & lengthMask;
                    state = length == lengthMask ? 2 : 3;
                }
                break;
            case 2:
                length += c;
                state = 3;
                break;
            default: {
                std::uint32_t dist = ((high >> distShift) << 8) + c + 1;
                if (!d.CopyMatch(dist, std::min(length + 3, d.Remaining()))) return;
                state = 0;
                break;
            }
        }
    }
}

}  // namespace decode_detail
