// The demo menu and the icon files of the stage, read by the menu program's own reader and icon
// cache: the shipped files must load without an error and draw as they were drawn.
#include "tests/support/menu_fixture.h"

#include "menu/default_icons.h"
#include "menu/editing.h"
#include "menu/launch.h"
#include "platform/dos/dos_command.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class DemoMenuTest : public MenuDirTest {
protected:
    void SetUp() override {
        MenuDirTest::SetUp();
        for (const char* name : {"MENU.TXT", "ZK_COLOR.DEF", "ZK_MONO.DEF"}) {
            const fs::path staged = fs::path(ZK_STAGE_DIR) / name;
            ASSERT_TRUE(fs::exists(staged)) << staged << " is missing: build zk_demo_menu and zk_icons";
            fs::copy_file(staged, HostPath(name), fs::copy_options::overwrite_existing);
        }
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ComputeScreenLayout();
    }
    void TearDown() override {
        CloseGraph();
        MenuDirTest::TearDown();
    }
};

TEST_F(DemoMenuTest, LoadsWithoutErrorAndItemsFitTheirLabels) {
    ASSERT_TRUE(OpenIconFile("C:\\ZK_COLOR.DEF", 30, true));
    const std::int32_t icons = IconCount;
    EXPECT_EQ(icons * 1032, static_cast<std::int32_t>(fs::file_size(HostPath("ZK_COLOR.DEF"))));

    ASSERT_TRUE(LoadMenuFile());
    EXPECT_EQ(MenuFileError, 0);
    EXPECT_EQ(MenuFileDamaged, 0);
    EXPECT_EQ(PageTitles[1], std::string_view("Iconara"));
    EXPECT_GT(ItemCount, 20);

    int kinds[8] = {};
    // A fresh menu shows the speed keys: the labels are "K = Title", and the boxes in the file
    // are the ones the menu fits to those labels itself.
    Settings.ShowSpeedKeys = 1;
    for (int page = 1; page <= PageCount; ++page)
        for (MenuItem* item = PageItems[page]; item; item = item->Next) {
            ++kinds[item->Kind & 7];
            EXPECT_LT(item->IconNumber, icons) << item->Title.View();
            MenuItem fitted = *item;
            FitItemToLabel(fitted);
            EXPECT_EQ(fitted.Width, item->Width) << item->Title.View();
            EXPECT_EQ(fitted.Height, item->Height) << item->Title.View();
            EXPECT_EQ(fitted.X, item->X) << item->Title.View();
            // On the grid that placing snaps to: an item the user puts beside it lines up.
            int cx = WorkArea.x + item->X + item->Width / 2, cy = WorkArea.y + item->Y + 15;
            SnapIconPosition(cx, cy);
            EXPECT_EQ(cx, WorkArea.x + item->X + item->Width / 2) << item->Title.View();
            EXPECT_EQ(cy, WorkArea.y + item->Y + 15) << item->Title.View();
        }
    for (int kind : {KindSoftware, KindPage, KindMacro, KindDialer}) EXPECT_GT(kinds[kind], 0);
}

TEST_F(DemoMenuTest, EveryItemLiesInsideTheWorkAreaOfEveryMode) {
    ASSERT_TRUE(LoadMenuFile());
    CloseGraph();
    struct Mode {
        int Driver, Mode;
    };
    for (const Mode m :
         {Mode{CGA, CGAHi}, Mode{EGA, EGALo}, Mode{EGA, EGAHi}, Mode{EGAMono, EGAMonoHi}, Mode{HercMono, HercMonoHi},
          Mode{ATT400, ATT400Hi}, Mode{VGA, VGALo}, Mode{VGA, VGAMed}, Mode{VGA, VGAHi}}) {
        int driver = m.Driver, mode = m.Mode;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ComputeScreenLayout();
        for (int page = 1; page <= PageCount; ++page)
            for (const MenuItem* item = PageItems[page]; item; item = item->Next) {
                const std::string where = std::string(item->Title.View()) + " in mode " + std::to_string(m.Driver) +
                                          "." + std::to_string(m.Mode);
                // The whole box, the launch highlight's margins included, can be seen and clicked.
                EXPECT_GE(item->X - 2, 0) << where;
                EXPECT_GE(item->Y, 0) << where;
                EXPECT_LE(item->X + item->Width + 2, WorkArea.width - 1) << where;
                EXPECT_LE(item->Y + item->Height, WorkArea.height - 1) << where;
            }
        CloseGraph();
    }
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
}

TEST_F(DemoMenuTest, EveryProgramOfTheDemoIsFoundAlongPath) {
    // Each Software item's command, with its markers taken out and its variables answered, is
    // one that the start batch's command processor can run: its first word is a command of the
    // batch language or a host program found along PATH (the set-up installs the ones that a
    // fresh machine lacks).
    ASSERT_TRUE(LoadMenuFile());
    int programs = 0;
    for (int page = 1; page <= PageCount; ++page)
        for (const MenuItem* item = PageItems[page]; item; item = item->Next) {
            if (item->Kind != KindSoftware) continue;
            ++programs;
            PString<255> command = item->Command.View();
            ReplaceAllNoCase(command, "!BYE", "");
            ReplaceAllNoCase(command, "!NOSHELL", "");
            std::string line;
            bool inVariable = false;
            for (char c : command.View()) {
                if (c == '[') {
                    inVariable = true;
                    line += "NOTES.TXT";
                } else if (c == ']')
                    inVariable = false;
                else if (!inVariable && c != '@')
                    line += c;
            }
            const std::string where = std::string(item->Title.View()) + ": " + line;
            const std::size_t start = line.find_first_not_of(' ');
            ASSERT_NE(start, std::string::npos) << where;
            const std::string word = line.substr(start, line.find(' ', start) - start);
            if (word == "ECHO") continue;
            std::string host, error;
            EXPECT_TRUE(TranslateDosCommand(line, host, error)) << where << ": " << error;
        }
    EXPECT_EQ(programs, 21);
}

TEST_F(DemoMenuTest, IconFilesStartWithTheDefaultIconAndDrawAsStored) {
    struct Case {
        const char* Name;
        bool Colour;
        const std::uint8_t* Default;
    };
    for (const Case& c :
         {Case{"C:\\ZK_COLOR.DEF", true, DefaultColorIcon}, Case{"C:\\ZK_MONO.DEF", false, DefaultMonoIcon}}) {
        ASSERT_TRUE(OpenIconFile(c.Name, 4, c.Colour)) << c.Name;
        FetchIcon(0);
        ASSERT_NE(IconCacheFront, nullptr);
        EXPECT_EQ(IconCacheFront->Number, 0);
        EXPECT_EQ(0, std::memcmp(&IconCacheFront->Record, c.Default, 1032)) << c.Name;
        CloseIconFile();
    }
    // Drawn over a blue background the default icon leaves the corners blue and shows its
    // white sheet and yellow lines.
    ASSERT_TRUE(OpenIconFile("C:\\ZK_COLOR.DEF", 4, true));
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, 63, 63);
    DrawIcon(0, 10, 10, true);
    EXPECT_EQ(GetPixel(10, 10), 1);
    EXPECT_EQ(GetPixel(41, 41), 1);
    int white = 0, yellow = 0;
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x) {
            white += GetPixel(x, y) == 15;
            yellow += GetPixel(x, y) == 14;
        }
    EXPECT_GT(white, 150);
    EXPECT_GT(yellow, 40);
    CloseIconFile();
}

}  // namespace
