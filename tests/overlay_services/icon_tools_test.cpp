// The icon tools: the editor's drawing tools on cells, icons exported and imported again (as PNG
// and as icon files) into both icon files, saving over an icon that other items show, and the
// editor's layout on every screen height. Headless, with scripted keys.
#include "overlay_services/icon_tools.h"
#include "dialogs/dialogs.h"
#include "menu/icons.h"
#include "menu/pages.h"
#include "platform/dos/dos.h"
#include "platform/mouse/mouse.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace screen_test;
using ovl::IconCells;
using ovl::TransparentCell;

namespace {

constexpr std::uint8_t ScanAltO = 24, ScanAltN = 49;

std::string ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cells drawn as text rows: '.' transparent, a hex digit a colour.
IconCells CellsOf(const std::vector<std::string>& rows) {
    IconCells c;
    for (int y = 0; y < ovl::IconSide; ++y)
        for (int x = 0; x < ovl::IconSide; ++x) {
            const char ch = y < int(rows.size()) && x < int(rows[y].size()) ? rows[y][x] : '.';
            c.At[y][x] = ch == '.' ? TransparentCell : std::uint8_t(std::stoi(std::string(1, ch), nullptr, 16));
        }
    return c;
}

std::string RowOf(const IconCells& c, int y, int width) {
    std::string s;
    for (int x = 0; x < width; ++x) s += c.At[y][x] == TransparentCell ? '.' : "0123456789ABCDEF"[c.At[y][x]];
    return s;
}

TEST(IconCellTools, FillLineAndRectangle) {
    // Fill: the 4-connected area only, through no diagonal gap, and nothing when the colour is the same.
    IconCells c = CellsOf({"..1..", "..1..", "111..", "...1.", "....."});
    ovl::FillCells(c, 0, 0, 4);
    EXPECT_EQ(RowOf(c, 0, 5), "441..");
    EXPECT_EQ(RowOf(c, 1, 5), "441..");
    EXPECT_EQ(RowOf(c, 2, 5), "111..");
    EXPECT_EQ(RowOf(c, 3, 5), "...1.") << "the area on the other side of the wall stays";
    ovl::FillCells(c, 4, 0, 2);
    EXPECT_EQ(RowOf(c, 3, 5), "22212") << "round the diagonal end of the wall";
    EXPECT_EQ(RowOf(c, 31, 3), "222") << "to the far edge";
    const IconCells before = c;
    ovl::FillCells(c, 0, 0, 4);
    ovl::FillCells(c, -1, 40, 4);  // outside: nothing
    EXPECT_EQ(c, before);

    // Lines: both ends, any direction, clipped to the grid.
    struct LineCase {
        int x0, y0, x1, y1;
        std::vector<std::string> rows;
    };
    const LineCase lines[] = {
        {0, 0, 3, 0, {"CCCC", "....", "....", "...."}},  {3, 3, 0, 0, {"C...", ".C..", "..C.", "...C"}},
        {1, 3, 1, 0, {".C..", ".C..", ".C..", ".C.."}},  {2, 2, 2, 2, {"....", "....", "..C.", "...."}},
        {-2, 1, 1, 1, {"....", "CC..", "....", "...."}},
    };
    for (const LineCase& l : lines) {
        IconCells cells = CellsOf({});
        ovl::LineOfCells(cells, l.x0, l.y0, l.x1, l.y1, 12);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(RowOf(cells, y, 4), l.rows[y]) << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
    }
    // A rectangle is its outline, from either pair of corners.
    IconCells r = CellsOf({});
    ovl::RectangleOfCells(r, 3, 2, 0, 0, 9);
    EXPECT_EQ(RowOf(r, 0, 5), "9999.");
    EXPECT_EQ(RowOf(r, 1, 5), "9..9.");
    EXPECT_EQ(RowOf(r, 2, 5), "9999.");
}

// Both icon files of a menu directory: three icons, each a cell picture of its own.
class IconToolsTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        std::string colour, mono;
        for (int i = 0; i < 3; ++i) {
            IconCells cells = CellsOf({});
            ovl::RectangleOfCells(cells, i, i, 31 - i, 31 - i, static_cast<std::uint8_t>(i + 1));
            const ovl::PictureIcon icon = ovl::IconOfCells(cells);
            colour.append(reinterpret_cast<const char*>(&icon.Colour), IconRecordSize);
            mono.append(reinterpret_cast<const char*>(&icon.Mono), IconRecordSize);
        }
        std::ofstream(Colour(), std::ios::binary) << colour;
        std::ofstream(Mono(), std::ios::binary) << mono;
        CloseIconFile();
        ASSERT_TRUE(OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 8, true));
        ASSERT_EQ(IconCount, 3);
    }
    void TearDown() override {
        CloseIconFile();
        MenuDirScreenTest::TearDown();
    }
    fs::path Colour() const { return root / "ZK" / "ZK_COLOR.DEF"; }
    fs::path Mono() const { return root / "ZK" / "ZK_MONO.DEF"; }
    static std::string Record(const std::string& file, int k) {
        return file.substr(k * IconRecordSize, IconRecordSize);
    }
    MenuItem* ItemWithIcon(char key, std::int16_t icon) {
        EXPECT_TRUE(CreateItem(KindSoftware, key, 0, 0, icon, 100, 100, 40, 46, 0, "Item", "C:\\", "X", "", 1));
        return LastItem(PageItems[CurrentPage]);
    }
};

