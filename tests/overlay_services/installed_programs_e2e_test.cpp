// A first start of the real menu program with an empty menu and a fake desktop of installed
// programs (desktop files and PNG icons in the test's own XDG folders). The offer to build a menu
// never takes a macro's events, so a user answers it: the menu runs in a window on a private Xvfb
// server and xdotool types Enter, looks at the second page and leaves. The saved menu file, the
// icon files and the screenshots of the built pages are checked; the Modify mode's import runs
// headless from a macro.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"
#include "tests/support/xdg_tree.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace e2e;
using xdg_test::Rgba;

namespace {

constexpr int WorkX = 0, WorkY = 42;
constexpr int RecordSize = 1032;
// The German name of the calculator, in the screen's code page.
const std::string Calc = "Rechner f\x81r \x8Erzte";

// The colour 0..15 of pixel (x, y) of a record's 16-colour picture or mask.
unsigned RecordPixel(const std::string& record, int image, int x, int y) {
    return IconRecordPixel(record, 0, image, x, y);
}

// The staged menu with a fake desktop beside it: programs in the user's and two system data
// folders, icons in hicolor, in the user's theme and in pixmaps, and entries that are not shown.
class InstalledProgramsSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        fs::remove(menu.Dir() / "MENU.TXT");  // a first start: no menu yet
        // The icons the menu comes with (more when the staged menu was given some of its own).
        StockIcons = static_cast<int>(fs::file_size(menu.Dir() / "ZK_COLOR.DEF") / RecordSize);
        if (StockIcons < 22 || fs::file_size(menu.Dir() / "ZK_MONO.DEF") != fs::file_size(menu.Dir() / "ZK_COLOR.DEF"))
            GTEST_SKIP() << "the staged icon files are not the two files of the stock icons";
        xdg_test::Tree& tree = *(tree_ = std::make_unique<xdg_test::Tree>(scratch()));
        fs::create_directories(scratch() / "tmp");
        tree.Theme(tree.System(), "hicolor", {32, 48});
        tree.Theme(tree.DataHome(), "Fake", {32}, "Inherits=hicolor\n");
        xdg_test::WriteText(tree.Home() / ".config" / "gtk-3.0" / "settings.ini",
                            "[Settings]\ngtk-icon-theme-name=Fake\n");
        // Light red, 48 pixels, in hicolor; a blue disc on transparency in the user's theme; a green
        // 20x10 picture in pixmaps.
        xdg_test::SolidPng(tree.ThemeIcon(tree.System(), "hicolor", 48, "writer.png"), 48, Rgba{255, 85, 85, 255});
        xdg_test::WritePng(tree.ThemeIcon(tree.DataHome(), "Fake", 32, "calc.png"), 32, 32, [](int x, int y) {
            int dx = x - 16, dy = y - 16;
            return dx * dx + dy * dy < 12 * 12 ? Rgba{0, 0, 170, 255} : Rgba{0, 0, 0, 0};
        });
        xdg_test::WritePng(tree.System() / "pixmaps" / "chess.png", 20, 10, [](int, int) {
            return Rgba{0, 170, 0, 255};
        });

