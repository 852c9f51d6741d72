// The demo menu and the icon files of the stage, read by the menu program's own reader and icon
// cache: the shipped files must load without an error and draw as they were drawn.
#include "menu_fixture.h"

#include "menu/default_icons.h"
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
    for (int page = 1; page <= PageCount; ++page)
        for (MenuItem* item = PageItems[page]; item; item = item->Next) {
            ++kinds[item->Kind & 7];
            EXPECT_LT(item->IconNumber, icons) << item->Title.View();
            // The boxes in the file are the ones the menu fits to the labels itself.
            MenuItem fitted = *item;
            FitItemToLabel(fitted);
            EXPECT_EQ(fitted.Width, item->Width) << item->Title.View();
            EXPECT_EQ(fitted.Height, item->Height) << item->Title.View();
            EXPECT_EQ(fitted.X, item->X) << item->Title.View();
        }
    for (int kind : {KindSoftware, KindPage, KindMacro, KindDialer}) EXPECT_GT(kinds[kind], 0);
}

TEST_F(DemoMenuTest, IconFilesStartWithTheDefaultIconAndDrawAsStored) {
    struct Case { const char* Name; bool Colour; const std::uint8_t* Default; };
    for (const Case& c : {Case{"C:\\ZK_COLOR.DEF", true, DefaultColorIcon},
                          Case{"C:\\ZK_MONO.DEF", false, DefaultMonoIcon}}) {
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
