// The installer's screen: frame, banner, error box, beep and the line editor.
#include "installer/install.h"

#include "platform/common/cp437.h"

#include "platform/bios/bios.h"
#include "platform/console/console.h"

#include <string>

namespace {

// Code page 437 box characters.
constexpr char DoubleTopLeft = '\xC9', DoubleHorizontal = '\xCD', DoubleTopRight = '\xBB';
constexpr char DoubleVertical = '\xBA', DoubleBottomLeft = '\xC8', DoubleBottomRight = '\xBC';
constexpr char SeparatorLeft = '\xC7', SingleHorizontal = '\xC4', SeparatorRight = '\xB6';

void WriteAt(int x, int y, std::string_view text) {
    ConsoleGotoXY(x, y);
    ConsoleWrite(text);
}

// Half the length, rounded down, is taken off column 40: the 25 characters of the banner title
// start at column 28 and end at 52.
void WriteCentred(int y, std::string_view text) { WriteAt(40 - static_cast<int>(text.size()) / 2, y, text); }


}  // namespace

void SetInstallAttr(std::uint8_t attr) { ConsoleSetAttr(ColorScreen ? attr : StartAttribute); }

// The corners lie on the given coordinates and the inside is blanked, so a frame has to be drawn
// before the text it holds. x2 must be greater than x1, because x2 - x1 - 1 becomes a string
// length; columns 1 to 80 leave 78 between the corners.
void DrawDoubleFrame(int x1, int y1, int x2, int y2) {
    std::string inner(x2 - x1 - 1, DoubleHorizontal);
    ConsolePutText(x1, y1, std::string(1, DoubleTopLeft) + inner + DoubleTopRight);
    std::string middle = std::string(1, DoubleVertical) + std::string(x2 - x1 - 1, ' ') + DoubleVertical;
    for (int y = y1 + 1; y < y2; ++y) ConsolePutText(x1, y, middle);
    ConsolePutText(x1, y2, std::string(1, DoubleBottomLeft) + inner + DoubleBottomRight);
}

void DrawInstallScreen() {
    SetInstallAttr(AttrHeading);
    DrawDoubleFrame(1, 1, 80, 24);
    std::string separator = std::string(1, SeparatorLeft) + std::string(78, SingleHorizontal) + SeparatorRight;
    // The separators go over the finished frame: their end pieces replace its sides in columns 1
    // and 80 (1 + 78 + 1 characters), so they must be drawn after it.
    ConsolePutText(1, 5, separator);
    ConsolePutText(1, 22, separator);
    SetInstallAttr(AttrText);
    WriteCentred(2, "ICONARA (TM) INSTALLATION");
    WriteCentred(23, "Press ESC to exit the INSTALL program");
    SetInstallAttr(AttrHeading);
}

void InstallBeep() {
    Sound(150);
    Delay(130);
    NoSound();
    Delay(50);
    Sound(150);
    Delay(130);
    NoSound();
}

// Writes from the cursor on, so a caller that wants an empty window clears it first. Esc only
// dismisses the message here and leaves InstallAborted alone, which lets AskSource and
// AskDestination ask again. The heading attribute stays set on return.
void ShowInstallError(std::string_view text) {
    SetInstallAttr(AttrHeading);
    InstallBeep();
    ConsoleWriteLn();
    ConsoleWriteLn();
    ConsoleWrite("ERROR: ");
    ConsoleWrite(text);
    ConsoleWriteLn();
    ConsoleWriteLn();
    ConsoleWrite("Press ESC to continue...");
    while (ConsoleReadKeyCode() != KeyEsc) {}
}

// Works on the caller's text in place, so after Esc it holds whatever had been typed; the callers
// pass a copy and take it over only on true.
bool EditLine(int row, int maximum, PathString& text) {
    ConsoleSetAttr(AttrField);
    ConsolePutText(1, row, std::string(maximum, ' '));
    // Keys pressed before the field appeared are dropped, so that an early Enter or Esc does not
    // answer the question unseen.
    ConsoleFlushKeys();
    if (static_cast<int>(text.size()) > maximum) text.Truncate(maximum);
    ConsolePutText(1, row, text.View());
    // The cursor as an index from 0 to the text's length, shown in column pos + 1; at the length,
    // typing appends.
    int pos = static_cast<int>(text.size());
    // The text from a position to its end, and one blank for the character that went away.
    auto redrawFrom = [&](int from) {
        ConsolePutText(1 + from, row, text.View().substr(from));
        // A full field has no freed column, and the blank would land just outside it. Deleting the
        // Z of C:\ZK writes K in column 4 and the blank in column 5.
        if (static_cast<int>(text.size()) < maximum) ConsolePutText(1 + static_cast<int>(text.size()), row, " ");
    };
    std::uint8_t key;
    do {
        ConsoleGotoXY(pos + 1, row);
        key = ConsoleReadKeyCode();
        const bool character = ConsoleLastKeyIsCharacter();
        key = character ? Cp437Upper(key) : key;
        int len = static_cast<int>(text.size());
        // Such letters are dealt with before the switch, so their codes are never compared with
        // those of the editing keys there.
        if (character && key >= 128) {  // a letter of the code page's upper half (ü gives Ü)
            if (len < maximum) {
                std::string s = text.Str();
                s.insert(s.begin() + pos, static_cast<char>(key));
                text = s;
                redrawFrom(pos);
                ++pos;
            }
            continue;
        }
        switch (key) {
            case KeyEsc: InstallAborted = true; break;
            case KeyLeft:
                if (pos > 0) --pos;
                break;
            case KeyRight:
                if (pos < len) ++pos;
                break;
            case KeyHome: pos = 0; break;
            case KeyEnd: pos = len; break;
            case KeyDel:
                if (pos < len) {
                    std::string s = text.Str();
                    s.erase(pos, 1);
                    text = s;
                    redrawFrom(pos);
                }
                break;
            case KeyBackspace:
                if (pos > 0) {
                    std::string s = text.Str();
                    s.erase(pos - 1, 1);
                    text = s;
                    --pos;
                    redrawFrom(pos);
                }
                break;
            default:
                // In a full field the character is ignored; nothing is overwritten or pushed out.
                if (key >= 32 && key <= 126 && len < maximum) {
                    std::string s = text.Str();
                    s.insert(s.begin() + pos, static_cast<char>(key));
                    text = s;
                    redrawFrom(pos);
                    ++pos;
                }
                break;
        }
    } while (key != KeyEsc && key != KeyEnter);
    SetInstallAttr(AttrText);
    return key == KeyEnter;
}

int GaugeLength(std::uint32_t completed, std::uint32_t done, std::uint32_t total) {
    // Besides showing a full gauge for an archive without bytes, this keeps the division below
    // from dividing by zero.
    if (total == 0) return GaugeWidth;
    // 64 bits are needed because both the sum of two 32-bit counts and its product with 140 can
    // exceed 32 bits.
    std::uint64_t part = static_cast<std::uint64_t>(completed) + done;
    // Adding half a column before the division rounds to the nearest: 350 of 1000 bytes is 24.5
    // columns, and (140 * 350 + 1000) / 2000 gives 25.
    std::uint64_t n = (2 * GaugeWidth * part + total) / (2 * static_cast<std::uint64_t>(total));
    // A longer bar would run over the gauge's right side, so counts beyond the total stop at the
    // full width.
    return n > GaugeWidth ? GaugeWidth : static_cast<int>(n);
}
