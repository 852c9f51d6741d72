/*
 * Wraps the POSIX terminal calls on standard input. A scope object saves the termios settings,
 * applies a changed copy and restores the saved ones in its destructor. The hidden-line reader
 * holds such a scope while it prompts and reads through stdio, whereas the wait and single-byte
 * functions work on the descriptor itself and do not see bytes stdio has already buffered.
 */
#include "platform/common/host_terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

bool HostInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool HostOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool HostHasTerminal() {
    if (HostInputIsTerminal()) return true;
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    close(tty);
    return true;
}

struct HostTerminalScope::Saved {
    termios Modes{};
    int When = TCSANOW;  // how the change is made, and undone
};

HostTerminalScope::HostTerminalScope(HostTerminalMode mode) {
    auto saved = std::make_unique<Saved>();
    if (tcgetattr(STDIN_FILENO, &saved->Modes) != 0) return;
    termios changed = saved->Modes;
    if (mode == HostTerminalMode::Keys) {
        changed.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        // With ICANON off, these two make read() block until one byte is there, with no timer.
        changed.c_cc[VMIN] = 1;
        changed.c_cc[VTIME] = 0;
    } else {
        changed.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // What was typed before the question is no answer to it.
        saved->When = TCSAFLUSH;
    }
    if (tcsetattr(STDIN_FILENO, saved->When, &changed) != 0) return;
    // Stored only once the change has succeeded, so the destructor restores nothing after a
    // failure.
    saved_ = std::move(saved);
}

HostTerminalScope::~HostTerminalScope() {
    if (saved_) tcsetattr(STDIN_FILENO, saved_->When, &saved_->Modes);
}

HostInputWait WaitForHostInput(int timeoutMs) {
    // A negative timeout waits without limit; a hang-up also counts as ready, and the read then
    // reports the end.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready > 0) return HostInputWait::Ready;
    if (ready == 0) return HostInputWait::TimedOut;
    return errno == EINTR ? HostInputWait::Interrupted : HostInputWait::Failed;
}

bool ReadHostInputByte(char& c) { return read(STDIN_FILENO, &c, 1) == 1; }

bool ReadHostHiddenLine(const std::string& prompt, std::string& line, std::size_t limit) {
    line.clear();
    line.reserve(limit);  // never moved while it grows, so that no copy of it is left behind
    bool got = false;
    {
        // Entered before the prompt appears, so the flush cannot drop an answer typed in reply to
        // it.
        HostTerminalScope hidden(HostTerminalMode::HiddenLines);
        std::fputs(prompt.c_str(), stdout);
        std::fflush(stdout);
        char chunk[256];
        bool ended = false;
        bool cut = false;  // the line ended at a carriage return (a line of a DOS text) or the limit
        while (!ended && std::fgets(chunk, sizeof chunk, stdin)) {
            got = true;
            std::size_t n = std::strlen(chunk);
            if (n > 0 && chunk[n - 1] == '\n') {
                ended = true;
                --n;
            }
            // Keeps reading up to the newline without storing anything more.
            if (cut) continue;
            std::string_view part(chunk, n);
            const std::size_t cr = part.find('\r');
            if (cr != std::string_view::npos) {
                part = part.substr(0, cr);
                cut = true;
            }
            const std::size_t room = limit - line.size();
            // With limit 300, a first chunk of 255 bytes leaves room for 45, so a second full
            // chunk is cut to 45. An exact fit also sets cut.
            if (part.size() >= room) {
                part = part.substr(0, room);
                cut = true;
            }
            line.append(part);
        }
        std::memset(chunk, 0, sizeof chunk);
    }
    // The Enter that ended the line was not echoed, so the cursor is still on the prompt's row.
    std::fputs("\n", stdout);
    return got;
}
