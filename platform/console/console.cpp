// The installer's text screen: the cell model and its window/cursor rules, the keyboard through
// the BIOS stand-in, and the ncurses terminal that shows it.
#include "platform/console/console.h"

#include "platform/bios/bios.h"
#include "platform/console/console_keys.h"

#include <langinfo.h>
#include <unistd.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

struct ConsoleState {
    ConsoleCell Cells[ConsoleRows][ConsoleColumns];
    std::uint8_t Attr = ConsoleStartAttr;
    std::uint8_t VideoMode = VideoModeColorText;
    int WinX1 = 1, WinY1 = 1, WinX2 = ConsoleColumns, WinY2 = ConsoleRows;
    int CurX = 1, CurY = 1;  // screen coordinates
    bool Dirty = true;
    // The terminal
    bool Open = false;
    SCREEN* Screen = nullptr;
    bool Colors = false;
    bool Colors16 = false;  // bright colours as colour numbers 8..15
    unsigned char PairReady[129] = {};
    int OffsetX = 0, OffsetY = 0;  // where the 80x25 screen lies in a larger terminal
    int LastTone = 0;
    int TermColumns = 0, TermRows = 0;  // reported by a failed open
};

ConsoleState Con;

void ClampCursor() {
    Con.CurX = std::clamp(Con.CurX, Con.WinX1, Con.WinX2);
    Con.CurY = std::clamp(Con.CurY, Con.WinY1, Con.WinY2);
}

void BlankRow(int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x) Con.Cells[y - 1][x - 1] = ConsoleCell{' ', Con.Attr};
}

void ScrollWindowUp() {
    for (int y = Con.WinY1; y < Con.WinY2; ++y)
        for (int x = Con.WinX1; x <= Con.WinX2; ++x) Con.Cells[y - 1][x - 1] = Con.Cells[y][x - 1];
    BlankRow(Con.WinY2, Con.WinX1, Con.WinX2);
}

void LineFeed() {
    if (Con.CurY < Con.WinY2)
        ++Con.CurY;
    else
        ScrollWindowUp();
}

// ---- terminal output ----

// Colour numbers of the terminal for the PC's colour numbers 0..7 (black, blue, green, cyan, red,
// magenta, brown, light gray).
const short CursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool MonoMode() { return !Con.Colors || Con.VideoMode == VideoModeMonoText; }

// The ncurses attribute and colour pair of a PC attribute.
void TerminalStyle(std::uint8_t attr, attr_t& style, short& pair) {
    style = A_NORMAL;
    pair = 0;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (MonoMode()) {
        if (bg != 0) style |= A_REVERSE;
        if (fg & 0x08) style |= A_BOLD;
        if ((attr & 0x77) == 0x01) style |= A_UNDERLINE;
        return;
    }
    if (attr == ConsoleStartAttr) return;  // the terminal's own colours
    int id;
    short fgColor;
    if (Con.Colors16) {
        id = 1 + fg + bg * 16;
        fgColor = static_cast<short>(CursesColor[fg & 7] + ((fg & 8) ? 8 : 0));
    } else {
        id = 1 + (fg & 7) + bg * 8;
        fgColor = CursesColor[fg & 7];
        if (fg & 8) style |= A_BOLD;
    }
    if (id >= COLOR_PAIRS || id > 128) return;
    if (!Con.PairReady[id]) {
        init_pair(static_cast<short>(id), fgColor, CursesColor[bg]);
        Con.PairReady[id] = 1;
    }
    pair = static_cast<short>(id);
}

void Render() {
    if (!Con.Open) return;
    Con.OffsetX = std::max(0, (COLS - ConsoleColumns) / 2);
    Con.OffsetY = std::max(0, (LINES - ConsoleRows) / 2);
    for (int y = 0; y < ConsoleRows; ++y) {
        for (int x = 0; x < ConsoleColumns; ++x) {
            const ConsoleCell& cell = Con.Cells[y][x];
            attr_t style;
            short pair;
            TerminalStyle(cell.Attr, style, pair);
            wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.Ch)), 0};
            if (MonoMode() && (cell.Attr & 0x77) == 0) text[0] = L' ';  // black on black
            cchar_t cc;
            setcchar(&cc, text, style, pair, nullptr);
            mvwadd_wch(stdscr, Con.OffsetY + y, Con.OffsetX + x, &cc);
        }
    }
    wmove(stdscr, Con.OffsetY + Con.CurY - 1, Con.OffsetX + Con.CurX - 1);
    wrefresh(stdscr);
    Con.Dirty = false;
}

