#include "archive/crc32.h"

#include <array>
#include <cstring>

namespace {

// Table 0 is the classic byte-at-a-time table; tables 1..7 let eight bytes be folded in at once
// (each entry of table k is table 0 pushed through k more zero bytes).
struct CrcTables {
    std::uint32_t T[8][256];
    constexpr CrcTables() : T{} {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            T[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) T[k][n] = (T[k - 1][n] >> 8) ^ T[0][T[k - 1][n] & 0xFF];
    }
};

constexpr CrcTables Tables{};

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const auto& t = Tables.T;
    while (n >= 8) {
        std::uint32_t lo = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}
