// The key table of a PC/AT keyboard BIOS (INT 16h function 0 and the enhanced keys it passes on).
#include "platform/display/keymap.h"

#include "platform/common/cp437.h"

#include <string_view>

namespace {

// Negative, so it can't equal a real entry, which lies in 0 to 0xFFFF.
constexpr int None = -1;

// A key that gives a character: its scan code, the character without and with Shift, and the
// whole entry with Ctrl and with Alt (None: the BIOS gives nothing).
struct CharKey {
    SDL_Scancode Key;
    std::uint8_t Scan;
    char Normal, Shifted;
    // Kept as int so that None fits beside entries such as 0xA600, which a 16-bit signed type
    // could not hold.
    int Ctrl, Alt;
};

const CharKey CharKeys[] = {
    {SDL_SCANCODE_1, 0x02, '1', '!', None, 0x7800},
    {SDL_SCANCODE_2, 0x03, '2', '@', 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x04, '3', '#', None, 0x7A00},
    {SDL_SCANCODE_4, 0x05, '4', '$', None, 0x7B00},
    {SDL_SCANCODE_5, 0x06, '5', '%', None, 0x7C00},
    {SDL_SCANCODE_6, 0x07, '6', '^', 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x08, '7', '&', None, 0x7E00},
    {SDL_SCANCODE_8, 0x09, '8', '*', None, 0x7F00},
    {SDL_SCANCODE_9, 0x0A, '9', '(', None, 0x8000},
    {SDL_SCANCODE_0, 0x0B, '0', ')', None, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+', None, 0x8300},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B, 0x1A00},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D, 0x1B00},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', None, 0x2700},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', None, 0x2800},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~', None, 0x2900},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C, 0x2B00},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<', None, 0x3300},
    {SDL_SCANCODE_PERIOD, 0x34, '.', '>', None, 0x3400},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?', None, 0x3500},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\', '|', None, None},  // the extra key of 102-key boards
    {SDL_SCANCODE_SPACE, 0x39, ' ', ' ', 0x3920, 0x3920},
    {SDL_SCANCODE_RETURN, 0x1C, 13, 13, 0x1C0A, 0x1C00},
    {SDL_SCANCODE_ESCAPE, 0x01, 27, 27, 0x011B, 0x0100},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 8, 8, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, '/', '/', 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', '*', 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A, '-', '-', 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E, '+', '+', 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 13, 13, 0x1C0A, 0xA600},
};

// Scan codes of the letters A..Z.
const std::uint8_t LetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The cursor block: scan code alone, with Ctrl, with Alt (all with character code 0).
struct CursorKey {
    SDL_Scancode Key;
    // The keypad key that shares this row's scan codes and gives KeypadDigit while digits are in
    // force.
    SDL_Scancode Keypad;
    char KeypadDigit;
    std::uint8_t Scan, CtrlScan, AltScan;
};

// Keypad 5 has no partner in the cursor block, so it has no row and TranslateKey handles it
// separately.
const CursorKey CursorKeys[] = {
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, '7', 0x47, 0x77, 0x97},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, '8', 0x48, 0x8D, 0x98},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, '9', 0x49, 0x84, 0x99},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, '4', 0x4B, 0x73, 0x9B},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, '6', 0x4D, 0x74, 0x9D},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, '1', 0x4F, 0x75, 0x9F},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, '2', 0x50, 0x91, 0xA0},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, '3', 0x51, 0x76, 0xA1},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, '0', 0x52, 0x92, 0xA2},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, '.', 0x53, 0x93, 0xA3},
};

// Scan code in the high byte, character in the low one: 0x1E with 'a' gives 0x1E61. The mask stops
// a negative ch from spilling into the scan code.
std::uint16_t Entry(int scan, int ch) { return static_cast<std::uint16_t>((scan << 8) | (ch & 0xFF)); }

}  // namespace

std::uint16_t TranslateKey(SDL_Scancode key, std::uint16_t mods) { return TranslateKey(key, SDLK_UNKNOWN, mods); }

