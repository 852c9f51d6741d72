// Extraction of the legacy and generated fixture archives (every method and variant), checked
// against the manifests' sizes and SHA-256, and the same archives tested without writing.
#include "tests/support/archive_test_support.h"

#include "archive/archive_check.h"
#include "archive/zip_reader.h"
#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Extracts whole fixture archives through the DOS layer and compares the host files with the size
// and SHA-256 listed in a manifest, or with a reference file. A test first finds its fixture
// directory, skipping if there is none, then copies an archive onto a scratch drive, opens it by
// its DOS path, extracts and closes it. Archive status, hooks, disk faults and the current DOS
// directory are shared state outside the tests, so the order of these calls matters. The last test
// adds a recording progress hook and a simulated full disk.
struct Expected {
    std::size_t Size;
    std::string Sha;
};

// A manifest that can't be opened gives an empty map, not an error, and a line lacking any of its
// three fields is dropped. Callers therefore check the number of entries before relying on the
// result. Fields are split at white space, so a name can't contain a space; a repeated name keeps
// its last line.
std::map<std::string, Expected> ReadManifest(const std::string& dir) {
    std::map<std::string, Expected> m;
    std::ifstream f(dir + "/manifest.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name;
        Expected e{};
        if (s >> name >> e.Size >> e.Sha) m[name] = e;
    }
    return m;
}

// Copies an outside archive onto the scratch drive (the DOS layer reads it there).
std::string PlaceArchive(const ScratchDrive& drive, const std::string& hostPath, const std::string& dosName) {
    Bytes b;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value.
    EXPECT_TRUE(ReadHostFile(hostPath, b)) << hostPath;
    EXPECT_TRUE(WriteHostFile(drive.Host(dosName), b));
    return "C:\\" + dosName;
}

class GeneratedFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedFixture, ExtractsEveryFileToTheManifest) {
    std::string dir = FixtureDir("zip-generated");
    if (dir.empty()) GTEST_SKIP() << "fixtures/zip-generated is absent beside the project";
    auto manifest = ReadManifest(dir);
    // Without this check an empty manifest would leave the comparison loop below with nothing to
    // do, and the test would pass.
    ASSERT_EQ(manifest.size(), 6u);

    ScratchDrive drive;
    std::filesystem::create_directory(drive.Host("out"));
    std::string archive = PlaceArchive(drive, dir + "/" + GetParam(), "T.ZIP");
    EXPECT_EQ(TestArchive(archive), 0) << StatusText(ArchiveStatus);

    // Extraction writes into the current DOS directory, so this decides that the files land in the
    // host's "out".
    ASSERT_EQ(DosChDir("C:\\OUT"), 0);
    OpenArchive(archive);
    ASSERT_EQ(ArchiveStatus, 0);
    ExtractFiles();
    EXPECT_EQ(ArchiveStatus, 0) << StatusText(ArchiveStatus);
    CloseArchive();

    for (const auto& [name, want] : manifest) {
        Bytes got;
        ASSERT_TRUE(ReadHostFile(drive.Host("out/" + name), got)) << name;
        EXPECT_EQ(got.size(), want.Size) << name;
        EXPECT_EQ(Sha256Hex(got), want.Sha) << name;
    }
}

// All nine archives are held to the same six-file manifest, so a mismatch in just one of them
// points at its method or variant.
INSTANTIATE_TEST_SUITE_P(AllMethods, GeneratedFixture,
                         ::testing::Values("shrink.zip", "reduce1.zip", "reduce2.zip", "reduce3.zip", "reduce4.zip",
                                           "implode-8k-3trees.zip", "implode-8k-2trees.zip", "implode-4k-3trees.zip",
                                           "implode-4k-2trees.zip"));

TEST(LegacyFixtures, EachMethodGivesFirstTxtUnderTheEntrysOwnCase) {
    std::string dir = FixtureDir("zip-legacy");
    if (dir.empty()) GTEST_SKIP() << "fixtures/zip-legacy is absent beside the project";
    Bytes want;
    ASSERT_TRUE(ReadHostFile(dir + "/first.txt", want));
    struct Case {
        const char* Archive;
        const char* HostName;
    } cases[] = {{"shrink.zip", "FIRST.TXT"}, {"reduce.zip", "first.txt"}, {"implode.zip", "first.txt"}};
    for (const Case& c : cases) {
        // A new drive for each archive: two of the cases extract to the same name, and a file left
        // by one could hide a failure of the next.
        ScratchDrive drive;
        std::string archive = PlaceArchive(drive, dir + "/" + c.Archive, "L.ZIP");
        OpenArchive(archive);
        ASSERT_EQ(ArchiveStatus, 0) << c.Archive;
        ExtractFiles();
        EXPECT_EQ(ArchiveStatus, 0) << c.Archive << ": " << StatusText(ArchiveStatus);
        CloseArchive();
        Bytes got;
        ASSERT_TRUE(ReadHostFile(drive.Host(c.HostName), got)) << c.Archive;
        EXPECT_EQ(got, want) << c.Archive;
    }
}

