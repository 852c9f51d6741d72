// CRC-32 of ZIP archives: reflected polynomial EDB88320h, started at FFFFFFFFh and complemented
// at the end by the caller.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the CRC register over the bytes (no pre- or post-complement).
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t count);

// The same, byte table only (the reference the faster path is checked against).
std::uint32_t Crc32UpdateTable(std::uint32_t crc, const std::uint8_t* data, std::size_t count);

// The finished CRC-32 of a whole buffer (complements included).
inline std::uint32_t Crc32Of(const void* data, std::size_t count) {
    return ~Crc32Update(0xFFFFFFFFu, static_cast<const std::uint8_t*>(data), count);
}
