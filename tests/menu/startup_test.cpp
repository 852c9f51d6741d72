/*
 * Checks how the menu program starts: each test sets up command-line switches, and where needed a
 * ZK.INF record or the ZK variable, then runs InitMenuProgram and compares the globals it leaves
 * behind. Parameters, environment, settings and graphics mode are shared by the whole process, so
 * the order of steps matters: inputs go in before the start, and a test that starts more than once
 * closes the graphics before most restarts. The switch parser is also tested alone, without a
 * start.
 */
#include "tests/support/menu_fixture.h"

#include "platform/graphics/graph.h"

namespace {

class StartupTest : public MenuDirTest {
protected:
    // Also runs after a failed ASSERT has left a test early, so neither an open screen nor a ZK
    // value reaches the next test.
    void TearDown() override {
        CloseGraph();
        unsetenv("ZK");
        MenuDirTest::TearDown();
    }
    static void SetParams(std::initializer_list<const char*> params) {
        std::vector<const char*> v(params);
        SetProgramParameters(static_cast<int>(v.size()), v.data());
    }
    void WriteSettingsWithPage(int page) {
        SettingsRecord r{};
        r.CurrentPage = static_cast<std::uint8_t>(page);
        r.MenuFileName = "C:\\SAVED.TXT";
        r.MacroMode = MacroPlaying;
        r.MacroLine = 12;
        r.MacroFileName = "C:\\OLD.MAC";
        WriteHost("ZK.INF", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }
    // Fails the test if a user driver is reported as failed, but leaves the start's own result to
    // the caller's ASSERT_TRUE.
    bool Init() {
        bool userDriverFailed = false;
        bool ok = InitMenuProgram(userDriverFailed);
        EXPECT_FALSE(userDriverFailed);
        return ok;
    }
};

TEST_F(StartupTest, GetSwitchTakesTheLastMatchUpperCased) {
    SetParams({"/m1.txt", "x", "/Mlast.txt", "/h", "m/x"});
    PString<255> sw;
    EXPECT_TRUE(GetSwitch('M', sw));
    EXPECT_EQ(sw, "/MLAST.TXT");
    EXPECT_TRUE(GetSwitch('H', sw));
    EXPECT_EQ(sw, "/H");
    // Neither "x" nor "m/x" begins with a slash, so nothing matches, and the "/H" left in sw by
    // the previous call must be cleared.
    EXPECT_FALSE(GetSwitch('X', sw));
    EXPECT_TRUE(sw.empty());
}

TEST_F(StartupTest, GraphicsAndCacheSwitches) {
    struct Case {
        std::vector<const char*> params;
        int driver, mode, maxY;
        int cache;
    };
    // Rows without /I expect a cache of 30, and 999 is held to 255.
    const Case cases[] = {
        {{"/g9.2", "/i10"}, VGA, VGAHi, 479, 10},
        {{"/G3.1"}, EGA, EGAHi, 349, 30},
        {{"/G3"}, VGA, VGAHi, 479, 30},  // no "." : detect
        {{"/I0"}, VGA, VGAHi, 479, 0},
        {{"/I999"}, VGA, VGAHi, 479, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params[0]);
        SetProgramParameters(static_cast<int>(c.params.size()), c.params.data());
        ASSERT_TRUE(Init());
        EXPECT_EQ(GraphDriver, c.driver);
        EXPECT_EQ(GraphMode, c.mode);
        EXPECT_EQ(MaxY, c.maxY);
        EXPECT_EQ(IconCacheSize, c.cache);
        CloseGraph();
    }
}

TEST_F(StartupTest, ScreenLayoutOfAVgaScreen) {
    SetParams({});
    ASSERT_TRUE(Init());
    EXPECT_EQ(CharWidth, 8);
    EXPECT_EQ(CharHeight, 8);
    EXPECT_EQ(TitleBarHeight, 20);
    EXPECT_EQ(CommandBarHeight, 22);
    EXPECT_EQ(WorkArea.x, 0);
    // The work area starts below both bars: 20 + 22 = 42.
    EXPECT_EQ(WorkArea.y, 42);
    EXPECT_EQ(WorkArea.width, 639);
    EXPECT_EQ(WorkArea.height, 415);
    EXPECT_EQ(ColorDisplay, 1);
    EXPECT_EQ(IconFilePath, "C:\\ZK_COLOR.DEF");
    EXPECT_EQ(PageTitles[1], "Iconara");
    EXPECT_EQ(PageTitles[2], "Untitled");
}

TEST_F(StartupTest, SettingsAndTheSwitchesThatOverrideThem) {
    // A fresh start always begins on page 1 and may start a macro with /C.
    WriteSettingsWithPage(7);
    SetParams({"/CC:\\NEW.MAC", "/Mone.txt", "/Mtwo.txt"});
    ASSERT_TRUE(Init());
    EXPECT_EQ(FreshStart, 1);
    EXPECT_EQ(CurrentPage, 1);
    // The last /M, named by its full path from the program directory (C:\).
    EXPECT_EQ(Settings.MenuFileName, "C:\\TWO.TXT");
    EXPECT_EQ(MacroFileName, "C:\\NEW.MAC");
    EXPECT_EQ(MacroMode, MacroPlaying);
    EXPECT_EQ(Settings.MacroLine, 0);
    CloseGraph();

    // A return keeps the page and the macro position; /C is ignored then.
    WriteSettingsWithPage(7);
    SetParams({"/X", "/CC:\\NEW.MAC"});
    ASSERT_TRUE(Init());
    EXPECT_EQ(FreshStart, 0);
    EXPECT_EQ(CurrentPage, 7);
    EXPECT_EQ(Settings.MenuFileName, "C:\\SAVED.TXT");
    EXPECT_EQ(MacroFileName, "C:\\OLD.MAC");
    EXPECT_EQ(Settings.MacroLine, 12);
    CloseGraph();

    // Even with /X, which kept page 7 above, these saved pages are refused and page 1 is used.
    for (int page : {0, 51}) {
        WriteSettingsWithPage(page);
        SetParams({"/X"});
        ASSERT_TRUE(Init());
        EXPECT_EQ(CurrentPage, 1) << page;
        CloseGraph();
    }
    WriteSettingsWithPage(7);
    // /p overrides the saved page 7 on a return.
    SetParams({"/X", "/p"});
    ASSERT_TRUE(Init());
    EXPECT_EQ(CurrentPage, 1);
}

TEST_F(StartupTest, TheMenuDirectoryComesFromZK) {
    std::filesystem::create_directory(HostPath("DATA"));
    setenv("ZK", "C:\\DATA", 1);
    SetParams({});
    ASSERT_TRUE(Init());
    EXPECT_EQ(SettingsPath, "C:\\DATA\\ZK.INF");
    EXPECT_EQ(AppBatchPath, "C:\\DATA\\ZK_APP.BAT");
    CloseGraph();
    setenv("ZK", "", 1);
    // The parameters are unchanged, so only the new ZK value can move the path from C:\DATA to
    // C:\.
    ASSERT_TRUE(Init());
    EXPECT_EQ(SettingsPath, "C:\\ZK.INF");
}

TEST_F(StartupTest, AnUnknownUserDriver) {
    SetParams({"/UNOSUCH"});
    // Calls InitMenuProgram directly because the Init helper would reject the failure flag
    // expected here.
    bool userDriverFailed = false;
    EXPECT_FALSE(InitMenuProgram(userDriverFailed));
    EXPECT_TRUE(userDriverFailed);
    SetParams({"/Uzksvga", "/G.1"});  // the user driver, mode 1 (1024 x 768)
    ASSERT_TRUE(InitMenuProgram(userDriverFailed));
    EXPECT_EQ(MaxX, 1023);
}

}  // namespace
