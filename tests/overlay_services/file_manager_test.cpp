// The file manager: its file operations on real host folders mapped as drives C: and D: (with the
// DOS layer's faults for a full and a read-only disk), and its dialog driven by a user's keys.
#include "overlay_services/file_manager.h"
#include "dialogs/text_entry.h"
#include "lists/dir_lists.h"
#include "lists/list_box.h"
#include "overlay_services/services.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"
#include "services_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace screen_test;

namespace {

// Scan codes of keys that have no character, in the numbering of the PC BIOS: Extended queues
// them, while Key and Keys queue ordinary characters.
constexpr std::uint8_t ScanEnd = 79, ScanUp = 72, ScanDown = 80, ScanCtrlEnd = 117, ScanAltC = 46, ScanAltM = 50,
                       ScanAltR = 19, ScanAltD = 32, ScanAltN = 49, ScanAltV = 47, ScanPgDn = 81, ScanF1 = 59;
// Shift state bit handed to Key with ENTER: SHIFT+ENTER marks the entry under the cursor, ENTER
// alone opens it.
constexpr std::uint8_t LeftShift = 0x02;

// What the pump saw while the dialogs ran: every label text, and the viewer's list box.
std::set<std::string> LabelsSeen;
// The topic of a help window is read from the mask of its list box, where file lists would keep
// their pattern.
std::set<std::string> HelpTopicsSeen;
// Says whether the two values below mean anything: SetUp clears this flag but leaves the colour
// and the row count as the last viewer set them, so check it first.
bool ViewerSeen = false;
std::uint8_t ViewerColour = 0;
std::int32_t ViewerRows = 0;
// Empty means no picture is wanted. A test sets it after SetUp and before RunManager.
std::string ShotName;
std::size_t ShootAt = 1;  // the picture is taken while this many steps are left

// Stands in for the plain script pump while a dialog runs. It samples the labels and list boxes
// first and hands over to ScriptPump last, so that a message is recorded before the next queued
// key can dismiss it. Nothing is sampled unless the program is waiting for input.
void WatchingPump(int ms) {
    if (WaitingForInput()) {
        for (int i = 1; i <= ControlCount; ++i)
            if (Controls[i].Kind == Label) LabelsSeen.insert(Controls[i].Text.Str());
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse && ListBoxes[s].kind == HelpList) HelpTopicsSeen.insert(ListBoxes[s].mask.Str());
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse && ListBoxes[s].kind == TextViewer) {
                // The values are copied here because the viewer is closed again before FileManager
                // returns, so a test could no longer read them from the slot.
                ViewerSeen = true;
                ViewerColour = ListBoxes[s].interiorColour;
                ViewerRows = ListBoxes[s].count;
            }
        // The number of steps left picks the moment. In the viewer test ShootAt is 2: two ESC keys
        // are still queued, one for the viewer and one for the file manager, so the viewer is on
        // the screen.
        if (!ShotName.empty() && Script.size() == ShootAt) {
            WritePng(ActiveFrameBuffer(), zk_test::ShotPath(ShotName));
            // The pump may run again with the same number of steps left; without the name the
            // picture is taken once.
            ShotName.clear();
        }
    }
    // Kept outside the test above, so that the script and the waiting go on whether or not
    // anything was sampled.
    ScriptPump(ms);
}

}  // namespace

