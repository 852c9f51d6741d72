// The installer's steps in process: the line editor, the gauge, start-up and screen, extraction
// with its hooks, the icon files, the destination question.
#include "installer/install.h"

#include "install_test_support.h"

#include "archive/zip_reader.h"
#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Runs the installer's steps one at a time in process, feeds them keys and checks the console
// cells, the global results and the files on scratch drives. Keys for a prompt come from a
// KeyScript, which must exist before the step is called and keeps a picture of the screen for the
// keys it hands out; an Esc meant for the gauge is pushed into the BIOS buffer instead. The steps
// share SourceDir, DestinationDir, the byte counters, InstallFailed and InstallAborted, so most
// tests begin with FreshInstaller and then set what they need.
constexpr std::uint16_t Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08;
// These keys carry no character and are known by their scan code alone, 0x4B for Left. The
// constants above have both parts: 0x1C0D is scan code 1C in the high byte and carriage return,
// 0D, in the low one.
const std::uint16_t Left = ScanKey(0x4B), Right = ScanKey(0x4D), Home = ScanKey(0x47), End = ScanKey(0x4F),
                    Del = ScanKey(0x53), Up = ScanKey(0x48);

std::vector<std::uint16_t> Keys(std::initializer_list<std::uint16_t> keys) { return keys; }
// The letters are passed on in the case they are written in, so that the capitals in the results
// are the work of EditLine.
std::vector<std::uint16_t> Typed(const std::string& text, std::vector<std::uint16_t> after = {}) {
    std::vector<std::uint16_t> keys;
    for (char c : text) keys.push_back(CharKey(c));
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
}

// A fresh screen: the console model alone, colour mode, the installer's start-up done.
void FreshInstaller(std::string_view program = "A:\\INSTALL") {
    ConsoleReset();
    // Keys left over from an earlier test would be taken as answers by the next step.
    BiosFlushKeys();
    InstallStartUp(program);
}

// The text of a window row (1-based), as the screen shows it.
std::string WindowRow(int row) {
    std::string bytes;
    // Row 1 is screen row WorkY1. Trailing blanks are cut off afterwards, so an expected text must
    // not end in spaces, and the rest is converted from code page 437 so that it can be compared
    // with UTF-8 literals.
    for (int x = WorkX1; x <= WorkX2; ++x) bytes += static_cast<char>(ConsoleCellAt(x, WorkY1 + row - 1).Ch);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return Cp437ToUtf8(bytes);
}

// ---- EditLine ----

struct EditCase {
    const char* what;
    const char* start;
    std::vector<std::uint16_t> keys;
    // The text is expected back in the caller's variable even after Esc: "abc" and Esc leave
    // C:\ZKABC there although the result is false. A caller must look at the result before using
    // the text.
    const char* expected;
    bool accepted;
};

TEST(EditLine, KeysEditTheTextInCapitals) {
    // The field opens with the cursor behind the last character. In "Backspace in the middle" Left
    // therefore moves it between C and D of ABCD, and Backspace takes the C, giving ABD.
    const EditCase cases[] = {
        {"Enter keeps the text", "C:\\ZK", Keys({Enter}), "C:\\ZK", true},
        {"typing appends in capitals", "C:\\ZK", Typed("\\menu", Keys({Enter})), "C:\\ZK\\MENU", true},
        {"Esc gives false", "C:\\ZK", Typed("abc", Keys({Esc})), "C:\\ZKABC", false},
        {"Home then a letter inserts at the start", "ZK", Keys({Home, CharKey('x'), Enter}), "XZK", true},
        {"Left twice inserts before the last two", "ABCD", Keys({Left, Left, CharKey('-'), Enter}), "AB-CD", true},
        {"Left stops at the start", "AB", Keys({Left, Left, Left, Left, CharKey('1'), Enter}), "1AB", true},
        {"Right stops at the end", "AB", Keys({Home, Right, Right, Right, CharKey('1'), Enter}), "AB1", true},
        {"End after Home appends", "AB", Keys({Home, End, CharKey('c'), Enter}), "ABC", true},
        {"Del removes the character after the cursor", "ABC", Keys({Home, Del, Enter}), "BC", true},
        {"Del at the end does nothing", "ABC", Keys({Del, Enter}), "ABC", true},
        {"Backspace removes the character before", "ABC", Keys({Backspace, Enter}), "AB", true},
        {"Backspace at the start does nothing", "ABC", Keys({Home, Backspace, Enter}), "ABC", true},
        {"Backspace in the middle", "ABCD", Keys({Left, Backspace, Enter}), "ABD", true},
        {"other keys do nothing", "AB", Keys({Up, 0x0F09, CharKey('\x01'), ScanKey(0x3B), Enter}), "AB", true},
        {"empty text can be edited", "", Typed("b", Keys({Enter})), "B", true},
    };
    for (const EditCase& c : cases) {
        ConsoleReset();
        // EditLine counts its row from the top of the current window, so row 3 is screen row
        // WorkY1 + 2, and the window must be set before the call.
        ConsoleWindow(WorkX1, WorkY1, WorkX2, WorkY2);
        InstallAborted = false;
        PathString text = c.start;
        KeyScript script(c.keys);
        bool accepted = EditLine(3, 72, text);
        EXPECT_EQ(text.Str(), c.expected) << c.what;
        EXPECT_EQ(accepted, c.accepted) << c.what;
        // Esc has two effects that must agree: EditLine returns false and InstallAborted is set.
        EXPECT_EQ(InstallAborted, !c.accepted) << c.what;
        // Together the two counts show that EditLine read exactly the keys of the case: none was
        // left over and no further one was asked for.
        EXPECT_EQ(script.Left(), 0u) << c.what;
        EXPECT_EQ(script.Overrun(), 0u) << c.what;
        // The field shows the text as it ends, in black on light gray, 72 columns wide.
        EXPECT_EQ(WindowRow(3), c.expected) << c.what;
        EXPECT_EQ(ConsoleCellAt(WorkX1, WorkY1 + 2).Attr, AttrField) << c.what;
        // A field of 72 columns ends at offset 71, so the cell at offset 72 must already have
        // another attribute.
        EXPECT_EQ(ConsoleCellAt(WorkX1 + 71, WorkY1 + 2).Attr, AttrField) << c.what;
        EXPECT_NE(ConsoleCellAt(WorkX1 + 72, WorkY1 + 2).Attr, AttrField) << c.what;
    }
}