TEST_F(IconToolsTest, ExportedIconsComeBackAsTheSamePictureInBothFiles) {
    // As a PNG picture and as an icon file: each comes back as the same picture dot for dot, so
    // importing it gives the icon that both files already hold instead of a copy of it.
    ASSERT_EQ(ovl::ExportIconFile(2, "C:\\ZK\\TWO.PNG"), DosOk);
    ASSERT_EQ(ovl::ExportIconFile(1, "C:\\ZK\\ONE.ICN"), DosOk);
    EXPECT_EQ(fs::file_size(root / "ZK" / "ONE.ICN"), IconRecordSize);
    EXPECT_EQ(ReadWhole(root / "ZK" / "TWO.PNG").substr(1, 3), "PNG");
    const std::string colourBefore = ReadWhole(Colour()), monoBefore = ReadWhole(Mono());
    std::int16_t fromPng = -1, fromRecord = -1;
    ASSERT_EQ(ovl::ImportIconFile("C:\\ZK\\TWO.PNG", fromPng), DosOk);
    ASSERT_EQ(ovl::ImportIconFile("C:\\ZK\\ONE.ICN", fromRecord), DosOk);
    EXPECT_EQ(fromPng, 2);
    EXPECT_EQ(fromRecord, 1);
    EXPECT_EQ(IconCount, 3);
    const std::string colour = ReadWhole(Colour()), mono = ReadWhole(Mono());
    EXPECT_TRUE(colour == colourBefore) << "no record was added";
    EXPECT_TRUE(mono == monoBefore);
    FetchIcon(1);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(&IconCacheFront->Record), IconRecordSize) ==
                Record(colour, 1));

    // A picture that neither file holds becomes a new icon of both, under the same number.
    std::string other = Record(colour, 1);
    for (std::size_t i = 8; i < 72; ++i) other[i] = static_cast<char>(~other[i]);  // rows of its planes
    std::ofstream(root / "ZK" / "OTHER.ICN", std::ios::binary) << other;
    std::int16_t fresh = -1;
    ASSERT_EQ(ovl::ImportIconFile("C:\\ZK\\OTHER.ICN", fresh), DosOk);
    EXPECT_EQ(fresh, 3);
    EXPECT_EQ(IconCount, 4);
    const std::string colourAfter = ReadWhole(Colour()), monoAfter = ReadWhole(Mono());
    ASSERT_EQ(colourAfter.size(), 4 * IconRecordSize);
    ASSERT_EQ(monoAfter.size(), 4 * IconRecordSize);
    EXPECT_TRUE(Record(colourAfter, 3) == other);
    EXPECT_TRUE(colourAfter.substr(0, 3 * IconRecordSize) == colour) << "the icons there stay as they were";

    // A file that is neither picture nor icon file, and one that is missing, add nothing.
    std::ofstream(root / "ZK" / "NOTES.TXT") << "not a picture";
    std::int16_t none = 0;
    EXPECT_EQ(ovl::ImportIconFile("C:\\ZK\\NOTES.TXT", none), DosInvalidFormat);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(ovl::ImportIconFile("C:\\ZK\\MISSING.PNG", none), DosFileNotFound);
    EXPECT_EQ(IconCount, 4);
    EXPECT_TRUE(ReadWhole(Colour()) == colourAfter);
    EXPECT_TRUE(ReadWhole(Mono()) == monoAfter);
    // An icon that does not exist is not exported.
    EXPECT_NE(ovl::ExportIconFile(9, "C:\\ZK\\NINE.PNG"), DosOk);
    EXPECT_FALSE(fs::exists(root / "ZK" / "NINE.PNG"));
}

