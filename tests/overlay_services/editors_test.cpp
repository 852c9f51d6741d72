// The item editors, choosing an item, and the Title and Protect commands, on a headless screen
// with the keys and clicks a user would give.
#include "dialogs/macros.h"
#include "dialogs/text_entry.h"
#include "menu/icons.h"
#include "menu/main_loop.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "screen/drawing.h"
#include "screen/paths.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace screen_test;

namespace {

std::string ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr std::uint8_t ScanPgUp = 73, ScanPgDn = 81, ScanCtrlEnd = 117, ScanAltI = 23, ScanAltS = 31, ScanAltE = 18,
                       ScanAltR = 19, ScanAltP = 25, ScanAltX = 45, ScanAltM = 50, ScanAltO = 24, ScanAltC = 46;

class EditorsTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        // An icon file of 25 records.
        std::string records;
        for (int i = 0; i < 25; ++i) {
            std::string r(IconRecordSize, '\0');
            r[0] = r[2] = 31;
            r[IconImageSize] = r[IconImageSize + 2] = 31;
            records += r;
        }
        std::ofstream(root / "ZK" / "ICONS.DEF", std::ios::binary) << records;
        CloseIconFile();
        ASSERT_TRUE(OpenIconFile("C:\\ZK\\ICONS.DEF", 8, true));
        ASSERT_EQ(IconCount, 25);
        MenuChanged = 0;
    }
    void TearDown() override {
        CloseIconFile();
        MenuDirScreenTest::TearDown();
    }
    // A new item as Add makes it: in the page list, not yet visible.
    MenuItem* NewItemOfKind(std::uint8_t kind, char key = 'A') {
        EXPECT_TRUE(CreateItem(kind, key, 1, 0, 0, 0, 0, 0, 0, 0, "", "", "", "", 0));
        return LastItem(PageItems[CurrentPage]);
    }
    MenuItem* Existing(char key, std::int16_t x, std::int16_t y, std::string_view title = "Chess") {
        EXPECT_TRUE(CreateItem(KindSoftware, key, 1, 0, 3, x, y, 40, 46, 0, title, "C:\\GAMES", "CHESS",
                               EncodePassword("rook", true).View(), 1));
        return LastItem(PageItems[CurrentPage]);
    }
    static void Tab() { Key(9); }
    static void Backspace() { Key(8); }
    static void Alt(std::uint8_t scan) { Extended(scan); }
};

TEST_F(EditorsTest, PasswordFieldsAndTargetPages) {
    const PString<12> old = EncodePassword("rook", true);
    struct Case {
        std::string field;
        bool ok;
        std::string coded;
    };
    const Case cases[] = {
        {"****", true, old.Str()},                               // untouched: kept
        {"", true, ""},                                          // emptied: no password
        {"knight", true, EncodePassword("KNIGHT", true).Str()},  // typed: coded as the menu file keeps it
        {"***", false, ""},                                      // a star cannot be typed: part of the old one
        {"**ab", false, ""},                                     // placeholder mixed with typing
    };
    for (const Case& c : cases) {
        PString<12> coded = "unchanged";
        bool ok = ovl::PasswordFromField(c.field, old, coded);
        EXPECT_EQ(ok, c.ok) << c.field;
        if (c.ok) { EXPECT_EQ(coded.Str(), c.coded) << c.field; }
    }
    // Stars cannot be typed in the field, so they always come from the placeholder.
    EXPECT_FALSE(FieldAccepts(PasswordText, '*'));

    struct PageCase {
        std::string text;
        int page;
    };
    const PageCase pages[] = {{"1", 1}, {"50", 50}, {" 7 ", 7}, {"0", 0},   {"51", 0},
                              {"", 0},  {"-3", 0},  {"3.5", 0}, {"007", 0}, {"1,2", 0}};
    for (const PageCase& p : pages) EXPECT_EQ(ovl::TargetPageOfField(p.text), p.page) << p.text;
}

