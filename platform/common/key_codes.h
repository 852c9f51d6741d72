// The key codes of the menu and the installer. A key reads as one byte: its character code, or,
// for a key without one (cursor keys, function keys, Alt with a letter), 128 + the key's scan
// code. The names here are the only definitions of these numbers.
#pragma once

#include <cstdint>
#include <string_view>

enum KeyCodes : std::uint8_t {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyCtrlV = 22,
    KeyEnter = 13,
    KeyEsc = 27,
    KeySpace = 32,
    KeyShiftTab = 143,
    // Alt with a letter: 128 + the scan code of the letter's key.
    KeyAltQ = 144,
    KeyAltW = 145,
    KeyAltE = 146,
    KeyAltR = 147,
    KeyAltT = 148,
    KeyAltY = 149,
    KeyAltU = 150,
    KeyAltI = 151,
    KeyAltO = 152,
    KeyAltP = 153,
    KeyAltA = 158,
    KeyAltS = 159,
    KeyAltD = 160,
    KeyAltF = 161,
    KeyAltG = 162,
    KeyAltH = 163,
    KeyAltJ = 164,
    KeyAltK = 165,
    KeyAltL = 166,
    KeyAltZ = 172,
    KeyAltX = 173,
    KeyAltC = 174,
    KeyAltV = 175,
    KeyAltB = 176,
    KeyAltN = 177,
    KeyAltM = 178,
    KeyF1 = 187,
    KeyF2 = 188,
    KeyF3 = 189,
    KeyF4 = 190,
    KeyF10 = 196,
    KeyHome = 199,
    KeyUp = 200,
    KeyPgUp = 201,
    KeyLeft = 203,
    KeyRight = 205,
    KeyEnd = 207,
    KeyDown = 208,
    KeyPgDn = 209,
    KeyIns = 210,
    KeyDel = 211,
    KeyCtrlEnd = 245,
    KeyFocusClick = 255,  // inside dialogs: move the focus to the edit field that was clicked
};

// The letter an Alt key stands for (so that a button can underline it); 0 for any other key.
constexpr char LetterOfAltKey(std::uint8_t key) {
    constexpr std::string_view Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr int FirstScan[] = {16, 30, 44};
    const int scan = key - 128;
    for (int r = 0; r < 3; ++r)
        if (scan >= FirstScan[r] && scan < FirstScan[r] + static_cast<int>(Rows[r].size()))
            return Rows[r][static_cast<std::size_t>(scan - FirstScan[r])];
    return 0;
}

static_assert(LetterOfAltKey(KeyAltQ) == 'Q' && LetterOfAltKey(KeyAltP) == 'P' && LetterOfAltKey(KeyAltA) == 'A' &&
              LetterOfAltKey(KeyAltL) == 'L' && LetterOfAltKey(KeyAltZ) == 'Z' && LetterOfAltKey(KeyAltM) == 'M');

// Whether the keyboard gives this code for an extended key the program knows: Shift+Tab, Alt with
// a letter, F1..F10 and the cursor block. (A typed character of the code page's upper half can
// have the same number: macro lines, which hold the number alone, read these as keys.)
constexpr bool IsExtendedKeyCode(std::uint8_t key) {
    return key == KeyShiftTab || LetterOfAltKey(key) != 0 || (key >= KeyF1 && key <= KeyF10) ||
           (key >= KeyHome && key <= KeyDel && key != 202 && key != 204 && key != 206) || key == KeyCtrlEnd;
}
