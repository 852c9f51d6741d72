#include "archive/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

std::uint32_t Crc32UpdateTable(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const auto& t = Tables.T;
    while (n >= 8) {
        std::uint32_t lo = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if defined(__x86_64__)
namespace {

// One accumulator carried 128 bits further and the next 16 bytes added.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold128(__m128i k, __m128i acc, __m128i next) {
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Folding with carry-less multiplication: the data is folded 64 bytes at a time into four
// 128-bit accumulators, those into one, that into 64 and 32 bits, and a Barrett reduction gives
// the register. The constants are powers of x modulo the (bit-reflected) CRC-32 polynomial.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t Crc32UpdateFolding(std::uint32_t crc, const std::uint8_t* p,
                                                                          std::size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    auto load = [](const std::uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        __m128i y1 = _mm_clmulepi64_si128(x1, k1k2, 0x00), y2 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        __m128i y3 = _mm_clmulepi64_si128(x3, k1k2, 0x00), y4 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, y1), load(p));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, y2), load(p + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, y3), load(p + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, y4), load(p + 48));
        p += 64;
        n -= 64;
    }
    x1 = Fold128(k3k4, x1, x2);
    x1 = Fold128(k3k4, x1, x3);
    x1 = Fold128(k3k4, x1, x4);
    while (n >= 16) {
        x1 = Fold128(k3k4, x1, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    // 64 bits to 32.
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_clmulepi64_si128(x1, k5, 0x00);
    x1 = _mm_xor_si128(x1, t);
    // Barrett reduction.
    t = _mm_and_si128(x1, low32);
    t = _mm_clmulepi64_si128(t, poly, 0x10);
    t = _mm_and_si128(t, low32);
    t = _mm_clmulepi64_si128(t, poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    crc = static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
    return Crc32UpdateTable(crc, p, n);
}

const bool HaveFolding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");

}  // namespace
#endif

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
#if defined(__x86_64__)
    if (n >= 64 && HaveFolding) return Crc32UpdateFolding(crc, p, n);
#endif
    return Crc32UpdateTable(crc, p, n);
}
