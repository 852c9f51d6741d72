// The build's scripts of the stage and the distribution on a stage of their own: whatever a run
// of the menu left in the stage is removed from it, and ZK.ZIP holds exactly the files the build
// stages, checked with Debian's unzip.
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch and not as an error of its own.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next script or command runs.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Exit status and output of a shell command.
int Shell(const std::string& command, std::string* output = nullptr) {
    std::string out;
    // Standard error is merged into the output because the tests look for the scripts' error
    // messages there and print them on failure.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int status = pclose(p);
    if (output) *output = out;
    // -1 lies outside the range of exit statuses, so a command ended by a signal can never pass
    // for a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DistScripts : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = zk_test::MakeTempDir("zk_dist_");
        ASSERT_FALSE(root_.empty());
        fs::create_directories(Stage());
        for (const auto& [name, content] : Built()) Write(Stage() / name, content);
        // The list sits beside the stage, not in it, so it does not count as a stray file there.
        Write(root_ / "staged-files.txt", "zk\nMENU.TXT\nZK_COLOR.DEF\n");
        LeaveRunFiles();
    }
    fs::path Stage() const { return root_ / "stage"; }
    fs::path Root() const { return root_; }
    // Both the content SetUp writes and the content the tests expect, so the two cannot drift
    // apart.
    static std::map<std::string, std::string> Built() {
        // The literal is split after \x7f because the E that follows is a hex digit and would be
        // read as part of the escape. The length is 1 + 11 = 12 bytes.
        return {{"zk", std::string("\x7f"
                                   "ELF program",
                                   12)},
                {"MENU.TXT", "Iconara\r\n"},
                {"ZK_COLOR.DEF", std::string(1032, '\x55')}};
    }
    // What a run of the menu in the stage leaves there.
    void LeaveRunFiles() {
        Write(Stage() / "ZK.INF", std::string(479, '\0'));
        Write(Stage() / "MENU.BAK", "old menu\r\n");
        Write(Stage() / "TIMELOG.TXT", "log\r\n");
        // A dot file and a directory with a file in it are what a plain shell pattern or a removal
        // of files alone would leave behind.
        Write(Stage() / ".hidden", "x");
        fs::create_directories(Stage() / "SUB");
        Write(Stage() / "SUB" / "A.TXT", "a");
    }
    int Script(const std::string& script, const std::string& defines, std::string* output) {
        // cmake takes -D definitions only ahead of -P. The paths are in single quotes, so they
        // must not contain one; defines goes in as it is, and callers quote their own values.
        return Shell("cmake -DSTAGE='" + Stage().string() + "' -DFILES='" + (root_ / "staged-files.txt").string() +
                         "' " + defines + " -P '" ZK_SOURCE_DIR "/tools/dist/" + script + "'",
                     output);
    }
    int MakeZip(std::string* output, const std::string& more = "") {
        return Script("make_zip.cmake",
                      "-DARCHIVE='" + (root_ / "ZK.ZIP").string() + "' -DZKZIP='" ZK_BIN_DIR "/zkzip' -DWORK='" +
                          (root_ / "content").string() + "' " + more,
                      output);
    }

private:
    fs::path root_;
};

}  // namespace

TEST_F(DistScripts, PruningLeavesTheStageAsTheBuildMadeIt) {
    std::string out;
    ASSERT_EQ(Script("prune_stage.cmake", "", &out), 0) << out;
    // The listing includes dot files but does not descend. A surviving SUB would still fail the
    // comparison, as its name would be an extra key.
    std::map<std::string, std::string> left;
    for (const auto& entry : fs::directory_iterator(Stage()))
        left[entry.path().filename().string()] = Read(entry.path());
    EXPECT_EQ(left, Built());
}