std::uint16_t TranslateKey(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mods) {
    const bool shift = (mods & KMOD_SHIFT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const bool alt = (mods & KMOD_ALT) != 0;
    const bool caps = (mods & KMOD_CAPS) != 0;
    const bool num = (mods & KMOD_NUM) != 0;
    if (ctrl && alt) return 0;  // Ctrl+Alt combinations reach no program

    // Alt and Ctrl with a letter follow the letter the layout puts on the key (the key labelled Z
    // of a German keyboard gives Alt+Z), other keys their place on the keyboard.
    if ((alt || ctrl) && sym >= SDLK_a && sym <= SDLK_z) {
        const int n = static_cast<int>(sym - SDLK_a);
        return alt ? Entry(LetterScan[n], 0) : Entry(LetterScan[n], n + 1);
    }
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        const int n = key - SDL_SCANCODE_A;
        const int scan = LetterScan[n];
        if (alt) return Entry(scan, 0);
        if (ctrl) return Entry(scan, n + 1);
        return Entry(scan, (shift != caps ? 'A' : 'a') + n);
    }

    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        const int n = key - SDL_SCANCODE_F1;
        if (alt) return Entry(0x68 + n, 0);
        if (ctrl) return Entry(0x5E + n, 0);
        if (shift) return Entry(0x54 + n, 0);
        return Entry(0x3B + n, 0);
    }
    if (key == SDL_SCANCODE_F11 || key == SDL_SCANCODE_F12) {
        const int n = key == SDL_SCANCODE_F11 ? 0 : 1;
        if (alt) return Entry(0x8B + n, 0);
        if (ctrl) return Entry(0x89 + n, 0);
        if (shift) return Entry(0x87 + n, 0);
        return Entry(0x85 + n, 0);
    }

    if (key == SDL_SCANCODE_TAB) {
        if (alt) return 0;
        if (ctrl) return Entry(0x94, 0);
        if (shift) return Entry(0x0F, 0);
        return Entry(0x0F, 9);
    }

    for (const CharKey& k : CharKeys) {
        if (k.Key != key) continue;
        if (alt) return k.Alt == None ? 0 : static_cast<std::uint16_t>(k.Alt);
        if (ctrl) return k.Ctrl == None ? 0 : static_cast<std::uint16_t>(k.Ctrl);
        return Entry(k.Scan, shift ? k.Shifted : k.Normal);
    }

    for (const CursorKey& k : CursorKeys) {
        const bool keypad = k.Keypad == key;
        if (k.Key != key && !keypad) continue;
        if (alt) return keypad ? 0 : Entry(k.AltScan, 0);  // Alt on the keypad composes codes
        if (ctrl) return Entry(k.CtrlScan, 0);
        // Num Lock turns the keypad into digits; Shift inverts it for the moment.
        if (keypad && (num != shift)) return Entry(k.Scan, k.KeypadDigit);
        return Entry(k.Scan, 0);
    }
    if (key == SDL_SCANCODE_KP_5) {
        if (alt || ctrl) return 0;
        return (num != shift) ? Entry(0x4C, '5') : 0;
    }
    return 0;
}

// Bits 0 to 3 are keys held down, bits 4 to 6 are locks. The two Shift keys have separate bits,
// while either Ctrl or either Alt sets the shared one. Left Shift with Num Lock gives 0x22. Bit
// 0x80, the Insert toggle, is never set here, so the caller has to carry it over from the current
// BIOS state.
std::uint8_t ShiftStateFromMods(std::uint16_t mods) {
    std::uint8_t state = 0;
    if (mods & KMOD_RSHIFT) state |= 0x01;
    if (mods & KMOD_LSHIFT) state |= 0x02;
    if (mods & KMOD_CTRL) state |= 0x04;
    if (mods & KMOD_ALT) state |= 0x08;
    if (mods & KMOD_SCROLL) state |= 0x10;
    if (mods & KMOD_NUM) state |= 0x20;
    if (mods & KMOD_CAPS) state |= 0x40;
    return state;
}

namespace {

bool IsModifierKey(SDL_Scancode key) {
    return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
           key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK || key == SDL_SCANCODE_MODE;
}

char32_t LowerAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

void KeyTranslator::KeyDown(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mods, std::vector<std::uint16_t>& out) {
    if (IsModifierKey(key)) return;  // Shift, AltGr and the like only change what the next key gives
    Settle(out);
    Swallow_ = false;
    const std::uint16_t entry = TranslateKey(key, sym, mods);
    // Ctrl and the left Alt always make keys. The right Alt is AltGr on most layouts: whether the
    // key made a character of its own is only known from the text that follows.
    const bool command = (mods & (KMOD_CTRL | KMOD_LALT)) != 0;
    const std::uint16_t plain = TranslateKey(key, sym, static_cast<std::uint16_t>(mods & ~KMOD_ALT));
    const bool typing = plain == 0 || (plain & 0xFF) >= 0x20;
    if (command || !typing) {
        if (entry != 0) out.push_back(entry);
        Swallow_ = true;
        return;
    }
    Waiting_ = true;
    Entry_ = entry;
    Scan_ = static_cast<std::uint8_t>(plain >> 8);
    Sym_ = sym;
    AltGr_ = (mods & KMOD_RALT) != 0;
}

void KeyTranslator::Text(const char* utf8, std::vector<std::uint16_t>& out) {
    if (Swallow_ || !utf8) return;
    const std::string_view text(utf8);
    std::uint8_t scan = 0;
    if (Waiting_) {
        Waiting_ = false;
        std::size_t i = 0;
        const char32_t first = text.empty() ? 0 : NextUtf8(text, i);
        // Right Alt on a layout without AltGr leaves the key's own character: that is Alt+key.
        if (AltGr_ && i == text.size() && first != 0 && Sym_ > 0 && Sym_ < 0x110000 &&
            LowerAscii(first) == LowerAscii(static_cast<char32_t>(Sym_))) {
            if (Entry_ != 0) out.push_back(Entry_);
            return;
        }
        scan = Scan_;
    }
    for (std::size_t i = 0; i < text.size();) {
        const int c = Cp437FromUnicode(NextUtf8(text, i));
        if (c < 0) {
            out.push_back(0);
        } else {
            // E0h with a scan code reads as a grey key of the enhanced keyboard: alpha goes alone.
            out.push_back(static_cast<std::uint16_t>(((c == 0xE0 ? 0 : scan) << 8) | c));
        }
        scan = 0;  // the rest of a longer text has no key of its own
    }
}

void KeyTranslator::Settle(std::vector<std::uint16_t>& out) {
    if (Waiting_ && AltGr_ && Entry_ != 0) out.push_back(Entry_);  // Alt+key that made no text
    Waiting_ = false;
    Swallow_ = false;
}
