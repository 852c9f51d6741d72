// The archive reader through the DOS layer: finding the end record, walking the central
// directory, output names, refusals, hooks, damaged and cut archives, and failures of the disk.
#include "tests/support/archive_test_support.h"

#include "archive/crc32.h"
#include "archive/extra/inflate.h"
#include "archive/zip_reader.h"
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Copies up to the first zero byte when given a string literal, because the std::string is built
// from a C string; bytes after a zero have to be added separately, as the tests do with resize.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Neighbouring bytes differ by 7, or by 8 where i / 251 steps up, so the pair "PK" (a step of -5)
// can never occur and the data holds no false ZIP signature. The i / 251 term also shifts each
// later stretch, so that a block copied twice or out of place shows up. The same n gives the same
// bytes, which lets tests call it again for the expected content.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return b;
}

// What the hooks saw.
struct HookLog {
    // Pairs of bytes done so far and the size passed with them, one for each call, in call order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Progress;
    std::vector<std::string> Names;
    std::vector<std::pair<std::string, std::uint16_t>> Results;
    // What the hooks return: true lets the extraction go on, false stops it. Assigning a fresh
    // HookLog sets both answers back to true.
    bool ProgressAnswer = true;
    bool ResultAnswer = true;
};
// Global because the hooks are plain functions with no context argument. SetUp resets it for each
// test, but a test that extracts several times has to reset it between runs if it counts calls.
HookLog Log;

void LogName(int, const PathString& name) { Log.Names.push_back(name.Str()); }
bool LogResult(const EntryNode&, const PathString& name, std::uint16_t status) {
    Log.Results.emplace_back(name.Str(), status);
    return Log.ResultAnswer;
}
bool LogProgress(std::uint32_t done, std::uint32_t size) {
    Log.Progress.emplace_back(done, size);
    return Log.ProgressAnswer;
}

