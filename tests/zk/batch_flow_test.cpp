// How control passes between batches: a hand-over replaces the running batch, CALL nests and
// returns, IF decides on ERRORLEVEL, files and texts, and Ctrl+C asks whether to end the batch.
#include "platform/dos/dos_command.h"
#include "tests/zk/batch_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

namespace {
class BatchFlowTest : public BatchTest {};
}  // namespace

TEST_F(BatchFlowTest, HandingOverLoopsWithoutGrowingAndCallStillReturns) {
    MakeExecutable(root / "c" / "zk" / "counter");
    // The usual DOS loop (a batch naming itself) and two batches naming each other, far beyond
    // the depth at which handing over by recursion used to overflow the stack.
    WriteFile(root / "c" / "zk" / "LOOP.BAT", "@COUNTER\r\n@IF NOT EXIST C:\\ZK\\STOP.TXT LOOP\r\nECHO done\r\n");
    WriteFile(root / "c" / "zk" / "A.BAT", "ECHO a\r\nB\r\n");
    WriteFile(root / "c" / "zk" / "B.BAT", "COUNTER\r\nIF NOT EXIST C:\\ZK\\STOP.TXT A\r\nECHO done\r\n");
    struct Case {
        const char* batch;
        int rounds;
        std::size_t printedLines;
    } cases[] = {{"LOOP", 100000, 1}, {"A", 5000, 5001}};
    for (const Case& c : cases) {
        fs::remove(root / "c" / "zk" / "STOP.TXT");
        printed.clear();
        // COUNTER, a host program, leaves C:\ZK\STOP.TXT after the last round.
        int runs = 0;
        ctx.Host.RunHost = [&runs, this, &c](const std::string&, const std::string&) {
            if (++runs == c.rounds) std::ofstream(root / "c" / "zk" / "STOP.TXT") << "x";
            return 0;
        };
        ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
        EXPECT_EQ(RunBatchLines({c.batch, "ECHO not reached either"}, ctx), BatchOutcome::Finished);
        EXPECT_EQ(runs, c.rounds) << c.batch;
        EXPECT_EQ(printed.size(), c.printedLines) << c.batch;
        EXPECT_EQ(printed.back(), "done");  // the last round falls through to the end
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "not reached either"), 0);
        EXPECT_TRUE(ctx.State.HandOverTo.empty());
        EXPECT_EQ(ctx.State.CallDepth, 0);
    }
    // CALL returns after the called batch, also when that one handed over on its way.
    WriteFile(root / "c" / "zk" / "HOP.BAT", "LAST\r\nECHO skipped\r\n");
    WriteFile(root / "c" / "zk" / "LAST.BAT", "ECHO in last\r\n");
    printed.clear();
    RunBatchLines({"CALL HOP", "ECHO back", "COMMAND /C HOP", "ECHO back again"}, ctx);
    EXPECT_EQ(printed, (std::vector<std::string>{"in last", "back", "in last", "back again"}));
}

TEST_F(BatchFlowTest, CallNestsOnlyToABoundedDepth) {
    WriteFile(root / "c" / "zk" / "SELF.BAT", "CALL SELF\r\nECHO unwound\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    EXPECT_EQ(RunBatchLines({"CALL SELF", "ECHO after"}, ctx), BatchOutcome::Finished);
    ASSERT_EQ(ctx.State.Errors.size(), 1u);
    EXPECT_EQ(ctx.State.Errors[0], "Batch files nested too deeply: SELF.BAT");
    // Every level returns and goes on with its next line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "unwound"), MaxCallDepth);
    EXPECT_EQ(printed.back(), "after");
    EXPECT_EQ(ctx.State.CallDepth, 0);
}

TEST_F(BatchFlowTest, ALineBudgetEndsEvenABatchThatNeverEnds) {
    // A batch that hands over to itself, and one that runs it through the command processor:
    // both run exactly as many lines as the budget allows, then end as after Ctrl+C and "Y".
    WriteFile(root / "c" / "zk" / "SELF.BAT", "ECHO round\r\nSELF\r\n");
    WriteFile(root / "c" / "zk" / "OUTER.BAT", "COMMAND /C SELF\r\nECHO never\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    ctx.State.LineBudget = 10;
    EXPECT_EQ(RunBatchFile("C:\\ZK\\SELF.BAT", ctx), BatchOutcome::Finished);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "round"), 5);
    EXPECT_EQ(ctx.State.LineBudget, 0);
    printed.clear();
    BatchContext outer = ctx;
    outer.State.Terminating = false;
    outer.State.LineBudget = 7;
    EXPECT_EQ(RunBatchFile("C:\\ZK\\OUTER.BAT", outer), BatchOutcome::Finished);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "round"), 3);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "never"), 0) << "the budget is shared with the inner one";
}

