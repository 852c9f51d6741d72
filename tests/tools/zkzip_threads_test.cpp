// zkzip's -T: extracting and testing on several threads gives what one thread gives (the same
// files, bytes, modes, times, links and folders, the same messages in the same order, the same
// exit status), over the fixture archives, a generated archive of many small and some large
// entries in every method, and archives made to fail in several ways; and -T's own parsing.
#include "archive/zip_writer.h"
#include "tests/support/archive_test_support.h"
#include "tests/support/encode_test_data.h"
#include "tests/support/test_scratch.h"
#include "zkzip_runs.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder tree as one text: every entry's relative path, its kind, its permission bits, and for
// a file its size, modification time and SHA-256, for a link its target.
std::string Tree(const std::string& root) {
    std::map<std::string, std::string> lines;
    if (!fs::exists(root)) return "<no folder>";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string(), rel = path.substr(root.size() + 1);
        struct stat st {};
        lstat(path.c_str(), &st);
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string line;
        if (S_ISLNK(st.st_mode)) {
            line = "link -> " + fs::read_symlink(path).string();
        } else if (S_ISDIR(st.st_mode)) {
            line = std::string("folder ") + mode;
        } else {
            Bytes b;
            ReadHostFile(path, b);
            line = std::string("file ") + mode + " " + std::to_string(b.size()) + " " +
                   std::to_string(static_cast<long long>(st.st_mtime)) + " " + Sha256Hex(b);
        }
        lines[rel] = line;
    }
    std::string all;
    for (const auto& [rel, line] : lines) all += rel + ": " + line + "\n";
    return all;
}

class ZkzipThreads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(ZK_BIN_DIR) + "/zkzip")) GTEST_SKIP() << "zkzip is not built in " ZK_BIN_DIR;
        Work = zk_test::MakeTempDir("zkzip-threads-");
        ASSERT_FALSE(Work.empty());
    }
    void TearDown() override {
        Unlock();
        if (!Work.empty()) fs::remove_all(Work);
    }
    // A folder nothing can be made in, not even by root (the file system's immutable flag);
    // false where that flag cannot be set here.
    bool Lock(const std::string& dir) {
        fs::create_directories(dir);
        if (std::system(("chattr +i " + dir + " >/dev/null 2>&1 </dev/null").c_str()) != 0) return false;
        Locked = dir;
        return true;
    }
    void Unlock() {
        if (!Locked.empty()) std::system(("chattr -i " + Locked + " >/dev/null 2>&1 </dev/null").c_str());
        Locked.clear();
    }
    static bool Have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string Write(const std::string& name, const Bytes& data) {
        EXPECT_TRUE(WriteHostFile(Work + "/" + name, data));
        return Work + "/" + name;
    }

    // "zkzip ARGS" with -T 1 and with -T 8, each into a fresh Work/out (prepare fills it first):
    // the same output, exit status and tree. The one-thread run is returned.
    ToolRun Compare(const std::string& args, const std::function<void()>& prepare = nullptr) {
        SCOPED_TRACE(args);
        const std::string out = Work + "/out";
        ToolRun runs[2];
        std::string trees[2];
        const char* threads[2] = {"-T 1", "-T8"};
        for (int i = 0; i < 2; ++i) {
            Unlock();
            fs::remove_all(out);
            fs::create_directories(out);
            if (prepare) prepare();
            runs[i] = RunTool(std::string(args.substr(0, 1)) + " " + threads[i] + args.substr(1));
            trees[i] = Tree(out);
        }
        EXPECT_EQ(runs[0].Exit, runs[1].Exit);
        EXPECT_EQ(runs[0].Out, runs[1].Out);
        EXPECT_EQ(runs[0].Err, runs[1].Err);
        EXPECT_EQ(trees[0], trees[1]);
        return runs[0];
    }

    std::string Work, Locked;
};

