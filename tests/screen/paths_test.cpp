/*
 * Checks the path, drive, keyboard and mouse helpers against emulated DOS and BIOS services whose
 * drives are host directories. PathsTest builds a temporary tree, maps drive letters onto it and
 * makes C:\ZK current; its TearDown restores ProgramDirectory and the ZK variable, clears the
 * equipment word and empties the key buffer. The PathText tests work on strings alone and need no
 * fixture. Helpers that probe drives must leave the current drive and directory as they found
 * them, which is checked for SplitPath and ListDrives.
 */
#include "screen/paths.h"
#include "tests/support/test_scratch.h"

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/mouse/mouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Drive C: and F: on temporary host directories, C:\ZK with ZK.INF in it, current C:\ZK.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = zk_test::TempRoot() + "/zk-paths-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and
        // tmpl holds the real name afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base_ = tmpl;
        fs::create_directories(base_ + "/c/ZK");
        fs::create_directories(base_ + "/f/UTIL");
        fs::create_directories(base_ + "/a");
        std::ofstream(base_ + "/c/ZK/ZK.INF") << "settings";
        DosMapDrives("C=" + base_ + "/c;F=" + base_ + "/f");
        ASSERT_EQ(DosChDir("C:\\ZK"), 0);
        BiosFlushKeys();
        savedProgramDirectory_ = ProgramDirectory;
        const char* zk = std::getenv("ZK");
        hadZk_ = zk != nullptr;
        // Copied, because a later setenv may invalidate the pointer that getenv returned.
        if (zk) savedZk_ = zk;
    }
    void TearDown() override {
        ProgramDirectory = savedProgramDirectory_;
        BiosClearEquipmentWord();
        // An unset variable and an empty one are different states, so hadZk_ decides between
        // setting it back and removing it.
        if (hadZk_)
            setenv("ZK", savedZk_.c_str(), 1);
        else
            unsetenv("ZK");
        BiosFlushKeys();
        // With an error code remove_all does not throw, so a failed clean-up cannot end the test
        // run.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    std::string base_;
    PathString savedProgramDirectory_;
    bool hadZk_ = false;
    std::string savedZk_;
};

TEST(PathText, UpperTrimBracketsAndPasswords) {
    EXPECT_EQ(UpperCase("menu.txt a-z \x81\xe4"), "MENU.TXT A-Z \x81\xe4") << "only a..z change";
    // The result holds at most 255 characters; longer input is cut.
    EXPECT_EQ(UpperCase(std::string(300, 'x')).size(), 255u);

    struct {
        const char* in;
        const char* out;
    } trims[] = {
        {"   ", ""}, {"", ""}, {"  two  words  ", "two  words"}, {"\tTab ", "\tTab"}, {"x", "x"},
    };
    for (const auto& t : trims) {
        // Both string types are trimmed in place. Only spaces at the ends go: inner spaces and the
        // tab stay.
        PString<80> s(t.in);
        TrimSpaces(s);
        EXPECT_EQ(s, t.out) << "[" << t.in << "]";
        std::string plain = t.in;
        TrimSpaces(plain);
        EXPECT_EQ(plain, t.out);
    }

    EXPECT_TRUE(ContainsBrackets("EDIT [File=x]"));
    EXPECT_TRUE(ContainsBrackets("]"));
    EXPECT_FALSE(ContainsBrackets("EDIT (x) {y}"));

    // Encoding upper-cases, then stores 2 * character + position, counted from 1, modulo 256: "A"
    // is 65, so 2 * 65 + 1 = 131, and "C" in third place gives 2 * 67 + 3 = 137. Characters below
    // 128 double to less than 256, so taking the position off again and halving restores them.
    PString<12> coded = EncodePassword("abc", true);
    ASSERT_EQ(coded.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(coded[0]), 131);
    EXPECT_EQ(static_cast<unsigned char>(coded[1]), 134);
    EXPECT_EQ(static_cast<unsigned char>(coded[2]), 137);
    EXPECT_EQ(EncodePassword(coded.View(), false), "ABC");
    // Every character below 128 comes back (upper-cased) from the round trip, at every position.
    for (int start = 32; start < 128; start += 12) {
        std::string text;
        // Texts are 12 characters long because the result holds no more; a longer text would lose
        // its end and fail the comparison.
        for (int c = start; c < start + 12 && c < 128; ++c) text += static_cast<char>(c);
        EXPECT_EQ(EncodePassword(EncodePassword(text, true).View(), false), UpperCase(text).View()) << start;
    }
    EXPECT_EQ(EncodePassword("abcdefghijklmnop", true).size(), 12u);
    // "~" at position 4 wraps to 0 in encoding and still comes back.
    PString<12> tilde = EncodePassword("abc~", true);
    // 2 * 126 + 4 = 256 wraps to 0. A code can thus contain a zero byte, and it has to be passed
    // on by length, not as a zero-terminated string.
    EXPECT_EQ(static_cast<unsigned char>(tilde[3]), 0);
    EXPECT_EQ(EncodePassword(tilde.View(), false), "ABC~");
}

