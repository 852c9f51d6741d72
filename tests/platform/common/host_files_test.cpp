/*
 * Runs the host file functions against real files, folders, links and pipes in a temporary folder
 * and checks both the result codes and what is left on disk. Much of it is about replacing a file:
 * new text goes into a temporary beside the target, which takes the target's place only when the
 * replacement finishes. That is why many tests end by listing the folder, where a forgotten
 * temporary would show up as an extra name. The rest covers reading, listing, making and removing
 * folders, resolving paths and placing links.
 */
#include "platform/common/host_files.h"

#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zk_test::MakeTempDir("zk-hostfiles-");
        // A failed assertion here keeps the test body from running; with an empty folder name the
        // paths would start at the root of the file system.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { RemoveHostTree(dir_); }
    // Makes or overwrites a file and returns its full path. The name may hold a subfolder, which
    // must exist already. The stream is a temporary that closes at the end of its statement, so
    // the text is in the file before the path is returned.
    std::string Put(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
        return dir_ + "/" + name;
    }
    std::string dir_;
};

TEST_F(HostFilesTest, ReadingGivesTheWholeFileOrSaysWhyNot) {
    Put("ten", "0123456789");
    Put("empty", "");
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0777), 0);
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a reader that did not check the kind first would hang the test.
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0666), 0);
    // The target is relative and is resolved from the folder the link stands in, not from the
    // working directory.
    ASSERT_EQ(symlink("ten", (dir_ + "/link").c_str()), 0);
    // The limit is inclusive: ten bytes pass with a limit of 10 and are too large for 9, and an
    // empty file passes even with 0.
    struct {
        const char* name;
        std::size_t limit;
        HostRead result;
        const char* text;
    } cases[] = {
        {"ten", 10, HostRead::Read, "0123456789"},  // exactly at the limit
        {"ten", 9, HostRead::TooLarge, ""},
        {"empty", 0, HostRead::Read, ""},
        {"link", 100, HostRead::Read, "0123456789"},  // a link is read through
        {"absent", 100, HostRead::Missing, ""},
        {"ten/below", 100, HostRead::Missing, ""},  // a file where a folder should be
        {"folder", 100, HostRead::NotAFile, ""},
        {"pipe", 100, HostRead::NotAFile, ""},  // refused at once, not waited on
    };
    for (const auto& c : cases) {
        // Starts with text in it, so that a failed read is seen to empty the string rather than
        // leave it alone.
        std::string text = "left over";
        EXPECT_EQ(ReadWholeHostFile(dir_ + "/" + c.name, text, c.limit), c.result) << c.name << " " << c.limit;
        EXPECT_EQ(text, c.text) << c.name << " " << c.limit;
    }
}

TEST_F(HostFilesTest, AFileTheHostRefusesIsUnreadable) {
    // Permission bits do not hold root back, so the read would succeed and the test would fail for
    // no good reason.
    if (geteuid() == 0) {
        zk_test::SkipForGood();
        GTEST_SKIP() << "root reads every file: an unreadable one cannot be made";
    }
    const std::string path = Put("secret", "text");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(path, text, 100), HostRead::Unreadable);
}

// The names in the test's folder, so that a test sees any temporary file left behind.
std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<HostDirEntry> entries;
    // The names come sorted, so callers can compare them with a list in a fixed order. A folder
    // that cannot be listed gives no names.
    ListHostFolder(dir, entries);
    std::vector<std::string> names;
    for (const HostDirEntry& e : entries) names.push_back(e.Name);
    return names;
}