// Many small files and some large ones, in folders, every method the writer has (each forced on
// every file it is given), Unix modes and times of their own, symbolic links inside the tree.
std::vector<ZipInputFile> MixedFiles() {
    std::vector<ZipInputFile> files;
    EncodeTestRandom rng(77);
    for (int i = 0; i < 400; ++i) {
        ZipInputFile f;
        const bool large = i % 97 == 5;
        const std::size_t size = large ? 1000000 + rng.Below(1500000) : 20 + rng.Below(6000);
        f.Name = "d" + std::to_string(i % 7) + "/s" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".dat";
        f.HasData = true;
        f.Data = MakeEncodeTestData(static_cast<EncodeTestKind>(i % 4), size, static_cast<std::uint32_t>(i));
        f.Mode = i % 5 == 0 ? 0755 : i % 5 == 1 ? 0600 : 0644;
        f.ModTime = 1500000000 + i * 3600;
        f.ChoiceIndex = i % 9;
        files.push_back(std::move(f));
        if (i % 50 == 7) {
            ZipInputFile link;
            link.Name = "d" + std::to_string(i % 7) + "/link" + std::to_string(i);
            link.IsLink = true;
            link.HasData = true;
            const std::string target = "s" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".dat";
            link.Data.assign(target.begin(), target.end());
            link.Mode = 0777;
            files.push_back(std::move(link));
        }
    }
    return files;
}

bool WriteMixed(const std::string& path) {
    ZipWriteOptions opts;
    std::string error;
    for (const char* m : {"0!", "1!", "2!", "3!", "4!", "5!", "6:4k:2!", "6:8k:3!", "auto"}) {
        ZipMethodChoice c;
        if (ParseZipMethod(m, c, error) != 0) return false;
        opts.FileChoices.push_back(c);
    }
    return WriteZipArchive(path, MixedFiles(), opts, error) == 0;
}

// Every archive, each read with the commands and quieting that change what is shown.
TEST_F(ZkzipThreads, OneThreadAndEightGiveTheSame) {
    std::vector<std::string> archives;
    for (const char* set : {"zip-generated", "zip-legacy", "zip-shrink-clear"}) {
        const std::string dir = FixtureDir(set);
        if (dir.empty()) {
            std::printf("fixtures/%s is absent beside the project: its archives are left out\n", set);
            continue;
        }
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".zip") archives.push_back(e.path().string());
    }
    ASSERT_TRUE(WriteMixed(Work + "/mixed.zip"));
    archives.push_back(Work + "/mixed.zip");
    if (Have("zip")) {
        // The same tree deflated and encrypted by Debian's zip (links kept as links).
        ToolRun x = RunTool("x -qq -d " + Work + "/tree " + Work + "/mixed.zip");
        ASSERT_EQ(x.Exit, 0) << x.Err;
        ASSERT_EQ(std::system(("exec </dev/null; cd " + Work +
                               "/tree && zip -qry -X ../deflated.zip . && zip -qry -P pw ../enc.zip d0 d1")
                                  .c_str()),
                  0);
        archives.push_back(Work + "/deflated.zip");
        archives.push_back("-P pw " + Work + "/enc.zip");
    } else {
        std::printf("Debian's zip is not installed: no deflated or encrypted archive\n");
    }
    for (const std::string& arc : archives) {
        for (std::string args : {"x -d OUT", "x -q -d OUT", "x -qq -d OUT", "t", "t -q", "x -j -o -d OUT"}) {
            if (args.find("OUT") != std::string::npos) args.replace(args.find("OUT"), 3, Work + "/out");
            ToolRun one = Compare(args + " " + arc);
            EXPECT_EQ(one.Exit, 0) << arc << "\n" << one.Err;
        }
    }
    // What the many-entry archive gave is what it holds (not two equal failures).
    Compare("x -d " + Work + "/out " + Work + "/mixed.zip");
    Bytes b;
    ASSERT_TRUE(ReadHostFile(Work + "/out/d5/s2/f5.dat", b));
    EXPECT_EQ(b, MakeEncodeTestData(EncodeTestKind::Binary, b.size(), 5));
    EXPECT_TRUE(fs::is_symlink(Work + "/out/d0/link7"));
}

