#include "platform/common/host_files.h"

#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zk_test::MakeTempDir("zk-hostfiles-");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { RemoveHostTree(dir_); }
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
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0666), 0);
    ASSERT_EQ(symlink("ten", (dir_ + "/link").c_str()), 0);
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
        std::string text = "left over";
        EXPECT_EQ(ReadWholeHostFile(dir_ + "/" + c.name, text, c.limit), c.result) << c.name << " " << c.limit;
        EXPECT_EQ(text, c.text) << c.name << " " << c.limit;
    }
}

TEST_F(HostFilesTest, AFileTheHostRefusesIsUnreadable) {
    if (geteuid() == 0) {
        zk_test::SkipForGood();
        GTEST_SKIP() << "root reads every file: an unreadable one cannot be made";
    }
    const std::string path = Put("secret", "text");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(path, text, 100), HostRead::Unreadable);
}

TEST_F(HostFilesTest, WritingReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    const std::string path = Put("result", "a much longer old text");
    ASSERT_TRUE(WriteWholeHostFile(path, std::string("new\0text", 8)));
    std::string text;
    ASSERT_EQ(ReadWholeHostFile(path, text, 100), HostRead::Read);
    EXPECT_EQ(text, std::string("new\0text", 8));
    EXPECT_NE(access((path + ".new").c_str(), F_OK), 0);

    EXPECT_FALSE(WriteWholeHostFile(dir_ + "/absent/result", "x"));
    // A folder in the way: the write fails and the folder stays.
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0777), 0);
    Put("folder/inside", "kept");
    EXPECT_FALSE(WriteWholeHostFile(dir_ + "/folder", "x"));
    EXPECT_EQ(ReadWholeHostFile(dir_ + "/folder/inside", text, 100), HostRead::Read);
    EXPECT_NE(access((dir_ + "/folder.new").c_str(), F_OK), 0);
}

TEST_F(HostFilesTest, ListingSortsTheNamesAndTellsTheirKindsThroughLinks) {
    Put("b.desktop", "");
    ASSERT_EQ(mkdir((dir_ + "/a").c_str(), 0777), 0);
    ASSERT_EQ(symlink("a", (dir_ + "/c-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("b.desktop", (dir_ + "/d-to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir_ + "/e-dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir_ + "/f-pipe").c_str(), 0666), 0);
    std::vector<HostDirEntry> entries;
    ASSERT_TRUE(ListHostFolder(dir_, entries));
    const std::pair<const char*, HostEntryKind> expected[] = {
        {"a", HostEntryKind::Directory},           {"b.desktop", HostEntryKind::File},
        {"c-to-folder", HostEntryKind::Directory}, {"d-to-file", HostEntryKind::File},
        {"e-dangling", HostEntryKind::Other},      {"f-pipe", HostEntryKind::Other},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, expected[i].first);
        EXPECT_EQ(entries[i].Kind, expected[i].second) << entries[i].Name;
    }
    EXPECT_FALSE(ListHostFolder(dir_ + "/absent", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(ListHostFolder(dir_ + "/b.desktop", entries));
}

TEST_F(HostFilesTest, MakingAFolderTellsWhatStoodThere) {
    Put("file", "");
    ASSERT_EQ(mkdir((dir_ + "/there").c_str(), 0777), 0);
    ASSERT_EQ(symlink("there", (dir_ + "/link").c_str()), 0);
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
        EXPECT_EQ(HostPathKind(dir_ + "/" + c.path, kind) && kind == HostEntryKind::Directory, c.made) << c.path;
    }
    EXPECT_FALSE(MakeHostFolders(""));
}

TEST_F(HostFilesTest, TheRealPathResolvesLinksAndDotsAndThePermissionsAreTold) {
    const std::string real = HostRealPath(dir_);
    ASSERT_FALSE(real.empty());
    ASSERT_EQ(mkdir((dir_ + "/there").c_str(), 0777), 0);
    ASSERT_EQ(symlink("there", (dir_ + "/link").c_str()), 0);
    const std::string file = Put("there/run", "");
    ASSERT_EQ(chmod(file.c_str(), 04751), 0);
    EXPECT_EQ(HostRealPath(dir_ + "/link/./run"), real + "/there/run");
    EXPECT_EQ(HostRealPath(dir_ + "/there/../link"), real + "/there");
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
    ASSERT_EQ(mkdir((tree + "/sub/readonly").c_str(), 0555), 0);  // empty: removable all the same
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/out").c_str()), 0);
    EXPECT_TRUE(RemoveHostTree(tree));
    EXPECT_NE(access(tree.c_str(), F_OK), 0);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(outside + "/keep", text, 100), HostRead::Read);
    EXPECT_TRUE(RemoveHostTree(outside));
    EXPECT_TRUE(RemoveHostTree(dir_ + "/absent"));
}

TEST_F(HostFilesTest, ScratchFoldersAreNewPrivateFoldersUnderTmpdir) {
    const std::string a = MakeHostScratchFolder("zk-scratch-"), b = MakeHostScratchFolder("zk-scratch-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(a.rfind(std::string(tmp) + "/zk-scratch-", 0), 0u) << a;
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(RemoveHostTree(a));
    EXPECT_TRUE(RemoveHostTree(b));
}

}  // namespace

namespace {

std::string LinkTarget(const std::string& path) {
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

TEST_F(HostFilesTest, PlacingALinkMakesReplacesOrKeepsItButNeverReplacesAFile) {
    const std::string link = dir_ + "/zk_prog";
    EXPECT_EQ(PlaceHostLink("/opt/a/zk_prog", link), HostLink::Placed);
    EXPECT_EQ(LinkTarget(link), "/opt/a/zk_prog");
    EXPECT_EQ(PlaceHostLink("/opt/a/zk_prog", link), HostLink::Kept);
    // The prefix moved: the link (dangling now) follows.
    EXPECT_EQ(PlaceHostLink("/opt/b/zk_prog", link), HostLink::Placed);
    EXPECT_EQ(LinkTarget(link), "/opt/b/zk_prog");
    // A file of the user's own stays as it is.
    const std::string own = Put("ZK.HLP", "mine");
    EXPECT_EQ(PlaceHostLink("/opt/b/ZK.HLP", own), HostLink::InTheWay);
    std::string text;
    EXPECT_EQ(ReadWholeHostFile(own, text, 100), HostRead::Read);
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(PlaceHostLink("/opt/b/x", dir_ + "/no/such/folder/x"), HostLink::Failed);
}

}  // namespace