// ---- terminal input ----
//
// The terminal's bytes are decoded here (keypad mode is off, so ncurses hands them over as they
// come) into keys that wait in a queue of the console's own; from it they move into the BIOS
// buffer as far as its 16 places allow. A paste or a burst of typing longer than that waits
// instead of being cut off. Past WaitingLimit keys the rest stays unread in the terminal.

constexpr std::size_t WaitingLimit = 4096;
// How long an Esc waits for the rest of a sequence (Alt+key, a cursor key) before it counts as
// the Esc key itself.
constexpr int EscWaitMs = 50;

KeyDecoder Decoder;
KeyQueue WaitingKeys;

void MoveWaitingKeys() {
    while (!WaitingKeys.empty() && BiosPushKey(WaitingKeys.front())) WaitingKeys.pop_front();
}

// Waiting: shows the screen, then takes every key the terminal has, waiting up to waitMs for the
// first when no key waits already.
void ConsolePump(int waitMs) {
    if (!Con.Open) return;
    if (Con.Dirty) Render();
    MoveWaitingKeys();
    bool idle = WaitingKeys.empty() && BiosKeysWaiting() == 0;
    wtimeout(stdscr, idle && waitMs > 0 ? waitMs : 0);
    while (WaitingKeys.size() < WaitingLimit) {
        int key = wgetch(stdscr);
        if (key == ERR && KeyDecoderPending(Decoder)) {
            wtimeout(stdscr, EscWaitMs);
            key = wgetch(stdscr);
            if (key == ERR) KeyDecoderQuiet(Decoder, WaitingKeys);
        }
        if (key == ERR) break;
        wtimeout(stdscr, 0);
        if (key == KEY_RESIZE) {
            wclear(stdscr);
            Con.Dirty = true;
        } else if (key >= 0 && key <= 0xFF) {
            KeyDecoderFeed(Decoder, static_cast<std::uint8_t>(key), WaitingKeys);
        }
    }
    MoveWaitingKeys();
    if (Con.Dirty) Render();
}

// The speaker of a terminal: its bell, once for each tone that starts.
void ConsoleSpeaker(int hz) {
    if (Con.Open && hz > 0 && Con.LastTone == 0) beep();
    Con.LastTone = hz;
}

// ---- the screen written again after the end ----

std::string TermString(const char* cap) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

std::string TermColor(const char* cap, int color) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    const char* out = tiparm(s, color);
    return out ? out : "";
}

std::string StyleSequence(std::uint8_t attr) {
    std::string seq = TermString("sgr0");
    if (MonoMode()) {
        if ((attr & 0x70) != 0) seq += TermString("rev");
        if (attr & 0x08) seq += TermString("bold");
        if ((attr & 0x77) == 0x01) seq += TermString("smul");
        return seq;
    }
    if (attr == ConsoleStartAttr) return seq;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if ((fg & 8) && !Con.Colors16) seq += TermString("bold");
    seq += TermColor("setaf", CursesColor[fg & 7] + ((fg & 8) && Con.Colors16 ? 8 : 0));
    seq += TermColor("setab", CursesColor[bg]);
    return seq;
}

// The text above the cursor (and left of it on its row), as the terminal shall keep it.
std::string ScreenTranscript() {
    std::string out = TermString("clear");
    for (int y = 1; y <= Con.CurY; ++y) {
        int end = y < Con.CurY ? ConsoleColumns : Con.CurX - 1;
        // Trailing blanks in the start attribute are left out.
        while (end > 0 && Con.Cells[y - 1][end - 1].Ch == ' ' && Con.Cells[y - 1][end - 1].Attr == ConsoleStartAttr)
            --end;
        int current = -1;
        for (int x = 1; x <= end; ++x) {
            const ConsoleCell& cell = Con.Cells[y - 1][x - 1];
            if (cell.Attr != current) {
                out += StyleSequence(cell.Attr);
                current = cell.Attr;
            }
            out += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cell.Ch), 1));
        }
        if (current != -1 && current != ConsoleStartAttr) out += TermString("sgr0");
        if (y < Con.CurY) out += "\n";
    }
    return out;
}

}  // namespace

// ---- opening and closing ----