TEST(EditLine, UpperHalfLettersAreTypedInCapitalsAndExtendedKeysOfTheSameNumberAreNot) {
    ConsoleReset();
    ConsoleWindow(WorkX1, WorkY1, WorkX2, WorkY2);
    InstallAborted = false;
    PathString text = "C:\\";
    // u-umlaut, a-umlaut and e-acute typed; Alt+T (148, the number of o-umlaut) and Left (203).
    KeyScript script(
        Keys({CharKey(0x81), CharKey(0x84), ScanKey(0x14), CharKey(0x82), ScanKey(0x4B), CharKey(0x94), Enter}));
    EXPECT_TRUE(EditLine(3, 72, text));
    // The first three letters become 9A, 8E and 90. Left then steps back over the 90, and the
    // o-umlaut goes in before it as 99. Alt+T adds nothing, although its number equals that of a
    // letter, because it comes without a character.
    EXPECT_EQ(text.Str(), "C:\\\x9A\x8E\x99\x90");
    EXPECT_EQ(WindowRow(3), "C:\\\u00dc\u00c4\u00d6\u00c9");
}

TEST(EditLine, StopsAtTheMaximumAndThrowsAwayWaitingKeys) {
    ConsoleReset();
    ConsoleWindow(WorkX1, WorkY1, WorkX2, WorkY2);
    InstallAborted = false;
    BiosPushKey(CharKey('Q'));  // typed before the field opened: thrown away
    // 70 of the 72 places are taken, so B and C still fit and the D is refused. The Q would have
    // used one of them had it not been thrown away.
    PathString text = std::string(70, 'A');
    KeyScript script(Typed("bcd", Keys({Enter})));
    EXPECT_TRUE(EditLine(1, 72, text));
    EXPECT_EQ(text.Str(), std::string(70, 'A') + "BC");
}

TEST(EditLine, CursorFollowsThePosition) {
    ConsoleReset();
    ConsoleWindow(WorkX1, WorkY1, WorkX2, WorkY2);
    PathString text = "ABCDE";
    // After Home and Right the cursor waits in column 2; the snapshot is taken before Enter.
    KeyScript script(Keys({Home, Right, Enter}));
    EditLine(2, 72, text);
    // The cursor is still where editing ended after Enter: Home puts it in column 1 and Right in
    // column 2. Row and column count from the corner of the window.
    EXPECT_EQ(ConsoleWhereX(), 2);
    EXPECT_EQ(ConsoleWhereY(), 2);
}

// ---- the gauge ----