// Shrunk by an independent encoder that reuses codes freed by partial clears at once.
TEST(ShrinkClearFixture, BothEntriesTestAndExtractToTheManifest) {
    std::string dir = FixtureDir("zip-shrink-clear");
    if (dir.empty()) GTEST_SKIP() << "fixtures/zip-shrink-clear is absent beside the project";
    std::map<std::string, std::string> manifest;
    std::ifstream f(dir + "/manifest.txt");
    for (std::string name, sha; f >> name >> sha;) manifest[name] = sha;
    ASSERT_EQ(manifest.size(), 2u);

    ScratchDrive drive;
    std::string archive = PlaceArchive(drive, dir + "/shrink-clear.zip", "S.ZIP");
    EXPECT_EQ(TestArchive(archive), 0) << StatusText(ArchiveStatus);
    OpenArchive(archive);
    ASSERT_EQ(ArchiveStatus, 0);
    ExtractFiles();
    // The reason may be null, and streaming a null char pointer is not allowed.
    EXPECT_EQ(ArchiveStatus, 0) << StatusText(ArchiveStatus) << " " << (ArchiveReason ? ArchiveReason : "");
    CloseArchive();
    for (const auto& [name, sha] : manifest) {
        Bytes got;
        ASSERT_TRUE(ReadHostFile(drive.Host(name), got)) << name;
        EXPECT_EQ(Sha256Hex(got), sha) << name;
    }
}

}  // namespace

namespace {

// Filled by the hook, a plain function with no context argument; it must be cleared before each
// use.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ProgressSeen;
bool RecordProgress(std::uint32_t done, std::uint32_t size) {
    ProgressSeen.emplace_back(done, size);
    // Returning false would abort the entry.
    return true;
}

TEST(CompressedEntries, ProgressFollowsTheOutputWindowAndAFullDiskDeletesThePart) {
    std::string dir = FixtureDir("zip-generated");
    if (dir.empty()) GTEST_SKIP() << "fixtures/zip-generated is absent beside the project";
    ScratchDrive drive;
    std::string archive = PlaceArchive(drive, dir + "/implode-8k-3trees.zip", "P.ZIP");

    // TEXT.TXT (60028 bytes) is written in windows of 8193 bytes; then BIN.DAT meets a full disk.
    DosFaults faults;
    // Enough for TEXT.TXT and one window of BIN.DAT (60028 + 8193 = 68221), but not for a second
    // (76414).
    faults.DiskFullAfterBytes = 70000;
    SetDosFaults(faults);
    ProgressSeen.clear();
    OpenArchive(archive);
    ASSERT_EQ(ArchiveStatus, 0);
    SetProgressHook(RecordProgress);
    ExtractFiles();
    EXPECT_EQ(ArchiveStatus, StatusDiskFull);
    CloseArchive();
    // Hooks and faults outlive the archive, so they are reset here before later tests run.
    ClearArchiveHooks();
    ClearDosFaults();

    std::vector<std::pair<std::uint32_t, std::uint32_t>> want;
    // Seven full windows reach 57351; the next would pass 60028, so the last call reports the
    // remaining 2677 bytes as the full size.
    for (std::uint32_t done = 8193; done < 60028; done += 8193) want.emplace_back(done, 60028);
    want.emplace_back(60028, 60028);
    want.emplace_back(8193, 40000);  // BIN.DAT's first window fits, its second does not
    EXPECT_EQ(ProgressSeen, want);
    Bytes text;
    EXPECT_TRUE(ReadHostFile(drive.Host("TEXT.TXT"), text));
    // The file finished before the disk filled must remain whole; only the entry that failed is
    // deleted.
    EXPECT_EQ(Sha256Hex(text), "852b9e60be2f0edcb2c7be6a1c2c428df64b4221f361658ea2538015e53850ca");
    EXPECT_FALSE(std::filesystem::exists(drive.Host("BIN.DAT")));
    EXPECT_FALSE(std::filesystem::exists(drive.Host("RAND.BIN")));  // extraction stopped there
}

}  // namespace