// Entries that fail, are refused or collide, between large ones that keep the workers busy:
// each message comes where one thread gives it, with the same exit status and the same files;
// a later entry of the same name ends as one thread ends it; nothing is written through a link.
TEST_F(ZkzipThreads, FailuresAndCollisionsComeInOrder) {
    auto stored = [](const std::string& name, std::size_t size, std::uint32_t seed) {
        ZipItem e;
        e.Name = name;
        e.Data = MakeEncodeTestData(EncodeTestKind::Random, size, seed);
        e.VersionMadeBy = 3 << 8 | 30;
        e.ExternalAttr = 0100644u << 16;
        return e;
    };
    auto link = [](const std::string& name, const std::string& target) {
        ZipItem e;
        e.Name = name;
        e.Data.assign(target.begin(), target.end());
        e.VersionMadeBy = 3 << 8 | 30;
        e.ExternalAttr = 0120777u << 16;
        return e;
    };
    ZipBuilder z;
    for (int i = 0; i < 60; ++i) {
        z.Entries.push_back(stored("big" + std::to_string(i) + ".bin", i % 10 == 0 ? 3000000 : 20000, i));
        switch (i) {
            case 3: z.Entries.push_back(stored("twice.txt", 500000, 1000)); break;
            case 4: {
                ZipItem bad = stored("bad-crc.bin", 700000, 1001);
                bad.Crc = 0x12345678;
                z.Entries.push_back(bad);
                break;
            }
            case 6: z.Entries.push_back(stored("twice.txt", 10, 1002)); break;  // the same name again
            case 8: z.Entries.push_back(stored("blocker", 400000, 1003)); break;
            case 9: z.Entries.push_back(stored("blocker/inside.txt", 10, 1004)); break;  // a file in the way
            case 12: z.Entries.push_back(link("out.lnk", "../../outside")); break;       // refused
            case 14: {
                ZipItem folder;
                folder.Name = "sub/";
                z.Entries.push_back(folder);
                z.Entries.push_back(link("l", "sub"));
                z.Entries.push_back(stored("l/through.txt", 10, 1005));  // never through the link
                break;
            }
            case 20: {
                ZipItem odd = stored("method12.bin", 100, 1006);
                odd.Method = 12;
                odd.VersionNeeded = 46;
                z.Entries.push_back(odd);
                break;
            }
            case 22: z.Entries.push_back(stored("sub", 10, 1007)); break;  // a folder in the way
            case 25: z.Entries.push_back(stored("../up.txt", 10, 1008)); break;
            case 27: z.Entries.push_back(stored("locked/in.txt", 300000, 1009)); break;
            default: break;
        }
    }
    const std::string arc = Write("failing.zip", z.Build());
    for (const char* policy : {"", "-o ", "-n ", "-q ", "-qq "}) {
        ToolRun one = Compare(std::string("x ") + policy + "-d " + Work + "/out " + arc);
        EXPECT_EQ(one.Exit, 81) << one.Err;
        std::size_t at = 0;
        for (const char* said :
             {"bad-crc.bin: bad CRC-32", "blocker/inside.txt: a file stands where the folder blocker should be",
              "out.lnk: skipped: a symbolic link to ../../outside, outside the destination",
              "l/through.txt: a symbolic link stands where the folder l should be",
              "method12.bin: unsupported compression method 12", "sub: a folder of that name is in the way",
              "../up.txt: skipped: name that climbs out"}) {
            std::size_t found = one.Err.find(said, at);
            EXPECT_NE(found, std::string::npos) << policy << " " << said << "\n" << one.Err;
            if (found != std::string::npos) at = found;
        }
        const bool replaced = std::string(policy) == "-o ";
        const bool kept = !replaced && std::string(policy) != "-n ";
        EXPECT_EQ(one.Err.find("twice.txt: exists, not replaced") != std::string::npos, kept) << one.Err;
        EXPECT_TRUE(fs::is_empty(Work + "/out/sub"));
        EXPECT_EQ(fs::file_size(Work + "/out/twice.txt"), replaced ? 10u : 500000u);
    }
    // A folder that cannot be written (it is there, made so before the run).
    if (Lock(Work + "/probe")) {
        Unlock();
        ToolRun locked = Compare("x -o -d " + Work + "/out " + arc, [&] { ASSERT_TRUE(Lock(Work + "/out/locked")); });
        EXPECT_EQ(locked.Exit, 81);
        const std::size_t at = locked.Err.find("locked/in.txt: cannot create the file");
        EXPECT_NE(at, std::string::npos) << locked.Err;
        EXPECT_LT(locked.Err.find("../up.txt: skipped"), at) << locked.Err;
        Unlock();
    } else {
        std::printf("the immutable flag cannot be set here: no unwritable folder\n");
    }
    ToolRun t = Compare("t " + arc);
    EXPECT_EQ(t.Exit, 81);
    EXPECT_LT(t.Err.find("bad-crc.bin: bad CRC-32"), t.Err.find("method12.bin"));
}

