// PNG pictures, read and written whole in memory through libpng, for every program: the
// screenshots of the display, the picture import, the icon export, the theme icons of an install
// and the tests. Pixels are 8-bit rows, top row first: RGBA (not premultiplied) or RGB.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RgbaImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;  // Width * Height * 4 bytes
};

enum class PngRead {
    Read,
    NotPng,    // no PNG header, or one libpng refuses
    TooLarge,  // wider or higher than the limit the caller gave: no pixel was decoded
    Damaged,   // the pixels could not be decoded (cut short, a bad checksum)
};

// True when the bytes start with the PNG signature.
bool LooksLikePng(std::string_view bytes);

// Reads a PNG as RGBA. Its header is read first: a picture of more than maxSide pixels on a side
// (or none) is refused before any pixel is decoded. out is empty on every result but Read.
PngRead DecodePng(std::string_view bytes, int maxSide, RgbaImage& out);

// The PNG file of 8-bit rows: 4 bytes a pixel (RGBA) when alpha, else 3 (RGB); empty when libpng
// fails.
std::string EncodePng(int width, int height, const std::uint8_t* pixels, bool alpha);