TEST_F(HostFilesTest, WritingReplacesTheWholeFileWithANewFilesModeAndLeavesNoTemporaryBehind) {
    const std::string path = Put("result", "a much longer old text");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The mask belongs to the whole process, so it is put back before the assertion, which may
    // leave the test early. With 022 a new file gets 0666 less the write bits for group and
    // others, 0644, and the old file's 0600 must not survive.
    const mode_t oldMask = umask(022);
    // The length is given because the text holds a zero byte: three letters, the zero and four
    // letters make 8. Without it the string would end at "new".
    const bool written = WriteWholeHostFile(path, std::string("new\0text", 8));
    umask(oldMask);
    ASSERT_TRUE(written);
    std::string text;
    ASSERT_EQ(ReadWholeHostFile(path, text, 100), HostRead::Read);
    EXPECT_EQ(text, std::string("new\0text", 8));
    HostEntryKind kind;
    unsigned mode = 0;
    ASSERT_TRUE(HostPathKind(path, kind, &mode));
    EXPECT_EQ(mode, 0644u);  // as a file newly made there
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"result"});

    // A link standing there is replaced, not written through.
    Put("target", "kept");
    ASSERT_EQ(symlink("target", (dir_ + "/link").c_str()), 0);
    ASSERT_TRUE(WriteWholeHostFile(dir_ + "/link", "new"));
    HostEntryInfo info;
    // The details describe the entry itself, so a link still standing here would be reported as
    // one. The old target is read afterwards to show that nothing was written through.
    ASSERT_TRUE(HostEntryDetails(dir_ + "/link", info));
    EXPECT_FALSE(info.IsLink);
    ASSERT_EQ(ReadWholeHostFile(dir_ + "/target", text, 100), HostRead::Read);
    EXPECT_EQ(text, "kept");
}

// Bytes written already can be written over (a header finished after its data), buffered or
// not, and the file goes on after its end as before.
TEST_F(HostFilesTest, AReplacementCanWriteOverWhatItHasWritten) {
    const std::string path = dir_ + "/patched";
    HostFileReplacement out;
    ASSERT_TRUE(out.Begin(path));
    // Ten bytes: "head:" fills 0 to 4, the placeholder 5 to 8 and the bar 9, which is where the
    // offsets 5 and 10 below come from.
    ASSERT_TRUE(out.Write("head:????|"));
    const std::string big(200000, 'b');
    ASSERT_TRUE(out.Write(big));
    ASSERT_TRUE(out.Overwrite(5, "1234", 4));
    ASSERT_TRUE(out.Write("|tail"));
    // Offset 10 + 200000 - 2 = 200008 is the last pair of b's. The tail already stands behind it
    // at 200010 and must be neither moved nor cut off.
    ASSERT_TRUE(out.Overwrite(10 + big.size() - 2, "BB", 2));
    ASSERT_TRUE(out.Finish());
    std::string text;
    ASSERT_EQ(ReadWholeHostFile(path, text, 300000), HostRead::Read);
    EXPECT_EQ(text, "head:1234|" + big.substr(0, big.size() - 2) + "BB|tail");
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"patched"});
}