TEST_F(BatchFlowTest, IfTestsErrorLevelFilesAndTexts) {
    MakeExecutable(root / "c" / "zk" / "three");
    WriteFile(root / "c" / "zk" / "DATA.TXT", "x");
    ctx.Host.RunHost = [](const std::string&, const std::string&) { return 3; };
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    RunBatchLines({"THREE", "IF ERRORLEVEL 3 ECHO ge3", "IF ERRORLEVEL 4 ECHO ge4", "IF NOT ERRORLEVEL 4 ECHO lt4",
                   "IF EXIST DATA.TXT ECHO data", "IF EXIST C:\\ZK\\*.TXT ECHO wild", "IF EXIST NONE.TXT ECHO none",
                   "IF NOT EXIST NONE.TXT ECHO no-none", "SET W=one", "IF %W%==one ECHO same",
                   "IF NOT %W% == two ECHO differ", "IF ERRORLEVEL x ECHO bad", "IF one=="},
                  ctx);
    EXPECT_EQ(printed, (std::vector<std::string>{"ge3", "lt4", "data", "wild", "no-none", "same", "differ",
                                                 "Syntax error", "Syntax error"}));
    EXPECT_EQ(ctx.State.ErrorLevel, 3);
    unsetenv("W");
}

TEST_F(BatchFlowTest, CommandWordsFollowTheDosOrderInEachDirectory) {
    const fs::path here = root / "c" / "games", tools = root / "c" / "tools";
    fs::create_directories(tools);
    ASSERT_EQ(DosChDir("C:\\GAMES"), DosOk);
    DosSetPath("C:\\TOOLS");
    MakeExecutable(tools / "play");  // a host program along PATH loses to anything here
    auto kindOf = [](const std::string& word) { return ResolveDosCommand(word); };
    EXPECT_EQ(kindOf("PLAY").HostPath, (tools / "play").string());
    MakeExecutable(here / "play");
    EXPECT_EQ(kindOf("PLAY").HostPath, (here / "play").string());
    WriteFile(here / "PLAY.BAT", "ECHO x\r\n");
    EXPECT_EQ(kindOf("play").Kind, DosCommandKind::Batch);
    WriteFile(here / "PLAY.EXE", "MZ\x90\x00rest");
    EXPECT_EQ(kindOf("play").Kind, DosCommandKind::DosProgram);
    EXPECT_EQ(kindOf("play").HostPath, (here / "PLAY.EXE").string());
    WriteFile(here / "play.com", "\xb4\x4c\xcd\x21");
    EXPECT_EQ(kindOf("Play").HostPath, (here / "play.com").string());
    // A named extension names that file only; an .EXE without the DOS header is a host program.
    EXPECT_EQ(kindOf("PLAY.BAT").Kind, DosCommandKind::Batch);
    WriteFile(tools / "ELF.EXE",
              "\x7f"
              "ELF");
    fs::permissions(tools / "ELF.EXE", fs::perms::owner_all);
    EXPECT_EQ(kindOf("ELF.EXE").Kind, DosCommandKind::HostProgram);
    EXPECT_EQ(kindOf("ELF").Kind, DosCommandKind::HostProgram);
    EXPECT_EQ(kindOf("C:\\GAMES\\PLAY").HostPath, (here / "play.com").string());
    EXPECT_EQ(kindOf("NOSUCH").Kind, DosCommandKind::None);
    EXPECT_TRUE(IsDosExecutable((here / "PLAY.EXE").string()));
    EXPECT_FALSE(IsDosExecutable((tools / "ELF.EXE").string()));
}

TEST_F(BatchFlowTest, CtrlCAsksAndEndsEveryRunningBatchOnYes) {
    MakeExecutable(root / "c" / "zk" / "counter");
    WriteFile(root / "c" / "zk" / "INNER.BAT", "COUNTER\r\nECHO inner goes on\r\n");
    int runs = 0, asked = 0;
    bool answer = false;
    // The third program run is interrupted by Ctrl+C.
    ctx.Host.RunHost = [&runs](const std::string&, const std::string&) {
        if (++runs == 3) raise(SIGINT);
        return 0;
    };
    ctx.Host.AskTerminate = [&] {
        ++asked;
        return answer;
    };
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    const std::vector<std::string> lines = {"COUNTER", "COUNTER", "CALL INNER", "ECHO outer goes on"};
    RunBatchLines(lines, ctx);  // answered no: everything runs
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"inner goes on", "outer goes on"}));
    printed.clear();
    runs = 0;
    answer = true;
    RunBatchLines(lines, ctx);  // yes: the called batch and its caller both end
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(ctx.State.Terminating);  // the next batch runs again
    RunBatchLines({"ECHO next"}, ctx);
    EXPECT_EQ(printed, (std::vector<std::string>{"next"}));
}

