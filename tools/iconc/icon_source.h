// The icon compiler's core: reads the text sources of icons and turns them into the 1032-byte
// records of an icon file (ZK_COLOR.DEF, ZK_MONO.DEF).
//
// Source format (one icon per file, lines may end in LF or CR LF):
//
//   # a comment (only outside a grid)
//   name <free text>                optional, for listings
//   colour                          followed by exactly 32 rows of 32 characters:
//                                   0-9, A-F (or a-f) = EGA colour 0..15, '.' = transparent
//   mono                            optional, followed by 32 rows of 32 characters:
//                                   '#' = black, 'o' = white, '.' = transparent
//   mono-white <colour digits>      optional: the colours that turn white when the monochrome
//                                   picture is derived from the colour one (default: 7ABCDEF,
//                                   the colours at least half as bright as white)
//
// Without a "mono" grid the monochrome icon has the colour icon's shape, each opaque pixel white
// or black by the rule above.
//
// Record layout: Picture then Mask, each an image of 516 bytes: the words 31, 31 (little-endian,
// width - 1 and height - 1), then the rows. Colour files: per row 4 planes of 4 bytes, plane k
// holding bit k of each pixel's colour, plane 0 first, the leftmost pixel in the high bit.
// Monochrome files: per row one plane of 4 bytes (1 = white), 132 bytes used, the rest zero.
// The Mask is colour 15 where the icon is opaque and 0 where it is transparent; the Picture is 15
// where the Mask is 0, so that or-ing the Mask and then and-ing the Picture leaves the background
// untouched around the icon.
#pragma once

#include "platform/common/text.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/planar_image.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace iconc {

constexpr int IconSize = 32;
constexpr int ImageBytes = planar::IconImageBytes;
constexpr int RecordBytes = 2 * ImageBytes;
constexpr std::uint8_t Transparent = 0xFF;  // pixel value of a transparent pixel in a grid

// Pixel values per grid: 0..15 for colours (mono: 0 black, 15 white), Transparent otherwise.
using Grid = std::array<std::array<std::uint8_t, IconSize>, IconSize>;
using Record = std::array<std::uint8_t, RecordBytes>;

struct IconSource {
    std::string Name;
    Grid Colour{};
    Grid Mono{};
    bool HasMono = false;
    std::uint16_t MonoWhite = 0;  // bit c set: colour c becomes white in the derived mono icon
};

constexpr std::uint16_t DefaultMonoWhite =
    (1u << 7) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 15);

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

namespace detail {

inline std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

inline std::string_view Trim(std::string_view s) { return TrimmedView(s, " \t"); }

inline std::string LineError(std::size_t line, std::string_view what) {
    return "line " + std::to_string(line + 1) + ": " + std::string(what);
}

// Reads 32 grid rows starting at lines[first]. mono selects the '#', 'o', '.' alphabet.
inline bool ReadGrid(const std::vector<std::string_view>& lines, std::size_t first, bool mono, Grid& grid,
                     std::string& error) {
    if (first + IconSize > lines.size()) {
        error = LineError(lines.size() > 0 ? lines.size() - 1 : 0, "the grid ends before its 32nd row");
        return false;
    }
    for (int y = 0; y < IconSize; ++y) {
        std::string_view row = lines[first + y];
        while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.remove_suffix(1);
        if (row.size() != IconSize) {
            error =
                LineError(first + y, "a grid row must hold 32 pixels, this one holds " + std::to_string(row.size()));
            return false;
        }
        for (int x = 0; x < IconSize; ++x) {
            const char c = row[x];
            std::uint8_t v;
            if (c == '.') {
                v = Transparent;
            } else if (mono) {
                if (c == '#')
                    v = 0;
                else if (c == 'o')
                    v = 15;
                else {
                    error = LineError(first + y, std::string("unknown mono pixel '") + c + "'");
                    return false;
                }
            } else {
                const int d = HexDigit(c);
                if (d < 0) {
                    error = LineError(first + y, std::string("unknown colour pixel '") + c + "'");
                    return false;
                }
                v = static_cast<std::uint8_t>(d);
            }
            grid[y][x] = v;
        }
    }
    return true;
}

}  // namespace detail

