// Match finder of the LZ77 stages of reducing and imploding: hash chains over three-byte
// prefixes, with a bound on the chain walk so that long runs stay fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EncodeMatchFinder {
public:
    // window: largest distance; maxLength: longest match to report; maxChain: candidates tried.
    EncodeMatchFinder(const std::uint8_t* data, std::size_t size, std::size_t window,
                      std::size_t maxLength, unsigned maxChain)
        : data_(data), size_(size), window_(window), maxLength_(maxLength), maxChain_(maxChain),
          head_(kHashSize, -1), prev_(kRingSize, -1) {}

    // Enters position pos into the chains (positions must be entered in increasing order).
    void Insert(std::size_t pos) {
        if (pos + 2 >= size_) return;
        std::uint32_t h = Hash(pos);
        prev_[pos & (kRingSize - 1)] = head_[h];
        head_[h] = static_cast<std::int64_t>(pos);
    }

    // Longest earlier match at pos (entered or not); length 0 when none of 3 bytes or more.
    void Find(std::size_t pos, std::size_t& length, std::size_t& distance) const {
        length = 0;
        distance = 0;
        if (pos + 2 >= size_) return;
        std::size_t limit = size_ - pos < maxLength_ ? size_ - pos : maxLength_;
        const std::uint8_t* here = data_ + pos;
        std::int64_t cand = head_[Hash(pos)];
        if (cand == static_cast<std::int64_t>(pos)) cand = prev_[pos & (kRingSize - 1)];
        for (unsigned chain = maxChain_; cand >= 0 && chain > 0; --chain) {
            std::size_t d = pos - static_cast<std::size_t>(cand);
            if (d > window_ || d == 0) break;
            const std::uint8_t* there = data_ + cand;
            if (there[length] == here[length] || length == 0) {
                std::size_t n = 0;
                while (n < limit && there[n] == here[n]) ++n;
                if (n > length) {
                    length = n;
                    distance = d;
                    if (n >= limit) break;
                }
            }
            std::int64_t next = prev_[static_cast<std::size_t>(cand) & (kRingSize - 1)];
            if (next >= cand) break;  // the ring slot was taken by a newer position
            cand = next;
        }
        if (length < 3) {
            length = 0;
            distance = 0;
        }
    }

private:
    static constexpr std::size_t kHashSize = 1u << 15;
    static constexpr std::size_t kRingSize = 1u << 16;  // larger than every window used

    std::uint32_t Hash(std::size_t pos) const {
        std::uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
        return (v * 2654435761u) >> 17;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t window_;
    std::size_t maxLength_;
    unsigned maxChain_;
    std::vector<std::int64_t> head_;
    std::vector<std::int64_t> prev_;
};

// One step of the parse: a literal (length 0) or a copy of length bytes from distance back.
struct EncodeToken {
    std::uint16_t length;
    std::uint16_t value;  // the literal byte or the distance
};

// Lazy greedy parse: a match is taken unless the next position starts a longer one.
// minLength: shortest match worth sending; reject(position, length, distance) may refuse a match.
template <typename Reject>
std::vector<EncodeToken> EncodeParse(const std::uint8_t* data, std::size_t size, std::size_t window,
                                     std::size_t maxLength, std::size_t minLength, Reject reject) {
    std::vector<EncodeToken> tokens;
    tokens.reserve(size / 3 + 16);
    EncodeMatchFinder finder(data, size, window, maxLength, 96);
    std::size_t pos = 0;
    std::size_t len = 0, dist = 0;
    bool haveMatch = false;
    while (pos < size) {
        if (!haveMatch) {
            finder.Insert(pos);
            finder.Find(pos, len, dist);
            if (len < minLength || reject(pos, len, dist)) len = 0;
        }
        haveMatch = false;
        if (len == 0) {
            tokens.push_back({0, data[pos]});
            ++pos;
            continue;
        }
        if (len < 32 && pos + 1 < size) {
            std::size_t len2, dist2;
            finder.Insert(pos + 1);
            finder.Find(pos + 1, len2, dist2);
            if (len2 < minLength || reject(pos + 1, len2, dist2)) len2 = 0;
            if (len2 > len) {
                tokens.push_back({0, data[pos]});
                ++pos;
                len = len2;
                dist = dist2;
                haveMatch = true;  // pos + 1 is entered already
                continue;
            }
            for (std::size_t k = 2; k < len; ++k) finder.Insert(pos + k);
        } else {
            for (std::size_t k = 1; k < len; ++k) finder.Insert(pos + k);
        }
        tokens.push_back({static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(dist)});
        pos += len;
    }
    return tokens;
}
