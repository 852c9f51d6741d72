// Host keys as a PC keyboard BIOS reports them: INT 16h entries (scan code << 8) | character
// code, and the shift-state byte of 0040:0017. The host keyboard is read by position (SDL scan
// codes), as a US layout.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

// The BIOS entry for a key pressed with the given modifiers (SDL_Keymod bits), 0 for a key that
// the BIOS gives nothing for (a modifier key alone, or a combination it does not know).
std::uint16_t TranslateKey(SDL_Scancode key, std::uint16_t mods);

// Shift-state byte: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock, 5 Num Lock,
// 6 Caps Lock.
std::uint8_t ShiftStateFromMods(std::uint16_t mods);
