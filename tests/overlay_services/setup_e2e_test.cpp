// The Setup dialogs of the real menu program, headless, from a macro: the screen-saver delay, a
// switch, a hidden command-bar button and a colour in the screen setup, the 12-hour clock, and a
// new menu password. ZK.INF is read byte by byte against a run that changed nothing, the menu
// file for the password, and the last screen for the new colour.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace e2e;

namespace {

constexpr int Tab = 9, Enter = 13, PgDn = 209, CtrlEnd = 245;
constexpr int Alt(int scan) { return 128 + scan; }
constexpr int AltT = Alt(20), AltP = Alt(25), AltS = Alt(31), AltG = Alt(34), AltH = Alt(35), AltX = Alt(45),
              AltC = Alt(46), AltM = Alt(50);

// The menu's coding of a password: upper case, each character c at position i as 2c + i.
std::string Coded(const std::string& plain) {
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i)
        out += static_cast<char>((2 * std::toupper(static_cast<unsigned char>(plain[i])) + i + 1) & 0xFF);
    return out;
}

std::string StartMenu() {
    return "Iconara\r\n" + Coded("rook") +
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 65 0 100 100 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class SetupSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", StartMenu());
    }
    // Plays the macro from C:\ZK\SETUP.MAC, from a fresh start with the default settings.
    RunResult Play(const Macro& m, const std::vector<std::string>& env = {}) {
        fs::remove(menu.Dir() / "ZK.INF");
        WriteFile(menu.Dir() / "SETUP.MAC", m.Text());
        return menu.Run("zk_prog", {"/CC:\\ZK\\SETUP.MAC"}, env);
    }
    MenuInstall menu;
};

TEST_F(SetupSession, TheSettingsChangedInSetupAreWrittenToZkInfAndThePasswordToTheMenuFile) {
    // A run that opens Setup and leaves it: the settings as they are without changes.
    Macro unchanged;
    unchanged.Key(AltM).Key(AltS).Key(Enter);
    RunResult r = Play(unchanged);
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string before = menu.Settings();
    ASSERT_EQ(before.size(), 479u);
    ASSERT_EQ(before[43], 0) << "the default screen-saver delay";
    ASSERT_EQ(before[57], 1) << "snapping on by default";
    ASSERT_EQ(before[46], 0) << "Exit shown by default";
    ASSERT_EQ(before[478], 1) << "the 24-hour clock by default";
    ASSERT_NE(before[2], 4) << "the title bar is not red by default";
    ASSERT_EQ(ReadFile(menu.Dir() / "MENU.TXT"), StartMenu()) << "leaving Setup alone writes no menu file";

    Macro m;
    m.Key(AltM).Key(AltS);                              // MODIFY mode, Setup
    m.Key(AltS).Key(CtrlEnd).Keys("7");                 // Screen: the screen saver after 7 minutes
    m.Key(AltG).Key(AltX);                              // snapping off, the Exit button hidden
    m.Key(AltC).Key(PgDn).Key(PgDn).Keys("4").Enter();  // Colors: the Title Bar red
    m.Enter();                                          // the screen setup taken
    m.Keys("t").Key(AltH).Enter();                      // Date/Time (T alone as Alt+T): the 12-hour clock
    m.Key(AltP).Keys("rook").Enter();                   // Password: the old one first
    m.Keys("bishop").Key(Tab).Keys("bishop").Enter();   // the new one twice
    m.Enter();                                          // "The new menu password is saved."
    m.Enter();                                          // ENTER=Done: ZK.INF written
    // The macro ends in MODIFY mode: the run ends without Done, so only what Setup wrote counts.
    // The screens of the dialogs stay in shots/ with ZK_E2E_KEEP set, to be looked at.
    const fs::path shots = menu.Root() / "shots", last = menu.Root() / "last.png";
    fs::create_directories(shots);
    r = Play(m, {"ZK_SCREENSHOT_DIR=" + shots.string(), "ZK_SCREENSHOT=" + last.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;

    const std::string after = menu.Settings();
    ASSERT_EQ(after.size(), 479u);
    EXPECT_EQ(after[43], 7);
    EXPECT_EQ(after[57], 0);
    EXPECT_EQ(after[46], 1);
    EXPECT_EQ(after[478], 0);
    EXPECT_EQ(after[2], 4);
    // Every other byte is as the run without changes left it, but the count of macro lines played.
    for (std::size_t i = 0; i < 479; ++i) {
        if (i == 2 || i == 43 || i == 46 || i == 57 || i == 478 || (i >= 71 && i < 75)) continue;
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }

    // The menu file holds the new password, coded, and the old one no more; the previous file is
    // kept beside it.
    const std::vector<std::string> saved = Lines(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[1], Coded("bishop"));
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.TXT").find(Coded("rook")), std::string::npos);
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.TXT").find("BISHOP"), std::string::npos);
    EXPECT_NE(ReadFile(menu.Dir() / "MENU.TXT").find("\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.BAK"), StartMenu());

    // The last screen has the red title bar (EGA red is 170 0 0).
    Picture shot;
    ASSERT_TRUE(ReadPicture(last, shot)) << shot.Error;
    EXPECT_EQ(shot.At(20, 10), Colour(0xAA0000));
}

}  // namespace
