/*
 * Runs the BIOS serial calls against a pseudo-terminal instead of a real port. SetUp passes the
 * device name in ZK_COM2, and port number 1 then talks to it; the tests exchange bytes over
 * master_ and read the line settings back through slave_. Calls answer with status flags in the
 * high byte and, for send and receive, the character in the low byte.
 */
#include "platform/bios/bios.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// COM2 is the far end of a pseudo-terminal whose near end the test holds.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        termios tio{};
        tcgetattr(master_, &tio);
        // Raw mode switches off echo, line buffering and the translation of \r and \n; otherwise
        // "OK\r\n" would not arrive byte for byte.
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
        setenv("ZK_COM2", name, 1);
        unsetenv("ZK_COM4");
    }
    void TearDown() override {
        // The ports are closed before their device goes away, so that the next test starts with
        // its own pseudo-terminal.
        BiosSerialClose(1);
        BiosSerialClose(3);
        unsetenv("ZK_COM2");
        close(slave_);
        close(master_);
    }
    // Collects at least count bytes. Each wait is limited to a second, so missing output gives a
    // short string and not a hang; one read may also bring more than was asked for.
    std::string ReadMaster(std::size_t count) {
        std::string out;
        while (out.size() < count) {
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, 1000) <= 0) break;
            char buf[64];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // TearDown runs even when openpty fails; close on -1 then just returns an error.
    int master_ = -1, slave_ = -1;
};

TEST_F(SerialTest, SendsAndReceivesThroughTheHostDevice) {
    std::uint16_t init = BiosSerialInit(1, 0xE3);  // 9600 baud, no parity, 1 stop bit, 8 bits
    // The shift binds tighter than &, so the flag is tested in the high byte.
    EXPECT_EQ(init >> 8 & SerialTimeOut, 0);
    EXPECT_EQ(BiosSerialStatus(1) >> 8 & SerialDataReady, 0) << "nothing has arrived yet";

    for (char c : std::string("ATDT555\r")) {
        std::uint16_t r = BiosSerialSend(1, static_cast<std::uint8_t>(c));
        EXPECT_EQ(r >> 8 & SerialTimeOut, 0);
        EXPECT_EQ(r & 0xFF, static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(ReadMaster(8), "ATDT555\r");

    ASSERT_EQ(write(master_, "OK\r\n", 4), 4);
    std::string got;
    // The bytes may take a moment to cross. Four tries go to the receives, which leaves up to 96
    // sleeps of 10 ms, nearly a second.
    for (int tries = 0; tries < 100 && got.size() < 4; ++tries) {
        if (BiosSerialStatus(1) >> 8 & SerialDataReady) {
            std::uint16_t r = BiosSerialReceive(1);
            ASSERT_EQ(r >> 8 & SerialTimeOut, 0);
            got += static_cast<char>(r & 0xFF);
        } else {
            usleep(10000);
        }
    }
    EXPECT_EQ(got, "OK\r\n") << "a status check that saw a character keeps it for the receive";
    EXPECT_EQ(BiosSerialStatus(1) >> 8 & SerialDataReady, 0);

    // The parameter byte reaches the terminal: 1200 baud, even parity, 2 stop bits, 7 bits. (A
    // pseudo-terminal keeps 8 bits without parity whatever it is told, so only speed and stop
    // bits can be seen here.)
    BiosSerialInit(1, 0x9E);
    termios tio{};
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B1200));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    // Going back from 2 stop bits to 1 shows that CSTOPB is also cleared, not only set.
    BiosSerialInit(1, 0x43);  // 300 baud, 1 stop bit
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B300));
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
}

TEST_F(SerialTest, APortWithoutDeviceTimesOut) {
    // Ports count from 0, so 3 is COM4, whose variable SetUp removed.
    EXPECT_TRUE(BiosSerialInit(3, 0xE3) >> 8 & SerialTimeOut);
    EXPECT_TRUE(BiosSerialSend(3, 'A') >> 8 & SerialTimeOut);
    EXPECT_EQ(BiosSerialStatus(3) >> 8 & SerialDataReady, 0);
    EXPECT_TRUE(BiosSerialReceive(3) >> 8 & SerialTimeOut);
    EXPECT_TRUE(BiosSerialStatus(7) >> 8 & SerialTimeOut) << "ports beyond COM4 do not exist";
}

}  // namespace
