// The archive writer against Debian's Info-ZIP unzip and 7-Zip (for the methods they read:
// stored, shrunk, imploded), plus its own rules: method arguments, names, failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/test_scratch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "tests/support/encode_test_data.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Quotes a string as one shell word. A single quote cannot stand inside single quotes, so it
// closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The name goes into the shell command unquoted, so it must be a plain word.
bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the raw status of std::system, not an exit code, so callers only compare it with 0. The
// command's output is discarded, which is why failures show up only through that status.
int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A file that cannot be opened reads as empty rather than as an error.
Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Gives each test a new directory of its own and removes it with all its contents afterwards, so
// archives and extracted files of one test are not seen by another.
class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and dir_ can
        // be set only after the call.
        std::string pattern = zk_test::TempRoot() + "/zipwriter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds an entry whose content is in memory. HasData is set for empty data too, so a file of
    // size 0 needs no HostPath.
    ZipInputFile Memory(const std::string& name, Bytes data, std::uint32_t mode = 0644) {
        ZipInputFile f;
        f.Name = name;
        f.HasData = true;
        f.Data = std::move(data);
        f.Mode = mode;
        return f;
    }

    fs::path dir_;
};

TEST_F(ZipWriterTest, UnzipAnd7zipAcceptStoredShrunkAndImplodedArchives) {
    // Each tool is used if it is present; the test is skipped only when both are absent.
    const bool haveUnzip = HaveTool("unzip"), have7z = HaveTool("7zz");
    if (!haveUnzip && !have7z) GTEST_SKIP() << "neither unzip nor 7zz is installed (make setup installs both)";
    std::vector<ZipInputFile> files;
    const std::size_t sizes[] = {0, 1, 2, 100, 4095, 4096, 4097, 65536, 300 * 1024};
    for (EncodeTestKind kind : AllEncodeTestKinds())
        for (std::size_t size : sizes)
            files.push_back(
                Memory(std::string("data/") + EncodeTestKindName(kind) + "_" + std::to_string(size) + ".bin",
                       MakeEncodeTestData(kind, size, static_cast<std::uint32_t>(size))));
    // Big enough for many partial clears of the shrink dictionary, and a run that makes every
    // string a leaf when the dictionary fills.
    files.push_back(Memory("big/text.txt", MakeEncodeTestData(EncodeTestKind::Text, 3 << 20, 5)));
    files.push_back(Memory("big/random.bin", MakeEncodeTestData(EncodeTestKind::Random, 2 << 20, 6)));
    // 36 MiB is 37,748,736 bytes. Strings growing by one byte at a time use up the 7,935 free
    // shrink codes after about 31.5 million, so the dictionary fills before the run ends.
    files.push_back(Memory("big/run.txt", Bytes(36 << 20, 'A')));

    // The exclamation mark forces the method, so entries that would grow are still written with it
    // and reach the other tools' decoders. The 0 and auto rows cover plain storing and a choice
    // made for each entry.
    for (const char* spec : {"0", "1!", "6!", "6:4k:2!", "6:4k:3!", "6:8k:2!", "6:8k:3!", "auto"}) {
        SCOPED_TRACE(spec);
        ZipWriteOptions opts;
        std::string error;
        ASSERT_EQ(ParseZipMethod(spec, opts.Choice, error), 0) << error;
        // The archive name contains the colons and exclamation marks of the spec, so it has to
        // pass through Quote in the commands below.
        fs::path zip = dir_ / (std::string("m") + spec + ".zip");
        ASSERT_EQ(WriteZipArchive(zip.string(), files, opts, error), 0) << error;
        if (haveUnzip) {
            EXPECT_EQ(RunQuiet("unzip -t -qq " + Quote(zip.string())), 0);
            fs::path out = dir_ / "out";
            // The output of the previous round must go first, or files left from it could satisfy
            // the comparison when this round extracts nothing.
            fs::remove_all(out);
            ASSERT_EQ(RunQuiet("unzip -o -qq " + Quote(zip.string()) + " -d " + Quote(out.string())), 0);
            for (const ZipInputFile& f : files) EXPECT_TRUE(ReadFile(out / f.Name) == f.Data) << f.Name;
        }
        // 7-Zip only tests the archive here; the byte comparison is made on what unzip extracted.
        if (have7z) { EXPECT_EQ(RunQuiet("7zz t " + Quote(zip.string())), 0); }
    }
}

