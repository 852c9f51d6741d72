// Decoding the terminal's key bytes: control characters, UTF-8 text, Alt+key and Esc sequences.
#include "platform/console/console_keys.h"

#include "platform/console/console.h"

namespace {

// Scan codes of the PC keyboard.
constexpr std::uint8_t ScanEsc = 0x01, ScanBackspace = 0x0E, ScanTab = 0x0F, ScanEnter = 0x1C;
constexpr std::uint8_t ScanF1 = 0x3B, ScanF6 = 0x40, ScanF11 = 0x85;
constexpr std::uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B, ScanCenter = 0x4C,
                       ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51, ScanInsert = 0x52,
                       ScanDelete = 0x53;
constexpr std::uint8_t ScanAltDigit1 = 0x78;  // Alt+1 .. Alt+9, then Alt+0

// The scan codes of the letter keys A..Z.
constexpr std::uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

void Push(KeyQueue& keys, std::uint8_t scan, std::uint8_t ch) {
    keys.push_back(static_cast<std::uint16_t>(scan << 8 | ch));
}
void PushExtended(KeyQueue& keys, std::uint8_t scan) { Push(keys, scan, 0); }

// A plain byte below 128: a character, or one of the control keys.
void PlainKey(std::uint8_t byte, KeyQueue& keys) {
    switch (byte) {
        case 0: return;  // Ctrl+Space: no PC key code
        case 13:
        case 10: Push(keys, ScanEnter, 13); return;
        case 8:
        case 127: Push(keys, ScanBackspace, 8); return;
        case 9: Push(keys, ScanTab, 9); return;
        case 27: Push(keys, ScanEsc, 27); return;
        default: Push(keys, 0, byte); return;
    }
}

// Alt held with a key: Esc followed by the key's byte.
void AltKey(std::uint8_t byte, KeyQueue& keys) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<std::uint8_t>(byte - 32);
    if (byte >= 'A' && byte <= 'Z')
        PushExtended(keys, LetterScan[byte - 'A']);
    else if (byte >= '1' && byte <= '9')
        PushExtended(keys, static_cast<std::uint8_t>(ScanAltDigit1 + byte - '1'));
    else if (byte == '0')
        PushExtended(keys, ScanAltDigit1 + 9);
    else if (byte == 8 || byte == 127)
        PushExtended(keys, ScanBackspace);
    // Alt with any other character has no key code the program reads: nothing.
}

// The numbers of an Esc [ sequence: the first and the second (the modifiers), 0 where absent.
void ParamNumbers(const KeyDecoder& d, int& first, int& second) {
    first = second = 0;
    int* target = &first;
    for (int i = 0; i < d.ParamCount; ++i) {
        char c = d.Params[i];
        if (c == ';') {
            if (target == &second) return;
            target = &second;
        } else if (c >= '0' && c <= '9') {
            if (*target < 1000) *target = *target * 10 + (c - '0');
        }
    }
}

// Keys named by a final letter, in both Esc [ and Esc O forms.
bool LetterFinal(std::uint8_t final, KeyQueue& keys) {
    switch (final) {
        case 'A': PushExtended(keys, ScanUp); return true;
        case 'B': PushExtended(keys, ScanDown); return true;
        case 'C': PushExtended(keys, ScanRight); return true;
        case 'D': PushExtended(keys, ScanLeft); return true;
        case 'E': PushExtended(keys, ScanCenter); return true;
        case 'H': PushExtended(keys, ScanHome); return true;
        case 'F': PushExtended(keys, ScanEnd); return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': PushExtended(keys, static_cast<std::uint8_t>(ScanF1 + final - 'P')); return true;
        default: return false;
    }
}