// Fixture that joins two views of one scratch directory: tests place and inspect files through
// host paths, while the reader under test sees them as drive C:. Results come back through the
// global ArchiveStatus and through Log.
class Reader : public ::testing::Test {
protected:
    ScratchDrive Drive;
    void SetUp() override {
        Log = HookLog{};
        ClearArchiveHooks();
    }
    // Runs after an early ASSERT return too, so a test may leave its archive open. It also runs
    // after Extract has already closed the archive.
    void TearDown() override {
        CloseArchive();
        ClearArchiveHooks();
    }
    // Writes the archive as C:\ARC.ZIP and opens it; returns the open status.
    std::uint16_t Open(const Bytes& zip) {
        // EXPECT rather than ASSERT, since the fatal gtest macros work only in functions returning
        // void.
        EXPECT_TRUE(WriteHostFile(Drive.Host("ARC.ZIP"), zip));
        OpenArchive("C:\\ARC.ZIP");
        return ArchiveStatus;
    }
    // Opens and extracts with the logging hooks set; returns the final status.
    std::uint16_t Extract(const Bytes& zip, bool withResultHook = true) {
        // A failed open returns before the hooks are set, so Log stays as it was.
        if (Open(zip) != 0) return ArchiveStatus;
        SetNameHook(LogName);
        // Without a result hook, the status of a failing entry remains and is returned. With
        // LogResult answering true it is cleared after the entry, and such failures show only in
        // Log.Results. The hook stays set until TearDown, so passing false after an earlier true
        // in the same test does not remove it.
        if (withResultHook) SetResultHook(LogResult);
        SetProgressHook(LogProgress);
        ExtractFiles();
        // Taken before closing, so that nothing CloseArchive does to the global can change the
        // result.
        std::uint16_t status = ArchiveStatus;
        CloseArchive();
        return status;
    }
    bool HostHas(const std::string& name) { return fs::exists(Drive.Host(name)); }
    // The outcome of the read is dropped, so a missing file shows only as a mismatch with the
    // expected bytes; where absence matters, use HostHas.
    Bytes HostRead(const std::string& name) {
        Bytes b;
        ReadHostFile(Drive.Host(name), b);
        return b;
    }
    // Host files other than the archive.
    std::vector<std::string> Extracted() {
        // Paths are relative to the drive root and include directories, so a test that makes DEST
        // must expect "DEST" itself in the list. Sorting is needed because directory iteration has
        // no defined order.
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(Drive.Root))
            if (e.path().filename() != "ARC.ZIP") names.push_back(fs::relative(e.path(), Drive.Root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Sets only the name and the data. Tests override single header fields afterwards to make an entry
// that contradicts its data.
ZipBuilder OneFile(const std::string& name, const Bytes& data) {
    ZipBuilder z;
    ZipItem e;
    e.Name = name;
    e.Data = data;
    z.Entries.push_back(e);
    return z;
}

// ---- the end record ----

TEST_F(Reader, FindsTheEndRecordWhereverTheCommentPutsIt) {
    struct Case {
        const char* What;
        std::size_t Comment;
        std::int64_t SignatureFromEnd;
    };
    const Case cases[] = {
        {"archive shorter than 512 bytes, one read", 0, 22},
        {"600-byte comment: found by the second, backward block", 600, 622},
        {"signature across the boundary of the first two blocks", 492, 514},
        {"signature across the boundary of the second and third blocks", 1000, 1022},
        {"comment of 5000 bytes: several blocks back", 5000, 5022},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ZipBuilder z = OneFile("A.TXT", Text("hello"));
        z.Comment.assign(c.Comment, 'c');
        Bytes zip = z.Build();
        if (c.Comment == 0) { ASSERT_LT(zip.size(), 512u); }
        ASSERT_EQ(zip[zip.size() - c.SignatureFromEnd], 0x50);  // where the signature lies
        ASSERT_EQ(Open(zip), 0);
        ExtractFiles();
        EXPECT_EQ(ArchiveStatus, 0) << StatusText(ArchiveStatus);
        CloseArchive();
        EXPECT_EQ(HostRead("A.TXT"), Text("hello"));
    }
}

TEST_F(Reader, ArchivesThatAreNotZipFiles) {
    struct Case {
        const char* What;
        Bytes Data;
        std::uint16_t Status;
    };
    Bytes noSig = Pattern(3000);
    Bytes cutEnd = Text("PK\x05\x06");
    cutEnd.resize(9, 0);  // the end record stops after 5 of its 18 bytes
    ZipBuilder empty;
    ZipBuilder badOffset = OneFile("A.TXT", Text("x"));
    Bytes farOffset = badOffset.Build();
    farOffset[farOffset.size() - 6] = 0xFF;  // central directory offset far beyond the end
    farOffset[farOffset.size() - 5] = 0xFF;
    const Case cases[] = {
        {"no signature anywhere", noSig, StatusNotZip},
        {"an empty file", Bytes{}, StatusNotZip},
        {"end record cut short", cutEnd, StatusReadPastEnd},
        {"no entries at all", empty.Build(), StatusNoEntries},
        {"central directory beyond the end", farOffset, StatusReadPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::uint16_t status = Open(c.Data);
        if (status == 0) {
            EntryList list;
            BuildEntryList(list);
            status = ArchiveStatus;
            FreeEntryList(list);
        } else {
            EXPECT_FALSE(ArchiveIsOpen());
        }
        EXPECT_EQ(status, c.Status);
        CloseArchive();
    }
    EXPECT_EQ(StatusText(StatusNotZip), "Not a ZIP file");
    OpenArchive("C:\\NONE.ZIP");
    EXPECT_EQ(ArchiveStatus, DosFileNotFound);
}

TEST_F(Reader, ReadOnlyArchiveOnReadOnlyMediaOpens) {
    ASSERT_TRUE(WriteHostFile(Drive.Host("ARC.ZIP"), OneFile("A.TXT", Text("a")).Build()));
    // The Open helper is not used here, because the file has to lose its write permission between
    // being written and being opened.
    ASSERT_EQ(chmod(Drive.Host("ARC.ZIP").c_str(), 0444), 0);
    DosFaults faults;
    faults.ReadOnly = true;
    SetDosFaults(faults);
    OpenArchive("C:\\ARC.ZIP");
    EXPECT_EQ(ArchiveStatus, 0);
    EXPECT_TRUE(ArchiveIsOpen());
    EntryList list;
    BuildEntryList(list);
    EXPECT_EQ(ArchiveStatus, 0);
    EXPECT_EQ(list.Count, 1u);
    FreeEntryList(list);
}

TEST_F(Reader, UnknownSignatureInTheCentralDirectory) {
    ZipBuilder z = OneFile("A.TXT", Text("hello"));
    z.CentralInsert = Text("PK\x05\x05");
    // 46 bytes is the fixed length of a central directory header, so a read of a whole header
    // succeeds and the signature is what gives the refusal. The status survives although LogResult
    // answers true: it belongs to the directory walk, not to an entry.
    z.CentralInsert.resize(46, 0);
    EXPECT_EQ(Extract(z.Build()), StatusBadSignature);
}

// ---- names ----

TEST_F(Reader, OutputNamesStayInTheCurrentDirectory) {
    fs::create_directory(Drive.Host("DEST"));
    ASSERT_EQ(DosChDir("C:\\DEST"), 0);
    struct Case {
        std::string Entry;
        std::string HostFile;
        std::uint16_t Status;
    };
    std::string longName = std::string(70, 'D') + "/" + "LONG.TXT" + std::string(21, 'X');
    ASSERT_EQ(longName.size(), 100u);
    const Case cases[] = {
        {"SUB/FILE.TXT", "FILE.TXT", 0},
        {longName, "LONG.TXT", 0},  // base name of the first 79 characters
        {"../EVIL.TXT", "EVIL.TXT", 0},
        {"/etc/ROOT.TXT", "ROOT.TXT", 0},
        {"C:\\DOS\\DRV.TXT", "DRV.TXT", 0},
        {"D:NAME.TXT", "NAME.TXT", 0},
        {"MixedCase.Txt", "MixedCase.Txt", 0},                     // names keep their case
        {"docs/A Long Name.markdown", "A Long Name.markdown", 0},  // and their length
        {"a/..", "", StatusCannotCreate},
        {"x/.", "", StatusCannotCreate},
        {"bad?name", "", StatusCannotCreate},
        {"tab\tname", "", StatusCannotCreate},
        {"pipe|name", "", StatusCannotCreate},
        {"", "", StatusCannotCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry name \"" + c.Entry + "\"");
        ZipBuilder z = OneFile(c.Entry, Text("data of " + c.Entry));
        ZipItem next;
        next.Name = "NEXT.TXT";
        next.Data = Text("next");
        z.Entries.push_back(next);
        Log = HookLog{};
        EXPECT_EQ(Extract(z.Build()), 0);
        ASSERT_EQ(Log.Results.size(), 2u);
        EXPECT_EQ(Log.Results[0].second, c.Status);
        EXPECT_EQ(Log.Results[1], std::make_pair(std::string("NEXT.TXT"), std::uint16_t{0}));
        std::vector<std::string> want = {"DEST", "DEST/NEXT.TXT"};
        if (!c.HostFile.empty()) want.push_back("DEST/" + c.HostFile);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Extracted(), want);
        if (!c.HostFile.empty()) { EXPECT_EQ(HostRead("DEST/" + c.HostFile), Text("data of " + c.Entry)); }
        fs::remove_all(Drive.Host("DEST"));
        fs::create_directory(Drive.Host("DEST"));
    }
}

TEST_F(Reader, DirectoryEntriesCreateNothingAndPassUnreported) {
    ZipBuilder z;
    ZipItem dir, file, dotdot;
    dir.Name = "SUB/";
    dotdot.Name = "../";
    file.Name = "SUB/IN.TXT";
    file.Data = Text("in");
    // "../" ends in a slash and is passed over as a directory, unlike "a/.." in the names test,
    // which counts as a file and is reported as one that cannot be created.
    z.Entries = {dir, dotdot, file};
    EXPECT_EQ(Extract(z.Build()), 0);
    EXPECT_EQ(Extracted(), std::vector<std::string>{"IN.TXT"});
    EXPECT_EQ(Log.Names, std::vector<std::string>{"IN.TXT"});
}

// ---- refusals ----

TEST_F(Reader, RefusedEntriesCreateNoFile) {
    struct Case {
        const char* What;
        std::uint16_t Method, Version, Flags;
        std::uint16_t Status;
    };
    const Case cases[] = {
        {"deflated", 8, 10, 0, StatusUnknownMethod},
        {"version needed 2.0", 0, 20, 0, StatusUnknownMethod},
        {"version 2.0 of a later system (high byte)", 0, 0x0314, 0, StatusUnknownMethod},
        {"encrypted", 0, 10, 1, StatusEncrypted},
        {"deflated and encrypted", 8, 20, 1, StatusUnknownMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ZipBuilder z = OneFile("R.TXT", Text("refused"));
        z.Entries[0].Method = c.Method;
        z.Entries[0].VersionNeeded = c.Version;
        z.Entries[0].Flags = c.Flags;
        Log = HookLog{};
        EXPECT_EQ(Extract(z.Build(), false), c.Status);
        EXPECT_FALSE(HostHas("R.TXT"));
        EXPECT_EQ(Log.Names, std::vector<std::string>{"R.TXT"});
        EXPECT_TRUE(Log.Progress.empty());
    }
}

// Deflate is an extra decoder: it reads only while zkzip's table of extras is set, and the
// installer's engine (no extras) goes on refusing it with 19960 and creating nothing.
TEST_F(Reader, DeflatedEntriesReadOnlyWithTheExtraDecoders) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "deflated line " + std::to_string(i % 37) + "\n";
    Bytes packed(compressBound(static_cast<uLong>(text.size())) + 64);
    z_stream zs{};
    // Negative window bits make a raw deflate stream without the zlib header and trailer, which is
    // the form ZIP entries hold.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(text.data());
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes really produced, or the unused rest of the buffer would be stored as entry
    // data.
    packed.resize(zs.total_out);
    deflateEnd(&zs);

    ZipBuilder z = OneFile("D.TXT", packed);
    z.Entries[0].Method = 8;
    z.Entries[0].VersionNeeded = 20;
    // The size and CRC fields describe the unpacked text, while Data holds the packed bytes, so
    // both must be set by hand here.
    z.Entries[0].UncompressedSize = static_cast<std::int64_t>(text.size());
    z.Entries[0].Crc = Crc32Of(text.data(), text.size());
    const Bytes zip = z.Build();

    ZipExtras extras;
    AddStandardZipDecoders(extras);
    // The reader is given the address of a local object, so it must be set back to null before the
    // test ends. Only EXPECT checks stand between the two calls; an ASSERT there could return
    // early and leave the pointer dangling.
    SetZipExtras(&extras);
    EXPECT_EQ(Extract(zip, false), 0) << StatusText(ArchiveStatus);
    EXPECT_EQ(HostRead("D.TXT"), Text(text));
    // Damaged deflate data: zlib's own reason, and no file.
    ZipBuilder bad = z;
    // The low three bits of 0xFF mark a final block of type 3, which deflate reserves, so the
    // decoder fails at the very first block.
    for (std::size_t i = 0; i < 6; ++i) bad.Entries[0].Data[i] = 0xFF;
    // The good run left D.TXT behind; without removing it, the check that the damaged entry leaves
    // no file would fail.
    fs::remove(Drive.Host("D.TXT"));
    EXPECT_EQ(Extract(bad.Build(), false), StatusBadData);
    // Extract has closed the archive by now, so the reason has to outlast the close.
    EXPECT_NE(ArchiveReason, nullptr);
    EXPECT_FALSE(HostHas("D.TXT"));
    SetZipExtras(nullptr);

    EXPECT_EQ(Extract(zip, false), StatusUnknownMethod);
    EXPECT_FALSE(HostHas("D.TXT"));
}

// ---- stored entries, hooks ----

TEST_F(Reader, EmptyStoredEntryGetsItsDateAndOneProgressCall) {
    ZipBuilder z = OneFile("EMPTY.TXT", {});
    z.Entries[0].ModDate = static_cast<std::uint16_t>((2021 - 1980) << 9 | 3 << 5 | 14);  // 2021-03-14
    z.Entries[0].ModTime = static_cast<std::uint16_t>(15 << 11 | 9 << 5 | 26 / 2);        // 15:09:26
    EXPECT_EQ(Extract(z.Build()), 0);
    ASSERT_TRUE(HostHas("EMPTY.TXT"));
    EXPECT_EQ(fs::file_size(Drive.Host("EMPTY.TXT")), 0u);
    EXPECT_EQ(Log.Progress, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}}));
    struct stat st {};
    ASSERT_EQ(stat(Drive.Host("EMPTY.TXT").c_str(), &st), 0);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2021);
    EXPECT_EQ(tm.tm_mon + 1, 3);
    EXPECT_EQ(tm.tm_mday, 14);
    EXPECT_EQ(tm.tm_hour, 15);
    EXPECT_EQ(tm.tm_min, 9);
    EXPECT_EQ(tm.tm_sec, 26);
}

