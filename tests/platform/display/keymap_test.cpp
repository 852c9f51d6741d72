/*
 * Checks the translation of SDL key events into BIOS keyboard entries, where the high byte is a
 * scan code and the low byte a character. One table drives TranslateKey, which needs only a key
 * position and modifiers and is expected to give US characters. A second table replays sequences
 * of presses, text and passes through a KeyTranslator, which keeps state between calls, so the
 * order of the steps matters. The shift state byte is checked on its own.
 */
#include "platform/display/keymap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyCase {
    const char* Name;
    SDL_Scancode Key;
    std::uint16_t Mods;
    std::uint16_t Entry;  // (scan << 8) | character, 0 for nothing
};

// Rows with a character give the whole entry in hex: 0x1E61 is scan 1Eh with 61h, 'a'. Rows
// without one shift the decimal scan, so 45 << 8 is 0x2D00 and the character byte stays zero.
// Modifiers can cancel out: Caps Lock with Shift gives 'a' again, and Shift with Num Lock turns
// keypad 8 from 0x4838 back into the cursor entry 0x4800.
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

// EXPECT_EQ lets the remaining rows run after a mismatch, and the row's Name tells which one
// failed. The second TranslateKey call is evaluated only for the failure message.
TEST(KeyTranslation, GivesTheBiosEntriesOfAPcKeyboard) {
    for (const KeyCase& c : Cases)
        EXPECT_EQ(TranslateKey(c.Key, c.Mods), c.Entry)
            << c.Name << std::hex << ": got " << TranslateKey(c.Key, c.Mods);
}

TEST(KeyTranslation, ShiftStateByte) {
    EXPECT_EQ(ShiftStateFromMods(0), 0);
    EXPECT_EQ(ShiftStateFromMods(KMOD_RSHIFT), 0x01);
    // The two Shift keys have separate bits, so swapping left and right must fail here.
    EXPECT_EQ(ShiftStateFromMods(KMOD_LSHIFT), 0x02);
    EXPECT_EQ(ShiftStateFromMods(KMOD_RCTRL), 0x04);
    // The four bits add up to 0x6C. Left Ctrl sets the same 0x04 that right Ctrl sets above.
    EXPECT_EQ(ShiftStateFromMods(KMOD_LALT | KMOD_LCTRL | KMOD_NUM | KMOD_CAPS), 0x04 | 0x08 | 0x20 | 0x40);
}

// Presses and text as the window system sends them (taken from an X server with the layout set),
// and the BIOS entries they make.
struct Step {
    // Selects which other fields count: Down uses Key, Sym and Mods, Text uses Utf8, and Settle
    // uses none. It has no default and must stay first, because the helpers below fill the struct
    // by position.
    enum Kind { Down, Text, Settle } What;
    SDL_Scancode Key = SDL_SCANCODE_UNKNOWN;
    // The key's label in the active layout, while Key is its position. Typed text keeps the
    // position's scan: German y at US Z gives 0x2C79. Alt and Ctrl follow the label: 'z' at US Y
    // with Alt gives 0x2C00, not scan 15h.
    SDL_Keycode Sym = SDLK_UNKNOWN;
    std::uint16_t Mods = 0;
    const char* Utf8 = nullptr;
};
Step Down(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mods = 0) { return {Step::Down, key, sym, mods, nullptr}; }
// In a literal, a hex escape takes in every hex digit after it, so text such as "\xC3\xBC"
// followed by "a" has to be split into two strings.
Step Typed(const char* utf8) { return {Step::Text, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, utf8}; }
Step Pass() { return {Step::Settle}; }

struct TypingCase {
    const char* Name;
    std::vector<Step> Steps;
    // An empty list means no entry at all, as for a lone dead key. A list holding 0 means one
    // entry of value zero, as for the euro sign.
    std::vector<std::uint16_t> Entries;
};

