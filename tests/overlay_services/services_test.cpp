#include "overlay_services/services.h"
#include "menu/icons.h"
#include "menu/overlay.h"
#include "overlay_services/find_items.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "screen/paths.h"
#include "services_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and end-of-file marks as they are on disk. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadHost(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using ServicesTest = MenuDirScreenTest;

}  // namespace

TEST_F(ServicesTest, SavedMenuReadsBackFieldForField) {
    MenuPassword = EncodePassword("secret", true);
    // The flags alternate between 1 and 0, so a value saved or loaded one place off would be
    // noticed.
    ProtectQuit = 1, ProtectDos = 0, ProtectModify = 1, ProtectTimeLog = 0, ProtectFileManager = 1;
    PageTitles[1] = "Start";
    PageTitles[3] = "Games";
    PagePasswords[3] = EncodePassword("play", true);
    PageTitles[50] = "Last";
    // CreateItem puts the item on CurrentPage, so the page has to be set before each group of
    // items.
    CurrentPage = 1;
    ASSERT_TRUE(CreateItem(KindSoftware, 'E', 1, 0, 2, 16, 24, 40, 46, 1, "Editor", "C:\\DOC",
                           "EDIT [File=C:\\DOC\\*.TXT] !BYE", EncodePassword("ab", true).View(), 1));
    ASSERT_TRUE(CreateItem(KindPage, '3', 0, 1, 5, 100, 24, 31, 46, 3, "Games page", "", "", "", 1));
    CurrentPage = 3;
    ASSERT_TRUE(CreateItem(KindMacro, 'm', 1, 0, 7, 200, 300, 50, 46, 2, "Tour", "C:\\ZK\\TOUR.MAC", "", "", 1));
    // The last page gets the awkward values: a quotation mark as speed key, a negative X and a
    // title with a line end.
    CurrentPage = 50;
    // A line end typed into a title must not break the file apart.
    ASSERT_TRUE(CreateItem(KindDialer, '"', 1, 1, 9, -4, 7, 31, 46, 0, "Call\r\nhome", "555-0100", "x", "", 1));

    ASSERT_EQ(ovl::WriteMenuFile(Settings.MenuFileName.View()), 0);
    std::string text = ReadHost(root / "ZK" / "MENU.TXT");
    EXPECT_EQ(text.substr(0, 9), "Iconara\r\n");

    // Emptying the pages makes sure that the titles and items checked below come from the file and
    // not from what was set up above.
    ResetPages();
    IconCount = 100;
    int error = -1;
    ASSERT_TRUE(LoadMenuFile(error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(MenuPassword, EncodePassword("secret", true));
    EXPECT_EQ(ProtectQuit, 1);
    EXPECT_EQ(ProtectModify, 1);
    EXPECT_EQ(ProtectFileManager, 1);
    EXPECT_EQ(ProtectDos, 0);
    EXPECT_EQ(PageTitles[1], "Start");
    // Page 2 was given no title before the save.
    EXPECT_EQ(PageTitles[2], "Untitled");
    EXPECT_EQ(PageTitles[3], "Games");
    EXPECT_EQ(PagePasswords[3], EncodePassword("play", true));
    EXPECT_TRUE(PagePasswords[1].empty());
    EXPECT_EQ(PageTitles[50], "Last");
    EXPECT_EQ(ItemCount, 4);

    const MenuItem* a = PageItems[1];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Kind, KindSoftware);
    EXPECT_EQ(a->SpeedKey, 'E');
    EXPECT_EQ(a->PasswordOnRun, 1);
    EXPECT_EQ(a->EditProtected, 0);
    EXPECT_EQ(a->IconNumber, 2);
    EXPECT_EQ(a->X, 16);
    EXPECT_EQ(a->Y, 24);
    EXPECT_EQ(a->Width, 40);
    EXPECT_EQ(a->Height, 46);
    EXPECT_EQ(a->Option, 1);
    EXPECT_EQ(a->Title, "Editor");
    EXPECT_EQ(a->Target, "C:\\DOC");
    EXPECT_EQ(a->Command, "EDIT [File=C:\\DOC\\*.TXT] !BYE");
    EXPECT_EQ(a->Password, EncodePassword("ab", true));
    // Items of a page are linked through Next in the order they were created.
    ASSERT_NE(a->Next, nullptr);
    EXPECT_EQ(a->Next->Kind, KindPage);
    EXPECT_EQ(a->Next->Option, 3);
    EXPECT_EQ(a->Next->EditProtected, 1);
    const MenuItem* m = PageItems[3];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SpeedKey, 'm');
    EXPECT_EQ(m->Target, "C:\\ZK\\TOUR.MAC");
    const MenuItem* d = PageItems[50];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SpeedKey, '"');
    EXPECT_EQ(d->X, -4);
    // CR and LF each turn into a blank, hence two blanks between the words.
    EXPECT_EQ(d->Title, "Call  home");
    EXPECT_EQ(d->Target, "555-0100");
}

