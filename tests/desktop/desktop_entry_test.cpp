// Reading desktop files: which entries a desktop shows, names in the user's language, Exec
// without its field codes, and the precedence of the data folders.
#include "desktop/desktop_entry.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using ovl::DesktopEntry;
using ovl::DesktopEnvironment;
using ovl::EntryVerdict;

namespace {

// Feeds desktop file texts, names and category lists to the reader and compares what comes back
// with tables of expected results. Most of the tests on single entries pass a text and an
// environment straight to ReadDesktopEntry, without a file on disk. The tests on whole folders
// first write files into the fake tree and then let InstalledPrograms walk it. The last test goes
// the other way and builds the environment from the variables of the process itself.
class DesktopEntryTest : public xdg_test::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Puts a program on the fake path, so that TryExec=present succeeds while
        // TryExec=absent-program does not.
        tree->Program("present");
    }
};

TEST_F(DesktopEntryTest, WhichEntriesAreShown) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> desktops;
        EntryVerdict verdict;
    };
    // The text ends in a newline and its only group is the last one open, so a case can append a
    // key and it lands in [Desktop Entry].
    const std::string app = "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n";
    const std::vector<Case> cases = {
        {"a plain application", app, {}, EntryVerdict::Shown},
        {"a link", "[Desktop Entry]\nType=Link\nName=Site\nURL=http://example.org\n", {}, EntryVerdict::NotApplication},
        {"no group", "Type=Application\nName=Tool\nExec=tool\n", {}, EntryVerdict::NotApplication},
        {"keys of another group do not count",
         "[Desktop Action new]\nType=Application\n[Desktop Entry]\nType=Link\nName=x\nExec=x\n",
         {},
         EntryVerdict::NotApplication},
        {"NoDisplay", app + "NoDisplay=true\n", {}, EntryVerdict::NoDisplay},
        {"NoDisplay=false", app + "NoDisplay=false\n", {}, EntryVerdict::Shown},
        {"Hidden", app + "Hidden=true\n", {}, EntryVerdict::Hidden},
        {"TryExec missing", app + "TryExec=absent-program\n", {}, EntryVerdict::TryExecMissing},
        {"TryExec on the path", app + "TryExec=present\n", {}, EntryVerdict::Shown},
        {"TryExec as a path", app + "TryExec=" + (root / "bin" / "present").string() + "\n", {}, EntryVerdict::Shown},
        {"OnlyShowIn another desktop", app + "OnlyShowIn=KDE;\n", {"GNOME"}, EntryVerdict::NotThisDesktop},
        {"OnlyShowIn with no desktop set", app + "OnlyShowIn=KDE;\n", {}, EntryVerdict::NotThisDesktop},
        {"OnlyShowIn this desktop (of two)", app + "OnlyShowIn=XFCE;KDE;\n", {"ubuntu", "KDE"}, EntryVerdict::Shown},
        {"NotShowIn this desktop", app + "NotShowIn=GNOME;\n", {"GNOME"}, EntryVerdict::NotThisDesktop},
        {"NotShowIn another desktop", app + "NotShowIn=GNOME;\n", {"KDE"}, EntryVerdict::Shown},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=Tool\n", {}, EntryVerdict::Unusable},
        {"an open quote in Exec",
         "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool \"a b\n",
         {},
         EntryVerdict::Unusable},
        {"comments and blank lines",
         "# c\n\n[Desktop Entry]\n# c\nType=Application\n\nName=Tool\nExec=tool\n",
         {},
         EntryVerdict::Shown},
    };
    for (const Case& c : cases) {
        DesktopEnvironment env = tree->Environment();
        env.CurrentDesktops = c.desktops;
        DesktopEntry entry;
        // The verdict also tells why an entry is left out, so a case fails if the entry is
        // rejected for the wrong reason. An entry with OnlyShowIn=KDE is refused even when no
        // desktop is set, as an empty list matches nothing.
        EXPECT_EQ(ovl::ReadDesktopEntry(c.text, env, entry), c.verdict) << c.what;
    }
}

