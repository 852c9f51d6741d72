// DOS programs of a batch run in DOSBox: a stand-in dosbox records what it was given and acts on
// the mounted drives; where the real dosbox is installed, a tiny .COM runs in it for real.
#include "platform/display/window_state.h"
#include "platform/dos/dos_command.h"
#include "tests/support/tiny_dos_program.h"
#include "tests/zk/batch_fixture.h"
#include "zk/dosbox_launch.h"
#include "zk/start_batch.h"

#include <sstream>

namespace {

class DosboxTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        unsetenv("ZK_DOSBOX");
        fs::create_directories(root / "fake");
        log = root / "fake" / "dosbox.log";
        // Records its arguments, keeps a copy of ZKRUN.BAT (its scratch folder goes away), leaves
        // a file on drive C: and the exit code 5 where ZKRUN.BAT would write it.
        MakeExecutable(root / "fake" / "dosbox",
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                           log.string() +
                           "'; done\n"
                           "for a in \"$@\"; do case \"$a\" in\n"
                           "  'MOUNT C '*) c=${a#MOUNT C \\\"}; c=${c%\\\"}; echo ran > \"$c/games/FAKEDOS.TXT\";;\n"
                           "  'MOUNT Y '*) s=${a#MOUNT Y \\\"}; s=${s%\\\"}; cp \"$s/ZKRUN.BAT\" '" +
                           (root / "fake" / "ZKRUN.BAT").string() +
                           "'; echo 5 > \"$s/ZKEXIT.TXT\";;\n"
                           "esac; done\n"
                           "exit 0\n");
        setenv("PATH", ((root / "fake").string() + ":" + savedPath).c_str(), 1);
        WriteFile(root / "c" / "games" / "CHESS.EXE", std::string("MZ\x00\x01", 4) + "program");
    }
    void TearDown() override {
        unsetenv("ZK_DOSBOX");
        BatchTest::TearDown();
    }
    std::vector<std::string> Args() {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string RunBatchCopy() {
        std::ifstream in(root / "fake" / "ZKRUN.BAT", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path log;
};

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST_F(DosboxTest, ADosProgramRunsInDosboxOnTheSameDrivesAndTheBatchGoesOn) {
    fs::create_directories(root / "f" / "save");
    ASSERT_EQ(DosChDir("F:\\SAVE"), DosOk);
    RunBatchLines({"C:", "CD \\GAMES", "COMMAND /C CHESS /L F:\\SAVE\\GAME.DAT 100%%", "IF ERRORLEVEL 5 ECHO five",
                   "IF ERRORLEVEL 6 ECHO six", "ECHO after"},
                  ctx);
    EXPECT_TRUE(ctx.State.Errors.empty()) << ctx.State.Errors.at(0);
    EXPECT_TRUE(calls.empty());  // nothing ran on the host
    EXPECT_TRUE(fs::exists(root / "c" / "games" / "FAKEDOS.TXT"));
    EXPECT_EQ(printed, (std::vector<std::string>{"five", "after"}));
    EXPECT_EQ(ctx.State.ErrorLevel, 5);
    const std::vector<std::string> args = Args();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[0], "-conf");  // the default settings, written beside ZKRUN.BAT
    EXPECT_TRUE(Has(args, "MOUNT C \"" + (root / "c").string() + "\""));
    EXPECT_TRUE(Has(args, "MOUNT F \"" + (root / "f").string() + "\""));
    EXPECT_TRUE(Has(args, "Y:\\ZKRUN.BAT"));
    EXPECT_EQ(args.back(), "-exit");
    EXPECT_FALSE(Has(args, "-fullscreen"));
    // The program line is in the generated batch, not on DOSBox's command line, and stays DOS.
    for (const std::string& a : args) EXPECT_EQ(a.find("CHESS"), std::string::npos) << a;
    const std::string batch = RunBatchCopy();
    EXPECT_NE(batch.find("CD F:\\SAVE\r\nC:\r\nCD \\GAMES\r\nC:\\GAMES\\CHESS.EXE /L F:\\SAVE\\GAME.DAT 100%%\r\n"),
              std::string::npos)
        << batch;
    EXPECT_EQ(batch.find((root / "c").string()), std::string::npos);
}

TEST_F(DosboxTest, SettingsComeFromTheMenuDirectoryOrSuitAnOldProgram) {
    // Without ZKDOSBOX.CONF: our defaults, fullscreen as the menu's window was.
    WindowPlacement full;
    full.Valid = true;
    full.Width = 640;
    full.Height = 480;
    full.Fullscreen = true;
    ASSERT_TRUE(SaveWindowPlacement(full));
    ASSERT_EQ(DosChDir("C:\\GAMES"), DosOk);
    RunBatchLines({"CHESS.EXE"}, ctx);
    EXPECT_TRUE(Has(Args(), "-fullscreen"));
    DosboxLaunch launch;
    std::string error;
    ASSERT_TRUE(BuildDosboxLaunch("/usr/bin/dosbox", (root / "c" / "games" / "CHESS.EXE").string(), "", "", false,
                                  "/tmp/x", launch, error));
    EXPECT_NE(launch.DefaultConfig.find("cycles=fixed 3000"), std::string::npos);
    // With it (in any letter case): that file decides, after the quiet start alone, and no
    // fullscreen of ours.
    fs::remove(log);
    WriteFile(root / "c" / "zk" / "zkdosbox.conf", "[cpu]\ncycles=max\n");
    ctx.Options.MenuDirectory = (root / "c" / "zk").string();
    RunBatchLines({"CHESS"}, ctx);
    std::vector<std::string> args = Args();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[0], "-conf");
    EXPECT_EQ(args[2], "-conf");
    EXPECT_EQ(args[3], (root / "c" / "zk" / "zkdosbox.conf").string());
    EXPECT_FALSE(Has(args, "-fullscreen"));
    ASSERT_TRUE(BuildDosboxLaunch("/usr/bin/dosbox", (root / "c" / "games" / "CHESS.EXE").string(), "",
                                  ctx.Options.MenuDirectory, false, "/tmp/x", launch, error));
    EXPECT_EQ(launch.DefaultConfig, "[autoexec]\n@echo off\n");
}

