#include "platform/common/host_instance.h"

#include "platform/common/host_files.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <fstream>
#include <string>

namespace {

class MenuLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zk_test::MakeTempDir("zk-lock-");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/ZK.LCK";
    }
    void TearDown() override { RemoveHostTree(dir_); }
    std::string dir_, path_;
};

TEST_F(MenuLockTest, TheFirstClaimHoldsASecondFindsItsHolderAndAReleaseFreesIt) {
    MenuLock first, second;
    int holder = -1;
    ASSERT_EQ(ClaimMenuLock(path_, first, holder), MenuClaim::Claimed);
    // A second claim from another process (locks of one process on two descriptors conflict too).
    pid_t child = fork();
    if (child == 0) {
        MenuLock l;
        int h = 0;
        _exit(ClaimMenuLock(path_, l, h) == MenuClaim::Running && h == static_cast<int>(getppid()) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second claim did not find the first holder";
    EXPECT_EQ(ClaimMenuLock(path_, second, holder), MenuClaim::Running);
    EXPECT_EQ(holder, static_cast<int>(getpid()));
    ReleaseMenuLock(first);
    EXPECT_EQ(ClaimMenuLock(path_, second, holder), MenuClaim::Claimed);
    ReleaseMenuLock(second);
}

TEST_F(MenuLockTest, ALockLeftByAProcessThatDiedOrByAnyoneElseDoesNotBlock) {
    // What a crashed holder leaves: the file with its number, and no lock.
    pid_t child = fork();
    if (child == 0) {
        MenuLock l;
        int h = 0;
        ClaimMenuLock(path_, l, h);
        _exit(0);  // no release
    }
    waitpid(child, nullptr, 0);
    MenuLock lock;
    int holder = 0;
    EXPECT_EQ(ClaimMenuLock(path_, lock, holder), MenuClaim::Claimed);
    ReleaseMenuLock(lock);
    std::ofstream(path_) << "not a number\n";
    EXPECT_EQ(ClaimMenuLock(path_, lock, holder), MenuClaim::Claimed);
    std::string text;
    ReadWholeHostFile(path_, text, 100);
    EXPECT_EQ(text, std::to_string(getpid()) + "\n");
    ReleaseMenuLock(lock);
    EXPECT_EQ(ClaimMenuLock(dir_ + "/no/such/ZK.LCK", lock, holder), MenuClaim::Failed);
}

}  // namespace

namespace {

// Only a process of this same program is sent a raise request: a number in the lock file that
// names any other process (or none) is not trusted.
TEST(RaiseRequest, GoesOnlyToAProcessOfTheSameProgram) {
    // The pipe closes when the child has become the other program (its end closes on exec).
    int execed[2];
    ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);
    pid_t sleeper = fork();
    if (sleeper == 0) {
        close(execed[0]);
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(sleeper, 0);
    close(execed[1]);
    char byte;
    while (read(execed[0], &byte, 1) > 0) {}
    close(execed[0]);
    EXPECT_FALSE(SendRaiseRequest(static_cast<int>(sleeper)));
    kill(sleeper, SIGTERM);
    int status = 0;
    waitpid(sleeper, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the request reached another program";
    EXPECT_FALSE(SendRaiseRequest(0));
    EXPECT_FALSE(SendRaiseRequest(static_cast<int>(getpid())));

    // A copy of this program that waits for the request gets it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t same = fork();
    if (same == 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR1);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        close(ready[0]);
        (void)!write(ready[1], "x", 1);
        int sig = 0;
        sigwait(&set, &sig);
        _exit(sig == SIGUSR1 ? 0 : 1);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_TRUE(SendRaiseRequest(static_cast<int>(same)));
    waitpid(same, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
