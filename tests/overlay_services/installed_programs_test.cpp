// Items of installed programs: their commands and directories, batch files for what does not fit
// in a command, icons appended to both icon files in step, and the pages of a built menu.
#include "overlay_services/installed_programs.h"
#include "lists/list_box.h"
#include "menu/icons.h"
#include "menu/pages.h"
#include "overlay_services/program_updates.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "screen/layout.h"
#include "services_fixture.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using ovl::DesktopEntry;
using ovl::ProgramFields;
using xdg_test::Rgba;

namespace {

// Binary mode keeps the \r\n of batch and menu files as it is on disk. A file that cannot be
// opened reads as an empty string, so it shows up as a failed size or content check.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The code under test is given DOS paths, while the tests check the results through host paths;
// the drive map set up here joins the two. The icon file, the menu pages and the current directory
// are global state, so each test builds its own from an empty scratch directory.
class InstalledProgramsTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        // D: is the whole host, so that a program outside the scratch directory, such as
        // /bin/true, has a DOS path too. Folders under root are expected back with the shorter C:
        // path, for example C:\WORK.
        DosMapDrives("C=" + root.string() + ";D=/");
        ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
        tree = std::make_unique<xdg_test::Tree>(root / "xdg");
        // Export makes the tree visible to DesktopEnvironment::FromHost, which the tests of the
        // whole menu build and of the program list depend on. The other tests pass env along
        // themselves.
        tree->Export();
        env = tree->Environment();
        Settings.ShowSpeedKeys = 1;
    }
    void TearDown() override {
        CloseIconFile();
        MenuDirScreenTest::TearDown();
    }
    // Icon files of `colour` and `mono` records (record i filled with byte i + 1), the colour one open.
    void IconFiles(int colour, int mono) {
        // The fill byte tells where a record came from: record 0 is all 1s, record 4 all 5s. A
        // record that was moved, overwritten or used as filler can be recognised by it.
        auto make = [](int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += std::string(IconRecordSize, static_cast<char>(i + 1));
            return s;
        };
        xdg_test::WriteText(root / "ZK" / "ZK_COLOR.DEF", make(colour));
        // A negative count only skips the writing. A mono file from an earlier call in the same
        // test stays, and a test that wants none has to remove it.
        if (mono >= 0) xdg_test::WriteText(root / "ZK" / "ZK_MONO.DEF", make(mono));
        // A second call in one test finds the previous file still open; it has to be closed so
        // that IconCount is taken from the new one.
        CloseIconFile();
        ASSERT_TRUE(OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 4, true));
    }
    DesktopEntry Entry(const std::string& name, const std::string& exec, bool terminal = false,
                       const std::string& path = "") {
        DesktopEntry e;
        e.Name = name;
        e.Exec = exec;
        e.Terminal = terminal;
        e.Path = path;
        return e;
    }
    std::string HomeDos() {
        PathString dos;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(HostToDosPath(tree->Home().string(), dos));
        return dos.Str();
    }
    std::unique_ptr<xdg_test::Tree> tree;
    ovl::DesktopEnvironment env;
};