TEST_F(ServicesTest, SaveKeepsThePreviousFileAsBakAndNeverLosesADamagedOriginal) {
    fs::path menu = root / "ZK" / "MENU.TXT", bak = root / "ZK" / "MENU.BAK";
    PageTitles[1] = "First";
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    EXPECT_FALSE(fs::exists(bak));
    std::string first = ReadHost(menu);
    PageTitles[1] = "Second";
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    EXPECT_EQ(ReadHost(bak), first);

    // A menu that was started empty because its file was damaged: the damaged file becomes the
    // .BAK and stays there through later saves.
    std::ofstream(menu, std::ios::binary) << "not a menu\r\n\x01\x02";
    std::string damaged = ReadHost(menu);
    NoteMenuFileOnDisk("C:\\ZK\\MENU.TXT", true, damaged);  // as the load that found it damaged
    MenuFileDamaged = 1;
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    EXPECT_EQ(ReadHost(bak), damaged);
    PageTitles[1] = "Third";
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    EXPECT_EQ(ReadHost(bak), damaged);
    EXPECT_NE(ReadHost(menu).find("Third"), std::string::npos);
}

TEST_F(ServicesTest, AMenuFileChangedOnDiskIsReplacedOnlyWhenTheUserSaysSo) {
    fs::path menu = root / "ZK" / "MENU.TXT", bak = root / "ZK" / "MENU.BAK";
    PageTitles[1] = "Mine";
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    // Another menu saves the same file meanwhile.
    const std::string theirs = "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nTheirs\r\n";
    std::ofstream(menu, std::ios::binary) << theirs;
    PageTitles[1] = "Mine again";
    screen_test::Key(27);  // "Save over it?" no
    EXPECT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 255);
    EXPECT_TRUE(screen_test::Script.empty()) << "the question was not asked";
    EXPECT_EQ(ReadHost(menu), theirs);
    EXPECT_FALSE(fs::exists(bak));
    // Asked again at the next save; yes replaces it, and their version is the .BAK.
    screen_test::Key(13);
    EXPECT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    EXPECT_TRUE(screen_test::Script.empty());
    EXPECT_NE(ReadHost(menu).find("Mine again"), std::string::npos);
    EXPECT_EQ(ReadHost(bak), theirs);
    // What this run wrote itself is no change: the next save asks nothing (a question would find
    // no key to answer it and end the test).
    PageTitles[1] = "Third";
    EXPECT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);

    // The file was not there when the menu was read, and another program has made it since.
    fs::remove(menu);
    NoteMenuFileOnDisk("C:\\ZK\\MENU.TXT", false, {});
    std::ofstream(menu, std::ios::binary) << theirs;
    MenuChanged = 1;
    screen_test::Key(27);
    ovl::SaveMenuFile();
    EXPECT_TRUE(screen_test::Script.empty());
    EXPECT_EQ(ReadHost(menu), theirs);
    EXPECT_EQ(MenuChanged, 1) << "declining keeps the menu marked unsaved";
}

TEST_F(ServicesTest, AFullDiskLeavesTheOldMenuFileWhole) {
    PageTitles[1] = "Kept";
    ASSERT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), 0);
    std::string before = ReadHost(root / "ZK" / "MENU.TXT");
    CurrentPage = 1;
    // The titles alone come to 30 * 32 = 960 bytes, and with the other fields the file outgrows
    // the 1500 bytes allowed below. Keys repeat after Z, which CreateItem accepts.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(CreateItem(KindSoftware, static_cast<char>('A' + i % 26), 1, 0, 0, 0, 0, 31, 46, 0,
                               "An item with a long enough title", "C:\\", "LS", "", 1));
    DosFaults faults;
    faults.DiskFullAfterBytes = 1500;
    SetDosFaults(faults);
    // The write breaks off part of the way through, so the old file can be unchanged afterwards
    // only if the new text did not go straight over it.
    EXPECT_EQ(ovl::WriteMenuFile("C:\\ZK\\MENU.TXT"), DosWriteError);
    ClearDosFaults();
    EXPECT_EQ(ReadHost(root / "ZK" / "MENU.TXT"), before);
}