TEST_F(EditorsTest, FormProblemsNameTheFaultAndAGoodFormHasNone) {
    MenuItem* other = Existing('B', 10, 10);
    MenuItem* self = NewItemOfKind(KindPage, 'C');
    ovl::ItemForm good = ovl::FormOfItem(*self);
    good.Title = "Games";
    good.TargetPage = "3";
    good.Icon = 24;
    EXPECT_EQ(ovl::ItemFormProblem(KindPage, good, self, 1), "");
    struct Case {
        std::string what;
        ovl::ItemForm form;
        std::string message;
    };
    auto with = [&](auto change) {
        ovl::ItemForm f = good;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"blank title", with([](ovl::ItemForm& f) { f.Title = "   "; }), "Please give the item a title."},
        {"no key", with([](ovl::ItemForm& f) { f.SpeedKey = ""; }), "Please give the item a speed key."},
        {"blank key", with([](ovl::ItemForm& f) { f.SpeedKey = " "; }), "Please give the item a speed key."},
        {"key off the alphabet", with([](ovl::ItemForm& f) { f.SpeedKey = "\x01"; }),
         "A speed key is a letter, a digit or a symbol."},
        {"taken, other case", with([](ovl::ItemForm& f) { f.SpeedKey = "b"; }),
         "An item with that SPEED KEY already exists on this page!"},
        {"mixed password", with([](ovl::ItemForm& f) { f.Password = "*x"; }),
         "To change the password, clear it with CTRL+END first."},
        {"page 0", with([](ovl::ItemForm& f) { f.TargetPage = "0"; }),
         "The target page must be a number from 1 to 50."},
        {"page 51", with([](ovl::ItemForm& f) { f.TargetPage = "51"; }),
         "The target page must be a number from 1 to 50."},
        {"icon beyond the file", with([](ovl::ItemForm& f) { f.Icon = 25; }), "Please choose one of the icons shown."},
        {"negative icon", with([](ovl::ItemForm& f) { f.Icon = -1; }), "Please choose one of the icons shown."},
    };
    for (const Case& c : cases) EXPECT_EQ(ovl::ItemFormProblem(KindPage, c.form, self, 1), c.message) << c.what;
    // Its own key does not count as taken; on another page the key is free.
    EXPECT_EQ(ovl::ItemFormProblem(KindPage, with([](ovl::ItemForm& f) { f.SpeedKey = "c"; }), self, 1), "");
    EXPECT_EQ(ovl::ItemFormProblem(KindPage, with([](ovl::ItemForm& f) { f.SpeedKey = "B"; }), self, 2), "");
    // A Linux path that an item could keep only cut is refused; a DOS text is kept as before.
    const std::string path70 = "/srv/" + std::string(65, 'x');
    struct Long {
        std::string target, command, message;
    } longs[] = {
        {path70, "~/bin/run.sh", ""},
        {path70 + "y", "RUN", "The directory is too long for a Linux path: 70 characters at most."},
        {"~/work", "~/bin/run.sh " + std::string(58, 'a'),
         "The command is too long for a Linux path: 70 characters at most."},
        {"C:\\" + std::string(70, 'D'), "RUN " + std::string(70, 'a'), ""},
    };
    for (const Long& l : longs) {
        ovl::ItemForm f = with([&](ovl::ItemForm& form) {
            form.Target = l.target;
            form.Command = l.command;
        });
        EXPECT_EQ(ovl::ItemFormProblem(KindSoftware, f, self, 1), l.message) << l.target << " " << l.command;
    }
    // A target page is asked of Page items only.
    EXPECT_EQ(ovl::ItemFormProblem(KindSoftware, with([](ovl::ItemForm& f) { f.TargetPage = ""; }), self, 1), "");
    (void)other;
}

TEST_F(EditorsTest, ANewItemOnAFullPageKeepsATakenKeyForPlacingToSortOut) {
    for (char k : SpeedKeyAlphabet) Existing(k, 0, 0);
    ASSERT_EQ(ovl::FreeSpeedKey(1), 0);
    MenuItem* self = NewItemOfKind(KindSoftware, 0);
    ovl::ItemForm form = ovl::FormOfItem(*self);
    EXPECT_EQ(form.SpeedKey.Str(), "");
    form.Title = "One too many";
    EXPECT_EQ(ovl::ItemFormProblem(KindSoftware, form, self, 1, true), "Please give the item a speed key.");
    form.SpeedKey = "Q";
    EXPECT_EQ(ovl::ItemFormProblem(KindSoftware, form, self, 1, true), "");
    // An item being edited stays on its page, so there the key must be free.
    EXPECT_EQ(ovl::ItemFormProblem(KindSoftware, form, self, 1, false),
              "An item with that SPEED KEY already exists on this page!");
}