TEST_F(InstalledProgramsTest, CommandsAndDirectories) {
    fs::create_directories(root / "work");
    const std::string batch = "C:\\ZK\\ZKRUN001.BAT";
    struct Case {
        const char* what;
        DesktopEntry entry;
        std::string command, directory, batchLine;
    };
    const std::string longArgs(70, 'x');
    const std::vector<Case> cases = {
        {"a window program starts beside the menu", Entry("Editor", "gedit %U"), "@gedit", HomeDos(), ""},
        {"a terminal program goes through the run cycle", Entry("Top", "htop", true), "htop", HomeDos(), ""},
        {"a host path becomes its DOS path", Entry("True", "/bin/true --x %f", true), "D:\\BIN\\TRUE --x", HomeDos(),
         ""},
        {"an argument with a blank stays one", Entry("A", "tool \"two words\"", true), "tool \"two words\"", HomeDos(),
         ""},
        {"Path is the directory", Entry("W", "make", true, (root / "work").string()), "make", "C:\\WORK", ""},
        {"a Path that is not there gives the home folder", Entry("G", "make", true, (root / "gone").string()), "make",
         HomeDos(), ""},
        {"a long line goes into a batch file", Entry("Long", "tool " + longArgs, true), batch, HomeDos(),
         "tool " + longArgs},
        {"command variables would be asked for", Entry("V", "tool [x]", true), batch, HomeDos(), "tool [x]"},
        {"an @ would make a direct run", Entry("M", "mail user@example.org", true), batch, HomeDos(),
         "mail user@example.org"},
        {"a % would be a batch variable", Entry("P", "printf 100%%", true), batch, HomeDos(), "printf 100%"},
        {"a marker would change the launch", Entry("B", "tool !bye", true), batch, HomeDos(), "tool !bye"},
        {"a direct run with a directory of its own", Entry("D", "make", false, (root / "work").string()), "@" + batch,
         "C:\\WORK", "make"},
    };
    for (const Case& c : cases) {
        ProgramFields f;
        ASSERT_TRUE(ovl::FieldsOfProgram(c.entry, env, batch, f)) << c.what;
        EXPECT_EQ(f.Command, c.command) << c.what;
        EXPECT_EQ(f.Directory, c.directory) << c.what;
        EXPECT_EQ(f.BatchLine, c.batchLine) << c.what;
        EXPECT_LE(f.Command.size(), 70u);
    }
    ProgramFields f;
    EXPECT_FALSE(ovl::FieldsOfProgram(Entry("Q", "sh -c \"say \\\"hi\\\"\""), env, batch, f))
        << "a quote inside an argument cannot be written";
    EXPECT_FALSE(ovl::FieldsOfProgram(Entry("N", "tool \"two\nlines\""), env, batch, f)) << "nor a line end";
    EXPECT_FALSE(ovl::FieldsOfProgram(Entry("L", "tool " + longArgs, true), env, "", f)) << "no batch file free";
}

TEST_F(InstalledProgramsTest, BatchFilesRunTheWholeLine) {
    // A "%" in the directory's name is written so that the batch takes it as it is.
    fs::create_directories(root / "W%PATH%K");
    ProgramFields f;
    ASSERT_TRUE(ovl::FieldsOfProgram(Entry("P", "printf 100%% \"%s\" a b", false, (root / "W%PATH%K").string()), env,
                                     "C:\\ZK\\ZKRUN001.BAT", f));
    EXPECT_EQ(ovl::ProgramBatchText(f, true), "C:\r\nCD C:\\W%%PATH%%K\r\nprintf 100%% a b\r\n");
    EXPECT_EQ(ovl::ProgramBatchText(f, false), "printf 100%% a b\r\n");
    // A direct run of that batch runs the line itself, in its directory.
    std::string text = ovl::ProgramBatchText(f, true);
    ASSERT_EQ(DosReplaceFile("C:\\ZK\\ZKRUN001.BAT", text.data(), text.size()), DosOk);
    std::string host, dir;
    ASSERT_TRUE(ovl::DirectRunCommand("@C:\\ZK\\ZKRUN001.BAT", host, dir));
    EXPECT_NE(host.find("printf"), std::string::npos);
    EXPECT_NE(host.find("'100%'"), std::string::npos) << host;
    EXPECT_EQ(fs::canonical(dir), fs::canonical(root / "W%PATH%K"));
    // Free names are counted on from the ones taken, and each is taken for good when claimed:
    // a second claim, as another menu's at the same moment, gets the next one.
    EXPECT_EQ(ovl::ClaimProgramBatchPath(), "C:\\ZK\\ZKRUN002.BAT");
    {
        ovl::ClaimedProgramBatch unused;
        unused.Path = ovl::ClaimProgramBatchPath();
        EXPECT_EQ(unused.Path, "C:\\ZK\\ZKRUN003.BAT");
        EXPECT_TRUE(DosFileExists(unused.Path));
    }
    EXPECT_FALSE(DosFileExists("C:\\ZK\\ZKRUN003.BAT")) << "a claim that was not kept is given up";
    EXPECT_EQ(ovl::ClaimProgramBatchPath(), "C:\\ZK\\ZKRUN003.BAT");
}