TEST_F(DesktopEntryTest, NameInTheUsersLanguage) {
    const std::string text =
        "[Desktop Entry]\nType=Application\nExec=x\nName=Files\nName[de]=Dateien\nName[de_AT]=Dateien (AT)\n"
        "Name[sr@latin]=Datoteke\nName[pt_BR]=Arquivos\nName[fr]=\nName[ja]="
        "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\n"
        "Name[sv]=Filer \xC3\xA5\xC3\xB6\n";
    struct Case {
        const char* locale;
        const char* name;
    };
    // The encoding is dropped and the most exact key wins: de_DE.UTF-8 has no Name[de_DE] and
    // falls back to Name[de], while de_AT finds its own. The country can go while the modifier
    // stays, so sr_RS@latin reaches Name[sr@latin]. pt_PT does not borrow from pt_BR and ends at
    // the plain Name.
    const Case cases[] = {
        {"", "Files"},
        {"C", "Files"},
        {"de_DE.UTF-8", "Dateien"},
        {"de_AT.UTF-8", "Dateien (AT)"},
        {"de", "Dateien"},
        {"pt_BR.UTF-8", "Arquivos"},
        {"pt_PT", "Files"},
        {"sr_RS@latin", "Datoteke"},
        {"fr_FR.UTF-8", "Files"},                   // an empty translation is no translation
        {"ja_JP.UTF-8", "Files"},                   // letters the screen lacks: the untranslated name
        {"sv_SE.UTF-8", "Filer \xC3\xA5\xC3\xB6"},  // letters it has stay
    };
    for (const Case& c : cases) {
        DesktopEnvironment env = tree->Environment();
        env.Locale = c.locale;
        DesktopEntry entry;
        // The verdict is Shown for each locale, even where the translation is empty or cannot be
        // displayed, because the plain Name takes its place.
        ASSERT_EQ(ovl::ReadDesktopEntry(text, env, entry), EntryVerdict::Shown);
        EXPECT_EQ(entry.Name, c.name) << c.locale;
    }
}

TEST_F(DesktopEntryTest, ATranslationTheScreenCannotShowOnlyWithoutAnUntranslatedName) {
    const std::string text = "[Desktop Entry]\nType=Application\nExec=x\nName[ja]=\xE3\x83\x95\xE3\x82\xA1\n";
    DesktopEnvironment env = tree->Environment();
    env.Locale = "ja_JP.UTF-8";
    DesktopEntry entry;
    ASSERT_EQ(ovl::ReadDesktopEntry(text, env, entry), EntryVerdict::Shown);
    // The name is two characters of three bytes each, and each character becomes one question
    // mark, not each byte. Without a plain Name the translation is kept, so the entry stays
    // usable.
    EXPECT_EQ(ovl::ScreenText(entry.Name), "??");
}

TEST_F(DesktopEntryTest, FieldsOfAnEntry) {
    // The file itself holds Edit\sIt, where \s is the format's escape for a blank, so the name
    // must come out as "Edit It".
    const std::string text =
        "[Desktop Entry]\nType=Application\nName=Edit\\sIt\nExec=edit "
        "%F\nPath=/srv/work\nIcon=accessories-text-editor\n"
        "Terminal=true\nCategories=Utility;TextEditor;\n";
    DesktopEntry entry;
    ASSERT_EQ(ovl::ReadDesktopEntry(text, tree->Environment(), entry), EntryVerdict::Shown);
    EXPECT_EQ(entry.Name, "Edit It");
    EXPECT_EQ(entry.Path, "/srv/work");
    EXPECT_EQ(entry.Icon, "accessories-text-editor");
    EXPECT_TRUE(entry.Terminal);
    EXPECT_EQ(entry.Categories, (std::vector<std::string>{"Utility", "TextEditor"}));
    EXPECT_EQ(ovl::MainCategoryTitle(entry), "Utilities");
}

