// The terminal a program of the command line talks to: whether standard input and output are
// one, its modes for reading single keys or a line that is not shown, and waiting for input.
// The start batch's PAUSE and its "Terminate batch job" question read keys through it, zkzip its
// password and its questions.
//
// A mode set through HostTerminalScope is put back as it was when the scope ends, on every path
// out of it; where standard input is no terminal nothing is changed and reading goes on as it is.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

bool HostInputIsTerminal();   // standard input
bool HostOutputIsTerminal();  // standard output
// True when standard input is a terminal or this process has a controlling terminal it can open
// (a terminal window's program whose input was taken elsewhere still has one).
bool HostHasTerminal();

enum class HostTerminalMode {
    Keys,         // each key as it is typed, without waiting for Enter, and not shown
    HiddenLines,  // lines edited as usual but not shown; what was typed ahead is dropped first
};

// The terminal on standard input in a mode for as long as the scope lives.
class HostTerminalScope {
public:
    explicit HostTerminalScope(HostTerminalMode mode);
    ~HostTerminalScope();
    HostTerminalScope(const HostTerminalScope&) = delete;
    HostTerminalScope& operator=(const HostTerminalScope&) = delete;
    // False when standard input is no terminal or its mode could not be changed.
    bool Changed() const { return saved_ != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

enum class HostInputWait {
    Ready,        // standard input has something to read (or its end)
    TimedOut,     // nothing came within the time
    Interrupted,  // a signal came while it waited
    Failed,
};
HostInputWait WaitForHostInput(int timeoutMs);

// One byte of standard input, read past any buffering; false at its end or when reading fails.
bool ReadHostInputByte(char& c);

// Shows the prompt on standard output and reads one line from standard input without showing
// it as it is typed (on a terminal; from elsewhere the line is read as it comes), then ends the
// shown line. The line ending is taken off; of a longer line the first `limit` bytes are kept and
// the rest is read and dropped, so that it is not taken for the answer to a later question. The
// bytes read are wiped from the buffers used. False at the end of input.
bool ReadHostHiddenLine(const std::string& prompt, std::string& line, std::size_t limit);
