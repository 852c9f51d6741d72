// Host keys as a PC keyboard BIOS reports them: INT 16h entries (scan code << 8) | character
// code, and the shift-state byte of 0040:0017. Keys without a character (function and cursor
// keys, Alt and Ctrl combinations) are read by their place on the keyboard, as on a US layout;
// the characters come from the text the host's layout and input method make of the keys, in
// code page 437.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <vector>

// The BIOS entry for a key pressed with the given modifiers (SDL_Keymod bits), 0 for a key that
// the BIOS gives nothing for (a modifier key alone, or a combination it does not know). With
// Alt or Ctrl, a key whose layout symbol (sym) is a letter gives that letter's entry.
std::uint16_t TranslateKey(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mods);
// The same for a US layout.
std::uint16_t TranslateKey(SDL_Scancode key, std::uint16_t mods);

// The window's key presses and typed text, merged into BIOS entries. The window system sends a
// key press first and then, for a key that makes text, the text: such a press gives one entry,
// the character of the text with the scan code of the key. A press that makes no text gives its
// key entry (Alt, Ctrl, function and cursor keys), or nothing when it is a key that normally
// types (a dead key waiting for the next one). Text that comes without a key of its own (an
// input method's, a composed character) gives entries with scan code 0. Entries come out in
// order; an entry 0 stands for a character that code page 437 has no form for (to be refused
// with a beep).
class KeyTranslator {
public:
    void KeyDown(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mods, std::vector<std::uint16_t>& out);
    void Text(const char* utf8, std::vector<std::uint16_t>& out);
    // Every pending event was handled: a press still waiting for its text made none.
    void Settle(std::vector<std::uint16_t>& out);

private:
    bool Waiting_ = false;  // a press that may make text, not yet resolved
    bool Swallow_ = false;  // the press was given as a key: its text is not typed again
    std::uint16_t Entry_ = 0;
    std::uint8_t Scan_ = 0;
    SDL_Keycode Sym_ = SDLK_UNKNOWN;
    bool AltGr_ = false;
};

// Shift-state byte: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock, 5 Num Lock,
// 6 Caps Lock.
std::uint8_t ShiftStateFromMods(std::uint16_t mods);
