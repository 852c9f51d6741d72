#include "tests/support/menu_fixture.h"

#include "dialogs/input.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

std::vector<int> Reported;
// Whether the macro was still open or in a mode when each error box opened: the box would then
// read its answer from the macro's next lines.
std::vector<bool> ReportedWhileRunning;
void RecordError(int code) {
    Reported.push_back(code);
    ReportedWhileRunning.push_back(MacroOpen || MacroMode != MacroOff);
}

class MacrosTest : public MenuDirTest {
protected:
    void SetUp() override {
        MenuDirTest::SetUp();
        Reported.clear();
        ReportedWhileRunning.clear();
        ResetInputState();
        InitMacros(RecordError);
        DosDate d{2026, 12, 22, 2};
        DosTime t{10, 30, 20, 0};
        SetClockOverride(d, t, false);
    }
    void TearDown() override {
        ClearClockOverride();
        MenuDirTest::TearDown();
    }
    struct Played {
        std::uint8_t kind = 0, target = 0, buttons = 0, key = 0;
        std::int16_t x = 0, y = 0;
        bool shift = false, ctrl = false;
    };
    static Played Next() {
        Played p;
        PlayNextEvent(p.kind, p.target, p.buttons, p.x, p.y, p.key, p.shift, p.ctrl);
        return p;
    }
    std::string Lines(int count, int firstKey = 65) {
        std::string s;
        for (int i = 0; i < count; ++i) s += "32 0 0 " + std::to_string(firstKey + i) + " 5 6 0 0 0\r\n";
        return s;
    }
};

TEST_F(MacrosTest, AMacroNamedWithoutItsDirectoryStaysInTheProgramDirectory) {
    // A dialog left another directory current: the recording still goes to, and is resumed
    // from, the program directory's file.
    std::filesystem::create_directories(root_ + "/PICS");
    ASSERT_EQ(DosChDir("C:\\PICS"), 0);
    StartRecording("REC.MAC", true);
    EXPECT_EQ(MacroFileName, "C:\\REC.MAC");
    MacroMode = MacroRecording;
    RecordEvent(EvKey, 0, 0, 0, 0, 'a', false, false);
    StopMacro();
    StartRecording("REC.MAC", false);
    RecordEvent(EvKey, 0, 0, 0, 0, 'b', false, false);
    StopMacro();
    const std::string recorded = ReadHost("REC.MAC");
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 2);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/PICS/REC.MAC"));
    StartPlayback("REC.MAC", 0, 0);
    EXPECT_TRUE(MacroOpen);
    EXPECT_EQ(MacroFileName, "C:\\REC.MAC");
    StopMacro();
}

TEST_F(MacrosTest, RecordingWritesOneLinePerEventUntilF10) {
    StartRecording("C:\\REC.MAC", true);
    EXPECT_EQ(MacroMode, MacroArmed);
    EXPECT_TRUE(MacroOpen);
    EXPECT_EQ(ReadHost("REC.MAC"), "");
    MacroMode = MacroRecording;  // the arming command has ended
    RecordEvent(EvKey, 0, 0, 320, 200, 'a', true, false);
    RecordEvent(EvLeftPress, 0, 1, -3, 479, 0, false, true);
    RecordEvent(EvCommand, 9, 1, 600, 30, 0, false, false);
    RecordEvent(EvKey, 0, 0, 320, 200, KeyF10, false, false);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_FALSE(MacroOpen);
    // 2026-12-22 10:30:20 packed: year 46, month 12, day 22, hour 10, minute 30, 10 two-seconds.
    const std::int32_t stamp = (46 << 25) | (12 << 21) | (22 << 16) | (10 << 11) | (30 << 5) | 10;
    EXPECT_EQ(PackedNow(), stamp);
    std::string t = std::to_string(stamp);
    EXPECT_EQ(ReadHost("REC.MAC"), "32 0 0 97 320 200 1 0 " + t + "\r\n" + "2 0 1 0 -3 479 0 1 " + t + "\r\n" +
                                       "128 9 1 0 600 30 0 0 " + t + "\r\n");
    EXPECT_TRUE(Reported.empty());

    // Appending records at once and adds to the end.
    StartRecording("C:\\REC.MAC", false);
    EXPECT_EQ(MacroMode, MacroRecording);
    RecordEvent(EvKey, 0, 0, 0, 0, 13, false, false);
    StopMacro();
    std::string file = ReadHost("REC.MAC");
    EXPECT_EQ(file.substr(file.size() - ("32 0 0 13 0 0 0 0 " + t + "\r\n").size()), "32 0 0 13 0 0 0 0 " + t + "\r\n");
}

