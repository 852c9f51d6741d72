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
        if (!d.Bits(6, v)) {
            d.Fail("reduced data ends inside its follower sets");
            return;
        }
        if (v > 32) {
            d.Fail("reduced data holds a follower set of more than 32 bytes");
            return;
        }
        t.Count[c] = static_cast<std::uint8_t>(v);
        for (std::uint32_t i = 0; i < t.Count[c]; ++i) {
            if (!d.Bits(8, v)) {
                d.Fail("reduced data ends inside its follower sets");
                return;
            }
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
    // The bit buffer and the count of bytes still to come are kept in locals while the loop
    // runs (stores into the window would otherwise make the compiler reload them for every
    // byte); they go back into the decoder around every call that reads bits itself.
    std::uint64_t bits = d.BitBuf;
    unsigned count = d.BitCount;
    auto store = [&] {
        d.BitBuf = bits;
        d.BitCount = count;
    };
    auto load = [&] {
        bits = d.BitBuf;
        count = d.BitCount;
    };
    std::uint64_t remaining = d.Remaining();
    while (remaining > 0) {
        // Stage one: the next byte from the follower sets. A byte takes at most 9 bits (a flag
        // and the byte, or a flag and up to 5 index bits); while the bit buffer holds that many
        // they are taken from it directly, and only the last few bits of the data go through
        // the checked reads.
        std::uint32_t c;
        const unsigned n = t.Count[last];
        if (count < 9) {
            store();
            d.Refill();
            load();
        }
        if (count >= 9) {
            unsigned used;
            if (n == 0) {
                c = static_cast<std::uint32_t>(bits & 0xFFu);
                used = 8;
            } else if (bits & 1u) {
                c = static_cast<std::uint32_t>((bits >> 1) & 0xFFu);
                used = 9;
            } else {
                const unsigned k = indexBits[n];
                const std::uint32_t index = static_cast<std::uint32_t>((bits >> 1) & ((1u << k) - 1));
                if (index >= n) {
                    store();
                    d.Fail("reduced data names a follower its set does not hold");
                    return;
                }
                c = t.Followers[last][index];
                used = 1 + k;
            }
            bits >>= used;
            count -= used;
        } else {
            store();
            bool got = true;
            if (n == 0) {
                got = d.Bits(8, c);
            } else {
                std::uint32_t literal = 0;
                got = d.Bits(1, literal);
                if (got && literal) {
                    got = d.Bits(8, c);
                } else if (got) {
                    std::uint32_t index = 0;
                    got = d.Bits(indexBits[n], index);
                    if (got && index >= n) {
                        d.Fail("reduced data names a follower its set does not hold");
                        return;
                    }
                    if (got) c = t.Followers[last][index];
                }
            }
            if (!got) return;  // the bits are in the decoder already
            load();
        }
        last = static_cast<std::uint8_t>(c);

        // Stage two: escapes, lengths and distances.
        switch (state) {
            case 0:
                if (c != Escape) {
                    if (!d.PutByte(static_cast<std::uint8_t>(c))) {
                        store();
                        return;
                    }
                    --remaining;
                } else {
                    state = 1;
                }
                break;
            case 1:
                if (c == 0) {
                    if (!d.PutByte(Escape)) {
                        store();
                        return;
                    }
                    --remaining;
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
                const std::uint32_t len = static_cast<std::uint32_t>(std::min<std::uint64_t>(length + 3, remaining));
                if (!d.CopyMatch(dist, len)) {
                    store();
                    return;
                }
                remaining -= len;
                state = 0;
                break;
            }
        }
    }
    store();
}

}  // namespace decode_detail
