// zkzip run as a program: listing, testing and extracting fixture archives, and its exit status
// and messages for a damaged archive.
#include "archive/crc32.h"
#include "tests/support/archive_test_support.h"
#include "tests/support/test_scratch.h"
#include "zkzip_runs.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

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
        if (!Work.empty()) fs::remove_all(Work);
    }
    std::string Dir, Work;
};

TEST_F(Zkzip, ListsTestsAndExtracts) {
    ToolRun l = RunTool("l " + Dir + "/implode-8k-3trees.zip");
    EXPECT_EQ(l.Exit, 0) << l.Err;
    EXPECT_NE(l.Out.find("Imploded8K3       28352      60028  2026-12-22 10:01  df259482  TEXT.TXT"), std::string::npos)
        << l.Out;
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
    EXPECT_EQ(t.Exit, 2);
    EXPECT_NE(t.Err.find("TEXT.TXT: "), std::string::npos) << t.Err;
    EXPECT_NE(t.Out.find("OK      BIN.DAT"), std::string::npos);  // the other entries are still tested

    ToolRun u = RunTool("q " + Work + "/bad.zip");
    EXPECT_EQ(u.Exit, 10);
}

// What a user of unzip meets: each failure with its own exit status and a message in ZIP terms.
TEST_F(Zkzip, FailuresHaveTheirExitStatusAndZipMessages) {
    auto write = [&](const std::string& name, const ZipBuilder& z) {
        EXPECT_TRUE(WriteHostFile(Work + "/" + name, z.Build()));
        return Work + "/" + name;
    };
    ZipBuilder crc;
    crc.Entries.push_back(ZipItem{});
    crc.Entries[0].Name = "C.TXT";
    crc.Entries[0].Data = {'a', 'b'};
    crc.Entries[0].Crc = 0x1234;
    ZipBuilder bzip = crc;
    bzip.Entries[0].Crc = -1;
    bzip.Entries[0].Method = 12;
    bzip.Entries[0].VersionNeeded = 46;
    ZipBuilder sig = bzip;
    sig.CentralInsert = {'P', 'K', 5, 5};
    Bytes cut;
    ASSERT_TRUE(ReadHostFile(Dir + "/shrink.zip", cut));
    cut.resize(cut.size() - 30);  // the end record is gone
    ASSERT_TRUE(WriteHostFile(Work + "/cut.zip", cut));
    struct Case {
        std::string Args;
        int Exit;
        const char* Message;
    } cases[] = {
        {"t " + Work + "/missing.zip", 9, "cannot find or open the archive"},
        {"t " + Work + "/cut.zip", 9, "not a ZIP archive"},
        {"t " + write("sig.zip", sig), 2, "damaged central directory"},
        {"t " + write("crc.zip", crc), 2, "C.TXT: bad CRC-32"},
        {"x -d " + Work + "/o " + write("bz.zip", bzip), 81, "unsupported compression method 12"},
        {"x -k " + Work + "/crc.zip", 10, "unknown option -k"},
        {"x -ok " + Work + "/crc.zip", 10, "unknown option -k (in -ok)"},
    };
    for (const Case& c : cases) {
        ToolRun r = RunTool(c.Args + " </dev/null");
        EXPECT_EQ(r.Exit, c.Exit) << c.Args << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << "\n" << r.Err;
        EXPECT_EQ(r.Err.find("LZH"), std::string::npos) << r.Err;
    }
    EXPECT_FALSE(fs::exists(Work + "/o/C.TXT"));
}

// Archives as Debian's zip writes them: folders, deflate, traditional encryption.
class ZkzipWithZip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(ZK_BIN_DIR) + "/zkzip")) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "Debian's zip is not installed";
        Work = zk_test::MakeTempDir("zkzip-test-");
        fs::create_directories(Work + "/src/one");
        fs::create_directories(Work + "/src/two");
        Put("src/one/README.TXT", "first readme\n");
        Put("src/two/README.TXT", "second readme\n");
        std::string big;
        for (int i = 0; i < 4000; ++i) big += "line " + std::to_string(i * 7919 % 1000) + " of the text\n";
        Put("src/big.txt", big);
    }
    void TearDown() override {
        if (!Work.empty()) fs::remove_all(Work);
    }
    void Put(const std::string& rel, const std::string& text) {
        ASSERT_TRUE(WriteHostFile(Work + "/" + rel, Bytes(text.begin(), text.end())));
    }
    std::string Get(const std::string& rel) {
        Bytes b;
        if (!ReadHostFile(Work + "/" + rel, b)) return "<missing>";
        return std::string(b.begin(), b.end());
    }
    void Zip(const std::string& options, const std::string& name) {
        ASSERT_EQ(std::system(("cd " + Work + " && zip -q " + options + " " + name + " src </dev/null").c_str()), 0);
    }
    std::string Work;
};

TEST_F(ZkzipWithZip, FoldersAreKeptAndNothingIsReplacedUnasked) {
    Zip("-r", "tree.zip");
    const std::string arc = Work + "/tree.zip";
    ToolRun l = RunTool("l " + arc);
    EXPECT_NE(l.Out.find("Deflated"), std::string::npos) << l.Out;

    // -d names a folder that does not exist yet, two levels deep.
    ToolRun x = RunTool("x -d " + Work + "/out/deep " + arc + " </dev/null");
    EXPECT_EQ(x.Exit, 0) << x.Err;
    EXPECT_EQ(Get("out/deep/src/one/README.TXT"), "first readme\n");
    EXPECT_EQ(Get("out/deep/src/two/README.TXT"), "second readme\n");
    EXPECT_TRUE(Get("out/deep/src/big.txt") == Get("src/big.txt"));

    // Again: without -o or -n and no terminal, every existing file is kept and reported.
    Put("out/deep/src/one/README.TXT", "edited\n");
    ToolRun again = RunTool("x " + arc + " -d " + Work + "/out/deep </dev/null");
    EXPECT_EQ(again.Exit, 1);
    EXPECT_NE(again.Err.find("src/one/README.TXT: exists, not replaced"), std::string::npos) << again.Err;
    EXPECT_EQ(Get("out/deep/src/one/README.TXT"), "edited\n");
    ToolRun never = RunTool("x -n " + arc + " -d " + Work + "/out/deep </dev/null");
    EXPECT_EQ(never.Exit, 0) << never.Err;
    EXPECT_EQ(Get("out/deep/src/one/README.TXT"), "edited\n");
    ToolRun always = RunTool("x -o " + arc + " -d " + Work + "/out/deep </dev/null");
    EXPECT_EQ(always.Exit, 0) << always.Err;
    EXPECT_EQ(Get("out/deep/src/one/README.TXT"), "first readme\n");

    // -j: every file in the one folder, as the installer does; the second README is not
    // silently put over the first.
    ToolRun j = RunTool("x -j -d " + Work + "/flat " + arc + " </dev/null");
    EXPECT_EQ(j.Exit, 1);
    EXPECT_EQ(Get("flat/README.TXT"), "first readme\n");
    EXPECT_TRUE(Get("flat/big.txt") == Get("src/big.txt"));
    EXPECT_FALSE(fs::exists(Work + "/flat/src"));
}