TEST_F(InstalledProgramsTest, IconsAreAppendedToBothFilesInStep) {
    // The mono file is two records shorter: it is filled up with its record 0 first.
    IconFiles(5, 3);
    ovl::Picture pic;
    pic.Width = pic.Height = 2;
    pic.Rgba.assign(16, 255);
    ovl::PictureIcon icon = ovl::IconOfPicture(pic);
    pic.Rgba[0] = 0;
    const ovl::PictureIcon other = ovl::IconOfPicture(pic);
    {
        ovl::IconAppender icons;
        EXPECT_EQ(icons.Append(icon), 5);
        EXPECT_EQ(icons.Append(other), 6);
        EXPECT_EQ(icons.Finish(), 0);
    }
    EXPECT_EQ(IconCount, 7);
    std::string colour = Slurp(root / "ZK" / "ZK_COLOR.DEF"), mono = Slurp(root / "ZK" / "ZK_MONO.DEF");
    ASSERT_EQ(colour.size(), 7 * IconRecordSize);
    ASSERT_EQ(mono.size(), 7 * IconRecordSize);
    EXPECT_EQ(colour.substr(0, 5 * IconRecordSize),
              std::string(IconRecordSize, 1) + std::string(IconRecordSize, 2) + std::string(IconRecordSize, 3) +
                  std::string(IconRecordSize, 4) + std::string(IconRecordSize, 5));
    EXPECT_EQ(mono.substr(3 * IconRecordSize, 2 * IconRecordSize), std::string(2 * IconRecordSize, 1));
    EXPECT_EQ(colour.substr(5 * IconRecordSize, IconRecordSize),
              std::string(reinterpret_cast<const char*>(&icon.Colour), IconRecordSize));
    EXPECT_EQ(mono.substr(6 * IconRecordSize, IconRecordSize),
              std::string(reinterpret_cast<const char*>(&other.Mono), IconRecordSize));

    // The open file shorter than the other: the open one is filled up.
    IconFiles(2, 4);
    ovl::IconAppender icons;
    EXPECT_EQ(icons.Append(icon), 4);
    EXPECT_EQ(icons.Finish(), 0);
    EXPECT_EQ(IconCount, 5);
    // Filled with record 0 as the cache holds it (these test records are no images, so the blank icon).
    FetchIcon(0);
    const std::string first(reinterpret_cast<const char*>(&IconCacheFront->Record), IconRecordSize);
    EXPECT_EQ(Slurp(root / "ZK" / "ZK_COLOR.DEF").substr(2 * IconRecordSize, 2 * IconRecordSize), first + first);
    EXPECT_EQ(Slurp(root / "ZK" / "ZK_MONO.DEF").size(), 5 * IconRecordSize);

    // Without a mono file only the open file grows, and none is made.
    IconFiles(3, -1);
    fs::remove(root / "ZK" / "ZK_MONO.DEF");
    ovl::IconAppender alone;
    EXPECT_EQ(alone.Append(icon), 3);
    EXPECT_EQ(alone.Finish(), 0);
    EXPECT_FALSE(fs::exists(root / "ZK" / "ZK_MONO.DEF"));
}

