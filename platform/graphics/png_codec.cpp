/*
 * Converts between PNG data in memory and packed rows of 8-bit pixels through libpng's simplified
 * API. Decoding goes from signature to header to size check, and only then allocates the pixel
 * buffer and fills it. Encoding asks libpng for the output size first, then writes into a string
 * of that length. Failures come back as a result code or an empty string.
 */
#include "platform/graphics/png_codec.h"

#include <png.h>

#include <cstring>

bool LooksLikePng(std::string_view bytes) {
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), Signature, 8) == 0;
}

PngRead DecodePng(std::string_view bytes, int maxSide, RgbaImage& out) {
    out = RgbaImage{};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!LooksLikePng(bytes) || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return PngRead::NotPng;
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        // The header read allocated libpng's state, which has to be released here because the
        // finishing call is not reached.
        png_image_free(&image);
        return PngRead::TooLarge;
    }
    image.format = PNG_FORMAT_RGBA;
    out.Width = static_cast<int>(image.width);
    out.Height = static_cast<int>(image.height);
    out.Rgba.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (ok) return PngRead::Read;
    // A failed read may have filled part of the buffer, so the picture is dropped whole.
    out = RgbaImage{};
    return PngRead::Damaged;
}

std::string EncodePng(int width, int height, const std::uint8_t* pixels, bool alpha) {
    if (width <= 0 || height <= 0 || !pixels) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
    out.resize(size);
    return out;
}
