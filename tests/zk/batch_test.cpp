/*
 * Runs batch lines against the scratch drives and checks what they leave behind: recorded host
 * calls, printed lines, errors, the DOS current directory and files. Most tests use the fixture's
 * ctx, whose hooks only record; those that need commands to happen build a second context without
 * a RunHost hook. The later tests cover what surrounds the interpreter: the menu cycle, the error
 * report, the choice and title of a terminal window, the desktop entry and host paths. Current
 * directories and environment variables belong to the process, so tests set the directory they
 * start from and remove variables they add.
 */
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "tests/zk/batch_fixture.h"
#include "zk/batch_interpreter.h"
#include "zk/start_batch.h"
#include "zk/terminal_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// The lines have the shape of a launch batch: go to the item's directory, run it, pause, go back,
// restart the menu. The ZK line is not run as a program; it ends the batch with Restart and leaves
// its parameters in RestartArgs.
TEST_F(BatchTest, LaunchBatchRunsTheProgramInItsDirectoryAndEndsWithTheRestart) {
    MakeExecutable(root / "c" / "games" / "chess");
    std::vector<std::string> lines = {
        "C:", "CD C:\\GAMES", "C:\\COMMAND /C CHESS /L", "C:\\COMMAND /C PAUSE", "C:", "CD C:\\ZK", "ZK /H /X"};
    BatchOutcome outcome = RunBatchLines(lines, ctx);
    ASSERT_EQ(outcome, BatchOutcome::Restart);
    EXPECT_EQ(ctx.State.RestartArgs, (std::vector<std::string>{"/H", "/X"}));
    ASSERT_EQ(calls.size(), 1u);  // PAUSE is the interpreter's own, not a host program
    EXPECT_EQ(calls[0].Command, Q(root / "c" / "games" / "chess") + " '/L'");
    // The directory is recorded at the time of the call, so it is still GAMES although the batch
    // has moved on to C:\ZK by the time of this check.
    EXPECT_EQ(fs::path(calls[0].Dir), root / "c" / "games");
    PathString cwd;
    ASSERT_EQ(DosGetCurDir(0, cwd), DosOk);
    EXPECT_EQ(cwd.View(), "C:\\ZK");
}

// TranslateDosCommand turns a DOS command line into one for the host shell without running it. The
// words become single-quoted, while a pipe or redirection sign stays bare so that the shell still
// acts on it.
TEST_F(BatchTest, ArgumentsThatAreDosPathsBecomeQuotedHostPaths) {
    fs::create_directories(root / "c" / "doc");
    WriteFile(root / "c" / "doc" / "letter.txt", "hi");
    WriteFile(root / "c" / "doc" / "it's; rm -rf ~", "x");  // a host name with shell characters
    MakeExecutable(root / "c" / "zk" / "viewer");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    // An existing file gets its host spelling, so LETTER.TXT becomes letter.txt. OUT.TXT does not
    // exist yet and keeps the spelling given. The word after a pipe is looked up as a program
    // again, which is why VIEWER is translated twice in the third case.
    struct Case {
        std::string dos, host;
    } cases[] = {
        {"VIEWER C:\\DOC\\LETTER.TXT", Q(root / "c/zk/viewer") + " " + Q(root / "c/doc/letter.txt")},
        {"viewer -n 3", Q(root / "c/zk/viewer") + " '-n' '3'"},
        {"VIEWER \"two words\" | VIEWER > F:\\OUT.TXT",
         Q(root / "c/zk/viewer") + " 'two words' | " + Q(root / "c/zk/viewer") + " > " + Q(root / "f/OUT.TXT")},
        // Climbing above a root stays at the root; it never becomes a host name with backslashes.
        {"VIEWER C:\\..\\..\\DOC\\LETTER.TXT", Q(root / "c/zk/viewer") + " " + Q(root / "c/doc/letter.txt")},
    };
    for (const Case& c : cases) {
        std::string host, error;
        ASSERT_TRUE(TranslateDosCommand(c.dos, host, error)) << c.dos << ": " << error;
        EXPECT_EQ(host, c.host) << c.dos;
    }
    // The file with shell characters is reached through its alias and stays one quoted word.
    DosSearchRec rec;
    std::string alias;
    // The long host name does not fit the DOS form, so the search returns an alias with a tilde
    // for it. Looking the alias up keeps the test independent of how it is made.
    for (int rc = DosFindFirst("C:\\DOC\\*.*", AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec))
        if (rec.Name.View().find('~') != std::string_view::npos) alias = rec.Name.Str();
    ASSERT_FALSE(alias.empty());
    std::string host, error;
    ASSERT_TRUE(TranslateDosCommand("VIEWER C:\\DOC\\" + alias, host, error));
    // A single-quoted shell word cannot contain an apostrophe. The expected text closes the quote,
    // adds an escaped apostrophe and opens the quote again, so the semicolon and the blanks after
    // it stay inside the same word.
    EXPECT_EQ(host, Q(root / "c/zk/viewer") + " '" + (root / "c/doc").string() + "/it'\\''s; rm -rf ~'");
    EXPECT_FALSE(TranslateDosCommand("NOSUCHPROGRAM X", host, error));
}

