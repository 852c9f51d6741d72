// Shrinking: LZW with partial clearing.
//
// The dictionary holds codes 0..255 for single bytes, 256 for control sequences and 257..8191
// for strings (a parent code plus one byte). The encoder keeps its dictionary exactly as the
// decoder rebuilds it: the decoder adds an entry (previous code, first byte of this code) for
// every code after the first, in the lowest free slot, and "256, 2" frees every string that no
// other string extends. Codes are as wide as the decoder has been told ("256, 1" adds a bit), and
// they are widened only when a code to be sent no longer fits.
//
// The dictionary fills up after some 7900 new strings. The code sent just before "256, 2" is the
// previous code the decoder extends next; if the clear freed it, the decoder would extend a freed
// (and soon reused) slot. So a clear always follows a code that survives it: a single byte or a
// string that has extensions. When the string at hand is a leaf, its parent is sent instead and
// the match starts again at its last byte.
#include "archive/zip_encode.h"

#include <array>
#include <cstring>
#include <memory>

#include "archive/zip_encode_bits.h"

namespace {

constexpr int kControlCode = 256;
constexpr int kFirstString = 257;
constexpr int kCodeCount = 8192;
constexpr unsigned kMinBits = 9;
constexpr unsigned kMaxBits = 13;
constexpr std::uint32_t kHashSize = 1u << 15;  // more than 3 slots per code: short probes

struct ShrinkState {
    std::array<std::int16_t, kCodeCount> parent{};  // -1 for a free slot (codes >= 257)
    std::array<std::uint8_t, kCodeCount> byte{};
    std::array<std::uint32_t, kHashSize> hashKey{};  // key + 1, 0 = empty
    std::array<std::uint16_t, kHashSize> hashCode{};
    int lastFree = kControlCode;  // slots are searched upward from here
    unsigned bits = kMinBits;
};

inline std::uint32_t KeyOf(int parentCode, std::uint8_t c) { return (static_cast<std::uint32_t>(parentCode) << 8) | c; }

inline std::uint32_t HashOf(std::uint32_t key) { return (key * 2654435761u) >> (32 - 15); }

int Lookup(const ShrinkState& s, int parentCode, std::uint8_t c) {
    std::uint32_t key = KeyOf(parentCode, c) + 1;
    for (std::uint32_t h = HashOf(key - 1);; h = (h + 1) & (kHashSize - 1)) {
        if (s.hashKey[h] == 0) return -1;
        if (s.hashKey[h] == key) return s.hashCode[h];
    }
}

void Insert(ShrinkState& s, int parentCode, std::uint8_t c, int code) {
    std::uint32_t key = KeyOf(parentCode, c) + 1;
    for (std::uint32_t h = HashOf(key - 1);; h = (h + 1) & (kHashSize - 1)) {
        if (s.hashKey[h] == 0 || s.hashKey[h] == key) {
            // A second string with the same parent and byte (after a clear the decoder may add
            // one) is left out of the index: the first one stands for it, both decode alike.
            if (s.hashKey[h] == 0) {
                s.hashKey[h] = key;
                s.hashCode[h] = static_cast<std::uint16_t>(code);
            }
            return;
        }
    }
}

int FindFree(const ShrinkState& s) {
    for (int code = s.lastFree + 1; code < kCodeCount; ++code)
        if (s.parent[code] < 0) return code;
    return -1;
}

void AddString(ShrinkState& s, int parentCode, std::uint8_t c) {
    int code = FindFree(s);
    if (code < 0) return;  // cannot happen: a clear comes first
    s.parent[code] = static_cast<std::int16_t>(parentCode);
    s.byte[code] = c;
    s.lastFree = code;
    Insert(s, parentCode, c, code);
}

void PartialClear(ShrinkState& s) {
    std::array<bool, kCodeCount> hasChild{};
    for (int code = kFirstString; code < kCodeCount; ++code)
        if (s.parent[code] >= kFirstString) hasChild[s.parent[code]] = true;
    for (int code = kFirstString; code < kCodeCount; ++code)
        if (!hasChild[code]) s.parent[code] = -1;
    s.hashKey.fill(0);
    for (int code = kFirstString; code < kCodeCount; ++code)
        if (s.parent[code] >= 0) Insert(s, s.parent[code], s.byte[code], code);
    s.lastFree = kControlCode;
}

bool HasChild(const ShrinkState& s, int code) {
    for (int other = kFirstString; other < kCodeCount; ++other)
        if (s.parent[other] == code) return true;
    return false;
}

void PutCode(ShrinkState& s, EncodeBitWriter& bits, int code) {
    while (static_cast<unsigned>(code) >= (1u << s.bits) && s.bits < kMaxBits) {
        bits.Put(kControlCode, s.bits);
        bits.Put(1, s.bits);
        ++s.bits;
    }
    bits.Put(static_cast<std::uint32_t>(code), s.bits);
}

}  // namespace

int ShrinkEncode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size == 0) return 0;
    auto state = std::make_unique<ShrinkState>();
    ShrinkState& s = *state;
    s.parent.fill(-1);
    for (int code = 0; code < kFirstString; ++code) s.parent[code] = 0;  // never free
    EncodeBitWriter bits(out);

    int current = data[0];
    std::size_t i = 1;
    while (i < size) {
        std::uint8_t c = data[i];
        int next = Lookup(s, current, c);
        if (next >= 0) {
            current = next;
            ++i;
            continue;
        }
        if (FindFree(s) < 0) {
            // The entry (current, c) has no room: clear after a code that survives the clear.
            if (current >= kFirstString && !HasChild(s, current)) {
                int parentCode = s.parent[current];
                std::uint8_t last = s.byte[current];
                PutCode(s, bits, parentCode);
                PutCode(s, bits, kControlCode);
                PutCode(s, bits, 2);
                PartialClear(s);
                AddString(s, parentCode, last);
                current = last;
                continue;  // byte c is looked at again, after 'last'
            }
            PutCode(s, bits, current);
            PutCode(s, bits, kControlCode);
            PutCode(s, bits, 2);
            PartialClear(s);
        } else {
            PutCode(s, bits, current);
        }
        AddString(s, current, c);
        current = c;
        ++i;
    }
    PutCode(s, bits, current);
    bits.Flush();
    return 0;
}