TEST_F(ServicesTest, FreeSpeedKeySkipsTakenKeysInEitherCaseAndReportsAFullPage) {
    CurrentPage = 2;
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 46, 0, "a", "", "X", "", 1));
    ASSERT_TRUE(CreateItem(KindSoftware, 'b', 1, 0, 0, 0, 0, 31, 46, 0, "b", "", "X", "", 1));
    // A is taken and so is the small b, which blocks B, leaving C as the first free key. Page 1
    // has no items and still offers A, as keys are counted per page.
    EXPECT_EQ(ovl::FreeSpeedKey(2), 'C');
    EXPECT_EQ(ovl::FreeSpeedKey(1), 'A');
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@#$%&*()+{}[]:;<>?!/|\\\"^-_~.,=`'";
    // 26 letters, 10 digits and 32 signs; the count guards against a slip in the escaped
    // characters.
    ASSERT_EQ(all.size(), 68u);
    CurrentPage = 4;
    for (char k : all) ASSERT_TRUE(CreateItem(KindSoftware, k, 1, 0, 0, 0, 0, 31, 46, 0, "x", "", "X", "", 1));
    EXPECT_EQ(ovl::FreeSpeedKey(4), 0);
    // Page 0 does not exist and gives the same 0 as a full page.
    EXPECT_EQ(ovl::FreeSpeedKey(0), 0);
}

TEST_F(ServicesTest, DefaultSettingsAreCompleteAndNameTheDemoMenu) {
    // Filling the record with 0xEE exposes fields that DefaultSettings leaves unset: a forgotten
    // colour would read 238 and fail the limit of 15.
    std::memset(static_cast<void*>(&Settings), 0xEE, sizeof Settings);
    ovl::DefaultSettings();
    EXPECT_EQ(Settings.MenuFileName, "C:\\ZK\\MENU.TXT");
    for (std::uint8_t c : Settings.ColorScheme) EXPECT_LE(c, 15);
    EXPECT_EQ(Settings.CurrentPage, 1);
    EXPECT_EQ(Settings.SoundEnabled, 1);
    EXPECT_EQ(Settings.ConfirmActions, 1);
    EXPECT_EQ(Settings.MacroMode, 0);
    EXPECT_LE(Settings.MouseSpeed, 2);
    // Each text colour must differ from the ground it is drawn on, or the text could not be seen.
    EXPECT_NE(Settings.ColorScheme[ClrMenuBackground], Settings.ColorScheme[ClrIconText]);
    EXPECT_NE(Settings.ColorScheme[ClrTitleBar], Settings.ColorScheme[ClrTitleText]);
    EXPECT_NE(Settings.ColorScheme[ClrDialogInterior], Settings.ColorScheme[ClrDialogText]);
}

TEST_F(ServicesTest, TimeLogAppendsOneLinePerEvent) {
    SetClockOverride({2026, 12, 22, 2}, {9, 5, 0, 0}, false);
    ovl::LogEvent(1, "Editor");
    ovl::LogEvent(2, "");
    EXPECT_EQ(ReadHost(root / "ZK" / "TIMELOG.TXT"), "2026-12-22 09:05 START  Editor\r\n2026-12-22 09:05 RETURN\r\n");

    // A log an editor ended with an end-of-file mark, or one whose last line was cut short: the
    // new line stays readable after the old ones.
    const std::string start = "2026-12-22 09:05 START  Editor\r\n";
    struct Case {
        std::string Before, After;
    } cases[] = {
        {"2026-12-21 10:00 START  Chess\r\n\x1A", "2026-12-21 10:00 START  Chess\r\n" + start},
        {"2026-12-21 10:00 START  Chess\r\n2026-12-21 11:0",
         "2026-12-21 10:00 START  Chess\r\n2026-12-21 11:0\r\n" + start},
        {"2026-12-21 10:00 START  Chess\x1A", "2026-12-21 10:00 START  Chess\r\n" + start},
    };
    for (const Case& c : cases) {
        std::ofstream(root / "ZK" / "TIMELOG.TXT", std::ios::binary) << c.Before;
        ovl::LogEvent(1, "Editor");
        EXPECT_EQ(ReadHost(root / "ZK" / "TIMELOG.TXT"), c.After);
    }
    // A log that cannot be opened just now is left as it is.
    DosFaults unreadable;
    unreadable.Unreadable = true;
    SetDosFaults(unreadable);
    ovl::LogEvent(1, "Editor");
    ClearDosFaults();
    EXPECT_EQ(ReadHost(root / "ZK" / "TIMELOG.TXT"), cases[2].After);
}