TEST_F(MacrosTest, PlaybackDeliversEveryLineAndStopsAtTheEnd) {
    WriteHost("PLAY.MAC", "32 0 0 65 10 20 1 0 0\r\n2 0 1 0 -5 300 0 1 0\r\n128 4 1 0 50 30 0 0 0\r\n");
    StartPlayback("C:\\PLAY.MAC", 0, 0);
    EXPECT_EQ(MacroMode, MacroPlaying);
    Played p = Next();
    EXPECT_EQ(p.kind, EvKey);
    EXPECT_EQ(p.key, 'A');
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_TRUE(p.shift);
    EXPECT_FALSE(p.ctrl);
    EXPECT_EQ(Settings.MacroLine, 1);
    p = Next();
    EXPECT_EQ(p.kind, EvLeftPress);
    EXPECT_EQ(p.buttons, 1);
    EXPECT_EQ(p.x, -5);
    EXPECT_TRUE(p.ctrl);
    EXPECT_EQ(MacroMode, MacroPlaying);
    p = Next();  // the last line is still played
    EXPECT_EQ(p.kind, EvCommand);
    EXPECT_EQ(p.target, 4);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_FALSE(MacroOpen);
    EXPECT_TRUE(Reported.empty());
}

TEST_F(MacrosTest, FieldsKeepTheirLowBitsAndFlagsMustBeOne) {
    MacroEvent e;
    ASSERT_EQ(ParseMacroLine("288 257 3 321 70000 -40000 2 1 -7 extra words", e), 0);
    EXPECT_EQ(e.Kind, 32);
    EXPECT_EQ(e.Target, 1);
    EXPECT_EQ(e.Key, 65);
    EXPECT_EQ(e.X, static_cast<std::int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(e.Y, static_cast<std::int16_t>(-40000));
    EXPECT_FALSE(e.Shift);
    EXPECT_TRUE(e.Ctrl);
    EXPECT_EQ(e.Time, -7);
    MacroEvent back;
    ASSERT_EQ(ParseMacroLine(FormatMacroLine(e).View(), back), 0);
    EXPECT_EQ(back.X, e.X);
    EXPECT_EQ(back.Time, e.Time);
}

TEST_F(MacrosTest, ResumingSkipsTheLinesAlreadyPlayed) {
    WriteHost("PLAY.MAC", Lines(15));
    StartPlayback("C:\\PLAY.MAC", 12, 0);
    EXPECT_EQ(Settings.MacroLine, 12);
    Played p = Next();
    EXPECT_EQ(p.key, 65 + 12);
    EXPECT_EQ(Settings.MacroLine, 13);
    StopMacro();

    // A file shorter than the saved position: skipping stops at its end, nothing is played and
    // no error is reported.
    WriteHost("SHORT.MAC", Lines(3));
    StartPlayback("C:\\SHORT.MAC", 12, 0);
    EXPECT_EQ(Settings.MacroLine, 3);
    p = Next();
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_TRUE(Reported.empty());
}

TEST_F(MacrosTest, F10StopsPlaybackAndOtherKeysAreDiscarded) {
    WriteHost("PLAY.MAC", Lines(5));
    StartPlayback("C:\\PLAY.MAC", 0, 0);
    PushKeys("x");
    Played p = Next();
    EXPECT_EQ(p.key, 65);  // the typed key is thrown away, the macro goes on
    EXPECT_FALSE(BiosKeyPressed());
    PushExtended(68);  // F10
    p = Next();
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_FALSE(MacroOpen);
    EXPECT_EQ(Settings.MacroLine, 0);
}

TEST_F(MacrosTest, BadLinesStopTheMacroWithAnError) {
    const char* bad[] = {"32 0 0 abc 1 2 0 0 0", "32 0 0 65 1 2", "", "32 0 0 65 1 2 0 0 99999999999"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        Reported.clear();
        WriteHost("BAD.MAC", Lines(1) + line + "\r\n" + Lines(1));
        StartPlayback("C:\\BAD.MAC", 0, 0);
        EXPECT_EQ(Next().kind, EvKey);
        Played p = Next();
        EXPECT_EQ(p.kind, 0);  // a broken line is not played
        EXPECT_EQ(MacroMode, MacroOff);
        EXPECT_EQ(Reported, std::vector<int>{DosInvalidFormat});
    }
    EXPECT_EQ(std::count(ReportedWhileRunning.begin(), ReportedWhileRunning.end(), true), 0)
        << "the macro is stopped before its error is shown";

    // One good line and thousands of bad ones: one box, and the rest of the file is never read.
    std::string many = Lines(1);
    for (int i = 0; i < 5000; ++i) many += "not an event\r\n";
    WriteHost("BAD.MAC", many);
    Reported.clear();
    StartPlayback("C:\\BAD.MAC", 0, 0);
    EXPECT_EQ(Next().kind, EvKey);
    EXPECT_EQ(Next().kind, 0);
    EXPECT_EQ(Settings.MacroLine, 0);
    EXPECT_EQ(Next().kind, 0);
    EXPECT_EQ(Reported, std::vector<int>{DosInvalidFormat});
}

TEST_F(MacrosTest, OpenErrorsAreReported) {
    StartPlayback("C:\\NONE.MAC", 0, 0);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_FALSE(MacroOpen);
    EXPECT_EQ(Reported, std::vector<int>{DosFileNotFound});
    Reported.clear();
    StartRecording("C:\\NODIR\\REC.MAC", true);
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_EQ(Reported, std::vector<int>{DosPathNotFound});
}

TEST_F(MacrosTest, AWriteErrorStopsTheRecording) {
    StartRecording("C:\\REC.MAC", false);
    EXPECT_EQ(Reported, std::vector<int>{DosFileNotFound});  // appending needs the file
    WriteHost("REC.MAC", "");
    Reported.clear();
    StartRecording("C:\\REC.MAC", false);
    ASSERT_EQ(MacroMode, MacroRecording);
    DosFaults faults;
    faults.DiskFullAfterBytes = 10;
    SetDosFaults(faults);
    RecordEvent(EvKey, 0, 0, 0, 0, 'a', false, false);
    ClearDosFaults();
    EXPECT_EQ(MacroMode, MacroOff);
    ASSERT_FALSE(Reported.empty());
    EXPECT_EQ(Reported.front(), DosWriteError);
    EXPECT_FALSE(ReportedWhileRunning.front()) << "the recording is stopped before its error is shown";
}

TEST_F(MacrosTest, SlowSpeedPausesBeforeEveryKeyButTheFirst) {
    ClearClockOverride();
    WriteHost("SLOW.MAC", Lines(3));
    StartPlayback("C:\\SLOW.MAC", 0, 2);
    auto start = std::chrono::steady_clock::now();
    Next();
    auto afterFirst = std::chrono::steady_clock::now();
    Next();
    Next();
    auto end = std::chrono::steady_clock::now();
    using ms = std::chrono::milliseconds;
    EXPECT_LT(std::chrono::duration_cast<ms>(afterFirst - start).count(), 300);
    EXPECT_GE(std::chrono::duration_cast<ms>(end - afterFirst).count(), 700);
}

}  // namespace

