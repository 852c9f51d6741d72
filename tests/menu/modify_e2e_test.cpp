// A whole MODIFY session of the real menu program, headless, from a macro: the page title, one
// item of each kind added through its editor and placed by keys, the Page item moved to page 3 by
// keys, an item dragged with the mouse, a copy on the same page (which gets a new speed key), a
// delete, an edit, the menu password, and leaving MODIFY mode (the menu is saved). Then the saved menu file
// is read field by field and the last screen is looked at.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace e2e;

namespace {

// Key codes as the event reader gives them.
constexpr int Tab = 9, Enter = 13, Esc = 27, Up = 200, PgUp = 201, Left = 203, Right = 205, Down = 208, PgDn = 209,
              CtrlEnd = 245;
constexpr int Alt(int scan) { return 128 + scan; }
constexpr int AltE = Alt(18), AltR = Alt(19), AltT = Alt(20), AltP = Alt(25), AltA = Alt(30), AltS = Alt(31),
              AltD = Alt(32), AltL = Alt(38), AltC = Alt(46), AltM = Alt(50);

// The screen of the test: VGA 640x480 with the bars of the 8x8 font.
constexpr int WorkX = 0, WorkY = 42, WorkW = 639, WorkH = 415;

// Macro lines for keys and mouse events, and the line the placing loop reads first (the buttons
// held when placing starts).
class Session {
public:
    Session& Key(int code) { return Event(32, 0, code, 320, 240); }
    Session& Keys(std::initializer_list<int> codes) {
        for (int c : codes) Key(c);
        return *this;
    }
    Session& Type(const std::string& text) {
        for (char c : text) Key(static_cast<unsigned char>(c));
        return *this;
    }
    Session& PlacingStarts(int buttons, int x, int y) { return Event(0, buttons, 0, x, y); }
    Session& Press(int x, int y) { return Event(2, 1, 0, x, y); }
    Session& MoveHeld(int x, int y) { return Event(1, 1, 0, x, y); }
    Session& Release(int x, int y) { return Event(4, 0, 0, x, y); }
    const std::string& Text() const { return text_; }

private:
    Session& Event(int kind, int buttons, int key, int x, int y) {
        text_ += std::to_string(kind) + " 0 " + std::to_string(buttons) + " " + std::to_string(key) + " " +
                 std::to_string(x) + " " + std::to_string(y) + " 0 0 1570131968\r\n";
        return *this;
    }
    std::string text_;
};

std::string StartMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 65 0 100 100 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n"
           "1 4 90 0 100 300 40 46 0 1 0\r\nOld\r\nC:\\\r\nOLD\r\n\r\n";
}

// The menu's coding of a password: upper case, each character c at position i as 2c + i.
std::string Coded(const std::string& plain) {
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i)
        out += static_cast<char>((2 * std::toupper(static_cast<unsigned char>(plain[i])) + i + 1) & 0xFF);
    return out;
}

// Where an item placed by keys ends: the centre point moves 8 pixels a key and, with the grid on,
// snaps down to multiples of 8 and stays inside the work area.
void PlaceByKeys(int& cx, int& cy, std::initializer_list<int> keys) {
    for (int k : keys) {
        if (k == Left) cx -= 8;
        if (k == Right) cx += 8;
        if (k == Up) cy -= 8;
        if (k == Down) cy += 8;
        cx = cx / 8 * 8;
        cy = cy / 8 * 8;
        cx = std::max(cx, WorkX + 15);
        cx = std::min(cx, WorkX + WorkW - 31 + 15);
        cy = std::max(cy, WorkY + 15);
        cy = std::min(cy, WorkY + WorkH - 31 + 15);
    }
}

// The top-left corner of a new item after the editor centred it and the keys moved it.
std::pair<int, int> NewItemPlace(int width, int height, std::initializer_list<int> keys) {
    int x = WorkW / 2 - width / 2, y = WorkH / 2 - height / 2;
    int cx = WorkX + x + width / 2, cy = WorkY + y + 15;
    PlaceByKeys(cx, cy, keys);
    return {cx - WorkX - width / 2, cy - WorkY - 15};
}

// Pixels of a screenshot that differ from the pixel at (bx, by), counted per rectangle (x1, y1,
// x2, y2, inclusive).
std::vector<int> ForeignPixels(const Picture& p, int bx, int by, const std::vector<std::array<int, 4>>& rects) {
    const Colour background = p.At(bx, by);
    std::vector<int> counts;
    for (const auto& [x1, y1, x2, y2] : rects) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += p.At(x, y) != background;
        counts.push_back(n);
    }
    return counts;
}