        tree.App(tree.System(), "writer.desktop",
                 "Name=Writer\nExec=true --writer %U\nIcon=writer\nCategories=Office;\n");
        tree.App(tree.System(), "calc.desktop",
                 "Name=Calculator\nName[de]=Rechner f\xC3\xBCr \xC3\x84rzte\nExec=true "
                 "%f\nIcon=calc\nCategories=Office;Calculator;\n");
        tree.App(tree.DataHome(), "chess.desktop",
                 "Name=Chess\nExec=true --chess\nIcon=chess\nTerminal=true\nCategories=Game;BoardGame;\n");
        tree.App(tree.System(), "chess.desktop", "Name=Chess of the system\nExec=true\nCategories=Game;\n");
        tree.App(tree.Extra(), "long.desktop",
                 "Name=Long Line\nExec=true " + std::string(80, 'x') + "\nTerminal=true\nCategories=Game;\n");
        tree.App(tree.System(), "hidden.desktop", "Name=Hidden\nExec=true\nNoDisplay=true\nCategories=Game;\n");
        tree.App(tree.System(), "kde.desktop", "Name=Only KDE\nExec=true\nOnlyShowIn=KDE;\nCategories=Game;\n");
        tree.App(tree.System(), "missing.desktop", "Name=Not There\nExec=nothere\nTryExec=nothere-at-all\n");
        fs::create_directories(shots());
    }
    fs::path scratch() const { return menu.Root() / "desk"; }
    fs::path shots() const { return menu.Root() / "shots"; }
    // Runs the menu with the macro, its XDG folders, HOME and TMPDIR in the scratch folder, a
    // screenshot each time it waits for input.
    std::vector<std::string> Environment() const {
        const xdg_test::Tree& tree = *tree_;
        return {"ZK_SCREENSHOT_DIR=" + shots().string(),
                "HOME=" + tree.Home().string(),
                "XDG_DATA_HOME=" + tree.DataHome().string(),
                "XDG_DATA_DIRS=" + tree.System().string() + ":" + tree.Extra().string(),
                "XDG_CONFIG_HOME=" + (tree.Home() / ".config").string(),
                "XDG_CURRENT_DESKTOP=GNOME",
                "LANG=de_DE.UTF-8",
                "LC_ALL=",
                "LC_MESSAGES=",
                "TMPDIR=" + (scratch() / "tmp").string()};
    }
    RunResult Run(const Macro& m, std::vector<std::string> args = {}, const std::string& program = "zk_prog") {
        WriteFile(menu.Dir() / "RUN.MAC", m.Text());
        args.push_back("/CC:\\ZK\\RUN.MAC");
        return menu.Run(program, args, Environment());
    }
    // Whether the menu can run in a window that a user types into.
    bool CanType() {
        if (!HaveXvfb() || !HaveProgram("xdotool")) return false;
        return server.Name().empty() ? server.Start() : true;
    }
    // Runs the menu in a window on the private display and types each group of keys (xdotool key
    // names) once the menu waits for input again. Launched terminal programs run in a stand-in
    // terminal window that runs the command directly.
    RunResult RunTyped(const std::vector<std::string>& keys, const std::string& program = "zk_prog") {
        const fs::path term = scratch() / "fake-term";
        WriteFile(term, "#!/bin/sh\n[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
        fs::permissions(term, fs::perms::owner_all);
        std::vector<std::string> env = Environment();
        for (const std::string& e : std::vector<std::string>{"ZK_VIDEO=window", "DISPLAY=" + server.Name(),
                                                             "SDL_AUDIODRIVER=dummy", "TERMINAL=" + term.string()})
            env.push_back(e);
        RunResult result;
        std::thread running([&] { result = menu.Run(program, {}, env); });
        const std::string display = "DISPLAY=" + server.Name();
        for (int i = 0; i < 200 && Frames() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::size_t before = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // The next screen the menu waits on (a launch starts a new window), then the window
            // focused (which can fail for a moment while it changes) and the key sent once.
            for (int i = 0; k > 0 && i < 100 && Frames() <= before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::string focus =
                display + " xdotool search --sync --name Iconara windowfocus --sync </dev/null >/dev/null 2>&1";
            bool focused = false;
            for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
                focused = std::system(focus.c_str()) == 0;
                if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_TRUE(focused) << "before " << keys[k];
            before = Frames();
            const std::string cmd = display + " xdotool key " + keys[k] + " </dev/null >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        running.join();
        return result;
    }
    std::size_t Frames() const {
        std::size_t n = 0;
        for (const auto& f : fs::directory_iterator(shots())) n += f.path().extension() == ".png";
        return n;
    }
    std::vector<Picture> Screenshots() const { return ScreenshotsIn(shots()); }
    MenuInstall menu;
    XvfbServer server;
    std::unique_ptr<xdg_test::Tree> tree_;
    int StockIcons = 0;
};

// Whether the screen shows the item's icon with this colour at its centre.
bool ShowsIcon(const Picture& p, const SavedItem& it, Colour expected) {
    int left = WorkX + it.X + it.Width / 2 - 15, top = WorkY + it.Y;
    return p.At(left + 16, top + 16) == expected;
}

TEST_F(InstalledProgramsSession, EmptyMenuIsBuiltFromTheInstalledPrograms) {
    if (!CanType()) GTEST_SKIP() << "no Xvfb and xdotool to answer the offer in a window";
    // "Build a menu from the programs installed on this computer?" Yes; the box that says what
    // was left out, read; the first page leads to the Office page; the Games page; the last page
    // that holds an item: PgDn stays there; Exit, yes.
    RunResult r = RunTyped({"Return", "Return", "o", "Next", "Next", "alt+x", "Return"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit\n" << r.Output;

    // The menu was saved at once: the first page leads to the two category pages after it, each
    // in name order.
    SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_GE(saved.Titles.size(), 3u);
    EXPECT_EQ(saved.Lines[0], "Iconara");
    EXPECT_EQ(saved.Titles[0], "Programs");
    EXPECT_EQ(saved.Titles[1], "Office");
    EXPECT_EQ(saved.Titles[2], "Games");
    std::vector<std::string> order, index;
    std::map<std::string, SavedItem> byTitle;
    for (const SavedItem& it : saved.Items) {
        if (it.Page == 1) {
            EXPECT_EQ(it.Kind, 5) << it.Title;
            index.push_back(std::string(1, static_cast<char>(it.Key)) + " " + it.Title + " " +
                            std::to_string(it.Option) + " " + std::to_string(it.Icon));
            continue;
        }
        order.push_back(std::to_string(it.Page) + " " + it.Title);
        byTitle[it.Title] = it;
    }
    // Page items with the page's first letter, its category's stock icon (Office 22, Games 10).
    EXPECT_EQ(index, (std::vector<std::string>{"O Office 2 22", "G Games 3 10"}));
    EXPECT_EQ(order, (std::vector<std::string>{"2 Rechner f\x81r \x8Erzte", "2 Writer", "3 Chess", "3 Long Line"}));
    EXPECT_EQ(byTitle["Writer"].Command, "@true --writer");
    EXPECT_EQ(byTitle[Calc].Command, "@true");
    EXPECT_EQ(byTitle["Chess"].Command, "true --chess")
        << "the user's own file wins; a terminal program runs in the cycle";
    EXPECT_EQ(byTitle["Long Line"].Command, "C:\\ZK\\ZKRUN001.BAT");
    EXPECT_EQ(ReadFile(menu.Dir() / "ZKRUN001.BAT"), "true " + std::string(80, 'x') + "\r\n");
    EXPECT_EQ(byTitle["Chess"].Target, byTitle["Writer"].Target);
    EXPECT_EQ(byTitle["Chess"].Target.rfind("C:\\", 0), 0u) << "the home folder, on drive C:";

    // Three pictures became the next three icons in both files; the long line has no icon of its own
    // and gets the stock joystick of the Games (10).
    const std::string colour = ReadFile(menu.Dir() / "ZK_COLOR.DEF"), mono = ReadFile(menu.Dir() / "ZK_MONO.DEF");
    EXPECT_EQ(colour.size(), static_cast<std::size_t>((StockIcons + 3) * RecordSize));
    EXPECT_EQ(mono.size(), colour.size());
    std::set<int> icons;
    for (const std::string& t : {Calc, std::string("Writer"), std::string("Chess")}) icons.insert(byTitle[t].Icon);
    EXPECT_EQ(icons, (std::set<int>{StockIcons, StockIcons + 1, StockIcons + 2}));
    EXPECT_EQ(byTitle["Long Line"].Icon, 10);
    const std::string writer = colour.substr(byTitle["Writer"].Icon * RecordSize, RecordSize);
    const std::string calc = colour.substr(byTitle[Calc].Icon * RecordSize, RecordSize);
    const std::string chess = colour.substr(byTitle["Chess"].Icon * RecordSize, RecordSize);
    EXPECT_EQ(RecordPixel(writer, 0, 5, 5), 12u);
    EXPECT_EQ(RecordPixel(writer, 1, 5, 5), 15u);
    EXPECT_EQ(RecordPixel(calc, 0, 16, 16), 1u);
    EXPECT_EQ(RecordPixel(calc, 1, 16, 16), 15u);
    EXPECT_EQ(RecordPixel(calc, 1, 0, 0), 0u) << "transparent corners are the mask";
    EXPECT_EQ(RecordPixel(calc, 0, 0, 0), 15u);
    EXPECT_EQ(RecordPixel(chess, 1, 16, 2), 0u) << "a 20x10 picture keeps its shape: rows 0..7 are empty";
    EXPECT_EQ(RecordPixel(chess, 0, 16, 16), 2u);
    const std::string monoWriter = mono.substr(byTitle["Writer"].Icon * RecordSize, RecordSize);
    EXPECT_EQ(monoWriter.substr(132, 516 - 132), std::string(516 - 132, '\0')) << "a one-plane image";

    // The screenshots: the first page as built, then the Games page.
    bool sawOffice = false, sawGames = false;
    for (const Picture& p : Screenshots()) {
        if (ShowsIcon(p, byTitle["Writer"], 0xFF5555) && ShowsIcon(p, byTitle[Calc], 0x0000AA)) sawOffice = true;
        if (sawOffice && ShowsIcon(p, byTitle["Chess"], 0x00AA00)) sawGames = true;
    }
    EXPECT_TRUE(sawOffice) << "no screenshot shows the Office page with its icons";
    EXPECT_TRUE(sawGames) << "no screenshot shows the Games page after it";

    // The box of what was left out (the hidden entry, the KDE one, the one whose TryExec is not
    // there), three lines, its widest "1 hidden, 1 not for this desktop," and ten columns more:
    // its light grey interior spans that width on the row of its second line.
    const int expected = (static_cast<int>(std::string("1 hidden, 1 not for this desktop,").size()) + 10) * 8;
    bool sawLeftOut = false;
    std::vector<int> widths;
    for (const Picture& p : Screenshots()) {
        int left = -1, right = -1;
        const int y = WorkY + (415 - 14 * 8) / 2 + 4 * 8 + 4;
        for (int x = 0; x < p.Width; ++x)
            if (p.At(x, y) == Colour(0xAAAAAA)) {
                if (left < 0) left = x;
                right = x;
            }
        widths.push_back(right - left + 1);
        sawLeftOut = sawLeftOut || (left >= 0 && std::abs(right - left + 1 - expected) <= 16);
    }
    EXPECT_TRUE(sawLeftOut) << "no screenshot shows the box of what was left out; widths "
                            << ::testing::PrintToString(widths);
}

// Replaces the first occurrence of a text in a file.
void EditFile(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = ReadFile(p);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteFile(p, text.replace(at, from.size(), to));
}

std::vector<std::string> ItemsOf(const SavedMenu& saved) {
    std::vector<std::string> out;
    for (const SavedItem& it : saved.Items) out.push_back(std::to_string(it.Page) + " " + it.Title);
    return out;
}

TEST_F(InstalledProgramsSession, TheBuiltMenuKeepsUpWithInstallsAndRemovals) {
    // The offers of the start-up are answered as a user does, typed into the window.
    if (!CanType()) GTEST_SKIP() << "no Xvfb and xdotool to answer the offers in a window";
    RunResult r = RunTyped({"Return", "Return", "alt+x", "Return"});  // build, what was left out, leave
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Beside the menu file, what ties the built items to their entries.
    const std::string ties = ReadFile(menu.Dir() / "MENU.XDG");
    EXPECT_EQ(ties.rfind("Iconara installed programs\r\nS ", 0), 0u) << ties;
    for (const char* id : {" writer.desktop\r\n", " calc.desktop\r\n", " chess.desktop\r\n", " long.desktop\r\n"})
        EXPECT_NE(ties.find(id), std::string::npos) << id;
    const std::string built = ReadFile(menu.Dir() / "MENU.TXT");

    // Nothing installed or removed: no question, the keys reach Exit.
    r = Run(Macro().AltX().Enter());
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "MENU.TXT"), built);

    // The user renames one built item and adds one of their own; then a program is installed,
    // and two are removed, one of them the renamed one.
    const fs::path menuFile = menu.Dir() / "MENU.TXT";
    EditFile(menuFile, "\r\nLong Line\r\n", "\r\nMy Long Line\r\n");
    WriteFile(menuFile, ReadFile(menuFile) + "2 4 90 0 300 200 40 46 0 1 0\r\nMine\r\nC:\\\r\nMINE\r\n\r\n");
    tree_->App(tree_->System(), "tetris.desktop", "Name=Tetris\nExec=true --tetris\nCategories=Game;\n");
    tree_->App(tree_->System(), "paint.desktop", "Name=Paint\nExec=true --paint\nCategories=Graphics;\n");
    fs::remove(tree_->System() / "applications" / "writer.desktop");
    fs::remove(tree_->Extra() / "applications" / "long.desktop");
    // "Programs since the menu was built: 2 new, 1 removed. Update it?" Yes (the renamed item is
    // the user's); Exit, yes.
    r = RunTyped({"Return", "alt+x", "Return"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    SavedMenu saved = ParseMenu(ReadFile(menuFile));
    ASSERT_GE(saved.Titles.size(), 4u);
    EXPECT_EQ(saved.Titles[3], "Graphics") << "a new category gets a page of its own";
    // Writer is gone, the user's two items stay, Tetris joins the Games, Paint on its new page,
    // which the first page now leads to.
    EXPECT_EQ(ItemsOf(saved),
              (std::vector<std::string>{"1 Office", "1 Games", "1 Graphics", "2 Rechner f\x81r \x8Erzte", "2 Mine",
                                        "3 Chess", "3 My Long Line", "3 Tetris", "4 Paint"}));
    for (const SavedItem& it : saved.Items) {
        if (it.Title == "Graphics") { EXPECT_EQ(it.Option, 4); }
        if (it.Title == "Tetris") { EXPECT_EQ(it.Command, "@true --tetris"); }
    }
    const std::string after = ReadFile(menu.Dir() / "MENU.XDG");
    EXPECT_EQ(after.find("writer.desktop"), std::string::npos);
    EXPECT_NE(after.find(" tetris.desktop\r\n"), std::string::npos);

    // Declined: nothing changes, and the next start does not ask again.
    tree_->App(tree_->System(), "later.desktop", "Name=Later\nExec=true\nCategories=Game;\n");
    const std::string updated = ReadFile(menuFile);
    r = RunTyped({"Escape", "alt+x", "Return"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    r = Run(Macro().AltX().Enter());
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    EXPECT_EQ(ReadFile(menuFile), updated);

    // MODIFY's Add, "Installed...", still offers it: yes updates and ends the Add.
    constexpr int AltM = 128 + 50, AltA = 128 + 30, AltI = 128 + 23, AltD = 128 + 32;
    r = Run(Macro().Key(AltM).Key(AltA).Key(AltI).Enter().Key(AltD).AltX().Enter());
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    saved = ParseMenu(ReadFile(menuFile));
    const std::vector<std::string> items = ItemsOf(saved);
    EXPECT_NE(std::find(items.begin(), items.end(), "3 Later"), items.end());
}

TEST_F(InstalledProgramsSession, DecliningLeavesTheMenuEmpty) {
    if (!CanType()) GTEST_SKIP() << "no Xvfb and xdotool to answer the offer in a window";
    RunResult r = RunTyped({"Escape", "alt+x", "Return"});  // No; Exit, and yes
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << r.Output;
    EXPECT_FALSE(fs::exists(menu.Dir() / "MENU.TXT"));
    EXPECT_EQ(fs::file_size(menu.Dir() / "ZK_COLOR.DEF"), StockIcons * RecordSize);

    // Coming back from a program (/X) does not ask again: the last screen is the empty desk.
    fs::remove_all(shots());
    fs::create_directories(shots());
    r = Run(Macro(), {"/X"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    std::vector<Picture> seen = Screenshots();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().At(100, 200), seen.back().At(100, 100)) << "the question is on the screen";
    EXPECT_EQ(seen.back().At(100, 200), Colour(0x00AAAA));
    EXPECT_FALSE(fs::exists(menu.Dir() / "MENU.TXT"));
}

TEST_F(InstalledProgramsSession, AddAnInstalledProgramInModifyMode) {
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n1 4 65 0 100 100 40 46 0 1 0\r\nOld\r\nC:\\\r\nOLD\r\n\r\n");
    constexpr int AltM = 128 + 50, AltA = 128 + 30, AltI = 128 + 23;
    Macro m;
    m.Key(AltM).Key(AltA).Key(AltI);  // MODIFY, Add, Installed...
    m.Keys("wr");                     // type-to-find: Writer (Rechner comes first in the list)
    m.Enter();                        // chosen: the Software editor, filled in
    m.Enter();                        // the editor's Ok
    m.Line(0, 0, 0, 0, 320, 240);     // placing starts with no button held
    m.Key(205).Key(205).Enter();      // two steps right, placed
    m.Esc();                          // Done: the menu is saved
    m.AltX().Enter();
    RunResult r = Run(m);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit\n" << r.Output;

    SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_EQ(saved.Items.size(), 2u);
    const SavedItem& added = saved.Items[1];
    EXPECT_EQ(added.Page, 1);
    EXPECT_EQ(added.Kind, 4);
    EXPECT_EQ(added.Key, 'B');
    EXPECT_EQ(added.Title, "Writer");
    EXPECT_EQ(added.Command, "@true --writer");
    EXPECT_EQ(added.Target.rfind("C:\\", 0), 0u);
    EXPECT_EQ(added.Icon, StockIcons) << "its icon, made a new record";
    const std::string colour = ReadFile(menu.Dir() / "ZK_COLOR.DEF");
    ASSERT_EQ(colour.size(), static_cast<std::size_t>((StockIcons + 1) * RecordSize));
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_MONO.DEF").size(), colour.size());
    EXPECT_EQ(RecordPixel(colour.substr(StockIcons * RecordSize), 0, 10, 10), 12u);

    bool sawIcon = false;
    for (const Picture& p : Screenshots()) sawIcon = sawIcon || ShowsIcon(p, added, 0xFF5555);
    EXPECT_TRUE(sawIcon) << "no screenshot shows the added item's icon";
}

TEST_F(InstalledProgramsSession, BuiltItemsStartInTheirDirectories) {
    // Only these two: a window program that needs its own directory (a direct run of its batch
    // file) and a terminal program (the run cycle); each notes where it ran. A "%" in a
    // directory's name is part of the name, never the start of a variable.
    fs::remove_all(tree_->System() / "applications");
    fs::remove_all(tree_->DataHome() / "applications");
    fs::remove_all(tree_->Extra() / "applications");
    const fs::path work = scratch() / "w%PATH%k", work2 = scratch() / "w%HOME%2";
    fs::create_directories(work);
    fs::create_directories(work2);
    tree_->App(tree_->System(), "direct.desktop",
               "Name=Direct Mark\nExec=sh -c \"pwd > direct.txt\"\nPath=" + work.string() + "\nCategories=Utility;\n");
    tree_->App(tree_->System(), "cycle.desktop",
               "Name=Terminal Mark\nExec=sh -c \"pwd > cycle.txt\"\nPath=" + work2.string() +
                   "\nTerminal=true\nCategories=Utility;\n");
    if (!CanType()) GTEST_SKIP() << "no Xvfb and xdotool to answer the offer in a window";
    // Build; the first page's item for the Utilities page; the direct run (the menu stays); the
    // terminal program and "Activate this Item?" yes (the cycle runs it and comes back); Exit, yes.
    RunResult r = RunTyped({"Return", "u", "a", "b", "Return", "alt+x", "Return"}, "zk");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "the session did not reach Exit\n" << r.Output;
    EXPECT_EQ(ReadFile(work2 / "cycle.txt"), fs::canonical(work2).string() + "\n") << r.Output;
    // The direct run goes on beside the menu: give it a moment.
    for (int i = 0; i < 50 && !fs::exists(work / "direct.txt"); ++i) usleep(100 * 1000);
    EXPECT_EQ(ReadFile(work / "direct.txt"), fs::canonical(work).string() + "\n");
    SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_EQ(saved.Items.size(), 3u);
    EXPECT_EQ(saved.Items[0].Kind, 5);
    EXPECT_EQ(saved.Items[1].Command, "@C:\\ZK\\ZKRUN001.BAT");
    EXPECT_EQ(saved.Items[2].Command, "sh -c \"pwd > cycle.txt\"");
}

}  // namespace
