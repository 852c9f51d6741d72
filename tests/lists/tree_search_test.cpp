/*
 * Builds small directory trees under root_ and checks which entries SearchTree and FindFiles
 * report, in what order and with what error code. Both get Record as their callback, which appends
 * one line per reported entry to the shared Calls list. A test then compares that list with the
 * expected one, so the order of the reports matters as much as their content. Calls keeps growing
 * across searches until it is cleared, and some tests use this to check two searches at once.
 */
#include "tests/support/list_fixture.h"

#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Calls;

// The directory comes with its trailing backslash, so B.EXE in DOS is kept as "C:\DOS\|B.EXE". An
// empty directory leaves the bar in front, as in "|ONE.TXT".
void Record(const DosSearchRec& found, std::string_view directory) {
    Calls.push_back(std::string(directory) + "|" + found.Name.Str());
}

}  // namespace

class TreeSearchTest : public ListTest {
protected:
    // Calls is a global and outlives the fixture object, so entries of an earlier test must be
    // dropped here.
    void SetUp() override {
        ListTest::SetUp();
        Calls.clear();
    }
};

TEST_F(TreeSearchTest, WalksInOrderAndKeepsTheOutcomeOfTheLastSearch) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* mask;
        std::uint8_t attributes;
        std::vector<std::string> calls;
        std::uint8_t error;  // the outcome of the walk's last search
    };
    // In the third case the mask gives C:\SUB\*.EXE at the root and C:\DOS\SUB\*.EXE inside DOS.
    // OTHER.EXE lies directly in DOS and is not matched.
    const Case cases[] = {
        {"the matches of a directory come before its subdirectories",
         {"A.EXE", "DOS/B.EXE", "DOS/NOTE.TXT", "DOS/SUB/C.EXE", "ZED/D.EXE"},
         "*.EXE",
         AttrAnyFile,
         {"C:\\|A.EXE", "C:\\DOS\\|B.EXE", "C:\\DOS\\SUB\\|C.EXE", "C:\\ZED\\|D.EXE"},
         0},
        {"without the directory bit no subdirectory is entered",
         {"A.EXE", "DOS/B.EXE"},
         "*.EXE",
         AttrArchive | AttrReadOnly,
         {"C:\\|A.EXE"},
         0},
        {"a mask with a directory is appended to every directory visited",
         {"SUB/TOP.EXE", "DOS/SUB/LOW.EXE", "DOS/OTHER.EXE"},
         "SUB\\*.EXE",
         AttrAnyFile,
         {"C:\\SUB\\|TOP.EXE", "C:\\DOS\\SUB\\|LOW.EXE"},
         0},
        {"nothing matches anywhere", {"A.TXT", "DOS/B.TXT"}, "*.EXE", AttrAnyFile, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty tree: A.EXE left from the first would be reported in the last,
        // which expects no calls.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        for (const std::string& f : c.files) File(f);
        Calls.clear();
        // No case expects 99, so an error left unset by the walk fails the check.
        std::uint8_t error = 99;
        SearchTree("C:\\", c.mask, c.attributes, Record, error);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_EQ(int(error), int(c.error));
        EXPECT_EQ(DosOpenSearchCount(), 0);
    }
}

TEST_F(TreeSearchTest, DotEntriesAreNeverEnteredAndAreNoSubdirectories) {
    Dir("ONE/TWO");
    File("ONE/TWO/X.TXT");
    std::uint8_t error = 0;
    SearchTree("C:\\", "*.*", AttrAnyFile, Record, error);
    // Every directory is reported once (as an entry of its parent), "." and ".." of each are
    // reported as entries but never walked, so the walk ends.
    std::vector<std::string> expected{"C:\\|ONE",         "C:\\ONE\\|.",       "C:\\ONE\\|..",        "C:\\ONE\\|TWO",
                                      "C:\\ONE\\TWO\\|.", "C:\\ONE\\TWO\\|..", "C:\\ONE\\TWO\\|X.TXT"};
    EXPECT_EQ(Calls, expected);
    // The name and the directory bit are varied one at a time: both must fit for an entry to count
    // as a subdirectory.
    DosSearchRec dot;
    dot.Attr = AttrDirectory;
    dot.Name = "..";
    EXPECT_FALSE(IsSubdirectory(dot));
    dot.Name = "SUB";
    EXPECT_TRUE(IsSubdirectory(dot));
    dot.Attr = AttrArchive;
    EXPECT_FALSE(IsSubdirectory(dot));
}

TEST_F(TreeSearchTest, FindFilesErrorsAndTheDirectoryPart) {
    File("DOC/ONE.TXT");
    File("DOC/TWO.TXT");
    std::uint8_t error = 99;
    FindFiles("C:\\DOC\\*.TXT", AttrAnyFile, Record, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"C:\\DOC\\|ONE.TXT", "C:\\DOC\\|TWO.TXT"}));

    // Cleared once for the two failing searches below, so the single check for emptiness covers
    // both.
    Calls.clear();
    FindFiles("C:\\DOC\\*.EXE", AttrAnyFile, Record, error);
    EXPECT_TRUE(error == DosFileNotFound || error == DosNoMoreFiles) << int(error);
    FindFiles("C:\\NOWHERE\\*.*", AttrAnyFile, Record, error);
    EXPECT_EQ(error, DosPathNotFound);
    EXPECT_TRUE(Calls.empty());

    // Without a directory in the pattern the callback gets none; names longer than 8.3
    // are cut the DOS way (DOCUMENTS.TEXT searches DOCUMENT.TEX).
    DosChDir("C:\\DOC");
    FindFiles("ONE.TXT", AttrAnyFile, Record, error);
    File("DOC/DOCUMENT.TEX");
    FindFiles("DOCUMENTS.TEXT", AttrAnyFile, Record, error);
    EXPECT_EQ(Calls, (std::vector<std::string>{"|ONE.TXT", "|DOCUMENT.TEX"}));
    EXPECT_EQ(DosOpenSearchCount(), 0);
}

TEST_F(TreeSearchTest, TooDeepPathsFindNothingAndUnreadableBranchesAreSkipped) {
    // Nine levels of 8 characters: C:\ + 9 * 9 = 84 characters, beyond the 79 a path may have.
    std::string deep;
    for (int i = 0; i < 9; ++i) deep += "LEVEL00" + std::to_string(i) + "/";
    File(deep + "DEEP.EXE");
    // Lies in the first level of the deep branch, showing that the branch is still walked where
    // its paths fit.
    File("LEVEL000/TOP.EXE");
    File("LOCKED/IN.EXE");
    File("OPEN/OUT.EXE");
    std::filesystem::permissions(root_ + "/LOCKED", std::filesystem::perms::none);
    std::uint8_t error = 0;
    SearchTree("C:\\", "*.EXE", AttrAnyFile, Record, error);
    // Restored right after the walk, since an ordinary user cannot empty a directory without
    // permissions.
    std::filesystem::permissions(root_ + "/LOCKED", std::filesystem::perms::owner_all);
    std::vector<std::string> expected{"C:\\LEVEL000\\|TOP.EXE", "C:\\OPEN\\|OUT.EXE"};
    // The super-user reads every directory: there the locked one is walked like any other.
    if (geteuid() == 0) expected.insert(expected.begin() + 1, "C:\\LOCKED\\|IN.EXE");
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(DosOpenSearchCount(), 0);
}