// Naming a batch without CALL replaces the running lines, so the ECHO after it is dropped and the
// outcome is that of ZKEXIT.BAT. The directory change made there stays in force afterwards.
TEST_F(BatchTest, ANamedBatchTakesOverAndTheRestDoesNotRun) {
    WriteFile(root / "c" / "zk" / "ZKEXIT.BAT", "ECHO leaving\r\nCD \\\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    BatchOutcome outcome = RunBatchLines({"zkexit", "ECHO not reached"}, ctx);
    EXPECT_EQ(outcome, BatchOutcome::Finished);
    EXPECT_EQ(printed, (std::vector<std::string>{"leaving"}));
    PathString cwd;
    DosGetCurDir(0, cwd);
    EXPECT_EQ(cwd.View(), "C:\\");
}

TEST_F(BatchTest, EveryInternalCommandIsInternalUnderTheCommandProcessorToo) {
    WriteFile(root / "c" / "zk" / "SUB.BAT", "ECHO in sub\r\n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    // A host program of each name must not be what runs.
    fs::create_directories(root / "c" / "bin");
    for (const char* name : {"call", "echo", "cd", "set", "rem"}) MakeExecutable(root / "c" / "bin" / name);
    // The decoys come first in PATH, so a command wrongly looked up as a host program would find
    // them and show up in calls.
    setenv("PATH", ((root / "c" / "bin").string() + ":" + savedPath).c_str(), 1);
    BatchOutcome outcome = RunBatchLines({"C:\\COMMAND /C CALL SUB", "COMMAND /C ECHO.direct", "COMMAND /C CD\\",
                                          "COMMAND /C SET SEEN=yes", "COMMAND /C REM nothing", "ECHO after"},
                                         ctx);
    EXPECT_EQ(outcome, BatchOutcome::Finished);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(calls.empty()) << calls.front().Command;
    EXPECT_EQ(printed, (std::vector<std::string>{"in sub", "direct", "after"}));
    PathString cwd;
    DosGetCurDir(0, cwd);
    EXPECT_EQ(cwd.View(), "C:\\");
    // SET ran under COMMAND /C and its value is still there, because the command works on this
    // process's own environment and not on that of a child.
    EXPECT_EQ(DosGetEnv("SEEN"), "yes");
    unsetenv("SEEN");
}

// COMMAND without /C asks for an interactive shell. The hook gets the prompt text as PROMPT stored
// it, with its $ codes unexpanded, and the last line shows that the batch goes on after the shell
// returns.
TEST_F(BatchTest, BareCommandProcessorOpensAShellWithThePromptText) {
    RunBatchLines({"PROMPT Type EXIT to return to the menu...$_$P$G", "C:\\COMMAND", "PROMPT $P$G"}, ctx);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0].Command, "Type EXIT to return to the menu...$_$P$G");
    // Here $_ gives the line break, $P the current directory, still the root of C:, and $G the
    // closing ">".
    EXPECT_EQ(ExpandPromptText("Type EXIT$_$P$G"), "Type EXIT\nC:\\>");
    EXPECT_EQ(std::string(getenv("PROMPT")), "$P$G");
}

