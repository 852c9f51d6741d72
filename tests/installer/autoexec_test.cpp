// The AUTOEXEC.BAT update: the lines, the end-of-file mark, the question and every failure.
#include "installer/autoexec.h"
#include "installer/install.h"

#include "install_test_support.h"

#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how the menu is added to AUTOEXEC.BAT, first in functions that turn strings into strings
// and then in UpdateAutoexec, run against a scratch drive C. The answer keys wait in the BIOS key
// buffer before the call, and the outcome is read from the host file, the screen text and the two
// result flags of the installer. The flags, DestinationDir, the console and the key buffer are
// global, so the fixture sets them up again for each test, with start-up before DestinationDir.
const std::string AddedForZk =
    "\r\nREM Set search path to include the menu\r\nPATH %PATH%;C:\\ZK\r\n"
    "REM Change to the the menu directory and run ZK\r\nC:\r\nCD C:\\ZK\r\nZK\r\n";

TEST(AutoexecLines, BlocksForEachDestination) {
    EXPECT_EQ(AutoexecAddedLines("C:\\ZK"), AddedForZk);
    // The text for a new file takes the directory as it is given, so the trailing backslash shows
    // up in both the PATH and the CD line.
    EXPECT_EQ(AutoexecNewFile("C:\\ZK\\"),
              "PATH C:\\;C:\\ZK\\\r\nPROMPT $P $G\r\n\r\nREM Change to the the menu directory and run ZK\r\n"
              "C:\r\nCD C:\\ZK\\\r\nZK\r\n");
    struct {
        const char* dest;
        const char* stripped;
        const char* path;
        const char* drive;
        const char* cd;
    } cases[] = {
        {"C:\\ZK\\", "C:\\ZK", "PATH %PATH%;C:\\ZK\r\n", "\r\nC:\r\n", "CD C:\\ZK\r\n"},
        {"D:\\TOOLS\\MENU\\", "D:\\TOOLS\\MENU", "PATH %PATH%;D:\\TOOLS\\MENU\r\n", "\r\nD:\r\n",
         "CD D:\\TOOLS\\MENU\r\n"},
        {"C:\\", "C:\\", "PATH %PATH%;C:\\\r\n", "\r\nC:\r\n", "CD C:\\\r\n"},
    };
    for (const auto& c : cases) {
        std::string d = WithoutTrailingBackslash(c.dest);
        EXPECT_EQ(d, c.stripped);
        std::string block = AutoexecAddedLines(d);
        EXPECT_NE(block.find(c.path), std::string::npos) << c.dest;
        // The line ends around the drive are part of the search, otherwise the "C:" inside the
        // PATH line would match as well.
        EXPECT_NE(block.find(c.drive), std::string::npos) << c.dest;
        EXPECT_NE(block.find(c.cd), std::string::npos) << c.dest;
    }
}