// Every way a replacement can fail leaves the old file as it was and nothing beside it.
TEST_F(HostFilesTest, AFailedReplacementLeavesTheOldFileAndNoTemporary) {
    // The first three fail at different steps: making the temporary, putting it in place of the
    // target, and writing to it. Abandoning is no failure, so no step is reported for it.
    enum How { MissingFolder, FolderInTheWay, WriteRefused, Abandoned };
    const struct {
        How how;
        HostFileReplacement::Step failedAt;
    } cases[] = {
        {MissingFolder, HostFileReplacement::Step::Making},
        {FolderInTheWay, HostFileReplacement::Step::Placing},
        {WriteRefused, HostFileReplacement::Step::Writing},  // the disk full, or the file size limit
        {Abandoned, HostFileReplacement::Step::None},
    };
    const std::string big(300 * 1024, 'x');  // past the buffer: written while it is added
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from the same fresh folder, so leftovers of one case cannot be blamed
        // on the next.
        RemoveHostTree(dir_);
        ASSERT_TRUE(MakeHostFolders(dir_));
        const std::string old = Put("data", "the old text");
        ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0777), 0);
        // The folder in the way is not empty, so the test also shows that its contents survive.
        Put("folder/inside", "kept");
        const std::string path = c.how == MissingFolder    ? dir_ + "/absent/data"
                                 : c.how == FolderInTheWay ? dir_ + "/folder"
                                                           : old;
        if (c.how == WriteRefused) {
            // In a child whose files may not grow past 1000 bytes, so that the writes fail.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // By default the signal sent at the size limit ends the process; ignored, it lets
                // the write return an error that the replacement can report.
                signal(SIGXFSZ, SIG_IGN);
                // Both the soft and the hard limit are lowered, which an ordinary process cannot
                // undo, so this must stay in the child and away from the other tests.
                const rlimit limit{1000, 1000};
                setrlimit(RLIMIT_FSIZE, &limit);
                HostFileReplacement file;
                const bool ok = file.Begin(path) && file.Write("small") && file.Write(big) && file.Finish();
                // The child answers through its exit code, as a test assertion would return into
                // the parent's code and run the rest twice. Leaving by _exit also runs no
                // destructor, so the temporary must be gone as soon as the write has failed.
                _exit(!ok && file.FailedAt() == c.failedAt && !file.ErrorText().empty() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_FALSE(WriteWholeHostFile(path + "/below", "x"));  // and a path through a file
        } else {
            HostFileReplacement file;
            // With the folder missing, Begin fails and nothing is written. With a folder in the
            // way both calls succeed, and only Finish finds out.
            bool ok = file.Begin(path) && file.Write(big);
            if (c.how == Abandoned) {
                ASSERT_TRUE(ok);
                file.Write("more");
            } else {
                ok = ok && file.Finish();
                EXPECT_FALSE(ok);
                EXPECT_FALSE(file.ErrorText().empty());
            }
            EXPECT_EQ(file.FailedAt(), c.failedAt);
            if (c.how == Abandoned) file.Abandon();
            // Finish has to refuse after a failure as well as after Abandon, or it could still put
            // a half-written file in place.
            EXPECT_FALSE(file.Finish());  // nothing is left to finish
        }
        std::string text;
        ASSERT_EQ(ReadWholeHostFile(old, text, 100), HostRead::Read);
        EXPECT_EQ(text, "the old text");
        EXPECT_EQ(ReadWholeHostFile(dir_ + "/folder/inside", text, 100), HostRead::Read);
        // The replacement object has gone out of scope by now, so this also covers what its
        // destructor leaves behind.
        EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"data", "folder"}));
        EXPECT_EQ(NamesIn(dir_ + "/folder"), std::vector<std::string>{"inside"});
    }
}

TEST_F(HostFilesTest, TwoWritersOfOneFileEachWriteTheirOwnTemporaryAndTheLastToFinishWins) {
    const std::string path = Put("shared", "old");
    // Both are open at once and their writes interleave; a shared temporary would mix the two
    // texts.
    HostFileReplacement first, second;
    ASSERT_TRUE(first.Begin(path));
    ASSERT_TRUE(first.Write(std::string(100 * 1024, 'a')));
    ASSERT_TRUE(second.Begin(path));
    EXPECT_EQ(NamesIn(dir_).size(), 3u);  // the file and two temporaries
    ASSERT_TRUE(second.Write("second"));
    ASSERT_TRUE(first.Write("end of the first"));
    ASSERT_TRUE(second.Finish());
    std::string text;
    ASSERT_EQ(ReadWholeHostFile(path, text, 1 << 20), HostRead::Read);
    EXPECT_EQ(text, "second");
    // The first writer began earlier but finishes later, so its whole text replaces "second" and
    // nothing of the other is left.
    ASSERT_TRUE(first.Finish());
    ASSERT_EQ(ReadWholeHostFile(path, text, 1 << 20), HostRead::Read);
    EXPECT_EQ(text, std::string(100 * 1024, 'a') + "end of the first");
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"shared"});
}

