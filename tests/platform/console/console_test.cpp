// The console model: window, cursor, wrapping and scrolling, attributes, key codes, code page 437.
#include "platform/console/console.h"

#include "platform/bios/bios.h"

#include <gtest/gtest.h>

namespace {

struct ConsoleTest : ::testing::Test {
    void SetUp() override {
        ConsoleReset();
        BiosFlushKeys();
    }
};

TEST_F(ConsoleTest, WritingWrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
    ConsoleWindow(5, 6, 14, 8);  // 10 columns, 3 rows
    ConsoleSetAttr(0x1E);
    ConsoleClrScr();
    EXPECT_EQ(ConsoleCellAt(5, 6).Attr, 0x1E);
    EXPECT_EQ(ConsoleCellAt(14, 8).Attr, 0x1E);
    EXPECT_EQ(ConsoleCellAt(4, 6).Attr, ConsoleStartAttr);
    EXPECT_EQ(ConsoleCellAt(15, 8).Attr, ConsoleStartAttr);
    ConsoleWrite("0123456789AB");  // two past the right edge: on to the next row
    EXPECT_EQ(ConsoleRowText(6), "    0123456789");
    EXPECT_EQ(ConsoleRowText(7), "    AB");
    EXPECT_EQ(ConsoleWhereX(), 3);
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleWriteLn();
    ConsoleWriteLn("third");
    // The line break after the bottom row scrolls the window, not the screen around it.
    EXPECT_EQ(ConsoleRowText(6), "    AB");
    EXPECT_EQ(ConsoleRowText(7), "    third");
    EXPECT_EQ(ConsoleRowText(8), "");
    EXPECT_EQ(ConsoleCellAt(5, 8).Attr, 0x1E);  // the new row in the current attribute
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 3);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
    ConsoleWrite("abc\rX");
    EXPECT_EQ(ConsoleRowText(1), "Xbc");
    ConsoleWrite("\n");
    EXPECT_EQ(ConsoleWhereX(), 2);  // line feed alone keeps the column
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleWrite("\b\bY");
    EXPECT_EQ(ConsoleRowText(2), "Y");
    ConsoleWriteChar(0xCD);
    ConsoleWriteChar(0x01);
    EXPECT_EQ(ConsoleRowText(2), "Y═☺");
}

TEST_F(ConsoleTest, GotoOutsideTheWindowAndImpossibleWindowsAreIgnored) {
    ConsoleWindow(10, 10, 20, 12);
    ConsoleGotoXY(3, 2);
    EXPECT_EQ(ConsoleWhereX(), 3);
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleGotoXY(12, 1);  // column 12 of an 11-column window
    ConsoleGotoXY(1, 4);
    ConsoleGotoXY(0, 1);
    EXPECT_EQ(ConsoleWhereX(), 3);
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleWindow(1, 1, 81, 25);
    ConsoleWindow(10, 5, 9, 6);
    EXPECT_EQ(ConsoleWindowWidth(), 11);
    EXPECT_EQ(ConsoleWindowHeight(), 3);
}

TEST_F(ConsoleTest, PutTextIsCutAtTheWindowEdgeAndLeavesTheCursor) {
    ConsoleWindow(71, 1, 80, 25);
    ConsoleGotoXY(2, 2);
    ConsolePutText(5, 25, "abcdefghij");  // columns 75..80 of row 25, the screen's last cell
    EXPECT_EQ(ConsoleCellAt(75, 25).Ch, 'a');
    EXPECT_EQ(ConsoleCellAt(80, 25).Ch, 'f');
    EXPECT_EQ(ConsoleRowText(24), "");  // nothing wrapped, nothing scrolled
    EXPECT_EQ(ConsoleWhereX(), 2);
    EXPECT_EQ(ConsoleWhereY(), 2);
    ConsoleClrEol();  // from the cursor to the window's edge
    ConsoleWindow(1, 1, 80, 25);
    ConsoleGotoXY(76, 25);
    ConsoleClrEol();
    EXPECT_EQ(ConsoleCellAt(75, 25).Ch, 'a');
    EXPECT_EQ(ConsoleCellAt(76, 25).Ch, ' ');
}

TEST_F(ConsoleTest, KeysBecomeKeyCodes) {
    struct {
        std::uint16_t entry;
        int code;
        const char* what;
    } cases[] = {
        {0x1C0D, 13, "Enter"}, {0x011B, 27, "Esc"},    {0x0E08, 8, "Backspace"}, {0x1E61, 'a', "a"},
        {0x4B00, 203, "Left"}, {0x4D00, 205, "Right"}, {0x4700, 199, "Home"},    {0x4F00, 207, "End"},
        {0x5300, 211, "Del"},  {0x3B00, 187, "F1"},    {0x2D00, 173, "Alt+X"},   {0x48E0, 0xE0, "grey Up's prefix"},
    };
    for (const auto& c : cases) {
        BiosPushKey(c.entry);
        EXPECT_EQ(ConsoleReadKeyCode(), c.code) << c.what;
    }
    // Ctrl+PgUp (scan code 132) is no key code: the next key is read instead.
    BiosPushKey(0x8400);
    BiosPushKey(0x1C0D);
    EXPECT_EQ(ConsoleReadKeyCode(), 13);
    // A 0 after a 0 is a new first byte: 0, 0 and then the character 'M' (77) is 77 + 128.
    BiosPushKey(0x0000);
    BiosPushKey(0x004D);
    EXPECT_EQ(ConsoleReadKeyCode(), 205);
    BiosPushKey(0x1E61);
    BiosPushKey(0x4B00);
    EXPECT_TRUE(ConsoleKeyPressed());
    ConsoleFlushKeys();
    EXPECT_FALSE(ConsoleKeyPressed());
}

TEST_F(ConsoleTest, ExtendedKeyCodeIsReadAsTwoBytes) {
    BiosPushKey(0x4B00);
    // After the 0 of an extended key the scan code still waits, even with the buffer empty.
    EXPECT_EQ(ConsoleReadKeyCode(), 203);
    EXPECT_FALSE(ConsoleKeyPressed());
}

TEST(Cp437, BoxCharactersAndRoundTrip) {
    struct {
        std::uint8_t ch;
        char32_t uc;
    } cases[] = {
        {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xC7, U'╟'}, {0xC4, U'─'},
        {0xB6, U'╢'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xB3, U'│'}, {0xC3, U'├'}, {0xC2, U'┬'}, {0xB4, U'┤'}, {0xAB, U'½'},
        {0x41, U'A'}, {0x82, U'é'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0x7F, U'⌂'}, {0x10, U'►'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.ch), c.uc) << int(c.ch);
        EXPECT_EQ(UnicodeToCp437(c.uc), c.ch) << int(c.ch);
    }
    // Every glyph of bytes 1..255 is distinct, so every one maps back to its byte.
    for (int i = 1; i < 256; ++i)
        if (i != 0x20) { EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(i)), i) << i; }
    EXPECT_EQ(UnicodeToCp437(U'€'), -1);
    EXPECT_EQ(Cp437ToUtf8("\xC9\xCD A"), "╔═ A");
}

}  // namespace
