// Screenshots read back for the tests: a PNG file decoded by libpng to 8-bit RGB.
#pragma once

#include <png.h>

#include <compare>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A colour as 0xRRGGBB, printed as #rrggbb in failure messages.
struct Colour {
    std::uint32_t Value = 0;
    constexpr Colour() = default;
    constexpr Colour(std::uint32_t rgb) : Value(rgb) {}
    constexpr auto operator<=>(const Colour&) const = default;
    friend std::ostream& operator<<(std::ostream& os, Colour c) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c.Value & 0xFFFFFF));
        return os << text;
    }
};

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;  // three bytes a pixel, rows from the top
    std::string Error;              // why the file could not be read

    // The colour of a pixel. A point outside the picture is a fault of the test and throws, which
    // fails it.
    Colour At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height)
            throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " is outside the " +
                                    std::to_string(Width) + "x" + std::to_string(Height) + " picture");
        const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
        return Colour(static_cast<std::uint32_t>(Rgb[i]) << 16 | Rgb[i + 1] << 8 | Rgb[i + 2]);
    }
};

// Reads a PNG file of any colour type; false with Error set when it cannot be read.
inline bool ReadPicture(const std::filesystem::path& path, Picture& out) {
    out = Picture{};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        out.Error = path.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        out.Error = path.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    out.Width = static_cast<int>(image.width);
    out.Height = static_cast<int>(image.height);
    out.Rgb = std::move(rgb);
    png_image_free(&image);
    return true;
}

}  // namespace e2e
