// Match finder of the LZ77 stages of reducing and imploding: hash chains over three-byte
// prefixes, with a bound on the chain walk so that long runs stay fast.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

class EncodeMatchFinder {
public:
    // window: largest distance; maxLength: longest match to report; maxChain: candidates tried.
    // The tables are sized to the data: small files (the most common kind) clear little.
    EncodeMatchFinder(const std::uint8_t* data, std::size_t size, std::size_t window, std::size_t maxLength,
                      unsigned maxChain)
        : data_(data), size_(size), window_(window), maxLength_(maxLength), maxChain_(maxChain) {
        unsigned bits = 10;
        while (bits < kMaxHashBits && (std::size_t{1} << bits) < size) ++bits;
        hashShift_ = 32 - bits;
        head_.assign(std::size_t{1} << bits, 0);
        recent3_.assign(std::size_t{1} << bits, Recent{});
        // Twice the window: a slot is taken again only by a position a whole window past every
        // candidate still in reach, so every link walked is the one its position wrote.
        // Data shorter than that never wraps round a ring of its own size.
        std::size_t ring = std::min(std::bit_ceil(2 * window), std::bit_ceil(std::max<std::size_t>(size, 1)));
        ringMask_ = ring - 1;
        prev_.assign(ring, 0);
    }

    // Enters position pos into the chains (positions must be entered in increasing order).
    void Insert(std::size_t pos) {
        if (pos + 2 >= size_) return;
        Recent& r = recent3_[Hash3(pos)];
        r.Older = r.Newest;
        r.Newest = static_cast<std::uint32_t>(pos + 1);
        if (pos + 3 >= size_) return;
        std::uint32_t h = Hash4(pos);
        prev_[pos & ringMask_] = head_[h];
        head_[h] = static_cast<std::uint32_t>(pos + 1);
    }

    // Longest earlier match at pos (entered or not); length 0 when none of 3 bytes or more.
    // The chains link positions by their first four bytes, so that the candidates walked mostly
    // give matches of four bytes or more; a match of three bytes is looked for only at the
    // nearest position that starts with the same three (farther ones are seldom worth a copy).
    // chainLimit: fewer candidates than the finder's own limit (0: that limit).
    void Find(std::size_t pos, std::size_t& length, std::size_t& distance, unsigned chainLimit = 0) const {
        length = 0;
        distance = 0;
        if (pos + 2 >= size_) return;
        std::size_t limit = size_ - pos < maxLength_ ? size_ - pos : maxLength_;
        const std::uint8_t* here = data_ + pos;
        if (pos + 3 < size_) {
            std::size_t cand = head_[Hash4(pos)];  // position + 1; 0 for none
            if (cand == pos + 1) cand = prev_[pos & ringMask_];
            for (unsigned chain = chainLimit ? chainLimit : maxChain_; cand > 0 && chain > 0; --chain) {
                std::size_t d = pos + 1 - cand;
                if (d > window_ || d == 0) break;
                const std::uint8_t* there = here - d;
                if (there[length] == here[length] || length == 0) {
                    std::size_t n = MatchLength(there, here, limit);
                    if (n > length) {
                        length = n;
                        distance = d;
                        if (n >= limit) break;
                    }
                }
                cand = prev_[(cand - 1) & ringMask_];
            }
        }
        if (length < 4) {
            const Recent& r = recent3_[Hash3(pos)];
            std::size_t cand = r.Newest == pos + 1 ? r.Older : r.Newest;
            std::size_t d = pos + 1 - cand;
            if (cand > 0 && d <= window_ && d > 0) {
                std::size_t n = MatchLength(here - d, here, limit);
                if (n > length) {
                    length = n;
                    distance = d;
                }
            }
        }
        if (length < 3) {
            length = 0;
            distance = 0;
        }
    }

private:
    static constexpr unsigned kMaxHashBits = 13;

