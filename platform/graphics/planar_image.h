// The image format of GetImage and PutImage, which the icon files store as they are: two
// little-endian words (width - 1 and height - 1), then the rows, each of `planes` plane rows of
// (width + 7) / 8 bytes. Plane k holds bit k of each pixel's colour, plane 0 first, the leftmost
// pixel in the high bit. 16-colour modes use 4 planes, two-colour modes 1. Reader and writer of
// the format for every program: the graphics layer, the icon compiler, the picture import and the
// tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace planar {

// An icon: 32 by 32 pixels, 516 bytes in 16 colours (132 used in two colours, the rest zero).
constexpr int IconSide = 32;
constexpr int IconImageBytes = 516;

constexpr int RowBytes(int width) { return (width + 7) / 8; }
constexpr std::size_t ImageBytes(int width, int height, int planes) {
    return 4 + static_cast<std::size_t>(height) * static_cast<std::size_t>(planes) * RowBytes(width);
}

inline void WriteHeader(std::uint8_t* image, int width, int height) {
    image[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    image[1] = static_cast<std::uint8_t>((width - 1) >> 8);
    image[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    image[3] = static_cast<std::uint8_t>((height - 1) >> 8);
}
inline int Width(const std::uint8_t* image) { return (image[0] | (image[1] << 8)) + 1; }
inline int Height(const std::uint8_t* image) { return (image[2] | (image[3] << 8)) + 1; }

// The first byte of row y's plane rows.
inline std::uint8_t* Row(std::uint8_t* image, int width, int planes, int y) {
    return image + 4 + static_cast<std::size_t>(y) * planes * RowBytes(width);
}
inline const std::uint8_t* Row(const std::uint8_t* image, int width, int planes, int y) {
    return image + 4 + static_cast<std::size_t>(y) * planes * RowBytes(width);
}

// The colour of pixel (x, y).
inline unsigned Pixel(const std::uint8_t* image, int width, int planes, int x, int y) {
    const std::uint8_t* row = Row(image, width, planes, y);
    const int rowBytes = RowBytes(width);
    unsigned c = 0;
    for (int k = 0; k < planes; ++k)
        c |= static_cast<unsigned>((row[k * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1) << k;
    return c;
}

// Sets the bits of pixel (x, y)'s colour in an image whose pixel is still 0.
inline void AddPixel(std::uint8_t* image, int width, int planes, int x, int y, unsigned colour) {
    std::uint8_t* row = Row(image, width, planes, y);
    const int rowBytes = RowBytes(width);
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    for (int k = 0; k < planes; ++k)
        if ((colour >> k) & 1) row[k * rowBytes + (x >> 3)] |= bit;
}

// Writes a whole image (ImageBytes of it); colour(x, y) gives each pixel's colour.
template <class ColourFn>
void Encode(std::uint8_t* image, int width, int height, int planes, ColourFn colour) {
    std::memset(image, 0, ImageBytes(width, height, planes));
    WriteHeader(image, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) AddPixel(image, width, planes, x, y, colour(x, y));
}

// An icon image (32 by 32 in 516 bytes, whatever the planes use of it).
template <class ColourFn>
void EncodeIcon(std::uint8_t* image, int planes, ColourFn colour) {
    std::memset(image, 0, IconImageBytes);
    Encode(image, IconSide, IconSide, planes, colour);
}
inline unsigned IconPixel(const std::uint8_t* image, int planes, int x, int y) {
    return Pixel(image, IconSide, planes, x, y);
}

}  // namespace planar
