// The icon tools of the item editor in the real menu program, headless, from a macro: a PNG picture
// imported as a new icon, that icon exported as PNG, drawn over in the icon editor with the
// keyboard and saved as another new icon, which the item then shows. The icon files, the exported
// picture, the saved menu and the screens are checked.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;
using xdg_test::Rgba;

namespace {

constexpr int Enter = 13, Space = 32, End = 207, Up = 200, Left = 203, Right = 205, Down = 208;
constexpr int Alt(int scan) { return 128 + scan; }
constexpr int AltE = Alt(18), AltR = Alt(19), AltU = Alt(22), AltO = Alt(24), AltD = Alt(32), AltL = Alt(38),
              AltN = Alt(49), AltM = Alt(50);
constexpr int RecordSize = 1032;
const int StockIcons = StockIconCount();
constexpr int WorkX = 0, WorkY = 42;
constexpr Colour Yellow = 0xFFFF55, Red = 0xAA0000;

// The name the export offers for the first imported icon: ICON022.PNG after 22 stock icons.
std::string ExportName() {
    char name[16];
    std::snprintf(name, sizeof name, "ICON%03d.PNG", StockIcons);
    return name;
}

class IconToolsSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        ASSERT_GT(StockIcons, 0);
        ASSERT_EQ(fs::file_size(menu.Dir() / "ZK_COLOR.DEF"), StockIcons * RecordSize);
        WriteFile(menu.Dir() / "MENU.TXT", ChessMenu());
        // A yellow disc on transparency, 96 by 64: the only picture in the user's Pictures folder
        // (as user-dirs.dirs names it), where the chooser starts; another in C:\ is not seen.
        const fs::path home = menu.Root() / "home";
        WriteFile(home / ".config" / "user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        xdg_test::WritePng(menu.Root() / "zzz.png", 8, 8, [](int, int) { return Rgba{0, 0, 170, 255}; });
        xdg_test::WritePng(home / "Bilder" / "sun.png", 96, 64, [](int x, int y) {
            const int dx = x - 48, dy = y - 32;
            return dx * dx + dy * dy < 30 * 30 ? Rgba{255, 255, 85, 255} : Rgba{0, 0, 0, 0};
        });
        fs::create_directories(shots());
    }
    fs::path shots() const { return menu.Root() / "shots"; }
    RunResult Run(const Macro& m) {
        WriteFile(menu.Dir() / "RUN.MAC", m.Text());
        return menu.Run("zk_prog", {"/CC:\\ZK\\RUN.MAC"}, {"ZK_SCREENSHOT_DIR=" + shots().string()});
    }
    MenuInstall menu;
};

TEST_F(IconToolsSession, ImportExportAndDrawANewIcon) {
    Macro m;
    m.Key(AltM).Key(AltE).Keys("A");  // MODIFY, Edit, the Chess item
    // Icon..., Import: the chooser starts in the Pictures folder with *.PNG; the picture is its last
    // entry.
    m.Key(AltO).Keys("I").Key(End).Enter();
    // Icon..., Export: the offered name, C:\ZK\ICON022.PNG after 22 stock icons.
    m.Key(AltO).Keys("E").Enter();
    // Icon..., Draw: a light red dot that is undone, then a red frame round the whole icon with the
    // rectangle tool, from one corner (SPACE) to the other (SPACE), and a red diagonal line.
    m.Key(AltO).Keys("D");
    m.Keys("C").Key(Space).Key(AltU);
    m.Keys("4").Key(AltR).Key(Space);
    for (int i = 0; i < 31; ++i) m.Key(Right).Key(Down);
    m.Key(Space);
    m.Key(AltL).Key(Space);
    for (int i = 0; i < 31; ++i) m.Key(Left).Key(Up);  // back to the top left corner
    m.Key(Space);
    m.Key(AltN);             // Save as new icon
    m.Enter();               // the item editor: Ok, with the new icon chosen
    m.Key(AltD);             // Done: the menu is saved
    m.Key(Alt(45)).Enter();  // Exit, yes
    RunResult r = Run(m);
    ASSERT_EQ(r.Status, 0) << r.Output;
    ASSERT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit\n" << r.Output;

    // Both icon files grew by two records in step.
    const std::string colour = ReadFile(menu.Dir() / "ZK_COLOR.DEF"), mono = ReadFile(menu.Dir() / "ZK_MONO.DEF");
    ASSERT_EQ(colour.size(), static_cast<std::size_t>((StockIcons + 2) * RecordSize));
    EXPECT_EQ(mono.size(), colour.size());
    // The first new icon: the disc, yellow (14) in the middle, transparent in the corners, 32 wide and centred.
    EXPECT_EQ(IconRecordPixel(colour, StockIcons, 0, 16, 16), 14u);
    EXPECT_EQ(IconRecordPixel(colour, StockIcons, 1, 16, 16), 15u);
    EXPECT_EQ(IconRecordPixel(colour, StockIcons, 1, 1, 16), 0u) << "left of the disc: transparent";
    EXPECT_EQ(IconRecordPixel(colour, StockIcons, 1, 16, 3), 0u) << "above the picture, which is wider than high";
    // The second: the disc with a red (4) frame and a red diagonal through it; the undone dot is gone.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 0}, {0, 16}, {5, 5}, {16, 16}}) {
        EXPECT_EQ(IconRecordPixel(colour, StockIcons + 1, 0, x, y), 4u) << x << "," << y;
        EXPECT_EQ(IconRecordPixel(colour, StockIcons + 1, 1, x, y), 15u) << x << "," << y;
    }
    EXPECT_EQ(IconRecordPixel(colour, StockIcons + 1, 0, 16, 12), 14u);
    EXPECT_EQ(IconRecordPixel(colour, StockIcons + 1, 1, 2, 16), 0u) << "inside the frame the transparency stays";
    EXPECT_EQ(colour.substr(0, StockIcons * RecordSize), ReadFile(ZK_STAGE_DIR "/ZK_COLOR.DEF"))
        << "the stock icons stay";
    // Its mono record is a picture of the same shape.
    EXPECT_NE(mono.substr((StockIcons + 1) * RecordSize, RecordSize), mono.substr(StockIcons * RecordSize, RecordSize));

    // The exported picture: 32 by 32, yellow in the middle.
    Picture exported;
    ASSERT_TRUE(ReadPicture(menu.Dir() / ExportName(), exported)) << exported.Error;
    EXPECT_EQ(exported.Width, 32);
    EXPECT_EQ(exported.Height, 32);
    EXPECT_EQ(exported.At(16, 16), Yellow);

    SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_EQ(saved.Items.size(), 1u);
    EXPECT_EQ(saved.Items[0].Icon, StockIcons + 1);

    // The last screen shows the item with its new icon: the red frame at the icon's corner.
    std::vector<Picture> screens = ScreenshotsIn(shots());
    ASSERT_FALSE(screens.empty());
    const Picture& last = screens.back();
    const SavedItem& it = saved.Items[0];
    const int left = WorkX + it.X + it.Width / 2 - 15, top = WorkY + it.Y;
    EXPECT_EQ(last.At(left, top), Red);
    EXPECT_EQ(last.At(left + 16, top + 12), Yellow);
}

}  // namespace
