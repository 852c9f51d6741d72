// Method 1, shrunk: LZW with codes of 9 to 13 bits. Code 256 introduces a control code: 1 widens
// the codes by one bit, 2 frees every leaf code (a code that is no other code's prefix) so that
// the free codes are reused from 257 upward.
#include "archive/decode_internal.h"

namespace decode_detail {

namespace {

constexpr unsigned MaxCodes = 8192;
constexpr std::uint16_t FreeCode = 0xFFFF;  // prefix value of an unused code
constexpr unsigned StackSize = 8193;        // longest string: every code chained once

}  // namespace

struct ShrinkTables {
    std::uint16_t Prefix[MaxCodes];
    std::uint16_t Length[MaxCodes];  // length of each code's string
    std::uint8_t Suffix[MaxCodes];
    std::uint8_t First[MaxCodes];    // first byte of each code's string
    std::uint8_t HasChild[MaxCodes];
    std::uint8_t Stack[StackSize];
};

std::size_t ShrinkTablesSize() { return sizeof(ShrinkTables); }

namespace {

// The lowest unused code at or above from; MaxCodes when the table is full.
unsigned NextFree(const ShrinkTables& t, unsigned from) {
    while (from < MaxCodes && t.Prefix[from] != FreeCode) ++from;
    return from;
}

void PartialClear(ShrinkTables& t) {
    // Marks every code that is some code's prefix (literal and free prefixes mark slot 0, which
    // is never looked at), then frees the others. Written without branches: with data that does
    // not compress, clears come often.
    std::memset(t.HasChild, 0, sizeof t.HasChild);
    for (unsigned c = 257; c < MaxCodes; ++c) {
        unsigned p = t.Prefix[c];
        t.HasChild[(p > 256 && p < MaxCodes) ? p : 0] = 1;
    }
    for (unsigned c = 257; c < MaxCodes; ++c)
        t.Prefix[c] = t.HasChild[c] ? t.Prefix[c] : FreeCode;
}

// Spells code's string (of t.Length[code] bytes) backwards ending just before end. False for a
// broken chain: a freed code on the way or one that does not end in a literal where it should.
bool Spell(const ShrinkTables& t, unsigned code, std::uint8_t* end) {
    for (unsigned n = t.Length[code]; n > 1; --n) {
        if (code < 257 || t.Prefix[code] == FreeCode) return false;
        *--end = t.Suffix[code];
        code = t.Prefix[code];
    }
    if (code > 255) return false;
    *--end = static_cast<std::uint8_t>(code);
    return true;
}

}  // namespace

void Unshrink(Decoder& d, void* area) {
    auto& t = *static_cast<ShrinkTables*>(area);
    for (unsigned c = 0; c < 256; ++c) {
        t.Prefix[c] = 0;
        t.Suffix[c] = static_cast<std::uint8_t>(c);
        t.Length[c] = 1;
        t.First[c] = static_cast<std::uint8_t>(c);
    }
    for (unsigned c = 256; c < MaxCodes; ++c) t.Prefix[c] = FreeCode;

    unsigned codeSize = 9;
    unsigned freeCode = 257;
    int prev = -1;                 // the code read before, -1 before the first
    std::uint8_t prevFirst = 0;    // first byte of prev's string
    std::uint32_t code;

    while (d.Remaining() > 0 && d.Bits(codeSize, code)) {
        if (code == 256) {
            std::uint32_t control;
            if (!d.Bits(codeSize, control)) break;
            if (control == 1 && codeSize < 13) {
                ++codeSize;
            } else if (control == 2) {
                PartialClear(t);
                freeCode = NextFree(t, 257);
            } else {
                d.Fail();
                return;
            }
            continue;
        }
        if (prev < 0) {
            if (code > 255) { d.Fail(); return; }
            if (!d.PutByte(static_cast<std::uint8_t>(code))) return;
            prev = static_cast<int>(code);
            prevFirst = static_cast<std::uint8_t>(code);
            continue;
        }
        const bool known = code < 256 || t.Prefix[code] != FreeCode;
        if (!known && code != freeCode) { d.Fail(); return; }
        // The new code: prev's string followed by the first byte of this code's string, which
        // for the code being defined right now is prev's own first byte.
        const std::uint8_t first = known ? t.First[code] : prevFirst;
        if (freeCode < MaxCodes) {
            if (t.Length[prev] >= StackSize - 1) { d.Fail(); return; }
            t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
            t.Suffix[freeCode] = first;
            t.Length[freeCode] = static_cast<std::uint16_t>(t.Length[prev] + 1);
            t.First[freeCode] = prevFirst;
            freeCode = NextFree(t, freeCode + 1);
        }
        // Spelled straight into the window when it fits there, else through the stack.
        std::uint32_t len = t.Length[code];
        if (d.WinPos + len < OutputWindowSize && len <= d.Remaining()) {
            if (!Spell(t, code, d.Window + d.WinPos + len)) { d.Fail(); return; }
            d.WinPos += len;
        } else {
            if (!Spell(t, code, t.Stack + StackSize)) { d.Fail(); return; }
            if (!d.PutBytes(t.Stack + StackSize - len, std::min(len, d.Remaining()))) return;
        }
        prev = static_cast<int>(code);
        prevFirst = first;
    }
}

}  // namespace decode_detail
