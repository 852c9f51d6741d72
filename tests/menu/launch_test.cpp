/*
 * Tests how the menu hands a program over to DOS: it writes a batch file, sets LeaveMenu and ends,
 * and the batch's last lines start the menu again. The tests call the layers one by one, from
 * WriteLaunchBatch and the expansion of a command up to ActivateItem and the confirmations.
 * Dialogs are answered by keys queued beforehand, so the keys must be pushed before the call, and
 * an empty key buffer afterwards shows that no dialog was left out. LeaveMenu, LaunchMode,
 * CurrentPage and the settings are globals that the tests reset between steps.
 */
#include "tests/support/menu_fixture.h"

#include "menu/launch.h"
#include "menu/main_loop.h"
#include "platform/graphics/graph.h"

#include <cstdlib>

namespace {

class LaunchTest : public MenuDirTest {
protected:
    // The expected batches depend on this setup: the return lines on C:\ZK, the shell's name on
    // COMSPEC being unset, the restored prompt on PROMPT, and the restart line on the parameter
    // /H. Graphics and the screen layout must be ready because failures and questions open
    // dialogs.
    void SetUp() override {
        MenuDirTest::SetUp();
        std::filesystem::create_directory(HostPath("ZK"));
        std::filesystem::create_directory(HostPath("GAMES"));
        ProgramDirectory = "C:\\ZK";
        AppBatchPath = "C:\\ZK\\ZK_APP.BAT";
        DosChDir("C:\\ZK");
        unsetenv("COMSPEC");
        setenv("PROMPT", "$P$G", 1);
        SetParams({"/H"});
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ComputeScreenLayout();
        InitMouseCursors();
    }
    void TearDown() override {
        CloseGraph();
        MenuDirTest::TearDown();
    }
    static void SetParams(std::initializer_list<const char*> params) {
        std::vector<const char*> v(params);
        SetProgramParameters(static_cast<int>(v.size()), v.data());
    }
    std::string Batch() const { return ReadHost("ZK/ZK_APP.BAT"); }
    static std::string CurrentDir() {
        PathString dir;
        DosGetCurDir(0, dir);
        return dir.Str();
    }
    // The new item is picked up as the last one of the current page, so CurrentPage must be right
    // before the call. What option means depends on the kind: 1 adds a pause to a software item,
    // and it is the target page of a page item and the speed of a macro item.
    MenuItem* AddItem(std::uint8_t kind, std::string_view target, std::string_view command, std::int16_t option = 0,
                      std::string_view password = "") {
        EXPECT_TRUE(CreateItem(kind, 'A', 1, 0, 0, 100, 100, 40, 45, option, "Item", target, command, password, 1));
        return LastItem(PageItems[CurrentPage]);
    }
};

TEST_F(LaunchTest, BatchLinesForEveryMode) {
    WriteHost("GAMES/ZKDOS.BAT", "");  // in the wrong directory: not the user's DOS batch
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::string dir, cmd;
        bool pause;
        std::string expected;
    };
    // A normal launch goes to the drive and directory, runs the command through COMMAND /C, goes
    // back to C:\ZK and restarts the menu. Without return everything behind the command is
    // dropped, even the pause that was asked for. Without a command processor the COMMAND /C is
    // missing, and without a drive in the directory so is the first drive line. Exit writes
    // neither title nor restart.
    const Case cases[] = {
        {"normal with pause", LaunchNormal, "C:\\GAMES", "CHESS /L", true,
         "@REM Title\r\nC:\r\nCD C:\\GAMES\r\nC:\\COMMAND /C CHESS /L\r\nC:\\COMMAND /C PAUSE\r\nC:\r\nCD C:\\ZK\r\nZK "
         "/H /X\r\n"},
        {"normal, directory with a trailing backslash", LaunchNormal, "C:\\GAMES\\", "CHESS", false,
         "@REM Title\r\nC:\r\nCD C:\\GAMES\\\r\nC:\\COMMAND /C CHESS\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n"},
        {"no return", LaunchNoReturn, "C:\\GAMES", "CHESS", true, "@REM Title\r\nC:\r\nCD C:\\GAMES\r\nCHESS\r\n"},
        {"no command processor", LaunchNoShell, "C:\\GAMES", "CHESS.EXE -x", false,
         "@REM Title\r\nC:\r\nCD C:\\GAMES\r\nCHESS.EXE -x\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n"},
        {"DOS shell", LaunchDosShell, "C:\\", "X", false,
         "@REM Title\r\nPROMPT Type EXIT to return to the menu...$_$P$G\r\nC:\r\nCD C:\\\r\nC:\\COMMAND /C "
         "C:\\COMMAND\r\n"
         "PROMPT $P$G\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n"},
        {"exit", LaunchExit, "", "", false, "CD \\\r\n"},
        {"directory without a drive", LaunchNormal, "\\GAMES", "CHESS", false,
         "@REM Title\r\nCD \\GAMES\r\nC:\\COMMAND /C CHESS\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeaveMenu = 0;
        WriteLaunchBatch(c.mode, "Title", c.dir, c.cmd, c.pause);
        EXPECT_EQ(Batch(), c.expected);
        EXPECT_EQ(LeaveMenu, 1);
        // Writing the batch must leave the menu's own current directory alone, whichever directory
        // the launch names.
        EXPECT_EQ(CurrentDir(), "C:\\ZK");
    }
}

TEST_F(LaunchTest, UserBatchesReplaceTheShellAndTheExit) {
    WriteHost("ZK/ZKDOS.BAT", "@ECHO OFF\r\n");
    WriteHost("ZK/ZKEXIT.BAT", "@ECHO OFF\r\n");
    StartDosShell();
    // The user's batch is named without COMMAND /C. DOS doesn't come back from a batch started
    // like that, so no return or restart lines follow, and what happens next is up to ZKDOS.BAT.
    EXPECT_EQ(Batch(), "@REM DOS Shell\r\nC:\r\nCD C:\\ZK\r\nZKDOS\r\n");
    EXPECT_EQ(LeaveMenu, 1);
    LeaveMenu = 0;
    QuitMenu();
    EXPECT_EQ(Batch(), "ZKEXIT\r\n");
    EXPECT_EQ(LeaveMenu, 1);
}

TEST_F(LaunchTest, RestartLineRepeatsTheParameters) {
    SetParams({"/x", "/H", "/X", "/N", "/MC:\\MENU2.TXT", "/n", "evil\r\nDEL *.*"});
    // /X is added once at the end, so a /X already given is left out, and /N is dropped too. The
    // comparison is by case: /x and /n are kept. The parameter with a line break is left out, as
    // it would put a second command line into the batch.
    EXPECT_EQ(RestartLine(), "ZK /x /H /MC:\\MENU2.TXT /n /X");
    SetParams({});
    EXPECT_EQ(RestartLine(), "ZK /X");
}

TEST_F(LaunchTest, FailuresKeepTheMenuRunning) {
    // An empty command for a launch: "Filename was not specified."
    PushKeys("\r");
    WriteLaunchBatch(LaunchNormal, "T", "C:\\GAMES", "", false);
    EXPECT_EQ(LeaveMenu, 0);
    BiosFlushKeys();
    // A directory that is not there: the batch stays empty.
    PushKeys("\r");
    WriteLaunchBatch(LaunchNormal, "T", "C:\\NOWHERE", "CHESS", false);
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_EQ(Batch(), "");
    EXPECT_EQ(CurrentDir(), "C:\\ZK");
    BiosFlushKeys();
    // A batch that cannot be written: the menu goes on, but an exit still ends it.
    DosFaults faults;
    faults.ReadOnly = true;
    SetDosFaults(faults);
    PushKeys("\r");
    WriteLaunchBatch(LaunchNormal, "T", "C:\\GAMES", "CHESS", false);
    EXPECT_EQ(LeaveMenu, 0);
    PushKeys("\r");
    // Unlike a launch, quitting sets LeaveMenu even if its batch can't be written, or the user
    // could not get out of the menu on a read-only disk.
    QuitMenu();
    EXPECT_EQ(LeaveMenu, 1);
    ClearDosFaults();
}

TEST_F(LaunchTest, HostDirectoriesReachTheBatchWhole) {
    // Drive C: is the test folder; the folder beside it is on no drive.
    const std::string outside =
        HostPath("") + "../" + std::filesystem::path(HostPath("")).parent_path().filename().string() + "-out";
    // This folder lies beside the test folder, so it is removed by hand at the end.
    std::filesystem::create_directories(outside);
    std::string deep = HostPath("GAMES");
    // Nine times 9 characters behind the 8 of C:\GAMES make 89, more than the 79 a DOS path may
    // have here.
    for (int i = 0; i < 9; ++i) deep += "/abcdefgh";
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(HostPath("My Games"));
    const char* savedHome = std::getenv("HOME");
    // Kept as a string of its own, because the setenv below may change the storage that getenv
    // pointed to.
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", HostPath("GAMES").c_str(), 1);
    const std::string tail = "C:\\COMMAND /C ~/run.sh\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n";
    const std::string realOutside = std::filesystem::canonical(outside).string();
    // dir is the directory as the user may type it, with blanks around it, a closing slash or ~
    // for the home folder. start is the part of the batch that enters it; the command and the way
    // back are the same in all cases.
    struct Case {
        std::string dir, start;
    } cases[] = {
        {HostPath("GAMES"), "C:\r\nCD C:\\GAMES\r\n"},
        {"  " + HostPath("My Games") + "/", "C:\r\nCD C:\\MYGAME~1\r\n"},
        {"~", "C:\r\nCD C:\\GAMES\r\n"},
        // No DOS path: the host path itself, never one cut to 79 characters.
        {"~/" + deep.substr(HostPath("GAMES").size() + 1), "CD " + deep + "\r\n"},
        {realOutside, "CD " + realOutside + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        LeaveMenu = 0;
        WriteLaunchBatch(LaunchNormal, "Title", c.dir, "~/run.sh", false);
        EXPECT_EQ(Batch(), "@REM Title\r\n" + c.start + tail);
        EXPECT_EQ(LeaveMenu, 1);
        EXPECT_EQ(CurrentDir(), "C:\\ZK");
    }
    // The file chooser of a command variable starts in the DOS form of the item's host directory:
    // < NEW > [C:] [\] [..] RUN.TXT.
    WriteHost("GAMES/RUN.TXT", "");
    // Four steps lead from the first entry of the list to the fifth, RUN.TXT.
    for (int i = 0; i < 4; ++i) PushExtended(80);  // down
    PushKeys("\r\x1b\x1b");                        // the escapes end the dialogs should the choice go wrong
    PString<255> text;
    EXPECT_TRUE(ExpandCommandVariables("~", "EDIT [File=*.TXT]", text, true));
    EXPECT_EQ(text, "EDIT C:\\GAMES\\RUN.TXT");
    BiosFlushKeys();
    // A host directory that is not there is refused as a DOS one is.
    PushKeys("\r");
    WriteLaunchBatch(LaunchNormal, "T", "~/nowhere", "CHESS", false);
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_EQ(Batch(), "");
    BiosFlushKeys();
    setenv("HOME", home.c_str(), 1);
    std::filesystem::remove_all(outside);
}

TEST_F(LaunchTest, DisketteDrivesAreAskedFor) {
    std::filesystem::create_directory(HostPath("FLOPPY"));
    DosMapDrives("C=" + root_ + ";A=" + root_ + "/FLOPPY");
    // Set again after the drives are mapped anew, so that the last check has a known starting
    // point.
    DosChDir("C:\\ZK");
    PushKeys("\x1b");  // No: nothing launched, no error box
    WriteLaunchBatch(LaunchNormal, "T", "A:\\", "GAME", false);
    EXPECT_EQ(LeaveMenu, 0);
    // The one Esc was used up by the question, and a refusal is no error, so no box waits for a
    // key.
    EXPECT_FALSE(BiosKeyPressed());
    PushKeys("\r");  // Yes
    // A small drive letter is recognised as a diskette too, and goes into the batch as it was
    // typed.
    WriteLaunchBatch(LaunchNormal, "T", "a:\\", "GAME", false);
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(Batch(), "@REM T\r\na:\r\nCD a:\\\r\nC:\\COMMAND /C GAME\r\nC:\r\nCD C:\\ZK\r\nZK /H /X\r\n");
    EXPECT_EQ(CurrentDir(), "C:\\ZK");
}

TEST_F(LaunchTest, MarkersChooseTheMode) {
    MenuItem* item = AddItem(KindSoftware, "C:\\GAMES", "");
    struct Case {
        const char* command;
        const char* expanded;
        std::uint8_t mode;
    };
    // Markers count in any case. Only the marker itself is cut out and the blanks around it stay,
    // hence " CHESS  ". If both kinds occur, !NoShell wins. In !BY!BYEE the inner !BYE goes first,
    // what is left closes up to a new !BYE, and that goes as well.
    const Case cases[] = {
        {"CHESS", "CHESS", LaunchNormal},
        {"CHESS !bye", "CHESS ", LaunchNoReturn},
        {"!NoShell CHESS", " CHESS", LaunchNoShell},
        {"!BYE CHESS !noshell !Bye", " CHESS  ", LaunchNoShell},
        {"!BY!BYEE X", " X", LaunchNoReturn},  // removal repeats until none is left
    };
    for (const Case& c : cases) {
        PString<255> expanded;
        ASSERT_TRUE(PrepareCommand(*item, "C:\\GAMES", c.command, false, false, true, PString<12>(), expanded))
            << c.command;
        EXPECT_EQ(expanded, c.expanded) << c.command;
        // The mode is not returned: PrepareCommand leaves it in the global LaunchMode.
        EXPECT_EQ(LaunchMode, c.mode) << c.command;
    }
}

TEST_F(LaunchTest, CommandVariables) {
    struct Case {
        const char* command;
        const char* keys;
        bool ok;
        const char* expanded;
    };
    // Answers are trimmed, and a blank one leaves nothing, so both blanks around [Empty] remain.
    // Of nested brackets the inner ones are asked first: x turns [Name [Ext]] into [Name x], and y
    // then replaces all of that. A bracket without its partner gives an error box, closed by the
    // Enter.
    const Case cases[] = {
        {"EDIT [File to edit]", "  LETTER.TXT \r", true, "EDIT LETTER.TXT"},
        {"COPY [From] [To]", "A.TXT\rB.TXT\r", true, "COPY A.TXT B.TXT"},
        {"RUN [Name [Ext]]", "x\ry\r", true, "RUN y"},
        {"EDIT [File]", "\x1b", false, ""},
        {"EDIT [File", "\r", false, ""},
        {"EDIT File]", "\r", false, ""},
        {"EDIT [Empty] X", "   \r", true, "EDIT  X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        BiosFlushKeys();
        PushKeys(c.keys);
        PString<255> text;
        EXPECT_EQ(ExpandCommandVariables("C:\\GAMES", c.command, text, true), c.ok);
        // The text is compared only after success; a cancelled expansion promises nothing about
        // it.
        if (c.ok) { EXPECT_EQ(text, c.expanded); }
        EXPECT_FALSE(BiosKeyPressed());  // every dialog was answered, none asked twice
    }
}

TEST_F(LaunchTest, ActivatingItems) {
    Settings.ConfirmActions = 0;
    // Software: the batch is written and the menu is left.
    MenuItem* sw = AddItem(KindSoftware, "C:\\GAMES", "CHESS [Level]", 1);
    PushKeys("3\r");
    ActivateItem(sw);
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(Batch(),
              "@REM Item\r\nC:\r\nCD C:\\GAMES\r\nC:\\COMMAND /C CHESS 3\r\nC:\\COMMAND /C PAUSE\r\nC:\r\nCD "
              "C:\\ZK\r\nZK /H /X\r\n");
    EXPECT_EQ(sw->Command, "CHESS [Level]");  // the item itself is never changed
    LeaveMenu = 0;
    // The old batch has to go, because the steps below take a missing file as proof that nothing
    // was launched.
    std::filesystem::remove(HostPath("ZK/ZK_APP.BAT"));

    // Confirmation answered No: nothing launched.
    Settings.ConfirmActions = 1;
    MenuItem* plain = AddItem(KindSoftware, "C:\\GAMES", "CHESS");
    PushKeys("\x1b");
    ActivateItem(plain);
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_FALSE(HostExists("ZK/ZK_APP.BAT"));
    // A password the check does not grant: nothing launched.
    Settings.ConfirmActions = 0;
    MenuItem* secret = AddItem(KindSoftware, "C:\\GAMES", "CHESS", 0, "SECRET");
    ActivateItem(secret);
    EXPECT_EQ(LeaveMenu, 0);
    EXPECT_FALSE(HostExists("ZK/ZK_APP.BAT"));

    // A Page item on the current page only beeps; another page is shown.
    MenuItem* here = AddItem(KindPage, "", "", 1);
    ActivateItem(here);
    EXPECT_EQ(CurrentPage, 1);
    MenuItem* there = AddItem(KindPage, "", "", 4);
    ActivateItem(there);
    EXPECT_EQ(CurrentPage, 4);
    // Back to page 1, where AddItem puts and looks up the items that follow.
    CurrentPage = 1;

    // A Macro item plays its file; an empty name does nothing.
    WriteHost("ZK/DEMO.MAC", "32 0 0 65 0 0 0 0 0\r\n");
    MenuItem* macro = AddItem(KindMacro, "C:\\ZK\\DEMO.MAC", "", 2);
    ActivateItem(macro);
    EXPECT_EQ(MacroMode, MacroPlaying);
    EXPECT_EQ(MacroSpeed, 2);
    // Without this the macro would still be playing, and the check on the empty name could not
    // show that nothing was started.
    StopMacro();
    MenuItem* none = AddItem(KindMacro, "", "");
    ActivateItem(none);
    EXPECT_EQ(MacroMode, MacroOff);

    // No item for a key: only a beep.
    ActivateItem(nullptr);
    EXPECT_EQ(LeaveMenu, 0);
}

TEST_F(LaunchTest, ConfirmationsBeforeLeaving) {
    Settings.ConfirmActions = 1;
    PushKeys("\x1b");
    ConfirmQuit();
    EXPECT_EQ(LeaveMenu, 0);
    PushKeys("\r");
    // Enter confirms, and the exit writes its own short batch without a restart line.
    ConfirmQuit();
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_EQ(Batch(), "CD \\\r\n");
    LeaveMenu = 0;
    // The password was just asked: no second question.
    MenuPassword = "PW";
    ProtectDos = 1;
    // No key is queued for this call, so it has to get by without a question although
    // confirmations are switched on.
    ConfirmDosShell();
    EXPECT_EQ(LeaveMenu, 1);
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(LaunchTest, PageJumpsAskOnlyForADifferentPassword) {
    PagePasswords[1] = "SAME";
    PagePasswords[2] = "SAME";
    PagePasswords[3] = "OTHER";
    // Page 2 has the same password as page 1, the page being left, so the jump needs no question.
    // Page 3 has another one and is refused.
    GoToPage(2, false);
    EXPECT_EQ(CurrentPage, 2);
    GoToPage(3, false);  // the check refuses without the password service
    EXPECT_EQ(CurrentPage, 2);
    // 0 and 51 lie just outside the pages 1 to 50, and such a jump is ignored.
    GoToPage(0, false);
    GoToPage(51, true);
    EXPECT_EQ(CurrentPage, 2);
}

}  // namespace