TEST_F(Reader, StoredDataIsWrittenInInputBlocksWithProgress) {
    Bytes data = Pattern(10000);
    EXPECT_EQ(Extract(OneFile("BIG.BIN", data).Build()), 0);
    EXPECT_EQ(HostRead("BIG.BIN"), data);
    EXPECT_EQ(Log.Progress,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
}

// Larger than one mapping of the archive (8 MB): the CRC runs on across the mappings, and the
// hook still hears of every block, in order, up to the last odd one.
TEST_F(Reader, StoredEntryLargerThanOneMappingKeepsItsCrcAndEveryBlock) {
    const std::size_t size = 8 * 1024 * 1024 + 3 * 4096 + 100;
    Bytes data = Pattern(size);
    EXPECT_EQ(Extract(OneFile("HUGE.BIN", data).Build()), 0);
    EXPECT_EQ(HostRead("HUGE.BIN"), data);
    // The size is 8,400,996 bytes: 2051 full blocks and one last block of 100 bytes, hence 2052
    // calls.
    ASSERT_EQ(Log.Progress.size(), size / 4096 + 1);
    for (std::size_t i = 0; i < Log.Progress.size(); ++i)
        ASSERT_EQ(Log.Progress[i].first, std::min<std::size_t>((i + 1) * 4096, size)) << i;
    EXPECT_EQ(Log.Results, (std::vector<std::pair<std::string, std::uint16_t>>{{"HUGE.BIN", 0}}));
}

TEST_F(Reader, ProgressHookSayingNoAbortsTheEntryAndDeletesIt) {
    Log.ProgressAnswer = false;
    ZipBuilder z = OneFile("BIG.BIN", Pattern(10000));
    Bytes zip = z.Build();
    ASSERT_EQ(Open(zip), 0);
    SetProgressHook(LogProgress);
    // Only the progress hook is set, so no result hook can clear the abort status before it is
    // checked.
    ExtractFiles();
    EXPECT_EQ(ArchiveStatus, StatusUserAborted);
    EXPECT_EQ(Log.Progress.size(), 1u);
    EXPECT_FALSE(HostHas("BIG.BIN"));
}

TEST_F(Reader, ResultHookDecidesWhetherToGoOn) {
    ZipBuilder z = OneFile("BAD.TXT", Text("crc"));
    z.Entries[0].Crc = 0x12345678;
    ZipItem good;
    good.Name = "GOOD.TXT";
    good.Data = Text("good");
    z.Entries.push_back(good);
    Bytes zip = z.Build();

    Log.ResultAnswer = true;  // go on: the status is cleared after each entry
    EXPECT_EQ(Extract(zip), 0);
    EXPECT_TRUE(HostHas("GOOD.TXT"));
    // Removed so that its absence after the second run proves that the extraction stopped at
    // BAD.TXT.
    fs::remove(Drive.Host("GOOD.TXT"));

    // The reset must come before the answer is set, because it puts ResultAnswer back to true.
    Log = HookLog{};
    Log.ResultAnswer = false;  // stop with the status kept
    EXPECT_EQ(Extract(zip), StatusBadCrc);
    EXPECT_FALSE(HostHas("GOOD.TXT"));
    EXPECT_EQ(Log.Results.size(), 1u);
}

// ---- damaged data, existing files, full disks ----

TEST_F(Reader, CrcMismatchLeavesTheCompleteFile) {
    ZipBuilder z = OneFile("CRC.TXT", Text("complete data"));
    z.Entries[0].Crc = 0xDEADBEEF;
    EXPECT_EQ(Extract(z.Build(), false), StatusBadCrc);
    EXPECT_EQ(HostRead("CRC.TXT"), Text("complete data"));
    EXPECT_EQ(StatusText(StatusBadCrc), "Bad CRC, file is probably corrupted");
}

TEST_F(Reader, ArchiveEndingInsideTheDataGives100AndDeletesThePart) {
    ZipBuilder z = OneFile("CUT.BIN", Pattern(5000));
    // Both size fields agree with each other, so only running out of archive (little more than
    // 5000 bytes) can stop the copy. The part already written must then be deleted, unlike a
    // complete file with a wrong CRC.
    z.Entries[0].CompressedSize = 200000;  // the data would run far past the end of the file
    z.Entries[0].UncompressedSize = 200000;
    EXPECT_EQ(Extract(z.Build(), false), StatusReadPastEnd);
    EXPECT_FALSE(HostHas("CUT.BIN"));
}

TEST_F(Reader, StoredEntryWithAWrongSizeFieldIsJudgedByItsCrc) {
    // The CRC matches: the file is complete and stays, with status 0.
    ZipBuilder z = OneFile("SHORT.TXT", Text("four"));
    // Only the uncompressed size is wrong, 40 against 4 stored bytes. The amount copied follows
    // the compressed size, so neither this value nor the huge one below changes the output.
    z.Entries[0].UncompressedSize = 40;
    EXPECT_EQ(Extract(z.Build(), false), 0);
    EXPECT_EQ(HostRead("SHORT.TXT"), Text("four"));
    // It does not: the file stays, as with any CRC mismatch.
    z = OneFile("BAD.TXT", Text("four"));
    z.Entries[0].UncompressedSize = 0xFFFFFFFFu;
    z.Entries[0].Crc = 0x12345678;
    EXPECT_EQ(Extract(z.Build(), false), StatusBadCrc);
    EXPECT_EQ(HostRead("BAD.TXT"), Text("four"));
}

TEST_F(Reader, ExistingFiles) {
    ASSERT_TRUE(WriteHostFile(Drive.Host("RO.TXT"), Text("old, read-only")));
    ASSERT_EQ(chmod(Drive.Host("RO.TXT").c_str(), 0444), 0);
    EXPECT_EQ(Extract(OneFile("RO.TXT", Text("new")).Build(), false), StatusCannotCreate);
    EXPECT_EQ(HostRead("RO.TXT"), Text("old, read-only"));

    ASSERT_TRUE(WriteHostFile(Drive.Host("RW.TXT"), Text("old and longer than the new one")));
    EXPECT_EQ(Extract(OneFile("RW.TXT", Text("new")).Build(), false), 0);
    EXPECT_EQ(HostRead("RW.TXT"), Text("new"));

    // An existing name that differs only in case is replaced, keeping the name it has.
    ASSERT_TRUE(WriteHostFile(Drive.Host("readme.txt"), Text("old")));
    EXPECT_EQ(Extract(OneFile("README.TXT", Text("new")).Build(), false), 0);
    EXPECT_EQ(HostRead("readme.txt"), Text("new"));
    EXPECT_FALSE(fs::exists(Drive.Host("README.TXT")) &&
                 !fs::equivalent(Drive.Host("README.TXT"), Drive.Host("readme.txt")));

    // A directory of that name (in any case) is left as it is.
    ASSERT_TRUE(fs::create_directory(Drive.Host("Docs")));
    EXPECT_EQ(Extract(OneFile("DOCS", Text("new")).Build(), false), StatusCannotCreate);
    EXPECT_TRUE(fs::is_directory(Drive.Host("Docs")));
}

TEST_F(Reader, FullDiskGives101AndDeletesThePart) {
    DosFaults faults;
    // The limit falls inside the 20000 bytes of data, so writing starts and then fails, leaving a
    // part to delete. It does not hinder Open, which writes the archive through the host.
    faults.DiskFullAfterBytes = 6000;
    SetDosFaults(faults);
    EXPECT_EQ(Extract(OneFile("FULL.BIN", Pattern(20000)).Build(), false), StatusDiskFull);
    ClearDosFaults();
    EXPECT_FALSE(HostHas("FULL.BIN"));
    EXPECT_EQ(StatusText(StatusDiskFull), "Disk is full");
}

TEST_F(Reader, ReadOnlyDiskFailsTheCreateAndLeavesNothing) {
    DosFaults faults;
    Bytes zip = OneFile("NEW.TXT", Text("new")).Build();
    ASSERT_EQ(Open(zip), 0);
    // Set only after the archive is open, so the create is the first step that meets the read-only
    // disk.
    faults.ReadOnly = true;
    SetDosFaults(faults);
    ExtractFiles();
    ClearDosFaults();
    EXPECT_EQ(ArchiveStatus, StatusCannotCreate);
    EXPECT_FALSE(HostHas("NEW.TXT"));
}

// ---- host permissions ----

TEST_F(Reader, UnixEntriesKeepTheirPermissionBits) {
    struct Case {
        const char* Name;
        std::uint16_t MadeBy;
        std::uint32_t Mode;
        bool Exec;
    };
    const Case cases[] = {
        {"zk_prog", 0x031E, 0100755, true},                                    // Unix, rwxr-xr-x
        {"setuid", 0x031E, 0104755, true},                                     // only the rwx bits are taken
        {"plain.txt", 0x031E, 0100644, false}, {"DOS.EXE", 0x0014, 0, false},  // MS-DOS entry: ordinary permissions
        {"nomode", 0x031E, 0, false},                                          // Unix entry without a mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ZipBuilder z = OneFile(c.Name, Text("#!/bin/sh\n"));
        z.Entries[0].VersionMadeBy = c.MadeBy;
        z.Entries[0].ExternalAttr = c.Mode << 16;
        EXPECT_EQ(Extract(z.Build(), false), 0);
        struct stat st {};
        ASSERT_EQ(stat(Drive.Host(c.Name).c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & 0111) != 0, c.Exec);
        EXPECT_EQ(st.st_mode & 07000, 0u);
        if (c.Mode) { EXPECT_EQ(st.st_mode & 0777, c.Mode & 0777); }
        EXPECT_TRUE(st.st_mode & S_IRUSR);
    }
}

// ---- layout ----

TEST_F(Reader, DataFollowsTheLocalHeadersOwnExtraField) {
    ZipBuilder z = OneFile("EXTRA.TXT", Text("after a longer local extra field"));
    // The two lengths differ on purpose. The data starts 30 + 9 + 13 = 52 bytes after the local
    // header begins; going by the central directory's 5 would start 8 bytes early, inside the
    // extra field.
    z.Entries[0].LocalExtra = Bytes(13, 0x55);
    z.Entries[0].CentralExtra = Bytes(5, 0x55);
    EXPECT_EQ(Extract(z.Build(), false), 0);
    EXPECT_EQ(HostRead("EXTRA.TXT"), Text("after a longer local extra field"));
}

// A stored entry comes with its local header in one read of up to 64 KB when it fits, and is
// copied where it lies when it does not; the sizes around that limit, with a local extra field
// longer than the central directory says, must all give the data exactly, and the entry after it
// too (each entry is read by its own position).
TEST_F(Reader, StoredEntriesAroundTheFirstReadGiveTheirDataExactly) {
    // The local header takes 30 fixed bytes and 8 for the name, so 65536 - 38 = 65498 bytes of
    // data just fill the first read. With 300 bytes of local extra field, the same entry runs 300
    // bytes past it.
    constexpr std::size_t FirstRead = 64 * 1024, Header = 30 + 8;  // "DATA.BIN"
    for (std::size_t localExtra : {std::size_t{0}, std::size_t{300}}) {
        for (std::size_t size : {std::size_t{1}, FirstRead - Header - 1, FirstRead - Header, FirstRead - Header + 1,
                                 FirstRead, 3 * FirstRead + 17}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", local extra " + std::to_string(localExtra));
            ZipBuilder z = OneFile("DATA.BIN", Pattern(size));
            z.Entries[0].LocalExtra = Bytes(localExtra, 0x55);
            ZipItem after;
            after.Name = "AFTER.TXT";
            after.Data = Text("the next entry");
            z.Entries.push_back(after);
            Log = HookLog{};
            ASSERT_EQ(Extract(z.Build(), false), 0);
            EXPECT_EQ(HostRead("DATA.BIN"), Pattern(size));
            EXPECT_EQ(HostRead("AFTER.TXT"), Text("the next entry"));
            ASSERT_FALSE(Log.Progress.empty());
            EXPECT_EQ(Log.Progress.back().first, 14u);  // the last entry's blocks, all told
            fs::remove(Drive.Host("DATA.BIN"));
            fs::remove(Drive.Host("AFTER.TXT"));
        }
    }
}

