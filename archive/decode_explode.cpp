// Method 6, imploded: literals and back-references (4 KB or 8 KB dictionary) with Shannon-Fano
// coded literals (optional), lengths and distance high bits.
//
// Each tree is turned into a lookup table indexed by the next input bits (least significant
// first), at most RootBits of them; an entry gives the symbol and its code length, 0 marks a bit
// pattern that no code starts, and LongCode one that starts codes longer than the table's bits,
// which are then decoded bit by bit from the codes' ranges (they are rare: a code of n bits
// stands for about one symbol in 2^n). A table of every maximal bit pattern would cost up to
// 64K entries a tree to fill, for every entry, however small.
#include "archive/decode_internal.h"

namespace decode_detail {

namespace {

constexpr unsigned MaxBits = 16;
constexpr unsigned RootBits = 10;
constexpr std::uint16_t LongCode = 0xFF00;

struct CodeTable {
    unsigned MaxLen = 0;
    unsigned RootLen = 0;                 // bits that index Entry: MaxLen, at most RootBits
    std::uint16_t Entry[1u << RootBits];  // symbol | length << 8
    // Every code by length: the first code of the length (read most significant bit first), how
    // many there are, and where their symbols start in Symbols (in the order of their codes).
    std::uint32_t First[MaxBits + 1];
    std::uint32_t Count[MaxBits + 1];
    std::uint32_t Offset[MaxBits + 1];
    std::uint8_t Symbols[256];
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
    const unsigned root = std::min(maxLen, RootBits);
    table.RootLen = root;
    const std::uint32_t size = 1u << root;
    std::memset(table.Entry, 0, size * sizeof table.Entry[0]);
    std::memset(table.Count, 0, sizeof table.Count);
    std::memset(table.First, 0, sizeof table.First);

    // Codes are handed out from the longest length down, symbols of one length from the highest
    // down, each the previous one plus the step of the previous length (16-bit, left aligned).
    // A code that is not a multiple of its own step overlaps the longer codes before it: one
    // would be a prefix of another.
    std::uint32_t code = 0, step = 0, n = 0;
    unsigned lastLen = 0;
    for (unsigned len = maxLen; len >= 1; --len) {
        for (int s = static_cast<int>(symbols) - 1; s >= 0; --s) {
            if (lengths[s] != len) continue;
            code += step;
            if (len != lastLen) {
                lastLen = len;
                step = 1u << (MaxBits - len);
                table.First[len] = code >> (MaxBits - len);
                table.Offset[len] = n;
            }
            if (code >= (1u << MaxBits) || (code & (step - 1)) != 0) return false;
            table.Symbols[n++] = static_cast<std::uint8_t>(s);
            ++table.Count[len];
            if (len <= root) {
                std::uint32_t first = Reverse(code >> (MaxBits - len), len);
                std::uint16_t entry = static_cast<std::uint16_t>(s | len << 8);
                for (std::uint32_t i = first; i < size; i += 1u << len) table.Entry[i] = entry;
            } else {
                table.Entry[Reverse(code >> (MaxBits - root), root)] = LongCode;
            }
        }
    }
    return true;
}

// A code longer than the table's bits, from the bits (next bit lowest), of which available are
// input; its symbol, or -1 when none of those bits end a code.
int DecodeLong(const CodeTable& t, std::uint64_t bits, unsigned available, unsigned& len) {
    std::uint32_t v = 0;
    const unsigned last = std::min(t.MaxLen, available);
    for (unsigned l = 1; l <= last; ++l) {
        v = v << 1 | static_cast<std::uint32_t>((bits >> (l - 1)) & 1);
        if (v - t.First[l] < t.Count[l]) {
            len = l;
            return t.Symbols[t.Offset[l] + (v - t.First[l])];
        }
    }
    return -1;
}

// With enough bits in hand for any code: the symbol and its length, false for a pattern no code
// starts.
inline bool Lookup(const CodeTable& t, std::uint64_t bits, std::uint32_t& symbol, unsigned& len) {
    std::uint16_t e = t.Entry[bits & ((1u << t.RootLen) - 1)];
    len = e >> 8;
    if (e == LongCode) {
        int s = DecodeLong(t, bits, MaxBits, len);
        if (s < 0) return false;
        symbol = static_cast<std::uint32_t>(s);
        return true;
    }
    symbol = e & 0xFF;
    return len != 0;
}

// Decodes one symbol; -1 at the end of the input or for a pattern no code starts.
inline int Decode(Decoder& d, const CodeTable& t) {
    if (d.BitCount < t.MaxLen) d.Refill();
    std::uint16_t e = t.Entry[d.BitBuf & ((1u << t.RootLen) - 1)];
    unsigned len = e >> 8;
    int symbol = e & 0xFF;
    if (e == LongCode) symbol = DecodeLong(t, d.BitBuf, d.BitCount, len);
    if (len == 0 || symbol < 0) {
        if (d.BitCount >= t.MaxLen) d.Fail("imploded data holds a bit pattern that no code starts");
        return -1;
    }
    if (len > d.BitCount) return -1;
    d.BitBuf >>= len;
    d.BitCount -= len;
    return symbol;
}

}  // namespace

void Explode(Decoder& d, void* area) {
    auto& t = *static_cast<ImplodeTables*>(area);
    const bool literalTree = d.Job->Flags & 4;
    const unsigned lowBits = (d.Job->Flags & 2) ? 7 : 6;
    const std::uint32_t minMatch = literalTree ? 3 : 2;

    if ((literalTree && !ReadTree(d, t.Literal, 256)) || !ReadTree(d, t.Length, 64) || !ReadTree(d, t.Distance, 64)) {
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
                    unsigned len;
                    if (!Lookup(t.Literal, b >> 1, c, len)) {
                        d.Fail("imploded data holds a bit pattern that no code starts");
                        return;
                    }
                    used = 1 + len;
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
            std::uint32_t high, length;
            unsigned len;
            if (!Lookup(t.Distance, b, high, len)) {
                d.Fail("imploded data holds a bit pattern that no code starts");
                return;
            }
            std::uint32_t dist = (high << lowBits | low) + 1;
            b >>= len;
            used += len;
            if (!Lookup(t.Length, b, length, len)) {
                d.Fail("imploded data holds a bit pattern that no code starts");
                return;
            }
            b >>= len;
            used += len;
            if (length == 63) {
                length += static_cast<std::uint32_t>(b & 0xFF);
                b >>= 8;
                used += 8;
            }
            d.BitBuf = b;
            d.BitCount -= used;
            if (!d.CopyMatch(dist, d.RemainingUpTo(length + minMatch))) return;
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
            if (!d.CopyMatch(dist, d.RemainingUpTo(length))) return;
        }
    }
}

}  // namespace decode_detail
