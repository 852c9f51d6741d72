// Method 6, imploded: literals and back-references (4 KB or 8 KB dictionary) with Shannon-Fano
// coded literals (optional), lengths and distance high bits.
//
// Each tree is turned into one lookup table indexed by the next maxLen input bits (least
// significant first); an entry gives the symbol and its code length, 0 marks a bit pattern that
// no code starts.
#include "archive/decode_internal.h"

namespace decode_detail {

namespace {

constexpr unsigned MaxBits = 16;

struct CodeTable {
    unsigned MaxLen = 0;
    std::uint16_t Entry[1u << MaxBits];  // symbol | length << 8
};

}  // namespace

struct ImplodeTables {
    CodeTable Literal, Length, Distance;
};

std::size_t ImplodeTablesSize() { return sizeof(ImplodeTables); }

namespace {

std::uint32_t Reverse(std::uint32_t v, unsigned n) {
    std::uint32_t r = 0;
    for (unsigned i = 0; i < n; ++i, v >>= 1) r = (r << 1) | (v & 1);
    return r;
}

// Reads a tree of symbols bit lengths (a count byte, then bytes of length-1 in the low and
// repeat-1 in the high four bits) and builds its table. False for a damaged tree.
bool ReadTree(Decoder& d, CodeTable& table, unsigned symbols) {
    std::uint8_t lengths[256];
    std::uint32_t count, b;
    if (!d.Bits(8, count)) return false;
    unsigned k = 0;
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (!d.Bits(8, b)) return false;
        unsigned len = (b & 15) + 1, repeat = (b >> 4) + 1;
        if (k + repeat > symbols) return false;
        while (repeat--) lengths[k++] = static_cast<std::uint8_t>(len);
    }
    if (k != symbols) return false;

    unsigned maxLen = 0;
    for (unsigned s = 0; s < symbols; ++s) maxLen = std::max<unsigned>(maxLen, lengths[s]);
    table.MaxLen = maxLen;
    const std::uint32_t size = 1u << maxLen;
    std::memset(table.Entry, 0, size * sizeof table.Entry[0]);

    // Codes are handed out from the longest length down, symbols of one length from the highest
    // down, each the previous one plus the step of the previous length (16-bit, left aligned).
    std::uint32_t code = 0, step = 0;
    unsigned lastLen = 0;
    for (unsigned len = maxLen; len >= 1; --len) {
        for (int s = static_cast<int>(symbols) - 1; s >= 0; --s) {
            if (lengths[s] != len) continue;
            code += step;
            if (len != lastLen) { lastLen = len; step = 1u << (MaxBits - len); }
            if (code >= (1u << MaxBits)) return false;
            std::uint32_t first = Reverse(code >> (MaxBits - len), len);
            std::uint16_t entry = static_cast<std::uint16_t>(s | len << 8);
            for (std::uint32_t i = first; i < size; i += 1u << len) {
                if (table.Entry[i] != 0) return false;  // one code is a prefix of another
                table.Entry[i] = entry;
            }
        }
    }
    return true;
}

// Decodes one symbol; -1 at the end of the input or for a pattern no code starts.
inline int Decode(Decoder& d, const CodeTable& t) {
    if (d.BitCount < t.MaxLen) d.Refill();
    std::uint16_t e = t.Entry[d.BitBuf & ((1u << t.MaxLen) - 1)];
    unsigned len = e >> 8;
    if (len == 0) {
        if (d.BitCount >= t.MaxLen) d.Fail("imploded data holds a bit pattern that no code starts");
        return -1;
    }
    if (len > d.BitCount) return -1;
    d.BitBuf >>= len;
    d.BitCount -= len;
    return e & 0xFF;
}

}  // namespace

void Explode(Decoder& d, void* area) {
    auto& t = *static_cast<ImplodeTables*>(area);
    const bool literalTree = d.Job->Flags & 4;
    const unsigned lowBits = (d.Job->Flags & 2) ? 7 : 6;
    const std::uint32_t minMatch = literalTree ? 3 : 2;

    if ((literalTree && !ReadTree(d, t.Literal, 256)) || !ReadTree(d, t.Length, 64) ||
        !ReadTree(d, t.Distance, 64)) {
        d.Fail("imploded data starts with a code tree that is cut short or not a prefix code");
        return;
    }

    const std::uint32_t lowMask = (1u << lowBits) - 1;
    std::uint32_t flag, v;
    while (d.Remaining() > 0) {
        if (d.BitCount < 48) d.Refill();
        if (d.BitCount >= 48) {
            // Enough bits for the longest step (1 + 7 + 16 + 16 + 8): no end checks.
            std::uint64_t b = d.BitBuf;
            unsigned used;
            if (b & 1) {
                std::uint32_t c;
                if (literalTree) {
                    std::uint16_t e = t.Literal.Entry[(b >> 1) & ((1u << t.Literal.MaxLen) - 1)];
                    if ((e >> 8) == 0) { d.Fail("imploded data holds a bit pattern that no code starts"); return; }
                    c = e & 0xFF;
                    used = 1 + (e >> 8);
                } else {
                    c = static_cast<std::uint32_t>(b >> 1) & 0xFF;
                    used = 9;
                }
                d.BitBuf = b >> used;
                d.BitCount -= used;
                if (!d.PutByte(static_cast<std::uint8_t>(c))) return;
                continue;
            }
            std::uint32_t low = static_cast<std::uint32_t>(b >> 1) & lowMask;
            b >>= 1 + lowBits;
            used = 1 + lowBits;
            std::uint16_t e = t.Distance.Entry[b & ((1u << t.Distance.MaxLen) - 1)];
            if ((e >> 8) == 0) { d.Fail("imploded data holds a bit pattern that no code starts"); return; }
            std::uint32_t dist = (static_cast<std::uint32_t>(e & 0xFF) << lowBits | low) + 1;
            b >>= e >> 8;
            used += e >> 8;
            e = t.Length.Entry[b & ((1u << t.Length.MaxLen) - 1)];
            if ((e >> 8) == 0) { d.Fail("imploded data holds a bit pattern that no code starts"); return; }
            std::uint32_t length = e & 0xFF;
            b >>= e >> 8;
            used += e >> 8;
            if (length == 63) {
                length += static_cast<std::uint32_t>(b & 0xFF);
                b >>= 8;
                used += 8;
            }
            d.BitBuf = b;
            d.BitCount -= used;
            if (!d.CopyMatch(dist, std::min(length + minMatch, d.Remaining()))) return;
            continue;
        }
        // Near the end of the input: every step checked.
        if (!d.Bits(1, flag)) break;
        if (flag) {
            int c;
            if (literalTree) {
                if ((c = Decode(d, t.Literal)) < 0) break;
            } else {
                if (!d.Bits(8, v)) break;
                c = static_cast<int>(v);
            }
            if (!d.PutByte(static_cast<std::uint8_t>(c))) return;
        } else {
            if (!d.Bits(lowBits, v)) break;
            int high = Decode(d, t.Distance);
            if (high < 0) break;
            std::uint32_t dist = ((static_cast<std::uint32_t>(high) << lowBits) | v) + 1;
            int len = Decode(d, t.Length);
            if (len < 0) break;
            std::uint32_t length = static_cast<std::uint32_t>(len);
            if (length == 63) {
                if (!d.Bits(8, v)) break;
                length += v;
            }
            length += minMatch;
            if (!d.CopyMatch(dist, std::min(length, d.Remaining()))) return;
        }
    }
}

}  // namespace decode_detail
