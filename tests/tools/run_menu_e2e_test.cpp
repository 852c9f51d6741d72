// What "make run" does after its build (tools/run-menu.sh): the menu runs from a run directory of
// its own, made from the stage the first time and kept across builds, and never writes into the
// stage; without a display it says so and starts nothing.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {

constexpr int Enter = 13, Esc = 27, CtrlEnd = 245;
constexpr int AltM = 128 + 50, AltT = 128 + 20;

// Every regular file of a folder with its content.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) out[entry.path().filename().string()] = ReadFile(entry.path());
    return out;
}

// A build folder of a scratch folder with a copy of the stage, a run directory beside it, and
// the run script run from the scratch folder as "make run" runs it.
class RunMenu : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = zk_test::MakeTempDir("zk_run_menu_");
        ASSERT_FALSE(root_.empty());
        if (!fs::exists(fs::path(ZK_STAGE_DIR) / "zk_prog"))
            GTEST_SKIP() << "the menu is not built in " << ZK_STAGE_DIR;
        fs::create_directories(Stage());
        for (const auto& entry : fs::directory_iterator(ZK_STAGE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "ZK.INF" || name == "ZK_APP.BAT") continue;
            if (entry.is_regular_file()) fs::copy(entry.path(), Stage() / name);
        }
    }
    fs::path Root() const { return root_; }
    fs::path Stage() const { return root_ / "build" / "stage"; }
    fs::path RunDir() const { return root_ / "run"; }

    // The script with the switches, an environment of its own (env arguments) and a time limit.
    RunResult Run(const std::vector<std::string>& switches, const std::vector<std::string>& env) {
        const fs::path out = root_ / "output.txt";
        std::string cmd = "cd '" + root_.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY -u ZK_VIDEO 'ZK_DRIVES=C=" + root_.string() + ";D=/'";
        for (const std::string& e : env) cmd += " '" + e + "'";
        cmd += " timeout 60 '" ZK_SOURCE_DIR "/tools/run-menu.sh' build run";
        for (const std::string& s : switches) cmd += " '" + s + "'";
        cmd += " </dev/null >'" + out.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.Output = ReadFile(out);
        return r;
    }

private:
    fs::path root_;
};

}  // namespace

TEST_F(RunMenu, TheMenuIsUsedInItsRunDirectoryWhichABuildKeepsAndTheStageNeverSees) {
    const auto stageBefore = Contents(Stage());
    // The first run: an edit in MODIFY mode (page 1's title), saved on leaving it, then Exit.
    Macro m;
    m.Key(AltM).Key(AltT).Key(CtrlEnd).Keys("Mine").Key(Enter).Key(Esc).AltX().Enter();
    WriteFile(RunDir() / "EDIT.MAC", m.Text());
    RunResult first = Run({"/CEDIT.MAC"}, {"ZK_VIDEO=headless", "ZK_SCREENSHOT=" + (Root() / "first.png").string()});
    ASSERT_EQ(first.Status, 0) << first.Output;

    // Everything of the stage is there, the edit and the menu's own files are in the run directory.
    for (const auto& [name, content] : stageBefore) EXPECT_TRUE(fs::exists(RunDir() / name)) << name;
    const std::string menu = ReadFile(RunDir() / "MENU.TXT");
    EXPECT_NE(menu.find("\r\nMine\r\n"), std::string::npos) << menu;
    EXPECT_TRUE(fs::exists(RunDir() / "MENU.BAK"));
    EXPECT_EQ(ReadFile(RunDir() / "ZK.INF").size(), 479u);
    EXPECT_EQ(Contents(Stage()), stageBefore) << "the run wrote into the stage";
    Picture shot;
    ASSERT_TRUE(ReadPicture(Root() / "first.png", shot)) << shot.Error;

    // A later build brings a new help file and a new demo menu: the program files follow the
    // stage, what the user did stays.
    WriteFile(Stage() / "ZK.HLP", ReadFile(Stage() / "ZK.HLP") + "\r\n");
    WriteFile(Stage() / "MENU.TXT", "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nNew demo\r\n");
    RunResult second = Run({}, {"ZK_VIDEO=headless"});
    ASSERT_EQ(second.Status, 0) << second.Output;
    EXPECT_NE(second.Output.find("with no macro the menu starts and ends at once"), std::string::npos) << second.Output;
    EXPECT_EQ(ReadFile(RunDir() / "ZK.HLP"), ReadFile(Stage() / "ZK.HLP"));
    EXPECT_EQ(ReadFile(RunDir() / "MENU.TXT"), menu);
    EXPECT_FALSE(fs::exists(Stage() / "ZK.INF"));
}

TEST_F(RunMenu, WithoutADisplayItSaysSoInOneLineAndStartsNothing) {
    RunResult r = Run({}, {});
    EXPECT_EQ(r.Status, 1) << r.Output;
    ASSERT_FALSE(r.Output.empty());
    EXPECT_EQ(r.Output.find('\n'), r.Output.size() - 1) << r.Output;
    EXPECT_NE(r.Output.find("no display"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("ZK_VIDEO=headless make run"), std::string::npos) << r.Output;
    EXPECT_FALSE(fs::exists(RunDir())) << "a run directory was made";
}
