/*
 * Runs the directory search and the recursive tree walk over small file trees on the scratch drive
 * C: and checks which entries reach the callback, and in what order. The callback logs each find
 * in a shared list, which the fixture empties before each test, so a test builds its tree,
 * searches once or more and compares the whole list. Expected lists are ordered, so a match
 * reported twice or out of turn fails as surely as a lost one.
 */
#include "list_fixture.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Calls;

// Joins directory and name with a bar, which no DOS name can contain, so the expected strings show
// where the directory part ends, its trailing backslash included.
void Record(const DosSearchRec& found, std::string_view directory) {
    Calls.push_back(std::string(directory) + "|" + found.Name.Str());
}

}  // namespace

class TreeSearchTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        Calls.clear();
    }
};

TEST_F(TreeSearchTest, MatchesOfADirectoryComeBeforeItsSubdirectories) {
    File("A.EXE");
    File("DOS/B.EXE");
    File("DOS/NOTE.TXT");
    File("DOS/SUB/C.EXE");
    File("ZED/D.EXE");
    std::uint8_t error = 99;
    SearchTree("C:\\", "*.EXE", AttrAnyFile, Record, error);
    EXPECT_EQ(Calls, (std::vector<std::string>{"C:\\|A.EXE", "C:\\DOS\\|B.EXE", "C:\\DOS\\SUB\\|C.EXE",
                                               "C:\\ZED\\|D.EXE"}));
}

TEST_F(TreeSearchTest, WithoutTheDirectoryBitNoSubdirectoryIsEntered) {
    File("A.EXE");
    File("DOS/B.EXE");
    std::uint8_t error = 0;
    // The mask decides about descent as well as matches: without AttrDirectory the walk never
    // learns of DOS, so B.EXE stays unreported although its name fits.
    SearchTree("C:\\", "*.EXE", AttrArchive | AttrReadOnly, Record, error);
    EXPECT_EQ(Calls, (std::vector<std::string>{"C:\\|A.EXE"}));
}

TEST_F(TreeSearchTest, AMaskWithADirectoryIsAppendedToEveryVisitedDirectory) {
    File("SUB/TOP.EXE");
    File("DOS/SUB/LOW.EXE");
    File("DOS/OTHER.EXE");
    std::uint8_t error = 0;
    SearchTree("C:\\", "SUB\\*.EXE", AttrAnyFile, Record, error);
    EXPECT_EQ(Calls, (std::vector<std::string>{"C:\\SUB\\|TOP.EXE", "C:\\DOS\\SUB\\|LOW.EXE"}));
}

TEST_F(TreeSearchTest, DotEntriesAreNeverEnteredAndAreNoSubdirectories) {
    Dir("ONE/TWO");
    File("ONE/TWO/X.TXT");
    std::uint8_t error = 0;
    SearchTree("C:\\", "*.*", AttrAnyFile, Record, error);
    // Every directory is reported once (as an entry of its parent), "." and ".." of each are
    // reported as entries but never walked, so the walk ends.
    std::vector<std::string> expected{"C:\\|ONE", "C:\\ONE\\|.", "C:\\ONE\\|..", "C:\\ONE\\|TWO",
                                      "C:\\ONE\\TWO\\|.", "C:\\ONE\\TWO\\|..", "C:\\ONE\\TWO\\|X.TXT"};
    EXPECT_EQ(Calls, expected);
    // A record filled by hand shows that both fields count: the directory bit must be set and the
    // name must not be a dot entry.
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

    // Emptied here so that the check after the two failing searches covers them alone.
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
    File("LEVEL000/TOP.EXE");
    File("LOCKED/IN.EXE");
    File("OPEN/OUT.EXE");
    std::filesystem::permissions(root_ + "/LOCKED", std::filesystem::perms::none);
    std::uint8_t error = 0;
    SearchTree("C:\\", "*.EXE", AttrAnyFile, Record, error);
    // Access returns before the checks, because TearDown must read the directory to delete it.
    std::filesystem::permissions(root_ + "/LOCKED", std::filesystem::perms::owner_all);
    std::vector<std::string> expected{"C:\\LEVEL000\\|TOP.EXE", "C:\\OPEN\\|OUT.EXE"};
    // The super-user reads every directory: there the locked one is walked like any other.
    if (geteuid() == 0) expected.insert(expected.begin() + 1, "C:\\LOCKED\\|IN.EXE");
    EXPECT_EQ(Calls, expected);
    // Search handles must be released even where a branch was too deep or unreadable.
    EXPECT_EQ(DosOpenSearchCount(), 0);
}