// Testing and extracting one entry after another from the same list leaves the archive where
// the walk of the central directory left it, so the list can be walked again afterwards.
TEST_F(Reader, EntriesReadInAnyOrderLeaveTheListUsable) {
    ZipBuilder z;
    for (int i = 0; i < 3; ++i) {
        ZipItem e;
        e.Name = "F" + std::to_string(i) + ".BIN";
        e.Data = Pattern(1000 + 70000 * static_cast<std::size_t>(i));
        z.Entries.push_back(e);
    }
    ASSERT_EQ(Open(z.Build()), 0);
    EntryList list;
    BuildEntryList(list);
    ASSERT_EQ(ArchiveStatus, 0);
    std::vector<EntryNode> nodes;
    for (const EntryNode& n : list) nodes.push_back(n);
    ASSERT_EQ(nodes.size(), 3u);
    for (int i : {2, 0, 1}) {
        TestEntry(nodes[i]);
        EXPECT_EQ(ArchiveStatus, 0);
        PathString name;
        name.Assign(nodes[i].Name.View());
        ExtractEntry(nodes[i], name);
        EXPECT_EQ(ArchiveStatus, 0);
        EXPECT_EQ(HostRead(nodes[i].Name.Str()), Pattern(1000 + 70000 * static_cast<std::size_t>(i)));
    }
    FreeEntryList(list);
    BuildEntryList(list);
    EXPECT_EQ(ArchiveStatus, 0);
    EXPECT_EQ(list.Count, 3u);
    FreeEntryList(list);
}