TEST_F(ZipWriterTest, ModesTimesAndNamesComeBackThroughUnzip) {
    if (!HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed (make setup installs it)";
    fs::path src = dir_ / "Src File.TXT";
    {
        // The inner block closes the stream, so the content is on disk before the archive writer
        // opens the file.
        std::ofstream f(src, std::ios::binary);
        f << "echo hello\n";
    }
    // 2001-02-03 04:05:06 local time; DOS times keep even seconds.
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 1 mean February 2001.
    tm.tm_year = 101;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    // -1 lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    std::time_t when = std::mktime(&tm);
    std::vector<ZipInputFile> files;
    ZipInputFile host;
    // The entry name is unlike the host file's name, so the extracted path shows that Name is used
    // and HostPath serves only to find the content.
    host.Name = "Bin/Run.sh";
    host.HostPath = src.string();
    host.Mode = 0755;
    host.ModTime = when;
    files.push_back(host);
    // The second entry has a mode other than the helper's default of 0644, so a writer that
    // ignored Mode would be noticed. Its time is not checked.
    files.push_back(Memory("Secret.TXT", Bytes{'x'}, 0600));
    ZipWriteOptions opts;
    std::string error;
    fs::path zip = dir_ / "a.zip";
    ASSERT_EQ(WriteZipArchive(zip.string(), files, opts, error), 0) << error;
    fs::path out = dir_ / "out";
    ASSERT_EQ(RunQuiet("unzip -o -qq " + Quote(zip.string()) + " -d " + Quote(out.string())), 0);
    struct stat st {};
    ASSERT_EQ(::stat((out / "Bin/Run.sh").c_str(), &st), 0);
    // st_mode also holds the file type, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(st.st_mtime, when);
    EXPECT_EQ(ReadFile(out / "Bin/Run.sh"), ReadFile(src));
    ASSERT_EQ(::stat((out / "Secret.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ZipWriterRules, MethodArguments) {
    // In rows with ok 0 the other fields are placeholders and are not compared. In the good rows,
    // trees is 0 when the text names no count, dict8K is false only for 4k, and auto is method -1.
    struct Case {
        const char* text;
        int ok, method, trees;
        bool dict8K;
    } cases[] = {
        {"0", 1, 0, 0, true},     {"1", 1, 1, 0, true},      {"5", 1, 5, 0, true},       {"6", 1, 6, 0, true},
        {"6:4k", 1, 6, 0, false}, {"6:8k:3", 1, 6, 3, true}, {"6:4k:2", 1, 6, 2, false}, {"auto", 1, -1, 0, true},
        {"7", 0, 0, 0, true},     {"6:2k", 0, 0, 0, true},   {"6:4k:4", 0, 0, 0, true},  {"6:4k:", 0, 0, 0, true},
        {"", 0, 0, 0, true},      {"12", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        ZipMethodChoice choice;
        std::string error;
        int rc = ParseZipMethod(c.text, choice, error);
        EXPECT_EQ(rc == 0, c.ok == 1) << c.text;
        if (rc != 0) {
            // A refusal must come with a message; the choice is not looked at after one.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(choice.Method, c.method) << c.text;
        EXPECT_EQ(choice.Trees, c.trees) << c.text;
        EXPECT_EQ(choice.Dictionary8K, c.dict8K) << c.text;
    }
}

TEST_F(ZipWriterTest, AutomaticChoiceStoresWhatDoesNotShrink) {
    Bytes random = MakeEncodeTestData(EncodeTestKind::Random, 5000, 3);
    Bytes text = MakeEncodeTestData(EncodeTestKind::Text, 5000, 3);
    // A choice left at its defaults is the automatic one.
    ZipMethodChoice automatic;
    ZipCompressed packed;
    CompressZipEntry(random.data(), random.size(), automatic, packed);
    EXPECT_EQ(packed.Method, 0);
    // Method 0 has to mean the unchanged input, not merely data of the same size.
    EXPECT_TRUE(packed.Data == random);
    CompressZipEntry(text.data(), text.size(), automatic, packed);
    EXPECT_NE(packed.Method, 0);
    EXPECT_LT(packed.Data.size(), text.size() / 2);
    // Empty input may come with a null pointer, and it ends up stored.
    CompressZipEntry(nullptr, 0, automatic, packed);
    EXPECT_EQ(packed.Method, 0);

    // A method given by name or number stores what it would grow; with "!" it is forced.
    struct Named {
        const char* Spec;
        // The method expected in the result for the 5,000 random bytes, where 0 means stored:
        // shrink gives 0 here, but shrink! gives 1.
        int RandomMethod;
        int TextMethod;
    } named[] = {{"shrink", 0, 1},  {"1", 0, 1},       {"shrink!", 1, 1}, {"implode:4k:2", 0, 6},
                 {"6:4k:2!", 6, 6}, {"reduce3", 0, 4}, {"store", 0, 0}};
    for (const Named& n : named) {
        SCOPED_TRACE(n.Spec);
        ZipMethodChoice choice;
        std::string error;
        ASSERT_EQ(ParseZipMethod(n.Spec, choice, error), 0) << error;
        CompressZipEntry(random.data(), random.size(), choice, packed);
        EXPECT_EQ(packed.Method, n.RandomMethod);
        if (packed.Method == 0) { EXPECT_TRUE(packed.Data == random); }
        CompressZipEntry(text.data(), text.size(), choice, packed);
        EXPECT_EQ(packed.Method, n.TextMethod);
    }
    ZipMethodChoice choice;
    std::string error;
    // The exclamation mark is refused after auto, and extra letters after a known name are refused
    // instead of being ignored.
    EXPECT_NE(ParseZipMethod("auto!", choice, error), 0);
    EXPECT_NE(ParseZipMethod("shrinky", choice, error), 0);
}

TEST_F(ZipWriterTest, RefusesUnsafeNamesAndMissingFilesLeavingNothing) {
    fs::path zip = dir_ / "bad.zip";
    ZipWriteOptions opts;
    // In order: an empty name, an absolute path, a parent step at the start and one inside, an
    // empty component, a dot component and a backslash.
    for (const char* name : {"", "/etc/passwd", "../up.txt", "a/../../b", "a//b", "./a", "a\\b"}) {
        std::string error;
        // The bad entry comes second, after a valid one, so the refusal must leave no archive
        // holding just the first entry.
        EXPECT_NE(WriteZipArchive(zip.string(), {Memory("ok.txt", Bytes{1}), Memory(name, Bytes{2})}, opts, error), 0)
            << name;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(zip));
    }
    ZipInputFile missing;
    missing.Name = "gone.txt";
    missing.HostPath = (dir_ / "no-such-file").string();
    std::string error;
    EXPECT_NE(WriteZipArchive(zip.string(), {missing}, opts, error), 0);
    // The message must name the host path, not only the entry, so that the user can tell which
    // file was not found.
    EXPECT_NE(error.find("no-such-file"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir_));  // no temporary file stays
    // A failed write leaves an existing archive as it was.
    {
        std::ofstream f(zip, std::ios::binary);
        f << "old";
    }
    // This fails in the same way as above, but now with an archive already at the target path,
    // which must keep its three bytes.
    EXPECT_NE(WriteZipArchive(zip.string(), {missing}, opts, error), 0);
    EXPECT_EQ(ReadFile(zip), (Bytes{'o', 'l', 'd'}));
}

TEST(ZipWriterRules, DosDateTime) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 22;
    tm.tm_hour = 10;
    tm.tm_min = 1;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    std::uint32_t v = ZipDosDateTime(std::mktime(&tm));
    // The high half packs years since 1980, month and day into 7, 4 and 5 bits. 2026 gives 46, and
    // tm_mon 11 becomes month 12.
    EXPECT_EQ(v >> 16, ((2026u - 1980) << 9) | (12u << 5) | 22u);
    // The low half packs hour, minute and seconds divided by two, so 59 seconds are stored as 29
    // and would read back as 58.
    EXPECT_EQ(v & 0xFFFF, (10u << 11) | (1u << 5) | 29u);
    EXPECT_EQ(ZipDosDateTime(0), (((0u << 9) | (1u << 5) | 1u) << 16));  // before 1980: 1980-01-01
}

}  // namespace

namespace {

// More than 65,535 entries: the Zip64 end record and its locator are written, and unzip, 7-Zip
// and zkzip read every entry.
TEST_F(ZipWriterTest, MoreThan65535EntriesGetZip64EndRecords) {
    std::vector<ZipInputFile> files;
    // 66,000 is above 65,535, the most the 16-bit count of the ordinary end record can hold. Each
    // entry is a single byte, the index modulo 256, so entry 300 holds 44.
    for (int i = 0; i < 66000; ++i)
        files.push_back(Memory("e/" + std::to_string(i), Bytes{static_cast<std::uint8_t>(i)}));
    ZipWriteOptions opts;
    // Storing is set explicitly, so the test concerns the archive's records and not the encoders.
    opts.Choice.Method = 0;
    std::string error;
    const std::string arc = (dir_ / "many.zip").string();
    ASSERT_EQ(WriteZipArchive(arc, files, opts, error), 0) << error;
    Bytes zip = ReadFile(arc);
    // The signatures of the Zip64 end record and of its locator. Finding the bytes shows only that
    // both were written; the tools below check that they can be used.
    const Bytes zip64End = {'P', 'K', 6, 6}, locator = {'P', 'K', 6, 7};
    EXPECT_NE(std::search(zip.begin(), zip.end(), zip64End.begin(), zip64End.end()), zip.end());
    EXPECT_NE(std::search(zip.begin(), zip.end(), locator.begin(), locator.end()), zip.end());
    // Input comes from /dev/null so that a tool that asks a question gets end of file instead of
    // leaving the test waiting.
    if (HaveTool("unzip")) { EXPECT_EQ(RunQuiet("unzip -tqq " + Quote(arc) + " </dev/null"), 0); }
    if (HaveTool("7zz")) { EXPECT_EQ(RunQuiet("7zz t " + Quote(arc) + " </dev/null"), 0); }
    // The project's own tool is tried only if it is present in the build directory, so the test
    // also runs without it.
    const std::string zkzip = std::string(ZK_BIN_DIR) + "/zkzip";
    if (fs::exists(zkzip)) { EXPECT_EQ(RunQuiet(zkzip + " t -q " + Quote(arc) + " </dev/null"), 0); }
}

}  // namespace