// A press supplies the scan and its text the character, and further characters get scan 0: "ab"
// from one press gives 0x1E61, then 0x0062. With right Alt the text decides: "@" on q is a
// character, 0x1040, while "x" on x matches the label and counts as Alt+X, 0x2D00.
TEST(KeyTranslation, TypedTextGivesOneEntryAPressInTheLayoutsCharacters) {
    const TypingCase cases[] = {
        // German: the key labelled Z lies where US keyboards have Y.
        {"de Shift+Z",
         {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_Y, 'z', KMOD_LSHIFT), Typed("Z"),
          Pass()},
         {0x155A}},
        {"de y", {Down(SDL_SCANCODE_Z, 'y'), Typed("y"), Pass()}, {0x2C79}},
        {"de AltGr+q is @",
         {Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), Down(SDL_SCANCODE_Q, 'q', KMOD_RALT), Typed("@"), Pass()},
         {0x1040}},
        {"de AltGr+sharp s is backslash", {Down(SDL_SCANCODE_MINUS, 0xDF, KMOD_RALT), Typed("\\"), Pass()}, {0x0C5C}},
        {"de a-umlaut", {Down(SDL_SCANCODE_APOSTROPHE, 0xE4), Typed("\xC3\xA4"), Pass()}, {0x2884}},
        {"de sharp s", {Down(SDL_SCANCODE_MINUS, 0xDF), Typed("\xC3\x9F"), Pass()}, {0x0CE1}},
        {"de section sign (15h)", {Down(SDL_SCANCODE_3, '3', KMOD_LSHIFT), Typed("\xC2\xA7"), Pass()}, {0x0415}},
        {"dead acute, then e",
         {Down(SDL_SCANCODE_EQUALS, 0x40000000), Down(SDL_SCANCODE_E, 'e'), Typed("\xC3\xA9"), Pass()},
         {0x1282}},
        {"dead key alone in a pass", {Down(SDL_SCANCODE_EQUALS, 0x40000000), Pass()}, {}},
        {"de Alt+Z follows the label", {Down(SDL_SCANCODE_Y, 'z', KMOD_LALT), Typed("z"), Pass()}, {0x2C00}},
        {"de Ctrl+Z follows the label", {Down(SDL_SCANCODE_Y, 'z', KMOD_LCTRL), Pass()}, {0x2C1A}},
        {"US right Alt+x is Alt+X", {Down(SDL_SCANCODE_X, 'x', KMOD_RALT), Typed("x"), Pass()}, {0x2D00}},
        {"right Alt+F4 without text", {Down(SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT), Pass()}, {0x6B00}},
        {"right Alt+x and no text", {Down(SDL_SCANCODE_X, 'x', KMOD_RALT), Pass()}, {0x2D00}},
        {"Enter, Esc and cursor keys at once",
         {Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
          Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Pass()},
         {0x1C0D, 0x011B, 0x4B00}},
        {"keypad digit with Num Lock", {Down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), Typed("7"), Pass()}, {0x4737}},
        {"no code page form: refused", {Down(SDL_SCANCODE_E, 'e', KMOD_RALT), Typed("\xE2\x82\xAC"), Pass()}, {0}},
        {"input method text of its own",
         {Typed("\xC3\xBC"
                "a"),
          Pass()},
         {0x0081, 0x0061}},
        {"committed text: the key's scan on the first",
         {Down(SDL_SCANCODE_A, 'a'), Typed("ab"), Pass()},
         {0x1E61, 0x0062}},
        {"alpha never reads as a grey key", {Down(SDL_SCANCODE_A, 'a'), Typed("\xCE\xB1"), Pass()}, {0x00E0}},
        {"two presses in one pass",
         {Down(SDL_SCANCODE_A, 'a'), Typed("a"), Down(SDL_SCANCODE_B, 'b'), Typed("b"), Pass()},
         {0x1E61, 0x3062}},
    };
    for (const TypingCase& c : cases) {
        // A new translator for each case keeps a pending press or dead key from reaching the next
        // one.
        KeyTranslator keys;
        std::vector<std::uint16_t> out;
        for (const Step& s : c.Steps) {
            if (s.What == Step::Down) keys.KeyDown(s.Key, s.Sym, s.Mods, out);
            if (s.What == Step::Text) keys.Text(s.Utf8, out);
            if (s.What == Step::Settle) keys.Settle(out);
        }
        // Compares count, order and values once all steps have run, so a doubled entry fails too,
        // but a case doesn't show which call added an entry.
        EXPECT_EQ(out, c.Entries) << c.Name;
    }
}

}  // namespace
