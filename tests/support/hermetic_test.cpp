// What the shared test main promises every test process: no terminal, and HOME, the XDG folders,
// TMPDIR and the current directory in a scratch folder of its own. The suite is also run with a
// terminal as standard input (tools/on-a-terminal.sh in CI), where a lapse here shows.
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The exit status of a shell command run the way the tests run their programs.
int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(HermeticTests, NoChildReachesTheTerminal) {
    // Standard input is /dev/null, not a terminal and not what the suite was started with.
    EXPECT_FALSE(isatty(STDIN_FILENO));
    struct stat in {
    }, null{};
    ASSERT_EQ(fstat(STDIN_FILENO, &in), 0);
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_EQ(in.st_rdev, null.st_rdev);
    // No controlling terminal: neither this process nor a child (an interactive shell opens
    // /dev/tty for its job control) can open one, and a read of standard input ends at once.
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    EXPECT_LT(tty, 0) << "the test process still has a controlling terminal";
    if (tty >= 0) close(tty);
    EXPECT_NE(Shell("exec 2>/dev/null 3<>/dev/tty"), 0) << "a child can open the terminal";
    EXPECT_EQ(Shell("read -r line"), 1) << "a child's read of standard input did not end at once";
}

TEST(HermeticTests, HomeXdgTmpAndTheCurrentDirectoryAreOneScratchFolder) {
    const fs::path home = Env("HOME");
    ASSERT_FALSE(home.empty());
    const fs::path scratch = home.parent_path();
    EXPECT_EQ(fs::path(Env("TMPDIR")), scratch / "tmp");
    EXPECT_EQ(fs::path(Env("TMUX_TMPDIR")), scratch / "tmp");
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path dir = Env(name);
        EXPECT_EQ(dir.parent_path(), scratch) << name << "=" << dir;
        EXPECT_TRUE(fs::is_directory(dir)) << name << "=" << dir;
    }
    EXPECT_EQ(fs::current_path(), scratch / "work");
    // The folder is this process's own and was empty at its start.
    EXPECT_EQ(fs::path(zk_test::TempRoot()), scratch / "tmp");
    EXPECT_NE(scratch.filename().string().rfind("zk-test-", 0), std::string::npos) << scratch;
    EXPECT_TRUE(fs::is_empty(home)) << home;
    // A temporary folder of a test lands in it.
    const std::string made = zk_test::MakeTempDir("hermetic-");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::path(made).parent_path(), scratch / "tmp");
    // The menu's settings of the user's own session are not seen.
    EXPECT_EQ(std::getenv("ZK_DRIVES"), nullptr);
    EXPECT_EQ(std::getenv("ZK"), nullptr);
}