TEST_F(InstalledProgramsTest, PagesByCategoryOnTheGrid) {
    IconFiles(22, 22);
    tree->Theme(tree->System(), "hicolor", {32, 48});
    xdg_test::SolidPng(tree->ThemeIcon(tree->System(), "hicolor", 48, "red.png"), 48, Rgba{255, 0, 0, 255});
    std::vector<DesktopEntry> programs;
    auto add = [&](const std::string& name, const std::string& category, const std::string& icon) {
        DesktopEntry e = Entry(name, "tool");
        e.Categories = {category};
        e.Icon = icon;
        programs.push_back(e);
    };
    add("Writer", "Office", "red");
    add("Sheet", "Office", "red");
    for (int i = 0; i < 70; ++i) add("Game " + std::to_string(100 + i), "Game", i % 2 ? "red" : "missing");
    add("Paint", "Graphics", "missing");
    // The list comes in name order, as InstalledPrograms gives it.
    std::sort(programs.begin(), programs.end(),
              [](const DesktopEntry& a, const DesktopEntry& b) { return a.Name < b.Name; });

    int made = ovl::BuildProgramPages(programs, env, 1);
    EXPECT_EQ(made, 73);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_EQ(PageTitles[1].Str(), "Office");
    EXPECT_EQ(PageTitles[2].Str(), "Graphics");
    EXPECT_EQ(PageTitles[3].Str(), "Games");
    EXPECT_EQ(PageTitles[4].Str(), "Games (2)");
    EXPECT_EQ(PageItems[5], nullptr);

    std::vector<std::string> office;
    for (MenuItem* i = PageItems[1]; i; i = i->Next) office.push_back(i->Title.Str());
    EXPECT_EQ(office, (std::vector<std::string>{"Sheet", "Writer"}));
    // The one picture became one new record (22) for every program that shows it; a missing
    // icon gives the stock icon of the category.
    EXPECT_EQ(PageItems[1]->IconNumber, 22);
    EXPECT_EQ(PageItems[1]->Next->IconNumber, 22);
    EXPECT_EQ(PageItems[2]->IconNumber, 8);
    EXPECT_EQ(IconCount, 23);
    EXPECT_EQ(fs::file_size(root / "ZK" / "ZK_MONO.DEF"), 23 * IconRecordSize);

    int games = 0;
    for (int page = 1; page <= 4; ++page) {
        std::set<char> keys;
        for (MenuItem* i = PageItems[page]; i; i = i->Next) {
            games += page >= 3;
            SCOPED_TRACE(i->Title.Str());
            EXPECT_EQ(i->Kind, KindSoftware);
            EXPECT_EQ(i->Visible, 1);
            EXPECT_EQ(i->Command.Str(), "@tool");
            EXPECT_TRUE(keys.insert(i->SpeedKey).second) << "speed keys differ on a page";
            // Inside the WorkArea, the icon's centre on the 8-pixel grid, fitted to the label.
            EXPECT_GE(i->X, 0);
            EXPECT_GE(i->Y, 0);
            EXPECT_LE(i->X + i->Width, WorkArea.width);
            EXPECT_LE(i->Y + i->Height, WorkArea.height);
            EXPECT_EQ((WorkArea.x + i->X + i->Width / 2) % 8, 0);
            EXPECT_EQ((WorkArea.y + i->Y + 15) % 8, 0);
            MenuItem fitted = *i;
            FitItemToLabel(fitted);
            EXPECT_EQ(fitted.Width, i->Width);
            EXPECT_EQ(fitted.Height, i->Height);
            for (MenuItem* j = PageItems[page]; j != i; j = j->Next) {
                bool apart = j->X + j->Width < i->X || i->X + i->Width < j->X || j->Y + j->Height < i->Y ||
                             i->Y + i->Height < j->Y;
                EXPECT_TRUE(apart) << "overlaps " << j->Title.Str();
            }
        }
    }
    EXPECT_EQ(games, 70);
    EXPECT_EQ(PageItems[3]->Title.Str(), "Game 100");
    EXPECT_EQ(LastItem(PageItems[4])->Title.Str(), "Game 169");
}

