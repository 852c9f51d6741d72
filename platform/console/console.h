// The text console of the installer: an 80x25 screen of character cells in code page 437 with
// PC text attributes, a text window with a cursor that writes, wraps and scrolls the way the PC
// console does, and the keyboard read as one-byte key codes.
//
// The screen is a model held here; while the console is open (ConsoleOpen) it is shown on the
// terminal through ncurses, centred in a larger terminal, and the terminal's keys arrive in the
// BIOS keyboard buffer through the pump hook. Without ConsoleOpen the model works alone (tests
// read it back with ConsoleCellAt / ConsoleRowText and feed keys with BiosPushKey, or terminal
// bytes with ConsoleTakeTerminalBytes).
//
// Coordinates are 1-based. Window-relative routines (GotoXY, WhereX, ClrScr, Write ...) count from
// the window's top-left corner; ConsoleCellAt counts from the screen's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 25;

// Video modes as INT 10h function 0Fh reports them.
constexpr std::uint8_t VideoModeColorText = 3;
constexpr std::uint8_t VideoModeMonoText = 7;

// The attribute the console starts with: light gray on black (on a terminal: its own colours).
constexpr std::uint8_t ConsoleStartAttr = 0x07;

enum ConsoleOpenResult {
    ConsoleOk = 0,
    ConsoleNoTerminal = 1,  // standard input/output is no terminal, or its type is unknown
    ConsoleTooSmall = 2,    // fewer than 80 columns or 25 rows
};

// ---- opening and closing the terminal ----
// Starts ncurses on the controlling terminal: raw keys (Ctrl+C and Ctrl+Break are plain keys),
// Esc recognised at once, colours when the terminal has them (else the monochrome mode), the pump
// and speaker hooks of the BIOS stand-in. On failure nothing stays changed; ConsoleOpenMessage
// tells the user why, in one line.
int ConsoleOpen();
std::string ConsoleOpenMessage(int result);
// Ends ncurses. The terminal is cleared and what the screen shows above the cursor is written
// again as plain text, so that it stays on the terminal with the shell's prompt under it, as on a
// PC console, whether or not the terminal has an alternate screen.
void ConsoleClose();
bool ConsoleIsOpen();

// Puts the model back to its start: blank screen in the start attribute, the whole screen as the
// window, cursor home, the colour mode (tests; ConsoleOpen does it too).
void ConsoleReset();

// ---- video mode and attribute ----
std::uint8_t ConsoleVideoMode();
void ConsoleSetVideoMode(std::uint8_t mode);  // tests: 3 colour, 7 monochrome
std::uint8_t ConsoleAttr();
void ConsoleSetAttr(std::uint8_t attr);

// ---- window and cursor ----
// An impossible window (outside the screen or inverted) is ignored. The cursor goes to its home.
void ConsoleWindow(int x1, int y1, int x2, int y2);
void ConsoleGotoXY(int x, int y);  // outside the window: ignored
int ConsoleWhereX();
int ConsoleWhereY();
int ConsoleWindowWidth();
int ConsoleWindowHeight();

// ---- writing (characters are code page 437 bytes) ----
void ConsoleClrScr();  // the window in the current attribute, cursor home
void ConsoleClrEol();  // from the cursor to the window's right edge
// Writes at the cursor and moves it on: CR goes to column 1, LF one row down, BS one column
// back, BEL sounds the bell; every other byte is drawn as its glyph. Past the right edge the
// cursor wraps to the next row; past the bottom the window scrolls up one row.
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(std::uint8_t ch);
void ConsoleWriteLn(std::string_view text = {});  // the text, then CR LF
// Writes text at a window position in the current attribute without moving the cursor, cut at
// the window's right edge (nothing wraps, nothing scrolls).
void ConsolePutText(int x, int y, std::string_view text);

// ---- reading the model ----
struct ConsoleCell {
    std::uint8_t Ch = ' ';
    std::uint8_t Attr = ConsoleStartAttr;
};
ConsoleCell ConsoleCellAt(int x, int y);  // screen coordinates; outside: a blank cell
std::string ConsoleRowText(int y);        // row y of the screen as UTF-8, trailing blanks cut

// ---- keyboard ----
bool ConsoleKeyPressed();
// Waits for a key and gives its key code: the character code, or 128 + the scan code of an
// extended key (Left 203, Right 205, Home 199, End 207, Del 211, F1 187 ...).
std::uint8_t ConsoleReadKeyCode();
// Whether the key ConsoleReadKeyCode gave last is a typed character (also one from 128 up, of the
// code page's upper half), not an extended key.
bool ConsoleLastKeyIsCharacter();
void ConsoleFlushKeys();  // throws away every waiting key
// The terminal's bytes, as the pump reads them: decoded (console_keys.h) into keys that wait in
// the console and move into the BIOS buffer as far as it has room; reading keys makes room and
// moves more, so that nothing typed or pasted ahead is lost. ConsoleTerminalQuiet: nothing more
// came within the wait, so a lone Esc is the Esc key.
void ConsoleTakeTerminalBytes(std::string_view bytes);
void ConsoleTerminalQuiet();
std::size_t ConsoleWaitingKeyCount();  // decoded keys not yet in the BIOS buffer
// True while ConsoleReadKeyCode waits for the keyboard (so a pump hook can tell a key read from
// any other wait).
bool ConsoleReadingKey();

// ---- output to the terminal ----
// Shows the model on the terminal now (the pump does it before every wait).
void ConsoleRefresh();

// ---- code page 437 ----
char32_t Cp437ToUnicode(std::uint8_t ch);
// The code page 437 byte of a Unicode character; -1 when the code page has none.
int UnicodeToCp437(char32_t ch);
std::string Cp437ToUtf8(std::string_view text);
