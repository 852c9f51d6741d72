/*
 * Checks how the 479-byte settings record in ZK.INF is loaded, brought into range and saved, and
 * which colour a scheme entry gives on two-colour and colour screens. The file tests build a byte
 * pattern, write it to the test directory, call LoadSettings and compare Settings, or the file
 * SaveSettings leaves, with the same offsets of the pattern. The offset tables SmallFields and
 * TextFields drive both the patterns that must survive a load and those that must be corrected.
 * Settings outlives a single load, so the tests set the fields they rely on first, and the colour
 * test closes each screen before it opens the next.
 */
#include "tests/support/menu_fixture.h"

#include "platform/graphics/graph.h"

#include <utility>

namespace {

class SettingsTest : public MenuDirTest {};

// Since 37 is odd, any 256 bytes in a row are all different (11, 48, 85, ...), so a field read
// from a neighbouring offset shows up as a wrong value.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

// Offsets of the fields the menu reads, with the largest value each allows.
struct FieldLimit {
    // Counted in bytes from the start of ZK.INF, which is also the position inside SettingsRecord.
    std::size_t Offset;
    std::uint8_t Largest;
};
// Entries are {offset, largest value}, with 0 the smallest; offset 478 is the last byte of the
// record.
constexpr FieldLimit SmallFields[] = {{38, 2}, {44, 3}, {45, 2},  // mouse speed, macro mode, speed
                                      {46, 1}, {47, 1}, {48, 1}, {49, 1}, {50, 1},
                                      {51, 1}, {52, 1}, {53, 1}, {54, 1},  // switches
                                      {56, 1}, {57, 1}, {58, 1}, {478, 1}};
// A length byte at Offset with Capacity characters behind it, so the field takes Capacity + 1
// bytes: the one at 75 ends at 154.
struct TextField {
    std::size_t Offset;
    std::uint8_t Capacity;
};
constexpr TextField TextFields[] = {{75, 79}, {235, 79}, {402, 34}, {437, 40}};

// The pattern with every field the menu reads brought into its range (the services' bytes and
// the bytes behind the texts keep the pattern).
std::string InRangePattern(std::size_t n) {
    // The length may be shorter than the record, so each step below checks its offset against n;
    // with n = 478 the switch at 478 is left out.
    std::string s = Pattern(n);
    // Views the characters as unsigned, so that the remainders below are taken from 0 to 255 and
    // cannot be negative.
    auto at = [&](std::size_t i) -> std::uint8_t& { return reinterpret_cast<std::uint8_t&>(s[i]); };
    for (std::size_t i = 0; i < 37 && i < n; ++i) at(i) &= 15;
    // The remainder keeps a value within 0 to Largest: offset 44 holds 103 in the pattern and
    // becomes 103 % 4 = 3.
    for (FieldLimit f : SmallFields)
        if (f.Offset < n) at(f.Offset) %= f.Largest + 1;
    for (TextField t : TextFields)
        if (t.Offset < n) at(t.Offset) %= t.Capacity + 1;
    // Byte 74 is the high byte of the four-byte MacroLine at 71, so its top bit is the sign.
    if (n > 74) at(74) &= 0x7F;  // MacroLine not negative
    // Pages run from 1 to 50: the pattern's 211 becomes 1 + 211 % 50 = 12.
    if (n > 40) at(40) = 1 + at(40) % 50;
    return s;
}

TEST_F(SettingsTest, FieldsSitAtTheirOffsetsAndEveryByteTravelsBack) {
    std::string bytes = InRangePattern(479);
    bytes[40] = 7;  // CurrentPage
    bytes[44] = 2;  // MacroMode
    // Low byte first: 0x10, 0x27, 0, 0 is 0x2710.
    bytes[71] = 0x10;
    bytes[72] = 0x27;
    bytes[73] = 0;
    bytes[74] = 0;  // MacroLine 10000
    // Only the length and the characters are replaced; the pattern behind them stays, so the save
    // below can show that the unused tail is kept.
    bytes[75] = 8;
    std::memcpy(&bytes[76], "MENU.TXT", 8);
    bytes[235] = 3;
    std::memcpy(&bytes[236], "M.M", 3);
    bytes[437] = 2;
    std::memcpy(&bytes[438], "Hi", 2);
    bytes[478] = 1;
    WriteHost("ZK.INF", bytes);

    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.ColorScheme[0], static_cast<std::uint8_t>(bytes[0]));
    EXPECT_EQ(Settings.ColorScheme[36], static_cast<std::uint8_t>(bytes[36]));
    EXPECT_EQ(Settings.DefaultIcon, static_cast<std::uint8_t>(bytes[37]));
    EXPECT_EQ(CurrentPage, 7);
    EXPECT_EQ(Settings.ScreenSaverMinutes, static_cast<std::uint8_t>(bytes[43]));
    EXPECT_EQ(MacroMode, 2);
    EXPECT_EQ(Settings.ShowSpeedKeys, static_cast<std::uint8_t>(bytes[54]));
    EXPECT_EQ(Settings.MacroLine, 10000);
    EXPECT_EQ(Settings.MenuFileName, "MENU.TXT");
    EXPECT_EQ(MacroFileName, "M.M");
    EXPECT_EQ(Settings.FirstTitleText, "Hi");
    EXPECT_EQ(Settings.TwentyFourHourClock, 1);
    EXPECT_EQ(SchemeColor(ClrIconText), static_cast<std::uint8_t>(bytes[1]));

