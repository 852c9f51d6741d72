// Ctrl+C (SIGINT) for a program that asks about it rather than ending at once: while a
// HostInterruptNote lives, an interrupt only notes that it came, reads and writes under way go on
// (a write broken off would lose its text), a wait for input ends (WaitForHostInput says
// Interrupted), and the program asks HostInterruptNoted between its steps. When the note ends,
// the handling that was there before it comes back.
//
// Ignoring the interrupts while a child runs is RunHostProcess's (HostRun::IgnoreInterrupts);
// holding the signals that end a program over a few steps is HoldHostTermination's.
#pragma once

#include <memory>

class HostInterruptNote {
public:
    HostInterruptNote();
    ~HostInterruptNote();
    HostInterruptNote(const HostInterruptNote&) = delete;
    HostInterruptNote& operator=(const HostInterruptNote&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Whether an interrupt came since the mark was last cleared.
bool HostInterruptNoted();
void SetHostInterruptNoted(bool noted);

// True for a program's result (as RunHostProcess gives it) that says it was ended by an interrupt.
bool HostResultIsInterrupt(int result);
