// Method 1, shrunk: LZW with codes of 9 to 13 bits. Code 256 introduces a control code: 1 widens
// the codes by one bit, 2 frees every leaf code (a code that is no other code's prefix) so that
// the free codes are reused from 257 upward.
//
// A code is only a prefix code and one byte; its string is spelled from the table each time the
// code is read, never fixed when the code is added. That matters after a partial clear: the code
// read just before the clear may be freed by it, and the next new code still extends it. That new
// code's string follows whatever the freed slot is defined as next, as the encoder's dictionary
// of (prefix code, byte) pairs sees it, so a length or first byte remembered at the time of
// adding would be wrong.
#include "archive/decode_internal.h"

namespace decode_detail {

namespace {

constexpr unsigned MaxCodes = 8192;
// Prefix value of an unused code: the control code, which ends a walk along prefixes like a
// literal does and is then refused, so the walk needs no test of its own for free codes.
constexpr std::uint16_t FreeCode = 256;
constexpr unsigned StackSize = 8193;  // longest string: every code chained once

}  // namespace

struct ShrinkTables {
    std::uint16_t Prefix[MaxCodes];
    std::uint8_t Suffix[MaxCodes];
    std::uint8_t HasChild[MaxCodes];
    // The length of each code's string, or 0 where it is not known for the code's life: a code
    // whose prefix was free when it was made (its string follows the prefix's later definition)
    // and every code made on such a code. A code with a known length keeps its string while it
    // lives: its prefix is some code's prefix, so no partial clear frees it first.
    std::uint16_t Length[MaxCodes];
    // The free codes after the last partial clear, in ascending order, from FreeAt on.
    std::uint16_t FreeList[MaxCodes];
    std::uint8_t Stack[StackSize];
};

std::size_t ShrinkTablesSize() { return sizeof(ShrinkTables); }

namespace {

// The lowest unused code at or above from; MaxCodes when the table is full.
unsigned NextFree(const ShrinkTables& t, unsigned from) {
    while (from < MaxCodes && t.Prefix[from] != FreeCode) ++from;
    return from;
}

// Frees every leaf code and lists the free codes in ascending order; returns how many there are.
unsigned PartialClear(ShrinkTables& t) {
    // Marks every code that is some code's prefix (literal and free prefixes mark slot 0, which
    // is never looked at), then frees the others. Written without branches: with data that does
    // not compress, clears come often.
    std::memset(t.HasChild, 0, sizeof t.HasChild);
    for (unsigned c = 257; c < MaxCodes; ++c) {
        unsigned p = t.Prefix[c];
        t.HasChild[(p > 256 && p < MaxCodes) ? p : 0] = 1;
    }
    for (unsigned c = 257; c < MaxCodes; ++c) {
        const std::uint16_t keep = static_cast<std::uint16_t>(-static_cast<int>(t.HasChild[c]));  // all ones or 0
        t.Prefix[c] = static_cast<std::uint16_t>((t.Prefix[c] & keep) | (FreeCode & ~keep));
    }
    unsigned n = 0;
    for (unsigned c = 257; c < MaxCodes; ++c) {
        t.FreeList[n] = static_cast<std::uint16_t>(c);
        n += t.Prefix[c] == FreeCode;
    }
    return n;
}

// Spells code's string backwards, ending just before end and starting no earlier than limit.
// Returns where it starts, or null for a string that cannot be spelled: a free code on the way
// (its extension is not defined yet), or a chain longer than the room (a loop).
std::uint8_t* Spell(const ShrinkTables& t, unsigned code, std::uint8_t* end, const std::uint8_t* limit) {
    while (code > 256) {
        if (end == limit) return nullptr;
        *--end = t.Suffix[code];
        code = t.Prefix[code];
    }
    if (code == 256 || end == limit) return nullptr;
    *--end = static_cast<std::uint8_t>(code);
    return end;
}

}  // namespace

void Unshrink(Decoder& d, void* area) {
    auto& t = *static_cast<ShrinkTables*>(area);
    for (unsigned c = 0; c < 256; ++c) {
        t.Prefix[c] = 0;
        t.Suffix[c] = static_cast<std::uint8_t>(c);
        t.Length[c] = 1;
    }
    for (unsigned c = 256; c < MaxCodes; ++c) t.Prefix[c] = FreeCode;

    unsigned codeSize = 9;
    unsigned freeCode = 257;
    // After the first partial clear the free codes come from the list; before it, every code
    // from freeCode up is free.
    bool listed = false;
    unsigned freeAt = 0, freeCount = 0;
    auto nextFree = [&]() -> unsigned {
        if (!listed) return NextFree(t, freeCode + 1);
        return freeAt < freeCount ? t.FreeList[freeAt++] : MaxCodes;
    };
    int prev = -1;  // the code read before, -1 before the first
    std::uint32_t code;
    std::uint8_t* const stackEnd = t.Stack + StackSize;

    while (d.Remaining() > 0 && d.Bits(codeSize, code)) {
        if (code == 256) {
            std::uint32_t control;
            if (!d.Bits(codeSize, control)) break;
            if (control == 1 && codeSize < 13) {
                ++codeSize;
            } else if (control == 2) {
                freeCount = PartialClear(t);
                listed = true;
                freeAt = 0;
                freeCode = freeAt < freeCount ? t.FreeList[freeAt++] : MaxCodes;
            } else {
                d.Fail(control == 1 ? "shrunk data widens its codes past 13 bits"
                                    : "shrunk data holds an unknown control code");
                return;
            }
            continue;
        }
        if (prev < 0) {
            if (code > 255) {
                d.Fail("shrunk data does not start with a literal");
                return;
            }
            if (!d.PutByte(static_cast<std::uint8_t>(code))) return;
            prev = static_cast<int>(code);
            continue;
        }
        // The length of the new code's string: one more than its prefix's, when that is known
        // and the prefix is not a free code.
        const unsigned p = static_cast<unsigned>(prev);
        const bool prefixKnown = p < 256 || (t.Prefix[p] != FreeCode && t.Length[p] != 0);
        std::uint32_t len;
        if (code < 256 || t.Prefix[code] != FreeCode) {
            const unsigned known = code < 256 ? 1 : t.Length[code];
            if (known != 0 && d.WinPos + known < OutputWindowSize) {
                // Spelled straight into the window, from its last byte back.
                std::uint8_t* out = d.Window + d.WinPos + known;
                unsigned c = code;
                while (c > 256) {
                    *--out = t.Suffix[c];
                    c = t.Prefix[c];
                }
                *--out = static_cast<std::uint8_t>(c);
                if (freeCode < MaxCodes) {
                    t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
                    t.Suffix[freeCode] = *out;
                    t.Length[freeCode] = prefixKnown && t.Length[p] < 0xFFFF
                                             ? static_cast<std::uint16_t>((p < 256 ? 1 : t.Length[p]) + 1)
                                             : 0;
                    freeCode = nextFree();
                }
                len = d.RemainingUpTo(known);
                d.WinPos += len;
                if (d.WinPos == OutputWindowSize && !d.FlushWindow()) return;
                prev = static_cast<int>(code);
                continue;
            }
            std::uint8_t* start = Spell(t, code, stackEnd, t.Stack);
            if (!start) {
                d.Fail("shrunk data uses a code whose string is not defined");
                return;
            }
            if (freeCode < MaxCodes) {
                t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
                t.Suffix[freeCode] = *start;
                t.Length[freeCode] = prefixKnown && t.Length[p] < 0xFFFF
                                         ? static_cast<std::uint16_t>((p < 256 ? 1 : t.Length[p]) + 1)
                                         : 0;
                freeCode = nextFree();
            }
            len = static_cast<std::uint32_t>(stackEnd - start);
            if (!d.PutBytes(start, d.RemainingUpTo(len))) return;
        } else {
            // The code being defined by this very step: the previous string and its first byte.
            if (code != freeCode) {
                d.Fail("shrunk data uses a code that is not defined yet");
                return;
            }
            std::uint8_t* start = Spell(t, p, stackEnd - 1, t.Stack);
            if (!start) {
                d.Fail("shrunk data uses a code whose string is not defined");
                return;
            }
            stackEnd[-1] = *start;
            t.Prefix[freeCode] = static_cast<std::uint16_t>(prev);
            t.Suffix[freeCode] = *start;
            t.Length[freeCode] =
                prefixKnown && t.Length[p] < 0xFFFF ? static_cast<std::uint16_t>((p < 256 ? 1 : t.Length[p]) + 1) : 0;
            freeCode = nextFree();
            len = static_cast<std::uint32_t>(stackEnd - start);
            if (!d.PutBytes(start, d.RemainingUpTo(len))) return;
        }
        prev = static_cast<int>(code);
    }
}

}  // namespace decode_detail