TEST_F(DistScripts, TheArchiveHoldsExactlyTheStagedFiles) {
    if (!fs::exists(fs::path(ZK_BIN_DIR) / "zkzip")) GTEST_SKIP() << "zkzip is not built in " << ZK_BIN_DIR;
    if (Shell("command -v unzip") != 0) GTEST_SKIP() << "Debian's unzip is not installed";
    std::string out;
    ASSERT_EQ(MakeZip(&out), 0) << out;
    std::string names;
    ASSERT_EQ(Shell("unzip -Z1 '" + (Root() / "ZK.ZIP").string() + "' | sort", &names), 0) << names;
    // The run files from SetUp are still in the stage here, so the exact list also shows that
    // packing goes by staged-files.txt and not by what lies in the folder. ZK_COLOR.DEF is stored
    // as $K_COLOR.DEF.
    EXPECT_EQ(names, "$K_COLOR.DEF\nMENU.TXT\nzk\n");
    const fs::path x = Root() / "x";
    ASSERT_EQ(Shell("unzip -q -d '" + x.string() + "' '" + (Root() / "ZK.ZIP").string() + "'", &out), 0) << out;
    EXPECT_EQ(Read(x / "$K_COLOR.DEF"), Built()["ZK_COLOR.DEF"]);
    EXPECT_EQ(Read(x / "MENU.TXT"), Built()["MENU.TXT"]);
    EXPECT_EQ(Read(x / "zk"), Built()["zk"]);

    // A staged file that is missing is an error of the build, not an archive without it.
    Write(Root() / "staged-files.txt", "zk\nMENU.TXT\nZK_COLOR.DEF\nZK.HLP\n");
    EXPECT_NE(MakeZip(&out), 0) << out;
    // A nonzero status alone could come from any failure; the message ties it to the missing file.
    EXPECT_NE(out.find("ZK.HLP is not in the stage"), std::string::npos) << out;
}

// With a strip program the staged programs go into the archive without their debugging
// information and symbol tables, and still run; text and data go in as they are.
TEST_F(DistScripts, ProgramsGoInStrippedAndStillRun) {
    if (!fs::exists(fs::path(ZK_BIN_DIR) / "zkzip")) GTEST_SKIP() << "zkzip is not built in " << ZK_BIN_DIR;
    for (const char* tool : {"unzip", "strip", "readelf"})
        if (Shell(std::string("command -v ") + tool + " >/dev/null") != 0) GTEST_SKIP() << tool << " is not installed";
    if (!fs::exists(fs::path(ZK_STAGE_DIR) / "zk")) GTEST_SKIP() << "the start batch is not staged";
    fs::copy_file(fs::path(ZK_STAGE_DIR) / "zk", Stage() / "zk", fs::copy_options::overwrite_existing);
    std::string out;
    ASSERT_EQ(MakeZip(&out, "-DSTRIP=strip"), 0) << out;
    const fs::path x = Root() / "x";
    ASSERT_EQ(Shell("unzip -q -d '" + x.string() + "' '" + (Root() / "ZK.ZIP").string() + "'", &out), 0) << out;
    // This also fails if the script strips the stage's own copy, since both sizes would then be
    // equal.
    EXPECT_LT(fs::file_size(x / "zk"), fs::file_size(Stage() / "zk"));
    std::string sections;
    ASSERT_EQ(Shell("readelf -S '" + (x / "zk").string() + "'", &sections), 0);
    EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
    EXPECT_EQ(sections.find(".symtab"), std::string::npos);
    // The dynamic symbols must survive, because the loader needs them to start the program.
    EXPECT_NE(sections.find(".dynsym"), std::string::npos);
    // The mode is set outright, so the run below does not depend on the permissions unzip gave the
    // file.
    fs::permissions(x / "zk", fs::perms::owner_all);
    std::string version;
    EXPECT_EQ(Shell("'" + (x / "zk").string() + "' --version", &version), 0);
    // rfind from position 0 can match only at the start, which makes this a prefix test that
    // leaves the version itself open.
    EXPECT_EQ(version.rfind("zk (Iconara) ", 0), 0u) << version;
    EXPECT_EQ(Read(x / "MENU.TXT"), Built()["MENU.TXT"]);
}
