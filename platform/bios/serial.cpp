// The BIOS serial services over host devices: COM1..COM4 are the files named by ZK_COM1..ZK_COM4.
#include "platform/bios/bios.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int PortCount = 4;
// How long the BIOS waits for the port before it reports a time-out.
constexpr int TimeOutMs = 1000;

struct SerialPort {
    int Fd = -1;
    bool HasPeek = false;  // a character already read by a status check
    std::uint8_t Peek = 0;
};

SerialPort Ports[PortCount];

bool ValidPort(int port) { return port >= 0 && port < PortCount; }

speed_t BaudOf(std::uint8_t parameters) {
    static const speed_t rates[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
    return rates[parameters >> 5 & 7];
}

// Puts a terminal into raw mode with the line settings of an INT 14h parameter byte.
void ConfigureTerminal(int fd, std::uint8_t parameters) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return;
    cfmakeraw(&tio);
    cfsetispeed(&tio, BaudOf(parameters));
    cfsetospeed(&tio, BaudOf(parameters));
    // No hardware flow control: the BIOS services never wait for CTS, and a line left with it
    // on would hold every character until the BIOS time-out.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[parameters & 3] | CLOCAL | CREAD;
    if (parameters & 0x04) tio.c_cflag |= CSTOPB;
    switch (parameters >> 3 & 3) {
        case 1: tio.c_cflag |= PARENB | PARODD; break;
        case 3: tio.c_cflag |= PARENB; break;
        default: break;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
}

std::uint8_t LineStatus(SerialPort& p) {
    if (p.Fd < 0) return SerialTimeOut;
    std::uint8_t status = SerialHoldingEmpty | SerialTransmitterEmpty;
    if (p.HasPeek) return status | SerialDataReady;
    pollfd pfd{p.Fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN)) {
        std::uint8_t c = 0;
        if (read(p.Fd, &c, 1) == 1) {
            p.HasPeek = true;
            p.Peek = c;
            status |= SerialDataReady;
        }
    }
    return status;
}

// Carrier detect, data set ready and clear to send: a device that is there is taken as ready.
std::uint8_t ModemStatus(const SerialPort& p) { return p.Fd >= 0 ? 0xB0 : 0x00; }

std::uint16_t Word(std::uint8_t high, std::uint8_t low) { return static_cast<std::uint16_t>(high << 8 | low); }

}  // namespace

std::uint16_t BiosSerialInit(int port, std::uint8_t parameters) {
    if (!ValidPort(port)) return Word(SerialTimeOut, 0);
    SerialPort& p = Ports[port];
    if (p.Fd < 0) {
        std::string name = "ZK_COM" + std::to_string(port + 1);
        const char* path = std::getenv(name.c_str());
        if (path && *path) p.Fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (p.Fd >= 0 && isatty(p.Fd)) ConfigureTerminal(p.Fd, parameters);
    return Word(LineStatus(p), ModemStatus(p));
}

std::uint16_t BiosSerialSend(int port, std::uint8_t character) {
    if (!ValidPort(port) || Ports[port].Fd < 0) return Word(SerialTimeOut, character);
    SerialPort& p = Ports[port];
    for (;;) {
        ssize_t n = write(p.Fd, &character, 1);
        if (n == 1) return Word(SerialHoldingEmpty | SerialTransmitterEmpty, character);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Word(SerialTimeOut, character);
        pollfd pfd{p.Fd, POLLOUT, 0};
        if (poll(&pfd, 1, TimeOutMs) <= 0) return Word(SerialTimeOut, character);
    }
}

std::uint16_t BiosSerialReceive(int port) {
    if (!ValidPort(port) || Ports[port].Fd < 0) return Word(SerialTimeOut, 0);
    SerialPort& p = Ports[port];
    if (!(LineStatus(p) & SerialDataReady)) {
        pollfd pfd{p.Fd, POLLIN, 0};
        if (poll(&pfd, 1, TimeOutMs) <= 0 || !(LineStatus(p) & SerialDataReady)) return Word(SerialTimeOut, 0);
    }
    p.HasPeek = false;
    return Word(SerialHoldingEmpty | SerialTransmitterEmpty, p.Peek);
}

std::uint16_t BiosSerialStatus(int port) {
    if (!ValidPort(port)) return Word(SerialTimeOut, 0);
    return Word(LineStatus(Ports[port]), ModemStatus(Ports[port]));
}

void BiosSerialClose(int port) {
    if (!ValidPort(port) || Ports[port].Fd < 0) return;
    close(Ports[port].Fd);
    Ports[port] = SerialPort();
}
