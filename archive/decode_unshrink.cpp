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
    std::uint8_t Suffix[MaxCodes];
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
    std::memset(t.HasChild, 0, sizeof t.HasChild);
    for (unsigned c = 257; c < MaxCodes; ++c)
        if (t.Prefix[c] != FreeCode && t.Prefix[c] > 256) t.HasChild[t.Prefix[c]] = 1;
    for (unsigned c = 257; c < MaxCodes; ++c)
        if (!t.HasChild[c]) t.Prefix[c] = FreeCode;
}

// Spells code's string into the end of the stack; returns its first index, or -1 for a broken
// chain (a freed prefix or a loop longer than the stack).
int Spell(ShrinkTables& t, unsigned code) {
    unsigned sp = StackSize;
    while (code > 255) {
        if (sp == 1 || code == 256 || t.Prefix[code] == FreeCode) return -1;
        t.Stack[--sp] = t.Suffix[code];
        code = t.Prefix[code];
    }
    t.Stack[--sp] = static_cast<std::uint8_t>(code);
    return static_cast<int>(sp);
}

}  // namespace

void Unshrink(Decoder& d, void* area) {
    auto& t = *static_cast<ShrinkTables*>(area);
    for (unsigned c = 0; c < 256; ++c) { t.Prefix[c] = 0; t.Suffix[c] = static_cast<std::uint8_t>(c); }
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
        int start;
        if (code < 256 || t.Prefix[code] != FreeCode) {
            start = Spell(t, code);
            if (start < 0) { d.Fail(); return; }
            if (freeCode < MaxCodes) {
                t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
                t.Suffix[freeCode] = t.Stack[start];
                freeCode = NextFree(t, freeCode + 1);
            }
        } else if (code == freeCode) {
            // The code being defined right now: prev's string followed by its own first byte.
            t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
            t.Suffix[freeCode] = prevFirst;
            freeCode = NextFree(t, freeCode + 1);
            start = Spell(t, code);
            if (start < 0) { d.Fail(); return; }
        } else {
            d.Fail();
            return;
        }
        std::uint32_t len = std::min<std::uint32_t>(StackSize - start, d.Remaining());
        if (!d.PutBytes(t.Stack + start, len)) return;
        prev = static_cast<int>(code);
        prevFirst = t.Stack[start];
    }
}

}  // namespace decode_detail
