#include "platform/common/host_instance.h"

#include "platform/common/host_files.h"
#include "test_scratch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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