TEST_F(HostFilesTest, ListingSortsTheNamesAndTellsTheirKindsThroughLinks) {
    // Made before "a" on purpose, so that the order of making differs from the sorted order.
    Put("b.desktop", "");
    ASSERT_EQ(mkdir((dir_ + "/a").c_str(), 0777), 0);
    ASSERT_EQ(symlink("a", (dir_ + "/c-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("b.desktop", (dir_ + "/d-to-file").c_str()), 0);
    // A link that leads nowhere is still listed, but has no kind to take from its target and so
    // counts as Other.
    ASSERT_EQ(symlink("nowhere", (dir_ + "/e-dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir_ + "/f-pipe").c_str(), 0666), 0);
    std::vector<HostDirEntry> entries;
    ASSERT_TRUE(ListHostFolder(dir_, entries));
    const std::pair<const char*, HostEntryKind> expected[] = {
        {"a", HostEntryKind::Directory},           {"b.desktop", HostEntryKind::File},
        {"c-to-folder", HostEntryKind::Directory}, {"d-to-file", HostEntryKind::File},
        {"e-dangling", HostEntryKind::Other},      {"f-pipe", HostEntryKind::Other},
    };
    // Asserted, since the loop uses one index for both lists and would run past the shorter one.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, expected[i].first);
        EXPECT_EQ(entries[i].Kind, expected[i].second) << entries[i].Name;
    }
    // The list still holds the six names from before; a failed listing has to clear them.
    EXPECT_FALSE(ListHostFolder(dir_ + "/absent", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(ListHostFolder(dir_ + "/b.desktop", entries));
}

TEST_F(HostFilesTest, MakingAFolderTellsWhatStoodThere) {
    Put("file", "");
    ASSERT_EQ(mkdir((dir_ + "/there").c_str(), 0777), 0);
    ASSERT_EQ(symlink("there", (dir_ + "/link").c_str()), 0);
    // The order matters: "new" is made by the first entry and found by the second. In "absent/new"
    // the parent is missing, and this function makes a single level only.
    struct {
        const char* name;
        HostMakeDir result;
    } cases[] = {
        {"new", HostMakeDir::Made},          {"new", HostMakeDir::Existed},
        {"there", HostMakeDir::Existed},     {"link", HostMakeDir::LinkInTheWay},  // even though it points at a folder
        {"file", HostMakeDir::FileInTheWay}, {"absent/new", HostMakeDir::Failed},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeHostFolder(dir_ + "/" + c.name), c.result) << c.name;
    HostEntryKind kind;
    ASSERT_TRUE(HostPathKind(dir_ + "/new", kind));
    EXPECT_EQ(kind, HostEntryKind::Directory);
}

TEST_F(HostFilesTest, MakingFoldersCreatesTheMissingParentsAndGoesThroughLinksToFolders) {
    Put("file", "");
    ASSERT_EQ(mkdir((dir_ + "/there").c_str(), 0777), 0);
    ASSERT_EQ(symlink("there", (dir_ + "/link").c_str()), 0);
    // The entries build on each other. The last one climbs from a/b/c back to a and makes a/d,
    // which works only because the first entry made a/b/c.
    struct {
        const char* path;
        bool made;
    } cases[] = {
        {"a/b/c", true},       {"a/b/c/", true},      // already there, written with a slash at the end
        {"x//y", true},        {"link/inner", true},  // a link to a folder is gone through, as cd would
        {"file/inner", false}, {"a/b/c/../../d", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeHostFolders(dir_ + "/" + c.path), c.made) << c.path;
        HostEntryKind kind = HostEntryKind::Other;
        // A missing path makes the left side false, so one comparison covers both outcomes: a
        // folder where success is expected, none where it is not.
        EXPECT_EQ(HostPathKind(dir_ + "/" + c.path, kind) && kind == HostEntryKind::Directory, c.made) << c.path;
    }
    EXPECT_FALSE(MakeHostFolders(""));
}

TEST_F(HostFilesTest, TheRealPathResolvesLinksAndDotsAndThePermissionsAreTold) {
    // The temporary folder may itself lie behind a link, so the expected paths are built on its
    // resolved form.
    const std::string real = HostRealPath(dir_);
    ASSERT_FALSE(real.empty());
    ASSERT_EQ(mkdir((dir_ + "/there").c_str(), 0777), 0);
    ASSERT_EQ(symlink("there", (dir_ + "/link").c_str()), 0);
    const std::string file = Put("there/run", "");
    // The leading 4 is the set-user-ID bit; it shows that the bits above 0777 are reported too.
    ASSERT_EQ(chmod(file.c_str(), 04751), 0);
    EXPECT_EQ(HostRealPath(dir_ + "/link/./run"), real + "/there/run");
    EXPECT_EQ(HostRealPath(dir_ + "/there/../link"), real + "/there");
    // A path whose last part does not exist has no real path, and the answer is empty.
    EXPECT_EQ(HostRealPath(dir_ + "/link/absent"), "");
    HostEntryKind kind;
    unsigned permissions = 0;
    ASSERT_TRUE(HostPathKind(dir_ + "/link/run", kind, &permissions));
    EXPECT_EQ(kind, HostEntryKind::File);
    EXPECT_EQ(permissions, 04751u);
    EXPECT_FALSE(HostPathKind(dir_ + "/absent", kind, &permissions));
}

TEST_F(HostFilesTest, RemovingATreeDoesNotFollowLinksOutOfIt) {
    const std::string outside = zk_test::MakeTempDir("zk-hostfiles-outside-");
    ASSERT_FALSE(outside.empty());
    std::ofstream(outside + "/keep") << "kept";
    const std::string tree = dir_ + "/tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0777), 0);
    Put("tree/sub/file", "x");
    // Removing an empty folder needs write permission on its parent, not on itself.
    ASSERT_EQ(mkdir((tree + "/sub/readonly").c_str(), 0555), 0);  // empty: removable all the same
    // The link leads to a folder outside the tree. Only the link may go, and the file behind it is
    // read afterwards to prove that it was left alone.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/out").c_str()), 0);
    EXPECT_TRUE(RemoveHostTree(tree));
    EXPECT_NE(access(tree.c_str(), F_OK), 0);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(outside + "/keep", text, 100), HostRead::Read);
    // This folder is not below the fixture's own, so TearDown would not remove it.
    EXPECT_TRUE(RemoveHostTree(outside));
    // Removing what is not there counts as success, so a cleanup may be repeated.
    EXPECT_TRUE(RemoveHostTree(dir_ + "/absent"));
}

TEST_F(HostFilesTest, ScratchFoldersAreNewPrivateFoldersUnderTmpdir) {
    // The same prefix twice must give two folders, so the rest of the name has to differ.
    const std::string a = MakeHostScratchFolder("zk-scratch-"), b = MakeHostScratchFolder("zk-scratch-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    const char* tmp = std::getenv("TMPDIR");
    // The test needs TMPDIR to be set; the assertion also keeps a null pointer out of the string
    // built next.
    ASSERT_NE(tmp, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(a.rfind(std::string(tmp) + "/zk-scratch-", 0), 0u) << a;
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits and leaves the permissions, which must shut out everyone
    // but the owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(RemoveHostTree(a));
    EXPECT_TRUE(RemoveHostTree(b));
}

}  // namespace

namespace {

std::string LinkTarget(const std::string& path) {
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    // The call adds no zero byte, so the length comes from its result. A path that is missing or
    // no link gives an empty string.
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

TEST_F(HostFilesTest, PlacingALinkMakesReplacesOrKeepsItButNeverReplacesAFile) {
    const std::string link = dir_ + "/zk_prog";
    // The target does not exist here: placing a link does not require it to.
    EXPECT_EQ(PlaceHostLink("/opt/a/zk_prog", link), HostLink::Placed);
    EXPECT_EQ(LinkTarget(link), "/opt/a/zk_prog");
    EXPECT_EQ(PlaceHostLink("/opt/a/zk_prog", link), HostLink::Kept);
    // The prefix moved: the link (dangling now) follows.
    EXPECT_EQ(PlaceHostLink("/opt/b/zk_prog", link), HostLink::Placed);
    EXPECT_EQ(LinkTarget(link), "/opt/b/zk_prog");
    // A file of the user's own stays as it is.
    const std::string own = Put("ZK.HLP", "mine");
    // A regular file is never replaced, although a link with another target was replaced just
    // above.
    EXPECT_EQ(PlaceHostLink("/opt/b/ZK.HLP", own), HostLink::InTheWay);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(own, text, 100), HostRead::Read);
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(PlaceHostLink("/opt/b/x", dir_ + "/no/such/folder/x"), HostLink::Failed);
}

}  // namespace