namespace {

std::uint16_t KeyToType = 0;
int PumpCalls = 0;
// Types a key the first time the program sleeps (a look at the keyboard pumps without sleeping).
void TypeWhileWaiting(int waitMs) {
    if (waitMs > 0 && ++PumpCalls == 1 && KeyToType) BiosPushKey(KeyToType);
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, 5)));
}

class RealTimeMacroTest : public MacrosTest {
protected:
    void TearDown() override {
        SetPumpHook(nullptr);
        MacrosTest::TearDown();
    }
};

// Real-time pacing waits the recorded gap; a key typed meanwhile ends the wait and is thrown away
// by the next event, while F10 stops the macro.
TEST_F(RealTimeMacroTest, AKeyEndsTheRecordedPause) {
    DosDate d{2026, 12, 22, 2};
    DosTime t{10, 30, 20, 0};
    SetClockOverride(d, t, true);
    const std::int32_t first = PackedNow();
    const std::int32_t later = first + 10;  // 20 seconds later in packed form
    auto line = [](int key, std::int32_t time) {
        return "32 0 0 " + std::to_string(key) + " 0 0 0 0 " + std::to_string(time) + "\r\n";
    };
    for (std::uint16_t typed : {std::uint16_t('x'), std::uint16_t(68 << 8)}) {
        SCOPED_TRACE(typed);
        WriteHost("RT.MAC", line('A', first) + line('B', later) + line('C', later));
        StartPlayback("C:\\RT.MAC", 0, 1);
        EXPECT_EQ(Next().key, 'A');
        KeyToType = typed;
        PumpCalls = 0;
        SetPumpHook(TypeWhileWaiting);
        IdleDeadline = 5.0;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Next().key, 'B');  // delivered after a pause the typed key cut short
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(waited).count(), 5);
        EXPECT_GE(PumpCalls, 1);
        EXPECT_EQ(IdleDeadline, 100.0);
        SetPumpHook(nullptr);
        Played p = Next();
        if (typed == 'x') {
            EXPECT_EQ(p.key, 'C');  // the typed key was discarded
        } else {
            EXPECT_EQ(p.kind, 0);  // F10 stopped the macro
            EXPECT_EQ(MacroMode, MacroOff);
        }
        if (MacroOpen) StopMacro();
    }
}

}  // namespace