    // Written back whole: the bytes only the services use, and the bytes behind the texts, as read.
    ASSERT_EQ(SaveSettings(), 0);
    EXPECT_EQ(ReadHost("ZK.INF"), bytes);

    // Changes reach the file at their offsets.
    CurrentPage = 12;
    // A negative value shows the sign on the way out: -2 is FE FF FF FF, low byte first.
    Settings.MacroLine = -2;
    Settings.MenuFileName = "C:\\OTHER.TXT";
    ASSERT_EQ(SaveSettings(), 0);
    std::string after = ReadHost("ZK.INF");
    ASSERT_EQ(after.size(), 479u);
    EXPECT_EQ(after[40], 12);
    EXPECT_EQ(after.substr(71, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    // Length 12, then the text. The literal is in two pieces because the C of the drive would
    // otherwise be read as a further hex digit of \x0C.
    EXPECT_EQ(after.substr(75, 13), std::string("\x0C"
                                                "C:\\OTHER.TXT"));
    // Bytes 155 to 234 lie between the text fields at 75 and 235, so the longer name must not
    // touch them.
    EXPECT_EQ(after.substr(155, 80), bytes.substr(155, 80));
}

TEST_F(SettingsTest, FileLengths) {
    struct Case {
        std::size_t length;
        bool read;
    };
    // The record is 479 bytes: one byte less is refused, while a longer file is read and its
    // surplus dropped by the next save.
    const Case cases[] = {{0, false}, {478, false}, {479, true}, {600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string bytes = InRangePattern(c.length);
        // The guard keeps the write inside the string, which is empty in the first case.
        if (c.length > 40) bytes[40] = 9;
        WriteHost("ZK.INF", bytes);
        Settings = SettingsRecord{};
        // A page that no file here holds, so a load that reports success without setting the page
        // fails the check for 9.
        CurrentPage = 33;
        EXPECT_EQ(LoadSettings(), c.read);
        if (c.read)
            EXPECT_EQ(CurrentPage, 9);
        else
            EXPECT_GE(CurrentPage, 1);  // defaults: a usable record
        ASSERT_EQ(SaveSettings(), 0);
        std::string saved = ReadHost("ZK.INF");
        // Also after a refused load, a save writes a whole record.
        ASSERT_EQ(saved.size(), 479u);
        if (c.read) { EXPECT_EQ(saved, bytes.substr(0, 479)); }
    }
    std::filesystem::remove(HostPath("ZK.INF"));
    EXPECT_FALSE(LoadSettings());
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFile) {
    // The raw pattern has fields out of range, which the load corrects in memory only; the last
    // check shows that the file itself was not rewritten.
    std::string bytes = Pattern(479);
    WriteHost("ZK.INF", bytes);
    ASSERT_TRUE(LoadSettings());
    CurrentPage = 3;
    DosFaults faults;
    // Breaks off inside the record, past the changed page at byte 40, so writing straight over the
    // old file would show.
    faults.DiskFullAfterBytes = 100;
    SetDosFaults(faults);
    EXPECT_NE(SaveSettings(), 0);
    // Starts from no faults, so the second failure comes from the read-only setting alone.
    faults = DosFaults{};
    faults.ReadOnly = true;
    SetDosFaults(faults);
    EXPECT_NE(SaveSettings(), 0);
    ClearDosFaults();
    EXPECT_EQ(ReadHost("ZK.INF"), bytes);
}

TEST_F(SettingsTest, FieldsOutOfRangeTakeTheDefaultsAndTextsAreCut) {
    std::filesystem::remove(HostPath("ZK.INF"));
    // With no file the load fills Settings with the defaults, which are kept as the reference for
    // both rounds.
    ASSERT_FALSE(LoadSettings());
    const SettingsRecord defaults = Settings;

    // Each field at the first value past its range, and at 255.
    for (std::uint8_t high : {std::uint8_t(0), std::uint8_t(255)}) {
        // A high of 0 is a marker and is not written: it selects the first value past each range,
        // such as 16 for a colour, 4 at offset 44 and 80 for the text length at 75. With 255 that
        // value goes into each of them.
        SCOPED_TRACE(int(high));
        std::string bytes = Pattern(479);
        auto at = [&](std::size_t i) -> std::uint8_t& { return reinterpret_cast<std::uint8_t&>(bytes[i]); };
        for (std::size_t i = 0; i < 37; ++i) at(i) = high ? high : 16;
        for (FieldLimit f : SmallFields) at(f.Offset) = high ? high : f.Largest + 1;
        for (TextField t : TextFields) at(t.Offset) = high ? high : t.Capacity + 1;
        at(40) = high ? high : 51;
        at(74) = 0x80;  // MacroLine negative
        WriteHost("ZK.INF", bytes);
        Settings = SettingsRecord{};
        ASSERT_TRUE(LoadSettings());
        // Seen as bytes, the record can be indexed with the same file offsets as the tables.
        const auto* got = reinterpret_cast<const std::uint8_t*>(&Settings);
        const auto* want = reinterpret_cast<const std::uint8_t*>(&defaults);
        for (std::size_t i = 0; i < 37; ++i) EXPECT_EQ(got[i], want[i]) << "colour " << i;
        for (FieldLimit f : SmallFields) EXPECT_EQ(got[f.Offset], want[f.Offset]) << "offset " << f.Offset;
        for (TextField t : TextFields) EXPECT_EQ(got[t.Offset], t.Capacity) << "text at " << t.Offset;
        EXPECT_EQ(CurrentPage, 1);
        EXPECT_EQ(Settings.MacroLine, 0);
        // The texts are cut, not emptied: the bytes behind the length are the file's.
        EXPECT_EQ(Settings.FirstTitleText.View(), std::string_view(bytes).substr(438, 40));
        // The bytes kept for the services are as read.
        for (std::size_t i : {39, 41, 42, 55, 59, 70, 155, 234, 315, 401}) EXPECT_EQ(got[i], at(i)) << "offset " << i;
    }
}

TEST_F(SettingsTest, TwoColourScreensShowEveryTextOnTheOtherColourOfItsGround) {
    // A text and the ground it is drawn on, as the drawing Parts pair them.
    const std::pair<ColorElement, ColorElement> pairs[] = {
        {ClrIconText, ClrMenuBackground},
        {ClrTitleText, ClrTitleBar},
        {ClrMenuText, ClrMenuBar},
        {ClrStatusText, ClrStatusBar},
        {ClrDialogText, ClrDialogInterior},
        {ClrDialogBorder, ClrDialogInterior},
        {ClrDialogEditText, ClrDialogEditBox},
        {ClrListBoxTitleText, ClrListBoxTitleBar},
        {ClrListBoxText, ClrListBoxInterior},
        {ClrHelpText, ClrHelpBackground},
        {ClrHelpHighlight, ClrHelpBackground},
        {ClrHelpHighlightText, ClrHelpHighlight},
        {ClrViewerText, ClrViewerBackground},
        {ClrEditorText, ClrEditorBackground},
        {ClrEditorCursor, ClrEditorBackground},
        {ClrEditorCursorText, ClrEditorCursor},
        {ClrTimeLogTitleText, ClrTimeLogTitleBar},
        {ClrTimeLogText, ClrTimeLogBackground},
    };
    std::uint8_t allGrey[ColorElementCount], odd[ColorElementCount];
    // Text and ground are equal in every pair, so the colours can differ only if SchemeColor
    // separates them.
    std::memset(allGrey, 7, sizeof allGrey);
    // Steps of 5 go through all sixteen colours before one repeats: 1, 6, 11, 0, 5 and so on.
    for (int i = 0; i < ColorElementCount; ++i) odd[i] = static_cast<std::uint8_t>((i * 5 + 1) % 16);
    struct Scheme {
        const char* Name;
        const std::uint8_t* Colours;
    };
    for (const Scheme scheme :
         {Scheme{"mono defaults", DefaultMonoScheme}, Scheme{"colour defaults", DefaultColorScheme},
          Scheme{"all light grey", allGrey}, Scheme{"mixed", odd}}) {
        for (const bool hercules : {false, true}) {
            for (const int threeD : {0, 1}) {
                int driver = hercules ? int(HercMono) : int(CGA), m = hercules ? int(HercMonoHi) : int(CGAHi);
                InitGraph(driver, m, "");
                ASSERT_EQ(GraphResult(), grOk);
                std::memcpy(Settings.ColorScheme, scheme.Colours, ColorElementCount);
                Settings.ThreeDStyle = static_cast<std::uint8_t>(threeD);
                const std::string where = std::string(scheme.Name) + (threeD ? ", 3-D" : ", flat");
                for (int e = 0; e < ColorElementCount; ++e) {
                    const int c = SchemeColor(static_cast<ColorElement>(e));
                    EXPECT_TRUE(c == 0 || c == 15) << where << ": element " << e << " is " << c;
                }
                for (const auto& [text, ground] : pairs)
                    EXPECT_NE(SchemeColor(text), SchemeColor(ground))
                        << where << ": " << ColorElementNames[text].View();
                // The command buttons carry fixed labels: white in 3-D, black flat.
                EXPECT_EQ(SchemeColor(ClrCommandButtons), threeD ? 0 : 15) << where;
                CloseGraph();
            }
        }
    }
    // A scheme made on a two-colour screen (0 and 1, and the 15 of its defaults) is drawn as it
    // was chosen, white where its lowest bit is set, also where a text is on its own colour.
    {
        int cga = CGA, hi = CGAHi;
        InitGraph(cga, hi, "");
        std::uint8_t chosen[ColorElementCount];
        // Rewrites the white of the mono defaults as 1, the other way such a scheme can hold
        // white.
        for (int i = 0; i < ColorElementCount; ++i) chosen[i] = DefaultMonoScheme[i] == 15 ? 1 : 0;
        chosen[ClrMenuBackground] = 1;
        chosen[ClrIconText] = 0;
        // 15 and 1 both have the lowest bit set, so title and bar are both white, and the text
        // must not be moved off its ground.
        chosen[ClrTitleBar] = 15;
        chosen[ClrTitleText] = 1;
        std::memcpy(Settings.ColorScheme, chosen, ColorElementCount);
        Settings.ThreeDStyle = 1;
        for (int e = 0; e < ColorElementCount; ++e) {
            // This element follows the 3-D style instead of the scheme, and is checked after the
            // loop.
            if (e == ClrCommandButtons) continue;
            EXPECT_EQ(SchemeColor(static_cast<ColorElement>(e)), chosen[e] & 1 ? 15 : 0) << ColorElementNames[e].View();
        }
        EXPECT_EQ(SchemeColor(ClrCommandButtons), 0);
        // One colour a two-colour screen cannot show: the scheme was made in colour.
        Settings.ColorScheme[ClrStatusBar] = 3;
        // The title text was white a moment ago; the single 3 in another element makes the whole
        // scheme count as a colour one, so the text now turns black against its bar.
        EXPECT_EQ(SchemeColor(ClrTitleText), 0) << "on the title bar's white";
        CloseGraph();
    }
    // The mono defaults are drawn as they stand; on a colour screen every scheme is.
    int cga = CGA, hi = CGAHi;
    InitGraph(cga, hi, "");
    std::memcpy(Settings.ColorScheme, DefaultMonoScheme, ColorElementCount);
    // The loop includes the command buttons, which are 0 only in 3-D, as the mono defaults have
    // them.
    Settings.ThreeDStyle = 1;
    for (int e = 0; e < ColorElementCount; ++e)
        EXPECT_EQ(SchemeColor(static_cast<ColorElement>(e)), DefaultMonoScheme[e]) << ColorElementNames[e].View();
    CloseGraph();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    std::memcpy(Settings.ColorScheme, odd, ColorElementCount);
    // With sixteen colours nothing is adapted, the command buttons included.
    for (int e = 0; e < ColorElementCount; ++e) EXPECT_EQ(SchemeColor(static_cast<ColorElement>(e)), odd[e]);
    CloseGraph();
}

TEST_F(SettingsTest, ColorNames) {
    EXPECT_EQ(ColorElementNames[ClrMenuBackground], "Menu Background");
    EXPECT_EQ(ColorElementNames[ClrListBoxScrollBar], "List Box Scroll Bar");
    EXPECT_EQ(ColorElementNames[ClrTimeLogScrollBar], "Time Log Scroll Bar");
    // Catches an element that has no name in the table.
    for (const auto& name : ColorElementNames) EXPECT_FALSE(name.empty());
}

}  // namespace