TEST(ExecFieldCodes, RemovedAndQuoted) {
    struct Case {
        const char* exec;
        const char* line;
    };
    // Codes are read from left to right, so %%s gives a percent sign followed by a plain s, not a
    // code. An argument that is empty once its code is gone is dropped, as "%f" shows, but
    // --file=%f keeps its front part. Inside quotes \$ becomes $ and a doubled backslash becomes
    // one. Quotes return only around an argument that needs them: a|b gains a pair, and a run of
    // blanks between arguments shrinks to one.
    const Case cases[] = {
        {"gedit %U", "gedit"},
        {"vlc --started-from-file %U", "vlc --started-from-file"},
        {"app %f %F %u %U %i %c %k", "app"},
        {"app --file=%f", "app --file="},
        {"app 100%%", "app 100%"},
        {"printf %%s", "printf %s"},
        {"\"/opt/My App/run\" --x", "\"/opt/My App/run\" --x"},
        {"sh -c \"echo \\$HOME \\\\o/\"", "sh -c \"echo $HOME \\o/\""},
        {"app \"%f\"", "app"},
        {"app   two  \t blanks", "app two blanks"},
        {"app a|b", "app \"a|b\""},
        {"app %d %D %n %N %v %m", "app"},  // the deprecated codes go too
    };
    for (const Case& c : cases) EXPECT_EQ(ovl::RemoveFieldCodes(c.exec), c.line) << c.exec;
    std::vector<std::string> args;
    // A quote that is never closed makes the whole line fail, the same fault that gives an entry
    // the verdict Unusable.
    EXPECT_FALSE(ovl::ExecArguments("app \"open", args));
    ASSERT_TRUE(ovl::ExecArguments("\"/opt/My App/run\" %f --x", args));
    // The quotes are gone here and the blank stays inside the first argument, since the list needs
    // no quoting. The bare %f leaves no empty argument behind.
    EXPECT_EQ(args, (std::vector<std::string>{"/opt/My App/run", "--x"}));
}

TEST(NamesOnScreen, InTheScreensCodePage) {
    struct Case {
        const char* utf8;
        const char* screen;
        const char* folded;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: \x89
    // followed directly by the d of "diteur" would be read as one longer escape. In the screen's
    // code page ü is the single byte 81, and Ł, which it lacks, becomes a plain L. Folding goes
    // further, drops the accents and the case, and turns ß into one s. A byte that is not valid
    // UTF-8, or a sequence cut off at the end, gives one question mark.
    const Case cases[] = {
        {"Plain Text", "Plain Text", "plain text"},
        {"Bildbetrachter f\xC3\xBCr \xC3\x84rzte", "Bildbetrachter f\x81r \x8Erzte", "bildbetrachter fur arzte"},
        {"\xC3\x89"
         "diteur",
         "\x90"
         "diteur",
         "editeur"},
        {"Stra\xC3\x9F"
         "e",
         "Stra\xE1"
         "e",
         "strase"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xA2"
         "dz",
         "lodz"},  // Łódź: ó is in the code page, Ł and ź are not
        {"\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x93 more\xE2\x80\xA6", "\"Quoted\" - more...", nullptr},
        {"\xE6\x96\x87\xE5\xAD\x97", "??", nullptr},
        {"bad \xFF byte", "bad ? byte", nullptr},
        {"cut \xC3", "cut ?", nullptr},
        {"tab\there", "tab here", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ovl::ScreenText(c.utf8), c.screen) << c.utf8;
        // A null folded name means that the case checks the screen text only; comparing a string
        // with a null pointer would not be valid.
        if (c.folded) { EXPECT_EQ(ovl::FoldedName(c.utf8), c.folded) << c.utf8; }
    }
}

TEST(MainCategories, FirstMainCategoryWins) {
    struct Case {
        std::vector<std::string> categories;
        const char* title;
    };
    // The order in the entry decides: Utility before System gives Utilities. Names that are no
    // main category, such as GTK, are passed over, and a list without any main category, or an
    // empty one, ends in Other.
    const Case cases[] = {
        {{"GTK", "Office", "WordProcessor"}, "Office"},
        {{"Development", "IDE"}, "Development"},
        {{"Graphics", "Viewer"}, "Graphics"},
        {{"Network", "WebBrowser"}, "Internet"},
        {{"Game", "ArcadeGame"}, "Games"},
        {{"AudioVideo", "Player"}, "Multimedia"},
        {{"Audio"}, "Multimedia"},
        {{"System", "Monitor"}, "System"},
        {{"Utility", "System"}, "Utilities"},
        {{"GNOME", "GTK"}, "Other"},
        {{}, "Other"},
    };
    for (const Case& c : cases) {
        DesktopEntry e;
        e.Categories = c.categories;
        EXPECT_EQ(ovl::MainCategoryTitle(e), c.title);
    }
}

TEST_F(DesktopEntryTest, FirstIdWinsAcrossTheDataFolders) {
    // The user's own file comes first, then the data folders in their order; an id hidden in an
    // earlier folder stays hidden.
    tree->App(tree->DataHome(), "editor.desktop", "Name=My Editor\nExec=myedit\n");
    tree->App(tree->System(), "editor.desktop", "Name=System Editor\nExec=edit\n");
    tree->App(tree->System(), "gone.desktop", "Name=Gone\nExec=gone\nHidden=true\n");
    tree->App(tree->Extra(), "gone.desktop", "Name=Gone Again\nExec=gone\n");
    tree->App(tree->Extra(), "editor.desktop", "Name=Third Editor\nExec=edit3\n");
    tree->App(tree->Extra(), "zebra.desktop", "Name=zebra\nExec=zebra\n");
    tree->App(tree->System(), "Apple.desktop", "Name=apple\nExec=apple\n");
    // Files in subfolders have ids with '-' for '/': kde/konsole.desktop is kde-konsole.desktop.
    tree->App(tree->System(), "kde/konsole.desktop", "Name=Konsole\nExec=konsole\n");
    tree->App(tree->Extra(), "kde-konsole.desktop", "Name=Other Konsole\nExec=konsole2\n");
    tree->App(tree->System(), "notes.txt", "Name=Not a desktop file\nExec=x\n");

    std::vector<DesktopEntry> programs = ovl::InstalledPrograms(tree->Environment());
    std::vector<std::string> names;
    for (const DesktopEntry& e : programs) names.push_back(e.Name);
    // Ten files give four programs. The three editor.desktop files yield only the user's own, both
    // gone.desktop files vanish, and notes.txt lacks the right extension. The list is sorted by
    // name without regard to case; in plain byte order Konsole and My Editor would come before
    // apple.
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "Konsole", "My Editor", "zebra"}));
    // Stops the test before the indexing below if the list has another length.
    ASSERT_EQ(programs.size(), 4u);
    EXPECT_EQ(programs[1].Id, "kde-konsole.desktop");
    EXPECT_EQ(programs[2].Exec, "myedit");
}