int ConsoleOpen() {
    if (Con.Open) return ConsoleOk;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return ConsoleNoTerminal;
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return ConsoleNoTerminal;
    del_curterm(cur_term);
    Con.Screen = newterm(nullptr, stdout, stdin);
    if (Con.Screen == nullptr) return ConsoleNoTerminal;
    set_term(Con.Screen);
    if (COLS < ConsoleColumns || LINES < ConsoleRows) {
        Con.TermColumns = COLS;
        Con.TermRows = LINES;
        endwin();
        delscreen(Con.Screen);
        Con.Screen = nullptr;
        return ConsoleTooSmall;
    }
    raw();  // Ctrl+C, Ctrl+Break and Ctrl+S are keys, never signals
    noecho();
    nonl();
    keypad(stdscr, FALSE);  // the key sequences are decoded here (console_keys.h)
    meta(stdscr, TRUE);
    curs_set(1);
    Con.Colors = has_colors();
    if (Con.Colors) {
        start_color();
        use_default_colors();
        Con.Colors16 = COLORS >= 16 && COLOR_PAIRS > 128;
    }
    std::memset(Con.PairReady, 0, sizeof Con.PairReady);
    Con.Open = true;
    ConsoleReset();
    Con.VideoMode = Con.Colors ? VideoModeColorText : VideoModeMonoText;
    BiosSetVideoModeByte(Con.VideoMode);
    Con.LastTone = 0;
    SetPumpHook(ConsolePump);
    SetSpeakerHook(ConsoleSpeaker);
    wclear(stdscr);
    Render();
    // Pasted text comes marked, so that none of it is taken for keys (console_keys.h).
    std::fputs("\x1b[?2004h", stdout);
    std::fflush(stdout);
    return ConsoleOk;
}

std::string ConsoleOpenMessage(int result) {
    char text[160];
    switch (result) {
        case ConsoleOk: return {};
        case ConsoleTooSmall:
            std::snprintf(text, sizeof text,
                          "INSTALL needs a text screen of at least 80 columns and 25 rows; "
                          "this terminal has %d columns and %d rows.",
                          Con.TermColumns, Con.TermRows);
            return text;
        default: return "INSTALL needs a terminal: run it in a terminal window or console.";
    }
}

void ConsoleClose() {
    if (!Con.Open) return;
    if (Con.Dirty) Render();
    SetPumpHook(nullptr);
    SetSpeakerHook(nullptr);
    std::fputs("\x1b[?2004l", stdout);
    std::fflush(stdout);
    endwin();
    std::string transcript = ScreenTranscript();
    std::fwrite(transcript.data(), 1, transcript.size(), stdout);
    std::fflush(stdout);
    delscreen(Con.Screen);
    Con.Screen = nullptr;
    Con.Open = false;
}

bool ConsoleIsOpen() { return Con.Open; }

void ConsoleReset() {
    KeyDecoderReset(Decoder);
    WaitingKeys.clear();
    Con.Attr = ConsoleStartAttr;
    for (auto& row : Con.Cells)
        for (auto& cell : row) cell = ConsoleCell{};
    Con.WinX1 = 1;
    Con.WinY1 = 1;
    Con.WinX2 = ConsoleColumns;
    Con.WinY2 = ConsoleRows;
    Con.CurX = 1;
    Con.CurY = 1;
    Con.VideoMode = VideoModeColorText;
    Con.Dirty = true;
}

// ---- mode and attribute ----

std::uint8_t ConsoleVideoMode() { return Con.VideoMode; }
void ConsoleSetVideoMode(std::uint8_t mode) {
    Con.VideoMode = mode;
    Con.Dirty = true;
}
std::uint8_t ConsoleAttr() { return Con.Attr; }
void ConsoleSetAttr(std::uint8_t attr) { Con.Attr = attr; }

// ---- window and cursor ----

void ConsoleWindow(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x2 > ConsoleColumns || y2 > ConsoleRows || x1 > x2 || y1 > y2) return;
    Con.WinX1 = x1;
    Con.WinY1 = y1;
    Con.WinX2 = x2;
    Con.WinY2 = y2;
    Con.CurX = x1;
    Con.CurY = y1;
    Con.Dirty = true;
}

void ConsoleGotoXY(int x, int y) {
    int sx = Con.WinX1 + x - 1, sy = Con.WinY1 + y - 1;
    if (x < 1 || y < 1 || sx > Con.WinX2 || sy > Con.WinY2) return;
    Con.CurX = sx;
    Con.CurY = sy;
    Con.Dirty = true;
}

int ConsoleWhereX() { return Con.CurX - Con.WinX1 + 1; }
int ConsoleWhereY() { return Con.CurY - Con.WinY1 + 1; }
int ConsoleWindowWidth() { return Con.WinX2 - Con.WinX1 + 1; }
int ConsoleWindowHeight() { return Con.WinY2 - Con.WinY1 + 1; }

// ---- writing ----

void ConsoleClrScr() {
    for (int y = Con.WinY1; y <= Con.WinY2; ++y) BlankRow(y, Con.WinX1, Con.WinX2);
    Con.CurX = Con.WinX1;
    Con.CurY = Con.WinY1;
    Con.Dirty = true;
}