TEST_F(InstalledProgramsTest, TheIndexPageLeadsToEveryCategoryPage) {
    IconFiles(22, 22);
    std::vector<DesktopEntry> programs;
    auto add = [&](const std::string& name, const std::string& category) {
        DesktopEntry e = Entry(name, "tool");
        e.Categories = {category};
        programs.push_back(e);
    };
    add("Writer", "Office");
    for (int i = 0; i < 70; ++i) add("Game " + std::to_string(100 + i), "Game");
    add("Paint", "Graphics");
    ASSERT_EQ(ovl::BuildProgramPages(programs, env, 2), 72);
    MenuChanged = 0;
    EXPECT_EQ(ovl::BuildIndexPage(1, 2, PageCount), 4);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_EQ(PageTitles[1].Str(), "Programs");
    std::vector<std::string> index;
    for (MenuItem* i = PageItems[1]; i; i = i->Next) {
        EXPECT_EQ(i->Kind, KindPage);
        EXPECT_EQ(i->Visible, 1);
        EXPECT_LE(i->Y + i->Height, WorkArea.height);
        index.push_back(std::string(1, i->SpeedKey) + " " + i->Title.Str() + " " + std::to_string(i->Option) + " " +
                        std::to_string(i->IconNumber));
    }
    // The first free letter of each title; the stock icon of the category that the file holds
    // (Office's word processor, 22, is beyond these 22 icons: its older form, 2).
    EXPECT_EQ(index, (std::vector<std::string>{"O Office 2 2", "G Graphics 3 8", "A Games 4 10", "M Games (2) 5 10"}));
    // Page 1 itself and empty pages get no item.
    EXPECT_EQ(ovl::BuildIndexPage(1, 1, 1), 0);
}

TEST_F(InstalledProgramsTest, AnUpdateFillsTheLastPageOfACategoryThenStartsAnother) {
    IconFiles(22, 22);
    std::vector<DesktopEntry> programs;
    auto game = [&](int n) {
        DesktopEntry e = Entry("Game " + std::to_string(n), "tool");
        e.Id = "game" + std::to_string(n) + ".desktop";
        e.Categories = {"Game"};
        return e;
    };
    for (int i = 100; i < 170; ++i) programs.push_back(game(i));
    std::vector<std::pair<MenuItem*, std::string>> made;
    ASSERT_EQ(ovl::BuildProgramPages(programs, env, 2, &made), 70);
    ovl::BuildIndexPage(1, 2, PageCount);
    ovl::ProgramTies ties = ovl::TiesOfBuild(made, programs, env);
    ASSERT_EQ(PageTitles[3].Str(), "Games (2)");
    int onFirst = 0, onSecond = 0;
    for (MenuItem* i = PageItems[2]; i; i = i->Next) ++onFirst;
    for (MenuItem* i = PageItems[3]; i; i = i->Next) ++onSecond;
    ASSERT_EQ(onFirst + onSecond, 70);

    // The user renames one built item; then it and another are removed, and new ones come: as
    // many as the second page has room for, one for the hole the removal leaves, one more.
    MenuItem* renamed = PageItems[2]->Next;
    renamed->Title = "My game";
    std::vector<DesktopEntry> installed(programs.begin() + 2, programs.end());
    const int room = onFirst - onSecond;
    for (int i = 0; i < room + 2; ++i) installed.push_back(game(500 + i));
    // A file name with a line end cannot stand on a line of the ties file: never offered.
    DesktopEntry odd = game(900);
    odd.Id = "odd\nK game500.desktop";
    installed.push_back(odd);
    const ovl::ProgramChanges changes = ovl::ChangesSince(ties, installed);
    EXPECT_EQ(changes.Added.size(), static_cast<std::size_t>(room + 2));
    EXPECT_EQ(changes.Removed, (std::vector<std::string>{"game100.desktop"})) << "the renamed item is the user's";
    MenuChanged = 0;
    EXPECT_EQ(ovl::UpdateProgramPages(ties, changes, env), room + 3);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_EQ(PageItems[2]->Title.Str(), "My game") << "Game 100 went, the renamed Game 101 stayed";
    int first = 0, second = 0;
    for (MenuItem* i = PageItems[2]; i; i = i->Next) ++first;
    for (MenuItem* i = PageItems[3]; i; i = i->Next) ++second;
    EXPECT_EQ(second, onFirst) << "the last page of the category was filled first";
    EXPECT_EQ(first, onFirst) << "then the hole on the first";
    ASSERT_EQ(PageTitles[4].Str(), "Games (3)");
    ASSERT_NE(PageItems[4], nullptr);
    EXPECT_EQ(PageItems[4]->Next, nullptr);
    EXPECT_EQ(LastItem(PageItems[1])->Option, 4) << "the first page leads to the new page";
    EXPECT_EQ(LastItem(PageItems[1])->Title.Str(), "Games (3)");
    // Every new item is tied; known ids are what is installed now.
    EXPECT_TRUE(ovl::ChangesSince(ties, installed).Empty());
    std::set<std::string> known(ties.Known.begin(), ties.Known.end());
    EXPECT_EQ(known.count("game100.desktop"), 0u);
    EXPECT_EQ(known.count("game101.desktop"), 0u) << "the renamed item's program is gone too";
    EXPECT_EQ(known.count("game500.desktop"), 1u);
}

