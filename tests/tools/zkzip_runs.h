// Running the zkzip program from a test: once with its output and messages caught, or on a
// pseudo-terminal of the test's own (never the user's) whose output is read as it comes.
#pragma once

#include "tests/support/archive_test_support.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int Exit = -1;
    std::string Out, Err;
};

// "zkzip ARGS" through the shell; its standard input is /dev/null unless ARGS redirect it.
inline ToolRun RunTool(const std::string& args) {
    ToolRun r;
    const std::string errFile = std::filesystem::temp_directory_path() / ("zkzip-err-" + std::to_string(getpid()));
    // Never the terminal of whoever runs the tests: zkzip would ask there.
    const std::string in = args.find('<') == std::string::npos ? " </dev/null" : "";
    const std::string cmd = std::string(ZK_BIN_DIR) + "/zkzip " + args + in + " 2>" + errFile;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
        const int st = pclose(p);
        r.Exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    Bytes err;
    ReadHostFile(errFile, err);
    r.Err.assign(err.begin(), err.end());
    std::filesystem::remove(errFile);
    return r;
}

// "zkzip ARGS..." on a pseudo-terminal: what it writes gathers in Seen as WaitFor reads it, and
// what is written to Master is what it reads.
struct ZkzipOnATerminal {
    int Master = -1;
    pid_t Pid = -1;
    std::string Seen;
    explicit ZkzipOnATerminal(const std::vector<std::string>& args) {
        Pid = forkpty(&Master, nullptr, nullptr, nullptr);
        if (Pid == 0) {
            const std::string tool = std::string(ZK_BIN_DIR) + "/zkzip";
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ZkzipOnATerminal() {
        if (Master >= 0) close(Master);
    }
    ZkzipOnATerminal(const ZkzipOnATerminal&) = delete;
    ZkzipOnATerminal& operator=(const ZkzipOnATerminal&) = delete;
    // Reads until the text has come (or for about twenty seconds); whether it came.
    bool WaitFor(const std::string& text) {
        for (int tries = 0; tries < 1000 && Seen.find(text) == std::string::npos; ++tries) {
            pollfd p{Master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[512];
                const ssize_t n = read(Master, buf, sizeof buf);
                if (n <= 0) break;
                Seen.append(buf, static_cast<std::size_t>(n));
            }
        }
        return Seen.find(text) != std::string::npos;
    }
    bool Type(const std::string& text) {
        return write(Master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
};