class ModifySession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        WriteFile(menu.Dir() / "MENU.TXT", StartMenu());
    }
    MenuInstall menu;
};

TEST_F(ModifySession, EveryEditIsSavedFieldForField) {
    Session s;
    s.Key(AltM);                                        // MODIFY mode
    s.Key(AltT).Key(CtrlEnd).Type("Tools").Key(Enter);  // the page title
    // Software: title, command, directory, the offered key B, password, pause after the program.
    s.Key(AltA).Key(AltS);
    s.Type("Editor").Key(Tab).Type("EDIT").Key(Tab).Type("C:\\DOC").Keys({Tab, Tab}).Type("pen").Key(AltP);
    s.Key(Enter).PlacingStarts(0, 320, 240).Keys({Right, Right, Enter});
    // Page: its target page 3, key C. "Add what?" takes the plain letter as well as Alt+P.
    s.Key(AltA).Type("p");
    s.Type("Games").Keys({Tab, Tab, Tab}).Type("3").Key(Enter);
    s.PlacingStarts(0, 320, 240).Keys({Down, Down, Down, Down, Enter});
    // Macro: its file, slow playback, key D.
    s.Key(AltA).Key(AltM);
    s.Type("Tour").Key(Tab).Type("C:\\ZK\\TOUR.MAC").Key(AltS).Key(Enter);
    s.PlacingStarts(0, 320, 240).Keys({Left, Left, Left, Enter});
    // Dialer: its number, protected from editing, no password asked to run, key E.
    s.Key(AltA).Type("D");
    s.Type("Office").Key(Tab).Type("555-0100").Key(AltE).Key(AltR).Key(Enter);
    s.PlacingStarts(0, 320, 240).Keys({Up, Up, Up, Enter});
    // Move the Page item to page 3 by keys, then back to page 1.
    s.Key(AltM).Type("C").PlacingStarts(0, 320, 240).Keys({PgDn, PgDn, Enter});
    s.Keys({PgUp, PgUp});
    // Drag Chess from (100, 100) to where its centre is (520, 120).
    s.Press(WorkX + 100 + 20, WorkY + 100 + 10).PlacingStarts(1, WorkX + 120, WorkY + 110);
    s.MoveHeld(300, 140).MoveHeld(520, 120).Release(520, 120);
    // Copy the Editor onto its own page: the key is taken, so after the message it gets C.
    s.Key(AltC).Type("B").PlacingStarts(0, 320, 240).Keys({Down, Down, Down, Down, Down, Down, Enter});
    s.Key(Enter);                                    // "An item with that SPEED KEY already exists on this page!"
    s.Key(AltL).Type("Z").Key(Enter);                // delete Old: "Do you really want to delete this item?" yes
    s.Key(AltE).Type("e").Type(" line").Key(Enter);  // edit the Office title
    s.Key(AltP).Type("boss").Key(Enter);             // the menu password
    s.Key(Esc);                                      // Done: the menu is saved
    s.Key(Esc).Key(Enter);                           // Exit, "Do you really want to Quit?" yes
    WriteFile(menu.Dir() / "EDIT.MAC", s.Text());

    const fs::path shot = menu.Root() / "last.png";
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\EDIT.MAC"}, {"ZK_SCREENSHOT=" + shot.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit";
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.BAK"), StartMenu());  // the previous menu is kept

    SavedMenu m = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_GE(m.Lines.size(), 4u);
    EXPECT_EQ(m.Lines[0], "Iconara");
    EXPECT_EQ(m.Password, Coded("boss"));
    EXPECT_EQ(m.Flags, (std::array<int, 5>{0, 0, 0, 0, 0}));
    ASSERT_GE(m.Titles.size(), 3u);
    EXPECT_EQ(m.Titles[0], "Tools");
    ASSERT_EQ(m.Items.size(), 6u);
    std::map<char, SavedItem> byKey;
    for (const SavedItem& it : m.Items)
        if (it.Page == 1) byKey[static_cast<char>(it.Key)] = it;
    // Page 1 in list order: Chess, Editor, Tour, Office, then the copy; Old is gone.
    std::string order;
    for (const SavedItem& it : m.Items) order += std::to_string(it.Page) + static_cast<char>(it.Key) + " ";
    EXPECT_EQ(order, "1A 1B 1D 1E 1C 3C ");

    const SavedItem& chess = m.Items[0];
    EXPECT_EQ(chess.Title, "Chess");
    EXPECT_EQ(chess.X, 520 - 20);
    EXPECT_EQ(chess.Y, 120 - WorkY - 15);
    EXPECT_EQ(chess.Width, 40);
    EXPECT_EQ(chess.Command, "CHESS");

    const SavedItem& editor = m.Items[1];
    EXPECT_EQ(editor.Kind, 4);
    EXPECT_EQ(editor.Title, "Editor");
    EXPECT_EQ(editor.Command, "EDIT");
    EXPECT_EQ(editor.Target, "C:\\DOC");
    EXPECT_EQ(editor.Password, Coded("pen"));
    EXPECT_EQ(editor.Option, 1);
    EXPECT_EQ(editor.RunPassword, 1);
    EXPECT_EQ(editor.Protected, 0);
    EXPECT_EQ(editor.Icon, 0);
    EXPECT_GE(editor.Width, 31);
    auto [ex, ey] = NewItemPlace(editor.Width, editor.Height, {Right, Right, Enter});
    EXPECT_EQ(editor.X, ex);
    EXPECT_EQ(editor.Y, ey);

    const SavedItem& tour = m.Items[2];
    EXPECT_EQ(tour.Kind, 6);
    EXPECT_EQ(tour.Title, "Tour");
    EXPECT_EQ(tour.Target, "C:\\ZK\\TOUR.MAC");
    EXPECT_EQ(tour.Option, 2);
    EXPECT_EQ(tour.RunPassword, 1);
    EXPECT_EQ(tour.Password, "");
    auto [tx, ty] = NewItemPlace(tour.Width, tour.Height, {Left, Left, Left});
    EXPECT_EQ(tour.X, tx);
    EXPECT_EQ(tour.Y, ty);

    const SavedItem& office = m.Items[3];
    EXPECT_EQ(office.Kind, 7);
    EXPECT_EQ(office.Title, "Office line");
    EXPECT_EQ(office.Target, "555-0100");
    EXPECT_EQ(office.Option, 0);
    EXPECT_EQ(office.RunPassword, 0);
    EXPECT_EQ(office.Protected, 1);
    // Edited after it was placed: refitted to its longer label around the centre it was put on.
    auto [ox, oy] = NewItemPlace(office.Width, office.Height, {Up, Up, Up});
    EXPECT_EQ(office.X, ox);
    EXPECT_EQ(office.Y, oy);
    EXPECT_GT(office.Width, editor.Width);

    // The copy: every field of the Editor but its key and place.
    const SavedItem& copy = m.Items[4];
    EXPECT_EQ(copy.Key, 'C');
    EXPECT_EQ(copy.Kind, editor.Kind);
    EXPECT_EQ(copy.Title, editor.Title);
    EXPECT_EQ(copy.Command, editor.Command);
    EXPECT_EQ(copy.Target, editor.Target);
    EXPECT_EQ(copy.Password, editor.Password);
    EXPECT_EQ(copy.Option, editor.Option);
    EXPECT_EQ(copy.Width, editor.Width);
    EXPECT_EQ(copy.Height, editor.Height);
    int cx = WorkX + editor.X + editor.Width / 2, cy = WorkY + editor.Y + 15;
    PlaceByKeys(cx, cy, {Down, Down, Down, Down, Down, Down});
    EXPECT_EQ(copy.X, cx - WorkX - copy.Width / 2);
    EXPECT_EQ(copy.Y, cy - WorkY - 15);

    // The Page item on page 3, where it was taken by PgDn twice.
    const SavedItem& games = m.Items[5];
    EXPECT_EQ(games.Page, 3);
    EXPECT_EQ(games.Kind, 5);
    EXPECT_EQ(games.Title, "Games");
    EXPECT_EQ(games.Option, 3);
    auto [gx, gy] = NewItemPlace(games.Width, games.Height, {Down, Down, Down, Down, PgDn, PgDn});
    EXPECT_EQ(games.X, gx);
    EXPECT_EQ(games.Y, gy);

    // The last screen: Chess is drawn at its new place; its old place and Old's are empty desk.
    auto icon = [](int x, int y, int width) {
        int left = WorkX + x + width / 2 - 15, top = WorkY + y;
        return std::array<int, 4>{left, top, left + 31, top + 31};
    };
    Picture last;
    ASSERT_TRUE(ReadPicture(shot, last)) << last.Error;
    std::vector<int> counts =
        ForeignPixels(last, 630, 450, {icon(chess.X, chess.Y, 40), icon(100, 100, 40), icon(100, 300, 40)});
    EXPECT_GT(counts[0], 100);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
}

}  // namespace
