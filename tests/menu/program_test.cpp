// The menu program as a whole: zk_prog from the stage, run headless on a menu directory of its own
// and driven by macro files, judged by the files it leaves (ZK_APP.BAT, ZK.INF, the menu file)
// and by its screenshot.
#include "tests/support/menu_fixture.h"

#include <png.h>

#include <cstdio>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ProgramTest : public MenuDirTest {
protected:
    void SetUp() override {
        MenuDirTest::SetUp();
        stage_ = ZK_STAGE_DIR;
        if (!fs::exists(stage_ + "/zk_prog") || !fs::exists(stage_ + "/ZK_PROG.OVR"))
            GTEST_SKIP() << "zk_prog and ZK_PROG.OVR are not built in " << stage_
                         << " (build the zk_prog and zk_overlay targets)";
        fs::create_directories(HostPath("MENU"));
        fs::create_directories(HostPath("GAMES"));
    }

    // A complete settings record: confirmations off, the menu file in C:\MENU.
    void WriteSettings(bool confirm = false) {
        SettingsRecord r{};
        for (int i = 0; i < ColorElementCount; ++i) r.ColorScheme[i] = static_cast<std::uint8_t>(i % 16);
        r.ColorScheme[ClrMenuBackground] = 3;
        r.ColorScheme[ClrIconText] = 0;
        r.CurrentPage = 1;
        r.ConfirmActions = confirm ? 1 : 0;
        r.MenuFileName = "C:\\MENU\\MENU.TXT";
        WriteHost("MENU/ZK.INF", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }
    SettingsRecord ReadSettings() const {
        SettingsRecord r{};
        std::string bytes = ReadHost("MENU/ZK.INF");
        EXPECT_EQ(bytes.size(), sizeof r);
        if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
    static std::string KeyLine(int key) { return "32 0 0 " + std::to_string(key) + " 0 0 0 0 0\r\n"; }

    // Runs zk_prog in the stage (drive E:) with C: on the test directory; returns its exit code.
    int Run(const std::string& args, const std::string& extraEnv = "") {
        std::string cmd = "cd '" + stage_ +
                          "' && env -u COMSPEC -u DISPLAY -u WAYLAND_DISPLAY ZK_VIDEO=headless PROMPT='$P$G' "
                          "ZK_DRIVES='C=" +
                          root_ + ";E=" + stage_ + "' ZK='C:\\MENU' " + extraEnv + " timeout 30 ./zk_prog " + args +
                          " > '" + HostPath("stdout.txt") + "' 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string stage_;
};

const std::string Menu =
    "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nGames\r\n"
    "1 4 65 0 100 100 60 45 1 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS /L\r\n\r\n";

TEST_F(ProgramTest, ALaunchWritesTheBatchAndTheMacroGoesOnAfterIt) {
    WriteSettings();
    WriteHost("MENU/MENU.TXT", Menu);
    WriteHost("MENU/RUN.MAC", KeyLine('a') + KeyLine(27) + KeyLine(13));
    ASSERT_EQ(Run("/H '/CC:\\MENU\\RUN.MAC'"), 0);
    EXPECT_EQ(ReadHost("MENU/ZK_APP.BAT"),
              "@REM Chess\r\nC:\r\nCD C:\\GAMES\r\nC:\\COMMAND /C CHESS /L\r\nC:\\COMMAND /C PAUSE\r\nE:\r\n"
              "CD E:\\\r\nZK /H /CC:\\MENU\\RUN.MAC /X\r\n");
    SettingsRecord after = ReadSettings();
    EXPECT_EQ(after.MacroMode, MacroPlaying);
    EXPECT_EQ(after.MacroLine, 1);
    EXPECT_EQ(after.MacroFileName, "C:\\MENU\\RUN.MAC");

    // The restart: /C is not taken again, the macro goes on with Esc and Enter (Exit, Yes).
    after.ConfirmActions = 1;
    WriteHost("MENU/ZK.INF", std::string(reinterpret_cast<const char*>(&after), sizeof after));
    ASSERT_EQ(Run("/H '/CC:\\MENU\\RUN.MAC' /X"), 0);
    EXPECT_EQ(ReadHost("MENU/ZK_APP.BAT"), "CD \\\r\n");
    SettingsRecord last = ReadSettings();
    EXPECT_EQ(last.MacroMode, MacroOff);
    EXPECT_EQ(last.CurrentPage, 1);
    EXPECT_EQ(ReadHost("MENU/MENU.TXT"), Menu);
}

TEST_F(ProgramTest, TheScreenShowsThePageWithItsIcon) {
    WriteSettings(true);
    WriteHost("MENU/MENU.TXT", Menu);
    WriteHost("MENU/RUN.MAC", KeyLine(27) + KeyLine(13));  // Exit, Yes
    ASSERT_EQ(Run("'/CC:\\MENU\\RUN.MAC'", "ZK_SCREENSHOT='" + HostPath("end.png") + "'"), 0);
    EXPECT_EQ(ReadHost("MENU/ZK_APP.BAT"), "CD \\\r\n");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, HostPath("end.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    const int cyan = 0x00AAAA;      // colour 3, the menu background of this record
    EXPECT_EQ(at(550, 400), cyan);  // beside the quit question, which stays up as the menu ends
    EXPECT_EQ(at(20, 60), cyan);
    // The icon's square: item at (100, 100) of the WorkArea (y 42), 60 wide: icon at (115, 142).
    int drawn = 0;
    for (int y = 142; y < 174; ++y)
        for (int x = 115; x < 147; ++x) drawn += at(x, y) != cyan;
    EXPECT_GT(drawn, 100);
    // And its label below it.
    int label = 0;
    for (int y = 172; y < 186; ++y)
        for (int x = 100; x < 160; ++x) label += at(x, y) != cyan;
    EXPECT_GT(label, 5);
}

TEST_F(ProgramTest, TheStartBatchRunsTheProgramAndTheMenuComesBack) {
    if (!fs::exists(stage_ + "/zk")) GTEST_SKIP() << "the start batch zk is not built in " << stage_;
    WriteSettings();
    WriteHost("MENU/MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n0\r\n"
              "1 4 65 0 100 100 60 45 0 1 0\r\nMark\r\nC:\\GAMES\r\ntouch launched.txt\r\n\r\n");
    // 'a' launches; after the return Esc leaves (no confirmation).
    WriteHost("MENU/RUN.MAC", KeyLine('a') + KeyLine(27));
    std::string cmd = "cd '" + stage_ +
                      "' && env -u COMSPEC -u DISPLAY -u WAYLAND_DISPLAY ZK_VIDEO=headless "
                      "ZK_DRIVES='C=" +
                      root_ + ";E=" + stage_ +
                      "' ZK='C:\\MENU' timeout 60 ./zk "
                      "'/CC:\\MENU\\RUN.MAC' < /dev/null > '" +
                      HostPath("stdout.txt") + "' 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << ReadHost("stdout.txt");
    EXPECT_TRUE(HostExists("GAMES/launched.txt"));
    EXPECT_EQ(ReadHost("MENU/ZK_APP.BAT"), "CD \\\r\n");
    SettingsRecord r = ReadSettings();
    EXPECT_EQ(r.MacroMode, MacroOff);
}

// Headless, the only input is the macro: when none is left the run ends instead of waiting
// forever, here at the error box of a damaged menu file, which stays as it was.
TEST_F(ProgramTest, WithoutInputLeftTheRunEnds) {
    WriteSettings(true);
    const std::string damaged = "Iconara\r\n\r\n0 0 0 0 0\r\n0\r\n1 4 x 0 0 0 31 44 0 1 0\r\nT\r\n\r\n\r\n\r\n";
    WriteHost("MENU/MENU.TXT", damaged);
    ASSERT_EQ(Run(""), 0);
    EXPECT_FALSE(HostExists("MENU/ZK_APP.BAT"));
    EXPECT_EQ(ReadHost("MENU/MENU.TXT"), damaged);
    EXPECT_NE(ReadHost("stdout.txt").find("no input left"), std::string::npos);
    // A macro that ends without leaving the menu: the run ends after its last event.
    WriteHost("MENU/MENU.TXT", Menu + "2 4 66 0 100 100 60 45 1 1 0\r\nGo\r\nC:\\GAMES\r\nGO\r\n\r\n");
    WriteHost("MENU/RUN.MAC", KeyLine(209));  // PgDn
    ASSERT_EQ(Run("'/CC:\\MENU\\RUN.MAC'"), 0);
    EXPECT_FALSE(HostExists("MENU/ZK_APP.BAT"));
    EXPECT_EQ(ReadSettings().CurrentPage, 2);
}

TEST_F(ProgramTest, SwitchesAndStartUpFailures) {
    // /M names the menu for this run and is kept in ZK.INF; /P shows page 1; a short ZK.INF is
    // replaced by a whole record.
    WriteHost("MENU/ZK.INF", std::string(478, '\0'));
    WriteHost("MENU/OTHER.TXT", Menu);
    WriteHost("MENU/RUN.MAC", KeyLine(173) + KeyLine(13));  // Alt+X, then Yes if asked
    ASSERT_EQ(Run("'/mC:\\MENU\\OTHER.TXT' /P '/CC:\\MENU\\RUN.MAC'"), 0);
    SettingsRecord r = ReadSettings();
    EXPECT_EQ(r.MenuFileName, "C:\\MENU\\OTHER.TXT");
    EXPECT_EQ(r.CurrentPage, 1);
    std::string batch = ReadHost("MENU/ZK_APP.BAT");
    EXPECT_TRUE(batch == "CD \\\r\n") << batch;

    // No display and no headless mode: the graphics driver is missing; exit code 0, no batch.
    fs::remove(HostPath("MENU/ZK_APP.BAT"));
    std::string cmd = "cd '" + stage_ + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u ZK_VIDEO ZK_DRIVES='C=" + root_ +
                      ";E=" + stage_ + "' ZK='C:\\MENU' timeout 30 ./zk_prog > '" + HostPath("stdout.txt") +
                      "' 2>/dev/null";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    EXPECT_EQ(ReadHost("stdout.txt"), "Graphics driver not found!\n");
    EXPECT_FALSE(HostExists("MENU/ZK_APP.BAT"));

    // A user driver that cannot be installed.
    ASSERT_EQ(Run("/UNOSUCH.BGI"), 0);
    EXPECT_EQ(ReadHost("stdout.txt"), "Error installing graphics driver!\n");
}

}  // namespace
