/*
 * Starts real shell commands and programs through the host process functions and checks results,
 * arguments, detaching and stopping. Each test works in its own temporary folder, and files there
 * serve as signals between test and child: the test makes "go" to let a child continue, and the
 * child makes "done" or "trapped" to show how far it has come. Waits for a child are loops with an
 * upper limit, so a fault shows as a failed check and not as a hang.
 */
#include "platform/common/host_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR are treated alike, and both fall back to /tmp.
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-process-XXXXXX";
        // The call writes the final name over the X's in the string itself, so the name is copied
        // to the member only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot break the test
        // run.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A file that does not exist reads as empty, which lets the tests poll for a file before it
    // has been made.
    static std::string ReadHost(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_;
};

TEST_F(HostProcessTest, ResultsAreReportedAsTheShellReportsThem) {
    // A child ended by a signal counts as 128 plus the signal's number, so KILL gives 137; a
    // command that cannot be found gives 127.
    struct {
        const char* command;
        int result;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -KILL $$", 128 + 9},
        {"exec /nonexistent/program", 127},
    };
    for (const auto& c : cases) EXPECT_EQ(RunHostProcess(HostShellRun(c.command, dir_)), c.result) << c.command;

    HostRun missing;
    missing.Argv = {"/nonexistent/program"};
    EXPECT_EQ(RunHostProcess(missing), 127) << "a program that cannot be started";
    EXPECT_EQ(RunHostProcess(HostRun()), 127) << "no program at all";
    EXPECT_EQ(RunHostProcess(HostShellRun("exit 0", dir_ + "/no-such-directory")), 127)
        << "a working directory that cannot be entered";
}

TEST_F(HostProcessTest, ArgumentsDirectoryAndInputReachTheChild) {
    HostRun run;
    // Arguments are passed as they stand: no shell sees them.
    run.Argv = {"/bin/sh", "-c", "pwd > out; printf '%s|' \"$@\" >> out; cat >> out", "sh", "a b", "$HOME;x"};
    run.Directory = dir_;
    // The cat in the script reads its input to the end. From the null device that end comes at
    // once, so nothing follows the last bar.
    run.StdinFromNull = true;
    ASSERT_EQ(RunHostProcess(run), 0);
    // The "sh" after the script becomes $0, so only the two arguments behind it are printed. The
    // dollar sign and the semicolon come through unchanged.
    EXPECT_EQ(ReadHost(dir_ + "/out"), fs::canonical(dir_).string() + "\na b|$HOME;x|");
}

TEST_F(HostProcessTest, ADetachedRunIsNotWaitedForAndOutlivesItsParent) {
    // The program waits for a file that is only made once the run has returned (for a while at
    // the most, so that a run that waited would fail rather than hang).
    HostRun run = HostShellRun(
        "i=0; while [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
        "[ -e go ] && echo $PPID > done",
        dir_);
    run.Detached = true;
    // For a detached run 0 means that it was started; the program itself is still waiting for its
    // file.
    ASSERT_EQ(RunHostProcess(run), 0);
    EXPECT_FALSE(fs::exists(dir_ + "/done")) << "the run returned before the program went on";
    std::ofstream(dir_ + "/go").close();
    // Waits up to 10 seconds for text and not merely for the file, since the shell makes the file
    // before echo writes to it.
    for (int i = 0; i < 200 && ReadHost(dir_ + "/done").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string parent = ReadHost(dir_ + "/done");
    ASSERT_FALSE(parent.empty()) << "the detached program ran on";
    EXPECT_NE(std::stoi(parent), getpid()) << "it is not our child";
}

TEST_F(HostProcessTest, AStartedProgramIsWatchedWhileItRunsAndStoppedOnRequest) {
    // One that ends: watched until it has, then its result as a shell reports it.
    int pid = StartHostProcess(HostShellRun("while [ ! -e go ]; do sleep 0.02; done; exit 4", dir_));
    ASSERT_GT(pid, 0);
    int result = -1;
    EXPECT_FALSE(HostProcessEnded(pid, result)) << "it waits for the file";
    std::ofstream(dir_ + "/go").close();
    // Once the program has ended, the call sets the pid to -1 and fills in the result, and the
    // loop stops without asking again.
    for (int i = 0; i < 500 && !HostProcessEnded(pid, result); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(result, 4);
    // One that would run for ever: stopped.
    pid = StartHostProcess(HostShellRun("exec sleep 600", dir_));
    ASSERT_GT(pid, 0);
    StopHostProcess(pid);
    EXPECT_EQ(pid, -1);
    // One that ignores the request to end: ended for good after the grace period.
    pid = StartHostProcess(HostShellRun("trap '' TERM; echo > trapped; while :; do sleep 0.05; done", dir_));
    ASSERT_GT(pid, 0);
    // The stop must wait until the trap is set, or the request would end the shell at once and the
    // grace period would go untested.
    for (int i = 0; i < 500 && !fs::exists(dir_ + "/trapped"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stopping overwrites pid with -1, and kill takes -1 to mean every process it may signal, so
    // the number is kept for the check.
    const int stubborn = pid;
    StopHostProcess(pid);
    EXPECT_EQ(pid, -1);
    // Signal 0 sends nothing and only asks whether the process exists. One that had ended but was
    // not yet waited for would still exist, so this shows that it was collected too.
    EXPECT_NE(kill(stubborn, 0), 0) << "still running after it was stopped";
    EXPECT_EQ(StartHostProcess(HostRun()), -1) << "no program at all";
}

TEST(HostProgram, PathIsThisProgramsFile) {
    std::string path = HostProgramPath();
    ASSERT_FALSE(path.empty());
    // Tied to the name of the test program; a program built under another name fails here.
    EXPECT_EQ(fs::path(path).filename(), "test_platform_common");
    EXPECT_TRUE(fs::is_regular_file(path));
}

}  // namespace