// Esc [ parameters final. Modifiers (Shift, Alt, Ctrl as the second number) are not told apart:
// the key is given as without them.
void CsiKey(KeyDecoder& d, std::uint8_t final, KeyQueue& keys) {
    if (d.Foreign) return;
    if (final == 'Z') {  // Shift+Tab
        PushExtended(keys, ScanTab);
        return;
    }
    if (final != '~') {
        LetterFinal(final, keys);
        return;
    }
    int number = 0, modifiers = 0;
    ParamNumbers(d, number, modifiers);
    switch (number) {
        case 1:
        case 7: PushExtended(keys, ScanHome); return;
        case 2: PushExtended(keys, ScanInsert); return;
        case 3: PushExtended(keys, ScanDelete); return;
        case 4:
        case 8: PushExtended(keys, ScanEnd); return;
        case 5: PushExtended(keys, ScanPgUp); return;
        case 6: PushExtended(keys, ScanPgDn); return;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: PushExtended(keys, static_cast<std::uint8_t>(ScanF1 + number - 11)); return;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: PushExtended(keys, static_cast<std::uint8_t>(ScanF6 + number - 17)); return;
        case 23:
        case 24: PushExtended(keys, static_cast<std::uint8_t>(ScanF11 + number - 23)); return;
        case 200:
            d.Pasting = true;
            d.Cut = false;
            d.Match = 0;
            return;  // a paste begins
        default: return;
    }
}

// Esc O final: the cursor keys in application mode, F1..F4, and the keypad in application mode.
void Ss3Key(std::uint8_t final, KeyQueue& keys) {
    if (LetterFinal(final, keys)) return;
    if (final == 'M')
        Push(keys, ScanEnter, 13);
    else if (final >= 'p' && final <= 'y')
        Push(keys, 0, static_cast<std::uint8_t>('0' + final - 'p'));
    else if (final == 'j')
        Push(keys, 0, '*');
    else if (final == 'k')
        Push(keys, 0, '+');
    else if (final == 'm')
        Push(keys, 0, '-');
    else if (final == 'n')
        Push(keys, 0, '.');
    else if (final == 'o')
        Push(keys, 0, '/');
}

void StartUtf8(KeyDecoder& d, std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        d.Code = byte & 0x1F;
        d.Need = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.Code = byte & 0x0F;
        d.Need = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.Code = byte & 0x07;
        d.Need = 3;
    } else
        return;  // no lead byte: dropped
    d.Length = d.Need + 1;
    d.At = KeyDecoder::Stage::Utf8;
}

void EndUtf8(const KeyDecoder& d, KeyQueue& keys) {
    static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (d.Code < Least[d.Length] || d.Code > 0x10FFFF || (d.Code >= 0xD800 && d.Code <= 0xDFFF)) return;
    // Only the upper half of the code page: its lower glyphs (the arrows, the note, the house
    // ...) share their codes with the control keys, and a pasted arrow must not be an Esc.
    int ch = UnicodeToCp437(d.Code);
    if (ch >= 0x80) Push(keys, 0, static_cast<std::uint8_t>(ch));
}

}  // namespace

void KeyDecoderReset(KeyDecoder& decoder) { decoder = KeyDecoder{}; }

bool KeyDecoderPending(const KeyDecoder& decoder) { return decoder.At != KeyDecoder::Stage::Ground; }

namespace {

// A byte of pasted text.
void PastedByte(KeyDecoder& d, std::uint8_t byte, KeyQueue& keys) {
    static constexpr char End[] = "\x1b[201~";
    if (byte == static_cast<std::uint8_t>(End[d.Match])) {
        if (++d.Match == 6) KeyDecoderReset(d);  // the paste is over
        return;
    }
    if (d.Match > 0) {  // not the closing mark after all: dropped
        d.Match = 0;
        if (byte == 27) {
            d.Match = 1;
            return;
        }
    }
    using Stage = KeyDecoder::Stage;
    if (d.At == Stage::Utf8) {
        if ((byte & 0xC0) == 0x80) {
            d.Code = d.Code << 6 | (byte & 0x3F);
            if (--d.Need == 0) {
                d.At = Stage::Ground;
                if (!d.Cut) EndUtf8(d, keys);
            }
            return;
        }
        d.At = Stage::Ground;  // cut short: the character is dropped
    }
    if (byte >= 0x80) {
        StartUtf8(d, byte);
        return;
    }
    if (byte == 13 || byte == 10) d.Cut = true;  // a line end ends what is typed
    if (d.Cut) return;
    if (byte == 9) byte = ' ';
    if (byte >= 0x20 && byte < 0x7F) Push(keys, 0, byte);
}

}  // namespace

