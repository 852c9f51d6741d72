// The main of every test executable. Before any test it makes the process hermetic:
// - a fresh scratch folder (under the TMPDIR it was started with) holds HOME, the XDG folders,
//   TMPDIR and tmux's socket folder, and is the current directory, so that neither the tests
//   nor the programs they start write into the user's home, the build tree or the shared /tmp;
// - standard input is /dev/null and the process gives up its controlling terminal, so that no
//   child reads the terminal the suite was started from (a test that needs a terminal makes
//   its own pseudo-terminal);
// - the menu's own environment variables of the user's session are dropped.
// The folder is removed at the end, unless ZK_TEST_KEEP (or ZK_E2E_KEEP) is set: then its name is
// printed. Under CI=true a skipped test fails, unless it skipped for good (test_scratch.h).
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "test main: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

void MakeDir(const std::string& path, mode_t mode = 0755) {
    if (mkdir(path.c_str(), mode) != 0) Fail("cannot make " + path);
}

void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// Drops ZK, ZK_DRIVES, ZK_SCREENSHOT, ZK_COMn and the like that the user's session may have set;
// ZK_VIDEO comes from CTest, and the switches of the tests themselves (kept scratch folders,
// where screenshots go) stay.
void DropMenuEnvironment() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "ZK" || name.rfind("ZK_", 0) == 0) names.push_back(name);
    }
    for (const std::string& name : names) {
        if (name == "ZK_VIDEO" || name == "ZK_E2E_KEEP" || name == "ZK_TEST_KEEP" || name == "ZK_TEST_SHOTS") continue;
        unsetenv(name.c_str());
    }
}

// Standard input from /dev/null, and no controlling terminal: a program that opens /dev/tty
// (an interactive shell does) then gets ENXIO instead of the user's terminal. A session leader
// cannot give up its terminal without hanging up its session, so it keeps it; a test process
// started by CTest or from a shell never is one.
void LeaveTheTerminal() {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0) Fail("cannot open /dev/null");
    if (dup2(null, STDIN_FILENO) < 0) Fail("cannot redirect standard input");
    if (null != STDIN_FILENO) close(null);
    if (getsid(0) == getpid()) return;
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty >= 0) {
        ioctl(tty, TIOCNOTTY);
        close(tty);
    }
}

std::string MakeScratch() {
    std::string root = zk_test::MakeTempDir("zk-test-");
    if (root.empty()) Fail("cannot make a scratch folder in " + zk_test::TempRoot());
    MakeDir(root + "/home");
    MakeDir(root + "/config");
    MakeDir(root + "/data");
    MakeDir(root + "/data-dirs");
    MakeDir(root + "/config-dirs");
    MakeDir(root + "/cache");
    MakeDir(root + "/state");
    MakeDir(root + "/runtime", 0700);
    MakeDir(root + "/tmp");
    MakeDir(root + "/work");
    Set("HOME", root + "/home");
    Set("XDG_CONFIG_HOME", root + "/config");
    Set("XDG_DATA_HOME", root + "/data");
    // The machine's own desktop files, icon themes and settings stay out of the tests as well;
    // only its MIME database is seen (picture readers tell formats by it).
    if (access("/usr/share/mime", F_OK) == 0 && symlink("/usr/share/mime", (root + "/data-dirs/mime").c_str()) != 0)
        Fail("cannot link the MIME database into " + root + "/data-dirs");
    Set("XDG_DATA_DIRS", root + "/data-dirs");
    Set("XDG_CONFIG_DIRS", root + "/config-dirs");
    Set("XDG_CACHE_HOME", root + "/cache");
    Set("XDG_STATE_HOME", root + "/state");
    Set("XDG_RUNTIME_DIR", root + "/runtime");
    Set("TMPDIR", root + "/tmp");
    Set("TMUX_TMPDIR", root + "/tmp");
    unsetenv("TMUX");
    unsetenv("TMUX_PANE");
    unsetenv("HISTFILE");
    if (chdir((root + "/work").c_str()) != 0) Fail("cannot change to " + root + "/work");
    return root;
}

// A skip on a person's machine says what is missing there; under CI, where everything is
// installed and built, the same skip would let a test go quiet, so it fails instead.
class SkipsFailUnderCi : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { zk_test::SkippedForGood() = false; }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult& result = *info.result();
        if (!result.Skipped() || zk_test::SkippedForGood()) return;
        std::string why;
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).skipped()) why = result.GetTestPartResult(i).message();
        ADD_FAILURE() << "skipped under CI=true, where nothing may be missing: " << why;
    }
};

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    DropMenuEnvironment();
    LeaveTheTerminal();
    const std::string scratch = MakeScratch();
    ::testing::InitGoogleTest(&argc, argv);
    if (UnderCi()) ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFailUnderCi);
    const int result = RUN_ALL_TESTS();
    if (chdir("/") != 0) return result;
    if (std::getenv("ZK_TEST_KEEP") != nullptr || std::getenv("ZK_E2E_KEEP") != nullptr) {
        std::fprintf(stderr, "test main: scratch folder kept: %s\n", scratch.c_str());
    } else {
        // Folders a test made read-only are opened up first, so that they can be emptied.
        std::error_code ec;
        fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(scratch, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        ec.clear();
        fs::remove_all(scratch, ec);
        if (ec) std::fprintf(stderr, "test main: cannot remove %s: %s\n", scratch.c_str(), ec.message().c_str());
    }
    return result;
}