TEST(Gauge, LengthIsRoundedShareOfSeventyColumns) {
    struct {
        // The first two are added before the share is taken: (100 + 100) of 400 gives 35. Each can
        // be as large as 0xFFFFFFFF, so neither the sum nor the product with 70 may be computed in
        // 32 bits.
        std::uint32_t completed, done, total;
        int columns;
    } cases[] = {
        {0, 0, 1000, 0},
        {0, 1000, 1000, 70},
        {500, 0, 1000, 35},
        {0, 7, 1000, 0},                    // 0.49 columns
        {0, 8, 1000, 1},                    // 0.56 columns
        {0, 1, 140, 1},                     // exactly half a column rounds up
        {0, 3, 140, 2},                     // 1.5 columns
        {100, 100, 400, 35},                // completed entries and the current one together
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 70},  // no overflow with the largest sizes
        {0x80000000u, 0, 0xFFFFFFFFu, 35},
        {0, 0, 0, 70},         // an archive of empty entries: full, never a division by zero
        {900, 900, 1000, 70},  // more than the total is never longer than the gauge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GaugeLength(c.completed, c.done, c.total), c.columns)
            << c.completed << " + " << c.done << " of " << c.total;
    }
}

// ---- start-up and screen ----

TEST(StartUp, SourceDirIsTheProgramsDirectory) {
    struct {
        const char* program;
        const char* source;
    } cases[] = {
        {"A:\\INSTALL", "A:\\"},
        {"C:\\TOOLS\\INSTALL", "C:\\TOOLS"},
        {"D:\\A\\B\\INSTALL", "D:\\A\\B"},
        {"", ""},
    };
    for (const auto& c : cases) {
        FreshInstaller(c.program);
        EXPECT_EQ(SourceDir.Str(), c.source) << c.program;
        EXPECT_EQ(DestinationDir.Str(), "C:\\ZK");
        EXPECT_FALSE(InstallFailed);
        EXPECT_FALSE(InstallAborted);
    }
}

TEST(StartUp, DrawsTheFrameBannerAndWorkWindow) {
    FreshInstaller();
    EXPECT_EQ(
        ConsoleRowText(1), "╔" + [] {
            std::string s;
            for (int i = 0; i < 78; ++i) s += "═";
            return s;
        }() + "╗");
    // The row text is UTF-8, in which a frame character takes three bytes, and substr counts
    // bytes. That is why the corner is three long here, and why the title below starts at 3 + 26:
    // the left frame and the blanks of columns 2 to 27.
    EXPECT_EQ(ConsoleRowText(24).substr(0, 3), "╚");
    std::string separator = "╟";
    for (int i = 0; i < 78; ++i) separator += "─";
    separator += "╢";
    EXPECT_EQ(ConsoleRowText(5), separator);
    EXPECT_EQ(ConsoleRowText(22), separator);
    // "ICONARA (TM) INSTALLATION" has 25 characters: it starts in column 40 - 12 = 28.
    EXPECT_EQ(ConsoleRowText(2).substr(3 + 26), "ICONARA (TM) INSTALLATION" + std::string(27, ' ') + "║");
    EXPECT_EQ(ConsoleCellAt(28, 2).Ch, 'I');
    EXPECT_EQ(ConsoleCellAt(28, 2).Attr, AttrText);
    // "Press ESC to exit the INSTALL program" (37 characters) starts in column 40 - 18 = 22.
    EXPECT_EQ(ConsoleCellAt(22, 23).Ch, 'P');
    EXPECT_EQ(ConsoleCellAt(1, 1).Attr, AttrHeading);
    EXPECT_EQ(ConsoleCellAt(40, 10).Attr, AttrHeading);      // the cleared work window
    EXPECT_EQ(ConsoleCellAt(1, 25).Attr, ConsoleStartAttr);  // row 25 is outside the frame
    // The window belongs to the console and stays set after start-up; the later steps write with
    // rows and columns relative to it.
    EXPECT_EQ(ConsoleWindowWidth(), 73);
    EXPECT_EQ(ConsoleWindowHeight(), 15);
}

TEST(StartUp, MonochromeScreenKeepsTheStartAttributeOutsideFieldAndGauge) {
    ConsoleReset();
    // The mode has to be changed between the reset and start-up, because start-up is where
    // ColorScreen gets its value.
    ConsoleSetVideoMode(VideoModeMonoText);
    InstallStartUp("A:\\INSTALL");
    EXPECT_FALSE(ColorScreen);
    EXPECT_EQ(ConsoleCellAt(1, 1).Attr, ConsoleStartAttr);
    EXPECT_EQ(ConsoleCellAt(28, 2).Attr, ConsoleStartAttr);
    PathString text = "A:\\";
    {
        KeyScript script(Keys({Enter}));
        EditLine(6, 72, text);
    }
    // The input field keeps its own colours in monochrome too, so that it stands out, and the
    // start attribute is current again once the field is closed.
    EXPECT_EQ(ConsoleCellAt(WorkX1, WorkY1 + 5).Attr, AttrField);
    EXPECT_EQ(ConsoleAttr(), ConsoleStartAttr);
    // The video mode is global, so it is set back here for the tests that follow.
    ConsoleSetVideoMode(VideoModeColorText);
}