TEST_F(EditorsTest, NewSoftwareItemTakesEveryFieldTyped) {
    MenuItem* item = NewItemOfKind(KindSoftware, 'A');
    MenuChanged = 0;
    Keys("Word Processor");
    Tab();
    Keys("WP [File=C:\\DOC\\*.DOC]");
    Tab();
    Keys("C:\\DOC");
    Tab();
    Backspace();
    Keys("w");  // a typed lower-case key is kept upper case: typed keys arrive that way
    Tab();
    Keys("quill");
    Alt(ScanAltP);  // pause after the program
    Alt(ScanAltE);  // protect from editing
    Alt(ScanAltR);  // no password asked to run
    Alt(ScanAltI);  // the next icon of the row
    Key(13);
    MenuItem* edited = item;
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 1));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(edited, item);
    EXPECT_EQ(item->Title.Str(), "Word Processor");
    EXPECT_EQ(item->Command.Str(), "WP [File=C:\\DOC\\*.DOC]");
    EXPECT_EQ(item->Target.Str(), "C:\\DOC");
    EXPECT_EQ(item->SpeedKey, 'W');
    EXPECT_EQ(item->Password, EncodePassword("QUILL", true));
    EXPECT_EQ(item->Option, 1);
    EXPECT_EQ(item->EditProtected, 1);
    EXPECT_EQ(item->PasswordOnRun, 0);
    EXPECT_EQ(item->IconNumber, 1);  // icon 0 was chosen; Alt+I moved on to 1
    EXPECT_EQ(item->Visible, 0);     // a new item is shown once it is placed
    EXPECT_GE(item->Width, 31);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_FALSE(DialogShown);
}

TEST_F(EditorsTest, CancelledEditChangesNothing) {
    MenuItem* item = Existing('A', 100, 50);
    MenuItem before = *item;
    MenuChanged = 0;
    Keys(" more");
    Tab();
    Keys(" /X");
    Alt(ScanAltP);
    Extended(ScanPgDn);
    Alt(ScanAltI);
    Key(27);
    MenuItem* edited = item;
    EXPECT_FALSE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(item->Title.Str(), before.Title.Str());
    EXPECT_EQ(item->Command.Str(), before.Command.Str());
    EXPECT_EQ(item->Option, before.Option);
    EXPECT_EQ(item->IconNumber, before.IconNumber);
    EXPECT_EQ(item->Password, before.Password);
    EXPECT_EQ(item->X, before.X);
    EXPECT_EQ(item->Width, before.Width);
    EXPECT_EQ(MenuChanged, 0);
}

TEST_F(EditorsTest, AnExistingPasswordIsShownAsStarsAndKeptUntouched) {
    MenuItem* item = Existing('A', 100, 50);
    const PString<12> coded = item->Password;
    // Change only the title; look at the dialog's password field before accepting.
    Keys("!");
    std::string shownText;
    Key(13);
    MenuItem* edited = item;
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    // The field held placeholders of the password's length: neither the password nor its code.
    for (int i = 1; i <= ControlCount; ++i)
        if (Controls[i].Kind == EditField && Controls[i].Style == PasswordText) shownText = Controls[i].Text.Str();
    EXPECT_EQ(shownText, "****");
    EXPECT_EQ(item->Password, coded);
    EXPECT_EQ(item->Title.Str(), "Chess!");
    EXPECT_EQ(item->Visible, 1);
    EXPECT_EQ(MenuChanged, 1);

    // Emptied with Ctrl+End: the item has no password any more.
    for (int i = 0; i < 4; ++i) Tab();  // title, command, directory, key, password
    Extended(ScanCtrlEnd);
    Key(13);
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_TRUE(item->Password.empty());
}

