// zkzip run as a program: listing, testing and extracting fixture archives, and its exit status
// and messages for a damaged archive.
#include "test_scratch.h"
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Runs the built zkzip program through the shell and checks its exit status, output and error
// text. RunTool starts the program and gathers all three into a ToolRun, whose fields the tests
// compare. The fixture finds the archives and makes a scratch folder for each test, which it
// removes afterwards. A program that is not built or fixtures that are absent skip the test
// instead of failing it.
struct ToolRun {
    int Exit = -1;
    std::string Out, Err;
};

// popen hands back only one stream, so standard error goes to a file named after the process id
// and is read once the program has ended. The shell splits args, so paths in it must hold no
// blanks.
ToolRun RunTool(const std::string& args) {
    ToolRun r;
    std::string errFile = fs::temp_directory_path() / ("zkzip-err-" + std::to_string(getpid()));
    std::string cmd = std::string(ZK_BIN_DIR) + "/zkzip " + args + " 2>" + errFile;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
        int st = pclose(p);
        // Exit stays -1 for a program killed by a signal, which keeps it apart from the statuses
        // 0, 1 and 2 that the tests expect.
        r.Exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    Bytes err;
    ReadHostFile(errFile, err);
    r.Err.assign(err.begin(), err.end());
    fs::remove(errFile);
    return r;
}

class Zkzip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(ZK_BIN_DIR) + "/zkzip")) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        Dir = FixtureDir("zip-generated");
        if (Dir.empty()) GTEST_SKIP() << "fixtures/zip-generated is absent beside the project";
        std::string tmpl = zk_test::TempRoot() + "/zkzip-test-XXXXXX";
        Work = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped, and then Work is still empty.
        if (!Work.empty()) fs::remove_all(Work);
    }
    std::string Dir, Work;
};

TEST_F(Zkzip, ListsTestsAndExtracts) {
    ToolRun l = RunTool("l " + Dir + "/implode-8k-3trees.zip");
    EXPECT_EQ(l.Exit, 0) << l.Err;
    EXPECT_NE(l.Out.find("Imploded8K3       28352      60028  df259482  TEXT.TXT"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("6 entries"), std::string::npos);

    ToolRun t = RunTool("t " + Dir + "/reduce3.zip");
    EXPECT_EQ(t.Exit, 0) << t.Err;
    EXPECT_NE(t.Out.find("OK      REP.TXT"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(Work));

    ToolRun x = RunTool("x " + Dir + "/shrink.zip -d " + Work);
    EXPECT_EQ(x.Exit, 0) << x.Err;
    Bytes text;
    ASSERT_TRUE(ReadHostFile(Work + "/TEXT.TXT", text));
    EXPECT_EQ(Sha256Hex(text), "852b9e60be2f0edcb2c7be6a1c2c428df64b4221f361658ea2538015e53850ca");
    EXPECT_EQ(std::distance(fs::directory_iterator(Work), fs::directory_iterator{}), 6);
}

TEST_F(Zkzip, DamagedArchiveFailsWithTheStatusText) {
    Bytes zip;
    ASSERT_TRUE(ReadHostFile(Dir + "/implode-4k-3trees.zip", zip));
    zip[2000] ^= 0x10;  // inside TEXT.TXT's compressed data
    ASSERT_TRUE(WriteHostFile(Work + "/bad.zip", zip));
    ToolRun t = RunTool("t " + Work + "/bad.zip");
    EXPECT_EQ(t.Exit, 1);
    EXPECT_NE(t.Err.find("TEXT.TXT: "), std::string::npos) << t.Err;
    EXPECT_NE(t.Out.find("OK      BIN.DAT"), std::string::npos);  // the other entries are still tested

    ToolRun n = RunTool("t " + Dir + "/manifest.txt");
    EXPECT_EQ(n.Exit, 1);
    EXPECT_NE(n.Err.find("Not a ZIP file"), std::string::npos) << n.Err;

    ToolRun u = RunTool("q " + Work + "/bad.zip");
    // An unknown command letter gives 2, while an archive that fails gives 1.
    EXPECT_EQ(u.Exit, 2);
}

}  // namespace
