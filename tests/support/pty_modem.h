// A stand-in modem for the serial port tests: a pseudo-terminal pair whose far end (the slave)
// is named by ZK_COMn, so that the BIOS serial port n opens it, while the test holds the near end
// (the master) and reads what the program sent or writes what the modem answers.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

class PtyModem {
public:
    // port: 1 for COM1 ... 4 for COM4.
    explicit PtyModem(int port) : variable_("ZK_COM" + std::to_string(port)) {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        // Raw on both sides, so that nothing is echoed or translated before the port opens.
        for (int fd : {master_, slave_}) {
            termios tio{};
            tcgetattr(fd, &tio);
            cfmakeraw(&tio);
            tcsetattr(fd, TCSANOW, &tio);
        }
        name_ = name;
        setenv(variable_.c_str(), name, 1);
    }
    ~PtyModem() {
        unsetenv(variable_.c_str());
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    bool Ready() const { return master_ >= 0 && !name_.empty(); }
    const std::string& DeviceName() const { return name_; }

    // What the program has sent: reads until count bytes came or nothing more came for waitMs.
    std::string Received(std::size_t count = 4096, int waitMs = 300) {
        std::string out;
        while (out.size() < count) {
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, waitMs) <= 0 || !(pfd.revents & POLLIN)) break;
            char buf[512];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // The modem's answer, to be read by the program.
    void Answer(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Waits until the far end holds at least count characters for the program (the pty passes
    // data on asynchronously). Characters the program has taken already do not count.
    bool AnswerArrived(std::size_t count, int waitMs = 1000) {
        for (int waited = 0; waited <= waitMs; waited += 5) {
            int waiting = 0;
            if (ioctl(slave_, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= count) return true;
            usleep(5000);
        }
        return false;
    }
    // The line settings of the far end, as the program set them.
    termios LineSettings() const {
        termios tio{};
        tcgetattr(slave_, &tio);
        return tio;
    }

private:
    std::string variable_, name_;
    int master_ = -1, slave_ = -1;
};