void KeyDecoderFeed(KeyDecoder& d, std::uint8_t byte, KeyQueue& keys) {
    using Stage = KeyDecoder::Stage;
    if (d.Pasting) {
        PastedByte(d, byte, keys);
        return;
    }
    switch (d.At) {
        case Stage::Ground:
            if (byte == 27)
                d.At = Stage::Esc;
            else if (byte >= 0x80)
                StartUtf8(d, byte);
            else
                PlainKey(byte, keys);
            return;
        case Stage::Esc:
            if (byte == '[') {
                d.At = Stage::Csi;
                d.ParamCount = 0;
                d.Foreign = false;
            } else if (byte == 'O') {
                d.At = Stage::Ss3;
            } else if (byte == 27) {
                Push(keys, ScanEsc, 27);  // Esc twice: the first one is the key
            } else if (byte >= 0x20 && byte < 0x7F) {
                d.At = Stage::Ground;
                AltKey(byte, keys);
            } else if (byte == 8 || byte == 127) {
                d.At = Stage::Ground;
                AltKey(byte, keys);
            } else if (byte >= 0x80) {
                // Alt with a character beyond ASCII: no key code for Alt, the character is typed.
                d.At = Stage::Ground;
                KeyDecoderFeed(d, byte, keys);
            } else {
                // Esc, then a control key typed right after it.
                d.At = Stage::Ground;
                Push(keys, ScanEsc, 27);
                KeyDecoderFeed(d, byte, keys);
            }
            return;
        case Stage::Csi:
            if (byte == '[' && d.ParamCount == 0 && !d.Foreign) {
                d.At = Stage::LinuxF;  // the Linux console's F1..F5: Esc [ [ A..E
            } else if (byte >= 0x30 && byte <= 0x3F) {
                if (byte > ';' || d.ParamCount == static_cast<int>(sizeof d.Params))
                    d.Foreign = true;
                else
                    d.Params[d.ParamCount++] = static_cast<char>(byte);
            } else if (byte >= 0x20 && byte <= 0x2F) {
                d.Foreign = true;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                d.At = Stage::Ground;
                CsiKey(d, byte, keys);
            } else {
                // Not part of a sequence: what came so far is dropped and the byte read afresh.
                d.At = Stage::Ground;
                KeyDecoderFeed(d, byte, keys);
            }
            return;
        case Stage::Ss3:
        case Stage::LinuxF: {
            Stage was = d.At;
            d.At = Stage::Ground;
            if (byte < 0x20 || byte >= 0x7F) {
                KeyDecoderFeed(d, byte, keys);
            } else if (was == Stage::Ss3) {
                Ss3Key(byte, keys);
            } else if (byte >= 'A' && byte <= 'E') {
                PushExtended(keys, static_cast<std::uint8_t>(ScanF1 + byte - 'A'));
            }
            return;
        }
        case Stage::Utf8:
            if ((byte & 0xC0) != 0x80) {
                d.At = Stage::Ground;  // cut short: the character is dropped
                KeyDecoderFeed(d, byte, keys);
                return;
            }
            d.Code = d.Code << 6 | (byte & 0x3F);
            if (--d.Need == 0) {
                d.At = Stage::Ground;
                EndUtf8(d, keys);
            }
            return;
    }
}

void KeyDecoderQuiet(KeyDecoder& d, KeyQueue& keys) {
    using Stage = KeyDecoder::Stage;
    if (d.Pasting) return;  // a long paste may pause: it goes on
    if (d.At == Stage::Esc)
        Push(keys, ScanEsc, 27);
    else if (d.At == Stage::Ss3)
        AltKey('O', keys);
    d.At = Stage::Ground;
}