TEST_F(ZkzipWithZip, EncryptedEntriesNeedTheRightPassword) {
    Zip("-r -P s3cret", "enc.zip");      // deflated and encrypted
    Zip("-r -0 -P s3cret", "enc0.zip");  // stored and encrypted
    for (const char* name : {"enc.zip", "enc0.zip"}) {
        SCOPED_TRACE(name);
        const std::string arc = Work + "/" + name;
        ToolRun none = RunTool("t " + arc);
        EXPECT_EQ(none.Exit, 81);
        EXPECT_NE(none.Err.find("give the password with -P"), std::string::npos) << none.Err;
        // A wrong password passes an entry's one-byte check once in 256 (zip salts each entry at
        // random), and then the entry only fails its CRC: take one that unzip, too, finds wrong
        // for each of the three files.
        std::string guess;
        for (int i = 0; guess.empty() && i < 50; ++i) {
            const std::string candidate = "guess" + std::to_string(i);
            std::string said;
            if (FILE* p = popen(("unzip -tq -P " + candidate + " " + arc + " 2>&1 </dev/null").c_str(), "r")) {
                char buf[4096];
                std::size_t n;
                while ((n = fread(buf, 1, sizeof buf, p)) > 0) said.append(buf, n);
                pclose(p);
            }
            if (said.find("3 files skipped because of incorrect password") != std::string::npos) guess = candidate;
        }
        ASSERT_FALSE(guess.empty()) << "unzip took every candidate password for right";
        ToolRun wrong = RunTool("x -P " + guess + " -d " + Work + "/w " + arc + " </dev/null");
        EXPECT_EQ(wrong.Exit, 82);
        EXPECT_NE(wrong.Err.find("incorrect password"), std::string::npos) << wrong.Err;
        EXPECT_FALSE(fs::exists(Work + "/w/src/big.txt"));
        ToolRun right = RunTool("x -o -P s3cret -d " + Work + "/r " + arc + " </dev/null");
        EXPECT_EQ(right.Exit, 0) << right.Err;
        EXPECT_TRUE(Get("r/src/big.txt") == Get("src/big.txt"));
        EXPECT_EQ(Get("r/src/two/README.TXT"), "second readme\n");
    }
}