// -T takes a whole number of threads, attached or as the next word; anything else is wrong usage,
// named as such; l takes no -T.
TEST_F(ZkzipThreads, TheOptionsValue) {
    ASSERT_TRUE(WriteMixed(Work + "/mixed.zip"));
    const std::string arc = Work + "/mixed.zip";
    struct Case {
        std::string Args;
        int Exit;
        const char* Said;
    } cases[] = {
        {"x -T0 -d " + Work + "/o " + arc, 10, "zkzip: -T takes a number of threads from 1 to 256, not \"0\""},
        {"x -T abc -d " + Work + "/o " + arc, 10, "-T takes a number of threads from 1 to 256, not \"abc\""},
        {"t -T 257 " + arc, 10, "not \"257\""},
        {"t -T -q " + arc, 10, "not \"-q\""},
        {"t " + arc + " -T", 10, "zkzip: -T needs a value"},
        {"l -T 2 " + arc, 10, "unknown option -T"},
        {"t -T4 -qq " + arc, 0, ""},
        {"t -qT 3 " + arc, 0, ""},
        {"x -qqoT2 -d " + Work + "/o " + arc, 0, ""},
    };
    for (const Case& c : cases) {
        ToolRun r = RunTool(c.Args);
        EXPECT_EQ(r.Exit, c.Exit) << c.Args << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.Said), std::string::npos) << c.Args << "\n" << r.Err;
        if (c.Exit == 10) {
            EXPECT_NE(r.Err.find("usage: zkzip"), std::string::npos) << r.Err;
            EXPECT_FALSE(fs::exists(Work + "/o")) << c.Args;
        }
    }
    EXPECT_NE(RunTool("--help").Out.find("-T N"), std::string::npos);
}