TEST_F(DesktopEntryTest, LinksBackUpTheTreeAreFollowedOnce) {
    // Seven links to the folder itself and one to its parent, beside a subfolder reached twice:
    // each folder is read once, so the walk ends at once and every file keeps the id of the first
    // way to it.
    tree->App(tree->System(), "a.desktop", "Name=Alpha\nExec=alpha\n");
    tree->App(tree->System(), "kde/b.desktop", "Name=Beta\nExec=beta\n");
    const fs::path apps = tree->System() / "applications";
    // A relative link target is resolved from the folder that holds the link, so "." leads back to
    // applications itself. If links were followed without a record of the folders already read,
    // each level would offer seven ways further down.
    for (int i = 0; i < 7; ++i) fs::create_directory_symlink(".", apps / ("loop" + std::to_string(i)));
    fs::create_directory_symlink("..", apps / "up");
    fs::create_directory_symlink("kde", apps / "zkde");

    std::vector<std::string> ids;
    for (const DesktopEntry& e : ovl::InstalledPrograms(tree->Environment())) ids.push_back(e.Id);
    // The file below kde can also be reached through zkde, yet no zkde-b.desktop appears beside
    // kde-b.desktop.
    EXPECT_EQ(ids, (std::vector<std::string>{"a.desktop", "kde-b.desktop"}));
}

TEST_F(DesktopEntryTest, EnvironmentFromTheHost) {
    setenv("HOME", "/home/ann", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    // LC_ALL outranks the other locale variables, so a value left over from the host would hide
    // the LC_MESSAGES set next.
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    DesktopEnvironment env = DesktopEnvironment::FromHost();
    EXPECT_EQ(env.DataHome, "/home/ann/.local/share");
    EXPECT_EQ(env.ConfigHome, "/home/ann/.config");
    // With the XDG variables unset, the standard folders take their place: those of the user below
    // HOME, and the two shared ones in this order.
    EXPECT_EQ(env.DataDirs, (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    EXPECT_EQ(env.CurrentDesktops, (std::vector<std::string>{"ubuntu", "GNOME"}));
    // LC_MESSAGES wins over LANG, which names another language here.
    EXPECT_EQ(env.Locale, "de_DE.UTF-8");
    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("XDG_DATA_DIRS", "/a:/b/", 1);
    env = DesktopEnvironment::FromHost();
    // The user's folder is put in front of the shared ones, which is what lets the user's file win
    // for an id. The slash at the end of /b/ is kept as it was given.
    EXPECT_EQ(env.AllDataDirs(), (std::vector<std::string>{"/data/home", "/a", "/b/"}));
}

}  // namespace