TEST_F(ServicesTest, CheckAccessComparesTheCodedTypedTextAndNeverShowsIt) {
    PString<12> coded = EncodePassword("Open", true);
    EXPECT_TRUE(ovl::CheckAccess("Menu is protected", 0, coded, 0, 1));          // not guarded
    EXPECT_TRUE(ovl::CheckAccess("Menu is protected", 1, PString<12>(), 0, 1));  // no password
    EXPECT_TRUE(ScriptDone());

    screen_test::Keys("open");  // letters in any case
    screen_test::Key(13);
    EXPECT_TRUE(ovl::CheckAccess("Menu is protected", 1, coded, 0, 1));
    EXPECT_TRUE(ScriptDone());

    screen_test::Keys("opex");
    screen_test::Key(13);
    screen_test::Key(13);  // reads the "Wrong password!" box
    EXPECT_FALSE(ovl::CheckAccess("Menu is protected", 1, coded, 0, 1));
    EXPECT_TRUE(ScriptDone());

    // Esc cancels, whatever was typed.
    screen_test::Keys("open");
    screen_test::Key(27);
    EXPECT_FALSE(ovl::CheckAccess("Menu is protected", 1, coded, 0, 1));
}

TEST_F(ServicesTest, ResolvePageAsksOnlyForADifferentPagePassword) {
    for (int page : {2, 5, 6}) {
        CurrentPage = static_cast<std::uint8_t>(page);
        ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 46, 0, "a", "", "X", "", 1));
    }
    PagePasswords[5] = EncodePassword("five", true);
    EXPECT_EQ(ovl::ResolvePage(2, 1), 2);  // both without password
    screen_test::Key(27);
    EXPECT_EQ(ovl::ResolvePage(5, 4), 4);  // refused: stay on the reference page
    screen_test::Keys("five");
    screen_test::Key(13);
    EXPECT_EQ(ovl::ResolvePage(5, 4), 5);
    PagePasswords[6] = PagePasswords[5];
    EXPECT_EQ(ovl::ResolvePage(6, 5), 6);  // same password: no question
    EXPECT_EQ(ovl::ResolvePage(0, 5), 5);
    EXPECT_EQ(ovl::ResolvePage(51, 5), 5);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(ServicesTest, DirectRunDropsTheMarkerAndTranslatesThePaths) {
    fs::create_directories(root / "BIN");
    fs::path tool = root / "BIN" / "viewer";
    std::ofstream(tool) << "#!/bin/sh\n";
    // The file needs its execute permission to count as a program.
    fs::permissions(tool, fs::perms::owner_all);
    std::string host, dir;
    ASSERT_TRUE(ovl::DirectRunCommand("@C:\\BIN\\VIEWER C:\\ZK", host, dir));
    // Program and argument are quoted separately, and VIEWER has been matched to the lower-case
    // host name. The directory is C:\ZK because the fixture made it current.
    EXPECT_EQ(host, "'" + tool.string() + "' '" + (root / "ZK").string() + "'");
    EXPECT_EQ(fs::path(dir), root / "ZK");
    EXPECT_FALSE(ovl::DirectRunCommand("@NO_SUCH_PROGRAM_HERE", host, dir));
    // Linux paths: the program as written; a batch's CD line to a host directory is where it runs.
    ASSERT_TRUE(ovl::DirectRunCommand(tool.string() + " @ /etc", host, dir));
    // A marker standing alone between the words is dropped too and does not become an argument.
    EXPECT_EQ(host, "'" + tool.string() + "' '/etc'");
    fs::create_directories(root / "far away");
    // The blank in the directory name checks that the CD line is taken to its end and not cut at
    // the first word.
    std::ofstream(root / "ZK" / "FAR.BAT") << "CD " << (root / "far away").string() << "\r\nVIEWER\r\n";
    // The batch calls VIEWER without a path, and it is found in the current directory C:\BIN
    // although the batch itself lies in C:\ZK. The directory returned is still the one from the CD
    // line.
    ASSERT_EQ(DosChDir("C:\\BIN"), DosOk);
    ASSERT_TRUE(ovl::DirectRunCommand("@C:\\ZK\\FAR.BAT", host, dir));
    EXPECT_EQ(host, "'" + tool.string() + "'");
    EXPECT_EQ(fs::path(dir), root / "far away");
}

