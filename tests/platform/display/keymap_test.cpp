/*
 * Checks how SDL scancodes and modifier bits become the 16-bit entries of the BIOS keyboard
 * buffer, and how the same modifier bits become the BIOS shift state byte. A table of key presses
 * drives the first part through TranslateKey; the second calls ShiftStateFromMods with single
 * modifiers and then a combination.
 */
#include "platform/display/keymap.h"

#include <gtest/gtest.h>

namespace {

// Mods takes SDL's KMOD_ bits, combined with OR when several are held or locked.
struct KeyCase {
    const char* Name;
    SDL_Scancode Key;
    std::uint16_t Mods;
    std::uint16_t Entry;  // (scan << 8) | character, 0 for nothing
};

// Shift and Caps Lock cancel each other on letters, so both together give 'a' again. Ctrl with a
// letter gives its place in the alphabet: Z is 0x2C1A, character 26. Keys without a character keep
// a low byte of 0, as Alt+X with 45 << 8 = 0x2D00. On the keypad Num Lock chooses the digit,
// 0x4838 for '8', and Shift turns it back into the cursor key.
const KeyCase Cases[] = {
    {"a", SDL_SCANCODE_A, 0, 0x1E61},
    {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
    {"Caps a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
    {"Caps Shift a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
    {"z", SDL_SCANCODE_Z, 0, 0x2C7A},
    {"Alt+X", SDL_SCANCODE_X, KMOD_LALT, 45 << 8},
    {"Alt+Q", SDL_SCANCODE_Q, KMOD_LALT, 16 << 8},
    {"Alt+P", SDL_SCANCODE_P, KMOD_RALT, 25 << 8},
    {"Alt+A", SDL_SCANCODE_A, KMOD_LALT, 30 << 8},
    {"Alt+L", SDL_SCANCODE_L, KMOD_LALT, 38 << 8},
    {"Alt+M", SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT, 50 << 8},
    {"Ctrl+A", SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
    {"Ctrl+Z", SDL_SCANCODE_Z, KMOD_RCTRL, 0x2C1A},
    {"Ctrl+Alt+Del", SDL_SCANCODE_DELETE, KMOD_LCTRL | KMOD_LALT, 0},
    {"1", SDL_SCANCODE_1, 0, 0x0231},
    {"Shift+1", SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
    {"0", SDL_SCANCODE_0, 0, 0x0B30},
    {"Shift+;", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, 0x273A},
    {"Shift+'", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, 0x2822},
    {"\\", SDL_SCANCODE_BACKSLASH, 0, 0x2B5C},
    {"Shift+/", SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
    {"Space", SDL_SCANCODE_SPACE, 0, 0x3920},
    {"Enter", SDL_SCANCODE_RETURN, 0, 0x1C0D},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
    {"Esc", SDL_SCANCODE_ESCAPE, 0, 0x011B},
    {"Backspace", SDL_SCANCODE_BACKSPACE, 0, 0x0E08},
    {"Tab", SDL_SCANCODE_TAB, 0, 0x0F09},
    {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 15 << 8},
    {"F1", SDL_SCANCODE_F1, 0, 59 << 8},
    {"F10", SDL_SCANCODE_F10, 0, 68 << 8},
    {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0x54 << 8},
    {"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, 0x6B << 8},
    {"Home", SDL_SCANCODE_HOME, 0, 71 << 8},
    {"Up", SDL_SCANCODE_UP, 0, 72 << 8},
    {"Shift+Up", SDL_SCANCODE_UP, KMOD_LSHIFT, 72 << 8},
    {"PgUp", SDL_SCANCODE_PAGEUP, 0, 73 << 8},
    {"Left", SDL_SCANCODE_LEFT, 0, 75 << 8},
    {"Right", SDL_SCANCODE_RIGHT, 0, 77 << 8},
    {"End", SDL_SCANCODE_END, 0, 79 << 8},
    {"Down", SDL_SCANCODE_DOWN, 0, 80 << 8},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, 0, 81 << 8},
    {"Ins", SDL_SCANCODE_INSERT, 0, 82 << 8},
    {"Del", SDL_SCANCODE_DELETE, 0, 83 << 8},
    {"Ctrl+End", SDL_SCANCODE_END, KMOD_LCTRL, 117 << 8},
    {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 132 << 8},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, 0, 72 << 8},
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
    {"keypad 8, Num Lock on, Shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 72 << 8},
    {"keypad -", SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
    {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
    {"Ctrl+1", SDL_SCANCODE_1, KMOD_LCTRL, 0},
};

TEST(KeyTranslation, GivesTheBiosEntriesOfAPcKeyboard) {
    // One loop covers the table, so a failure is told apart by the case's name and the entry in
    // hex.
    for (const KeyCase& c : Cases)
        EXPECT_EQ(TranslateKey(c.Key, c.Mods), c.Entry) << c.Name << std::hex << ": got "
                                                        << TranslateKey(c.Key, c.Mods);
}

TEST(KeyTranslation, ShiftStateByte) {
    EXPECT_EQ(ShiftStateFromMods(0), 0);
    EXPECT_EQ(ShiftStateFromMods(KMOD_RSHIFT), 0x01);
    EXPECT_EQ(ShiftStateFromMods(KMOD_LSHIFT), 0x02);
    EXPECT_EQ(ShiftStateFromMods(KMOD_RCTRL), 0x04);
    // Left and right Ctrl share bit 0x04, whereas the two Shift keys have a bit each. Alt adds
    // 0x08, Num Lock 0x20 and Caps Lock 0x40, together 0x6C.
    EXPECT_EQ(ShiftStateFromMods(KMOD_LALT | KMOD_LCTRL | KMOD_NUM | KMOD_CAPS), 0x04 | 0x08 | 0x20 | 0x40);
}

}  // namespace