TEST_F(EditorsTest, ARefusedFormIsExplainedAndCorrectedInTheSameEditor) {
    Existing('B', 10, 10);
    MenuItem* item = NewItemOfKind(KindPage, 'A');
    Keys("Games");
    Tab();
    Backspace();
    Keys("B");  // taken by the other item
    Tab();
    Tab();
    Keys("51");
    Key(13);
    Key(13);      // "An item with that SPEED KEY already exists on this page!"
    Backspace();  // the focus is back on the key
    Keys("G");
    Key(13);
    Key(13);  // "The target page must be a number from 1 to 50."
    Backspace();
    Backspace();
    Keys("3");
    Key(13);
    MenuItem* edited = item;
    ASSERT_TRUE(ovl::EditPageItem(edited, 1));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(item->SpeedKey, 'G');
    EXPECT_EQ(item->Option, 3);
    EXPECT_EQ(item->Title.Str(), "Games");
}

TEST_F(EditorsTest, IconsScrollThroughTheWholeFileFromTheCurrentOne) {
    MenuItem* item = Existing('A', 100, 50);
    item->IconNumber = 13;
    auto cells = [] {
        std::vector<int> data;
        for (int i = 1; i <= ControlCount; ++i)
            if (Controls[i].Kind == IconChoice) data.push_back(Controls[i].Data);
        return data;
    };
    // The row shows icons 10..19 with 13 selected; Enter keeps it.
    Key(13);
    MenuItem* edited = item;
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_EQ(cells(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(Controls[SelectedOfKind(IconChoice)].Data, 13);
    EXPECT_EQ(item->IconNumber, 13);
    // PgDn: 20..24 and empty cells; PgDn again stays there; Alt+I takes the row's first icon.
    Extended(ScanPgDn);
    Extended(ScanPgDn);
    Alt(ScanAltI);
    Alt(ScanAltI);
    Key(13);
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_EQ(cells(), (std::vector<int>{20, 21, 22, 23, 24, -1, -1, -1, -1, -1}));
    EXPECT_EQ(item->IconNumber, 21);
    // Back to the first row with PgUp twice; the choice made stays when it scrolls out of sight.
    Extended(ScanPgUp);
    Extended(ScanPgUp);
    Key(13);
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_EQ(cells().front(), 0);
    EXPECT_EQ(item->IconNumber, 21);
}

TEST_F(EditorsTest, AClickOnAnIconCellChoosesIt) {
    MenuItem* item = Existing('A', 100, 50);
    item->IconNumber = 2;
    // Find where the cell of icon 7 will be: the dialog is laid out before any input is read.
    MenuItem* edited = item;
    Key(27);
    ovl::EditSoftwareItem(edited, 0);
    ScreenRect cell{};
    for (int i = 1; i <= ControlCount; ++i)
        if (Controls[i].Kind == IconChoice && Controls[i].Data == 7) cell = ControlRect(i);
    ASSERT_GT(cell.width, 0);
    Press(cell.x + cell.width / 2, cell.y + cell.height / 2);
    Key(13);
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 0));
    EXPECT_EQ(item->IconNumber, 7);
}

TEST_F(EditorsTest, MacroAndDialerItemsKeepTheirOwnFields) {
    MenuItem* macro = NewItemOfKind(KindMacro, 'M');
    Keys("Tour");
    Tab();
    Keys("C:\\ZK\\TOUR.MAC");
    Alt(ScanAltS);  // slow playback
    Key(13);
    MenuItem* edited = macro;
    ASSERT_TRUE(ovl::EditMacroItem(edited, 1));
    EXPECT_EQ(macro->Target.Str(), "C:\\ZK\\TOUR.MAC");
    EXPECT_EQ(macro->Option, 2);
    EXPECT_EQ(macro->PasswordOnRun, 1);
    // Opening again shows the speed chosen; Enter keeps it.
    Key(13);
    ASSERT_TRUE(ovl::EditMacroItem(edited, 0));
    EXPECT_EQ(macro->Option, 2);

    MenuItem* dialer = NewItemOfKind(KindDialer, 'D');
    Keys("Office");
    Tab();
    Keys("555-0100");
    Key(13);
    edited = dialer;
    ASSERT_TRUE(ovl::EditDialerItem(edited, 1));
    EXPECT_EQ(dialer->Title.Str(), "Office");
    EXPECT_EQ(dialer->Target.Str(), "555-0100");
    EXPECT_EQ(dialer->Option, 0);
    EXPECT_EQ(dialer->SpeedKey, 'D');
}