TEST(ErrorBox, WaitsForEscAndIgnoresOtherKeys) {
    FreshInstaller();
    KeyScript script(Keys({CharKey('x'), Enter, Esc}));
    ShowInstallError("Please enter a drive letter.");
    // No key is left, so x and Enter were read and passed over, and the box returned at the Esc.
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(script.Overrun(), 0u);
    // The message is still on the screen after the box has returned; clearing it is left to
    // whatever is drawn next.
    EXPECT_EQ(WindowRow(3), "ERROR: Please enter a drive letter.");
    EXPECT_EQ(WindowRow(5), "Press ESC to continue...");
    EXPECT_EQ(ConsoleCellAt(WorkX1, WorkY1 + 2).Attr, AttrHeading);
}

// ---- extraction ----

struct ExtractFixture : ::testing::Test {
    ScratchDrives drives{"AC"};
    void SetUp() override {
        FreshInstaller();
        SourceDir = "A:\\";
        ASSERT_EQ(DosMkDir("C:\\ZK"), DosOk);
        // Extraction writes into the current directory, not into DestinationDir, so C:\ZK has to
        // be made and entered before it.
        ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
    }
    void WriteArchive(const std::vector<StoredEntry>& entries) {
        // A failed ASSERT leaves this helper only; the calling test goes on without its archive.
        ASSERT_TRUE(WriteHostFile(drives.Host('A', "ZK.ZIP"), BuildStoredZip(entries)));
    }
};

TEST_F(ExtractFixture, ExtractsEveryEntryAndFillsTheGauge) {
    WriteArchive({{"ZK_PROG", std::string(10000, 'p')},
                  {"$K_COLOR.DEF", std::string(2064, 'c')},
                  {"EMPTY.TXT", ""},
                  {"MENU.TXT", "menu\r\n"}});
    KeyScript script({});
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    EXPECT_FALSE(InstallFailed);
    EXPECT_FALSE(InstallAborted);
    // The total is the sum of the entry sizes: 10000 + 2064 + 0 + 6. The empty entry adds nothing
    // but must still give a file.
    EXPECT_EQ(TotalBytes, 12070u);
    EXPECT_EQ(CompletedBytes, 12070u);
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/ZK_PROG")), std::string(10000, 'p'));
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/MENU.TXT")), "menu\r\n");
    EXPECT_TRUE(HostExists(drives.Host('C', "ZK/EMPTY.TXT")));
    EXPECT_EQ(WindowRow(1), "EXTRACTING: Program Files");
    EXPECT_EQ(WindowRow(4), "Installing: MENU.TXT");
    // The full bar on both rows, in white on red, between the gauge's sides.
    for (int row : {7, 8}) {
        // The bar is made of blanks on a coloured ground, so the text shows just the two sides and
        // its length can be read from the attributes alone.
        EXPECT_EQ(WindowRow(row), "│" + std::string(70, ' ') + "│") << row;
        EXPECT_EQ(ConsoleCellAt(WorkX1 + 1, WorkY1 + row - 1).Attr, AttrGaugeBar) << row;
        EXPECT_EQ(ConsoleCellAt(WorkX1 + 70, WorkY1 + row - 1).Attr, AttrGaugeBar) << row;
        EXPECT_NE(ConsoleCellAt(WorkX1 + 71, WorkY1 + row - 1).Attr, AttrGaugeBar) << row;
    }
    std::string scale = "├";
    // The marks stand every 18 columns. The half mark at 36 is window column 37 counting the left
    // corner, which is where the ½ of the next row stands after E and 35 blanks.
    for (int i = 1; i <= 70; ++i) scale += (i == 18 || i == 36 || i == 54) ? "┬" : "─";
    scale += "┤";
    EXPECT_EQ(WindowRow(9), scale);
    EXPECT_EQ(WindowRow(10), "E" + std::string(35, ' ') + "½" + std::string(34, ' ') + "F");
    EXPECT_FALSE(ArchiveIsOpen());
}

// The bar's length on the screen (row 7 of the window).
int BarOnScreen() {
    int n = 0;
    // Cells are counted by attribute, since the bar has no characters of its own; the loop leaves
    // out the two sides of the gauge.
    for (int x = WorkX1 + 1; x <= WorkX1 + 70; ++x) n += ConsoleCellAt(x, WorkY1 + 6).Attr == AttrGaugeBar;
    return n;
}
// This is a variable of the file because the hook's lambda captures nothing.
std::vector<int> BarsSeen;