// Fixture for both halves of the tests: direct calls of the ovl file operations, and whole dialog
// runs. Drives C: and D: are two sibling folders below root, so that a test can act through DOS
// paths and check the outcome through the host's own file functions.
class FileManagerTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        d_ = root / "d";
        c_ = root / "c";
        fs::create_directories(d_);
        fs::create_directories(c_ / "ZK");
        DosMapDrives("C=" + c_.string() + ";D=" + d_.string());
        ASSERT_EQ(DosChDir("C:\\"), DosOk);
        ProgramDirectory = "C:\\ZK";
        // Gives the list its entries [C:] and [D:], which the tests count on when they move the
        // cursor from the top.
        DriveLetters = "CD";
        InitListBoxes();
        // These records are globals and outlive a test; without clearing, a label seen in one test
        // could satisfy the next.
        LabelsSeen.clear();
        HelpTopicsSeen.clear();
        ViewerSeen = false;
        ShotName.clear();
        ShootAt = 1;
    }
    void TearDown() override {
        // A test that stopped halfway may leave slots in use. They are closed before the base
        // class takes the screen down, so that the next test starts with none.
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse) CloseListBox(s);
        MenuDirScreenTest::TearDown();
    }
    // Writes through the host and not through the DOS layer, so faults that are set do not touch
    // it. An existing file is replaced, and missing parent folders are made.
    void Put(const fs::path& p, const std::string& bytes) const {
        fs::create_directories(p.parent_path());
        // Binary, so that line ends and sizes are exactly those of the string.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that is missing gives "" just as an empty one does; where the difference matters,
    // check Names or fs::exists too.
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The names in a host folder, so that a scratch file left behind shows.
    static std::set<std::string> Names(const fs::path& dir) {
        std::set<std::string> out;
        // Lists one level, directories included. The iterator throws when the folder does not
        // exist, so a test must have made it first.
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    // Runs the dialog on C:\DOCS with the keys queued, then checks they were all used.
    void RunManager() {
        // FileManager takes no directory: it opens on the current one. A failed ASSERT here leaves
        // only this helper, not the test that called it.
        ASSERT_EQ(DosChDir("C:\\DOCS"), DosOk);
        // Must be set before the call below, which returns only when the dialog is closed. For the
        // same reason the tests queue all their keys before they call RunManager.
        SetPumpHook(WatchingPump);
        ovl::FileManager();
        // Leftover steps mean that a key was not taken where the test expected it, or that the
        // dialog closed early.
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(ListEntryTotal, 0) << "the dialog closed its list";
        EXPECT_FALSE(DialogShown);
    }
    // C:\DOCS with three files and a directory: [C:] [D:] [\] [..] [SUB] A.TXT B.TXT C.TXT.
    void Docs() {
        Put(c_ / "DOCS" / "A.TXT", "alpha");
        Put(c_ / "DOCS" / "B.TXT", "bravo");
        Put(c_ / "DOCS" / "C.TXT", "charlie");
        // Directories stand before files in the list, so three steps up from the last file reach
        // SUB: C.TXT, B.TXT, A.TXT, [SUB].
        fs::create_directories(c_ / "DOCS" / "SUB");
    }
    static void Alt(std::uint8_t scan) { Extended(scan); }
    // Answers a prompt that an earlier key has opened: empties the field, types the text and
    // accepts it with ENTER.
    static void Type(std::string_view text) {
        Extended(ScanCtrlEnd);  // the field starts with the directory shown
        Keys(text);
        Key(KeyEnter);
    }
    static void OnFile(int fromEnd) {  // the cursor on the file fromEnd places above the last
        // Starting from the end makes the place independent of where the cursor was. With the
        // files of Docs, 2 is A.TXT, 1 is B.TXT and 0 is C.TXT; a file added to the directory
        // shown would shift this.
        Extended(ScanEnd);
        for (int i = 0; i < fromEnd; ++i) Extended(ScanUp);
    }
    fs::path c_, d_;
};

// Runs each case on freshly built folders and checks the result code, the bytes at the
// destination, the source, and the full listing of every folder a scratch file could be left in.
TEST_F(FileManagerTest, CopiesKeepTheSourceAndNeverLeaveHalfAFile) {
    const std::string big(300000, 'x');
    struct Case {
        std::string what, from, to;
        bool replace;
        DosFaults faults;
        int rc;
        std::string destHost;  // relative to C:'s folder; "" when no file is expected there
        std::string destBytes;
    };
    DosFaults full;
    // BIG.DAT has 300000 bytes, so a copy of it fails partway, after data has been written, and
    // not at the start.
    full.DiskFullAfterBytes = 1000;
    DosFaults readOnly;
    readOnly.ReadOnly = true;
    // The pairs to watch are those with and without replace on OLD.TXT, and the two full disks:
    // with no old file nothing may remain, and with one its bytes must still be "old".
    const Case cases[] = {
        {"into a directory", "C:\\DOCS\\A.TXT", "C:\\SUB\\A.TXT", false, {}, 0, "SUB/A.TXT", "alpha"},
        {"under a new name", "C:\\DOCS\\A.TXT", "C:\\DOCS\\NEW.TXT", false, {}, 0, "DOCS/NEW.TXT", "alpha"},
        {"onto an existing file, not asked",
         "C:\\DOCS\\A.TXT",
         "C:\\DOCS\\OLD.TXT",
         false,
         {},
         ovl::FileOpExists,
         "DOCS/OLD.TXT",
         "old"},
        {"onto an existing file, replacing",
         "C:\\DOCS\\A.TXT",
         "C:\\DOCS\\OLD.TXT",
         true,
         {},
         0,
         "DOCS/OLD.TXT",
         "alpha"},
        {"onto itself", "C:\\DOCS\\A.TXT", "c:\\docs\\a.txt", true, {}, ovl::FileOpOntoItself, "DOCS/A.TXT", "alpha"},
        {"onto a directory", "C:\\DOCS\\A.TXT", "C:\\SUB", true, {}, DosAccessDenied, "", ""},
        {"a missing file", "C:\\DOCS\\NONE.TXT", "C:\\SUB\\NONE.TXT", false, {}, DosFileNotFound, "", ""},
        {"into a missing directory", "C:\\DOCS\\A.TXT", "C:\\NOWHERE\\A.TXT", false, {}, DosPathNotFound, "", ""},
        {"a full disk", "C:\\DOCS\\BIG.DAT", "D:\\BIG.DAT", false, full, DosWriteError, "", ""},
        {"a full disk over an old file", "C:\\DOCS\\BIG.DAT", "C:\\DOCS\\OLD.TXT", true, full, DosWriteError,
         "DOCS/OLD.TXT", "old"},
        {"a read-only disk", "C:\\DOCS\\A.TXT", "D:\\A.TXT", false, readOnly, DosAccessDenied, "", ""},
    };
    for (const Case& c : cases) {
        // Everything is rebuilt, since an earlier case may have added NEW.TXT or changed OLD.TXT.
        fs::remove_all(c_ / "DOCS");
        fs::remove_all(c_ / "SUB");
        fs::remove_all(d_);
        fs::create_directories(d_);
        fs::create_directories(c_ / "SUB");
        Put(c_ / "DOCS" / "A.TXT", "alpha");
        Put(c_ / "DOCS" / "OLD.TXT", "old");
        Put(c_ / "DOCS" / "BIG.DAT", big);
        SetDosFaults(c.faults);
        EXPECT_EQ(ovl::CopyFileTo(c.from, c.to, c.replace), c.rc) << c.what;
        // The faults are global to the DOS layer and would otherwise still hold in the next case.
        ClearDosFaults();
        if (!c.destHost.empty()) { EXPECT_EQ(Get(c_ / c.destHost), c.destBytes) << c.what; }
        EXPECT_EQ(Get(c_ / "DOCS" / "A.TXT"), "alpha") << c.what << ": the source stays";
        // What DOCS holds at the start of a case. Only the copy under a new name adds to it;
        // replacing OLD.TXT changes bytes, not names.
        std::set<std::string> docs{"A.TXT", "BIG.DAT", "OLD.TXT"};
        if (c.destHost == "DOCS/NEW.TXT") docs.insert("NEW.TXT");
        EXPECT_EQ(Names(c_ / "DOCS"), docs) << c.what << ": no scratch file is left";
        EXPECT_EQ(Names(c_ / "SUB"),
                  c.destHost == "SUB/A.TXT" ? std::set<std::string>{"A.TXT"} : std::set<std::string>{})
            << c.what;
        // Both cases that write to D: are meant to fail, so its folder must be empty after every
        // case.
        EXPECT_TRUE(Names(d_).empty()) << c.what << ": nothing on D:";
    }
}

TEST_F(FileManagerTest, ACopyKeepsTheDateAndTime) {
    Put(c_ / "DOCS" / "A.TXT", "alpha");
    fs::create_directories(d_ / "BACKUP");
    // 400 days back, so that a copy stamped with the present time cannot match by chance.
    const auto stamp = fs::last_write_time(c_ / "DOCS" / "A.TXT") - std::chrono::hours(24 * 400);
    fs::last_write_time(c_ / "DOCS" / "A.TXT", stamp);
    ASSERT_EQ(ovl::CopyFileTo("C:\\DOCS\\A.TXT", "D:\\BACKUP\\A.TXT", false), 0);
    // Both stamps are read back through the DOS layer and compared as it reports them, not as host
    // times.
    std::uint32_t original = 0, copy = 0;
    DosHandle h = -1;
    ASSERT_EQ(DosOpen("C:\\DOCS\\A.TXT", DosOpenMode::Read, h), DosOk);
    DosGetFileTime(h, original);
    DosClose(h);
    ASSERT_EQ(DosOpen("D:\\BACKUP\\A.TXT", DosOpenMode::Read, h), DosOk);
    DosGetFileTime(h, copy);
    DosClose(h);
    EXPECT_EQ(copy, original);
}

// A move may lose neither file: either the source is gone and its bytes are at the destination, or
// an error is returned with the source intact and the old destination untouched.
TEST_F(FileManagerTest, MovesOnADriveAndAcrossDrivesLoseNothing) {
    DosFaults full;
    // Less than the 5 bytes of "alpha", so that a copy to the other drive breaks off in the
    // middle.
    full.DiskFullAfterBytes = 2;
    DosFaults readOnly;
    readOnly.ReadOnly = true;
    using Names_ = std::set<std::string>;
    struct Case {
        std::string what, to;
        bool replace;
        DosFaults faults;
        int rc;
        bool sourceStays;
        Names_ onD, inSub;                // what D:\ and C:\SUB hold afterwards: no scratch file among them
        std::string destHost, destBytes;  // below the folder of both drives; "" none to read
    };
    const Names_ old{"OLD.TXT"}, withA{"A.TXT", "OLD.TXT"};
    const Case cases[] = {
        {"into a directory on the drive", "C:\\SUB\\A.TXT", false, {}, 0, false, old, withA, "c/SUB/A.TXT", "alpha"},
        {"across drives", "D:\\A.TXT", false, {}, 0, false, withA, old, "d/A.TXT", "alpha"},
        {"across drives onto a file, not asked",
         "D:\\OLD.TXT",
         false,
         {},
         ovl::FileOpExists,
         true,
         old,
         old,
         "d/OLD.TXT",
         "old"},
        {"across drives onto a file, replacing", "D:\\OLD.TXT", true, {}, 0, false, old, old, "d/OLD.TXT", "alpha"},
        {"on the drive onto a file, replacing",
         "C:\\SUB\\OLD.TXT",
         true,
         {},
         0,
         false,
         old,
         old,
         "c/SUB/OLD.TXT",
         "alpha"},
        {"across drives, disk full", "D:\\A.TXT", false, full, DosWriteError, true, old, old, "", ""},
        {"on the drive, read-only disk", "C:\\SUB\\A.TXT", false, readOnly, DosAccessDenied, true, old, old, "", ""},
        {"across drives, read-only disk", "D:\\A.TXT", false, readOnly, DosAccessDenied, true, old, old, "", ""},
        {"onto itself", "C:\\DOCS\\A.TXT", true, {}, ovl::FileOpOntoItself, true, old, old, "", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(c_ / "DOCS");
        fs::remove_all(c_ / "SUB");
        fs::remove_all(d_);
        // Put makes the folders that were just removed, so all three exist again before the move.
        Put(c_ / "DOCS" / "A.TXT", "alpha");
        Put(c_ / "SUB" / "OLD.TXT", "old");
        Put(d_ / "OLD.TXT", "old");
        SetDosFaults(c.faults);
        EXPECT_EQ(ovl::MoveFileTo("C:\\DOCS\\A.TXT", c.to, c.replace), c.rc) << c.what;
        ClearDosFaults();
        EXPECT_EQ(Names(c_ / "DOCS"), c.sourceStays ? Names_{"A.TXT"} : Names_{}) << c.what;
        if (c.sourceStays) { EXPECT_EQ(Get(c_ / "DOCS" / "A.TXT"), "alpha") << c.what; }
        EXPECT_EQ(Names(d_), c.onD) << c.what;
        EXPECT_EQ(Names(c_ / "SUB"), c.inSub) << c.what;
        // Read from root, as destHost begins with c/ or d/ to say which drive's folder is meant.
        if (!c.destHost.empty()) { EXPECT_EQ(Get(root / c.destHost), c.destBytes) << c.what; }
    }
}

// A DOS name can stand for a host file spelled otherwise: NOTES.TXT finds notes.txt, and
// LONGNA~1.TXT finds Long Name.txt. Replacing through such a name must put new bytes under the old
// host name, not leave a file named in the DOS way.
TEST_F(FileManagerTest, AReplacedFileKeepsItsHostName) {
    Put(c_ / "DOCS" / "A.TXT", "alpha");
    Put(c_ / "DOCS" / "B.TXT", "bravo");
    Put(d_ / "notes.txt", "old");
    Put(d_ / "Long Name.txt", "old");
    Put(d_ / "Long Name2.txt", "sibling");  // LONGNA~2.TXT: takes ~1 whenever Long Name.txt is away
    // An execute bit is unusual on a text file, so its presence afterwards shows that the old
    // file's permissions were carried over.
    fs::permissions(d_ / "Long Name.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    ASSERT_EQ(ovl::CopyFileTo("C:\\DOCS\\A.TXT", "D:\\NOTES.TXT", true), 0);
    ASSERT_EQ(ovl::MoveFileTo("C:\\DOCS\\B.TXT", "D:\\LONGNA~1.TXT", true), 0);
    EXPECT_EQ(Names(d_), (std::set<std::string>{"Long Name.txt", "Long Name2.txt", "notes.txt"}));
    EXPECT_EQ(Get(d_ / "notes.txt"), "alpha");
    EXPECT_EQ(Get(d_ / "Long Name.txt"), "bravo");
    EXPECT_EQ(Get(d_ / "Long Name2.txt"), "sibling");
    EXPECT_EQ(fs::status(d_ / "Long Name.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    // B.TXT was moved and is gone; A.TXT was copied and stays.
    EXPECT_EQ(Names(c_ / "DOCS"), (std::set<std::string>{"A.TXT"}));
}

TEST_F(FileManagerTest, AFileTooLargeToHoldReplacesTheOldOneOnlyWhenComplete) {
    // 64 MiB and one 4096-byte piece: 67108864 + 4096 = 67112960 bytes.
    const std::uintmax_t size = (64u << 20) + 4096;
    Put(c_ / "BIG.DAT", "");
    fs::resize_file(c_ / "BIG.DAT", size);  // sparse: quick to make, read as zeros
    Put(d_ / "BIG.DAT", "old");
    DosFaults full;
    // The disk fills after 1 MiB, when a good part has been written but the copy is far from
    // complete. The old BIG.DAT must still be there with its bytes.
    full.DiskFullAfterBytes = 1 << 20;
    SetDosFaults(full);
    EXPECT_EQ(ovl::CopyFileTo("C:\\BIG.DAT", "D:\\BIG.DAT", true), DosWriteError);
    ClearDosFaults();
    EXPECT_EQ(Get(d_ / "BIG.DAT"), "old");
    EXPECT_EQ(Names(d_), (std::set<std::string>{"BIG.DAT"}));
    EXPECT_EQ(ovl::CopyFileTo("C:\\BIG.DAT", "D:\\BIG.DAT", true), 0);
    EXPECT_EQ(fs::file_size(d_ / "BIG.DAT"), size);
    EXPECT_EQ(Names(d_), (std::set<std::string>{"BIG.DAT"})) << "the old file and the scratch file are gone";
}

// A directory whose DOS path takes 70 of the 79 characters: a name joined to it and cut to 79
// would name another file (C:\...\HHHH\REPORT.TXT cut is C:\...\HHHH\REPORT.T).
TEST_F(FileManagerTest, APathTooLongForDosIsRefusedNeverCut) {
    // The 70 characters are 2 for the drive, 7 times 9 for the long parts with their backslashes,
    // and 5 for \HHHH.
    const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHH";
    ASSERT_EQ(deep.size(), 70u);
    const fs::path host =
        c_ / "AAAAAAAA" / "BBBBBBBB" / "CCCCCCCC" / "DDDDDDDD" / "EEEEEEEE" / "FFFFFFFF" / "GGGGGGGG" / "HHHH";
    Put(host / "REPORT.TXT", "report");
    // The file a cut path would hit: 70 + 1 + 8 for REPORT.T makes exactly 79. Its bytes show at
    // the end whether anything was cut.
    Put(host / "REPORT.T", "keep me");
    Put(c_ / "A.TXT", "alpha");
    PathString dest;
    // 70 + 1 + 12 = 83 characters once the name is joined to the directory.
    EXPECT_EQ(ovl::ResolveDestination("C:\\", deep, "LONGNAME.TXT", dest), DosPathNotFound);
    EXPECT_EQ(ovl::CopyFileTo("C:\\A.TXT", deep + "\\REPORT.TXT", true), DosPathNotFound);
    EXPECT_EQ(ovl::MakeDirectory(deep, "SUBDIR.ONE"), DosPathNotFound);
    // Here the source path just fits with 79 characters; it is the new name that makes 81 and must
    // be refused.
    EXPECT_EQ(ovl::RenameEntry(deep + "\\REPORT.T", "REPORT.TXT"), DosPathNotFound);
    EXPECT_EQ(ovl::DeleteEntry(deep + "\\REPORT.TXT"), DosPathNotFound);
    EXPECT_EQ(Names(host), (std::set<std::string>{"REPORT.T", "REPORT.TXT"}));
    EXPECT_EQ(Get(host / "REPORT.T"), "keep me");
}

TEST_F(FileManagerTest, TwoDrivesOnOneFolderStillKnowTheSameFile) {
    // D: maps onto C:'s folder, so C:\A.TXT and D:\A.TXT are one file: a move "across drives"
    // would copy the file onto itself and then delete it.
    DosMapDrives("C=" + c_.string() + ";D=" + c_.string());
    Put(c_ / "A.TXT", "alpha");
    // The spelling differs in the drive letter, so comparing the paths as text would not find this
    // out.
    EXPECT_TRUE(ovl::SameFile("C:\\A.TXT", "D:\\A.TXT"));
    EXPECT_EQ(ovl::MoveFileTo("C:\\A.TXT", "D:\\A.TXT", true), ovl::FileOpOntoItself);
    EXPECT_EQ(ovl::CopyFileTo("D:\\A.TXT", "C:\\A.TXT", true), ovl::FileOpOntoItself);
    EXPECT_EQ(Get(c_ / "A.TXT"), "alpha");
    // B.TXT was not created, so this also covers a path with no file behind it.
    EXPECT_FALSE(ovl::SameFile("C:\\A.TXT", "C:\\B.TXT"));
}

TEST_F(FileManagerTest, RenameDeleteAndNewDirectory) {
    Docs();
    Put(c_ / "DOCS" / "SUB" / "IN.TXT", "in");
    fs::create_directories(c_ / "DOCS" / "EMPTY");
    struct NameCase {
        std::string typed;
        int rc;
        std::string name;
    };
    // Names are trimmed and turned to upper case. Blank input gives 254, a different result from a
    // bad name. LONGFILENAME has 12 characters where 8 are allowed, and TEXT has 4 where 3 are.
    const NameCase names[] = {{"new.txt", 0, "NEW.TXT"},
                              {"  NOTES  ", 0, "NOTES"},
                              {"", 254, ""},
                              {"   ", 254, ""},
                              {"SUB\\X.TXT", ovl::FileOpBadName, ""},
                              {"..\\X.TXT", ovl::FileOpBadName, ""},
                              {"C:X.TXT", ovl::FileOpBadName, ""},
                              {"*.TXT", ovl::FileOpBadName, ""},
                              {"LONGFILENAME.TXT", ovl::FileOpBadName, ""},
                              {"A.TEXT", ovl::FileOpBadName, ""},
                              {"..", ovl::FileOpBadName, ""}};
    for (const NameCase& n : names) {
        // The output is compared only when the result is 0; after a refusal its content is not
        // relied on.
        PString<12> name = "unchanged";
        EXPECT_EQ(ovl::ValidEntryName(n.typed, name), n.rc) << n.typed;
        if (n.rc == 0) { EXPECT_EQ(name.Str(), n.name) << n.typed; }
    }

    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\A.TXT", "first.txt"), 0);
    EXPECT_EQ(Get(c_ / "DOCS" / "FIRST.TXT"), "alpha");
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\B.TXT", "C.TXT"), ovl::FileOpExists);
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\B.TXT", "..\\B.TXT"), ovl::FileOpBadName) << "stays in its directory";
    // B.TXT exists, but it is the entry being renamed, so it does not count as taken.
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\B.TXT", "b.txt"), 0) << "its own name again";
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\SUB", "INNER"), 0) << "directories too";
    EXPECT_EQ(Get(c_ / "DOCS" / "INNER" / "IN.TXT"), "in");
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\NONE.TXT", "X.TXT"), DosFileNotFound);

    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\INNER"), ovl::FileOpNotEmpty);
    EXPECT_TRUE(fs::exists(c_ / "DOCS" / "INNER" / "IN.TXT"));
    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\EMPTY"), 0);
    EXPECT_FALSE(fs::exists(c_ / "DOCS" / "EMPTY"));
    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\B.TXT"), 0);
    EXPECT_FALSE(fs::exists(c_ / "DOCS" / "B.TXT"));
    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\B.TXT"), DosFileNotFound);

    EXPECT_EQ(ovl::MakeDirectory("C:\\DOCS", "new"), 0);
    EXPECT_TRUE(fs::is_directory(c_ / "DOCS" / "NEW"));
    EXPECT_EQ(ovl::MakeDirectory("C:\\DOCS", "NEW"), ovl::FileOpExists);
    // A file blocks the name for a directory just as another directory does.
    EXPECT_EQ(ovl::MakeDirectory("C:\\DOCS", "C.TXT"), ovl::FileOpExists);
    EXPECT_EQ(ovl::MakeDirectory("C:\\DOCS", "A\\B"), ovl::FileOpBadName);

    // The same three operations that worked above, now on a read-only disk: C.TXT must survive and
    // OTHER must not appear.
    DosFaults readOnly;
    readOnly.ReadOnly = true;
    SetDosFaults(readOnly);
    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\C.TXT"), DosAccessDenied);
    EXPECT_EQ(ovl::RenameEntry("C:\\DOCS\\C.TXT", "D.TXT"), DosAccessDenied);
    EXPECT_EQ(ovl::MakeDirectory("C:\\DOCS", "OTHER"), DosAccessDenied);
    ClearDosFaults();
    EXPECT_EQ(Get(c_ / "DOCS" / "C.TXT"), "charlie");
    EXPECT_FALSE(fs::exists(c_ / "DOCS" / "OTHER"));
}

TEST_F(FileManagerTest, ReadOnlyFilesAreNeitherReplacedNorDeleted) {
    Put(c_ / "DOCS" / "A.TXT", "alpha");
    Put(c_ / "DOCS" / "RO.TXT", "keep");
    fs::permissions(c_ / "DOCS" / "RO.TXT", fs::perms::owner_read);
    std::uint8_t attr = 0;
    // Asks the DOS layer what it makes of the host permissions, since for some users the host
    // still allows writing to such a file.
    DosGetAttr("C:\\DOCS\\RO.TXT", attr);
    if (!(attr & AttrReadOnly)) {
        fs::permissions(c_ / "DOCS" / "RO.TXT", fs::perms::owner_all);
        GTEST_SKIP() << "running as root: the host lets every file be written, so none is read-only";
    }
    EXPECT_EQ(ovl::DeleteEntry("C:\\DOCS\\RO.TXT"), DosAccessDenied);
    EXPECT_EQ(ovl::CopyFileTo("C:\\DOCS\\A.TXT", "C:\\DOCS\\RO.TXT", true), DosAccessDenied);
    // A move to another drive ends with deleting the source, which is not allowed here. It must be
    // refused without leaving a copy on D:, as checked below.
    EXPECT_EQ(ovl::MoveFileTo("C:\\DOCS\\RO.TXT", "D:\\RO.TXT", false), DosAccessDenied);
    EXPECT_EQ(Get(c_ / "DOCS" / "RO.TXT"), "keep");
    EXPECT_FALSE(fs::exists(d_ / "RO.TXT"));
    fs::permissions(c_ / "DOCS" / "RO.TXT", fs::perms::owner_all);
}

TEST_F(FileManagerTest, DestinationsAreReadFromTheDirectoryShown) {
    Docs();
    fs::create_directories(c_ / "OLD");
    fs::create_directories(d_ / "BACKUP");
    // Each drive has its own current directory. D: without a backslash therefore means D:\BACKUP
    // in the cases, while C: stays at its root: "SUB" coming out below C:\DOCS shows that the
    // directory passed in counts, not the current one.
    ASSERT_EQ(DosChDir("D:\\BACKUP"), DosOk);
    ASSERT_EQ(DosChDir("C:\\"), DosOk);
    struct Case {
        std::string typed;
        int rc;
        std::string dest;
    };
    // When the typed text names an existing directory, A.TXT is joined to it; otherwise its last
    // part is taken as the new file name, as with SUB\NEW.TXT.
    const Case cases[] = {
        {"SUB", 0, "C:\\DOCS\\SUB\\A.TXT"},
        {" sub ", 0, "C:\\DOCS\\SUB\\A.TXT"},
        {"..\\OLD", 0, "C:\\OLD\\A.TXT"},
        {"\\OLD", 0, "C:\\OLD\\A.TXT"},
        {"NEW.TXT", 0, "C:\\DOCS\\NEW.TXT"},
        {"SUB\\NEW.TXT", 0, "C:\\DOCS\\SUB\\NEW.TXT"},
        {"C:\\DOCS", 0, "C:\\DOCS\\A.TXT"},
        {"D:", 0, "D:\\BACKUP\\A.TXT"},
        {"D:\\", 0, "D:\\A.TXT"},
        {"*.TXT", ovl::FileOpBadName, ""},
        {"", 254, ""},
        {"Q:\\", DosInvalidDrive, ""},
    };
    for (const Case& c : cases) {
        PathString dest;
        EXPECT_EQ(ovl::ResolveDestination("C:\\DOCS", c.typed, "A.TXT", dest), c.rc) << c.typed;
        if (c.rc == 0) { EXPECT_EQ(dest.Str(), c.dest) << c.typed; }
    }
}

// ---- the dialog ----

TEST_F(FileManagerTest, CopiesRenamesAndDeletesTheFileUnderTheCursor) {
    Docs();
    OnFile(2);  // A.TXT
    Alt(ScanAltC);
    Type("SUB");
    // The copy went into SUB, so the list still has three files and B.TXT is one above the last.
    OnFile(1);  // B.TXT
    Alt(ScanAltR);
    Type("bee.txt");
    // BEE.TXT sorts between A.TXT and C.TXT, so the rename does not move the last file.
    OnFile(0);  // C.TXT
    Alt(ScanAltD);
    Key(KeyEnter);  // Yes
    Key(KeyEsc);
    RunManager();
    EXPECT_EQ(Get(c_ / "DOCS" / "SUB" / "A.TXT"), "alpha");
    EXPECT_EQ(Names(c_ / "DOCS"), (std::set<std::string>{"A.TXT", "BEE.TXT", "SUB"}));
    EXPECT_EQ(Get(c_ / "DOCS" / "BEE.TXT"), "bravo");
    EXPECT_TRUE(LabelsSeen.count("File Manager"));
    EXPECT_TRUE(LabelsSeen.count("C.TXT deleted."));
}

TEST_F(FileManagerTest, MarkedFilesAreCopiedAndDeletedTogether) {
    Docs();
    OnFile(2);
    Key(KeyEnter, LeftShift);  // marks A.TXT
    // Marking leaves the cursor where it was, so two steps down lead from A.TXT past B.TXT to
    // C.TXT.
    Extended(ScanDown);
    Extended(ScanDown);
    Key(KeyEnter, LeftShift);  // marks C.TXT
    Alt(ScanAltC);
    Type("D:\\");   // both are copied, and lose their marks
    Alt(ScanAltD);  // with no marks, the file under the cursor is asked about
    Key(KeyEsc);    // No
    Key(KeySpace);  // marks every file
    Alt(ScanAltD);
    Key(KeyEnter);  // Yes: all three go
    Key(KeyEsc);
    RunManager();
    EXPECT_EQ(Names(d_), (std::set<std::string>{"A.TXT", "C.TXT"}));
    EXPECT_EQ(Get(d_ / "C.TXT"), "charlie");
    // SPACE marked the files only, which is why SUB is still there and the question spoke of 3
    // entries.
    EXPECT_EQ(Names(c_ / "DOCS"), (std::set<std::string>{"SUB"}));
    EXPECT_TRUE(LabelsSeen.count("Delete C.TXT?"));
    EXPECT_TRUE(LabelsSeen.count("Delete the 3 marked entries?"));
    EXPECT_TRUE(LabelsSeen.count("2 files copied."));
    EXPECT_TRUE(LabelsSeen.count("3 entries deleted."));
}

TEST_F(FileManagerTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    Docs();
    Put(c_ / "DOCS" / "SUB" / "A.TXT", "old");
    OnFile(2);
    Alt(ScanAltC);
    Type("SUB");
    Key(KeyEsc);  // No
    // After the refusal the cursor is still on A.TXT, so the same command can be given again at
    // once.
    Alt(ScanAltC);
    Type("SUB");
    Key(KeyEnter);  // Yes
    Key(KeyEsc);
    ShotName = "file_manager_replace";
    RunManager();
    EXPECT_TRUE(LabelsSeen.count("A.TXT is there already. Replace it?"));
    EXPECT_TRUE(LabelsSeen.count("Nothing copied."));
    EXPECT_EQ(Get(c_ / "DOCS" / "SUB" / "A.TXT"), "alpha");
    EXPECT_EQ(Names(c_ / "DOCS" / "SUB"), (std::set<std::string>{"A.TXT"}));
}

TEST_F(FileManagerTest, FailuresAreShownAndChangeNothing) {
    Docs();
    Put(c_ / "DOCS" / "SUB" / "IN.TXT", "in");
    DosFaults full;
    // A.TXT has 5 bytes, so the move to D: runs out of space after 2 and must leave the source in
    // place.
    full.DiskFullAfterBytes = 2;
    SetDosFaults(full);
    OnFile(2);
    Alt(ScanAltM);
    Type("D:\\");
    Key(KeyEnter);  // "Disk is full."
    OnFile(2);
    Alt(ScanAltC);
    // Relative to the directory shown, this is the source itself.
    Type("A.TXT");
    Key(KeyEnter);  // onto itself
    Extended(ScanEnd);
    // Up past B.TXT and A.TXT to the directory, which holds IN.TXT and so cannot be deleted.
    for (int i = 0; i < 3; ++i) Extended(ScanUp);  // [SUB]
    Alt(ScanAltD);
    Key(KeyEnter);  // Yes
    Key(KeyEnter);  // "not empty"
    Alt(ScanAltN);
    Type("SUB");
    Key(KeyEnter);  // exists
    Alt(ScanAltR);
    Type("A*.TXT");
    Key(KeyEnter);  // not a DOS name
    Key(KeyEsc);
    RunManager();
    ClearDosFaults();
    EXPECT_TRUE(LabelsSeen.count("Disk is full."));
    EXPECT_TRUE(LabelsSeen.count("A file cannot be copied or moved onto itself."));
    EXPECT_TRUE(LabelsSeen.count("The directory SUB is not empty."));
    EXPECT_TRUE(LabelsSeen.count("SUB exists already."));
    EXPECT_TRUE(LabelsSeen.count("Please give a DOS name: up to 8 characters, a dot and 3 more."));
    EXPECT_EQ(Names(c_ / "DOCS"), (std::set<std::string>{"A.TXT", "B.TXT", "C.TXT", "SUB"}));
    EXPECT_EQ(Get(c_ / "DOCS" / "A.TXT"), "alpha");
    EXPECT_TRUE(Names(d_).empty());
}

TEST_F(FileManagerTest, NewDirectoryAndTheViewer) {
    Docs();
    std::string text;
    // Every line ends in CR LF, the last one too. The viewer must still count 120 rows, with no
    // empty row after the final line end.
    for (int i = 1; i <= 120; ++i) text += "Line " + std::to_string(i) + "\r\n";
    Put(c_ / "DOCS" / "C.TXT", text);
    Extended(ScanF1);
    Key(KeyEsc);  // the help window
    Alt(ScanAltN);
    Type("notes");
    // The new directory NOTES is listed before the files, so the last entry is C.TXT as before.
    OnFile(0);
    Alt(ScanAltV);
    Extended(ScanF1);
    Key(KeyEsc);  // the help window over the viewer
    Extended(ScanPgDn);
    Key(KeyEsc);  // closes the viewer
    Key(KeyEsc);  // leaves the file manager
    ShotName = "file_manager_viewer";
    ShootAt = 2;
    RunManager();
    EXPECT_TRUE(fs::is_directory(c_ / "DOCS" / "NOTES"));
    EXPECT_TRUE(LabelsSeen.count("Directory NOTES made."));
    EXPECT_TRUE(ViewerSeen);
    EXPECT_EQ(ViewerColour, SchemeColor(ClrViewerBackground));
    EXPECT_EQ(ViewerRows, 120);
    // The topic depends on the window F1 was pressed in: FILES from the file manager, FILEVIEW
    // from the viewer.
    EXPECT_EQ(HelpTopicsSeen, (std::set<std::string>{"FILES", "FILEVIEW"}));
}

TEST_F(FileManagerTest, CommandsWithoutAFileSaySo) {
    Docs();
    Alt(ScanAltC);  // the cursor is on the drive [C:]
    // Each refused command shows a message that needs its own ENTER before the next command is
    // read.
    Key(KeyEnter);
    Alt(ScanAltV);
    Key(KeyEnter);
    Alt(ScanAltR);
    Key(KeyEnter);
    Extended(ScanEnd);
    for (int i = 0; i < 3; ++i) Extended(ScanUp);
    Key(KeyEnter, LeftShift);  // marks the directory SUB, and only it
    Extended(ScanEnd);         // the cursor on a file does not count while something is marked
    Alt(ScanAltM);
    Key(KeyEnter);
    Key(KeyEsc);
    RunManager();
    // One message for each of the four refusals. This one comes from the move, where something is
    // marked but it is only the directory SUB.
    EXPECT_TRUE(LabelsSeen.count("Only files can be copied or moved: please mark files."));
    EXPECT_TRUE(LabelsSeen.count("Please choose a file first (SHIFT+ENTER marks files)."));
    EXPECT_TRUE(LabelsSeen.count("Please put the cursor on a file first."));
    EXPECT_TRUE(LabelsSeen.count("Please put the cursor on a file or directory first."));
    EXPECT_EQ(Names(c_ / "DOCS"), (std::set<std::string>{"A.TXT", "B.TXT", "C.TXT", "SUB"}));
}

TEST_F(FileManagerTest, OnAScreenOfTwoHundredLinesTheShortDialogIsUsed) {
    // SetUp has already opened a screen, so it is closed before the 200-line mode is opened.
    CloseGraph();
    Open(VGA, VGALo);
    SetHelpTopic("");
    Docs();
    OnFile(2);
    Alt(ScanAltC);
    Type("SUB");
    Key(KeyEsc);
    ShotName = "file_manager_short";
    RunManager();
    // Counted in text rows, so the check does not depend on the pixel height of the font.
    EXPECT_EQ(DialogRect.height, 21 * CharHeight);
    EXPECT_LE(DialogRect.y + DialogRect.height, MaxY) << "the dialog stays on the screen";
    EXPECT_TRUE(LabelsSeen.count("A.TXT copied to"));
    EXPECT_EQ(Get(c_ / "DOCS" / "SUB" / "A.TXT"), "alpha");
}

TEST_F(FileManagerTest, TheFreeSpaceLineNamesTheDriveBeingBrowsed) {
    Docs();
    Extended(71);  // Home: [C:]
    Extended(ScanDown);
    Key(KeyEnter);  // [D:]: the list goes to D:\ while the dialog stays open
    Key(KeyEsc);
    RunManager();
    // Whether each drive's line was shown (its figure may change while other programs write).
    bool c = false, d = false;
    for (const std::string& label : LabelsSeen) {
        // A match at position 0 makes this a test of how the label begins. Once true, the flag
        // stays true for the rest of the labels.
        c = c || (label.rfind("Drive C: ", 0) == 0 && label.find(" free") != std::string::npos);
        d = d || (label.rfind("Drive D: ", 0) == 0 && label.find(" free") != std::string::npos);
    }
    EXPECT_TRUE(c) << "the drive it opened on";
    EXPECT_TRUE(d) << "the drive it went to";
}
