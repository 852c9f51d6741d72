// An entry beyond 4 GB, end to end against Info-ZIP's zip and unzip, 7-Zip and Python's
// zipfile. The input is a sparse file of 4 GiB and 8 MiB (nothing of it on the disk) with a few
// marked pieces: at the start, across the 4 GiB boundary and at the very end. Info-ZIP's zip
// deflates it (-1, a small archive) and stores it (-0); zkzip l shows the sizes of the Zip64
// fields and the CRC-32 that zip counted, zkzip t checks both archives over the whole entry, and
// the stored one is extracted once, checked and removed at once. zkzip a writes it (stored, as it
// writes every file beyond 4 GB) with a Zip64 field in both headers, which unzip -t, 7zz t and
// zipfile accept. The disk needs room for one stored archive and one extracted copy at a time.
#include "archive/crc32.h"
#include "tests/support/archive_test_support.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t BigSize = (std::uint64_t{1} << 32) + 8 * 1024 * 1024 + 7;

int Shell(const std::string& command) {
    int st = std::system((command + " </dev/null").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Output(const std::string& command, int& exit) {
    std::string out;
    if (FILE* p = popen((command + " </dev/null 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int st = pclose(p);
        exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

// The marked pieces of the input; everything else is zero.
struct Mark {
    std::uint64_t At;
    Bytes Data;
};

std::vector<Mark> Marks() {
    auto piece = [](std::uint64_t at, std::size_t size, unsigned seed) {
        Mark m{at, Bytes(size)};
        unsigned x = seed;
        for (auto& b : m.Data) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        return m;
    };
    return {piece(0, 4096, 1), piece((std::uint64_t{1} << 32) - 40000, 100000, 2), piece(BigSize - 777, 777, 3)};
}

// The CRC-32 of the whole input, counted from its pieces.
std::uint32_t ExpectedCrc(const std::vector<Mark>& marks) {
    static const Bytes zeros(1 << 20);
    std::uint32_t reg = 0xFFFFFFFFu;
    std::uint64_t at = 0;
    auto zerosUpTo = [&](std::uint64_t end) {
        while (at < end) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), end - at));
            reg = Crc32Update(reg, zeros.data(), n);
            at += n;
        }
    };
    for (const Mark& m : marks) {
        zerosUpTo(m.At);
        reg = Crc32Update(reg, m.Data.data(), m.Data.size());
        at += m.Data.size();
    }
    zerosUpTo(BigSize);
    return ~reg;
}

std::uint64_t Le(const Bytes& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

class ZkzipLargeEntry : public ::testing::Test {
protected:
    void SetUp() override {
        Zkzip = std::string(ZK_BIN_DIR) + "/zkzip";
        if (!fs::exists(Zkzip)) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        for (const char* tool : {"zip", "unzip", "7zz", "python3", "cmp"})
            if (Shell(std::string("command -v ") + tool + " >/dev/null 2>&1") != 0)
                GTEST_SKIP() << tool << " is not installed (zip, unzip, 7zip, python3, diffutils)";
        struct statvfs fsInfo {};
        const std::string root = zk_test::TempRoot();
        const std::uint64_t needed = 2 * BigSize + (std::uint64_t{512} << 20);
        if (statvfs(root.c_str(), &fsInfo) != 0 || std::uint64_t{fsInfo.f_bavail} * fsInfo.f_frsize < needed)
            GTEST_SKIP() << "less than " << (needed >> 20) << " MB free under " << root
                         << " (a stored archive of a 4 GiB entry and its extracted copy)";
        Work = zk_test::MakeTempDir("zkzip-large-");
        ASSERT_FALSE(Work.empty());
        Input = Work + "/big.bin";
        std::ofstream f(Input, std::ios::binary);
        for (const Mark& m : Marks()) {
            f.seekp(static_cast<std::streamoff>(m.At));
            f.write(reinterpret_cast<const char*>(m.Data.data()), static_cast<std::streamsize>(m.Data.size()));
        }
        f.close();
        ASSERT_TRUE(f);
        ASSERT_EQ(fs::file_size(Input), BigSize);
        // Both times the same, whatever the local time zone: zip and zkzip a keep DOS times.
        ASSERT_EQ(Shell("touch -d '2024-05-06 07:08:10' " + Input), 0);
    }
    void TearDown() override {
        if (!Work.empty()) fs::remove_all(Work);
    }
    std::string Zkzip, Work, Input;
};

TEST_F(ZkzipLargeEntry, IsListedTestedExtractedAndWrittenAsPeersReadIt) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08" PRIx32, ExpectedCrc(Marks()));
    const std::string size = std::to_string(BigSize);
    int exit = -1;

    // Deflated by Info-ZIP's zip: streamed through zlib, counted in 64 bits.
    ASSERT_EQ(Shell("cd " + Work + " && zip -q -1 deflated.zip big.bin"), 0);
    std::string out = Output(Zkzip + " l " + Work + "/deflated.zip", exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_NE(out.find("Deflated"), std::string::npos) << out;
    EXPECT_NE(out.find(" " + size + "  2024-05-06 07:08  " + crc + "  big.bin"), std::string::npos) << out;
    out = Output(Zkzip + " t " + Work + "/deflated.zip", exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_EQ(out, "OK      big.bin\n");
    fs::remove(Work + "/deflated.zip");

    // Stored by Info-ZIP's zip: listed, tested, and extracted once.
    ASSERT_EQ(Shell("cd " + Work + " && zip -q -0 stored.zip big.bin"), 0);
    out = Output(Zkzip + " l " + Work + "/stored.zip", exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_NE(out.find("Stored       " + size + " " + size + "  2024-05-06 07:08  " + crc + "  big.bin"),
              std::string::npos)
        << out;
    out = Output(Zkzip + " t " + Work + "/stored.zip", exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_EQ(out, "OK      big.bin\n");
    out = Output(Zkzip + " x -q -d " + Work + "/out " + Work + "/stored.zip", exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_EQ(Shell("cmp " + Input + " " + Work + "/out/big.bin"), 0);
    fs::remove_all(Work + "/out");
    fs::remove(Work + "/stored.zip");

    // A method forced on it is refused by name: the encoders take a file whole into memory.
    out = Output(Zkzip + " a -m shrink! " + Work + "/forced.zip " + Input, exit);
    EXPECT_EQ(exit, 50) << out;
    EXPECT_NE(out.find("big.bin: larger than 4 GB"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(Work + "/forced.zip"));

    // Written by zkzip a (the automatic choice stores a file of that size).
    const std::string zk = Work + "/zk.zip";
    out = Output("cd " + Work + " && " + Zkzip + " a zk.zip big.bin", exit);
    ASSERT_EQ(exit, 0) << out;
    // The local header: both sizes FFFFFFFFh, both in its Zip64 field.
    Bytes head(64);
    {
        std::ifstream f(zk, std::ios::binary);
        f.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    EXPECT_EQ(Le(head, 0, 4), 0x04034B50u);
    EXPECT_EQ(Le(head, 4, 2), 45u);
    EXPECT_EQ(Le(head, 8, 2), 0u);  // stored
    EXPECT_EQ(Le(head, 18, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Le(head, 22, 4), 0xFFFFFFFFu);
    ASSERT_EQ(Le(head, 26, 2), 7u);
    ASSERT_EQ(Le(head, 28, 2), 20u);
    EXPECT_EQ(Le(head, 37, 2), 0x0001u);
    EXPECT_EQ(Le(head, 39, 2), 16u);
    EXPECT_EQ(Le(head, 41, 8), BigSize);
    EXPECT_EQ(Le(head, 49, 8), BigSize);
    out = Output(Zkzip + " l " + zk, exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_NE(out.find("Stored       " + size + " " + size + "  2024-05-06 07:08  " + crc + "  big.bin"),
              std::string::npos)
        << out;
    out = Output("unzip -tq " + zk, exit);
    EXPECT_EQ(exit, 0) << out;
    out = Output("7zz t " + zk, exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
    out = Output(
        "python3 -c \"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "i = z.getinfo('big.bin')\n"
        "print(z.testzip(), i.file_size, i.compress_size, '%08x' % i.CRC)\" " +
            zk,
        exit);
    EXPECT_EQ(exit, 0) << out;
    EXPECT_EQ(out, "None " + size + " " + size + " " + crc + "\n");
    fs::remove(zk);
}

}  // namespace