TEST_F(IconToolsTest, SavingOverAnIconOtherItemsShowAsksFirst) {
    MenuItem* self = ItemWithIcon('A', 1);
    ItemWithIcon('B', 1);
    ItemWithIcon('C', 2);
    EXPECT_EQ(ovl::ItemsUsingIcon(1, self), 1);
    EXPECT_EQ(ovl::ItemsUsingIcon(2, nullptr), 1);
    const std::string colour = ReadWhole(Colour()), mono = ReadWhole(Mono());

    // A white dot in the corner, Save over: one other item shows icon 1, the answer is No; ESC
    // and yes to leaving without saving: nothing changed.
    Keys("F ");
    Extended(ScanAltO);
    Key(27);  // "1 other item shows this icon. Change it for all?" No
    Key(27);  // ESC=Cancel
    Key(13);  // "Leave the icon editor without saving the picture?" Yes
    std::int16_t k = 1;
    EXPECT_FALSE(ovl::EditIconPicture(k, self));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(ReadWhole(Colour()) == colour);
    EXPECT_TRUE(ReadWhole(Mono()) == mono);

    // Yes: icon 1 changes in both files, under its own number; the others stay.
    Keys("F ");
    Extended(ScanAltO);
    Key(13);
    EXPECT_TRUE(ovl::EditIconPicture(k, self));
    EXPECT_EQ(k, 1);
    const std::string colourAfter = ReadWhole(Colour()), monoAfter = ReadWhole(Mono());
    ASSERT_EQ(colourAfter.size(), colour.size());
    EXPECT_TRUE(Record(colourAfter, 1) != Record(colour, 1));
    EXPECT_TRUE(Record(monoAfter, 1) != Record(mono, 1));
    EXPECT_TRUE(Record(colourAfter, 0) == Record(colour, 0));
    EXPECT_TRUE(Record(colourAfter, 2) == Record(colour, 2));
    FetchIcon(1);
    IconCells saved = ovl::CellsOfRecord(IconCacheFront->Record, 4);
    EXPECT_EQ(saved.At[0][0], 15) << "the white dot";
    EXPECT_EQ(saved.At[1][1], 2) << "the rest as it was";

    // An icon no other item shows is saved over without a question; Save as new adds one.
    Keys("4 ");
    Extended(ScanAltN);
    k = 2;
    ItemWithIcon('D', 0);
    EXPECT_TRUE(ovl::EditIconPicture(k, nullptr));
    EXPECT_EQ(k, 3);
    EXPECT_EQ(fs::file_size(Colour()), 4 * IconRecordSize);
    EXPECT_EQ(fs::file_size(Mono()), 4 * IconRecordSize);
    EXPECT_TRUE(ScriptDone());
}