// The overlay file as the program loads it: every entry point the resident program calls is
// found, and a call through the table reaches the service.
TEST_F(ServicesTest, TheBuiltOverlayFileHasEveryEntryPoint) {
    std::string ovr = std::string(ZK_STAGE_DIR) + "/ZK_PROG.OVR";
    if (!fs::exists(ovr)) GTEST_SKIP() << "the overlay file is not built at " << ovr;
    void* handle = dlopen(ovr.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (int n = 1; n <= 32; ++n) {
        if (n == 27) continue;
        std::string name = "ZkOverlayEntry" + std::to_string(n);
        EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
    }
    ASSERT_EQ(OpenOverlayFromHandle(handle), 0);
    CurrentPage = 7;
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 46, 0, "a", "", "X", "", 1));
    EXPECT_EQ(FreeSpeedKey(7), 'B');
    CloseOverlayFile();
    dlclose(handle);
}

TEST_F(ServicesTest, PageCommandGoesToTheTypedPageAndRefusesOthers) {
    CurrentPage = 1;
    screen_test::Keys("7");
    screen_test::Key(13);
    ovl::PageCommand();
    EXPECT_EQ(CurrentPage, 7);
    // One number just above the range, one just below it, and text that is no number.
    for (const char* bad : {"51", "0", "x2"}) {
        screen_test::Keys(bad);
        screen_test::Key(13);
        screen_test::Key(13);  // reads "Please give a page number from 1 to 50."
        ovl::PageCommand();
        EXPECT_EQ(CurrentPage, 7) << bad;
    }
    // Page 3 is valid, so staying on page 7 is due to Esc.
    screen_test::Keys("3");
    screen_test::Key(27);  // cancelled
    ovl::PageCommand();
    EXPECT_EQ(CurrentPage, 7);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(ServicesTest, FindTakesTheCodePagesLettersInEitherCase) {
    CurrentPage = 3;
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 10, 10, 40, 46, 0, "Men\x81 planer", "C:\\", "PLAN", "", 1));
    ovl::ItemFinder finder;
    finder.Collect(1);
    std::vector<ovl::ItemFinder::Found> found;
    for (const char* typed : {"men\x81", "MEN\x9A", "planer"}) {
        finder.Match(typed, found);
        EXPECT_EQ(found.size(), 1u) << typed;
    }
    finder.Match("MENU", found);
    EXPECT_TRUE(found.empty()) << "u and u-umlaut are different letters";
}

TEST_F(ServicesTest, FindListsWordStartsFirstAndLeavesOutPagesBehindAPassword) {
    auto add = [](int page, char key, std::uint8_t kind, const char* title, const char* command) {
        CurrentPage = static_cast<std::uint8_t>(page);
        EXPECT_TRUE(CreateItem(kind, key, 1, 0, 0, 10, 10, 40, 46, 0, title, "C:\\", command, "", 1));
        return LastItem(PageItems[page]);
    };
    PageTitles[2] = "Office";
    PageTitles[9] = "Chemistry";
    MenuItem* research = add(2, 'A', KindSoftware, "Research notes", "NOTES");
    MenuItem* writer = add(2, 'B', KindSoftware, "Writer", "@CHWRITE --new");
    MenuItem* chess = add(5, 'A', KindSoftware, "Big chess", "XBOARD");
    MenuItem* lab = add(9, 'A', KindSoftware, "Lab", "LAB");
    add(9, 'B', KindPage, "Page", "CHOSEN");  // a Page item's command is not what it runs
    PagePasswords[12] = EncodePassword("key", true);
    add(12, 'A', KindSoftware, "Chest", "CHEST");
    add(14, 'A', KindSoftware, "Draughts", "DR");

    ovl::ItemFinder finder;
    finder.Collect(1);
    EXPECT_EQ(finder.Size(), 6u);  // page 12 has a password page 1 has not
    std::vector<ovl::ItemFinder::Found> found;
    auto items = [&](std::string_view text) {
        finder.Match(text, found);
        std::vector<MenuItem*> out;
        for (const auto& f : found) out.push_back(f.Item);
        return out;
    };
    // A word of the title, then of the command or the page title, then inside a word.
    EXPECT_EQ(items("ch"), (std::vector<MenuItem*>{chess, writer, lab, PageItems[9]->Next, research}));
    EXPECT_EQ(items("CHESS"), (std::vector<MenuItem*>{chess}));
    EXPECT_EQ(items("new"), (std::vector<MenuItem*>{writer}));
    // Several words: each of them somewhere, in any order.
    EXPECT_EQ(items("notes off"), (std::vector<MenuItem*>{research}));
    EXPECT_EQ(items("chess big"), (std::vector<MenuItem*>{chess}));
    EXPECT_TRUE(items("chess office").empty());
    EXPECT_TRUE(items("chosen").empty());
    EXPECT_TRUE(items("chest").empty());
    EXPECT_EQ(items("").size(), 6u);
    finder.Match("writ", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Page, 2);
    // From the protected page, only the pages of its password.
    finder.Collect(12);
    EXPECT_EQ(finder.Size(), 1u);
}