TEST_F(BatchTest, SetPathAndVariables) {
    fs::create_directories(root / "c" / "tools");
    MakeExecutable(root / "c" / "tools" / "mytool");
    RunBatchLines({"SET GREETING=hello", "ECHO %GREETING% 100%%", "PATH %PATH%;C:\\TOOLS", "CD F:\\", "MYTOOL"}, ctx);
    EXPECT_EQ(printed.at(0), "hello 100%");
    std::string hostPath = getenv("PATH");
    EXPECT_NE(hostPath.find((root / "c" / "tools").string()), std::string::npos);
    // This needs a PATH with /usr/bin in it when the test starts, since %PATH% must carry the
    // host's own directories through the change.
    EXPECT_NE(hostPath.find("/usr/bin"), std::string::npos);  // host programs stay reachable
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Command, Q(root / "c" / "tools" / "mytool"));
    EXPECT_EQ(DosGetEnv("GREETING"), "hello");
    unsetenv("GREETING");
}

TEST_F(BatchTest, RealHostCommandRunsInTheCurrentDirectory) {
    // With no RunHost hook set, the commands really run on the host, so the test can look for the
    // files they make. Print still goes to the fixture to keep the test's own output quiet.
    BatchContext real;
    real.Host.Print = ctx.Host.Print;
    // The first touch uses a relative name and proves the working directory; the second proves
    // that a DOS path is translated for a program started without COMMAND /C.
    ASSERT_EQ(RunBatchLines({"C:", "CD \\GAMES", "C:\\COMMAND /C touch made.txt", "touch C:\\ZK\\TWO.TXT"}, real),
              BatchOutcome::Finished);
    EXPECT_TRUE(fs::exists(root / "c" / "games" / "made.txt"));
    EXPECT_TRUE(fs::exists(root / "c" / "zk" / "TWO.TXT"));
}