TEST_F(InstalledProgramsTest, AnItemTakenOffTakesItsBatchFileWithIt) {
    IconFiles(22, 22);
    DesktopEntry longLine = Entry("Long", "tool " + std::string(80, 'x'), true);
    longLine.Id = "long.desktop";
    DesktopEntry other = Entry("Other", "tool " + std::string(80, 'y'), true);
    other.Id = "other.desktop";
    const std::vector<DesktopEntry> programs = {longLine, other};
    std::vector<std::pair<MenuItem*, std::string>> made;
    ASSERT_EQ(ovl::BuildProgramPages(programs, env, 2, &made), 2);
    ovl::ProgramTies ties = ovl::TiesOfBuild(made, programs, env);
    const std::string longBatch = PageItems[2]->Command.Str(), otherBatch = PageItems[2]->Next->Command.Str();
    ASSERT_EQ(longBatch, "C:\\ZK\\ZKRUN001.BAT");
    ASSERT_TRUE(DosFileExists(longBatch));
    const std::vector<DesktopEntry> now = {other};
    ovl::UpdateProgramPages(ties, ovl::ChangesSince(ties, now), env);
    EXPECT_EQ(PageItems[2]->Title.Str(), "Other");
    EXPECT_EQ(PageItems[2]->Next, nullptr);
    EXPECT_FALSE(DosFileExists(longBatch));
    EXPECT_TRUE(DosFileExists(otherBatch));
}

TEST_F(InstalledProgramsTest, FiftyPagesAtMost) {
    IconFiles(1, 1);
    std::vector<DesktopEntry> programs;
    // 2400 programs without a category all go under one title, more than fifty pages can hold. How
    // many fit depends on the layout, so the test gives only bounds for the result.
    for (int i = 0; i < 60 * 40; ++i) {
        DesktopEntry e = Entry("P" + std::to_string(10000 + i), "tool");
        programs.push_back(e);
    }
    int made = ovl::BuildProgramPages(programs, env, 1);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 60 * 40);
    // Programs that found no room are neither counted nor left behind as items without a page.
    EXPECT_EQ(ItemCount, made);
    EXPECT_NE(PageItems[50], nullptr);
    EXPECT_EQ(PageTitles[50].Str(), "Other (50)");
}

}  // namespace

