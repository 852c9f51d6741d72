// The serial port text device against a pseudo-terminal standing in for the modem on COM2, and a
// COM4 with no device behind it.
#include "dialogs/serial_text.h"
#include "platform/bios/bios.h"
#include "tests/support/pty_modem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t Com2 = 1, Com4 = 3;
constexpr std::uint16_t Line9600 = 0xE3;  // 9600 baud, no parity, 1 stop bit, 8 bits

// What each call of an output handler found in the buffer, in call order ("T" transfer, "F" flush).
std::vector<std::string> Calls;
std::uint16_t RecordTransfer(TextStream& s) {
    Calls.push_back("T" + std::to_string(s.BufPos));
    return SerialOutput(s);
}
std::uint16_t RecordFlush(TextStream& s) {
    Calls.push_back("F" + std::to_string(s.BufPos));
    return SerialOutput(s);
}
std::uint16_t RecordInput(TextStream& s) {
    std::uint16_t r = SerialInput(s);
    Calls.push_back("I" + std::to_string(s.BufEnd));
    return r;
}

class SerialTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!modem.Ready()) GTEST_SKIP() << "no pseudo-terminal available";
        unsetenv("ZK_COM4");
        Calls.clear();
    }
    void TearDown() override {
        BiosSerialClose(Com2);
        BiosSerialClose(Com4);
    }
    PtyModem modem{2};
};

TEST_F(SerialTextTest, AssignPreparesAClosedStreamThatOpensThroughSerialOpen) {
    TextStream s;
    s.Name = "left over";
    AssignSerial(s, Com2, 0x1E3);
    EXPECT_EQ(s.State, StreamClosed);
    EXPECT_EQ(s.BufSize, TextBufferSize);
    EXPECT_EQ(s.BufPtr, s.Buffer);
    EXPECT_EQ(s.OpenHandler, &SerialOpen);
    EXPECT_EQ(s.Port, Com2);
    EXPECT_EQ(s.Parameters, 0x1E3);
    EXPECT_TRUE(s.Name.empty());

    // Only the low byte of the parameters reaches the port: 0x1E3 sets 9600 baud.
    ASSERT_EQ(TextRewrite(s), 0);
    EXPECT_EQ(s.State, StreamOutput);
    EXPECT_EQ(s.TransferHandler, &SerialOutput);
    EXPECT_EQ(s.FlushHandler, &SerialOutput);
    EXPECT_EQ(s.CloseHandler, &SerialNoOp);
    termios tio = modem.LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));

    ASSERT_EQ(TextReset(s), 0) << "opening an open stream closes it first";
    EXPECT_EQ(s.State, StreamInput);
    EXPECT_EQ(s.TransferHandler, &SerialInput);
    EXPECT_EQ(s.FlushHandler, &SerialNoOp);
    EXPECT_EQ(s.CloseHandler, &SerialNoOp);

    ASSERT_EQ(TextAppend(s), 0) << "appending counts as writing";
    EXPECT_EQ(s.State, StreamOutput);
    EXPECT_EQ(s.TransferHandler, &SerialOutput);
    EXPECT_EQ(TextClose(s), 0);
    EXPECT_EQ(s.State, StreamClosed);
}

TEST_F(SerialTextTest, EveryWriteLeavesThePortAtItsEndInPiecesOfAtMost128) {
    TextStream s;
    AssignSerial(s, Com2, Line9600);
    ASSERT_EQ(TextRewrite(s), 0);
    s.TransferHandler = RecordTransfer;
    s.FlushHandler = RecordFlush;

    ASSERT_EQ(TextWrite(s, "ATZ"), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"F3"}));
    EXPECT_EQ(modem.Received(3), "ATZ") << "sent at the end of the write, not held back";

    // 300 characters: full buffers go as they fill, the rest at the end of the write.
    Calls.clear();
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += static_cast<char>('A' + i % 26);
    ASSERT_EQ(TextWrite(s, long_text), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"T128", "T128", "F44"}));
    EXPECT_EQ(modem.Received(300), long_text);

    // Exactly one buffer: transferred when full, the flush finds nothing left.
    Calls.clear();
    ASSERT_EQ(TextWrite(s, std::string(128, 'x')), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"T128", "F0"}));
    EXPECT_EQ(modem.Received(128), std::string(128, 'x'));

    // A line ends with CR LF, inside the same operation.
    Calls.clear();
    ASSERT_EQ(TextWriteLine(s, "ATH0"), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"F6"}));
    EXPECT_EQ(modem.Received(6), "ATH0\r\n");

    EXPECT_EQ(TextClose(s), 0);
    EXPECT_EQ(modem.Received(), "") << "closing sends nothing more";
}