// The last line end adds no empty line, and nothing after the end-of-file mark is kept. The
// literal is split after \x1a because B is a hexadecimal digit and would otherwise be read as part
// of the escape.
TEST_F(BatchTest, SplitBatchTextHandlesLineEndsAndEndOfFileMark) {
    EXPECT_EQ(SplitBatchText("A\r\nB\nC"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(SplitBatchText("A\r\n\x1a"
                             "B\r\n"),
              (std::vector<std::string>{"A"}));
}

// The start batch with a stand-in menu program: a script that writes ZK_APP.BAT the way the menu
// does and logs the arguments of each run.
TEST_F(BatchTest, MenuCycleRestartsWhileTheBatchSaysSoAndRunsNoStaleBatch) {
    fs::path prog = root / "c" / "zk";
    std::string log = (prog / "runs.log").string();
    // Each run logs its arguments before counting the log's lines, so the first run sees n=1 and
    // the second n=2. Run 1 writes a batch that ends in a ZK line and so asks for a restart; run 2
    // writes one without it, which ends the cycle. Backslashes pass through C++ and then printf:
    // four in the source are two in the script and one in ZK_APP.BAT.
    MakeExecutable(prog / "zk_prog",
                   "#!/bin/sh\n"
                   "echo \"$*\" >> " +
                       log +
                       "\n"
                       "n=$(wc -l < " +
                       log +
                       ")\n"
                       "if [ \"$n\" -eq 1 ]; then printf 'C:\\r\\nCD C:\\\\GAMES\\r\\nC:\\\\COMMAND /C touch "
                       "ran.txt\\r\\nC:\\r\\nCD C:\\\\ZK\\r\\nZK /H /N /x /X\\r\\n' > ZK_APP.BAT; fi\n"
                       "if [ \"$n\" -eq 2 ]; then printf 'CD \\\\\\r\\n' > ZK_APP.BAT; fi\n"
                       "exit 0\n");
    // This batch lies there before the menu program has run for the first time. If it were run, it
    // would leave stale.txt behind.
    WriteFile(prog / "ZK_APP.BAT", "C:\\COMMAND /C touch stale.txt\r\n");
    MenuCycleOptions options;
    options.ProgramDirectory = prog.string();
    BatchContext real;
    real.Host.Print = ctx.Host.Print;
    EXPECT_EQ(RunMenuCycle(options, {"/H", "/N"}, real), 0);
    std::ifstream in(log);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, "/H /N");
    EXPECT_EQ(l2, "/H /N /x /X");  // the restart line's parameters, as written
    // A failed third read proves that the program ran exactly twice.
    EXPECT_FALSE(std::getline(in, l3));
    EXPECT_TRUE(fs::exists(root / "c" / "games" / "ran.txt"));
    EXPECT_FALSE(fs::exists(prog / "stale.txt"));
}

TEST_F(BatchTest, MenuCycleRunsNoBatchWhenTheMenuProgramDies) {
    fs::path prog = root / "c" / "zk";
    // The script first writes a complete batch and then kills its own shell. A batch is therefore
    // there to be run, and only the way the program ended can keep it from running; the cycle
    // returns 1.
    MakeExecutable(prog / "zk_prog",
                   "#!/bin/sh\nprintf 'C:\\\\COMMAND /C touch bad.txt\\r\\n' > ZK_APP.BAT\nkill -9 $$\n");
    MenuCycleOptions options;
    options.ProgramDirectory = prog.string();
    BatchContext real;
    real.Host.Print = ctx.Host.Print;
    EXPECT_EQ(RunMenuCycle(options, {}, real), 1);
    EXPECT_FALSE(fs::exists(prog / "bad.txt"));
}

// Each of the first five lines fails in its own way and the batch carries on after each one, so
// the errors come out in line order. ECHO and REM add none.
TEST_F(BatchTest, TheErrorsOfABatchAreKeptInOrderForTheMenu) {
    fs::create_directories(root / "c" / "zk");
    const std::vector<std::string> lines = {
        "NOSUCH one", "Q:", "CD C:\\NOWHERE", "CALL MISSING", "C:\\COMMAND /C NOSUCH2", "ECHO fine", "REM fine"};
    RunBatchLines(lines, ctx);
    ASSERT_EQ(ctx.State.Errors.size(), 5u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(ctx.State.Errors[0].rfind("Bad command or file name", 0), 0u) << ctx.State.Errors[0];
    EXPECT_NE(ctx.State.Errors[0].find("NOSUCH"), std::string::npos);
    EXPECT_EQ(ctx.State.Errors[1], "Invalid drive specification");
    EXPECT_EQ(ctx.State.Errors[2], "Invalid directory");
    EXPECT_EQ(ctx.State.Errors[3], "Batch file missing");
    EXPECT_NE(ctx.State.Errors[4].find("NOSUCH2"), std::string::npos);
    EXPECT_TRUE(calls.empty());
    // They were printed as well, where the batch's output goes.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Invalid directory"), printed.end());

    // The report beside the batch: one line each; none at all when nothing failed.
    const std::string batch = (root / "c" / "zk" / "ZK_APP.BAT").string();
    EXPECT_EQ(LaunchReportPath(batch), (root / "c" / "zk" / "ZK_APP.ERR").string());
    WriteLaunchReport(LaunchReportPath(batch), {});
    EXPECT_FALSE(fs::exists(LaunchReportPath(batch)));
    WriteLaunchReport(LaunchReportPath(batch), {ctx.State.Errors[1], ctx.State.Errors[2]});
    // Binary mode keeps the line ends as they are in the file, so the comparison also covers the
    // CR LF after each entry.
    std::ifstream in(LaunchReportPath(batch), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Invalid drive specification\r\nInvalid directory\r\n");
}

TEST_F(BatchTest, TerminalWindowsAreTriedInTheDesktopsOrder) {
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    for (const char* name : {"myterm", "kitty", "xterm", "x-terminal-emulator", "gnome-terminal"})
        MakeExecutable(bin / name);
    const char* oldTerminal = std::getenv("TERMINAL");
    const std::string savedTerminal = oldTerminal ? oldTerminal : "";
    // PATH holds nothing but the scratch directory, so terminals installed on the machine cannot
    // change the list. TearDown restores it.
    setenv("PATH", bin.c_str(), 1);
    struct Case {
        const char* terminal;  // $TERMINAL, "" for unset
        std::vector<std::string> programs;
        std::vector<std::string> firstPrefix;
    };
    // A terminal named by $TERMINAL moves to the front and is not listed a second time; one that
    // cannot be found is left out. The prefix, the arguments put before the command, depends on
    // the program: none for kitty, "--wait --" for gnome-terminal and "-e" for the others that
    // come first here, including the unknown myterm.
    const Case cases[] = {
        {"", {"x-terminal-emulator", "xterm", "gnome-terminal", "kitty"}, {"-e"}},
        {"myterm", {"myterm", "x-terminal-emulator", "xterm", "gnome-terminal", "kitty"}, {"-e"}},
        {"kitty", {"kitty", "x-terminal-emulator", "xterm", "gnome-terminal"}, {}},
        {"gnome-terminal", {"gnome-terminal", "x-terminal-emulator", "xterm", "kitty"}, {"--wait", "--"}},
        {"notinstalled", {"x-terminal-emulator", "xterm", "gnome-terminal", "kitty"}, {"-e"}},
    };
    for (const Case& c : cases) {
        if (*c.terminal)
            setenv("TERMINAL", c.terminal, 1);
        else
            unsetenv("TERMINAL");
        const std::vector<TerminalCommand> found = TerminalCandidates();
        std::vector<std::string> names;
        for (const TerminalCommand& t : found) names.push_back(fs::path(t.Program).filename().string());
        EXPECT_EQ(names, c.programs) << c.terminal;
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].Prefix, c.firstPrefix) << c.terminal;
        EXPECT_EQ(fs::path(found[0].Program).parent_path(), bin);
    }
    // TERMINAL is not among the variables the fixture restores, so the test does it here. An empty
    // value is treated like an unset one.
    if (savedTerminal.empty())
        unsetenv("TERMINAL");
    else
        setenv("TERMINAL", savedTerminal.c_str(), 1);
}

// The answer depends on following the batch's directory changes: MK after CD \GAMES is found as
// the DOS program MK.COM and gives false, while the same MK after CD \ZK is not found and gives
// true. CD, SET, REM, a drive change and the final ZK line do not count as running something.
TEST_F(BatchTest, OnlyABatchThatRunsSomethingNeedsATerminalWindow) {
    struct Case {
        const char* text;
        bool runs;
    };
    const Case cases[] = {
        {"CD \\\r\n", false},  // the exit batch
        {"C:\r\nCD C:\\ZK\r\nREM x\r\n@SET A=1\r\nCD\\\r\n", false},
        {"ZKEXIT\r\n", true},  // the user's own exit batch
        {"C:\r\nCD C:\\\r\nC:\\COMMAND /C ls\r\nZK /X\r\n", true},
        {"", false},
        // A DOS program shows itself in DOSBox's window; the pause after it needs a terminal.
        {"C:\r\nCD \\GAMES\r\nC:\\COMMAND /C MK /X\r\nC:\r\nCD C:\\ZK\r\nZK /X\r\n", false},
        {"C:\r\nCD C:\\GAMES\r\nmk\r\nZK /X\r\n", false},
        {"C:\r\nCD \\GAMES\r\nC:\\COMMAND /C MK\r\nC:\\COMMAND /C PAUSE\r\nZK /X\r\n", true},
        {"C:\r\nCD \\ZK\r\nC:\\COMMAND /C MK\r\n", true},  // no MK there: "Bad command" is shown
    };
    WriteFile(root / "c" / "games" / "MK.COM", "\xB8\x00\x4C\xCD\x21");
    const fs::path batch = root / "c" / "zk" / "T.BAT";
    for (const Case& c : cases) {
        WriteFile(batch, c.text);
        EXPECT_EQ(BatchRunsAProgram(batch.string()), c.runs) << c.text;
    }
}

TEST_F(BatchTest, TheTerminalWindowIsTitledWithTheItemsTitle) {
    struct Case {
        const char* text;
        const char* title;
    };
    // The title comes from a REM on the first line, in either case and with or without "@".
    // Control characters are dropped and the rest is kept, so ESC and BEL vanish from the third
    // case while "]0;x" stays. Literals are split after an escape where the next letter, such as
    // b, would be read as a hexadecimal digit.
    const Case cases[] = {
        {"@REM Report Writer\r\nC:\r\nC:\\COMMAND /C ls\r\n", "Report Writer"},
        {"@rem \x8Erzte \x81"
         "ber\r\nls\r\n",
         "\xC3\x84rzte \xC3\xBC"
         "ber"},  // the screen's code page, as UTF-8
        {"@REM a\x1B]0;x\x07"
         "b\r\n",
         "a]0;xb"},                   // nothing that ends the title early
        {"C:\r\n@REM late\r\n", ""},  // only the first line names it
        {"CD \\\r\n", ""},
        {"", ""},
    };
    const fs::path batch = root / "c" / "zk" / "T.BAT";
    for (const Case& c : cases) {
        WriteFile(batch, c.text);
        EXPECT_EQ(TerminalTitleOf(batch.string()), c.title) << c.text;
    }
}

TEST_F(BatchTest, TheDesktopEntryIsValidAndStartsTheStartBatchOfItsDirectory) {
    // The name combines the characters that are special to the entry's value escapes, its field
    // codes or its quoting, so a missed or misordered escaping step changes the path read back
    // below.
    const std::string odd = (root / "we$ird \"dir\" 100% `x` back\\slash").string();
    const std::string entry = DesktopEntry(odd);
    const fs::path file = root / "iconara.desktop";
    WriteFile(file, entry);
    // The validator is an optional tool. Without it this check is skipped and the ones below still
    // run.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string cmd =
            "desktop-file-validate '" + file.string() + "' > '" + (root / "v.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(root / "v.txt").rdbuf();
    }
    EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupWMClass=iconara\n"), std::string::npos);
    // The Exec line's argument, read back as the desktop would: the value's escapes, the doubled
    // "%", then the quoting, whose rules are the shell's double quotes.
    std::istringstream lines(entry);
    std::string exec;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    ASSERT_FALSE(exec.empty()) << entry;
    std::string value;
    // Each pair of backslashes or percent signs shrinks to one character. For example, \\$ in the
    // entry becomes \$, which the shell then reads as a plain $ within double quotes, and 100%%
    // becomes 100%.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ++i;
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        value += exec[i];
    }
    // The value goes into the script without further quoting because it brings its own. printf %s
    // adds no line end, so the output can be compared exactly.
    WriteFile(root / "exec.sh", "printf %s " + value + " > '" + (root / "out.txt").string() + "'\n");
    ASSERT_EQ(std::system(("sh '" + (root / "exec.sh").string() + "'").c_str()), 0);
    std::ifstream out(root / "out.txt");
    std::string got((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, odd + "/zk");
}

TEST_F(BatchTest, HostPathsNameProgramsAndArgumentsAsWritten) {
    const fs::path home = root / "home";
    fs::create_directories(home / "bin");
    setenv("HOME", home.c_str(), 1);
    MakeExecutable(home / "bin" / "hello.sh");
    WriteFile(home / "notes.txt", "n");
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    // DOS and host paths can be mixed on one line: /etc/passwd stays as it is, C:\GAMES becomes
    // its host directory and a lone ~ becomes HOME. Arguments need not be programs, only the first
    // word must be.
    struct Case {
        std::string dos, host;
    } cases[] = {
        {"~/bin/hello.sh ~/notes.txt", Q(home / "bin/hello.sh") + " " + Q(home / "notes.txt")},
        {(home / "bin/hello.sh").string() + " /etc/passwd C:\\GAMES ~",
         Q(home / "bin/hello.sh") + " '/etc/passwd' " + Q(root / "c/games") + " " + Q(home)},
        // Only "~" and "~/" stand for the home directory; "~user" and "a~b" are plain words.
        {"~/bin/hello.sh ~other x~/y", Q(home / "bin/hello.sh") + " '~other' 'x~/y'"},
    };
    for (const Case& c : cases) {
        std::string host, error;
        ASSERT_TRUE(TranslateDosCommand(c.dos, host, error)) << c.dos << ": " << error;
        EXPECT_EQ(host, c.host) << c.dos;
    }
    // A host path is taken as it stands: not looked up along PATH, and it must be a program.
    for (std::string missing : {"~/bin/nothing.sh", "~/notes.txt", "~/bin", "/no/such/program", "~"}) {
        std::string host, error;
        EXPECT_FALSE(TranslateDosCommand(missing + " x", host, error)) << missing;
        EXPECT_EQ(error, "Bad command or file name: " + missing);
    }
}

TEST_F(BatchTest, CdTakesHostDirectories) {
    const fs::path home = root / "home";
    setenv("HOME", home.c_str(), 1);
    // C: holds the first; no drive holds the second; the third is on C: but its DOS path would
    // be longer than 79 characters.
    fs::path onDrive = root / "c" / "My Games";
    fs::path outside = root / "outside" / "tools";
    fs::path deep = root / "c";
    // Nine levels give 3 + 9 * 8 + 8 = 83 characters, counting "C:\", the names and the separators
    // between them. Eight levels would give 74 and still fit.
    for (int i = 0; i < 9; ++i) deep /= "abcdefgh";
    for (const fs::path& d : {onDrive, outside, deep, home / "work"}) fs::create_directories(d);
    // A program of the same name in each directory, and in C:\ZK too, lets the recorded path show
    // which directory was searched.
    for (const fs::path& d : {onDrive, outside, deep, home / "work"}) MakeExecutable(d / "run");
    MakeExecutable(root / "c" / "zk" / "run");

    struct Case {
        std::string cd;
        fs::path ranIn;
        std::string dosDir;  // the DOS current directory afterwards
    } cases[] = {
        {onDrive.string(), onDrive, "C:\\MYGAME~1"}, {onDrive.string() + "/", onDrive, "C:\\MYGAME~1"},
        {outside.string(), outside, "F:\\"},         {deep.string(), deep, "F:\\"},
        {"~/work", home / "work", "F:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cd);
        calls.clear();
        ctx.State.Errors.clear();
        ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
        // The order matters: C: gets its directory first, then F: becomes the current drive. Each
        // case thus starts away from C:, with C:\ZK waiting there for the drive change tested
        // below.
        ASSERT_EQ(DosChDir("F:\\"), DosOk);
        RunBatchLines({"CD " + c.cd, "RUN", "C:\\COMMAND /C RUN", "CD"}, ctx);
        EXPECT_TRUE(ctx.State.Errors.empty());
        // One call is the plain RUN, the other the one through COMMAND /C; both must use the same
        // directory.
        ASSERT_EQ(calls.size(), 2u);
        for (const HostCall& call : calls) {
            EXPECT_EQ(call.Command, Q(c.ranIn / "run"));
            EXPECT_EQ(fs::path(call.Dir), c.ranIn);
        }
        PathString cwd;
        ASSERT_EQ(DosGetCurDir(0, cwd), DosOk);
        EXPECT_EQ(cwd.View(), c.dosDir);
        // CD alone shows where commands run.
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back(), c.dosDir == "F:\\" ? c.ranIn.string() : c.dosDir);
        // The cases left out here have a DOS path, so they never enter a stay in a host directory
        // that could end.
        if (c.dosDir != "F:\\") continue;
        // A drive change, or a CD to a DOS directory of the current drive, ends the stay in a
        // host directory; a CD on another drive does not.
        calls.clear();
        RunBatchLines({"CD " + c.cd, "C:", "RUN", "CD " + c.cd, "CD F:\\", "RUN", "CD \\ZK", "RUN"}, ctx);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(fs::path(calls[0].Dir), root / "c" / "zk");
        EXPECT_EQ(fs::path(calls[1].Dir), c.ranIn);
        EXPECT_EQ(fs::path(calls[2].Dir), root / "c" / "zk");
    }
    // A host directory that is not there (or is a file) changes nothing.
    ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    ctx.State.Errors.clear();
    calls.clear();
    // The second CD names the executable file made above, so the path exists but is no directory.
    // RUN then shows that commands still run in C:\ZK.
    RunBatchLines({"CD /no/such/dir", "CD " + (root / "c/zk/run").string(), "RUN"}, ctx);
    EXPECT_EQ(ctx.State.Errors, (std::vector<std::string>{"Invalid directory", "Invalid directory"}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(fs::path(calls[0].Dir), root / "c" / "zk");
}