// The entries of a list are read again from the archive as they are asked for: threads walking
// one list at once (each with the archive opened for itself) each see every entry, and an archive cut short after the
// list was made gives entries that say so, which nothing extracts.
TEST_F(Reader, EntriesAreReadAgainFromTheArchive) {
    ZipBuilder z;
    for (int i = 0; i < 3000; ++i) {
        ZipItem e;
        e.Name = "dir/name-" + std::to_string(i) + ".txt";
        e.Data = Pattern(static_cast<std::size_t>(i % 50));
        z.Entries.push_back(e);
    }
    const Bytes zip = z.Build();
    ASSERT_EQ(Open(zip), 0);
    EntryList list;
    BuildEntryList(list);
    ASSERT_EQ(ArchiveStatus, 0);
    ASSERT_EQ(list.Count, 3000u);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread with the archive opened for itself, in another order: forwards,
            // backwards, and strides across the list.
            OpenArchiveAtHost(Drive.Host("ARC.ZIP"));
            if (ArchiveStatus != 0) ++wrong[static_cast<std::size_t>(t)];
            for (int k = 0; k < 3000; ++k) {
                const int i = t == 0 ? k : t == 1 ? 2999 - k : (k * (t == 2 ? 7 : 13)) % 3000;
                const EntryNode n = list.Entry(static_cast<std::size_t>(i));
                if (n.Status != 0 || n.FullName != "dir/name-" + std::to_string(i) + ".txt" ||
                    n.Header.UncompressedSize != static_cast<std::uint64_t>(i % 50))
                    ++wrong[static_cast<std::size_t>(t)];
            }
            CloseArchive();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    // The central directory is the archive's end: cut into it, its later records are gone.
    ASSERT_EQ(truncate(Drive.Host("ARC.ZIP").c_str(), static_cast<off_t>(zip.size() - 2000)), 0);
    EXPECT_EQ(list.Entry(0).Status, 0);
    const EntryNode gone = list.Entry(2999);
    EXPECT_EQ(gone.Status, StatusReadPastEnd);
    EXPECT_TRUE(gone.FullName.empty());
    TestEntry(gone);
    EXPECT_EQ(ArchiveStatus, StatusReadPastEnd);
    PathString name;
    name.Assign("GONE.TXT");
    ExtractEntry(gone, name);
    EXPECT_EQ(ArchiveStatus, StatusReadPastEnd);
    EXPECT_FALSE(std::filesystem::exists(Drive.Host("GONE.TXT")));
    FreeEntryList(list);
}