TEST_F(DosboxTest, WhatCannotRunInDosboxIsSaidAndTheBatchGoesOn) {
    ASSERT_EQ(DosChDir("C:\\GAMES"), DosOk);
    setenv("ZK_DOSBOX", (root / "none").c_str(), 1);
    RunBatchLines({"CHESS", "ECHO after"}, ctx);
    ASSERT_EQ(ctx.State.Errors.size(), 1u);
    EXPECT_NE(ctx.State.Errors[0].find("Debian package dosbox"), std::string::npos) << ctx.State.Errors[0];
    EXPECT_NE(ctx.State.Errors[0].find("CHESS"), std::string::npos);
    EXPECT_EQ(printed.back(), "after");
    EXPECT_EQ(FindDosbox(), "");
    unsetenv("ZK_DOSBOX");
    // A drive whose host folder DOSBox's MOUNT line could not hold as it stands is refused.
    fs::create_directories(root / "odd\" & echo x");
    DosMapDrives("C=" + (root / "c").string() + ";G=" + (root / "odd\" & echo x").string() + ";D=/");
    DosboxLaunch launch;
    std::string error;
    EXPECT_FALSE(BuildDosboxLaunch("/usr/bin/dosbox", (root / "c" / "games" / "CHESS.EXE").string(), "G:\\SAVE", "",
                                   false, "/tmp/x", launch, error));
    EXPECT_NE(error.find("drive G:"), std::string::npos) << error;
    // The host's root folder is never mounted: a program that needs its drive is refused.
    EXPECT_FALSE(BuildDosboxLaunch("/usr/bin/dosbox", (root / "c" / "games" / "CHESS.EXE").string(), "/L d:\\x", "",
                                   false, "/tmp/x", launch, error));
    EXPECT_EQ(error, "DOSBox does not mount the root folder of this computer (drive D:)");
    EXPECT_FALSE(fs::exists(log));
    // A program that needs neither: only its own drive is mounted, and DOSBox says nothing of it.
    ASSERT_TRUE(BuildDosboxLaunch("/usr/bin/dosbox", (root / "c" / "games" / "CHESS.EXE").string(), "/L ID:3", "",
                                  false, "/tmp/x", launch, error))
        << error;
    int mounts = 0;
    for (const std::string& a : launch.Argv) mounts += a.rfind("MOUNT ", 0) == 0;
    EXPECT_EQ(mounts, 2) << "drive C: and the scratch drive";
    EXPECT_TRUE(Has(launch.Argv, "MOUNT C \"" + (root / "c").string() + "\""));
    const auto lang = std::find(launch.Argv.begin(), launch.Argv.end(), "-lang");
    ASSERT_NE(lang, launch.Argv.end());
    EXPECT_EQ(*(lang + 1), "/tmp/x/ZKQUIET.LNG");
    EXPECT_NE(launch.Messages.find(":SHELL_STARTUP_BEGIN\n.\n"), std::string::npos);
    EXPECT_NE(launch.Messages.find(":PROGRAM_MOUNT_STATUS_2\n.\n"), std::string::npos);
    EXPECT_NE(launch.DefaultConfig.find("[autoexec]\n@echo off\n"), std::string::npos);
}