    // How many bytes of a and b agree, at most limit; eight at a time.
    static std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
        std::size_t n = 0;
        if constexpr (std::endian::native == std::endian::little) {
            while (n + 8 <= limit) {
                std::uint64_t x, y;
                std::memcpy(&x, a + n, 8);
                std::memcpy(&y, b + n, 8);
                if (std::uint64_t diff = x ^ y) return n + (static_cast<unsigned>(std::countr_zero(diff)) >> 3);
                n += 8;
            }
        }
        while (n < limit && a[n] == b[n]) ++n;
        return n;
    }

    std::uint32_t Hash3(std::size_t pos) const {
        std::uint32_t v;
        if (std::endian::native == std::endian::little && pos + 3 < size_) {
            std::memcpy(&v, data_ + pos, 4);  // the same three bytes, read in one go
            v &= 0xFFFFFFu;
        } else {
            v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
        }
        return (v * 2654435761u) >> hashShift_;
    }
    std::uint32_t Hash4(std::size_t pos) const {
        std::uint32_t v;
        std::memcpy(&v, data_ + pos, 4);
        return (v * 2246822519u) >> hashShift_;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t window_;
    std::size_t maxLength_;
    unsigned maxChain_;
    unsigned hashShift_ = 17;
    std::size_t ringMask_ = 0;
    std::vector<std::uint32_t> head_;  // newest position + 1 per hash, 0 for none
    std::vector<std::uint32_t> prev_;  // per position (in a ring): the one before it + 1, 0 for none
    struct Recent {
        std::uint32_t Newest = 0, Older = 0;  // the last two positions + 1 (0: none)
    };
    std::vector<Recent> recent3_;  // by three-byte hash
};

// One step of the parse: a literal (length 0) or a copy of length bytes from distance back.
struct EncodeToken {
    std::uint16_t length;
    std::uint16_t value;  // the literal byte or the distance
};

// The longest matches found at each position by one parse, for another parse of the same data
// with the same window and lengths (a position's match does not depend on the parse: every
// position before it is entered when it is looked at). Empty until the first parse fills it.
class EncodeMatchMemo {
public:
    void Reset(std::size_t size) { slots_.assign(size, 0); }
    bool Get(std::size_t pos, std::size_t& length, std::size_t& distance) const {
        std::uint32_t v = slots_[pos];
        if (v == 0) return false;
        length = (v >> 14) & 0x3FFFu;
        distance = v & 0x3FFFu;
        return true;
    }
    void Put(std::size_t pos, std::size_t length, std::size_t distance) {
        slots_[pos] = 0x80000000u | static_cast<std::uint32_t>(length << 14 | distance);
    }
    bool Covers(std::size_t size) const { return slots_.size() == size; }

private:
    std::vector<std::uint32_t> slots_;
};

// Lazy greedy parse: a match is taken unless the next position starts a longer one.
// minLength: shortest match worth sending; reject(position, length, distance) may refuse a match.
// memo (optional, for distances and lengths below 16384): matches remembered from an earlier
// parse and for a later one.
template <typename Reject>
std::vector<EncodeToken> EncodeParse(const std::uint8_t* data, std::size_t size, std::size_t window,
                                     std::size_t maxLength, std::size_t minLength, Reject reject,
                                     EncodeMatchMemo* memo = nullptr) {
    constexpr unsigned kChain = 64;          // candidates tried for a match
    constexpr std::size_t kGoodLength = 16;  // a match this long already: fewer tried for the next
    constexpr unsigned kLazyChain = 24;
    constexpr std::size_t kMaxLazy = 16;  // a match this long is taken without looking further
    std::vector<EncodeToken> tokens;
    tokens.reserve(size / 3 + 16);
    if (memo && !memo->Covers(size)) memo->Reset(size);
    // The finder is made, and positions entered into it, only when a match has to be looked
    // for: a parse whose matches the memo holds needs none of it. Looking at p, every position
    // up to p is entered, never one after it.
    std::optional<EncodeMatchFinder> finder;
    std::size_t entered = 0;
    auto find = [&](std::size_t p, std::size_t& length, std::size_t& distance, unsigned chain) {
        if (memo && memo->Get(p, length, distance)) return;
        if (!finder) finder.emplace(data, size, window, maxLength, kChain);
        while (entered <= p) finder->Insert(entered++);
        finder->Find(p, length, distance, chain);
        if (memo) memo->Put(p, length, distance);
    };
    std::size_t pos = 0;
    std::size_t len = 0, dist = 0;
    bool haveMatch = false;
    while (pos < size) {
        if (!haveMatch) {
            find(pos, len, dist, 0);
            if (len < minLength || reject(pos, len, dist)) len = 0;
        }
        haveMatch = false;
        if (len == 0) {
            tokens.push_back({0, data[pos]});
            ++pos;
            continue;
        }
        if (len < kMaxLazy && pos + 1 < size) {
            std::size_t len2, dist2;
            find(pos + 1, len2, dist2, len >= kGoodLength ? kLazyChain : 0);
            if (len2 < minLength || reject(pos + 1, len2, dist2)) len2 = 0;
            if (len2 > len) {
                tokens.push_back({0, data[pos]});
                ++pos;
                len = len2;
                dist = dist2;
                haveMatch = true;
                continue;
            }
        }
        tokens.push_back({static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(dist)});
        pos += len;
    }
    return tokens;
}