namespace {

TEST_F(InstalledProgramsTest, BuildingSavesTheMenuAndSaysWhatWasLeftOut) {
    // The stock icon files, which the page is drawn with.
    for (const char* name : {"ZK_COLOR.DEF", "ZK_MONO.DEF"}) {
        if (!fs::exists(fs::path(ZK_STAGE_DIR) / name)) GTEST_SKIP() << "the staged icon files are not built";
        fs::copy_file(fs::path(ZK_STAGE_DIR) / name, root / "ZK" / name, fs::copy_options::overwrite_existing);
    }
    CloseIconFile();
    ASSERT_TRUE(OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 4, true));
    tree->App(tree->System(), "ok.desktop", "Name=Fine\nExec=true\nCategories=Office;\n");
    tree->App(tree->System(), "quote.desktop", "Name=Quoted\nExec=sh -c \"echo \\\\\"hi\\\\\"\"\nCategories=Office;\n");
    // A program on no drive (drive C: alone here) keeps its host path; the entries that are not
    // shown are counted.
    DosMapDrives("C=" + root.string());
    tree->App(tree->System(), "opt.desktop", "Name=Opt Tool\nExec=/opt/tool/bin/tool --go %U\nCategories=Office;\n");
    tree->App(tree->System(), "nodisplay.desktop", "Name=Helper\nExec=true\nNoDisplay=true\n");
    tree->App(tree->System(), "gone.desktop", "Name=Gone\nExec=true\nHidden=true\n");
    tree->App(tree->System(), "kde.desktop", "Name=Only KDE\nExec=true\nOnlyShowIn=KDE;\n");
    tree->App(tree->System(), "try.desktop", "Name=Absent\nExec=absent\nTryExec=absent-program\n");
    tree->App(tree->System(), "noexec.desktop", "Name=No Exec\n");
    ovl::ProgramsLeftOut counted;
    ASSERT_EQ(ovl::InstalledPrograms(ovl::DesktopEnvironment::FromHost(), &counted).size(), 3u);
    EXPECT_EQ(counted.Hidden, 2);
    EXPECT_EQ(counted.NotThisDesktop, 1);
    EXPECT_EQ(counted.TryExecMissing, 1);
    EXPECT_EQ(counted.Unusable, 1);
    screen_test::Key(13);  // the message about the entries left out
    ovl::BuildMenuFromInstalledPrograms();
    // The quoted command cannot be written.
    EXPECT_EQ(Controls[2].Text.Str(), "6 entries were left out:");
    EXPECT_EQ(Controls[3].Text.Str(), "2 hidden, 1 not for this desktop,");
    EXPECT_EQ(Controls[4].Text.Str(), "1 TryExec missing, 1 unusable,");
    EXPECT_EQ(Controls[5].Text.Str(), "1 not put on the menu.");
    EXPECT_EQ(MenuChanged, 0) << "saved at once";
    std::string saved = Slurp(root / "ZK" / "MENU.TXT");
    EXPECT_NE(saved.find("\r\nOffice\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nFine\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("Quoted"), std::string::npos);
    EXPECT_NE(saved.find("\r\n@/opt/tool/bin/tool --go\r\n"), std::string::npos) << saved;
    EXPECT_EQ(CurrentPage, 1);
}

}  // namespace

namespace {

TEST_F(InstalledProgramsTest, AnIconBothFilesHoldIsNotAddedAgainAndTheMonoFileMayBeTheOpenOne) {
    IconFiles(3, 3);
    auto iconOf = [](Rgba c) {
        ovl::Picture pic;
        pic.Width = pic.Height = 4;
        for (int i = 0; i < 16; ++i) pic.Rgba.insert(pic.Rgba.end(), {c.r, c.g, c.b, c.a});
        return ovl::IconOfPicture(pic);
    };
    const ovl::PictureIcon red = iconOf({255, 85, 85, 255}), blue = iconOf({0, 0, 170, 255});
    {
        ovl::IconAppender icons;
        EXPECT_EQ(icons.Append(red), 3);
        EXPECT_EQ(icons.Append(blue), 4);
        EXPECT_EQ(icons.Append(red), 3) << "within one build";
        EXPECT_EQ(icons.Finish(), 0);
    }
    {
        ovl::IconAppender again;  // a later build or Add reads the files afresh
        EXPECT_EQ(again.Append(blue), 4);
        EXPECT_EQ(again.Finish(), 0);
    }
    EXPECT_EQ(IconCount, 5);
    EXPECT_EQ(fs::file_size(root / "ZK" / "ZK_MONO.DEF"), 5 * IconRecordSize);

    // On a two-colour screen the mono file is open: it gets the mono record, the colour file the colour one.
    CloseIconFile();
    ASSERT_TRUE(OpenIconFile("C:\\ZK\\ZK_MONO.DEF", 4, false));
    const ovl::PictureIcon green = iconOf({0, 170, 0, 255});
    ovl::IconAppender mono;
    EXPECT_EQ(mono.Append(green), 5);
    EXPECT_EQ(mono.Append(red), 3) << "the same pair of records in both files";
    EXPECT_EQ(mono.Finish(), 0);
    const std::string colourFile = Slurp(root / "ZK" / "ZK_COLOR.DEF"), monoFile = Slurp(root / "ZK" / "ZK_MONO.DEF");
    ASSERT_EQ(colourFile.size(), 6 * IconRecordSize);
    ASSERT_EQ(monoFile.size(), 6 * IconRecordSize);
    EXPECT_EQ(colourFile.substr(5 * IconRecordSize),
              std::string(reinterpret_cast<const char*>(&green.Colour), IconRecordSize));
    EXPECT_EQ(monoFile.substr(5 * IconRecordSize),
              std::string(reinterpret_cast<const char*>(&green.Mono), IconRecordSize));
}

}  // namespace

namespace {

TEST_F(InstalledProgramsTest, ChoosingFromALongListByTyping) {
    // More programs than a list field asks for at once (255); the names sort without regard to accents.
    IconFiles(22, 22);
    InitListBoxes();
    for (int i = 0; i < 300; ++i)
        tree->App(tree->System(), "p" + std::to_string(i) + ".desktop",
                  "Name=Prog " + std::to_string(1000 + i) + "\nExec=tool " + std::to_string(i) + "\nTerminal=true\n");
    tree->App(tree->System(), "e.desktop",
              "Name=\xC3\x89"
              "diteur\nExec=edit\n");
    MenuItem item;
    item.Kind = KindSoftware;
    item.SpeedKey = 'Q';
    std::string batch;
    // "prog 1", "2", Backspace twice, then "1299" find Prog 1299, past the 255th entry; an "x"
    // and a second blank find nothing and are not taken.
    screen_test::Keys("prog 1x2");
    screen_test::Key(8);
    screen_test::Key(8);
    screen_test::Keys(" 1299");
    screen_test::Key(13);
    ASSERT_TRUE(ovl::FillFromInstalledProgram(item, batch));
    EXPECT_EQ(item.Title.Str(), "Prog 1299");
    EXPECT_EQ(item.Command.Str(), "tool 299");
    EXPECT_EQ(item.SpeedKey, 'Q');
    EXPECT_EQ(item.Visible, 0);
    EXPECT_TRUE(batch.empty());

    screen_test::Keys("e");
    screen_test::Key(13);
    ASSERT_TRUE(ovl::FillFromInstalledProgram(item, batch));
    EXPECT_EQ(item.Title.Str(),
              "\x90"
              "diteur");
    EXPECT_EQ(item.Command.Str(), "@edit");

    screen_test::Key(27);
    EXPECT_FALSE(ovl::FillFromInstalledProgram(item, batch)) << "cancelled";
    EXPECT_EQ(item.Title.Str(),
              "\x90"
              "diteur");
}

// A program without a picture gets the stock icon of its finer category where the icon file
// holds one, that of its main category otherwise, and the older icon of the kind in a file of
// the first 22 icons only.
TEST(StockIcons, FinerCategoryFirstAndOnlyIconsTheFileHolds) {
    struct Case {
        std::vector<std::string> categories;
        int full, old;
    };
    const Case cases[] = {
        {{"System", "TerminalEmulator"}, 1, 1},
        {{"Network", "WebBrowser"}, 5, 5},
        {{"Office", "Spreadsheet"}, 23, 2},
        {{"Game", "CardGame"}, 66, 10},
        {{"AudioVideo", "Audio", "Player"}, 34, 7},
        {{"Utility", "Archiving", "Compression"}, 46, 12},
        {{"Office"}, 22, 2},
        {{"Development"}, 28, 1},
        {{"Game"}, 10, 10},
        {{"Education"}, 80, 16},
        {{}, 0, 0},
    };
    const std::int32_t kept = IconCount;
    for (const Case& c : cases) {
        ovl::DesktopEntry entry;
        entry.Categories = c.categories;
        IconCount = 102;
        EXPECT_EQ(ovl::StockIconOf(entry), c.full) << ::testing::PrintToString(c.categories);
        IconCount = 22;
        EXPECT_EQ(ovl::StockIconOf(entry), c.old) << ::testing::PrintToString(c.categories);
    }
    IconCount = 1;
    ovl::DesktopEntry terminal;
    terminal.Categories = {"TerminalEmulator"};
    EXPECT_EQ(ovl::StockIconOf(terminal), 0) << "a file of the default icon only";
    IconCount = kept;
}

}  // namespace
