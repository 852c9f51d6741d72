// Code page 437, the character set of the PC text screen, and its Unicode forms.
#include "platform/common/cp437.h"
#include "platform/console/console.h"

namespace {

// The glyph of every byte as the PC text screen shows it. Byte 0 shows as a blank.
char32_t Glyph(int i) { return i == 0 ? U' ' : Cp437Unicode[i]; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return Glyph(ch); }

int UnicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
    for (int i = 1; i < 256; ++i)
        if (i != 0x20 && Glyph(i) == ch) return i;
    return -1;
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, Glyph(static_cast<std::uint8_t>(c)));
    return out;
}
