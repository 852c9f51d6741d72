// Bit writer of the ZIP encoders: bits go out least significant first, as all three compressed
// methods read them.
#pragma once

#include <cstdint>
#include <vector>

class EncodeBitWriter {
public:
    explicit EncodeBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends the low count bits of value (count <= 32); whole 32-bit words go out at once.
    void Put(std::uint32_t value, unsigned count) {
        acc_ |= static_cast<std::uint64_t>(value & ((count >= 32) ? 0xFFFFFFFFu : ((1u << count) - 1))) << fill_;
        fill_ += count;
        if (fill_ >= 32) {
            const std::uint32_t word = static_cast<std::uint32_t>(acc_);
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                           static_cast<std::uint8_t>(word >> 16),
                                           static_cast<std::uint8_t>(word >> 24)};
            out_.insert(out_.end(), bytes, bytes + 4);
            acc_ >>= 32;
            fill_ -= 32;
        }
    }

    // Pads the last byte with zero bits.
    void Flush() {
        for (; fill_ > 0; fill_ = fill_ > 8 ? fill_ - 8 : 0) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
        }
        acc_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    unsigned fill_ = 0;
};
