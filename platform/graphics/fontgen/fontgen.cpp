// Builds the 8x8 code page 437 glyph table of the default font from a PSF console font with a
// Unicode table: each code page position is looked up through its Unicode character.
//   fontgen <font.psf.gz> <output.cpp>
// Fails when the font is unreadable, not 8 pixels high, or lacks a glyph the menu draws.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Unicode character of each code page 437 position (0 and FFh are blanks).
const std::uint16_t Cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other Unicode characters that show the same glyph, for fonts that map only one of them.
std::uint16_t Alternative(std::uint16_t u) {
    switch (u) {
        case 0x25BA: return 0x25B6;  // right-pointing triangle
        case 0x25C4: return 0x25C0;  // left-pointing triangle
        case 0x00B5: return 0x03BC;  // micro / mu
        case 0x03A9: return 0x2126;  // omega / ohm
        case 0x2219: return 0x00B7;  // bullet operator / middle dot
        case 0x00DF: return 0x03B2;  // sharp s / beta
        case 0x03A3: return 0x2211;
        case 0x03B5: return 0x2208;
        default: return 0;
    }
}

// Glyphs of our own for positions the console font may lack, or for which it only offers a
// stand-in shared with another position (some console fonts show the solid triangles as arrows).
struct OwnGlyph { int Code; std::uint8_t Rows[8]; };
const OwnGlyph OwnGlyphs[] = {
    {0x10, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // right-pointing triangle
    {0x11, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // left-pointing triangle
    {0x1E, {0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0x00}},  // up-pointing triangle
    {0x1F, {0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x00}},  // down-pointing triangle
    {0x9E, {0xF0, 0xD8, 0xD8, 0xF4, 0xCE, 0xC4, 0xC5, 0xC2}},  // peseta sign
    {0xA9, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
    {0xEC, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {0xEF, {0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {0xF0, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
};

// Positions the menu draws; their glyphs must come from the font.
const int Required[] = {4, 16, 18, 24, 25, 26, 27, 30, 31};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen <font.psf.gz> <output.cpp>\n");
        return 2;
    }
    gzFile in = gzopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> data;
    std::uint8_t buf[4096];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(in);
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
        std::fprintf(stderr, "fontgen: %s is not a PSF1 font\n", argv[1]);
        return 1;
    }
    const int mode = data[2], height = data[3];
    const int glyphCount = (mode & 1) ? 512 : 256;
    if (height != 8 || !(mode & 0x06)) {
        std::fprintf(stderr, "fontgen: need an 8-pixel font with a Unicode table\n");
        return 1;
    }
    size_t pos = 4 + static_cast<size_t>(glyphCount) * height;
    if (data.size() < pos) {
        std::fprintf(stderr, "fontgen: font file is truncated\n");
        return 1;
    }
    std::map<std::uint16_t, int> glyphOf;
    for (int g = 0; g < glyphCount && pos + 1 < data.size(); ++g) {
        bool inSequence = false;
        while (pos + 1 < data.size()) {
            std::uint16_t u = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) inSequence = true;  // combining sequences are not single characters
            else if (!inSequence) glyphOf.emplace(u, g);
        }
    }

    // Which font glyph each position takes (-1: none).
    int chosen[256];
    for (int c = 0; c < 256; ++c) {
        chosen[c] = -1;
        if (c == 0 || c == 0xFF) continue;
        auto it = glyphOf.find(Cp437[c]);
        if (it == glyphOf.end() && Alternative(Cp437[c])) it = glyphOf.find(Alternative(Cp437[c]));
        if (it != glyphOf.end()) chosen[c] = it->second;
    }
    // A position with a glyph of our own gives up a font glyph that another position also uses.
    for (const OwnGlyph& own : OwnGlyphs)
        for (int c = 0; c < 256; ++c)
            if (c != own.Code && chosen[own.Code] >= 0 && chosen[c] == chosen[own.Code])
                chosen[own.Code] = -1;

    std::string out =
        "// Generated by platform/graphics/fontgen from the console font " + std::string(argv[1]) +
        ".\n#include \"platform/graphics/fonts.h\"\n\nnamespace gfx {\n\n"
        "const std::uint8_t DefaultFontGlyphs[256][8] = {\n";
    int missing = 0;
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* glyph = nullptr;
        std::uint16_t u = Cp437[c];
        if (chosen[c] >= 0) glyph = &data[4 + static_cast<size_t>(chosen[c]) * height];
        if (!glyph)
            for (const OwnGlyph& own : OwnGlyphs)
                if (own.Code == c) glyph = own.Rows;
        if (!glyph && c != 0 && c != 0xFF) {
            for (int r : Required)
                if (r == c) {
                    std::fprintf(stderr, "fontgen: no glyph for code %d (U+%04X)\n", c, u);
                    return 1;
                }
            std::fprintf(stderr, "fontgen: warning: code %d (U+%04X) left blank\n", c, u);
            ++missing;
        }
        char line[96];
        std::snprintf(line, sizeof line, "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},\n",
                      glyph ? glyph[0] : 0, glyph ? glyph[1] : 0, glyph ? glyph[2] : 0,
                      glyph ? glyph[3] : 0, glyph ? glyph[4] : 0, glyph ? glyph[5] : 0,
                      glyph ? glyph[6] : 0, glyph ? glyph[7] : 0);
        out += line;
    }
    out += "};\n\n}  // namespace gfx\n";
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
