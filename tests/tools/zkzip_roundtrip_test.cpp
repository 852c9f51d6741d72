// zkzip end to end: "a" writes an archive of a folder with each method, "t" tests it and "x"
// extracts it with the installer's engine, and the files come back byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>
#include "tests/support/test_scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/encode_test_data.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The parent folder has to exist already, since ofstream creates the file but no folders; the test
// therefore makes src/sub before it writes its files.
void WriteBytes(const fs::path& p, const Bytes& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Reads raw bytes, with no whitespace skipped. A file that cannot be opened gives an empty result,
// so a missing file with expected content shows up as a mismatch.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Returns the raw status of std::system, not the exit code, so callers compare it with 0 only. The
// parentheses make the redirections cover a whole "cd ... && ..." list or pipeline.
int Sh(const std::string& command) { return std::system(("( " + command + " ) >/dev/null 2>&1 </dev/null").c_str()); }

TEST(ZkzipRoundTrip, AddTestExtractWithEveryMethod) {
    const fs::path zkzip = fs::path(ZK_BIN_DIR) / "zkzip";
    if (!fs::exists(zkzip)) GTEST_SKIP() << zkzip << " is not built";
    std::string pattern = zk_test::TempRoot() + "/zkzip-rt-XXXXXX";
    // mkdtemp fills in the XXXXXX within the string itself, so pattern holds the real folder name
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / "src" / "sub");
    struct File {
        const char* name;
        Bytes data;
    } files[] = {
        {"ReadMe.TXT", MakeEncodeTestData(EncodeTestKind::Text, 70000, 1)},
        {"sub/DATA.BIN", MakeEncodeTestData(EncodeTestKind::Binary, 50000, 2)},
        {"sub/noise.bin", MakeEncodeTestData(EncodeTestKind::Random, 9000, 3)},
        {"sub/runs.dat", MakeEncodeTestData(EncodeTestKind::Runs, 120000, 4)},
        {"EMPTY.TXT", {}},
        {"one.txt", {'1'}},
    };
    for (const File& f : files) WriteBytes(dir / "src" / f.name, f.data);
    const std::string z = zkzip.string();
    for (const char* method : {"0", "1", "2", "3", "4", "5", "6", "6:4k:2", "6:4k:3", "6:8k:2", "6:8k:3", "auto"}) {
        SCOPED_TRACE(method);
        const fs::path zip = dir / (std::string("m") + method + ".zip");
        // Run from dir with the relative name src, so the files are looked for under out/src after
        // extraction.
        ASSERT_EQ(Sh("cd " + dir.string() + " && " + z + " a -m " + method + " " + zip.string() + " src"), 0);
        EXPECT_EQ(Sh(z + " t " + zip.string()), 0);
        const fs::path out = dir / "out";
        // Emptied for each method, or files left by the method before could pass the comparison.
        fs::remove_all(out);
        fs::create_directories(out);
        ASSERT_EQ(Sh(z + " x " + zip.string() + " -d " + out.string()), 0);
        for (const File& f : files)  // folders are kept
            EXPECT_TRUE(ReadBytes(out / "src" / f.name) == f.data) << f.name;
    }
    // A damaged archive fails the test: one byte of the first entry's data changed.
    {
        Bytes zip = ReadBytes(dir / "m1.zip");
        // XOR with a nonzero mask changes the byte whatever its value was.
        zip[100] ^= 0x55;
        WriteBytes(dir / "bad.zip", zip);
        EXPECT_NE(Sh(z + " t " + (dir / "bad.zip").string()), 0);
    }
    // A method among the files applies to the files after it.
    {
        const fs::path zip = dir / "mixed.zip";
        ASSERT_EQ(Sh("cd " + dir.string() + "/src && " + z + " a " + zip.string() +
                     " -m 1 ReadMe.TXT -m 6:4k:2 sub/DATA.BIN"),
                  0);
        EXPECT_EQ(Sh(z + " t " + zip.string()), 0);
        // A pipeline's status is that of its last command, so 0 means grep found a line starting
        // with the method and ending with the name.
        EXPECT_EQ(Sh(z + " l " + zip.string() + " | grep -q '^Shrunk .*ReadMe.TXT$'"), 0);
        EXPECT_EQ(Sh(z + " l " + zip.string() + " | grep -q '^Imploded4K2 .*sub/DATA.BIN$'"), 0);
        EXPECT_NE(Sh(z + " a " + zip.string() + " one.txt -m"), 0);
    }
    // Bad arguments.
    EXPECT_NE(Sh(z + " a -m 7 " + (dir / "x.zip").string() + " " + (dir / "src").string()), 0);
    EXPECT_NE(Sh(z + " a " + (dir / "x.zip").string() + " " + (dir / "missing").string()), 0);
    EXPECT_NE(Sh("cd " + (dir / "src").string() + " && " + z + " a " + (dir / "x.zip").string() + " ../src"), 0);
    // The refused commands above all name the same x.zip, so one check shows that none of them
    // left an archive behind.
    EXPECT_FALSE(fs::exists(dir / "x.zip"));
    fs::remove_all(dir);
}

}  // namespace