// Record accepts the Macro item and arms a fresh recording of its file: a new file in the menu
// directory when none is named, and a question before a recorded macro is replaced.
TEST_F(EditorsTest, RecordArmsAFreshRecordingOfTheMacroFile) {
    MenuItem* macro = NewItemOfKind(KindMacro, 'M');
    std::ofstream(root / "ZK" / "MACRO001.MAC") << "";  // taken, even though empty
    Keys("Tour");
    Alt(ScanAltC);
    MenuItem* edited = macro;
    ASSERT_TRUE(ovl::EditMacroItem(edited, 1));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(macro->Title.Str(), "Tour");
    EXPECT_EQ(macro->Target.Str(), "C:\\ZK\\MACRO002.MAC");
    EXPECT_EQ(MacroMode, MacroArmed);
    EXPECT_EQ(MacroFileName.Str(), "C:\\ZK\\MACRO002.MAC");
    EXPECT_TRUE(fs::exists(root / "ZK" / "MACRO002.MAC"));
    StopMacro();

    // A recorded macro: "No" goes back to the editor, ESC there leaves everything as it was.
    const std::string recorded = "32 0 0 65 320 240 0 0 1570131968\r\n";
    std::ofstream(root / "ZK" / "TOUR.MAC", std::ios::binary) << recorded;
    MenuItem* other = NewItemOfKind(KindMacro, 'N');
    Keys("Other");
    Tab();
    Keys("C:\\ZK\\TOUR.MAC");
    Alt(ScanAltC);
    Key(27);  // "Record over the macro in C:\ZK\TOUR.MAC?" No
    Key(27);  // ESC=Cancel
    edited = other;
    EXPECT_FALSE(ovl::EditMacroItem(edited, 1));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_EQ(ReadWhole(root / "ZK" / "TOUR.MAC"), recorded);
    EXPECT_TRUE(other->Title.empty());

    // Yes empties it and arms.
    Keys("Other");
    Tab();
    Keys("C:\\ZK\\TOUR.MAC");
    Alt(ScanAltC);
    Key(13);
    ASSERT_TRUE(ovl::EditMacroItem(edited, 1));
    EXPECT_EQ(MacroMode, MacroArmed);
    EXPECT_EQ(fs::file_size(root / "ZK" / "TOUR.MAC"), 0u);
    StopMacro();

    // A form that is refused is not recorded.
    MenuItem* untitled = NewItemOfKind(KindMacro, 'O');
    Alt(ScanAltC);
    Key(13);  // "Please give the item a title."
    Key(27);
    edited = untitled;
    EXPECT_FALSE(ovl::EditMacroItem(edited, 1));
    EXPECT_EQ(MacroMode, MacroOff);
    EXPECT_FALSE(fs::exists(root / "ZK" / "MACRO003.MAC")) << "nothing recorded, nothing created";
}