// The list reads the central directory's records again as they are asked for: every entry in order, with its
// whole name and central extra field as stored (a name beyond the 79 bytes kept in Name, extra
// fields of several lengths), whatever the local headers hold.
TEST_F(Reader, EntryListHoldsEveryEntryInOrder) {
    ZipBuilder z;
    const std::string longName = std::string(120, 'L') + ".TXT";
    for (int i = 0; i < 40; ++i) {
        ZipItem e;
        e.Name = i == 7 ? longName : "F" + std::to_string(i) + ".TXT";
        e.Data = Pattern(static_cast<std::size_t>(i));
        if (i % 3 == 0) e.CentralExtra = Bytes{0x55, 0x54, static_cast<std::uint8_t>(i % 5), 0};
        e.CentralExtra.resize(e.CentralExtra.size() + static_cast<std::size_t>(i % 5), static_cast<std::uint8_t>(i));
        e.LocalExtra = Bytes(9, 0xEE);
        z.Entries.push_back(e);
    }
    ASSERT_EQ(Open(z.Build()), 0);
    EntryList list;
    BuildEntryList(list);
    ASSERT_EQ(ArchiveStatus, 0);
    EXPECT_EQ(list.Count, 40u);
    int i = 0;
    std::uint64_t total = 0;
    for (const EntryNode& n : list) {
        const std::string name = i == 7 ? longName : "F" + std::to_string(i) + ".TXT";
        EXPECT_EQ(n.FullName, name);
        EXPECT_EQ(n.Name.Str(), name.substr(0, 79));
        EXPECT_EQ(n.Header.NameLength, name.size());
        EXPECT_EQ(Bytes(n.Extra.begin(), n.Extra.end()), z.Entries[static_cast<std::size_t>(i)].CentralExtra) << i;
        EXPECT_EQ(n.Header.UncompressedSize, static_cast<std::uint64_t>(i));
        total += n.Header.UncompressedSize;
        ++i;
    }
    EXPECT_EQ(i, 40);
    EXPECT_EQ(total, 780u);
    EXPECT_EQ(list.Entry(39).Name.Str(), "F39.TXT");
    TestEntry(list.Entry(7));
    EXPECT_EQ(ArchiveStatus, 0);
    FreeEntryList(list);
    EXPECT_EQ(list.Count, 0u);
    EXPECT_TRUE(list.Starts.empty());
}

}  // namespace
