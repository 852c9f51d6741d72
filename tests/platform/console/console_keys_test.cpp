// The terminal's key bytes decoded into the key codes the installer reads, and typed-ahead input
// kept waiting beyond the 16 places of the BIOS buffer.
#include "platform/console/console_keys.h"
#include "platform/console/console.h"

#include "platform/bios/bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The console and the BIOS key buffer outlive a single test, so SetUp empties both. Without that,
// keys or a half-read sequence left by one test would be read by the next.
struct TerminalKeysTest : ::testing::Test {
    void SetUp() override {
        ConsoleReset();
        BiosFlushKeys();
    }
    // Every key code that can be read now, without waiting.
    static std::vector<int> Drain() {
        // Asking ConsoleKeyPressed before each read means bytes that give no key end in an empty
        // vector, which is what the cases expecting {} compare with.
        std::vector<int> codes;
        while (ConsoleKeyPressed()) codes.push_back(ConsoleReadKeyCode());
        return codes;
    }
};

// Each case hands its bytes over in one call, optionally reports silence, and drains what can be
// read. Plain keys come out as their character; extended keys as 128 plus the scan code, so Left
// (scan code 75) is 203 and Alt+X (45) is 173.
TEST_F(TerminalKeysTest, ByteSequencesBecomeKeyCodes) {
    struct Case {
        const char* what;
        std::string bytes;
        bool quietAfter;  // the terminal then stays silent past the Esc wait
        std::vector<int> codes;
    };
    // Some byte strings are split into adjacent literals because a hex escape takes every hex
    // digit that follows: "\x1bA" would be one number, not Esc and then A.
    const Case cases[] = {
        {"letters, digits, blank", "aZ9 ", false, {'a', 'Z', '9', ' '}},
        {"Enter as CR and as LF", "\r\n", false, {13, 13}},
        {"Backspace as DEL and as BS", "\x7f\b", false, {8, 8}},
        {"Tab", "\t", false, {9}},
        {"lone Esc after the wait", "\x1b", true, {27}},
        {"Esc held back until the wait is over", "\x1b", false, {}},
        {"Esc at the end of a burst of text", "ab\x1b", true, {'a', 'b', 27}},
        {"Esc Esc: the first is a key, the second waits", "\x1b\x1b", false, {27}},
        {"Esc Esc, then the wait", "\x1b\x1b", true, {27, 27}},
        {"Esc then Enter typed quickly", "\x1b\r", false, {27, 13}},
        {"Alt+X, Alt+A, Alt+Q, Alt+M",
         "\x1bx\x1b"
         "A\x1bq\x1bm",
         false,
         {173, 158, 144, 178}},
        {"Alt+1; Alt+0 (scan code 129) has no key code",
         "\x1b"
         "1\x1b"
         "0x",
         false,
         {248, 'x'}},
        {"Alt with punctuation has no key code", "\x1b.\x1b,x", false, {'x'}},
        {"Alt+Backspace", "\x1b\x7f", false, {142}},
        {"cursor keys, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", false, {200, 208, 205, 203}},
        {"cursor keys, application mode", "\x1bOA\x1bOD", false, {200, 203}},
        {"Home and End, three forms",
         "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         false,
         {199, 207, 199, 207, 199, 207, 199, 207}},
        {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", false, {210, 211, 201, 209}},
        {"F1..F4 as Esc O", "\x1bOP\x1bOQ\x1bOR\x1bOS", false, {187, 188, 189, 190}},
        {"F1, F5, F6, F10 as Esc [ n ~", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~", false, {187, 191, 192, 196}},
        {"F1 and F5 of the Linux console", "\x1b[[A\x1b[[E", false, {187, 191}},
        {"modified keys count as the key", "\x1b[1;3D\x1b[3;5~\x1b[1;2P", false, {203, 211, 187}},
        {"Shift+Tab", "\x1b[Z", false, {143}},
        {"keypad in application mode", "\x1bOM\x1bOq\x1bOk", false, {13, '1', '+'}},
        {"F11 and F12 have no key code", "\x1b[23~\x1b[24~z", false, {'z'}},
        {"bracketed paste marks are swallowed", "\x1b[200~AB\x1b[201~", false, {'A', 'B'}},
        {"a paste is text only: no Esc, cursor key or Enter in it",
         "\x1b[200~a\x1b[Db\x1bxc\x1b[201~d",
         false,
         {'a', 'D', 'b', 'x', 'c', 'd'}},
        {"a paste ends at its first line end; keys after it count again",
         "\x1b[200~C:\\MEN\xc3\xbc\r\nDEL *.*\r\x1b[201~\r",
         false,
         {'C', ':', '\\', 'M', 'E', 'N', 0x81, 13}},
        {"a tab in a paste is a blank", "\x1b[200~a\tb\x1b[201~", false, {'a', ' ', 'b'}},
        {"a paste that pauses goes on", "\x1b[200~ab", true, {'a', 'b'}},
        {"private and unknown sequences are swallowed", "\x1b[?1;2c\x1b[<0;5;7M\x1b[99~\x1b[1$y", false, {}},
        {"a sequence longer than its buffer is swallowed", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12~k", false, {'k'}},
        {"a sequence broken by a control byte", "\x1b[1\r", false, {13}},
        {"Esc O alone is Alt+O", "\x1bO", true, {152}},
        {"Esc [ alone gives nothing", "\x1b[", true, {}},
        {"UTF-8 text in code page 437", "\xc3\xa9\xc3\x84\xe2\x95\x90", false, {0x82, 0x8E, 0xCD}},
        {"characters outside code page 437 are left out", "\xe2\x82\xac\xf0\x9f\x98\x80x", false, {'x'}},
        {"glyphs sharing a control key's code are left out (arrow, note, house, smile)",
         "\xe2\x86\x90\xe2\x99\xaa\xe2\x8c\x82\xe2\x98\xbaq",
         false,
         {'q'}},
        {"broken and overlong UTF-8 is dropped", "\xc3(\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xffy", false, {'(', 'y'}},
        {"UTF-8 cut short at the end", "\xe2\x95", true, {}},
        {"Alt with a character beyond ASCII types it", "\x1b\xc3\xa9", false, {0x82}},
    };
    for (const Case& c : cases) {
        // The flush must also forget what the decoder holds half-read. The case that leaves an Esc
        // held back is followed by one starting with "ab"; were that Esc still pending, the a
        // would be taken as Alt+A.
        ConsoleFlushKeys();
        ConsoleTakeTerminalBytes(c.bytes);
        // The end of the Esc wait is reported by this call, so the cases need no real delay and do
        // not depend on timing.
        if (c.quietAfter) ConsoleTerminalQuiet();
        EXPECT_EQ(Drain(), c.codes) << c.what;
    }
}

// Drives the decoder without the console around it. Its queue holds BIOS entries, scan code in the
// high byte and character in the low one: 0x4B00 is scan code 4Bh with character 0, which the
// console later turns into 203.
TEST_F(TerminalKeysTest, PendingEscIsCompletedByItsSequenceOrTheWait) {
    KeyDecoder decoder;
    KeyQueue keys;
    KeyDecoderFeed(decoder, 0x1b, keys);
    // A single 1Bh may be the Esc key or the start of a sequence, so no key may come out yet, and
    // the decoder must say that it is waiting.
    EXPECT_TRUE(KeyDecoderPending(decoder));
    EXPECT_TRUE(keys.empty());
    KeyDecoderFeed(decoder, '[', keys);
    KeyDecoderFeed(decoder, 'D', keys);
    EXPECT_FALSE(KeyDecoderPending(decoder));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front(), 0x4B00);  // Left as the BIOS gives it
    keys.clear();
    // The same byte again, now followed by silence instead of '[': only then is it the Esc key,
    // and nothing may stay pending afterwards.
    KeyDecoderFeed(decoder, 0x1b, keys);
    KeyDecoderQuiet(decoder, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front(), 0x011B);  // Esc with its scan code
    EXPECT_FALSE(KeyDecoderPending(decoder));
}

// The path and its Enter make 31 keys: 16 fill the BIOS buffer and 15 wait in the console's own
// queue. Reading has to move the waiting ones up in order, without ever putting more than 16 in
// the buffer.
TEST_F(TerminalKeysTest, PasteLongerThanTheBiosBufferWaitsInsteadOfBeingCut) {
    const std::string path = "C:\\PROGRAMS\\ICONARA\\MENU\\FILES";  // 30 characters
    ConsoleTakeTerminalBytes(path + "\r");
    EXPECT_EQ(BiosKeysWaiting(), 16);
    EXPECT_EQ(ConsoleWaitingKeyCount(), path.size() + 1 - 16);
    std::string read;
    for (;;) {
        int code = ConsoleReadKeyCode();
        // Enter was sent last, so reaching it shows that the end of the input was not cut off;
        // comparing the text then proves the order.
        if (code == 13) break;
        read += static_cast<char>(code);
        EXPECT_LE(BiosKeysWaiting(), 16);
    }
    EXPECT_EQ(read, path);
    EXPECT_EQ(ConsoleWaitingKeyCount(), 0u);
    // Throwing away waiting keys includes those not yet in the BIOS buffer.
    ConsoleTakeTerminalBytes(std::string(40, 'x'));
    // Of the 40 keys, 16 are in the buffer and 24 behind it. If only the buffer were emptied, the
    // rest could move up and still be read as keys.
    ConsoleFlushKeys();
    EXPECT_FALSE(ConsoleKeyPressed());
    EXPECT_EQ(ConsoleWaitingKeyCount(), 0u);
}

}  // namespace