void ConsoleClrEol() {
    BlankRow(Con.CurY, Con.CurX, Con.WinX2);
    Con.Dirty = true;
}

void ConsoleWriteChar(std::uint8_t ch) {
    ClampCursor();
    switch (ch) {
        case '\r': Con.CurX = Con.WinX1; break;
        case '\n': LineFeed(); break;
        case '\b':
            if (Con.CurX > Con.WinX1) --Con.CurX;
            break;
        case '\a':
            Sound(800);
            NoSound();
            break;
        default:
            Con.Cells[Con.CurY - 1][Con.CurX - 1] = ConsoleCell{ch, Con.Attr};
            if (Con.CurX < Con.WinX2) {
                ++Con.CurX;
            } else {
                Con.CurX = Con.WinX1;
                LineFeed();
            }
            break;
    }
    Con.Dirty = true;
}

void ConsoleWrite(std::string_view text) {
    for (char c : text) ConsoleWriteChar(static_cast<std::uint8_t>(c));
}

void ConsoleWriteLn(std::string_view text) {
    ConsoleWrite(text);
    ConsoleWrite("\r\n");
}

void ConsolePutText(int x, int y, std::string_view text) {
    int sy = Con.WinY1 + y - 1;
    if (y < 1 || sy > Con.WinY2 || x < 1) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int sx = Con.WinX1 + x - 1 + static_cast<int>(i);
        if (sx > Con.WinX2) break;
        Con.Cells[sy - 1][sx - 1] = ConsoleCell{static_cast<std::uint8_t>(text[i]), Con.Attr};
    }
    Con.Dirty = true;
}

// ---- reading the model ----

ConsoleCell ConsoleCellAt(int x, int y) {
    if (x < 1 || y < 1 || x > ConsoleColumns || y > ConsoleRows) return ConsoleCell{};
    return Con.Cells[y - 1][x - 1];
}

std::string ConsoleRowText(int y) {
    if (y < 1 || y > ConsoleRows) return {};
    std::string row;
    for (int x = 0; x < ConsoleColumns; ++x) row += static_cast<char>(Con.Cells[y - 1][x].Ch);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return Cp437ToUtf8(row);
}

// ---- keyboard ----

// The keyboard as a stream of bytes: the character code of each key, followed by its scan code
// when the character code is 0 (an extended key).
namespace {
int PendingScan = -1;
bool ReadingKey = false;

std::uint8_t NextKeyByte() {
    if (PendingScan >= 0) {
        auto b = static_cast<std::uint8_t>(PendingScan);
        PendingScan = -1;
        return b;
    }
    MoveWaitingKeys();
    ReadingKey = true;
    std::uint16_t entry = BiosReadKey();
    ReadingKey = false;
    auto ch = static_cast<std::uint8_t>(entry & 0xFF);
    if (ch == 0) PendingScan = entry >> 8;
    return ch;
}
}  // namespace

bool ConsoleKeyPressed() {
    MoveWaitingKeys();
    return PendingScan >= 0 || BiosKeyPressed();
}
bool ConsoleReadingKey() { return ReadingKey; }

namespace {
bool LastWasCharacter = false;
}  // namespace

bool ConsoleLastKeyIsCharacter() { return LastWasCharacter; }

std::uint8_t ConsoleReadKeyCode() {
    LastWasCharacter = false;
    for (;;) {
        std::uint8_t first = NextKeyByte();
        if (first != 0) {
            LastWasCharacter = true;
            return first;
        }
        std::uint8_t second = NextKeyByte();
        while (second == 0) second = NextKeyByte();  // a 0 again is a new first byte
        if (second <= 127) return static_cast<std::uint8_t>(second + 128);
        // Above 127 (Ctrl+PgUp gives 132): no key code; the scan code is used up, read afresh.
    }
}

void ConsoleFlushKeys() {
    PendingScan = -1;
    WaitingKeys.clear();
    KeyDecoderReset(Decoder);
    while (BiosKeyPressed()) BiosReadKey();
}

void ConsoleTakeTerminalBytes(std::string_view bytes) {
    for (char c : bytes) KeyDecoderFeed(Decoder, static_cast<std::uint8_t>(c), WaitingKeys);
    MoveWaitingKeys();
}

void ConsoleTerminalQuiet() {
    KeyDecoderQuiet(Decoder, WaitingKeys);
    MoveWaitingKeys();
}

std::size_t ConsoleWaitingKeyCount() { return WaitingKeys.size(); }

void ConsoleRefresh() {
    if (Con.Open) Render();
}