TEST_F(ExtractFixture, GaugeGrowsWithTheEngineBlocks) {
    // 1000 bytes, then 12000 bytes written in blocks of 4096: the bar after each block.
    WriteArchive({{"ONE", std::string(1000, '1')}, {"TWO", std::string(12000, '2')}});
    BarsSeen.clear();
    SetPumpHook([](int) { BarsSeen.push_back(BarOnScreen()); });
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    SetPumpHook(nullptr);
    EXPECT_FALSE(InstallFailed);
    // 1000/13000, (1000+4096)/13000, (1000+8192)/13000, 13000/13000 of 70 columns.
    std::vector<int> expected = {5, 27, 49, 70};
    // The hook can run several times while the bar has the same length, so repeats are dropped
    // before comparing. With 5096 of 13000 bytes, 70 columns give 27.4 and thus 27; with 9192 they
    // give 49.49 and thus 49. An empty bar seen by the hook would put a 0 in front and fail the
    // test.
    std::vector<int> changes;
    for (int n : BarsSeen)
        if (changes.empty() || changes.back() != n) changes.push_back(n);
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(CompletedBytes, 13000u);
}

TEST_F(ExtractFixture, EscInTheGaugeStopsAndDeletesTheFileBeingWritten) {
    WriteArchive({{"FIRST", std::string(100, 'f')}, {"BIG", std::string(20000, 'b')}, {"LAST", "l"}});
    // Esc waits in the keyboard when the extraction starts: the first gauge update takes it.
    BiosPushKey(Esc);
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    // An Esc is an abort and not a failure; the two flags are kept apart because the closing
    // screen has a different text for each.
    EXPECT_TRUE(InstallAborted);
    EXPECT_FALSE(InstallFailed);
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/FIRST")));
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/BIG")));
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/LAST")));
    EXPECT_EQ(ScreenText().find("ERROR"), std::string::npos);  // Esc is no error
    EXPECT_FALSE(ArchiveIsOpen());
}

TEST_F(ExtractFixture, EscDuringALaterEntryKeepsTheFinishedOnes) {
    WriteArchive({{"FIRST", std::string(100, 'f')}, {"BIG", std::string(20000, 'b')}});
    // Esc comes at the first gauge update of the second entry (the first entry's last update
    // has already counted it as completed).
    static int seen = 0;
    static bool pushed = false;
    seen = 0;
    pushed = false;
    SetPumpHook([](int) {
        // CompletedBytes is 100 from the end of FIRST until BIG is finished. The first call that
        // sees it still belongs to FIRST, so the second is the one that falls inside BIG; the flag
        // keeps the Esc from being pushed twice.
        if (!pushed && CompletedBytes == 100 && ++seen == 2) {
            pushed = true;
            BiosPushKey(0x011B);
        }
    });
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    SetPumpHook(nullptr);
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(InstallAborted);
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/FIRST")), std::string(100, 'f'));
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/BIG")));
}

TEST_F(ExtractFixture, DamagedEntryShowsTwoErrorBoxesAndFails) {
    // The third value replaces the entry's CRC-32 with one that does not fit its data, so the data
    // can be read but the check at its end fails.
    WriteArchive({{"GOOD", "good data"}, {"BAD", "damaged data", 0x12345678}, {"NEVER", "x"}});
    KeyScript script(Keys({Esc, Esc}));
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    EXPECT_TRUE(InstallFailed);
    ASSERT_EQ(script.Screens().size(), 2u);
    EXPECT_NE(script.Screens()[0].find("ERROR: Unable to extract menu files from archive!"), std::string::npos);
    EXPECT_NE(script.Screens()[1].find("ERROR: Bad CRC, file is probably corrupted"), std::string::npos);
    EXPECT_EQ(script.Screens()[1].find("Unable to extract"), std::string::npos);  // cleared between
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/GOOD")), "good data");
    // Extraction stops at the first damaged entry: NEVER is not made, while GOOD, a new name
    // finished before it, stays.
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/NEVER")));
    EXPECT_EQ(script.Overrun(), 0u);
}

// A reinstall from a damaged archive: the working files stay as they were, and no staged icon
// file is left behind.
TEST_F(ExtractFixture, ADamagedReinstallKeepsTheFilesThereAndLeavesNoStagedCopy) {
    ASSERT_TRUE(WriteHostFile(drives.Host('C', "ZK/ZK_PROG"), "the working program"));
    WriteArchive(
        {{"$K_COLOR.DEF", "colour icons"}, {"ZK_PROG", "a program cut short", -1, 0xFFFFFFFF}, {"ZK.HLP", "help"}});
    KeyScript script(Keys({Esc, Esc}));
    ExtractMenuFiles("Program Files", "ZK.ZIP");
    // The icon step is run after the failure on purpose. Once both steps are done the staged
    // $K_COLOR.DEF must be gone and must not have become ZK_COLOR.DEF.
    PlaceIconFiles();
    EXPECT_TRUE(InstallFailed);
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/ZK_PROG")), "the working program");
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/$K_COLOR.DEF")));
    EXPECT_FALSE(HostExists(drives.Host('C', "ZK/ZK_COLOR.DEF")));
    // A name starting with ".zk-" is a scratch copy of the extraction; rfind with position 0
    // matches at the start of the name and nowhere else.
    for (const auto& e : std::filesystem::directory_iterator(drives.Host('C', "ZK")))
        EXPECT_NE(e.path().filename().string().rfind(".zk-", 0), 0u) << e.path();
}