namespace {

// Random text is either nine numbers or refused; it never reads past its line.
TEST(MacroLineTest, RandomLinesAreParsedOrRefused) {
    std::uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const char* junk[] = {"x", "-", "+", "1x", "--1", "99999999999", ""};
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        // Up to eleven fields, mostly numbers of any size and sign, now and then something else.
        std::string line;
        std::size_t n = next() % 12;
        for (std::size_t k = 0; k < n; ++k) {
            if (k) line += (next() % 4 == 0) ? "\t " : " ";
            if (next() % 16 == 0)
                line += junk[next() % 7];
            else
                line += std::to_string(static_cast<std::int32_t>(next()) >> (next() % 31));
        }
        MacroEvent e;
        int rc = ParseMacroLine(line, e);
        EXPECT_TRUE(rc == 0 || rc == DosInvalidFormat);
        if (rc == 0) {
            ++parsed;
            MacroEvent back;
            ASSERT_EQ(ParseMacroLine(FormatMacroLine(e).View(), back), 0) << line;
            EXPECT_EQ(back.Kind, e.Kind);
            EXPECT_EQ(back.X, e.X);
            EXPECT_EQ(back.Y, e.Y);
            EXPECT_EQ(back.Time, e.Time);
        }
    }
    EXPECT_GT(parsed, 0);
}

}  // namespace