TEST(PathText, JoinPath) {
    struct {
        const char* dir;
        const char* name;
        const char* out;
    } cases[] = {
        {"", "ZK.INF", "ZK.INF"},
        {"C:\\", "ZK.INF", "C:\\ZK.INF"},
        {"C:\\ZK", "ZK.INF", "C:\\ZK\\ZK.INF"},
        {"C:", "ZK.INF", "C:\\ZK.INF"},
        {"\\", "X", "\\X"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.out) << c.dir << " + " << c.name;
    std::string longDir = "C:\\" + std::string(76, 'D');
    // The directory alone is 3 + 76 = 79 characters, the limit of a path, so the backslash and the
    // whole name are cut off.
    EXPECT_EQ(JoinPath(longDir, "ZK.INF").Str(), (longDir + "\\ZK.INF").substr(0, 79));
}

TEST_F(PathsTest, SplitPath) {
    fs::create_directories(base_ + "/a");
    // A new mapping replaces the old one entirely, so C: and F: are listed again next to A:.
    DosMapDrives("A=" + base_ + "/a;C=" + base_ + "/c;F=" + base_ + "/f");
    ASSERT_EQ(DosChDir("C:\\ZK"), 0);
    // An existing directory is returned whole with an empty name; otherwise the part after the
    // last backslash or the drive's colon is the name, cut to 8.3 form. The directory part need
    // not exist, as NOWHERE shows.
    struct {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"C:\\ZK", "C:\\ZK", ""},
        {"C:\\", "C:\\", ""},
        {"C:\\ZK\\ZK.INF", "C:\\ZK", "ZK.INF"},
        {"ZK.INF", "", "ZK.INF"},
        {"A:", "A:\\", ""},
        {"C:\\ZK\\LONGNAMEXY.TEXT", "C:\\ZK", "LONGNAME.TEX"},
        {"C:\\NOWHERE\\FILE.TXT", "C:\\NOWHERE", "FILE.TXT"},
        {"C:FILE.TXT", "C:", "FILE.TXT"},
        {"\\", "\\", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        PathString dir, name;
        SplitPath(c.path, dir, name);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        PathString cur;
        DosGetCurDir(0, cur);
        EXPECT_EQ(cur, "C:\\ZK") << "the current drive and directory come back after " << c.path;
    }

    // An existing directory on another drive stays that drive's current directory.
    PathString dir, name;
    SplitPath("F:\\UTIL", dir, name);
    EXPECT_EQ(dir, "F:\\UTIL");
    EXPECT_EQ(DosGetDrive(), 'C');
    PathString f;
    DosGetCurDir('F', f);
    EXPECT_EQ(f, "F:\\UTIL");
}

TEST_F(PathsTest, ForceExtensionFileExistsAndMenuDirectory) {
    ProgramDirectory = "C:\\ZK";
    EXPECT_EQ(ForceExtension("menu.txt", ".BAK"), "C:\\ZK\\MENU.BAK");
    EXPECT_EQ(ForceExtension("d:\\data\\menu", ".bak"), "D:\\DATA\\MENU.bak") << "the new extension as passed";
    // The name loses everything from its first dot, not just the last extension.
    EXPECT_EQ(ForceExtension("a:x.y.z", ".OLD"), "A:\\X.OLD");

    EXPECT_TRUE(FileExists("C:\\ZK\\ZK.INF"));
    // Found through the current directory C:\ZK, with case ignored.
    EXPECT_TRUE(FileExists("zk.inf"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("C:\\ZK"));
    EXPECT_FALSE(FileExists("C:\\ZK\\NONE.INF"));
    EXPECT_FALSE(FileExists("Q:\\ZK.INF"));

    unsetenv("ZK");
    EXPECT_EQ(GetMenuDirectory(), "C:\\ZK");
    // An empty ZK counts like an unset one, and the program directory is used.
    setenv("ZK", "", 1);
    EXPECT_EQ(GetMenuDirectory(), "C:\\ZK");
    setenv("ZK", "F:\\UTIL\\", 1);
    EXPECT_EQ(GetMenuDirectory(), "F:\\UTIL\\") << "the value as it stands";
    setenv("ZK", std::string(100, 'Z').c_str(), 1);
    // A path holds at most 79 characters, so the long value is cut.
    EXPECT_EQ(GetMenuDirectory().size(), 79u);
}

TEST_F(PathsTest, NamesCountFromTheProgramDirectoryWhateverDirectoryIsCurrent) {
    ProgramDirectory = "C:\\ZK";
    ASSERT_EQ(DosChDir("F:\\UTIL"), 0);  // as the file chooser leaves it
    // A name without a drive takes drive and directory from ProgramDirectory, and one with a
    // leading backslash takes just the drive. A leading forward slash marks a host path, which
    // passes unchanged, and an empty name stays empty.
    struct {
        const char* name;
        const char* full;
    } cases[] = {
        {"NEW.TXT", "C:\\ZK\\NEW.TXT"},       {"MENUS\\NEW.TXT", "C:\\ZK\\MENUS\\NEW.TXT"},
        {"\\NEW.TXT", "C:\\NEW.TXT"},         {"F:\\OTHER.TXT", "F:\\OTHER.TXT"},
        {"F:NEW.TXT", "F:\\UTIL\\NEW.TXT"},  // the drive's own current directory
        {"/home/menu.txt", "/home/menu.txt"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FullPathFromProgramDirectory(c.name), c.full) << c.name;
    // A relative value of ZK is also counted from the program directory, although F:\UTIL is
    // current.
    setenv("ZK", "DATA", 1);
    EXPECT_EQ(GetMenuDirectory(), "C:\\ZK\\DATA");
}

TEST_F(PathsTest, ListDrives) {
    // Bit 0 of the equipment word says that there are floppy drives, and bits 6 and 7 hold their
    // number less one. 0x0041 gives two, A and B; 0x0040 gives none, as bit 0 is clear. 0x00C1
    // means four, but the list stops at B, since C and later letters come from the mapping. Z is
    // listed though its host directory does not exist.
    struct {
        std::uint16_t equipment;
        std::string mapping;
        const char* drives;
    } cases[] = {
        {0x0041, "C=" + base_ + "/c;F=" + base_ + "/f", "ABCF"},
        {0x0040, "C=" + base_ + "/c;F=" + base_ + "/f", "CF"},
        {0x0001, "C=" + base_ + "/c;F=" + base_ + "/f;Z=" + base_ + "/gone", "ACFZ"},
        {0x00C1, "D=" + base_ + "/f", "ABD"},
    };
    for (const auto& c : cases) {
        DosMapDrives(c.mapping);
        // The last mapping has no C:, so the current directory is then set on D:, which holds
        // UTIL.
        DosChDir(DosDriveMapped('C') ? "C:\\ZK" : "D:\\UTIL");
        PathString before;
        DosGetCurDir(0, before);
        BiosSetEquipmentWord(c.equipment);
        PString<26> drives;
        ListDrives(drives);
        EXPECT_EQ(drives, c.drives) << c.mapping;
        PathString after;
        DosGetCurDir(0, after);
        EXPECT_EQ(after, before);
    }
}

TEST_F(PathsTest, KeyCodes) {
    // A key word has the scan code in its high byte and the character in its low byte. A character
    // is returned as it is; with character 0, or 0xE0 beside a scan code, the result is 128 + scan
    // code: F1 is 128 + 0x3B = 187. Scan code 0x84 would give 260, so that key is passed over.
    // After a word of 0 the next key's character serves as the second byte: 128 + 97 = 225.
    struct {
        std::vector<std::uint16_t> keys;
        int code;
        const char* what;
    } cases[] = {
        {{0x1C0D}, 13, "Enter"},
        {{0x011B}, 27, "Esc"},
        {{0x3B00}, 187, "F1"},
        {{0x4400}, 196, "F10"},
        {{0x4800}, 200, "Up"},
        {{0x48E0}, 200, "grey Up"},
        {{0x2D00}, 173, "Alt+X"},
        {{0x8400, 0x1C0D}, 13, "Ctrl+PgUp then Enter"},
        {{0x0000, 0x1E61}, 225, "a 0 scan code is a new first byte"},
        {{0x00E0}, 224, "character 224 typed on the keypad"},
    };
    for (const auto& c : cases) {
        BiosFlushKeys();
        for (std::uint16_t k : c.keys) BiosPushKey(k);
        EXPECT_EQ(ReadKeyCode(), c.code) << c.what;
        // Nothing may remain queued, which also shows that the two-key cases used up both keys.
        EXPECT_FALSE(BiosKeyPressed()) << c.what;
    }

    BiosPushKey(0x1E61);
    BiosPushKey(0x3B00);
    FlushKeyboard();
    EXPECT_FALSE(BiosKeyPressed());
}

// Each step up halves both ratios, so the pointer moves twice as far for the same hand movement,
// and vertical stays twice horizontal.
TEST(PathMouse, SetMouseSpeed) {
    struct {
        int setting;
        int h, v;
    } cases[] = {{0, 16, 32}, {1, 8, 16}, {2, 4, 8}};
    for (const auto& c : cases) {
        SetMouseSpeed(static_cast<std::uint8_t>(c.setting));
        MouseRatio r = MouseDriverRatio();
        EXPECT_EQ(r.Horizontal, c.h) << c.setting;
        EXPECT_EQ(r.Vertical, c.v) << c.setting;
    }
    // The loop ended with setting 2, so an unchanged horizontal ratio still reads 4.
    SetMouseSpeed(3);
    EXPECT_EQ(MouseDriverRatio().Horizontal, 4) << "any other setting changes nothing";
}

}  // namespace