// The real start batch on a pseudo-terminal: Ctrl+C typed while LOOP.BAT loops asks the question
// on the terminal; N goes on, Y ends the batch and zk with it.
TEST_F(BatchFlowTest, CtrlCOnTheTerminalAsksTerminateBatchJob) {
    WriteFile(root / "c" / "zk" / "LOOP.BAT", "@ECHO round\r\n@LOOP\r\n");
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("ZK_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
        if (chdir((root / "c" / "zk").c_str()) != 0) _exit(126);
        execl(ZK_STAGE_DIR "/zk", "zk", "--batch", "C:\\ZK\\LOOP.BAT", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Waits for a text in what the terminal shows from now on.
    std::string seen;  // what came since the last wait began (its end, for a failure's message)
    auto readUntil = [&](const std::string& text) {
        seen.clear();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.find(text) != std::string::npos) return true;
            if (seen.size() > (1u << 16)) seen.erase(0, seen.size() - text.size());
        }
        return false;
    };
    const char ctrlC = '\x03';
    ASSERT_TRUE(readUntil("round"));
    ASSERT_EQ(write(master, &ctrlC, 1), 1);
    ASSERT_TRUE(readUntil("Terminate batch job (Y/N)?"))
        << seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 300));
    ASSERT_EQ(write(master, "n", 1), 1);
    EXPECT_TRUE(readUntil("N\r\nround"));  // N: the loop goes on
    ASSERT_EQ(write(master, &ctrlC, 1), 1);
    ASSERT_TRUE(readUntil("Terminate batch job (Y/N)?"));
    ASSERT_EQ(write(master, "y", 1), 1);
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(master, buf, sizeof buf) <= 0) usleep(10000);
    }
    if (!WIFEXITED(status)) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "zk did not end after Y";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(BatchFlowTest, ParametersReachEveryKindOfBatchAndShiftMovesThem) {
    // ARGS.BAT prints its parameters, the tenth after a SHIFT; a missing one is empty, %% a %.
    WriteFile(root / "c" / "zk" / "ARGS.BAT",
              "ECHO [%0] [%1] [%2] [%3] 100%%\r\nSHIFT\r\nECHO [%0] [%4] [%9]\r\nIF \"%1\"==\"\" ECHO none\r\n");
    WriteFile(root / "c" / "zk" / "OUTER.BAT", "CALL ARGS %2 %1\r\nARGS last\r\nECHO not reached\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> printed;
    } cases[] = {
        {{"CALL ARGS one two"}, {"[ARGS] [one] [two] [] 100%", "[one] [] []"}},
        // DOS splits at commas, semicolons and equals signs too; quotes hold a blank.
        {{"ARGS a,b;c=d \"e f\""}, {"[ARGS] [a] [b] [c] 100%", "[a] [\"e f\"] []"}},
        {{"COMMAND /C ARGS 1 2 3 4 5 6 7 8 9 10", "ECHO [%1]"}, {"[ARGS] [1] [2] [3] 100%", "[1] [5] [10]", "[]"}},
        {{"CALL ARGS"}, {"[ARGS] [] [] [] 100%", "[] [] []", "none"}},
        // A batch's own parameters are back after a CALL; a hand-over brings new ones.
        {{"CALL OUTER x y"},
         {"[ARGS] [y] [x] [] 100%", "[y] [] []", "[ARGS] [last] [] [] 100%", "[last] [] []", "none"}},
    };
    for (const Case& c : cases) {
        printed.clear();
        RunBatchLines(c.lines, ctx);
        EXPECT_EQ(printed, c.printed) << c.lines[0];
        EXPECT_TRUE(ctx.State.Parameters.empty());
    }
    // A batch started by name gets %0 as given.
    printed.clear();
    EXPECT_EQ(RunBatchFile("C:\\ZK\\ARGS.BAT", ctx, {"p1", "p2"}), BatchOutcome::Finished);
    EXPECT_EQ(printed.front(), "[C:\\ZK\\ARGS.BAT] [p1] [p2] [] 100%");
    EXPECT_EQ(ExpandBatchVariables("%1%2%3 %", {"B", "x", "y"}), "xy %");
}

TEST_F(BatchFlowTest, ABatchNamedInTheLaunchBatchReturnsToIt) {
    // The launch batch of a "!NOSHELL" item names the batch itself, then restarts the menu.
    WriteFile(root / "c" / "zk" / "MYBAT.BAT", "ECHO mybat %1\r\nNEXT\r\nECHO not reached\r\n");
    WriteFile(root / "c" / "zk" / "NEXT.BAT", "ECHO next\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    const std::vector<std::string> launch{"MYBAT arg", "ECHO back", "ZK /X"};
    ctx.Options.NamedBatchesReturn = true;
    EXPECT_EQ(RunBatchLines(launch, ctx), BatchOutcome::Restart);
    // Inside MYBAT the hand-over to NEXT is still the DOS one.
    EXPECT_EQ(printed, (std::vector<std::string>{"mybat arg", "next", "back"}));
    EXPECT_EQ(ctx.State.RestartArgs, std::vector<std::string>{"/X"});
    // Elsewhere (AUTOEXEC.BAT, zk --batch) a named batch takes over for good.
    printed.clear();
    ctx.Options.NamedBatchesReturn = false;
    EXPECT_EQ(RunBatchLines(launch, ctx), BatchOutcome::Finished);
    EXPECT_EQ(printed, (std::vector<std::string>{"mybat arg", "next"}));
}
