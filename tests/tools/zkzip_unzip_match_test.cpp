// zkzip x against Debian's unzip on the same archives: every file's bytes, permissions and time
// alike. The archives reach each way zkzip has of writing a file: deflated entries inflated whole
// (libdeflate) and streamed (zlib, past the whole-entry limit), stored entries small and large,
// decoded blocks gathered before they are written, files in the folder of the file before them
// and in another, and times on both sides of a change to summer time (the archives hold DOS
// times only, zip -X, as zkzip reads no other). Damaged deflated data is refused, and leaves no
// file.
#include "tests/support/archive_test_support.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
    int st = std::system(command.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Text that deflate shrinks well but not trivially (a repeating pattern of varying lines).
std::string TextOf(std::size_t size, unsigned seed) {
    std::string s;
    s.reserve(size + 64);
    unsigned x = seed * 2654435761u + 1;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += "line " + std::to_string((x >> 8) % 5000) + " of file " + std::to_string(seed) + "\n";
    }
    s.resize(size);
    return s;
}

std::string Bin(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    unsigned x = seed + 7;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

class ZkzipMatchesUnzip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(ZK_BIN_DIR) + "/zkzip")) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        if (Shell("command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Debian's zip and unzip are not installed";
        Work = zk_test::MakeTempDir("zkzip-match-");
    }
    void TearDown() override {
        if (!Work.empty()) fs::remove_all(Work);
    }
    void Put(const std::string& rel, const std::string& data, const char* when) {
        fs::create_directories(fs::path(Work + "/src/" + rel).parent_path());
        ASSERT_TRUE(WriteHostFile(Work + "/src/" + rel, Bytes(data.begin(), data.end())));
        ASSERT_EQ(Shell("TZ=Europe/Berlin touch -d '" + std::string(when) + "' '" + Work + "/src/" + rel + "'"), 0);
    }
    // Extracts with both programs (in the same time zone, which has summer time) and compares
    // every file; returns how many files were compared.
    std::size_t ExtractAndCompare(const std::string& arc) {
        const std::string zk = Work + "/zk", un = Work + "/un";
        fs::remove_all(zk);
        fs::remove_all(un);
        EXPECT_EQ(Shell("cd " + Work + " && TZ=Europe/Berlin " + ZK_BIN_DIR + "/zkzip x " + arc + " -d " + zk +
                        " >/dev/null </dev/null"),
                  0);
        EXPECT_EQ(Shell("cd " + Work + " && TZ=Europe/Berlin unzip -qq " + arc + " -d " + un + " </dev/null"), 0);
        std::size_t compared = 0;
        for (const auto& e : fs::recursive_directory_iterator(un)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), un).string();
            Bytes a, b;
            EXPECT_TRUE(ReadHostFile(zk + "/" + rel, a)) << rel << " is missing";
            ReadHostFile(e.path().string(), b);
            EXPECT_TRUE(a == b) << rel << " differs";
            struct stat sa {
            }, sb{};
            EXPECT_EQ(stat((zk + "/" + rel).c_str(), &sa), 0) << rel;
            stat(e.path().c_str(), &sb);
            EXPECT_EQ(sa.st_mtime, sb.st_mtime) << rel;
            EXPECT_EQ(sa.st_mode & 07777, sb.st_mode & 07777) << rel;
            ++compared;
        }
        return compared;
    }
    std::string Work;
};

TEST_F(ZkzipMatchesUnzip, DeflatedAndStoredEntriesOfEverySize) {
    // In the order given to zip: a/, then b/, then a/ again, so that the folder of one file is
    // sometimes that of the file before and sometimes not.
    std::vector<std::string> names;
    const char* times[] = {"2024-03-31 01:59:58", "2024-03-31 03:00:00", "2024-07-01 12:34:56",
                           "2024-10-27 02:30:00", "2024-10-27 03:30:02", "1999-12-31 23:59:58"};
    for (int i = 0; i < 30; ++i) {
        std::string rel =
            std::string(i % 3 == 1 ? "b/deeper/" : "a/") + "f" + std::to_string(i) + (i % 2 ? ".txt" : ".bin");
        std::size_t size = std::size_t{1} << (i % 19);  // 1 byte to 256 KB
        Put(rel, i % 2 ? TextOf(size, i) : Bin(size, i), times[i % 6]);
        names.push_back(rel);
    }
    Put("a/empty.txt", "", times[2]);
    names.push_back("a/empty.txt");
    // Past the size that is inflated whole: this one is streamed through zlib.
    Put("b/huge.txt", TextOf(17 * 1024 * 1024 + 5, 99), times[2]);
    names.push_back("b/huge.txt");
    Put("b/large.bin", Bin(3 * 1024 * 1024 + 1, 5), times[3]);  // a large stored entry, mapped
    names.push_back("b/large.bin");
    std::string list;
    for (const std::string& n : names) list += " " + n;
    ASSERT_EQ(Shell("cd " + Work + "/src && TZ=Europe/Berlin zip -q -X " + Work + "/d.zip" + list + " </dev/null"), 0);
    ASSERT_EQ(Shell("cd " + Work + "/src && TZ=Europe/Berlin zip -q -X -0 " + Work + "/s.zip" + list + " </dev/null"),
              0);
    EXPECT_EQ(ExtractAndCompare(Work + "/d.zip"), names.size());
    EXPECT_EQ(ExtractAndCompare(Work + "/s.zip"), names.size());
}

TEST_F(ZkzipMatchesUnzip, DamagedDeflatedDataIsRefused) {
    // One entry of 200 KB, then a byte in the middle of its data turned round: either inflate
    // refuses the data or the CRC-32 does, and no file is left.
    Put("one.txt", TextOf(200 * 1024, 3), "2024-07-01 12:00:00");
    ASSERT_EQ(Shell("cd " + Work + "/src && zip -q " + Work + "/d.zip one.txt </dev/null"), 0);
    Bytes arc;
    ASSERT_TRUE(ReadHostFile(Work + "/d.zip", arc));
    for (std::size_t at : {arc.size() / 4, arc.size() / 2}) {
        Bytes bad = arc;
        bad[at] ^= 0xFF;
        ASSERT_TRUE(WriteHostFile(Work + "/bad.zip", bad));
        fs::remove_all(Work + "/out");
        std::string err = Work + "/err.txt";
        int rc = Shell(std::string(ZK_BIN_DIR) + "/zkzip x " + Work + "/bad.zip -d " + Work + "/out >/dev/null 2>" +
                       err + " </dev/null");
        Bytes text;
        ReadHostFile(err, text);
        std::string msg(text.begin(), text.end());
        EXPECT_EQ(rc, 2) << msg;
        EXPECT_TRUE(msg.find("damaged data: ") != std::string::npos || msg.find("bad CRC-32") != std::string::npos)
            << msg;
        EXPECT_FALSE(fs::exists(Work + "/out/one.txt"));
    }
}

}  // namespace