TEST_F(EditorsTest, ChooseItemByKeyOrClick) {
    MenuItem* a = Existing('A', 100, 50);
    MenuItem* b = Existing('B', 300, 50);
    MenuItem* chosen = nullptr;
    Keys("z");  // no such item: a beep, still asking
    Keys("b");
    ASSERT_TRUE(ovl::ChooseItem(chosen, "Which item do you want to Copy:",
                                "Type the letter or number of the item you want to copy or ESC to cancel"));
    EXPECT_EQ(chosen, b);
    EXPECT_FALSE(Tones.empty());
    EXPECT_TRUE(BarMessage.empty());  // the hints are gone again
    Press(WorkArea.x + 100 + 20, WorkArea.y + 50 + 10);
    ASSERT_TRUE(ovl::ChooseItem(chosen, "Which item do you want to Edit:", "hint"));
    EXPECT_EQ(chosen, a);
    Press(WorkArea.x + 200, WorkArea.y + 200);  // nothing there
    Key(27);
    EXPECT_FALSE(ovl::ChooseItem(chosen, "Which item do you want to Move:", "hint"));
    EXPECT_EQ(chosen, nullptr);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditorsTest, TitleCommandChangesTheTitleOnlyWhenItChanged) {
    CurrentPage = 2;
    PageTitles[2] = "Untitled";
    Key(13);
    ovl::TitleCommand();
    EXPECT_EQ(MenuChanged, 0);
    Extended(ScanCtrlEnd);
    Keys("Games and more games and yet more games!!!");  // 42: the field holds 40
    Key(13);
    ovl::TitleCommand();
    EXPECT_EQ(PageTitles[2].Str(), "Games and more games and yet more games!");
    EXPECT_EQ(MenuChanged, 1);
    MenuChanged = 0;
    Keys("x");
    Key(27);
    ovl::TitleCommand();
    EXPECT_EQ(PageTitles[2].Str(), "Games and more games and yet more games!");
    EXPECT_EQ(MenuChanged, 0);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditorsTest, ProtectAsksTheOldPasswordBeforeChangingIt) {
    // No password yet: set one and protect Exit and MODIFY, nothing asked.
    Keys("boss");
    Alt(ScanAltX);
    Alt(ScanAltM);
    Key(13);
    ovl::ProtectCommand();
    EXPECT_EQ(MenuPassword, EncodePassword("BOSS", true));
    EXPECT_EQ(ProtectQuit, 1);
    EXPECT_EQ(ProtectModify, 1);
    EXPECT_EQ(ProtectDos, 0);
    EXPECT_EQ(MenuChanged, 1);
    // Untouched: nothing changes, nothing asked.
    MenuChanged = 0;
    Key(13);
    ovl::ProtectCommand();
    EXPECT_EQ(MenuChanged, 0);
    // A new menu password with a wrong old one: refused as a whole, the flag too.
    Extended(ScanCtrlEnd);
    Keys("chief");
    Alt(ScanAltX);
    Key(13);
    Keys("wrong");
    Key(13);
    Key(13);  // "Wrong password!"
    ovl::ProtectCommand();
    EXPECT_EQ(MenuPassword, EncodePassword("BOSS", true));
    EXPECT_EQ(ProtectQuit, 1);
    EXPECT_EQ(MenuChanged, 0);
    // With the old one given: changed, and the page's password set too.
    Extended(ScanCtrlEnd);
    Keys("chief");
    Tab();
    Keys("games");
    Key(13);
    Keys("boss");
    Key(13);
    ovl::ProtectCommand();
    EXPECT_EQ(MenuPassword, EncodePassword("CHIEF", true));
    EXPECT_EQ(PagePasswords[1], EncodePassword("GAMES", true));
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_TRUE(ScriptDone());
    // What the password protects is changed only with the password too: refused, then given.
    MenuChanged = 0;
    Alt(ScanAltM);
    Key(13);
    Key(27);  // no password given
    ovl::ProtectCommand();
    EXPECT_EQ(ProtectModify, 1);
    EXPECT_EQ(MenuChanged, 0);
    Alt(ScanAltM);
    Key(13);
    Keys("chief");
    Key(13);
    ovl::ProtectCommand();
    EXPECT_EQ(ProtectModify, 0);
    EXPECT_EQ(MenuChanged, 1);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditorsTest, WhatTheEditorsSetIsSavedAndReadBack) {
    MenuItem* item = NewItemOfKind(KindSoftware, 'A');
    Keys("Editor");
    Tab();
    Keys("EDIT");
    Tab();
    Keys("C:\\DOC");
    Tab();
    Tab();
    Keys("pen");
    Alt(ScanAltP);
    Alt(ScanAltE);
    Key(13);
    MenuItem* edited = item;
    ASSERT_TRUE(ovl::EditSoftwareItem(edited, 1));
    item->Visible = 1;
    Extended(ScanCtrlEnd);
    Keys("Start page");
    Key(13);
    ovl::TitleCommand();
    Keys("boss");
    Tab();
    Keys("home");
    Alt(ScanAltO);  // DOS
    Key(13);
    ovl::ProtectCommand();
    const MenuItem saved = *item;
    ASSERT_EQ(ovl::WriteMenuFile(Settings.MenuFileName.View()), 0);
    const PString<40> title = PageTitles[1];
    ResetPages();
    int error = -1;
    ASSERT_TRUE(LoadMenuFile(error));
    EXPECT_EQ(error, 0);
    ASSERT_NE(PageItems[1], nullptr);
    const MenuItem& back = *PageItems[1];
    EXPECT_EQ(back.Kind, saved.Kind);
    EXPECT_EQ(back.SpeedKey, saved.SpeedKey);
    EXPECT_EQ(back.Title.Str(), saved.Title.Str());
    EXPECT_EQ(back.Command.Str(), saved.Command.Str());
    EXPECT_EQ(back.Target.Str(), saved.Target.Str());
    EXPECT_EQ(back.Password, saved.Password);
    EXPECT_EQ(back.Option, 1);
    EXPECT_EQ(back.EditProtected, 1);
    EXPECT_EQ(back.PasswordOnRun, 1);
    EXPECT_EQ(back.IconNumber, saved.IconNumber);
    EXPECT_EQ(back.Width, saved.Width);
    EXPECT_EQ(PageTitles[1], title);
    EXPECT_EQ(MenuPassword, EncodePassword("BOSS", true));
    EXPECT_EQ(PagePasswords[1], EncodePassword("HOME", true));
    EXPECT_EQ(ProtectDos, 1);
}