TEST_F(ServicesTest, FindStartsTheChosenItemAsItsSpeedKeyWould) {
    // Page items: starting one shows its page.
    auto addPage = [](int page, char key, const char* title, int target) {
        CurrentPage = static_cast<std::uint8_t>(page);
        EXPECT_TRUE(CreateItem(KindPage, key, 0, 0, 0, 10, 10, 40, 46, static_cast<std::int16_t>(target), title, "", "",
                               "", 1));
    };
    addPage(5, 'A', "Atlas", 30);
    addPage(9, 'A', "Atlantic", 31);
    addPage(9, 'B', "Maps", 32);
    CurrentPage = 2;
    // The first match at once.
    screen_test::Keys("atl");
    screen_test::Key(13);
    ovl::F3Command();
    EXPECT_EQ(CurrentPage, 30);
    // Down chooses the next; Backspace widens the list again.
    CurrentPage = 2;
    screen_test::Keys("atx");
    screen_test::Key(8);
    screen_test::Extended(80);
    screen_test::Key(13);
    ovl::F3Command();
    EXPECT_EQ(CurrentPage, 31);
    // Nothing matches: Enter only beeps; Esc closes and nothing is started.
    CurrentPage = 2;
    screen_test::Keys("zzz");
    screen_test::Key(13);
    screen_test::Key(27);
    ovl::F3Command();
    EXPECT_EQ(CurrentPage, 2);
    // A click on a row starts that row's item: the list is the whole menu before any letter.
    const ScreenRect rows = ControlRect(3);
    screen_test::Press(rows.x + 60, rows.y + 2 * 36 + 10);
    ovl::F3Command();
    EXPECT_EQ(CurrentPage, 32);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(ServicesTest, InfoCommandTellsThePageAndTheItemCounts) {
    CurrentPage = 4;
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 46, 0, "a", "", "X", "", 1));
    ASSERT_TRUE(CreateItem(KindSoftware, 'B', 1, 0, 0, 0, 0, 31, 46, 0, "b", "", "X", "", 1));
    CurrentPage = 6;
    ASSERT_TRUE(CreateItem(KindSoftware, 'A', 1, 0, 0, 0, 0, 31, 46, 0, "c", "", "X", "", 1));
    CurrentPage = 4;
    screen_test::Key(13);
    ovl::InfoCommand();
    EXPECT_TRUE(ScriptDone());
    // The text of the control can still be read after the box has been closed.
    std::string shown = Controls[2].Text.Str();
    EXPECT_EQ(shown.rfind("Iconara - page 4: 2 of 3 items, ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" of memory free"), std::string::npos) << shown;  // memory, not the disk
    // It also says whether DOS programs can run, by whether DOSBox is there.
    EXPECT_EQ(shown.substr(shown.rfind(", ")), FindDosbox().empty() ? ", no DOSBox" : ", DOSBox found") << shown;
    // Pointing ZK_DOSBOX at a missing file gives the answer without DOSBox on any machine. It is
    // unset before the checks so that it does not reach later tests.
    setenv("ZK_DOSBOX", "/nonexistent/dosbox", 1);
    screen_test::Key(13);
    ovl::InfoCommand();
    unsetenv("ZK_DOSBOX");
    EXPECT_TRUE(ScriptDone());
    shown = Controls[2].Text.Str();
    EXPECT_EQ(shown.substr(shown.rfind(", ")), ", no DOSBox") << shown;
}
