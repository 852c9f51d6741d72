// Encoders of the first-generation ZIP methods, used by zkzip to build archives: shrinking (1),
// reducing with compression factors 1 to 4 (2 to 5) and imploding (6). Each one turns a whole
// buffer into the compressed data of one entry; the ZIP headers are the writer's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Method numbers as they stand in the ZIP headers.
constexpr int ZipMethodStored = 0;
constexpr int ZipMethodShrunk = 1;
constexpr int ZipMethodReduced1 = 2;  // .. 5 for compression factor 4
constexpr int ZipMethodImploded = 6;

// General purpose flag bits of an imploded entry.
constexpr std::uint16_t ImplodeFlag8K = 0x0002;           // 8 KB dictionary (else 4 KB)
constexpr std::uint16_t ImplodeFlagLiteralTree = 0x0004;  // three trees (else two)

// LZW with 9- to 13-bit codes; code 256 then 1 widens the codes, 256 then 2 clears the leaves
// of the dictionary when it is full. Returns 0.
int ShrinkEncode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

// Repeated sequences as DLE (144) escapes with a length and a distance split by the compression
// factor (1 to 4), then per-byte follower sets chosen from byte-pair counts. Returns 0, or 1 for
// a factor outside 1..4.
int ReduceEncode(const std::uint8_t* data, std::size_t size, int factor, std::vector<std::uint8_t>& out);

// LZ77 over a 4 KB or 8 KB window, lengths and the high distance bits (and, with three trees,
// the literals) coded with prefix codes sent in their packed bit-length form. Returns 0.
int ImplodeEncode(const std::uint8_t* data, std::size_t size, bool dictionary8K, bool literalTree,
                  std::vector<std::uint8_t>& out);
