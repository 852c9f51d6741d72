// Bit writer of the ZIP encoders: bits go out least significant first, as all three compressed
// methods read them.
#pragma once

#include <cstdint>
#include <vector>

class EncodeBitWriter {
public:
    explicit EncodeBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends the low count bits of value (count <= 32).
    void Put(std::uint32_t value, unsigned count) {
        acc_ |= static_cast<std::uint64_t>(value & ((count >= 32) ? 0xFFFFFFFFu : ((1u << count) - 1)))
                << fill_;
        fill_ += count;
        while (fill_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }

    // Pads the last byte with zero bits.
    void Flush() {
        if (fill_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        fill_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    unsigned fill_ = 0;
};
