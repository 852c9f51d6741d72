#include "platform/common/host_signals.h"

#include "platform/common/host_process.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

void Elsewhere(int) {}

// An interrupt under a note only marks it, and whatever handled SIGINT before (the host's default,
// ignoring it, a handler of the program's own) handles it again once the note has ended.
TEST(HostSignalsTest, ANoteMarksTheInterruptAndPutsTheEarlierHandlingBack) {
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &saved), 0);
    for (void (*before)(int) : {SIG_DFL, SIG_IGN, Elsewhere}) {
        struct sigaction set {};
        set.sa_handler = before;
        sigemptyset(&set.sa_mask);
        ASSERT_EQ(sigaction(SIGINT, &set, nullptr), 0);
        SetHostInterruptNoted(false);
        {
            HostInterruptNote note;
            EXPECT_FALSE(HostInterruptNoted());
            raise(SIGINT);  // would end the test under SIG_DFL without the note
            EXPECT_TRUE(HostInterruptNoted());
        }
        struct sigaction now {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before);
        SetHostInterruptNoted(false);
        EXPECT_FALSE(HostInterruptNoted());
    }
    sigaction(SIGINT, &saved, nullptr);
}

TEST(HostSignalsTest, AProgramEndedByAnInterruptIsToldFromOneThatEndedOtherwise) {
    const struct {
        const char* command;
        bool interrupt;
    } cases[] = {
        {"kill -INT $$", true},
        {"kill -TERM $$", false},
        {"exit 2", false},  // the signal's number as an exit code
        {"exit 0", false},
    };
    for (const auto& c : cases) {
        HostRun run = HostShellRun(c.command, "");
        run.StdinFromNull = true;
        EXPECT_EQ(HostResultIsInterrupt(RunHostProcess(run)), c.interrupt) << c.command;
    }
}

}  // namespace