// The editor with the mouse: a colour clicked, a quick pencil stroke (no gaps between the moves,
// one undo step), a line from press to release, Undo and Save as new clicked.
TEST_F(IconToolsTest, DrawingWithTheMouse) {
    // Where the editor stands on the 640x480 screen: 72 columns by 39 rows, centred on the work area.
    const int x0 = WorkArea.x + WorkArea.width / 2 - 72 * CharWidth / 2;
    const int y0 = WorkArea.y + WorkArea.height / 2 - 39 * CharHeight / 2;
    auto cell = [&](int x, int y) {
        return std::pair{x0 + 2 * CharWidth + 8 * x + 3, y0 + 3 * CharHeight + 8 * y + 3};
    };
    auto swatch = [&](int c) {
        return std::pair{x0 + (37 + c % 8 * 4) * CharWidth + 12, y0 + (3 + c / 8 * 3) * CharHeight + 8};
    };
    auto button = [&](int col, int row) { return std::pair{x0 + col * CharWidth + 20, y0 + row * CharHeight + 8}; };
    auto click = [](std::pair<int, int> p) {
        Press(p.first, p.second);
        Mouse(MouseLeftReleased, 0, p.first, p.second);
    };
    click(swatch(14));  // yellow
    // A pencil stroke along row 10 from column 4 to 20 in two quick moves.
    Press(cell(4, 10).first, cell(4, 10).second);
    Mouse(MouseMoved, MouseLeftButton, cell(12, 10).first, cell(12, 10).second);
    Mouse(MouseMoved, MouseLeftButton, cell(20, 10).first, cell(20, 10).second);
    Mouse(MouseLeftReleased, 0, cell(20, 10).first, cell(20, 10).second);
    // The line tool (Alt+L), light red, from (0, 31) to (31, 0); then Undo takes it back.
    Extended(38);
    click(swatch(12));
    Press(cell(0, 31).first, cell(0, 31).second);
    Mouse(MouseLeftReleased, 0, cell(31, 0).first, cell(31, 0).second);
    click(button(37 + 17, 9));  // Undo
    // A second line, kept.
    Press(cell(0, 20).first, cell(0, 20).second);
    Mouse(MouseLeftReleased, 0, cell(31, 20).first, cell(31, 20).second);
    const auto save = button(8, 3 + 32 + 1);
    Press(save.first, save.second);  // Save as new icon: a button acts on the press
    std::int16_t k = 2;
    ASSERT_TRUE(ovl::EditIconPicture(k, nullptr));
    EXPECT_TRUE(ScriptDone());
    ASSERT_EQ(k, 3);
    FetchIcon(3);
    const IconCells saved = ovl::CellsOfRecord(IconCacheFront->Record, 4);
    for (int x = 4; x <= 20; ++x) EXPECT_EQ(saved.At[10][x], 14) << "the stroke at column " << x;
    EXPECT_EQ(saved.At[10][2], 3) << "the frame of icon 2 as it was";
    EXPECT_EQ(saved.At[10][3], TransparentCell) << "before the stroke";
    EXPECT_EQ(saved.At[10][21], TransparentCell);
    EXPECT_EQ(saved.At[15][16], TransparentCell) << "the undone line";
    for (int x = 0; x < 32; x += 7) EXPECT_EQ(saved.At[20][x], 12) << "the kept line at column " << x;
}

TEST_F(IconToolsTest, TheEditorFitsEveryScreenWithoutOverlaps) {
    struct Mode {
        int mode;
        int lines;
    };
    for (const Mode& m : {Mode{VGALo, 200}, Mode{VGAMed, 350}, Mode{VGAHi, 480}}) {
        CloseIconFile();
        CloseGraph();
        Open(VGA, m.mode);
        ASSERT_TRUE(OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 8, true));
        Key(27);
        std::int16_t k = 0;
        EXPECT_FALSE(ovl::EditIconPicture(k, nullptr));
        ASSERT_TRUE(ScriptDone());
        // The grid: 32 cells of 8 dots across, from the third column of the fourth row down to the
        // row of buttons.
        const int gridX = DialogRect.x + 2 * CharWidth, gridY = DialogRect.y + 3 * CharHeight;
        std::vector<ScreenRect> boxes{{gridX - 1, gridY - 1, 32 * 8 + 2, 0}};
        int buttonTop = MaxY;
        for (int i = 1; i <= ControlCount; ++i)
            if (Controls[i].Kind == PushButton && Controls[i].Text.View() == "ESC=Cancel") buttonTop = ControlRect(i).y;
        boxes[0].height = buttonTop - gridY;
        for (int i = 1; i <= ControlCount; ++i) {
            if (Controls[i].Kind == Label) continue;
            const ScreenRect r = ControlRect(i);
            EXPECT_GE(r.y, 0) << m.lines << " lines, control " << i;
            EXPECT_LE(r.y + r.height, MaxY) << m.lines << " lines, control " << i;
            EXPECT_LE(r.x + r.width, MaxX) << m.lines << " lines, control " << i;
            for (const ScreenRect& b : boxes)
                EXPECT_FALSE(r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height && b.y < r.y + r.height)
                    << m.lines << " lines, control " << i << " (" << Controls[i].Text.Str() << ") overlaps";
            boxes.push_back(r);
        }
        EXPECT_GE(DialogRect.y - 8, 0) << m.lines << " lines";
        EXPECT_LE(DialogRect.y + DialogRect.height + 8, MaxY) << m.lines << " lines";
    }
}

}  // namespace