// The real DOSBox shows the program alone: SCREEN.COM copies the text screen as it finds it
// (80 by 25 characters and their colours at B800:0000) into SCREEN.TXT; every character is blank,
// and DOSBox's console lines reach neither the batch's output nor its errors.
TEST_F(DosboxTest, TheRealDosboxShowsTheProgramAlone) {
    setenv("PATH", savedPath.c_str(), 1);
    if (FindDosbox().empty()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DosMapDrives("C=" + (root / "c").string() + ";D=/;F=" + (root / "f").string());
    WriteFile(root / "c" / "games" / "SCREEN.COM", zk_test::ScreenCopyProgram());
    ASSERT_EQ(DosChDir("C:\\GAMES"), DosOk);
    // With our settings, and with the menu's own ZKDOSBOX.CONF.
    WriteFile(root / "c" / "zk" / "ZKDOSBOX.CONF", "[cpu]\ncycles=max\n");
    for (const std::string& menuDir : {std::string(), (root / "c" / "zk").string()}) {
        SCOPED_TRACE(menuDir.empty() ? "our settings" : "the menu's settings");
        const std::string out = (root / "out.txt").string();
        std::fflush(stdout);
        std::fflush(stderr);
        const int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
        std::FILE* f = std::fopen(out.c_str(), "w");
        ASSERT_NE(f, nullptr);
        dup2(fileno(f), STDOUT_FILENO);
        dup2(fileno(f), STDERR_FILENO);
        BatchContext real;
        real.Host.Print = ctx.Host.Print;
        real.Options.MenuDirectory = menuDir;
        RunBatchLines({"C:", "CD \\GAMES", "COMMAND /C SCREEN"}, real);
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
        std::fclose(f);
        EXPECT_TRUE(real.State.Errors.empty()) << real.State.Errors.at(0);
        std::ifstream in(root / "c" / "games" / "SCREEN.TXT", std::ios::binary);
        fs::remove_all(root / "c" / "games" / "SCREEN.TXT");
        std::stringstream screen;
        screen << in.rdbuf();
        const std::string text = screen.str();
        ASSERT_EQ(text.size(), 4000u);
        std::string shown;
        for (std::size_t i = 0; i < text.size(); i += 2)
            if (text[i] != ' ' && text[i] != '\0') shown += text[i];
        EXPECT_EQ(shown, "") << "DOSBox showed text before the program";
        std::ifstream console(out);
        std::stringstream said;
        said << console.rdbuf();
        EXPECT_EQ(said.str(), "");
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// The real DOSBox through the whole cycle: the menu program (a stand-in) writes a launch batch
// that runs a 40-byte .COM (OUT.TXT in its current directory, exit code 7, which comes back as
// ERRORLEVEL); the restart brings the menu back.
TEST_F(DosboxTest, TheRealDosboxRunsADosProgramThroughTheRunCycle) {
    setenv("PATH", savedPath.c_str(), 1);
    if (FindDosbox().empty()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WriteFile(root / "c" / "games" / "MK.COM", zk_test::TinyDosProgram());
    fs::path prog = root / "c" / "zk";
    std::string runs = (prog / "runs.log").string();
    MakeExecutable(prog / "zk_prog",
                   "#!/bin/sh\n"
                   "echo run >> " +
                       runs +
                       "\n"
                       "n=$(wc -l < " +
                       runs +
                       ")\n"
                       "if [ \"$n\" -eq 1 ]; then printf 'C:\\r\\nCD \\\\GAMES\\r\\nC:\\\\COMMAND /C MK\\r\\n"
                       "IF ERRORLEVEL 7 C:\\\\COMMAND /C touch C:\\\\ZK\\\\LEVEL7\\r\\nPAUSE\\r\\nC:\\r\\nCD "
                       "\\\\ZK\\r\\nZK\\r\\n' > ZK_APP.BAT; fi\n"
                       "exit 0\n");
    MenuCycleOptions options;
    options.ProgramDirectory = prog.string();
    BatchContext real;
    real.Host.Print = ctx.Host.Print;
    EXPECT_EQ(RunMenuCycle(options, {}, real), 0);
    EXPECT_TRUE(real.State.Errors.empty()) << real.State.Errors.at(0);
    std::ifstream out(root / "c" / "games" / "OUT.TXT");
    std::string text;
    out >> text;
    EXPECT_EQ(text, "OK");
    EXPECT_TRUE(fs::exists(prog / "LEVEL7"));
    std::ifstream in(runs);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 2);  // the menu came back after the program
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}
