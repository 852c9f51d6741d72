#include "platform/dos/dos.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two temporary host directories mapped as C: and F:.
class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = zk_test::TempRoot() + "/zk-dos-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base_ = tmpl;
        c_ = base_ + "/c";
        f_ = base_ + "/f";
        fs::create_directories(c_);
        fs::create_directories(f_);
        // Mapping also puts both drives back at their roots and makes C: current, so no current
        // directory is carried over from an earlier test.
        DosMapDrives("C=" + c_ + ";F=" + f_);
        ClearDosFaults();
    }
    void TearDown() override {
        ClearDosFaults();
        std::error_code ec;
        // Tests take permissions away, and a directory of mode 0 could not be emptied. The base
        // gets its rights back first, then each entry below it; the loop body runs before the
        // iterator descends, so a locked directory is opened just before it is entered.
        fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(base_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }
    // Writes past the DOS layer straight to the host and makes missing parent directories, so the
    // name keeps its exact case and length.
    static void WriteHost(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadHost(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every name a search gives, in order.
    static std::vector<std::string> Names(const std::string& pattern, std::uint8_t mask = AttrAnyFile) {
        std::vector<std::string> out;
        DosSearchRec rec;
        // No DosFindClose is needed here, since a search that runs to its end frees its own slot.
        int rc = DosFindFirst(pattern, mask, rec);
        while (rc == DosOk) {
            out.push_back(rec.Name.Str());
            rc = DosFindNext(rec);
        }
        return out;
    }
    std::string base_, c_, f_;
};

TEST(DosNames, ValidNamesAndWildcards) {
    struct {
        const char* name;
        bool valid;
    } names[] = {
        {"ZK.INF", true},
        {"ZK_PROG.OVR", true},
        {"A", true},
        {"12345678.123", true},
        {"~1.TXT", true},
        {"123456789", false},
        {"A.1234", false},
        {"zk.inf", false},
        {".INF", false},
        {"A.", false},
        {"A.B.C", false},
        {"A B", false},
        {"A+B", false},
        {"", false},
        // Code page 437: capitals and letters without one, not the small ones nor the blank FFh.
        {"CAF\x90", true},
        {"MEN\x9A.TXT", true},
        {"STRA\xE1"
         "E",
         true},
        {"caf\x82", false},
        {"MEN\x81", false},
        {"A\xFF", false},
    };
    for (const auto& n : names) EXPECT_EQ(IsValid83Name(n.name), n.valid) << n.name;

    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "ZK.INF", true},      {"*.*", "README", true},       {"*.*", ".", true},
        {"*.*", "..", true},          {"*", "README", true},         {"*", "ZK.INF", false},
        {"*.EXE", "CHESS.EXE", true}, {"*.EXE", "CHESS.COM", false}, {"*.exe", "CHESS.EXE", true},
        {"*.EXE", "..", false},       {"A?.TXT", "A.TXT", true},     {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false}, {"A?B.TXT", "AB.TXT", false},  {"Z*K.INF", "ZOO.INF", true},
        {"ZK.I*", "ZK.INF", true},    {"ZK.???", "ZK", true},        {"????????.???", "ZK_PROG.OVR", true},
        {"ZK.INF", "ZK.INF", true},   {"ZK.INF", "ZK.IN", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Match83(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosTest, HostNamesGetPlainNamesOrStableAliases) {
    for (const char* n : {"README.TXT", "readme.txt", "Menu.Txt", "longfilename.html", "longfilename.htm2",
                          "LONGFI~1.HTM", ".bashrc", "a.tar.gz", "caf\xc3\xa9.txt", "Program Files"}) {
        WriteHost(c_ + "/" + n, n);
        usleep(15000);  // each made at a later tick of the file system's clock
    }
    fs::create_directory(c_ + "/Program Files.d");
    std::vector<std::string> names = Names("C:\\*.*");
    std::vector<std::string> expected = {"ATAR~1.GZ",    "BASHRC~1",     "CAF\x90.TXT", "LONGFI~1.HTM",
                                         "LONGFI~2.HTM", "LONGFI~3.HTM", "MENU.TXT",    "PROGRA~1",
                                         "PROGRA~1.D",   "README.TXT",   "README~1.TXT"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Names("C:\\*.*"), expected) << "the same listing gives the same aliases";

    // Lookups are case-insensitive and take aliases and host names alike. Names that compete for
    // the same aliases take them in the order they were made.
    struct {
        const char* dos;
        const char* content;
    } opens[] = {
        {"C:\\readme.txt", "README.TXT"},
        {"C:\\README~1.TXT", "readme.txt"},
        {"c:\\menu.txt", "Menu.Txt"},
        {"C:\\LONGFI~1.HTM", "LONGFI~1.HTM"},
        {"C:\\longfi~2.htm", "longfilename.html"},
        {"C:\\LONGFI~3.HTM", "longfilename.htm2"},
        {"C:\\BASHRC~1", ".bashrc"},
        {"C:\\PROGRA~1", "Program Files"},
        {"C:\\Program Files", "Program Files"},
        {"C:\\CAF\x90.TXT", "caf\xc3\xa9.txt"},
        {"C:\\caf\x82.txt", "caf\xc3\xa9.txt"},
    };
    for (const auto& o : opens) {
        std::string data;
        EXPECT_EQ(DosReadWholeFile(o.dos, data), DosOk) << o.dos;
        EXPECT_EQ(data, o.content) << o.dos;
    }
    std::uint8_t attr = 0;
    ASSERT_EQ(DosGetAttr("C:\\BASHRC~1", attr), DosOk);
    EXPECT_EQ(attr, AttrArchive | AttrHidden);
    ASSERT_EQ(DosGetAttr("C:\\PROGRA~1.D", attr), DosOk);
    EXPECT_EQ(attr, AttrDirectory);

    // A name DOS would cut means its cut form; a new file is made under its upper-case 8.3 name.
    WriteHost(c_ + "/LONGFILE.TEX", "cut");
    std::string data;
    EXPECT_EQ(DosReadWholeFile("C:\\LongFileName.TEXT", data), DosOk);
    EXPECT_EQ(data, "cut");
    EXPECT_EQ(DosReplaceFile("C:\\new.txt", "n", 1), DosOk);
    EXPECT_TRUE(fs::exists(c_ + "/NEW.TXT"));
}

// Host names in UTF-8 whose every character code page 437 has go by those characters,
// upper-cased as DOS does (u-umlaut gives U-umlaut, 9Ah); a DOS name typed with them, in either
// case, reaches the same host file, and a file made under one gets the UTF-8 name. Names with
// characters the code page lacks keep aliases.
TEST_F(DosTest, HostNamesInTheCodePagesLettersAreTheirOwnDosNames) {
    fs::create_directory(c_ + "/Men\xc3\xbc");
    WriteHost(c_ + "/Men\xc3\xbc/stra\xc3\x9f"
                   "e.txt",
              "street");
    WriteHost(c_ + "/\xe6\x97\xa5\xe6\x9c\xac.txt", "japan");
    WriteHost(c_ + "/caf\xc3\xa9 au lait.txt", "long");
    EXPECT_EQ(Names("C:\\*.*"), (std::vector<std::string>{"CAF\x90"
                                                          "AU~1.TXT",
                                                          "MEN\x9A", "~1.TXT"}));
    EXPECT_EQ(Names("C:\\MEN\x9A\\*.*"), (std::vector<std::string>{".", "..",
                                                                   "STRA\xE1"
                                                                   "E.TXT"}));
    EXPECT_EQ(Names("C:\\men\x81\\*.txt"), (std::vector<std::string>{"STRA\xE1"
                                                                     "E.TXT"}));
    std::string data;
    EXPECT_EQ(DosReadWholeFile("C:\\men\x81\\stra\xE1"
                               "e.txt",
                               data),
              DosOk);
    EXPECT_EQ(data, "street");
    EXPECT_EQ(DosReadWholeFile("C:\\~1.TXT", data), DosOk);
    EXPECT_EQ(data, "japan");
    ASSERT_EQ(DosReplaceFile("C:\\MEN\x9A\\\x82T\x82.TXT", "summer", 6), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/Men\xc3\xbc/\xc3\x89T\xc3\x89.TXT"), "summer");
    PathString dos;
    ASSERT_TRUE(HostToDosPath(c_ + "/Men\xc3\xbc/stra\xc3\x9f"
                                   "e.txt",
                              dos));
    EXPECT_EQ(dos.Str(),
              "C:\\MEN\x9A\\STRA\xE1"
              "E.TXT");
}

// Listings of directories that have not changed for a while are kept; a change must still show.
TEST_F(DosTest, KeptListingsFollowChangesOfTheDirectory) {
    std::string dir = c_ + "/OLD";
    WriteHost(dir + "/longnameB.txt", "B");
    auto age = [&](long seconds) {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    };
    age(946684800);  // 2000-01-01
    std::string data;
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~1.TXT", data), DosOk);
    EXPECT_EQ(data, "B");
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~1.TXT", data), DosOk);
    EXPECT_EQ(data, "B");

    // A newer name that sorts first never takes the alias an older one has: not in the names
    // kept here, nor in a listing made afresh (as the next program makes it).
    usleep(30000);  // a later tick of the file system's clock, as any later moment would be
    WriteHost(dir + "/longnameA.txt", "AA");
    age(946684900);
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~1.TXT", data), DosOk);
    EXPECT_EQ(data, "B");
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~2.TXT", data), DosOk);
    EXPECT_EQ(data, "AA");
    PathString dos;
    ASSERT_TRUE(HostToDosPath(dir + "/longnameA.txt", dos));
    EXPECT_EQ(dos, "C:\\OLD\\LONGNA~2.TXT");
    DosSearchRec rec;
    ASSERT_EQ(DosFindFirst("C:\\OLD\\LONGNA~2.TXT", AttrAnyFile, rec), DosOk);
    EXPECT_EQ(rec.Size, 2);
    DosFindClose(rec);

    // An alias stays its file's when another that competed for it goes: the freed one names
    // nothing until a new name takes it.
    fs::remove(dir + "/longnameB.txt");
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~2.TXT", data), DosOk);
    EXPECT_EQ(data, "AA");
    EXPECT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~1.TXT", data), DosFileNotFound);
    WriteHost(dir + "/longnameC.txt", "CCC");
    ASSERT_EQ(DosReadWholeFile("C:\\OLD\\LONGNA~1.TXT", data), DosOk);
    EXPECT_EQ(data, "CCC");
}

// Each alias of a directory and what the file it names holds.
std::map<std::string, std::string> AliasContents(const std::string& dosDir) {
    std::map<std::string, std::string> out;
    DosSearchRec rec;
    for (int rc = DosFindFirst(dosDir + "\\*.*", AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec)) {
        if (rec.Attr & AttrDirectory) continue;  // "." and ".."
        std::string data;
        EXPECT_EQ(DosReadWholeFile(dosDir + "\\" + rec.Name.Str(), data), DosOk) << rec.Name.Str();
        out[rec.Name.Str()] = data;
    }
    return out;
}

TEST_F(DosTest, AnAliasNamesItsFileForAsLongAsTheFileExists) {
    // Files and links alike, in a folder that can be written and in one that cannot, and in a
    // folder reached only through a drive of the whole host: the aliases are kept in the user's
    // state folder, never in the folder itself. Without a state folder they are made from the
    // names alone, and stay just as well.
    DosMapDrives("C=" + c_ + ";F=" + f_ + ";R=/");
    const std::string state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    struct Case {
        const char* what;
        bool links, readOnly, wholeHost, noState;
    };
    int n = 0;
    for (const Case c : {Case{"files", false, false, false, false}, Case{"links", true, false, false, false},
                         Case{"a read-only folder", false, true, false, false},
                         Case{"the whole host's drive", false, false, true, false},
                         Case{"no state folder", false, false, false, true}}) {
        SCOPED_TRACE(c.what);
        const std::string dir = "D" + std::to_string(++n), host = (c.wholeHost ? base_ : c_) + "/" + dir;
        fs::create_directories(host);
        fs::create_directories(c_ + "/TARGETS");
        for (const char* name : {"longname1.txt", "longname2.txt", "longname3.txt"}) {
            if (c.links) {
                WriteHost(c_ + "/TARGETS/" + dir + name, name);
                fs::create_symlink(c_ + "/TARGETS/" + dir + name, host + "/" + name);
            } else {
                WriteHost(host + "/" + name, name);
            }
            usleep(15000);  // each made at a later tick of the file system's clock
        }
        PathString dos;
        ASSERT_TRUE(HostToDosPath(host, dos));
        if (c.readOnly) fs::permissions(host, fs::perms::owner_read | fs::perms::owner_exec);
        if (c.noState) setenv("XDG_STATE_HOME", (c_ + "/TARGETS/D1longname1.txt/none").c_str(), 1);  // under a file
        const std::map<std::string, std::string> before = AliasContents(dos.Str());
        ASSERT_EQ(before.size(), 3u);
        if (!c.noState) {
            // The numbers a directory where nothing has gone gets: in the order the names were made.
            EXPECT_EQ(before, (std::map<std::string, std::string>{{"LONGNA~1.TXT", "longname1.txt"},
                                                                  {"LONGNA~2.TXT", "longname2.txt"},
                                                                  {"LONGNA~3.TXT", "longname3.txt"}}));
        }
        for (const auto& [alias, content] : before) EXPECT_NE(alias.find('~'), std::string::npos) << alias;
        fs::permissions(host, fs::perms::owner_all);
        fs::remove(host + "/longname1.txt");
        if (c.readOnly) fs::permissions(host, fs::perms::owner_read | fs::perms::owner_exec);
        std::map<std::string, std::string> after = AliasContents(dos.Str());
        std::map<std::string, std::string> expected = before;
        for (auto it = expected.begin(); it != expected.end();)
            it = it->second == "longname1.txt" ? expected.erase(it) : std::next(it);
        EXPECT_EQ(after, expected) << "the others keep their aliases";
        fs::permissions(host, fs::perms::owner_all);
        if (c.noState) setenv("XDG_STATE_HOME", state.c_str(), 1);
        std::set<std::string> inFolder;
        for (const auto& e : fs::directory_iterator(host)) inFolder.insert(e.path().filename().string());
        EXPECT_EQ(inFolder, (std::set<std::string>{"longname2.txt", "longname3.txt"}))
            << "nothing was written into the folder";
    }
}

TEST_F(DosTest, KeptAliasesHoldAcrossProgramsAndAreGivenAnewOnlyWhenTheirNameHasGone) {
    // Each listing through a path of its own reads the folder afresh, as the next program does.
    int listings = 0;
    auto list = [&] {
        const std::string path = "AGAIN" + std::to_string(++listings);
        fs::create_directory_symlink(c_ + "/KEPT", c_ + "/" + path);
        return AliasContents("C:\\" + path);
    };
    const std::string host = c_ + "/KEPT";
    for (const char* name : {"longname1.txt", "longname2.txt"}) {
        WriteHost(host + "/" + name, name);
        usleep(15000);
    }
    EXPECT_EQ(list(), (std::map<std::string, std::string>{{"LONGNA~1.TXT", "longname1.txt"},
                                                          {"LONGNA~2.TXT", "longname2.txt"}}));
    // The first goes, a newer one comes, and a second name of the second file (a hard link, as
    // old as its file) with it: the freed number goes to the new names, oldest first, and the old
    // alias stays.
    fs::remove(host + "/longname1.txt");
    usleep(15000);
    WriteHost(host + "/longname3.txt", "longname3.txt");
    fs::create_hard_link(host + "/longname2.txt", host + "/longname4.txt");
    const std::map<std::string, std::string> now = list();
    EXPECT_EQ(now, (std::map<std::string, std::string>{{"LONGNA~1.TXT", "longname2.txt"},
                                                       {"LONGNA~2.TXT", "longname2.txt"},
                                                       {"LONGNA~3.TXT", "longname3.txt"}}));
    EXPECT_EQ(list(), now);
    // The tables name the files of the folders listed: only their user may read them.
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(fs::status(std::string(state) + "/iconara/aliases").permissions() & fs::perms::all, fs::perms::owner_all);
    // A file saved by writing a new one and renaming it over the old (as editors save) is the
    // same name: it keeps its alias.
    WriteHost(host + "/.save", "longname2.txt");
    fs::rename(host + "/.save", host + "/longname2.txt");
    EXPECT_EQ(list(), now);
    // Made again after it was removed while the program runs, it is again theirs alone.
    fs::remove_all(std::string(state) + "/iconara/aliases");
    WriteHost(c_ + "/ANEW/longname1.txt", "longname1.txt");
    EXPECT_EQ(AliasContents("C:\\ANEW"), (std::map<std::string, std::string>{{"LONGNA~1.TXT", "longname1.txt"}}));
    EXPECT_EQ(fs::status(std::string(state) + "/iconara/aliases").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DosTest, AnAliasTableIsTakenRecordByRecordAndOddRecordsDoNoHarm) {
    // A table as another program (or a damaged disk) may have left it: a name given twice, one
    // alias given to two names, the record of an entry that is there but no listing shows (a
    // pipe), of a name that has gone, of an alias that is not one of its name, of no alias at all.
    const std::string host = c_ + "/ODD";
    for (const char* name :
         {"longname1.txt", "LONGNA~3.TXT", "longname2.txt", "longname3.txt", "README.TXT", "readme.txt"}) {
        WriteHost(host + "/" + name, name);
        usleep(15000);  // made in this order
    }
    ASSERT_EQ(mkfifo((host + "/longname9.txt").c_str(), 0666), 0);
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    char file[64];
    std::snprintf(file, sizeof file, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const std::string table = std::string(state) + "/iconara/aliases" + file;
    fs::create_directories(fs::path(table).parent_path());
    auto records = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        std::string text;
        for (const auto& [alias, name] : list) text += std::string(alias) + '\0' + name + '\0';
        return text;
    };
    WriteHost(table, records({{"LONGNA~5.TXT", "longname1.txt"},
                              {"LONGNA~2.TXT", "longname1.txt"},  // the later record counts
                              {"LONGNA~2.TXT", "longname2.txt"},  // taken: longname1.txt comes first
                              {"LONGNA~1.TXT", "longname9.txt"},  // the pipe keeps it
                              {"LONGNA~4.TXT", "gone.txt"},       // free again
                              {"BOGUS~1.TXT", "longname3.txt"},   // no alias of its name
                              {"no alias", "longname3.txt"},      // not read at all
                              {"README~7.TXT", "readme.txt"}}));
    const std::map<std::string, std::string> expected = {
        {"LONGNA~2.TXT", "longname1.txt"}, {"LONGNA~3.TXT", "LONGNA~3.TXT"}, {"LONGNA~4.TXT", "longname2.txt"},
        {"LONGNA~5.TXT", "longname3.txt"}, {"README.TXT", "README.TXT"},     {"README~7.TXT", "readme.txt"}};
    EXPECT_EQ(AliasContents("C:\\ODD"), expected);
    // The table now holds what was given and what is still there, by name, and nothing else.
    const std::string kept = records({{"LONGNA~2.TXT", "longname1.txt"},
                                      {"LONGNA~4.TXT", "longname2.txt"},
                                      {"LONGNA~5.TXT", "longname3.txt"},
                                      {"LONGNA~1.TXT", "longname9.txt"},
                                      {"README~7.TXT", "readme.txt"}});
    EXPECT_EQ(ReadHost(table), kept);
    // Read afresh (another path to the folder, as the next program reads it), the same aliases,
    // and the table is left as it is.
    fs::create_directory_symlink(host, c_ + "/AGAIN");
    EXPECT_EQ(AliasContents("C:\\AGAIN"), expected);
    EXPECT_EQ(ReadHost(table), kept);
}

// One of the programs of the next test: in the folder it is given, makes 40 files of its own
// with long names, one at a time, listing the folder after each and noting every alias it sees.
TEST(DISABLED_AliasHelper, MakeAndList) {
    const char* dir = std::getenv("ALIAS_HELPER_DIR");
    const char* tag = std::getenv("ALIAS_HELPER_TAG");
    const char* state = std::getenv("ALIAS_HELPER_STATE");
    ASSERT_TRUE(dir && tag && state);
    setenv("XDG_STATE_HOME", state, 1);
    DosMapDrives(std::string("C=") + dir);
    std::ofstream seen(std::string(dir) + "/../seen-" + tag);
    for (int i = 0; i < 40; ++i) {
        std::ofstream(std::string(dir) + "/longname-" + tag + "-" + std::to_string(i) + ".txt") << tag << i;
        DosSearchRec rec;
        for (int rc = DosFindFirst("C:\\*.*", AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec)) {
            std::string host;
            if (DosToHostPath("C:\\" + rec.Name.Str(), host) == DosOk)
                seen << rec.Name.Str() << ' ' << fs::path(host).filename().string() << '\n';
        }
    }
}

TEST_F(DosTest, TwoProgramsGivingAliasesInOneFolderAtOnceAgree) {
    // Two programs at once, each adding its own files: every alias either of them ever saw names
    // one file, and every file has one alias.
    const std::string dir = base_ + "/shared", state = base_ + "/state";
    fs::create_directories(dir);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<pid_t> children;
    for (const char* tag : {"a", "b"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("ALIAS_HELPER_DIR", dir.c_str(), 1);
            setenv("ALIAS_HELPER_TAG", tag, 1);
            setenv("ALIAS_HELPER_STATE", state.c_str(), 1);
            execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
                  "--gtest_filter=DISABLED_AliasHelper.*", static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::map<std::string, std::set<std::string>> filesOf, aliasesOf;
    for (const char* tag : {"a", "b"}) {
        std::ifstream seen(base_ + "/seen-" + tag);
        for (std::string alias, file; seen >> alias >> file;) {
            filesOf[alias].insert(file);
            aliasesOf[file].insert(alias);
        }
    }
    EXPECT_EQ(aliasesOf.size(), 80u);
    for (const auto& [alias, files] : filesOf)
        EXPECT_EQ(files.size(), 1u) << alias << " named " << *files.begin() << " and " << *files.rbegin();
    for (const auto& [file, aliases] : aliasesOf)
        EXPECT_EQ(aliases.size(), 1u) << file << " was " << *aliases.begin() << " and " << *aliases.rbegin();
}

TEST_F(DosTest, EachDriveKeepsItsCurrentDirectory) {
    fs::create_directories(c_ + "/ZK/SUB");
    fs::create_directories(f_ + "/Tools");
    WriteHost(f_ + "/Tools/X.TXT", "fx");
    WriteHost(c_ + "/ZK/X.TXT", "cx");

    EXPECT_EQ(DosGetDrive(), 'C');
    // Without a drive letter the path applies to the current drive, so this sets the directory of
    // C: before the next call moves to F:.
    EXPECT_EQ(DosChDir("\\zk"), DosOk);
    EXPECT_EQ(DosChDir("F:\\TOOLS"), DosOk);
    EXPECT_EQ(DosGetDrive(), 'F') << "a path with a drive letter makes that drive current";
    PathString cur;
    ASSERT_EQ(DosGetCurDir(0, cur), DosOk);
    EXPECT_EQ(cur, "F:\\TOOLS");
    // The drive can be given as 0 for the current one, as a letter, or as a number counted from A,
    // so 'C' and 3 name the same drive.
    ASSERT_EQ(DosGetCurDir('C', cur), DosOk);
    EXPECT_EQ(cur, "C:\\ZK");
    ASSERT_EQ(DosGetCurDir(3, cur), DosOk);
    EXPECT_EQ(cur, "C:\\ZK");

    std::string data;
    EXPECT_EQ(DosReadWholeFile("X.TXT", data), DosOk);
    EXPECT_EQ(data, "fx");
    // C:X.TXT has no backslash after the colon, so it is looked up in the directory that C:
    // remembers, here \ZK, while F: is current.
    EXPECT_EQ(DosReadWholeFile("C:X.TXT", data), DosOk);
    EXPECT_EQ(data, "cx");

    EXPECT_EQ(DosChDir("C:"), DosOk);
    EXPECT_EQ(DosGetDrive(), 'C');
    ASSERT_EQ(DosGetCurDir(0, cur), DosOk);
    EXPECT_EQ(cur, "C:\\ZK") << "a bare drive keeps its directory";
    EXPECT_EQ(DosChDir("SUB"), DosOk);
    EXPECT_EQ(DosChDir(".."), DosOk);
    ASSERT_EQ(DosGetCurDir(0, cur), DosOk);
    EXPECT_EQ(cur, "C:\\ZK");
    EXPECT_EQ(DosChDir("X.TXT"), DosPathNotFound) << "a file is no directory";
    EXPECT_EQ(DosChDir("G:\\"), DosInvalidDrive);
    EXPECT_EQ(DosSetDrive('G'), DosInvalidDrive);
    EXPECT_EQ(DosGetDrive(), 'C');

    PathString full;
    // From C:\ZK the path goes down to SUB, back up to ZK, up again to the root, and then into
    // ZK\X.TXT. The result is in upper case.
    ASSERT_EQ(DosFullPath("sub\\..\\..\\zk\\x.txt", full), DosOk);
    EXPECT_EQ(full, "C:\\ZK\\X.TXT");
    // NEW.DAT need not exist, and F: need not be current: its remembered directory TOOLS is put in
    // front.
    ASSERT_EQ(DosFullPath("F:new.dat", full), DosOk);
    EXPECT_EQ(full, "F:\\TOOLS\\NEW.DAT");
    // Nothing lies above a root: ".." there stays at the root, for paths and for files made.
    ASSERT_EQ(DosFullPath("\\..", full), DosOk);
    EXPECT_EQ(full, "C:\\");
    ASSERT_EQ(DosFullPath("C:\\..\\..\\X.TXT", full), DosOk);
    EXPECT_EQ(full, "C:\\X.TXT");
    ASSERT_EQ(DosReplaceFile("C:\\..\\..\\X.TXT", "x", 1), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/X.TXT"), "x");
    std::string host;
    // The first step up stays at the root, TOOLS is entered and left, and the last step up stays
    // at the root again, so the host path is that of the drive itself.
    ASSERT_EQ(DosToHostPath("F:\\..\\TOOLS\\..\\..", host), DosOk);
    EXPECT_EQ(host, f_);

    // Re-mapping resets every drive to its root.
    DosMapDrives("C=" + c_ + ";F=" + f_);
    ASSERT_EQ(DosGetCurDir('F', cur), DosOk);
    EXPECT_EQ(cur, "F:\\");
    EXPECT_FALSE(DosDriveMapped('A'));
    EXPECT_EQ(DosFloppyCount(), 0);
    // A: and B: are counted by letter, so two floppies are reported although both letters lead to
    // the same host directory.
    DosMapDrives("A=" + f_ + ";B=" + f_ + ";F=" + f_);
    EXPECT_EQ(DosFloppyCount(), 2);
    EXPECT_EQ(DosGetDrive(), 'A') << "without C: the first mapped drive is current";
}

TEST_F(DosTest, FindFirstNextOrderAttributesAndMasks) {
    fs::create_directories(c_ + "/ZK/SUB");
    WriteHost(c_ + "/ZK/B.EXE", "bb");
    WriteHost(c_ + "/ZK/a.exe", "a");
    WriteHost(c_ + "/ZK/ZK.INF", "12345");
    WriteHost(c_ + "/ZK/README", "r");
    WriteHost(c_ + "/ZK/.hidden", "h");
    WriteHost(c_ + "/ZK/RO.TXT", "ro");
    chmod((c_ + "/ZK/RO.TXT").c_str(), 0444);
    WriteHost(c_ + "/TOP.EXE", "t");

    EXPECT_EQ(Names("C:\\ZK\\*.*"),
              (std::vector<std::string>{".", "..", "A.EXE", "B.EXE", "HIDDEN~1", "README", "RO.TXT", "SUB", "ZK.INF"}));
    EXPECT_EQ(Names("C:\\ZK\\*.*", 0), (std::vector<std::string>{"A.EXE", "B.EXE", "README", "RO.TXT", "ZK.INF"}))
        << "normal files always; directories and hidden entries only when asked";
    EXPECT_EQ(Names("C:\\ZK\\*.*", AttrDirectory),
              (std::vector<std::string>{".", "..", "A.EXE", "B.EXE", "README", "RO.TXT", "SUB", "ZK.INF"}));
    EXPECT_EQ(Names("C:\\ZK\\*.EXE"), (std::vector<std::string>{"A.EXE", "B.EXE"}));
    EXPECT_EQ(Names("C:\\ZK\\*"), (std::vector<std::string>{".", "..", "HIDDEN~1", "README", "SUB"}));
    EXPECT_EQ(Names("C:\\*.*"), (std::vector<std::string>{"TOP.EXE", "ZK"})) << "no . and .. in a root";
    DosChDir("C:\\ZK");
    EXPECT_EQ(Names("?.EXE"), (std::vector<std::string>{"A.EXE", "B.EXE"}));

    DosSearchRec rec;
    ASSERT_EQ(DosFindFirst("C:\\ZK\\ZK.INF", AttrAnyFile, rec), DosOk);
    EXPECT_EQ(rec.Attr, AttrArchive);
    EXPECT_EQ(rec.Size, 5);
    EXPECT_GE(rec.Time >> 16 >> 9, 40u) << "a date after 2020";
    EXPECT_EQ(DosFindNext(rec), DosNoMoreFiles);
    ASSERT_EQ(DosFindFirst("C:\\ZK\\SUB", AttrAnyFile, rec), DosOk);
    EXPECT_EQ(rec.Attr, AttrDirectory);
    DosFindClose(rec);
    if (geteuid() != 0) {
        ASSERT_EQ(DosFindFirst("C:\\ZK\\RO.TXT", AttrAnyFile, rec), DosOk);
        EXPECT_EQ(rec.Attr, AttrArchive | AttrReadOnly);
        DosFindClose(rec);
    }

    EXPECT_EQ(DosFindFirst("C:\\ZK\\*.XYZ", AttrAnyFile, rec), DosNoMoreFiles);
    EXPECT_EQ(DosFindFirst("C:\\NONE\\*.*", AttrAnyFile, rec), DosPathNotFound);
    EXPECT_EQ(DosFindFirst("Q:\\*.*", AttrAnyFile, rec), DosInvalidDrive);

    // Searches run side by side; each frees its slot at its end.
    int before = DosOpenSearchCount();
    DosSearchRec outer, inner;
    ASSERT_EQ(DosFindFirst("C:\\ZK\\*.EXE", AttrAnyFile, outer), DosOk);
    ASSERT_EQ(DosFindFirst("C:\\*.*", AttrAnyFile, inner), DosOk);
    EXPECT_EQ(inner.Name, "TOP.EXE");
    EXPECT_EQ(outer.Name, "A.EXE");
    EXPECT_EQ(DosFindNext(outer), DosOk);
    EXPECT_EQ(outer.Name, "B.EXE");
    EXPECT_EQ(DosFindNext(inner), DosOk);
    EXPECT_EQ(inner.Name, "ZK");
    EXPECT_EQ(DosOpenSearchCount(), before + 2);
    EXPECT_EQ(DosFindNext(inner), DosNoMoreFiles);
    EXPECT_EQ(DosFindNext(outer), DosNoMoreFiles);
    EXPECT_EQ(DosOpenSearchCount(), before);
}

TEST_F(DosTest, FilesReadWriteSeekTruncate) {
    DosHandle h = -1;
    ASSERT_EQ(DosCreate("C:\\DATA.BIN", h), DosOk);
    EXPECT_EQ(DosWrite(h, "hello world", 11), DosOk);
    std::int64_t pos = 0, size = 0;
    EXPECT_EQ(DosTell(h, pos), DosOk);
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(DosSeek(h, 5), DosOk);
    // The file is cut at the current position, not at a length passed in: after the seek to 5, the
    // 11 bytes shrink to "hello".
    EXPECT_EQ(DosTruncate(h), DosOk);
    EXPECT_EQ(DosFileSize(h, size), DosOk);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(DosSeek(h, 1), DosOk);
    char buf[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(DosRead(h, buf, sizeof buf, got), DosOk);
    EXPECT_EQ(std::string(buf, got), "ello") << "a read at the end gives fewer bytes";
    // The stamp is packed as date over time: 1994 is stored as 14 years after 1980, then month 3
    // and day 7, then 10:30 with seconds in units of two, so the 4 means 8 seconds. An odd second
    // could not come back unchanged.
    EXPECT_EQ(DosSetFileTime(h, (uint32_t(1994 - 1980) << 9 | 3 << 5 | 7) << 16 | (10 << 11 | 30 << 5 | 4)), DosOk);
    std::uint32_t stamp = 0;
    EXPECT_EQ(DosGetFileTime(h, stamp), DosOk);
    EXPECT_EQ(stamp, (uint32_t(1994 - 1980) << 9 | 3 << 5 | 7) << 16 | (10 << 11 | 30 << 5 | 4));
    EXPECT_EQ(DosClose(h), DosOk);
    // A closed handle is refused by later calls instead of reaching some other open file.
    EXPECT_EQ(DosClose(h), DosInvalidHandle);
    EXPECT_EQ(DosRead(h, buf, 1, got), DosInvalidHandle);

    DosSearchRec rec;
    // The stamp must outlast the close: the search reads it from the file itself, after earlier
    // writes that would otherwise have left the present time.
    ASSERT_EQ(DosFindFirst("C:\\DATA.BIN", AttrAnyFile, rec), DosOk);
    EXPECT_EQ(rec.Time, (uint32_t(1994 - 1980) << 9 | 3 << 5 | 7) << 16 | (10 << 11 | 30 << 5 | 4));

    ASSERT_EQ(DosOpen("C:\\DATA.BIN", DosOpenMode::Read, h), DosOk);
    EXPECT_EQ(DosWrite(h, "x", 1), DosAccessDenied) << "a file opened for reading takes no writes";
    DosClose(h);
    EXPECT_TRUE(DosFileExists("c:\\data.bin"));
    EXPECT_FALSE(DosFileExists("C:\\"));

    std::int64_t free = 0;
    EXPECT_EQ(DosDiskFree('C', free), DosOk);
    EXPECT_GT(free, 0);
    EXPECT_EQ(DosDiskFree('Q', free), DosInvalidDrive);
    DosFaults faults;
    faults.DiskFullAfterBytes = 100;
    SetDosFaults(faults);
    // The 60 bytes are taken from the budget of 100 that the fault allows, so 40 are left. Drive 0
    // below is the current one, C:.
    ASSERT_EQ(DosReplaceFile("C:\\FILL.BIN", std::string(60, 'f').data(), 60), DosOk);
    EXPECT_EQ(DosDiskFree(0, free), DosOk);
    EXPECT_EQ(free, 40) << "a disk that fills up reports what is left";
}

TEST_F(DosTest, ResultCodes) {
    fs::create_directories(c_ + "/ZK");
    fs::create_directories(c_ + "/DIR.X");
    WriteHost(c_ + "/ZK/A.TXT", "a");
    WriteHost(c_ + "/ZK/B.TXT", "b");
    std::string longPath = "C:\\ZK\\" + std::string(70, 'A') + "\\A.TXT";
    ASSERT_GT(longPath.size(), 79u);
    // The host directory exists under the long name too: a cut path must still not reach it.
    fs::create_directories(c_ + "/ZK/" + std::string(70, 'A'));
    fs::create_symlink(c_ + "/NOWHERE", c_ + "/ZK/LINK.TXT");

    DosHandle h;
    struct {
        const char* what;
        int rc;
        int expected;
    } cases[] = {
        {"missing file", DosOpen("C:\\ZK\\NONE.TXT", DosOpenMode::Read, h), DosFileNotFound},
        {"missing path", DosOpen("C:\\NONE\\A.TXT", DosOpenMode::Read, h), DosPathNotFound},
        {"file as directory", DosOpen("C:\\ZK\\A.TXT\\B", DosOpenMode::Read, h), DosPathNotFound},
        {"invalid drive", DosOpen("Q:\\A.TXT", DosOpenMode::Read, h), DosInvalidDrive},
        {"directory as file", DosOpen("C:\\ZK", DosOpenMode::Read, h), DosAccessDenied},
        {"create over directory", DosCreate("C:\\DIR.X", h), DosAccessDenied},
        {"create in missing dir", DosCreate("C:\\NONE\\A.TXT", h), DosPathNotFound},
        {"wildcard in name", DosCreate("C:\\ZK\\*.TXT", h), DosPathNotFound},
        {"path over 79", DosOpen(longPath, DosOpenMode::Read, h), DosPathNotFound},
        {"create over 79", DosCreate(longPath, h), DosPathNotFound},
        {"create new over a file", DosCreateNew("C:\\ZK\\B.TXT", h), DosFileAlreadyExists},
        {"create new over a directory", DosCreateNew("C:\\DIR.X", h), DosFileAlreadyExists},
        {"create new over a broken link", DosCreateNew("C:\\ZK\\LINK.TXT", h), DosFileAlreadyExists},
        {"create new in missing dir", DosCreateNew("C:\\NONE\\A.TXT", h), DosPathNotFound},
        {"rename across drives", DosRename("C:\\ZK\\A.TXT", "F:\\A.TXT"), DosNotSameDevice},
        {"rename over a file", DosRename("C:\\ZK\\A.TXT", "C:\\ZK\\B.TXT"), DosAccessDenied},
        {"rename missing", DosRename("C:\\ZK\\NONE.TXT", "C:\\ZK\\C.TXT"), DosFileNotFound},
        {"delete missing", DosDelete("C:\\ZK\\NONE.TXT"), DosFileNotFound},
        {"delete directory", DosDelete("C:\\ZK"), DosAccessDenied},
        {"mkdir existing", DosMkDir("C:\\ZK"), DosAccessDenied},
        {"mkdir missing parent", DosMkDir("C:\\NONE\\SUB"), DosPathNotFound},
        {"rmdir not empty", DosRmDir("C:\\ZK"), DosAccessDenied},
        {"rmdir missing", DosRmDir("C:\\NONE"), DosPathNotFound},
        {"chdir missing", DosChDir("C:\\NONE"), DosPathNotFound},
        {"chdir over 79", DosChDir(longPath.substr(0, longPath.size() - 6) + "\\" + std::string(9, 'B')),
         DosPathNotFound},
        {"bad handle", DosClose(1234), DosInvalidHandle},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
    EXPECT_EQ(ReadHost(c_ + "/ZK/B.TXT"), "b") << "a create new leaves the file there as it was";
    ASSERT_EQ(DosCreateNew("C:\\ZK\\NEW.TXT", h), DosOk);
    EXPECT_EQ(DosWrite(h, "n", 1), DosOk);
    EXPECT_EQ(DosClose(h), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/ZK/NEW.TXT"), "n");
    EXPECT_EQ(DosCreateNew("C:\\ZK\\new.txt", h), DosFileAlreadyExists) << "names match without regard to case";

    EXPECT_EQ(DosRename("C:\\ZK\\A.TXT", "C:\\ZK\\C.TXT"), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/ZK/C.TXT"), "a");
    EXPECT_EQ(DosMkDir("C:\\ZK\\NEW"), DosOk);
    EXPECT_TRUE(fs::is_directory(c_ + "/ZK/NEW"));
    EXPECT_EQ(DosChDir("C:\\ZK\\NEW"), DosOk);
    EXPECT_EQ(DosRmDir("C:\\ZK\\NEW"), DosAccessDenied) << "the current directory stays";
    EXPECT_EQ(DosChDir("C:\\"), DosOk);
    EXPECT_EQ(DosRmDir("C:\\ZK\\NEW"), DosOk);
    EXPECT_EQ(DosDelete("C:\\ZK\\C.TXT"), DosOk);
    EXPECT_FALSE(fs::exists(c_ + "/ZK/C.TXT"));

    // A pipe is never opened (it would block).
    ASSERT_EQ(mkfifo((c_ + "/ZK/PIPE").c_str(), 0666), 0);
    EXPECT_EQ(DosOpen("C:\\ZK\\PIPE", DosOpenMode::Read, h), DosFileNotFound);
}

TEST_F(DosTest, AccessDeniedFromPermissionsAndFaults) {
    fs::create_directories(c_ + "/LOCKED");
    WriteHost(c_ + "/LOCKED/A.TXT", "a");
    WriteHost(c_ + "/B.TXT", "b");
    DosHandle h;
    if (geteuid() == 0) {
        GTEST_LOG_(INFO) << "running as root: permissions deny nothing, only the injected faults are checked";
    } else {
        WriteHost(c_ + "/NOREAD.TXT", "n");
        chmod((c_ + "/NOREAD.TXT").c_str(), 0);
        EXPECT_EQ(DosOpen("C:\\NOREAD.TXT", DosOpenMode::Read, h), DosAccessDenied);
        // With mode 0 on the directory nothing below it can be looked up, so even a readable file
        // inside is denied, not reported as missing.
        chmod((c_ + "/LOCKED").c_str(), 0);
        DosSearchRec rec;
        EXPECT_EQ(DosOpen("C:\\LOCKED\\A.TXT", DosOpenMode::Read, h), DosAccessDenied);
        EXPECT_EQ(DosCreate("C:\\LOCKED\\NEW.TXT", h), DosAccessDenied);
        EXPECT_EQ(DosFindFirst("C:\\LOCKED\\*.*", AttrAnyFile, rec), DosAccessDenied);
        EXPECT_EQ(DosChDir("C:\\LOCKED"), DosOk) << "a directory is entered without reading it";
        DosChDir("C:\\");
        // The rights come back at once, so that later steps and the cleanup can enter the
        // directory.
        chmod((c_ + "/LOCKED").c_str(), 0755);
        chmod((c_ + "/B.TXT").c_str(), 0444);
        EXPECT_EQ(DosOpen("C:\\B.TXT", DosOpenMode::ReadWrite, h), DosAccessDenied);
        // On the host, deleting needs write permission on the directory alone, which is given
        // here. The denial therefore shows that the file's own write bit is respected, as DOS does
        // with a read-only file.
        EXPECT_EQ(DosDelete("C:\\B.TXT"), DosAccessDenied);
        // B.TXT is made writable again so that the denials below come from the injected faults and
        // not from its mode.
        chmod((c_ + "/B.TXT").c_str(), 0644);
    }

    DosFaults faults;
    faults.Unreadable = true;
    SetDosFaults(faults);
    std::string data;
    EXPECT_EQ(DosOpen("C:\\B.TXT", DosOpenMode::Read, h), DosAccessDenied);
    EXPECT_EQ(DosReadWholeFile("C:\\B.TXT", data), DosAccessDenied);
    // A file that cannot be read counts as absent here, although the host still has it.
    EXPECT_FALSE(DosFileExists("C:\\B.TXT"));

    // Starts from fresh values, so the Unreadable fault is off and reading can be seen to work
    // while changes are refused.
    faults = DosFaults();
    faults.ReadOnly = true;
    SetDosFaults(faults);
    EXPECT_EQ(DosOpen("C:\\B.TXT", DosOpenMode::Read, h), DosOk);
    DosClose(h);
    EXPECT_EQ(DosOpen("C:\\B.TXT", DosOpenMode::ReadWrite, h), DosAccessDenied);
    EXPECT_EQ(DosCreate("C:\\NEW.TXT", h), DosAccessDenied);
    EXPECT_EQ(DosDelete("C:\\B.TXT"), DosAccessDenied);
    EXPECT_EQ(DosRename("C:\\B.TXT", "C:\\C.TXT"), DosAccessDenied);
    EXPECT_EQ(DosMkDir("C:\\NEWDIR"), DosAccessDenied);
    EXPECT_EQ(DosReplaceFile("C:\\B.TXT", "x", 1), DosAccessDenied);
    // The host is inspected directly, because an error code alone would not prove that nothing was
    // changed.
    EXPECT_EQ(ReadHost(c_ + "/B.TXT"), "b");
    EXPECT_FALSE(fs::exists(c_ + "/NEW.TXT"));
}

TEST_F(DosTest, DiskFullFailsTheCrossingWriteAndKeepsTheOldFile) {
    WriteHost(c_ + "/ZK.INF", "old settings");
    DosFaults faults;
    faults.DiskFullAfterBytes = 10;
    SetDosFaults(faults);

    DosHandle h;
    ASSERT_EQ(DosCreate("C:\\OUT.BIN", h), DosOk);
    EXPECT_EQ(DosWrite(h, "123456", 6), DosOk);
    EXPECT_EQ(DosWrite(h, "789ab", 5), DosWriteError) << "the write that crosses the limit fails";
    EXPECT_EQ(DosWrite(h, "789a", 4), DosOk) << "what still fits is written";
    EXPECT_EQ(DosWrite(h, "b", 1), DosWriteError);
    DosClose(h);
    EXPECT_EQ(ReadHost(c_ + "/OUT.BIN"), "123456789a");

    SetDosFaults(faults);
    std::string big(100, 'n');
    EXPECT_EQ(DosReplaceFile("C:\\ZK.INF", big.data(), big.size()), DosWriteError);
    EXPECT_EQ(ReadHost(c_ + "/ZK.INF"), "old settings");
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(c_)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"OUT.BIN", "ZK.INF"})) << "no temporary file stays";

    ClearDosFaults();
    chmod((c_ + "/ZK.INF").c_str(), 0640);
    EXPECT_EQ(DosReplaceFile("c:\\zk.inf", big.data(), big.size()), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/ZK.INF"), big);
    struct stat st {};
    ASSERT_EQ(stat((c_ + "/ZK.INF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

    std::string data;
    EXPECT_EQ(DosReadWholeFile("C:\\ZK.INF", data, 50), DosInvalidFormat);
    EXPECT_EQ(DosReadWholeFile("C:\\ZK.INF", data, 100), DosOk);
    EXPECT_EQ(data, big);
}

TEST_F(DosTest, SameHostFileAndTheModeOfNewFiles) {
    WriteHost(c_ + "/Real.txt", "r");
    WriteHost(c_ + "/OTHER.TXT", "o");
    ASSERT_EQ(symlink((c_ + "/Real.txt").c_str(), (f_ + "/LINK.TXT").c_str()), 0);
    struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\REAL.TXT", "F:\\LINK.TXT", true},        {"C:\\REAL.TXT", "C:\\real.txt", true},
        {"C:\\REAL.TXT", "C:\\OTHER.TXT", false},      {"C:\\REAL.TXT", "C:\\MISSING.TXT", false},
        {"C:\\MISSING.TXT", "C:\\MISSING.TXT", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DosSameHostFile(c.a, c.b), c.same) << c.a << " " << c.b;

    mode_t old = umask(027);
    EXPECT_EQ(DosNewFileHostMode(), 0640u);
    EXPECT_EQ(umask(old), 027u) << "the mask is left as it was";
}

TEST_F(DosTest, HostAndDosPathsRoundTrip) {
    fs::create_directories(c_ + "/My Documents/zk");
    WriteHost(c_ + "/My Documents/zk/Menu.txt", "m");
    fs::create_directories(f_ + "/tools");

    struct {
        std::string host;
        const char* dos;
    } cases[] = {
        {c_, "C:\\"},
        {c_ + "/My Documents", "C:\\MYDOCU~1"},
        {c_ + "/My Documents/zk/Menu.txt", "C:\\MYDOCU~1\\ZK\\MENU.TXT"},
        {c_ + "/My Documents/zk/NEW.TXT", "C:\\MYDOCU~1\\ZK\\NEW.TXT"},
        {f_ + "/tools", "F:\\TOOLS"},
        {f_ + "/./tools/../tools", "F:\\TOOLS"},
    };
    for (const auto& c : cases) {
        PathString dos;
        ASSERT_TRUE(HostToDosPath(c.host, dos)) << c.host;
        EXPECT_EQ(dos, c.dos) << c.host;
        std::string host;
        ASSERT_EQ(DosToHostPath(c.dos, host), DosOk) << c.dos;
        EXPECT_EQ(fs::path(host).lexically_normal(), fs::path(c.host).lexically_normal()) << c.dos;
    }
    PathString dos;
    EXPECT_FALSE(HostToDosPath("/usr/bin", dos)) << "not on a mapped drive";
    EXPECT_FALSE(HostToDosPath(c_ + "/not yet a long name.txt", dos));
    std::string host;
    EXPECT_EQ(DosToHostPath("C:\\NONE\\X.TXT", host), DosPathNotFound);
    EXPECT_EQ(DosToHostPath("Q:\\X.TXT", host), DosInvalidDrive);

    // A drive inside another drive: the innermost one holds the path.
    DosMapDrives("C=" + base_ + ";F=" + f_);
    ASSERT_TRUE(HostToDosPath(f_ + "/tools", dos));
    EXPECT_EQ(dos, "F:\\TOOLS");
}

TEST_F(DosTest, EnvironmentAsDosValues) {
    fs::create_directories(c_ + "/bin");
    fs::create_directories(f_ + "/Tools");
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldComspec = std::getenv("COMSPEC");
    std::string savedComspec = oldComspec ? oldComspec : "";
    setenv("PATH", (c_ + "/bin:/usr/bin::relative:" + f_ + "/Tools").c_str(), 1);
    unsetenv("COMSPEC");
    setenv("ZK", (c_ + "/bin").c_str(), 1);
    setenv("PROMPT", "$P$G", 1);

    EXPECT_EQ(DosGetEnv("PATH"), "C:\\BIN;F:\\TOOLS");
    EXPECT_EQ(DosGetEnv("COMSPEC"), "C:\\COMMAND.COM");
    EXPECT_EQ(DosGetEnv("ZK"), "C:\\BIN");
    EXPECT_EQ(DosGetEnv("PROMPT"), "$P$G");
    setenv("ZK", "D:\\MENU", 1);
    EXPECT_EQ(DosGetEnv("ZK"), "D:\\MENU") << "a DOS value stays as it is";
    setenv("COMSPEC", "C:\\4DOS.COM", 1);
    EXPECT_EQ(DosGetEnv("comspec"), "C:\\4DOS.COM");
    unsetenv("ZK");
    EXPECT_EQ(DosGetEnv("ZK"), "");

    setenv("PATH", oldPath.c_str(), 1);
    if (oldComspec)
        setenv("COMSPEC", savedComspec.c_str(), 1);
    else
        unsetenv("COMSPEC");
    unsetenv("PROMPT");
}

TEST_F(DosTest, FirstUseStartsInTheHostWorkingDirectory) {
    fs::create_directories(c_ + "/Zk");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    const char* oldDrives = std::getenv("ZK_DRIVES");
    std::string saved = oldDrives ? oldDrives : "";
    setenv("ZK_DRIVES", ("C=" + c_ + ";F=" + f_).c_str(), 1);
    ASSERT_EQ(chdir((c_ + "/Zk").c_str()), 0);
    DosInitFromHost();
    PathString cur;
    EXPECT_EQ(DosGetCurDir(0, cur), DosOk);
    EXPECT_EQ(cur, "C:\\ZK");
    ASSERT_EQ(chdir(f_.c_str()), 0);
    DosInitFromHost();
    EXPECT_EQ(DosGetCurDir(0, cur), DosOk);
    EXPECT_EQ(cur, "F:\\");
    ASSERT_EQ(chdir(old), 0);
    if (oldDrives)
        setenv("ZK_DRIVES", saved.c_str(), 1);
    else
        unsetenv("ZK_DRIVES");
}

}  // namespace

namespace {

// A file made as an extraction makes it: under its host name in the current directory.
int CreateInCurrent(const char* dosDir, const char* name, const std::string& data, bool finish) {
    // The first failing step gives the result. Nothing is left open then, as both early returns
    // come before a handle exists.
    if (int rc = DosChDir(dosDir); rc != DosOk) return rc;
    DosHandle h = -1;
    if (int rc = DosCreateHostName(name, h); rc != DosOk) return rc;
    EXPECT_EQ(DosWrite(h, data.data(), data.size()), DosOk);
    // This is where the file is decided on: the first call puts it in place, the second drops what
    // was written. A discard that worked also returns DosOk, so callers must look at the host to
    // see what happened.
    return finish ? DosCloseOrDiscard(h) : DosDiscard(h);
}

}  // namespace

// A file made under its host name takes its place only complete, never writes through a link,
// and a name that is another file's alias reaches that file.
TEST_F(DosTest, HostNamedFilesTakeTheirPlaceWholeAndNeverThroughALink) {
    auto scratchLeft = [&] {
        for (auto& e : fs::directory_iterator(c_ + "/OUT"))
            if (e.path().filename().string().rfind(".zk-replace-", 0) == 0) return true;
        return false;
    };
    fs::create_directories(c_ + "/OUT");

    // A new file keeps its host name; one that failed is gone again.
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "Mixed Case.txt", "new", true), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/Mixed Case.txt"), "new");
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "failed.txt", "half", false), DosOk);
    EXPECT_FALSE(fs::exists(c_ + "/OUT/failed.txt"));

    // An existing file is replaced only by a whole one: until then it is as it was.
    WriteHost(c_ + "/OUT/whole.txt", "old");
    ASSERT_EQ(DosChDir("C:\\OUT"), DosOk);
    DosHandle h = -1;
    ASSERT_EQ(DosCreateHostName("whole.txt", h), DosOk);
    ASSERT_EQ(DosWrite(h, "new", 3), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/whole.txt"), "old");
    ASSERT_EQ(DosCloseOrDiscard(h), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/whole.txt"), "new");

    // An existing file that failed stays as it was; one that succeeded keeps its name and mode.
    WriteHost(c_ + "/OUT/keep.txt", "old");
    chmod((c_ + "/OUT/keep.txt").c_str(), 0640);
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "KEEP.TXT", "broken", false), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/keep.txt"), "old");
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "KEEP.TXT", "fresh", true), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/keep.txt"), "fresh");
    EXPECT_FALSE(fs::exists(c_ + "/OUT/KEEP.TXT"));
    struct stat st {};
    ASSERT_EQ(stat((c_ + "/OUT/keep.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link in the place of the file is replaced; the file it points to is untouched.
    WriteHost(base_ + "/outside.txt", "secret");
    chmod((base_ + "/outside.txt").c_str(), 0600);
    ASSERT_EQ(symlink((base_ + "/outside.txt").c_str(), (c_ + "/OUT/link.txt").c_str()), 0);
    ASSERT_EQ(CreateInCurrent("C:\\OUT", "link.txt", "entry", true), DosOk);
    EXPECT_EQ(ReadHost(base_ + "/outside.txt"), "secret");
    ASSERT_EQ(stat((base_ + "/outside.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat((c_ + "/OUT/link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadHost(c_ + "/OUT/link.txt"), "entry");

    // The alias of a long name names that file; the alias stays with it.
    WriteHost(c_ + "/OUT/longername.txt", "long");
    ASSERT_EQ(CreateInCurrent("C:\\OUT", "LONGER~1.TXT", "via alias", true), DosOk);
    EXPECT_EQ(ReadHost(c_ + "/OUT/longername.txt"), "via alias");
    EXPECT_FALSE(fs::exists(c_ + "/OUT/LONGER~1.TXT"));
    std::string data;
    ASSERT_EQ(DosReadWholeFile("C:\\OUT\\LONGER~1.TXT", data), DosOk);
    EXPECT_EQ(data, "via alias");

    // Read-only files (no owner write bit, whoever we are) and directories are refused.
    WriteHost(c_ + "/OUT/ro.txt", "ro");
    chmod((c_ + "/OUT/ro.txt").c_str(), 0444);
    fs::create_directories(c_ + "/OUT/sub");
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "RO.TXT", "x", true), DosAccessDenied);
    EXPECT_EQ(CreateInCurrent("C:\\OUT", "Sub", "x", true), DosAccessDenied);
    EXPECT_EQ(ReadHost(c_ + "/OUT/ro.txt"), "ro");
    EXPECT_FALSE(scratchLeft());
}

// One directory reached by two paths (as /bin and /usr/bin): both keep their names up to date
// from the one watch the kernel gives them.
TEST_F(DosTest, ADirectoryUnderTwoPathsStaysCurrentUnderBoth) {
    fs::create_directories(c_ + "/REAL");
    ASSERT_EQ(symlink((c_ + "/REAL").c_str(), (f_ + "/SAME").c_str()), 0);
    // Unlike the fixture's helper of nearly the same name, this one starts its searches with
    // DosFindFirstNames. It too runs them to the end, which frees the slot.
    auto names = [&](const std::string& pattern) {
        std::vector<std::string> out;
        DosSearchRec rec;
        for (int rc = DosFindFirstNames(pattern, AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec))
            out.push_back(rec.Name.Str());
        return out;
    };
    // These first searches also make the directory known under both paths before anything in it
    // changes.
    EXPECT_TRUE(names("C:\\REAL\\*.*").size() == 2u);  // "." and ".."
    EXPECT_TRUE(names("F:\\SAME\\*.*").size() == 2u);
    // In each round the same new file is asked for under both paths, one after the other. If
    // noticing the change for the first path used it up, the second would still show the old
    // count.
    for (int round = 0; round < 3; ++round) {
        WriteHost(c_ + "/REAL/a long name " + std::to_string(round) + ".txt", "x");
        for (const char* pattern : {"C:\\REAL\\*.TXT", "F:\\SAME\\*.TXT"})
            EXPECT_EQ(names(pattern).size(), static_cast<std::size_t>(round + 1)) << pattern;
    }
    fs::remove(c_ + "/REAL/a long name 0.txt");
    // After the removal the paths are asked in the opposite order, so neither depends on being the
    // first to look.
    EXPECT_EQ(names("F:\\SAME\\*.TXT").size(), 2u);
    EXPECT_EQ(names("C:\\REAL\\*.TXT").size(), 2u);
}

// Taken exactly, a name never reaches another file through its alias or another case; a staged
// replacement waits beside the old file until it is placed, and dropping it leaves the old one.
TEST_F(DosTest, ExactHostNamesAndStagedReplacements) {
    fs::create_directories(c_ + "/EX");
    WriteHost(c_ + "/EX/longername.txt", "long");
    WriteHost(c_ + "/EX/readme.txt", "lower");
    WriteHost(c_ + "/EX/old.txt", "old");
    ASSERT_EQ(DosChDir("C:\\EX"), DosOk);
    for (const char* name : {"LONGER~1.TXT", "README.TXT"}) {
        DosHandle h = -1;
        ASSERT_EQ(DosCreateHostName(name, h, HostNameLookup::Exact), DosOk) << name;
        EXPECT_FALSE(DosReplacesFile(h)) << name;
        ASSERT_EQ(DosWrite(h, "x", 1), DosOk);
        ASSERT_EQ(DosCloseOrDiscard(h), DosOk);
        EXPECT_EQ(ReadHost(c_ + "/EX/" + name), "x");
    }
    EXPECT_EQ(ReadHost(c_ + "/EX/longername.txt"), "long");
    EXPECT_EQ(ReadHost(c_ + "/EX/readme.txt"), "lower");

    for (bool place : {false, true}) {
        DosHandle h = -1;
        ASSERT_EQ(DosCreateHostNameIn(c_ + "/EX", "old.txt", h, HostNameLookup::Exact), DosOk);
        EXPECT_TRUE(DosReplacesFile(h));
        ASSERT_EQ(DosWrite(h, "new", 3), DosOk);
        DosStagedFile staged;
        ASSERT_EQ(DosCloseStaged(h, staged), DosOk);
        EXPECT_EQ(ReadHost(c_ + "/EX/old.txt"), "old");  // closed, complete, not yet in place
        if (place)
            EXPECT_EQ(DosPlaceStaged(staged), DosOk);
        else
            DosDropStaged(staged);
        EXPECT_EQ(ReadHost(c_ + "/EX/old.txt"), place ? "new" : "old");
        for (auto& e : fs::directory_iterator(c_ + "/EX"))
            EXPECT_NE(e.path().filename().string().rfind(".zk-", 0), 0u) << e.path();
    }
}

// A listing read for a search alone is looked up and changed afterwards as any other: a name
// that comes or goes after it, a lookup without regard to case and by alias, and the next search.
TEST_F(DosTest, AListingReadForASearchAloneTakesChangesAndLookups) {
    fs::create_directories(c_ + "/LIST");
    WriteHost(c_ + "/LIST/Mixed.Txt", "m");
    WriteHost(c_ + "/LIST/a long name.txt", "l");
    WriteHost(c_ + "/LIST/old.dat", "o");
    auto names = [&] {
        std::vector<std::string> out;
        DosSearchRec rec;
        for (int rc = DosFindFirstNames("C:\\LIST\\*.*", AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec))
            out.push_back(rec.Name.Str());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "ALONGN~1.TXT", "MIXED.TXT", "OLD.DAT"}));
    WriteHost(c_ + "/LIST/new.txt", "n");
    fs::remove(c_ + "/LIST/old.dat");
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "ALONGN~1.TXT", "MIXED.TXT", "NEW.TXT"}));

    fs::create_directories(c_ + "/LOOK");
    WriteHost(c_ + "/LOOK/Mixed.Txt", "m");
    WriteHost(c_ + "/LOOK/a long name.txt", "l");
    ASSERT_EQ(names().size(), 5u);
    DosSearchRec rec;
    ASSERT_EQ(DosFindFirstNames("C:\\LOOK\\*.*", AttrAnyFile, rec), DosOk);
    DosFindClose(rec);
    std::string data;
    ASSERT_EQ(DosReadWholeFile("C:\\LOOK\\MIXED.TXT", data), DosOk);
    EXPECT_EQ(data, "m");
    ASSERT_EQ(DosReadWholeFile("C:\\LOOK\\ALONGN~1.TXT", data), DosOk);
    EXPECT_EQ(data, "l");
    EXPECT_EQ(DosReadWholeFile("C:\\LOOK\\ALONGN~2.TXT", data), DosFileNotFound);
}
