// The menu file of the real menu program, headless, from macros: another program replaces the
// file while the menu runs (here the file manager, copying another menu over it), and the save
// after MODIFY mode asks before it overwrites that; stale scratch files of an interrupted replace
// are cleared at start-up.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace e2e;

namespace {

constexpr int Enter = 13, Esc = 27, Down = 208, Home = 199, End = 207, CtrlEnd = 245;
constexpr int AltF = 128 + 33, AltC = 128 + 46, AltM = 128 + 50, AltT = 128 + 20;

std::string Menu(const std::string& title) {
    return "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\n" + title +
           "\r\n1 4 65 0 20 20 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n";
}

struct MenuFileSession : ::testing::Test {
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", Menu("Ours"));
        WriteFile(menu.Root() / "NEW" / "MENU.TXT", Menu("Theirs"));
    }
    // The file manager copies C:\NEW\MENU.TXT over C:\ZK\MENU.TXT; then MODIFY mode, a new page
    // title, and Done, which saves.
    static Macro ChangeOnDiskThenSave() {
        Macro m;
        m.Key(AltF);                                        // Files, in C:\ZK
        m.Key(Down).Key(Down).Enter();                      // the root
        m.Key(Home).Key(Down).Key(Down).Key(Down).Enter();  // [C:] [D:] [HOME] [NEW]
        m.Key(End);                                         // MENU.TXT
        m.Key(AltC).Key(CtrlEnd).Keys("C:\\ZK").Enter();
        m.Enter();  // "MENU.TXT is there already. Replace it?" yes
        m.Esc();    // the file manager is done
        m.Key(AltM).Key(AltT).Key(CtrlEnd).Keys("Mine").Enter();
        m.Esc();  // Done: the save
        return m;
    }
    RunResult Play(const Macro& m, const std::vector<std::string>& env = {}) {
        WriteFile(menu.Dir() / "TEST.MAC", m.Text());
        return menu.Run("zk_prog", {"/CC:\\ZK\\TEST.MAC"}, env);
    }
    MenuInstall menu;
};

TEST_F(MenuFileSession, AFileChangedOnDiskIsOverwrittenOnlyAfterAskingYes) {
    Macro m = ChangeOnDiskThenSave();
    m.Enter();        // "The menu file has changed on disk." yes
    m.Esc().Enter();  // Exit, yes
    RunResult r = Play(m);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    EXPECT_NE(ReadFile(menu.Dir() / "MENU.TXT").find("\r\nMine\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.BAK"), Menu("Theirs"));  // their version is kept beside it
}

TEST_F(MenuFileSession, NoKeepsTheirFileAndTheMenuMayBeLeftUnsaved) {
    Macro m = ChangeOnDiskThenSave();
    m.Esc();    // no
    m.Enter();  // "The menu was not saved. Leave MODIFY mode anyway?" yes
    m.Esc().Enter();
    RunResult r = Play(m);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.TXT"), Menu("Theirs"));
    EXPECT_FALSE(fs::exists(menu.Dir() / "MENU.BAK"));
}

TEST_F(MenuFileSession, TheQuestionIsAMessageBoxOverTheDesk) {
    // The macro ends while the question waits: the screen at the end shows it. Without a change on
    // disk the same keys save at once and the desk is clear at the end.
    const fs::path asked = menu.Root() / "asked.png", plain = menu.Root() / "plain.png";
    RunResult r = Play(ChangeOnDiskThenSave(), {"ZK_SCREENSHOT=" + asked.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.TXT"), Menu("Theirs"));

    WriteFile(menu.Dir() / "MENU.TXT", Menu("Ours"));
    Macro same;
    same.Key(AltM).Key(AltT).Key(CtrlEnd).Keys("Mine").Enter();
    same.Esc();
    r = Play(same, {"ZK_SCREENSHOT=" + plain.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(ReadFile(menu.Dir() / "MENU.TXT").find("\r\nMine\r\n"), std::string::npos);

    Picture a, p;
    ASSERT_TRUE(ReadPicture(asked, a)) << a.Error;
    ASSERT_TRUE(ReadPicture(plain, p)) << p.Error;
    const Colour grey = 0xAAAAAA, cyan = 0x00AAAA;
    EXPECT_EQ(p.At(320, 200), cyan);
    EXPECT_EQ(p.At(100, 250), cyan);
    EXPECT_EQ(a.At(100, 250), grey);  // the box's face, left of its text
    int differing = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 90; x < 550; ++x) differing += a.At(x, y) != p.At(x, y);
    EXPECT_GT(differing, 20000) << "no message box in the middle of the screen";
}

}  // namespace

namespace {

void SetAge(const fs::path& p, int seconds) {
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    utimes(p.c_str(), times);
}

}  // namespace

TEST_F(MenuFileSession, StaleScratchFilesOfAReplaceAreRemovedAtStartUp) {
    // Left by replaces that were killed before their rename: in the program directory and in the
    // directory of a MenuFile elsewhere (/M). A scratch file of the last minute may belong to a
    // menu saving now, and names of other forms are the user's own.
    WriteFile(menu.Root() / "MENUS" / "WORK.TXT", Menu("Work"));
    struct Entry {
        fs::path path;
        int age;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {menu.Dir() / ".zk-replace-a1B2c3", 3600, true},           {menu.Dir() / ".zk-replace-Zz9911", 120, true},
        {menu.Root() / "MENUS" / ".zk-replace-q0q0q0", 600, true}, {menu.Dir() / ".zk-replace-fresh1", 0, false},
        {menu.Dir() / ".zk-replace-toolong7", 3600, false},        {menu.Dir() / "zk-replace-abcdef", 3600, false},
        {menu.Root() / ".zk-replace-other0", 3600, false},  // C:\ is none of the menu's directories
    };
    for (const Entry& e : entries) {
        WriteFile(e.path, "half a file");
        SetAge(e.path, e.age);
    }
    fs::create_directories(menu.Dir() / ".zk-replace-dir123");
    SetAge(menu.Dir() / ".zk-replace-dir123", 3600);

    Macro m;
    m.Esc().Enter();  // Exit, yes
    WriteFile(menu.Dir() / "TEST.MAC", m.Text());
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\TEST.MAC", "/MC:\\MENUS\\WORK.TXT"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(e.path), !e.removed) << e.path;
    EXPECT_TRUE(fs::is_directory(menu.Dir() / ".zk-replace-dir123"));
    EXPECT_EQ(ReadFile(menu.Root() / "MENUS" / "WORK.TXT"), Menu("Work"));
}