// A reinstall that fails at a later entry (one flipped bit: a bad CRC-32), or is stopped with
// Esc there, leaves the installation that was there whole: no file of it was replaced, the
// damaged entry never reaches its file, and no scratch copy stays. A new name the failed run
// made stays, as every extracted file does. Without a failure every file is the new one.
TEST_F(ExtractFixture, AReinstallReplacesEveryFileOrNone) {
    struct Case {
        const char* what;
        // A negative value keeps the entry's real CRC, and one of zero or more is stored in its
        // place. The checks below use the same sign to tell whether a failure is expected.
        std::int64_t crc;
        bool esc;
    } cases[] = {
        {"bad CRC in the last entry", 0x12345678, false},
        {"Esc during the last entry", -1, true},
        {"all well", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshInstaller();
        SourceDir = "A:\\";
        for (const char* f : {"ZK.HLP", "MENU.TXT", "ZK_PROG"})
            ASSERT_TRUE(WriteHostFile(drives.Host('C', std::string("ZK/") + f), std::string("old ") + f));
        // The scratch drives live for the whole test, so FRESH from the case before has to go or
        // it would no longer be a new name.
        std::remove(drives.Host('C', "ZK/FRESH").c_str());
        WriteArchive({{"ZK.HLP", "new help"},
                      {"FRESH", "a new file"},
                      {"MENU.TXT", "new menu"},
                      {"ZK_PROG", std::string(20000, 'p'), c.crc}});
        static bool pushed = false;
        pushed = false;
        if (c.esc) {
            // Esc at a gauge update of the last entry, after the others are complete.
            SetPumpHook([](int) {
                // The first three entries have 8, 10 and 8 bytes, so a count of 26 means they are
                // complete. The search for the name makes sure that the last entry has begun and
                // that the Esc does not land at the end of MENU.TXT.
                if (!pushed && CompletedBytes == 8 + 10 + 8 && ConsoleWhereY() > 0 &&
                    ScreenText().find("Installing: ZK_PROG") != std::string::npos) {
                    pushed = true;
                    BiosPushKey(0x011B);
                }
            });
            ExtractMenuFiles("Program Files", "ZK.ZIP");
            SetPumpHook(nullptr);
            EXPECT_TRUE(pushed);
        } else {
            // In the good case these two Esc keys stay unused: the gauge must not take keys of a
            // script, or InstallAborted would be set below. That is why the Esc case pushes its
            // key into the BIOS buffer.
            KeyScript script(Keys({Esc, Esc}));  // the two error boxes of a failure
            ExtractMenuFiles("Program Files", "ZK.ZIP");
        }
        // One outcome decides all three files that were there: they are all new or all old. FRESH
        // is checked without it, because a new name stays in each of the cases.
        const bool ok = c.crc < 0 && !c.esc;
        EXPECT_EQ(InstallFailed, c.crc >= 0);
        EXPECT_EQ(InstallAborted, c.esc);
        EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/ZK.HLP")), ok ? "new help" : "old ZK.HLP");
        EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/MENU.TXT")), ok ? "new menu" : "old MENU.TXT");
        EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/ZK_PROG")), ok ? std::string(20000, 'p') : "old ZK_PROG");
        EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK/FRESH")), "a new file");
        for (const auto& e : std::filesystem::directory_iterator(drives.Host('C', "ZK")))
            EXPECT_NE(e.path().filename().string().rfind(".zk-", 0), 0u) << e.path();
    }
}

TEST_F(ExtractFixture, MissingOrBrokenArchiveShowsItsStatusText) {
    struct {
        const char* what;
        std::string content;
        bool write;
        const char* text;
    } cases[] = {
        {"no archive", "", false, "ERROR: File not found"},
        {"not a ZIP file", std::string(600, 'z'), true, "ERROR: Not a ZIP file"},
        {"an archive without entries", BuildStoredZip({}), true, "ERROR: No matching files in protocol transmit"},
    };
    for (const auto& c : cases) {
        FreshInstaller();
        SourceDir = "A:\\";
        // The archive of the case before is removed, otherwise the case that expects none would
        // find one.
        std::remove(drives.Host('A', "ZK.ZIP").c_str());
        if (c.write) { ASSERT_TRUE(WriteHostFile(drives.Host('A', "ZK.ZIP"), c.content)); }
        KeyScript script(Keys({Esc}));
        ExtractMenuFiles("Program Files", "ZK.ZIP");
        EXPECT_TRUE(InstallFailed) << c.what;
        // One box is shown when the archive cannot be used at all, against two for a damaged
        // entry, so a single Esc is enough here.
        ASSERT_EQ(script.Screens().size(), 1u) << c.what;
        EXPECT_NE(script.Screens()[0].find(c.text), std::string::npos) << c.what << "\n" << script.Screens()[0];
        EXPECT_FALSE(ArchiveIsOpen()) << c.what;
    }
}

// ---- icon files ----

TEST(IconFiles, StagedFileBecomesTheIconFileUnlessOneIsThere) {
    ScratchDrives drives{"C"};
    ASSERT_TRUE(WriteHostFile(drives.Host('C', "$K_COLOR.DEF"), "new colour"));
    ASSERT_TRUE(WriteHostFile(drives.Host('C', "$K_MONO.DEF"), "new mono"));
    ASSERT_TRUE(WriteHostFile(drives.Host('C', "ZK_MONO.DEF"), "user's mono icons"));
    // Both names are looked up in the current directory, here the root of the scratch drive C. The
    // staged file disappears either way: it takes the free name, or it is deleted when the user
    // already has an icon file.
    PlaceIconFile("$K_COLOR.DEF", "ZK_COLOR.DEF");
    PlaceIconFile("$K_MONO.DEF", "ZK_MONO.DEF");
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK_COLOR.DEF")), "new colour");
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK_MONO.DEF")), "user's mono icons");
    EXPECT_FALSE(HostExists(drives.Host('C', "$K_COLOR.DEF")));
    EXPECT_FALSE(HostExists(drives.Host('C', "$K_MONO.DEF")));
    // Neither file there: nothing happens, and nothing fails.
    PlaceIconFile("$K_COLOR.DEF", "ZK_COLOR.DEF");
    EXPECT_EQ(ReadHostFile(drives.Host('C', "ZK_COLOR.DEF")), "new colour");
}

// ---- destination ----

TEST(Destination, DirectoryIsMadeEnteredAndNamed) {
    struct Case {
        const char* what;
        const char* typed;
        const char* driveDDir;  // D:'s current directory before the question
        const char* expected;   // DestinationDir afterwards
        const char* hostDir;    // where the current directory is, relative to the drives
    } cases[] = {
        {"the default", "", nullptr, "C:\\ZK\\", "C/ZK"},
        {"a new directory on D", "D:\\MENU", nullptr, "D:\\MENU\\", "D/MENU"},
        {"an existing directory", "D:\\OLD", nullptr, "D:\\OLD\\", "D/OLD"},
        {"a drive alone stays in its directory", "C:", nullptr, "C:\\", "C"},
        {"a relative name on a drive in its root", "D:MENU", nullptr, "D:\\MENU\\", "D/MENU"},
        {"a relative name on a drive elsewhere", "D:MENU", "D:\\OLD", "D:\\OLD\\MENU\\", "D/OLD/MENU"},
        {"a trailing backslash", "D:\\MENU\\", nullptr, "D:\\MENU\\", "D/MENU"},
    };
    for (const Case& c : cases) {
        ScratchDrives drives{"CD"};
        std::filesystem::create_directories(drives.Host('D', "OLD"));
        if (c.driveDDir) {
            ASSERT_EQ(DosChDir(c.driveDDir), DosOk);
            // D keeps \OLD as its own current directory while C is the current drive. D:MENU has
            // no backslash after the colon, so it starts from there and becomes D:\OLD\MENU\.
            ASSERT_EQ(DosSetDrive('C'), DosOk);
        }
        FreshInstaller();
        std::vector<std::uint16_t> keys;
        if (*c.typed) {
            keys.push_back(End);
            // The field offers C:\ZK, five characters, so five Backspaces from the end empty it.
            // An empty "typed" skips this and accepts the offer with Enter.
            for (int i = 0; i < 5; ++i) keys.push_back(Backspace);  // C:\ZK away
            for (const char* p = c.typed; *p; ++p) keys.push_back(CharKey(*p));
        }
        keys.push_back(Enter);
        KeyScript script(keys);
        AskDestination();
        EXPECT_FALSE(InstallAborted) << c.what;
        // DestinationDir comes back as a full path with exactly one backslash at the end, even
        // when the user typed that backslash or named just a drive.
        EXPECT_EQ(DestinationDir.Str(), c.expected) << c.what;
        PathString cur;
        // Drive 0 stands for the current drive, so this also shows that AskDestination changed to
        // the drive it was given.
        ASSERT_EQ(DosGetCurDir(0, cur), DosOk);
        std::string host;
        ASSERT_EQ(DosToHostPath(cur.View(), host), DosOk);
        // Both sides are made canonical, so that a symbolic link in the path of the scratch folder
        // cannot make equal directories look different.
        EXPECT_EQ(std::filesystem::canonical(host), std::filesystem::canonical(drives.Base + "/" + c.hostDir))
            << c.what;
    }
}

TEST(Destination, RejectedAnswersAskAgain) {
    ScratchDrives drives{"C"};
    FreshInstaller();
    // "C" fails the check (the field offers C:\ZK again); C:\A\B fails because C:\A is missing
    // (the field keeps the text); then Esc ends the question.
    std::vector<std::uint16_t> keys = {End, Backspace, Backspace, Backspace, Backspace, Enter, Esc};
    std::vector<std::uint16_t> second = Typed("a\\b", Keys({Enter, Esc}));
    keys.push_back(End);
    keys.push_back(Backspace);
    keys.push_back(Backspace);
    keys.insert(keys.end(), second.begin(), second.end());
    keys.push_back(Esc);
    KeyScript script(keys);
    AskDestination();
    EXPECT_TRUE(InstallAborted);
    ASSERT_GE(script.Screens().size(), 8u);
    std::string all;
    for (const std::string& s : script.Screens()) all += s;
    EXPECT_NE(all.find("ERROR: Please enter a drive and directory."), std::string::npos);
    EXPECT_NE(all.find("ERROR: Cannot create directory."), std::string::npos);
    // The last screen: the question again, with the rejected C:\A\B kept in the field.
    EXPECT_NE(script.Screens().back().find("C:\\A\\B"), std::string::npos) << script.Screens().back();
    // Just the last directory of a path is created, so a missing parent is an error and C:\A must
    // not be left behind.
    EXPECT_FALSE(HostExists(drives.Host('C', "A")));
    EXPECT_EQ(script.Overrun(), 0u);
}

TEST(Source, AnswersAreCheckedAndCompleted) {
    struct {
        const char* what;
        std::vector<std::uint16_t> keys;
        const char* source;
        bool error;
    } cases[] = {
        {"Enter keeps the default", Keys({Enter}), "A:\\", false},
        {"a letter alone", Keys({Backspace, Backspace, Backspace, CharKey('b'), Enter}), "B:\\", false},
        {"a directory gets its backslash", Typed("dist", Keys({Enter})), "A:\\DIST\\", false},
        {"a digit is no drive letter", Keys({Home, Del, Del, Del, CharKey('1'), Enter, Esc, Enter}), "A:\\", true},
        {"an empty text is no drive letter", Keys({Backspace, Backspace, Backspace, Enter, Esc, Enter}), "A:\\", true},
    };
    for (const auto& c : cases) {
        FreshInstaller();
        KeyScript script(c.keys);
        AskSource();
        EXPECT_FALSE(InstallAborted) << c.what;
        EXPECT_EQ(SourceDir.Str(), c.source) << c.what;
        std::string all;
        for (const std::string& s : script.Screens()) all += s;
        // The error text is searched in all pictures taken, because the box is gone by the time
        // AskSource returns.
        EXPECT_EQ(all.find("ERROR: Please enter a drive letter.") != std::string::npos, c.error) << c.what;
        EXPECT_EQ(script.Overrun(), 0u) << c.what;
    }
    FreshInstaller();
    KeyScript script(Keys({Esc}));
    AskSource();
    EXPECT_TRUE(InstallAborted);
}

TEST(Finish, ThreeOutcomes) {
    struct {
        bool failed, aborted;
        const char* line2;
        int cursorRow;
    } cases[] = {
        {true, false, "║ A serious error has interrupted the the menu installation.", 5},
        {false, true, "║ For whatever reason you have pressed ESC and thus halted the the menu", 7},
        {false, false, "║ The menu has been successfully installed!", 10},
    };
    for (const auto& c : cases) {
        FreshInstaller();
        // Start-up clears both flags, so they are set by hand after it; FinishInstall picks its
        // text from these two alone.
        InstallFailed = c.failed;
        InstallAborted = c.aborted;
        FinishInstall();
        // Only the beginning of the row is compared, as blanks and the right side of the box
        // follow the sentence.
        EXPECT_EQ(ConsoleRowText(2).rfind(c.line2, 0), 0u) << ConsoleRowText(2);
        EXPECT_EQ(ConsoleWhereY(), c.cursorRow);
        EXPECT_EQ(ConsoleWhereX(), 1);
        // The attribute found at start-up is current again and the cursor stands at the left,
        // below an empty row, ready for the DOS prompt.
        EXPECT_EQ(ConsoleAttr(), StartAttribute);
        EXPECT_EQ(ConsoleCellAt(1, 1).Attr, AttrHeading);
        EXPECT_EQ(ConsoleRowText(c.cursorRow - 1), "");
        EXPECT_EQ(ConsoleRowText(10), "");  // the whole screen was cleared
    }
}

}  // namespace