TEST(AutoexecLines, AppendingHonoursLineEndsAndTheEndOfFileMark) {
    const std::string b = "<block>";
    // With two characters before them, 130 bytes put the mark 131 bytes from the end, outside the
    // 128 that are searched. The last case has 127 bytes after its mark, which makes the mark the
    // first of those 128.
    std::string long130(130, 'x');
    // A hex escape swallows all hex digits that follow it. Text beginning with 0-9 or a-f must
    // therefore stand in a separate literal after \x1A; the "g" of "garbage" ends the escape by
    // itself.
    struct {
        const char* what;
        std::string existing;
        std::string expected;
    } cases[] = {
        {"ended last line", "ECHO OFF\r\n", "ECHO OFF\r\n<block>"},
        {"unterminated last line (the block's empty line ends it)", "ECHO OFF", "ECHO OFF<block>"},
        {"empty file", "", "<block>"},
        {"mark at the end is overwritten", "ECHO OFF\r\n\x1A", "ECHO OFF\r\n<block>"},
        {"the first mark of the last 128 bytes, and all after it, go", "A\r\n\x1Agarbage\x1A", "A\r\n<block>"},
        {"a mark before the last 128 bytes stays", std::string("A\x1A") + long130,
         std::string("A\x1A") + long130 + "<block>"},
        {"a mark exactly 128 bytes from the end counts", std::string("B\x1A") + std::string(127, 'y'), "B<block>"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppendToBatchText(c.existing, b), c.expected) << c.what;
}

// The question and the file on a scratch drive C.
struct AutoexecFixture : ::testing::Test {
    ScratchDrives drives{"C"};
    std::string path;
    void SetUp() override {
        path = drives.Host('C', "AUTOEXEC.BAT");
        ConsoleReset();
        BiosFlushKeys();
        InstallStartUp("A:\\INSTALL");
        // Start-up puts its own default, C:\ZK, in DestinationDir, so the form with the backslash
        // has to be assigned after it.
        DestinationDir = "C:\\ZK\\";
    }
    // A key left unread would otherwise answer the question of the next test.
    void TearDown() override { BiosFlushKeys(); }
    void Answer(std::initializer_list<std::uint16_t> keys) {
        // All keys are queued before the call, because UpdateAutoexec asks and waits within it and
        // the test gets control back only at the end.
        for (std::uint16_t k : keys) BiosPushKey(k);
        UpdateAutoexec();
    }
};

TEST_F(AutoexecFixture, YesAppendsToAnExistingFile) {
    ASSERT_TRUE(WriteHostFile(path, "@ECHO OFF\r\nPROMPT $P$G"));
    Answer({CharKey('y'), CharKey(' ')});
    EXPECT_EQ(ReadHostFile(path), "@ECHO OFF\r\nPROMPT $P$G" + AddedForZk);
    // Appending strips the backslash from the global DestinationDir itself, not just from the text
    // written; creating a new file leaves it in place.
    EXPECT_EQ(DestinationDir.Str(), "C:\\ZK");
    EXPECT_FALSE(InstallAborted);
    EXPECT_NE(ScreenText().find("The menu has been added to your AUTOEXEC.BAT file."), std::string::npos);
    EXPECT_FALSE(BiosKeyPressed());  // "Press any key" took the second key
}

TEST_F(AutoexecFixture, YesCreatesAMissingFile) {
    Answer({CharKey('Y'), CharKey(' ')});
    EXPECT_EQ(ReadHostFile(path), AutoexecNewFile("C:\\ZK\\"));
    EXPECT_EQ(DestinationDir.Str(), "C:\\ZK\\");
}

TEST_F(AutoexecFixture, NoAndEscWriteNothing) {
    ASSERT_TRUE(WriteHostFile(path, "REM mine\r\n"));
    Answer({CharKey('n')});
    EXPECT_EQ(ReadHostFile(path), "REM mine\r\n");
    EXPECT_FALSE(InstallAborted);
    EXPECT_NE(ScreenText().find("Type 'Y' for Yes, or 'N' for No -->N"), std::string::npos);
    // The second question runs on the state the first one left: "N" had not set InstallAborted, so
    // it is Esc (0x011B) that sets it here.
    Answer({0x011B});
    EXPECT_EQ(ReadHostFile(path), "REM mine\r\n");
    EXPECT_TRUE(InstallAborted);
}

TEST_F(AutoexecFixture, OtherKeysBeepAndWait) {
    static int tones = 0;
    // The counter is static because the hook's lambda captures nothing, and it is cleared here so
    // that a repeated run in the same process starts from zero.
    tones = 0;
    SetSpeakerHook([](int hz) { tones += hz > 0; });
    Answer({CharKey('7'), CharKey('n')});
    SetSpeakerHook(nullptr);
    EXPECT_EQ(tones, 2);  // one beep of two tones, at 150 Hz
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AutoexecFixture, EveryFailureIsReportedAndLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        bool existing;
        DosFaults faults;
        bool readOnlyAttr;
    };
    DosFaults readOnly;
    readOnly.ReadOnly = true;
    DosFaults full;
    // The added block and the new file's text are both longer than 20 bytes, so the disk fills in
    // the middle of the write and the old content, or the absence of a file, has to be restored.
    full.DiskFullAfterBytes = 20;
    DosFaults unreadable;
    unreadable.Unreadable = true;
    const Case cases[] = {
        {"write-protected drive, existing file", true, readOnly, false},
        {"write-protected drive, no file", false, readOnly, false},
        {"full disk, existing file", true, full, false},
        {"full disk, no file", false, full, false},
        {"unreadable existing file", true, unreadable, false},
        {"read-only file", true, DosFaults{}, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        if (c.existing) { ASSERT_TRUE(WriteHostFile(path, "REM old\r\n")); }
        // Mode 444: read-only for everyone, root included (whom the host would let write it).
        if (c.readOnlyAttr)
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
        // The screen is cleared for each case, or the error text of the case before would satisfy
        // the search below.
        ConsoleReset();
        InstallStartUp("A:\\INSTALL");
        DestinationDir = "C:\\ZK\\";
        // The faults are in force just for the call and are cleared before the file is looked at.
        SetDosFaults(c.faults);
        BiosPushKey(CharKey('Y'));
        BiosPushKey(0x011B);  // for the error box
        UpdateAutoexec();
        ClearDosFaults();
        EXPECT_NE(ScreenText().find("ERROR: Unable to modify AUTOEXEC.BAT!"), std::string::npos) << c.what;
        // The Esc that closes the error box is not an Esc at the question: the installation goes
        // on, neither aborted nor failed.
        EXPECT_FALSE(InstallAborted) << c.what;
        EXPECT_FALSE(InstallFailed) << c.what;
        if (c.existing) {
            EXPECT_EQ(ReadHostFile(path), "REM old\r\n") << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        }
        if (c.readOnlyAttr) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

TEST(AutoexecNoDriveC, IsAFailureToo) {
    // AUTOEXEC.BAT belongs to drive C even when the menu goes to D, so without a drive C the
    // update ends in the same error box.
    ScratchDrives drives{"D"};
    ConsoleReset();
    InstallStartUp("A:\\INSTALL");
    DestinationDir = "D:\\ZK\\";
    BiosPushKey(CharKey('Y'));
    BiosPushKey(0x011B);
    UpdateAutoexec();
    EXPECT_NE(ScreenText().find("ERROR: Unable to modify AUTOEXEC.BAT!"), std::string::npos);
}

}  // namespace
