// The bytes a terminal sends for its keys, decoded into BIOS keyboard entries ((scan code << 8) |
// character code, as the PC keyboard gives them).
//
// Terminals send Alt+key as Esc followed by the key, and the cursor, editing and function keys as
// Esc sequences (Esc [ ... or Esc O ...). Those are decoded here; an Esc that nothing follows
// within the wait (KeyDecoderQuiet) is the Esc key itself. Text arrives as UTF-8 and becomes the
// code page 437 characters; characters the code page lacks are left out. Sequences that name no
// PC key (mouse reports, answers of the terminal, F11 with modifiers ...) are swallowed whole, so
// that none of their bytes is taken as typed text. Text the terminal pastes in bracketed-paste
// form is typed characters only: no byte of it is a key, and a line end ends it.
#pragma once

#include <cstdint>
#include <deque>

struct KeyDecoder {
    enum class Stage : std::uint8_t { Ground, Esc, Csi, Ss3, LinuxF, Utf8 };
    Stage At = Stage::Ground;
    // Esc [: the parameter bytes so far (numbers and ';'), and whether the sequence is one this
    // decoder does not know (a private marker, an intermediate byte, too long).
    char Params[16] = {};
    int ParamCount = 0;
    bool Foreign = false;
    // UTF-8: the character so far and how many continuation bytes are still to come.
    char32_t Code = 0;
    int Need = 0;
    int Length = 0;
    // Bracketed paste (Esc [ 200 ~ ... Esc [ 201 ~): the text in between is typed characters
    // only, up to its first line end (Cut: the rest is dropped); Match counts the bytes of the
    // closing mark seen so far.
    bool Pasting = false;
    bool Cut = false;
    int Match = 0;
};

// Where decoded keys go.
using KeyQueue = std::deque<std::uint16_t>;

// Takes one byte; a key it completes is appended to keys.
void KeyDecoderFeed(KeyDecoder& decoder, std::uint8_t byte, KeyQueue& keys);
// The terminal sent nothing more within the wait: a lone Esc is the Esc key, Esc O alone is
// Alt+O, and what is left of a sequence or character cut short is dropped.
void KeyDecoderQuiet(KeyDecoder& decoder, KeyQueue& keys);
// True while bytes are held that the next byte may still complete.
bool KeyDecoderPending(const KeyDecoder& decoder);
void KeyDecoderReset(KeyDecoder& decoder);
