/*
 * Catches SIGINT with a handler that only sets one process-wide flag, which a new note does not
 * clear.
 */
#include "platform/common/host_signals.h"

#include <csignal>

#include <signal.h>

namespace {

volatile std::sig_atomic_t Noted = 0;

void Note(int) { Noted = 1; }

}  // namespace

struct HostInterruptNote::Saved {
    struct sigaction Old {};
};

HostInterruptNote::HostInterruptNote() : saved_(std::make_unique<Saved>()) {
    struct sigaction note {};
    note.sa_handler = Note;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    sigaction(SIGINT, &note, &saved_->Old);
}

// Nested notes must end in reverse order, since each puts back the action it found.
HostInterruptNote::~HostInterruptNote() { sigaction(SIGINT, &saved_->Old, nullptr); }

bool HostInterruptNoted() { return Noted != 0; }

void SetHostInterruptNoted(bool noted) { Noted = noted ? 1 : 0; }

// SIGINT is 2, so 130 matches, even when a program exits with 130 by itself.
bool HostResultIsInterrupt(int result) { return result == 128 + SIGINT; }