TEST_F(EditorsTest, AnEditProtectedPageItemAsksItsPasswordBeforeTheEditor) {
    ASSERT_TRUE(
        CreateItem(KindPage, 'P', 1, 1, 0, 10, 10, 40, 46, 2, "Games", "", "", EncodePassword("door", true).View(), 1));
    MenuItem* item = LastItem(PageItems[1]);
    Keys("wall");
    Key(13);
    Key(13);  // "Wrong password!": no editor
    MenuItem* edited = item;
    EXPECT_FALSE(ovl::EditPageItem(edited, 0));
    EXPECT_TRUE(ScriptDone());
    Keys("door");
    Key(13);
    Alt(ScanAltE);  // protection off
    Key(13);
    ASSERT_TRUE(ovl::EditPageItem(edited, 0));
    EXPECT_EQ(item->EditProtected, 0);
    EXPECT_EQ(item->Option, 2);
    EXPECT_TRUE(ScriptDone());
}

TEST_F(EditorsTest, EveryEditorFitsTheScreenWithoutOverlapsOnShortScreensToo) {
    struct Mode {
        int mode;
        int lines;
    };
    const Mode modes[] = {{VGALo, 200}, {VGAMed, 350}, {VGAHi, 480}};
    const std::uint8_t kinds[] = {KindSoftware, KindPage, KindMacro, KindDialer};
    for (const Mode& m : modes) {
        CloseGraph();
        Open(VGA, m.mode);
        ASSERT_EQ(MaxY + 1, m.lines);
        for (std::uint8_t kind : kinds) {
            ResetPages();
            MenuItem* item = NewItemOfKind(kind, 'A');
            Keys("Fits");
            Key(27);
            MenuItem* edited = item;
            EXPECT_FALSE(ovl::EditSoftwareItem(edited, 1));
            ASSERT_TRUE(ScriptDone());
            std::vector<ScreenRect> boxes;
            int fields = 0;
            for (int i = 1; i <= ControlCount; ++i) {
                ScreenRect r = ControlRect(i);
                EXPECT_GE(r.y, 0) << m.lines << " lines, kind " << int(kind) << ", control " << i;
                EXPECT_LE(r.y + r.height, MaxY) << m.lines << " lines, kind " << int(kind) << ", control " << i;
                EXPECT_LE(r.x + r.width, MaxX) << m.lines << " lines, kind " << int(kind) << ", control " << i;
                if (Controls[i].Kind == Label) continue;
                if (Controls[i].Kind == EditField) {
                    ++fields;
                    r = {r.x - 1, r.y - 2, r.width + 2, r.height + 4};  // its frame is drawn outside
                }
                for (const ScreenRect& b : boxes)
                    EXPECT_FALSE(r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height &&
                                 b.y < r.y + r.height)
                        << m.lines << " lines, kind " << int(kind) << ", control " << i << " overlaps";
                boxes.push_back(r);
            }
            EXPECT_EQ(fields, kind == KindSoftware ? 5 : kind == KindPage ? 4 : 4);
        }
    }
}

}  // namespace
