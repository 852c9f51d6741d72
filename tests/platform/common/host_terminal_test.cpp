// The terminal routines in a child process each: its input a pipe, or a pseudo-terminal of the
// test's own (never the terminal of whoever runs the tests).
#include "platform/common/host_signals.h"
#include "platform/common/host_terminal.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything a descriptor gives until its end (or about ten seconds have passed).
std::string ReadAll(int fd) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Reads what a pseudo-terminal shows onto seen until the text is there (or for about ten seconds).
bool WaitForText(int master, std::string& seen, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[512];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen.find(text) != std::string::npos;
}

// The child's report after reading a hidden line: the line, the next line left on its input,
// and whether the read said there was a line.
void ReportHiddenLine(std::size_t limit) {
    std::string line;
    const bool got = ReadHostHiddenLine("key: ", line, limit);
    char next[64] = "";
    if (!std::fgets(next, sizeof next, stdin)) std::strcpy(next, "(end)\n");
    std::printf("%s [%s] %s", got ? "got" : "none", line.c_str(), next);
    std::fflush(stdout);
}

TEST(HostTerminalTest, AHiddenLineFromAPipeIsReadAsItComes) {
    const std::string longLine(300, 'a');
    const std::string wide(600, 'w');  // longer than one read of the line
    const struct {
        std::string input;
        std::size_t limit;
        std::string report;  // after the prompt and the end of its line
    } cases[] = {
        {"s3cret\nnext\n", 255, "got [s3cret] next\n"},
        {"s3cret\r\nnext\n", 255, "got [s3cret] next\n"},  // a DOS line ending
        {"last line", 255, "got [last line] (end)\n"},
        {"\nnext\n", 255, "got [] next\n"},
        {"", 255, "none [] (end)\n"},
        // Past the limit: the rest of the line is dropped, not left for the next question.
        {longLine + "\nnext\n", 255, "got [" + longLine.substr(0, 255) + "] next\n"},
        {wide + "\nnext\n", 1000, "got [" + wide + "] next\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            ReportHiddenLine(c.limit);
            _exit(0);
        }
        close(in[0]);
        close(out[1]);
        ASSERT_EQ(write(in[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        close(in[1]);
        EXPECT_EQ(ReadAll(out[0]), "key: \n" + c.report);
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
}

// On a terminal what is typed is not shown, in either mode, and the terminal's modes are as
// before once the scope or the read has ended. Keys come one at a time, without Enter.
TEST(HostTerminalTest, OnATerminalNothingTypedIsShownAndTheModesComeBack) {
    enum What { HiddenLine, Key };
    const struct {
        What what;
        const char* typed;
        const char* report;
        const char* between;  // what the terminal shows between the question and the report
    } cases[] = {
        {HiddenLine, "s3cret\n", "[s3cret]", "\r\n\r\n"},  // the read ends the shown line
        {Key, "k", "[k]", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        int master = -1;
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            termios before{}, after{};
            tcgetattr(STDIN_FILENO, &before);
            std::string got = "(none)";
            if (c.what == HiddenLine) {
                std::string line;
                if (ReadHostHiddenLine("password: ", line, 255)) got = "[" + line + "]";
            } else {
                HostTerminalScope keys(HostTerminalMode::Keys);
                std::printf("%s", keys.Changed() ? "press: " : "unchanged ");
                std::fflush(stdout);
                char k = 0;
                if (WaitForHostInput(10000) == HostInputWait::Ready && ReadHostInputByte(k))
                    got = "[" + std::string(1, k) + "]";
            }
            tcgetattr(STDIN_FILENO, &after);
            const bool same = before.c_lflag == after.c_lflag && before.c_cc[VMIN] == after.c_cc[VMIN];
            std::printf("\nread %s modes %s\n", got.c_str(), same ? "back" : "changed");
            std::fflush(stdout);
            _exit(0);
        }
        std::string seen;
        auto waitFor = [&](const std::string& text) { return WaitForText(master, seen, text); };
        ASSERT_TRUE(waitFor(c.what == HiddenLine ? "password: " : "press: ")) << seen;
        const std::size_t asked = seen.size();
        ASSERT_EQ(write(master, c.typed, std::strlen(c.typed)), static_cast<ssize_t>(std::strlen(c.typed)));
        EXPECT_TRUE(waitFor(std::string("read ") + c.report + " modes back")) << seen;
        EXPECT_EQ(seen.substr(asked, seen.find("read ") - asked), c.between) << seen;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);
    }
}

// Ctrl+C on the terminal while a key is awaited under an interrupt note: the wait ends, the
// process goes on and knows of it; once the note has ended, the handling before it is back.
TEST(HostTerminalTest, CtrlCWhileAKeyIsAwaitedEndsTheWaitAndIsNoted) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGINT, SIG_IGN);
        HostInputWait wait = HostInputWait::TimedOut;
        {
            HostInterruptNote note;
            HostTerminalScope keys(HostTerminalMode::Keys);
            std::printf("waiting\n");
            std::fflush(stdout);
            for (int i = 0; i < 100 && wait == HostInputWait::TimedOut; ++i) wait = WaitForHostInput(100);
        }
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        std::printf("wait %s noted %d back %d\n", wait == HostInputWait::Interrupted ? "interrupted" : "other",
                    HostInterruptNoted() ? 1 : 0, now.sa_handler == SIG_IGN ? 1 : 0);
        std::fflush(stdout);
        _exit(0);
    }
    std::string seen;
    auto waitFor = [&](const std::string& text) { return WaitForText(master, seen, text); };
    ASSERT_TRUE(waitFor("waiting")) << seen;
    const char ctrlC = '\x03';
    ASSERT_EQ(write(master, &ctrlC, 1), 1);
    EXPECT_TRUE(waitFor("wait interrupted noted 1 back 1")) << seen;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the interrupt";
    close(master);
}

}  // namespace