// Entry names that would leave the destination are refused, and a symbolic link already in the
// destination is replaced, never written through.
TEST_F(ZkzipWithZip, NothingIsWrittenOutsideTheDestination) {
    ZipBuilder z;
    const std::string longName = "in/" + std::string(252, 'L') + ".txt";  // 256 bytes: more than a host name holds
    for (std::string name : {"../up.txt", "/abs.txt", "C:/drive.txt", "in/../../up2.txt", "in/link.txt", "in/ok.txt",
                             "", "in/a\tb.txt", longName.c_str()}) {
        ZipItem e;
        e.Name = name;
        e.Data = {'n', 'e', 'w'};
        z.Entries.push_back(e);
    }
    ASSERT_TRUE(WriteHostFile(Work + "/evil.zip", z.Build()));
    fs::create_directories(Work + "/dest/in");
    Put("victim.txt", "private\n");
    ASSERT_EQ(chmod((Work + "/victim.txt").c_str(), 0600), 0);
    fs::create_symlink(Work + "/victim.txt", Work + "/dest/in/link.txt");

    ToolRun t = RunTool("t " + Work + "/evil.zip");
    EXPECT_EQ(t.Exit, 1);
    ToolRun x = RunTool("x -o -d " + Work + "/dest " + Work + "/evil.zip </dev/null");
    EXPECT_EQ(x.Exit, 1);
    for (std::string name :
         {"../up.txt", "/abs.txt", "C:/drive.txt", "in/../../up2.txt", "in/a^Ib.txt", longName.c_str()}) {
        EXPECT_NE(t.Err.find(name + ": skipped"), std::string::npos) << t.Err;
        EXPECT_NE(x.Err.find(name + ": skipped"), std::string::npos) << x.Err;
    }
    EXPECT_NE(x.Err.find(": skipped: empty name"), std::string::npos) << x.Err;
    EXPECT_EQ(std::distance(fs::directory_iterator(Work + "/dest/in"), fs::directory_iterator{}), 2);
    EXPECT_EQ(Get("victim.txt"), "private\n");
    struct stat st {};
    ASSERT_EQ(stat((Work + "/victim.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::is_symlink(Work + "/dest/in/link.txt"));
    EXPECT_EQ(Get("dest/in/link.txt"), "new");
    EXPECT_EQ(Get("dest/in/ok.txt"), "new");
    EXPECT_FALSE(fs::exists(Work + "/up.txt"));
    EXPECT_FALSE(fs::exists(Work + "/up2.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

// On a terminal (a pseudo-terminal of the test's own, never the user's) each existing file is
// asked about: "n" keeps it, "A" replaces it and every one after it without asking again.
TEST_F(ZkzipWithZip, AsksOnATerminalBeforeReplacing) {
    Zip("-r", "tree.zip");
    const std::string arc = Work + "/tree.zip", out = Work + "/out";
    ASSERT_EQ(RunTool("x -d " + out + " " + arc + " </dev/null").Exit, 0);
    for (const char* f : {"src/one/README.TXT", "src/two/README.TXT", "src/big.txt"})
        Put(std::string("out/") + f, "mine\n");

    ZkzipOnATerminal run({"x", "-d", out, arc});
    ASSERT_GE(run.Pid, 0);
    const int master = run.Master;
    std::string& seen = run.Seen;
    auto waitFor = [&](const std::string& text) { return run.WaitFor(text); };
    // zip -r lists the folders first, then src/one/README.TXT, src/two/README.TXT, src/big.txt
    // in the order it met them; the first question is about the first file entry.
    ToolRun order = RunTool("l " + arc);
    std::vector<std::string> files;
    for (const char* f : {"src/one/README.TXT", "src/two/README.TXT", "src/big.txt"}) files.push_back(f);
    std::sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) {
        return order.Out.find(a + "\n") < order.Out.find(b + "\n");
    });
    EXPECT_TRUE(waitFor("replace " + files[0] + "? [y]es, [n]o, [A]ll, [N]one: ")) << seen;
    ASSERT_EQ(write(master, "n\n", 2), 2);
    EXPECT_TRUE(waitFor("replace " + files[1] + "?")) << seen;
    ASSERT_EQ(write(master, "A\n", 2), 2);
    waitFor(files[2] + "\r\n");  // its name as it is extracted, asked no more
    int status = 0;
    ASSERT_EQ(waitpid(run.Pid, &status, 0), run.Pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << seen;
    EXPECT_EQ(seen.find("replace " + files[2]), std::string::npos) << seen;
    EXPECT_EQ(Get("out/" + files[0]), "mine\n");
    EXPECT_TRUE(Get("out/" + files[1]) == Get(files[1])) << files[1];
    EXPECT_TRUE(Get("out/" + files[2]) == Get(files[2])) << files[2];
}

// Zip64 archives: what zip writes from a pipe (a Zip64 data descriptor), what "zip -fz" forces on
// small files (the end records and extra fields), and more than 65,535 entries; each extracted
// as unzip extracts it.
TEST_F(ZkzipWithZip, Zip64ArchivesAreRead) {
    ASSERT_EQ(std::system(("echo data | zip -q " + Work + "/piped.zip - </dev/null").c_str()), 0);
    ToolRun t = RunTool("t " + Work + "/piped.zip");
    EXPECT_EQ(t.Exit, 0) << t.Err;
    Zip("-r -fz", "forced.zip");
    std::vector<std::string> arcs = {"piped.zip", "forced.zip"};
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        const std::string script =
            "import zipfile,sys\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    for i in range(70000): z.writestr('many/%05d' % i, str(i))\n";
        ASSERT_TRUE(WriteHostFile(Work + "/many.py", Bytes(script.begin(), script.end())));
        ASSERT_EQ(std::system(("python3 " + Work + "/many.py " + Work + "/many.zip </dev/null").c_str()), 0);
        ToolRun l = RunTool("l -qq " + Work + "/many.zip many/69999");
        EXPECT_EQ(l.Exit, 0) << l.Err;
        EXPECT_NE(l.Out.find("many/69999"), std::string::npos) << l.Out;
        ToolRun all = RunTool("t -q " + Work + "/many.zip");
        EXPECT_EQ(all.Exit, 0) << all.Err;
        EXPECT_EQ(all.Out, "No errors detected in " + Work + "/many.zip\n");
    }
    for (const std::string& arc : arcs) {
        SCOPED_TRACE(arc);
        ToolRun x = RunTool("x -q -d " + Work + "/zk-" + arc + " " + Work + "/" + arc);
        EXPECT_EQ(x.Exit, 0) << x.Err;
        ASSERT_EQ(
            std::system(("unzip -qq -d " + Work + "/uz-" + arc + " " + Work + "/" + arc + " >/dev/null 2>&1 </dev/null")
                            .c_str()),
            0);
        EXPECT_EQ(std::system(("diff -r " + Work + "/zk-" + arc + " " + Work + "/uz-" + arc + " >/dev/null").c_str()),
                  0);
    }
    EXPECT_EQ(Get("zk-forced.zip/src/one/README.TXT"), "first readme\n");
}

// An archive with a program stub put before it (a self-extracting archive, a runnable Java
// archive): its offsets count from the archive's own start, as unzip finds.
TEST_F(ZkzipWithZip, AnArchiveAfterAStubIsRead) {
    Zip("-r", "plain.zip");
    Bytes zip;
    ASSERT_TRUE(ReadHostFile(Work + "/plain.zip", zip));
    const std::string stub = "#!/bin/sh\necho a stub before the archive\nexit 0\n";
    zip.insert(zip.begin(), stub.begin(), stub.end());
    ASSERT_TRUE(WriteHostFile(Work + "/stub.zip", zip));
    ToolRun x = RunTool("x -q -d " + Work + "/zk " + Work + "/stub.zip");
    EXPECT_EQ(x.Exit, 0) << x.Err;
    int rc = std::system(("unzip -qq -d " + Work + "/uz " + Work + "/stub.zip >/dev/null 2>&1 </dev/null").c_str());
    EXPECT_LE(WEXITSTATUS(rc), 1);
    EXPECT_EQ(std::system(("diff -r " + Work + "/zk " + Work + "/uz >/dev/null").c_str()), 0);
    EXPECT_TRUE(Get("zk/src/big.txt") == Get("src/big.txt"));
}

// Without -P the password is asked for on the terminal, once, and not echoed.
TEST_F(ZkzipWithZip, AsksForThePasswordOnATerminal) {
    Zip("-r -P s3cret", "enc.zip");
    const std::string arc = Work + "/enc.zip", out = Work + "/out";
    ZkzipOnATerminal run({"x", "-d", out, arc});
    ASSERT_GE(run.Pid, 0);
    const int master = run.Master;
    std::string& seen = run.Seen;
    auto readFor = [&](const std::string& text) { return run.WaitFor(text); };
    ASSERT_TRUE(readFor("password: ")) << seen;
    ASSERT_EQ(write(master, "s3cret\n", 7), 7);
    readFor("big.txt\r\n");
    int status = 0;
    ASSERT_EQ(waitpid(run.Pid, &status, 0), run.Pid);
    readFor("\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << seen;
    EXPECT_EQ(seen.find("s3cret"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("password: ", seen.find("password: ") + 1), std::string::npos) << "asked once: " << seen;
    EXPECT_TRUE(Get("out/src/big.txt") == Get("src/big.txt"));
}

// "a" takes methods by name; unzip reads what it writes.
TEST_F(ZkzipWithZip, MethodsByName) {
    const std::string arc = Work + "/named.zip";
    // README.TXT (13 bytes) would grow: stored under "-m shrink", imploded when forced with "!".
    ToolRun a = RunTool("a -m shrink " + arc + " " + Work + "/src/big.txt " + Work +
                        "/src/two/README.TXT -m implode:4k:2! " + Work + "/src/one/README.TXT");
    ASSERT_EQ(a.Exit, 0) << a.Err;
    ToolRun l = RunTool("l " + arc);
    EXPECT_NE(l.Out.find("Shrunk"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("Stored               14         14"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("Imploded4K2"), std::string::npos) << l.Out;
    EXPECT_EQ(std::system(("unzip -tqq " + arc + " >/dev/null 2>&1 </dev/null").c_str()), 0);
    ToolRun bad = RunTool("a -m squash " + arc + " " + Work + "/src/big.txt");
    EXPECT_EQ(bad.Exit, 10);
    EXPECT_NE(bad.Err.find("shrink"), std::string::npos) << bad.Err;
}

}  // namespace

namespace {

// ---- nothing a user made is lost, nothing hostile gets through ----

class ZkzipSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(ZK_BIN_DIR) + "/zkzip")) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        Work = zk_test::MakeTempDir("zkzip-safety-");
    }
    void TearDown() override {
        if (!Work.empty()) fs::remove_all(Work);
    }
    std::string Write(const std::string& name, const Bytes& data) {
        EXPECT_TRUE(WriteHostFile(Work + "/" + name, data));
        return Work + "/" + name;
    }
    std::string Get(const std::string& rel) {
        Bytes b;
        if (!ReadHostFile(Work + "/" + rel, b)) return "<missing>";
        return std::string(b.begin(), b.end());
    }
    static bool Have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string Work;
};

// An entry whose CRC-32 does not match never takes an existing file's place, with -o or after a
// "yes"; a name that was not there keeps the damaged data, as unzip keeps it.
TEST_F(ZkzipSafety, ADamagedEntryNeverReplacesAFile) {
    ZipBuilder z;
    for (const char* name : {"good.txt", "bad.txt"}) {
        ZipItem e;
        e.Name = name;
        e.Data = Bytes{'n', 'e', 'w', ' ', 'd', 'a', 't', 'a'};
        z.Entries.push_back(e);
    }
    z.Entries[1].Crc = 0x12345678;
    const std::string arc = Write("flip.zip", z.Build());
    fs::create_directories(Work + "/old");
    ASSERT_TRUE(WriteHostFile(Work + "/old/bad.txt", Bytes{'m', 'i', 'n', 'e'}));
    ASSERT_TRUE(WriteHostFile(Work + "/old/good.txt", Bytes{'m', 'i', 'n', 'e'}));
    ToolRun over = RunTool("x -o -d " + Work + "/old " + arc);
    EXPECT_EQ(over.Exit, 2) << over.Err;
    EXPECT_NE(over.Err.find("bad.txt: bad CRC-32"), std::string::npos) << over.Err;
    EXPECT_EQ(Get("old/bad.txt"), "mine");
    EXPECT_EQ(Get("old/good.txt"), "new data");
    for (const auto& e : fs::directory_iterator(Work + "/old"))
        EXPECT_NE(e.path().filename().string().rfind(".zk-", 0), 0u) << e.path();

    ToolRun fresh = RunTool("x -d " + Work + "/new " + arc);
    EXPECT_EQ(fresh.Exit, 2) << fresh.Err;
    EXPECT_EQ(Get("new/bad.txt"), "new data");
    if (Have("unzip")) {
        int rc = std::system(("unzip -qq -d " + Work + "/unzip " + arc + " >/dev/null 2>&1 </dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(rc), 2);
        EXPECT_EQ(Get("unzip/bad.txt"), Get("new/bad.txt"));
    }
}

// A small archive whose 300 central entries all point at one local entry (the overlap kind of
// ZIP bomb) is refused whole before anything is written, as unzip refuses it; so is one whose
// entries start inside another's data.
TEST_F(ZkzipSafety, OverlappingEntriesAreRefused) {
    ZipBuilder bomb;
    ZipItem first;
    first.Name = "f0";
    first.Data = Bytes(1000, 'z');
    bomb.Entries.push_back(first);
    for (int i = 1; i < 300; ++i) {
        ZipItem e = first;
        e.Name = "f" + std::to_string(i);
        e.PointsAt = 0;
        bomb.Entries.push_back(e);
    }
    const std::string arc = Write("bomb.zip", bomb.Build());
    // The second entry's data lies inside the first's (stored: the first "holds" the second).
    ZipBuilder inner;
    ZipItem outer, in;
    in.Name = "in";
    in.Data = Bytes(100, 'i');
    outer.Name = "outer";
    outer.Data = {};
    inner.Entries = {outer, in};
    Bytes quoted = inner.Build();
    // Make the first entry's data run over the second one's local header and data.
    const std::uint32_t span = 30 + 2 + 100;
    for (std::size_t at : {std::size_t{18}, std::size_t{22}}) {  // local sizes of "outer"
        quoted[at] = span & 0xFF;
        quoted[at + 1] = span >> 8;
    }
    std::size_t cd = 0;
    for (std::size_t i = 0; i + 4 <= quoted.size(); ++i)
        if (quoted[i] == 'P' && quoted[i + 1] == 'K' && quoted[i + 2] == 1 && quoted[i + 3] == 2) {
            cd = i;
            break;
        }
    for (std::size_t at : {cd + 20, cd + 24}) {
        quoted[at] = span & 0xFF;
        quoted[at + 1] = span >> 8;
    }
    const std::string arc2 = Write("quoted.zip", quoted);
    for (const std::string& a : {arc, arc2}) {
        SCOPED_TRACE(a);
        for (const std::string& args : {"x -o -d " + Work + "/out " + a, "t " + a}) {
            ToolRun r = RunTool(args);
            EXPECT_EQ(r.Exit, 2) << r.Err;
            EXPECT_NE(r.Err.find("entries overlap"), std::string::npos) << r.Err;
        }
        EXPECT_FALSE(fs::exists(Work + "/out/f0"));
        EXPECT_FALSE(fs::exists(Work + "/out/outer"));
        if (Have("unzip")) { EXPECT_NE(std::system(("unzip -tqq " + a + " >/dev/null 2>&1 </dev/null").c_str()), 0); }
    }
}

// An entry that decodes to more than its declared size is damaged: nothing past the declared
// size is written, and it is reported.
TEST_F(ZkzipSafety, AnEntryLongerThanDeclaredStopsAtItsSize) {
    if (!Have("zip")) GTEST_SKIP() << "Debian's zip is not installed";
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    Write("big.txt", Bytes(text.begin(), text.end()));
    ASSERT_EQ(
        std::system(("cd " + Work + " && zip -q -9 def.zip big.txt && zip -q -0 sto.zip big.txt </dev/null").c_str()),
        0);
    for (const char* name : {"def.zip", "sto.zip"}) {
        SCOPED_TRACE(name);
        Bytes zip;
        ASSERT_TRUE(ReadHostFile(Work + "/" + std::string(name), zip));
        // The uncompressed size, in the local and the central header, says 1000 bytes.
        auto patch = [&](std::size_t at) {
            zip[at] = 1000 & 0xFF;
            zip[at + 1] = 1000 >> 8;
            zip[at + 2] = 0;
            zip[at + 3] = 0;
        };
        patch(22);
        for (std::size_t i = 0; i + 4 <= zip.size(); ++i)
            if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) patch(i + 24);
        const std::string arc = Write(std::string("lie-") + name, zip);
        ToolRun x = RunTool("x -o -d " + Work + "/out " + arc);
        EXPECT_EQ(x.Exit, 2) << x.Err;
        EXPECT_NE(x.Err.find("goes on past the entry's size"), std::string::npos) << x.Err;
        EXPECT_FALSE(fs::exists(Work + "/out/big.txt"));
        ToolRun t = RunTool("t " + arc);
        EXPECT_EQ(t.Exit, 2) << t.Err;
        EXPECT_NE(t.Err.find("goes on past the entry's size"), std::string::npos) << t.Err;
    }
}

// Names reach the terminal with their control characters escaped: in the listing, the test's
// lines, the messages and the question before a file is replaced.
TEST_F(ZkzipSafety, NamesAreShownWithControlCharactersEscaped) {
    ZipBuilder z;
    for (std::string name : {std::string("evil\x1b]0;owned\x07.txt"),
                             std::string("csi\xc2\x9b"
                                         "2J.txt"),
                             std::string("bad\x9b"
                                         "1m.txt"),
                             std::string("ok.txt")}) {
        ZipItem e;
        e.Name = name;
        e.Data = {'d'};
        e.Flags = 0x0800;  // UTF-8 as stored
        z.Entries.push_back(e);
    }
    const std::string arc = Write("esc.zip", z.Build());
    fs::create_directories(Work + "/out");
    ASSERT_TRUE(WriteHostFile(Work + "/out/csi\xc2\x9b"
                                     "2J.txt",
                              Bytes{'m'}));
    ToolRun l = RunTool("l " + arc);
    ToolRun t = RunTool("t " + arc);
    ToolRun x = RunTool("x -d " + Work + "/out " + arc);
    for (const ToolRun* r : {&l, &t, &x}) {
        const std::string all = r->Out + r->Err;
        EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
        EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
        EXPECT_EQ(all.find("\xc2\x9b"), std::string::npos) << all;
        EXPECT_EQ(all.find('\x9b'), std::string::npos) << all;
    }
    EXPECT_NE(l.Out.find("evil^[]0;owned^G.txt"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("csi\\xC2\\x9B2J.txt"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("bad\\x9B1m.txt"), std::string::npos) << l.Out;
    EXPECT_NE(x.Err.find("evil^[]0;owned^G.txt: skipped: name with a control character"), std::string::npos) << x.Err;
    EXPECT_NE(x.Err.find("csi\\xC2\\x9B2J.txt: exists, not replaced"), std::string::npos) << x.Err;
}

// Entry names are host names: an entry named like another file's DOS alias, or like it in
// another case, makes a file of its own, as unzip does; the other file is never written.
TEST_F(ZkzipSafety, EntryNamesAreHostNamesNotAliases) {
    ZipBuilder z;
    for (const char* name : {"LONGNA~1.TXT", "README.TXT", "sub/LONGFO~1/in.txt"}) {
        ZipItem e;
        e.Name = name;
        e.Data = {'n', 'e', 'w'};
        z.Entries.push_back(e);
    }
    const std::string arc = Write("alias.zip", z.Build());
    for (const char* dest : {"zk", "unzip"}) {
        fs::create_directories(Work + "/" + dest + "/sub/longfoldername");
        ASSERT_TRUE(WriteHostFile(Work + "/" + dest + "/longname.txt", Bytes{'o', 'l', 'd'}));
        ASSERT_TRUE(WriteHostFile(Work + "/" + dest + "/readme.txt", Bytes{'o', 'l', 'd'}));
    }
    ToolRun x = RunTool("x -o -d " + Work + "/zk " + arc);
    EXPECT_EQ(x.Exit, 0) << x.Err;
    EXPECT_EQ(Get("zk/longname.txt"), "old");
    EXPECT_EQ(Get("zk/readme.txt"), "old");
    EXPECT_EQ(Get("zk/LONGNA~1.TXT"), "new");
    EXPECT_EQ(Get("zk/README.TXT"), "new");
    EXPECT_EQ(Get("zk/sub/LONGFO~1/in.txt"), "new");
    EXPECT_TRUE(fs::is_empty(Work + "/zk/sub/longfoldername"));
    if (Have("unzip")) {
        std::system(("unzip -qq -o -d " + Work + "/unzip " + arc + " >/dev/null 2>&1 </dev/null").c_str());
        ASSERT_EQ(std::system(("diff -r " + Work + "/zk " + Work + "/unzip >/dev/null").c_str()), 0);
    }
}

// Without the UTF-8 flag a name is code page 437; with it, or with an Info-ZIP Unicode Path
// field whose CRC-32 is the stored name's, it is UTF-8 as stored.
TEST_F(ZkzipSafety, NameEncodings) {
    struct Case {
        std::string Stored;
        std::uint16_t Flags;
        Bytes Extra;
        const char* Host;
        std::uint16_t MadeBy = 10;
    } cases[] = {
        {"\x81"
         "ber.txt",
         0,
         {},
         "\xc3\xbc"
         "ber.txt"},                                                     // 81h is u-umlaut in 437
        {"\xc3\xa9t\xc3\xa9.txt", 0x0800, {}, "\xc3\xa9t\xc3\xa9.txt"},  // flagged UTF-8
        {"caf\x82.txt", 0, {}, "caf\xc3\xa9.txt"},                       // 82h is e-acute
        // From a Unix archiver without the flag (as Debian's zip writes): sound UTF-8 is taken
        // so, as unzip and 7-Zip take it; other bytes are still code page 437.
        {"unix-\xc3\xa0.txt", 0, {}, "unix-\xc3\xa0.txt", 3 << 8 | 30},
        {"unix2-\x85.txt", 0, {}, "unix2-\xc3\xa0.txt", 3 << 8 | 30},  // 85h is a-grave
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    auto unicodePath = [](const std::string& stored, const std::string& utf8, bool rightCrc) {
        Bytes x = {0x75, 0x70, 0, 0, 1};
        std::uint32_t crc =
            ~Crc32Update(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
        if (!rightCrc) crc ^= 1;
        for (int k = 0; k < 4; ++k) x.push_back(static_cast<std::uint8_t>(crc >> (8 * k)));
        x.insert(x.end(), utf8.begin(), utf8.end());
        x[2] = static_cast<std::uint8_t>(x.size() - 4);
        return x;
    };
    all.push_back({"na?ve.txt", 0, unicodePath("na?ve.txt", "na\xc3\xafve.txt", true), "na\xc3\xafve.txt"});
    all.push_back({"old\x81.txt", 0, unicodePath("other", "stale.txt", false), "old\xc3\xbc.txt"});
    ZipBuilder z;
    for (const Case& c : all) {
        ZipItem e;
        e.Name = c.Stored;
        e.Flags = c.Flags;
        e.CentralExtra = c.Extra;
        e.VersionMadeBy = c.MadeBy;
        e.Data = {'x'};
        z.Entries.push_back(e);
    }
    const std::string arc = Write("names.zip", z.Build());
    ToolRun x = RunTool("x -d " + Work + "/out " + arc);
    EXPECT_EQ(x.Exit, 0) << x.Err;
    for (const Case& c : all) EXPECT_EQ(Get(std::string("out/") + c.Host), "x") << c.Host;
    EXPECT_EQ(std::distance(fs::directory_iterator(Work + "/out"), fs::directory_iterator{}), 7);
}

// "a" on a folder holding a FIFO, a link back to a folder above and a link that leads nowhere
// skips those with a warning and archives the rest, as zip goes on.
TEST_F(ZkzipSafety, AddSkipsWhatCannotBeArchived) {
    fs::create_directories(Work + "/d/sub");
    ASSERT_TRUE(WriteHostFile(Work + "/d/a.txt", Bytes{'a'}));
    ASSERT_TRUE(WriteHostFile(Work + "/d/sub/b.txt", Bytes{'b'}));
    ASSERT_EQ(mkfifo((Work + "/d/fifo").c_str(), 0600), 0);
    fs::create_directory_symlink("..", Work + "/d/sub/loop");
    fs::create_symlink("nowhere", Work + "/d/dangling");
    ToolRun a = RunTool("a " + Work + "/d.zip " + Work + "/d");
    EXPECT_EQ(a.Exit, 0) << a.Err;
    for (const char* skipped : {"/d/fifo: not a regular file", "/d/sub/loop: a link back to a folder",
                                "/d/dangling: a symbolic link that leads nowhere"})
        EXPECT_NE(a.Err.find(skipped), std::string::npos) << a.Err;
    ToolRun l = RunTool("l " + Work + "/d.zip");
    EXPECT_NE(l.Out.find("d/a.txt"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("d/sub/b.txt"), std::string::npos) << l.Out;
    EXPECT_NE(l.Out.find("2 entries"), std::string::npos) << l.Out;
    if (Have("unzip")) {
        EXPECT_EQ(std::system(("unzip -tqq " + Work + "/d.zip >/dev/null 2>&1 </dev/null").c_str()), 0);
    }
}

// Symbolic links: "a -y" stores them as links, "x" restores a link whose target stays inside the
// destination (as unzip restores it) and refuses one leading outside; modes go through the umask.
TEST_F(ZkzipSafety, SymbolicLinksAndModes) {
    fs::create_directories(Work + "/t/sub");
    ASSERT_TRUE(WriteHostFile(Work + "/t/sub/data.txt", Bytes{'d'}));
    ASSERT_TRUE(WriteHostFile(Work + "/t/run.sh", Bytes{'r'}));
    ASSERT_EQ(chmod((Work + "/t/run.sh").c_str(), 0777), 0);
    ASSERT_EQ(chmod((Work + "/t/sub/data.txt").c_str(), 0640), 0);
    fs::create_symlink("sub/data.txt", Work + "/t/in.txt");
    fs::create_symlink("../../../secret", Work + "/t/sub/out");  // one level above the destination
    fs::create_symlink("/etc/passwd", Work + "/t/abs");
    ASSERT_EQ(
        std::system(("cd " + Work + " && " + std::string(ZK_BIN_DIR) + "/zkzip a -y t.zip t >/dev/null 2>&1 </dev/null")
                        .c_str()),
        0);
    // Made by zip -y too: the same links, read the same way.
    if (Have("zip")) { ASSERT_EQ(std::system(("cd " + Work + " && zip -qry tz.zip t </dev/null").c_str()), 0); }
    for (const char* arc : {"t.zip", "tz.zip"}) {
        if (!fs::exists(Work + "/" + arc)) continue;
        SCOPED_TRACE(arc);
        const std::string out = Work + "/out-" + arc;
        int rc = std::system(("umask 027; " + std::string(ZK_BIN_DIR) + "/zkzip x -d " + out + " " + Work + "/" + arc +
                              " >/dev/null 2>" + Work + "/err </dev/null")
                                 .c_str());
        EXPECT_EQ(WEXITSTATUS(rc), 1);
        const std::string err = Get("err");
        EXPECT_NE(err.find("t/sub/out: skipped: a symbolic link to ../../../secret, outside the destination"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("abs: skipped: a symbolic link to /etc/passwd"), std::string::npos) << err;
        const std::string base = out + "/t";
        ASSERT_TRUE(fs::is_symlink(base + "/in.txt")) << base;
        EXPECT_EQ(fs::read_symlink(base + "/in.txt"), "sub/data.txt");
        EXPECT_EQ(Get(base.substr(Work.size() + 1) + "/in.txt"), "d");
        EXPECT_FALSE(fs::exists(fs::symlink_status(base + "/sub/out")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(base + "/abs")));
        struct stat st {};
        ASSERT_EQ(stat((base + "/run.sh").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u);
        ASSERT_EQ(stat((base + "/sub/data.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

// A link followed by an entry under the link's name as a folder: nothing is written through the
// link, wherever it leads.
TEST_F(ZkzipSafety, NoEntryIsWrittenThroughAnEarlierLink) {
    ZipBuilder z;
    ZipItem link;
    link.Name = "l";
    link.Data = {'s', 'u', 'b'};
    link.VersionMadeBy = 3 << 8 | 30;
    link.ExternalAttr = 0120777u << 16;
    ZipItem sub;
    sub.Name = "sub/";
    ZipItem through;
    through.Name = "l/x.txt";
    through.Data = {'x'};
    z.Entries = {sub, link, through};
    const std::string arc = Write("through.zip", z.Build());
    ToolRun x = RunTool("x -d " + Work + "/out " + arc);
    EXPECT_EQ(x.Exit, 50) << x.Err;
    EXPECT_NE(x.Err.find("l/x.txt: a symbolic link stands where the folder l should be"), std::string::npos) << x.Err;
    EXPECT_TRUE(fs::is_symlink(Work + "/out/l"));
    EXPECT_TRUE(fs::is_empty(Work + "/out/sub"));
}

// unzip's command line: names with wildcards and -x, combined flags, attached values, "--",
// -q and -qq; what is extracted is what unzip extracts with the same words.
TEST_F(ZkzipSafety, UnzipsCommandLine) {
    if (!Have("zip") || !Have("unzip")) GTEST_SKIP() << "Debian's zip and unzip are needed";
    for (const char* f :
         {"src/a.txt", "src/b.txt", "src/c.dat", "src/one/d.txt", "src/two/e.txt", "src/[x].txt", "-dash.txt"}) {
        fs::create_directories(fs::path(Work + "/" + f).parent_path());
        ASSERT_TRUE(WriteHostFile(Work + "/" + f, Bytes(f, f + std::strlen(f))));
    }
    ASSERT_EQ(std::system(("cd " + Work + " && zip -qr sel.zip src -- -dash.txt </dev/null").c_str()), 0);
    const std::string arc = Work + "/sel.zip";
    struct Case {
        std::string Zk, Unzip;
    } cases[] = {
        {"x -q -d" + Work + "/zk1 " + arc + " 'src/*.txt' -x '*/two/*'",
         "-d " + Work + "/uz1 " + arc + " 'src/*.txt' -x '*/two/*'"},
        {"x -qjo " + arc + " 'src/?.*' -d " + Work + "/zk2", "-jo " + arc + " 'src/?.*' -d " + Work + "/uz2"},
        {"x -qq -d " + Work + "/zk3 " + arc + " 'src/[ab].txt' 'src/\\[x].txt'",
         "-d " + Work + "/uz3 " + arc + " 'src/[ab].txt' 'src/\\[x].txt'"},
        {"x -q -d " + Work + "/zk5 " + arc + " 'src/[!a-c]*'", "-d " + Work + "/uz5 " + arc + " 'src/[!a-c]*'"},
        {"x -q -d " + Work + "/zk4 -- " + arc + " -dash.txt", "-d " + Work + "/uz4 " + arc + " -dash.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zk);
        ToolRun r = RunTool(c.Zk);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Out, "");
        ASSERT_EQ(std::system(("unzip -qq " + c.Unzip + " >/dev/null 2>&1 </dev/null").c_str()), 0);
        const std::string zk = c.Zk.substr(c.Zk.find(Work + "/zk"), Work.size() + 4);
        const std::string uz = c.Unzip.substr(c.Unzip.find(Work + "/uz"), Work.size() + 4);
        EXPECT_EQ(std::system(("diff -r " + zk + " " + uz + " >/dev/null 2>&1").c_str()), 0) << zk << " " << uz;
        EXPECT_FALSE(fs::is_empty(zk));
    }
    // A name that matches nothing: said, and 11 when nothing at all was taken.
    ToolRun none = RunTool("t " + arc + " 'nothing*'");
    EXPECT_EQ(none.Exit, 11);
    EXPECT_NE(none.Err.find("nothing*: no entry of that name"), std::string::npos) << none.Err;
    ToolRun l = RunTool("l -qq " + arc + " src/a.txt");
    EXPECT_EQ(l.Exit, 0);
    EXPECT_EQ(std::count(l.Out.begin(), l.Out.end(), '\n'), 1) << l.Out;
    ToolRun help = RunTool("--help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_NE(help.Out.find("usage: zkzip"), std::string::npos);
    EXPECT_EQ(help.Err, "");
    ToolRun version = RunTool("--version");
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out.rfind("zkzip (Iconara) ", 0), 0u) << version.Out;
    ToolRun bad = RunTool("l --bogus " + arc);
    EXPECT_EQ(bad.Exit, 10);
    EXPECT_NE(bad.Err.find("unknown option -"), std::string::npos) << bad.Err;
}

// The ZIP archives of this Debian system (Java archives, Python wheels, ZIP files under /usr;
// at most 40, each under 10 MB): every one that unzip extracts, zkzip extracts to the same tree,
// and (the first 15) to the tree 7-Zip makes where it is installed.
// Archives whose names unzip writes in another encoding than UTF-8 (names in code page 437,
// which zkzip writes as UTF-8) are left out of the comparison.
TEST_F(ZkzipSafety, SystemArchivesExtractAsUnzipExtractsThem) {
    if (!Have("unzip")) GTEST_SKIP() << "Debian's unzip is not installed";
    std::vector<std::string> found;
    std::size_t visited = 0;
    for (const char* top : {"/usr/share/java", "/usr/lib/python3", "/usr/share"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator() && found.size() < 40 && ++visited < 200000;
             it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext != ".jar" && ext != ".whl" && ext != ".zip") continue;
            if (!it->is_regular_file(ec) || it->is_symlink(ec) || it->file_size(ec) > 10u << 20) continue;
            if (std::find(found.begin(), found.end(), it->path().string()) == found.end())
                found.push_back(it->path().string());
        }
    }
    if (found.empty()) GTEST_SKIP() << "no ZIP archives under /usr on this system";
    auto utf8Names = [](const std::string& dir) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            for (unsigned char c : it->path().filename().string())
                if (c >= 0x80) return false;  // (names of plain ASCII only: the encodings agree)
        return true;
    };
    int compared = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i]);
        const std::string uz = Work + "/uz" + std::to_string(i), zk = Work + "/zk" + std::to_string(i);
        int rc = std::system(("unzip -qq -d " + uz + " '" + found[i] + "' >/dev/null 2>&1 </dev/null").c_str());
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) > 1 || !utf8Names(uz)) continue;
        ToolRun x = RunTool("x -qq -d " + zk + " '" + found[i] + "'");
        EXPECT_LE(x.Exit, 1) << x.Err;
        EXPECT_EQ(std::system(("diff -r " + uz + " " + zk + " >/dev/null 2>&1").c_str()), 0);
        if (i < 15 && Have("7zz")) {  // 7-Zip takes longer: the first 15 are enough
            const std::string sz = Work + "/sz" + std::to_string(i);
            if (std::system(("7zz x -y -bd '-o" + sz + "' '" + found[i] + "' >/dev/null 2>&1 </dev/null").c_str()) ==
                0) {
                EXPECT_EQ(std::system(("diff -r " + sz + " " + zk + " >/dev/null 2>&1").c_str()), 0) << "7zz";
            }
            fs::remove_all(sz);
        }
        ++compared;
        fs::remove_all(uz);
        fs::remove_all(zk);
    }
    EXPECT_GT(compared, 0);
}

// The archive and the destination are host paths of any name: a ";" or "=" in them (which a
// drive mapping could not hold), folders far deeper than 79 characters, entry names of 255-byte
// parts in folders deeper still.
TEST_F(ZkzipSafety, HostPathsOfAnyNameAndLength) {
    std::string deep = Work + "/odd;name=x";
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ZipBuilder z;
    ZipItem e;
    e.Name = std::string(255, 'n');
    for (int i = 0; i < 10; ++i) e.Name = std::string(200, static_cast<char>('p' + i % 5)) + "/" + e.Name;
    e.Data = {'l', 'o', 'n', 'g'};
    z.Entries.push_back(e);
    ZipItem plain;
    plain.Name = "plain.txt";
    plain.Data = {'p'};
    z.Entries.push_back(plain);
    const std::string arc = deep + "/in;side.zip";
    ASSERT_TRUE(WriteHostFile(arc, z.Build()));
    const std::string out = deep + "/out=here";
    ToolRun x = RunTool("x -q -d '" + out + "' '" + arc + "'");
    EXPECT_EQ(x.Exit, 0) << x.Err;
    EXPECT_EQ(Get(out.substr(Work.size() + 1) + "/plain.txt"), "p");
    EXPECT_EQ(Get(out.substr(Work.size() + 1) + "/" + e.Name), "long");
    if (Have("unzip")) {
        std::system(("unzip -qq -d '" + deep + "/uz' '" + arc + "' >/dev/null 2>&1 </dev/null").c_str());
        EXPECT_EQ(std::system(("diff -r '" + out + "' '" + deep + "/uz' >/dev/null 2>&1").c_str()), 0);
    }
}

// "a" stores a name beyond ASCII as UTF-8 with the flag that says so; unzip and zkzip give it
// back under the same name.
TEST_F(ZkzipSafety, AddStoresUtf8NamesFlagged) {
    const std::string name = "caf\xc3\xa9 \xe2\x82\xac.txt";
    fs::create_directories(Work + "/u");
    ASSERT_TRUE(WriteHostFile(Work + "/u/" + name, Bytes{'e'}));
    ASSERT_EQ(
        std::system(("cd " + Work + " && " + std::string(ZK_BIN_DIR) + "/zkzip a utf.zip u >/dev/null 2>&1 </dev/null")
                        .c_str()),
        0);
    Bytes zip;
    ASSERT_TRUE(ReadHostFile(Work + "/utf.zip", zip));
    ASSERT_GT(zip.size(), 8u);
    EXPECT_EQ(zip[7] & 0x08, 0x08);  // general purpose flag bit 11 of the local header
    ToolRun x = RunTool("x -q -d " + Work + "/zk " + Work + "/utf.zip");
    EXPECT_EQ(x.Exit, 0) << x.Err;
    EXPECT_EQ(Get("zk/u/" + name), "e");
    if (Have("unzip")) {
        std::system(("unzip -qq -d " + Work + "/uz " + Work + "/utf.zip >/dev/null 2>&1 </dev/null").c_str());
        EXPECT_EQ(Get("uz/u/" + name), "e");
    }
    // Debian's zip stores the same name without the flag; it comes back the same.
    if (Have("zip")) {
        ASSERT_EQ(std::system(("cd " + Work + " && zip -qr debian.zip u </dev/null").c_str()), 0);
        ToolRun d = RunTool("x -q -d " + Work + "/deb " + Work + "/debian.zip");
        EXPECT_EQ(d.Exit, 0) << d.Err;
        EXPECT_EQ(Get("deb/u/" + name), "e");
    }
}

}  // namespace