// Parses one icon source. On failure returns false with a message naming the line.
inline bool ParseIconSource(std::string_view text, IconSource& out, std::string& error) {
    out = IconSource{};
    out.MonoWhite = DefaultMonoWhite;
    const std::vector<std::string_view> lines = detail::SplitLines(text);
    bool haveColour = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = detail::Trim(lines[i]);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : detail::Trim(line.substr(space));
        if (word == "name") {
            out.Name = std::string(rest);
        } else if (word == "colour" || word == "color") {
            if (haveColour) {
                error = detail::LineError(i, "a second colour grid");
                return false;
            }
            if (!detail::ReadGrid(lines, i + 1, false, out.Colour, error)) return false;
            haveColour = true;
            i += IconSize;
        } else if (word == "mono") {
            if (out.HasMono) {
                error = detail::LineError(i, "a second mono grid");
                return false;
            }
            if (!detail::ReadGrid(lines, i + 1, true, out.Mono, error)) return false;
            out.HasMono = true;
            i += IconSize;
        } else if (word == "mono-white") {
            out.MonoWhite = 0;
            for (char c : rest) {
                if (c == ' ') continue;
                const int d = HexDigit(c);
                if (d < 0) {
                    error = detail::LineError(i, "mono-white takes colour digits 0-9, A-F");
                    return false;
                }
                out.MonoWhite = static_cast<std::uint16_t>(out.MonoWhite | (1u << d));
            }
        } else {
            error = detail::LineError(i, "unknown keyword '" + std::string(word) + "'");
            return false;
        }
    }
    if (!haveColour) {
        error = "no colour grid";
        return false;
    }
    return true;
}

// The monochrome grid of an icon: its own "mono" grid, or the one derived from the colours.
inline Grid MonoGrid(const IconSource& icon) {
    if (icon.HasMono) return icon.Mono;
    Grid g{};
    for (int y = 0; y < IconSize; ++y)
        for (int x = 0; x < IconSize; ++x) {
            const std::uint8_t c = icon.Colour[y][x];
            g[y][x] = c == Transparent ? Transparent : ((icon.MonoWhite >> c) & 1) ? 15 : 0;
        }
    return g;
}

namespace detail {

inline void WriteRecord(const Grid& g, int planes, Record& out) {
    planar::EncodeIcon(out.data(), planes, [&](int x, int y) { return g[y][x] == Transparent ? 15u : g[y][x]; });
    planar::EncodeIcon(out.data() + ImageBytes, planes,
                       [&](int x, int y) { return g[y][x] == Transparent ? 0u : 15u; });
}

}  // namespace detail

// The icon's record for a 16-colour icon file.
inline Record ColourRecord(const IconSource& icon) {
    Record r{};
    detail::WriteRecord(icon.Colour, 4, r);
    return r;
}

// The icon's record for a two-colour icon file.
inline Record MonoRecord(const IconSource& icon) {
    Record r{};
    detail::WriteRecord(MonoGrid(icon), 1, r);
    return r;
}

// Reads pixel (x, y) of a 516-byte image with `planes` planes back as a colour 0..15.
inline unsigned ImagePixel(const std::uint8_t* image, int planes, int x, int y) {
    return planar::IconPixel(image, planes, x, y);
}

// What drawing a record leaves on a screen pixel of colour `background`: the or-pass with the
// Mask, then the and-pass with the Picture (exactly what the menu does). In a two-colour file
// colours are 0 and 1 (1 = white).
inline unsigned DrawnPixel(const std::uint8_t* record, int planes, int x, int y, unsigned background) {
    const unsigned mask = ImagePixel(record + ImageBytes, planes, x, y);
    const unsigned picture = ImagePixel(record, planes, x, y);
    return (background | mask) & picture;
}

// C++ source of the two default-icon tables, made from record 0's source.
inline std::string CppTables(const IconSource& icon, std::string_view sourceName) {
    const Record colour = ColourRecord(icon);
    const Record mono = MonoRecord(icon);
    std::string s;
    s += "// The default icon (record 0 of a new icon file) as the program's own constant tables.\n";
    s += "// Generated by iconc --cpp from ";
    s += sourceName;
    s += " (build target zk_default_icons); do not edit.\n";
    s += "// clang-format off\n";
    s += "#include \"menu/default_icons.h\"\n";
    auto table = [&](const char* name, const Record& r) {
        s += "\nconst std::uint8_t ";
        s += name;
        s += "[1032] = {\n";
        char buf[8];
        for (int i = 0; i < RecordBytes; ++i) {
            if (i % 12 == 0) s += "   ";
            std::snprintf(buf, sizeof buf, " 0x%02X,", r[i]);
            s += buf;
            if (i % 12 == 11 || i == RecordBytes - 1) s += "\n";
        }
        s += "};\n";
    };
    table("DefaultColorIcon", colour);
    table("DefaultMonoIcon", mono);
    return s;
}

}  // namespace iconc