TEST_F(SerialTextTest, InputIsTakenInBatchesOfWhatHasArrivedWithoutWaiting) {
    TextStream s;
    AssignSerial(s, Com2, Line9600);
    ASSERT_EQ(TextReset(s), 0);
    s.TransferHandler = RecordInput;

    // Nothing has arrived: one fill that brings nothing, and no waiting for the BIOS time-out.
    std::string got;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(TextRead(s, got, 1000), 0);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, "");
    EXPECT_EQ(Calls, (std::vector<std::string>{"I0"}));
    EXPECT_LT(took, std::chrono::milliseconds(900)) << "a read never waits for a character";

    // 300 characters waiting: fills of 128, 128 and 44, then one that finds the input exhausted.
    std::string answer;
    for (int i = 0; i < 300; ++i) answer += static_cast<char>('a' + i % 26);
    modem.Answer(answer);
    ASSERT_TRUE(modem.AnswerArrived(answer.size()));
    Calls.clear();
    got.clear();
    ASSERT_EQ(TextRead(s, got, 1000), 0);
    EXPECT_EQ(got, answer);
    EXPECT_EQ(Calls, (std::vector<std::string>{"I128", "I128", "I44", "I0"}));

    // A read stops at its limit and leaves the rest for the next one.
    modem.Answer("OK\r\n");
    ASSERT_TRUE(modem.AnswerArrived(4));
    Calls.clear();
    std::string first, rest;
    ASSERT_EQ(TextRead(s, first, 2), 0);
    EXPECT_EQ(first, "OK");
    ASSERT_EQ(TextRead(s, rest, 10), 0);
    EXPECT_EQ(rest, "\r\n");
    EXPECT_EQ(Calls, (std::vector<std::string>{"I4", "I0"})) << "the rest came from the buffer";
    EXPECT_EQ(TextClose(s), 0);
}

TEST_F(SerialTextTest, APortWithoutDeviceGivesNoInputAndDoesNotHang) {
    TextStream out, in;
    AssignSerial(out, Com4, Line9600);
    AssignSerial(in, Com4, Line9600);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TextRewrite(out), 0);
    EXPECT_EQ(TextWrite(out, std::string(300, '5')), 0) << "the handlers report success";
    EXPECT_EQ(TextClose(out), 0);
    EXPECT_EQ(TextReset(in), 0);
    std::string got;
    EXPECT_EQ(TextRead(in, got, 1000), 0);
    EXPECT_EQ(got, "");
    EXPECT_EQ(TextClose(in), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(SerialTextTest, OperationsOnAStreamInTheWrongStateAreRefused) {
    TextStream s;
    AssignSerial(s, Com2, Line9600);
    std::string got;
    EXPECT_EQ(TextWrite(s, "AT"), StreamNotOpen);
    EXPECT_EQ(TextRead(s, got, 10), StreamNotOpen);
    EXPECT_EQ(TextClose(s), StreamNotOpen);
    ASSERT_EQ(TextReset(s), 0);
    EXPECT_EQ(TextWrite(s, "AT"), StreamNotForOutput);
    ASSERT_EQ(TextRewrite(s), 0);
    EXPECT_EQ(TextRead(s, got, 10), StreamNotForInput);
    EXPECT_EQ(TextClose(s), 0);
    EXPECT_EQ(modem.Received(), "") << "a refused write sends nothing";

    // A stream that was never assigned has no buffer to write into.
    TextStream unassigned;
    EXPECT_EQ(TextRewrite(unassigned), StreamNotAssigned);
    EXPECT_EQ(TextWrite(unassigned, "AT"), StreamNotOpen);

    // A handler's failure is the operation's result; a failed open leaves the stream closed.
    s.OpenHandler = [](TextStream&) -> std::uint16_t { return 160; };
    EXPECT_EQ(TextRewrite(s), 160);
    EXPECT_EQ(s.State, StreamClosed);

    // A transfer handler that fails, or that leaves the buffer full, stops the write at the end
    // of the buffer, this write and every later one.
    for (TextStreamHandler transfer :
         {TextStreamHandler{nullptr}, TextStreamHandler{[](TextStream&) -> std::uint16_t { return 160; }}}) {
        TextStream odd;
        AssignSerial(odd, Com2, Line9600);
        odd.OpenHandler = [](TextStream&) -> std::uint16_t { return 0; };
        ASSERT_EQ(TextRewrite(odd), 0);
        odd.TransferHandler = transfer;
        const std::string text(300, 'x');
        EXPECT_EQ(TextWrite(odd, text), transfer ? 160 : StreamWriteFault);
        EXPECT_EQ(odd.BufPos, TextBufferSize);
        EXPECT_EQ(TextWrite(odd, text), StreamWriteFault);
        EXPECT_EQ(odd.BufPos, TextBufferSize);
    }
}

}  // namespace