// On a terminal the question about an existing file comes after the names of every entry before
// it, and before any after it, as with one thread; the answers decide as they do there.
TEST_F(ZkzipThreads, QuestionsComeInArchiveOrder) {
    std::vector<ZipInputFile> files;
    for (int i = 0; i < 40; ++i) {
        ZipInputFile f;
        f.Name = "f" + std::to_string(100 + i) + ".bin";
        f.HasData = true;
        f.Data = MakeEncodeTestData(EncodeTestKind::Binary, i % 10 == 0 ? 2000000 : 30000, i);
        files.push_back(std::move(f));
    }
    ZipWriteOptions opts;
    std::string error;
    ASSERT_EQ(ParseZipMethod("1!", opts.Choice, error), 0);
    ASSERT_EQ(WriteZipArchive(Work + "/q.zip", files, opts, error), 0) << error;
    const std::string out = Work + "/out";
    fs::create_directories(out);
    ASSERT_TRUE(WriteHostFile(out + "/f110.bin", Bytes{'m'}));
    ASSERT_TRUE(WriteHostFile(out + "/f130.bin", Bytes{'m'}));

    ZkzipOnATerminal run({"x", "-T", "8", "-d", out, Work + "/q.zip"});
    ASSERT_GE(run.Pid, 0);
    const pid_t pid = run.Pid;
    const int master = run.Master;
    std::string& seen = run.Seen;
    auto waitFor = [&](const std::string& text) { return run.WaitFor(text); };
    std::string before;
    for (int i = 100; i < 110; ++i) before += "f" + std::to_string(i) + ".bin\r\n";
    ASSERT_TRUE(waitFor("replace f110.bin? [y]es, [n]o, [A]ll, [N]one: ")) << seen;
    EXPECT_EQ(seen, before + "replace f110.bin? [y]es, [n]o, [A]ll, [N]one: ");
    ASSERT_EQ(write(master, "y\n", 2), 2);
    ASSERT_TRUE(waitFor("replace f130.bin?")) << seen;
    ASSERT_EQ(write(master, "n\n", 2), 2);
    waitFor("f139.bin\r\n");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << seen;
    std::string all = before + "replace f110.bin? [y]es, [n]o, [A]ll, [N]one: y\r\nf110.bin\r\n";
    for (int i = 111; i < 130; ++i) all += "f" + std::to_string(i) + ".bin\r\n";
    all += "replace f130.bin? [y]es, [n]o, [A]ll, [N]one: n\r\n";
    for (int i = 131; i < 140; ++i) all += "f" + std::to_string(i) + ".bin\r\n";
    EXPECT_EQ(seen, all);
    EXPECT_EQ(fs::file_size(out + "/f110.bin"), 2000000u);
    EXPECT_EQ(fs::file_size(out + "/f130.bin"), 1u);
}

// Without -P the password is asked for on the terminal when the first encrypted entry comes:
// after the names of the plain entries before it, once, with no worker busy meanwhile.
TEST_F(ZkzipThreads, ThePasswordIsAskedInTurn) {
    if (!Have("zip")) GTEST_SKIP() << "Debian's zip is needed to encrypt";
    fs::create_directories(Work + "/src");
    std::string plain, secret;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".txt";
        const Bytes data = MakeEncodeTestData(EncodeTestKind::Text, i % 10 == 0 ? 1500000 : 20000, i);
        ASSERT_TRUE(WriteHostFile(Work + "/src/" + name, data));
        plain += " src/" + name;
    }
    for (int i = 0; i < 10; ++i) {
        const std::string name = "s" + std::to_string(100 + i) + ".txt";
        ASSERT_TRUE(WriteHostFile(Work + "/src/" + name, MakeEncodeTestData(EncodeTestKind::Text, 30000, 50 + i)));
        secret += " src/" + name;
    }
    ASSERT_EQ(std::system(("cd " + Work + " && zip -q mixed.zip" + plain + " && zip -q -P s3cret mixed.zip" + secret +
                           " </dev/null")
                              .c_str()),
              0);
    const std::string out = Work + "/out";
    ZkzipOnATerminal run({"x", "-T8", "-d", out, Work + "/mixed.zip"});
    ASSERT_GE(run.Pid, 0);
    const pid_t pid = run.Pid;
    const int master = run.Master;
    std::string& seen = run.Seen;
    auto waitFor = [&](const std::string& text) { return run.WaitFor(text); };
    std::string before;
    for (int i = 0; i < 30; ++i) before += "src/p" + std::to_string(100 + i) + ".txt\r\n";
    ASSERT_TRUE(waitFor("password: ")) << seen;
    EXPECT_EQ(seen, before + "password: ");
    ASSERT_EQ(write(master, "s3cret\n", 7), 7);
    waitFor("src/s109.txt\r\n");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << seen;
    EXPECT_EQ(seen.find("s3cret"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("password: ", seen.find("password: ") + 1), std::string::npos) << "asked once: " << seen;
    Bytes got;
    ASSERT_TRUE(ReadHostFile(out + "/src/s105.txt", got));
    EXPECT_EQ(got, MakeEncodeTestData(EncodeTestKind::Text, 30000, 55));
}

}  // namespace
