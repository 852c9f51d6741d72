// INSTALL end to end: the real program of the distribution in a tmux terminal, driven by keys,
// with drives mapped to temporary folders (A: the diskette with INSTALL and ZK.ZIP, C: the hard
// disk). Each test has its own tmux server; texts are awaited by polling the pane.
#include "install_test_support.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs a shell command; its standard output (and error) and exit status.
std::string RunShell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool HaveTool(const char* name) {
    int status = 0;
    RunShell(std::string("command -v ") + name + " >/dev/null", &status);
    return status == 0;
}

std::string DistInstaller() { return std::string(ZK_DIST_DIR) + "/install"; }
std::string DistArchive() { return std::string(ZK_DIST_DIR) + "/ZK.ZIP"; }

class Tmux {
public:
    Tmux() {
        static int counter = 0;
        socket_ = "zkinst-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        output_ = zk_test::TempRoot() + "/" + socket_ + ".out";
    }
    ~Tmux() { RunShell("tmux -L " + socket_ + " kill-server"); }

    // Starts the command in a detached session of the given size; the pane stays open after it
    // ends, with "EXIT=<code>" written under what the program left on the terminal.
    bool Start(const std::string& command, int columns = 100, int rows = 30) {
        std::string inner = command + "; echo EXIT=$?; exec sleep 600";
        int status = 0;
        RunShell("tmux -L " + socket_ + " -f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
                     std::to_string(rows) + " " + Quote("sh -c " + Quote(inner)) + " \\; set-option status off" +
                     " \\; pipe-pane -o " + Quote("cat >> " + Quote(output_)),
                 &status);
        return status == 0;
    }
    // How often the program has rung the terminal's bell (BEL bytes in what it wrote).
    int Bells() const {
        std::string text = ReadHostFile(output_);
        return static_cast<int>(std::count(text.begin(), text.end(), '\a'));
    }
    // Waits until the bell has rung more than `before` times.
    bool WaitForBell(int before, int timeoutMs = 15000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Bells() <= before) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::string Capture() const { return RunShell("tmux -L " + socket_ + " capture-pane -p"); }
    // Everything the program wrote to the terminal so far.
    std::string Written() const { return ReadHostFile(output_); }
    // Pastes the text as the terminal pastes (bracketed when the program asked for it).
    void Paste(const std::string& text) {
        RunShell("tmux -L " + socket_ + " set-buffer -- " + Quote(text) + " \\; paste-buffer -p");
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        std::istringstream in(Capture());
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        return rows;
    }
    // Waits until the pane shows the text; false (with the pane in last) after the timeout.
    bool WaitFor(const std::string& text, int timeoutMs = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            last_ = Capture();
            if (last_.find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Keys by tmux's names (Enter, Escape, BSpace, Home, End, DC, Left ...).
    void Keys(const std::string& keys) { RunShell("tmux -L " + socket_ + " send-keys " + keys); }
    // Text typed as it stands.
    void Type(const std::string& text) { RunShell("tmux -L " + socket_ + " send-keys -l " + Quote(text)); }
    const std::string& Last() const { return last_; }
    // A format of tmux about the window (e.g. #{window_bell_flag}).
    std::string Format(const std::string& format) const {
        std::string out = RunShell("tmux -L " + socket_ + " display-message -p " + Quote(format));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string socket_;
    std::string output_;  // everything the program wrote to the terminal
    std::string last_;
};

#define WAIT_FOR(tmux, text) ASSERT_TRUE((tmux).WaitFor(text)) << "waiting for: " << (text) << "\n" << (tmux).Last()

// A diskette A: with INSTALL and an archive, a hard disk C:, and more drives when asked.
struct InstallRun {
    std::string Base;
    std::string Drives;  // the ZK_DRIVES text
    std::string Extra;   // more of the environment (" NAME=value ...")
    Tmux Term;

    explicit InstallRun(const std::string& archiveContent = "", bool withC = true, bool withD = false) {
        std::string tmpl = zk_test::TempRoot() + "/zk-install-e2e-XXXXXX";
        Base = mkdtemp(tmpl.data());
        fs::create_directories(Base + "/A");
        fs::create_directories(Base + "/C");
        fs::copy_file(DistInstaller(), Base + "/A/install");
        if (archiveContent.empty())
            fs::copy_file(DistArchive(), Base + "/A/ZK.ZIP");
        else
            WriteHostFile(Base + "/A/ZK.ZIP", archiveContent);
        Drives = "A=" + Base + "/A";
        if (withC) Drives += ";C=" + Base + "/C";
        if (withD) {
            fs::create_directories(Base + "/D");
            Drives += ";D=" + Base + "/D";
        }
    }
    ~InstallRun() {
        std::error_code ec;
        fs::remove_all(Base, ec);
    }
    std::string C(const std::string& relative = "") const {
        return Base + "/C" + (relative.empty() ? "" : "/" + relative);
    }
    bool Start(int columns = 100, int rows = 30, const std::string& term = "") {
        // No desktop unless a test names one: the desktop entry's question comes only with one.
        std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY ZK_DRIVES=" + Quote(Drives) + Extra;
        if (!term.empty()) env += " TERM=" + term;
        return Term.Start(env + " " + Quote(Base + "/A/install"), columns, rows);
    }
    // Through SOURCE and DESTINATION with the defaults, to the AUTOEXEC.BAT question.
    void DefaultsToQuestion() {
        ASSERT_TRUE(Term.WaitFor("To accept the default drive and directory simply press ENTER.")) << Term.Last();
        Term.Keys("Enter");
        ASSERT_TRUE(Term.WaitFor("DESTINATION:")) << Term.Last();
        Term.Keys("Enter");
        ASSERT_TRUE(Term.WaitFor("Type 'Y' for Yes, or 'N' for No -->")) << Term.Last();
    }
};

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The final screen stays on the terminal with the prompt (here EXIT=0) in the row under it.
void ExpectFinalScreen(const Tmux& term, const std::string& firstLine, std::size_t promptRow) {
    std::vector<std::string> rows = term.Rows();
    ASSERT_GT(rows.size(), promptRow) << term.Capture();
    EXPECT_EQ(rows[0].rfind("╔═", 0), 0u) << term.Capture();
    EXPECT_EQ(rows[1].rfind("║ " + firstLine, 0), 0u) << term.Capture();
    EXPECT_EQ(rows[promptRow - 1], "EXIT=0") << term.Capture();
    EXPECT_EQ(rows[promptRow - 2], "") << term.Capture();
}

const std::string Success = "The menu has been successfully installed!";
const std::string EscText = "For whatever reason you have pressed ESC and thus halted the the menu";
const std::string Serious = "A serious error has interrupted the the menu installation.";

std::string SmallArchive() {
    return BuildStoredZip({{"$K_COLOR.DEF", "new colour icons"},
                           {"$K_MONO.DEF", "new mono icons"},
                           {"MENU.TXT", "new menu\r\n"},
                           {"ZK.HLP", std::string(30000, 'h')}});
}

struct E2E : ::testing::Test {
    void SetUp() override {
        if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
        if (!fs::exists(DistInstaller())) GTEST_SKIP() << DistInstaller() << " has not been built";
    }
};

struct E2EWithArchive : E2E {
    void SetUp() override {
        E2E::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(DistArchive())) GTEST_SKIP() << DistArchive() << " has not been built";
        if (!HaveTool("unzip")) GTEST_SKIP() << "Debian's unzip is not installed";
    }
};

// ---- a whole installation from the distribution, then the menu started by AUTOEXEC.BAT ----

TEST_F(E2EWithArchive, InstallsTheDistributionAndAutoexecStartsTheMenu) {
    struct Case {
        const char* what;
        bool existing;
        std::string before;
        std::string after;
    };
    const std::string block =
        "\r\nREM Set search path to include the menu\r\nPATH %PATH%;C:\\ZK\r\n"
        "REM Change to the the menu directory and run ZK\r\nC:\r\nCD C:\\ZK\r\nZK\r\n";
    // The distribution's archive is sound for Debian's unzip and 7-Zip as well.
    int status = -1;
    std::string tested = RunShell("unzip -tq " + Quote(DistArchive()), &status);
    EXPECT_EQ(status, 0) << tested;
    if (HaveTool("7zz")) {
        tested = RunShell("7zz t " + Quote(DistArchive()), &status);
        EXPECT_EQ(status, 0) << tested;
    }
    const Case cases[] = {
        {"no AUTOEXEC.BAT", false, "",
         "PATH C:\\;C:\\ZK\\\r\nPROMPT $P $G\r\n\r\nREM Change to the the menu directory and run ZK\r\nC:\r\nCD "
         "C:\\ZK\\\r\nZK\r\n"},
        {"an AUTOEXEC.BAT with an unterminated last line", true, "SET MENUTEST=1", "SET MENUTEST=1" + block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallRun run;
        if (c.existing) { ASSERT_TRUE(WriteHostFile(run.C("AUTOEXEC.BAT"), c.before)); }
        ASSERT_TRUE(run.Start(100, 30));
        ASSERT_TRUE(run.Term.WaitFor("SOURCE:")) << run.Term.Last();
        // The 80x25 screen is centred in the 100x30 terminal; the default source is A:\.
        std::vector<std::string> rows = run.Term.Rows();
        ASSERT_GE(rows.size(), 13u);
        EXPECT_EQ(
            rows[2], std::string(10, ' ') + "╔" + [] {
                std::string s;
                for (int i = 0; i < 78; ++i) s += "═";
                return s;
            }() + "╗");
        EXPECT_NE(rows[3].find("ICONARA (TM) INSTALLATION"), std::string::npos);
        EXPECT_NE(rows[12].find("║   A:\\ "), std::string::npos) << run.Term.Capture();
        run.DefaultsToQuestion();
        run.Term.Keys("y");
        WAIT_FOR(run.Term, "Press any key to continue...");
        run.Term.Keys("Space");
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, Success, 10);
        EXPECT_NE(run.Term.Last().find("To activate your menu: type ZK and press ENTER."), std::string::npos);

        // Every entry of the archive, byte for byte as Debian's unzip gives it, the icon files
        // under their final names.
        std::string names = RunShell("unzip -Z1 " + Quote(DistArchive()));
        std::istringstream list(names);
        int count = 0;
        for (std::string name; std::getline(list, name);) {
            std::string final = name == "$K_COLOR.DEF" ? "ZK_COLOR.DEF" : name == "$K_MONO.DEF" ? "ZK_MONO.DEF" : name;
            std::string expected = RunShell("unzip -p " + Quote(DistArchive()) + " " + Quote(name));
            EXPECT_EQ(ReadHostFile(run.C("ZK/" + final)), expected) << name;
            ++count;
        }
        EXPECT_GE(count, 3);
        EXPECT_FALSE(fs::exists(run.C("ZK/$K_COLOR.DEF")));
        EXPECT_FALSE(fs::exists(run.C("ZK/$K_MONO.DEF")));
        EXPECT_EQ(ReadHostFile(run.C("AUTOEXEC.BAT")), c.after);

        // The start batch of the installed menu runs AUTOEXEC.BAT: PATH and CD, then ZK starts the
        // installed menu program.
        if (!fs::exists(run.C("ZK/zk"))) {
            ADD_FAILURE() << "the archive holds no start batch zk";
            continue;
        }
        EXPECT_TRUE((fs::status(run.C("ZK/zk")).permissions() & fs::perms::owner_exec) != fs::perms::none);
        std::string shots = run.Base + "/shots";
        fs::create_directories(shots);
        std::string command = "cd " + Quote(run.C()) + " && env ZK_VIDEO=headless ZK_DRIVES=" + Quote("C=" + run.C()) +
                              " ZK_SCREENSHOT_DIR=" + Quote(shots) + " timeout 20 " + Quote(run.C("ZK/zk")) +
                              " --batch 'C:\\AUTOEXEC.BAT' </dev/null";
        if (fs::exists(run.C("ZK/zk_prog"))) {
            // The menu comes up headless: its first screen is written as a PNG. It waits for input
            // then, so it is stopped once the picture is there.
            // In a session of its own, so that the start batch and the menu program it started
            // are stopped together, by their process group.
            std::string background = "setsid sh -c " + Quote(command) + " >/dev/null 2>&1 & echo $!";
            std::string pid = RunShell(background);
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
            ASSERT_FALSE(pid.empty());
            bool shown = false;
            for (int i = 0; i < 400 && !shown; ++i) {
                shown = fs::exists(shots + "/0001.png");
                if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            RunShell("kill -TERM -" + pid + "; sleep 0.2; kill -KILL -" + pid + " 2>/dev/null");
            EXPECT_TRUE(shown) << "the installed menu showed no screen";
            if (shown) {
                std::string png = ReadHostFile(shots + "/0001.png");
                ASSERT_GE(png.size(), 24u);
                EXPECT_EQ(png.substr(1, 3), "PNG");
                // A whole graphics screen (IHDR width and height, big-endian), not a stub picture.
                auto be32 = [&](std::size_t at) {
                    return (std::uint32_t(std::uint8_t(png[at])) << 24) |
                           (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
                };
                EXPECT_GE(be32(16), 640u);
                EXPECT_GE(be32(20), 200u);
            }
        } else {
            // The menu program is not in this distribution yet: the start batch, run from the CD
            // line's directory, reports that it cannot start it from there.
            int status = 0;
            std::string out = RunShell(command, &status);
            EXPECT_NE(out.find(run.C("ZK")), std::string::npos) << out;
            std::printf("note: the distribution has no zk_prog; checked that ZK runs from %s\n", run.C("ZK").c_str());
        }
    }
}

// ---- archives of an independent encoder ----

// Every first-generation method, as written by another program: the installer extracts each
// archive of the generated fixtures to the contents their manifest gives.
TEST_F(E2E, InstallsArchivesOfEveryMethodFromAnotherEncoder) {
    const std::string dir = std::string(ZK_SHARED_DIR) + "/fixtures/zip-generated";
    if (!fs::exists(dir + "/manifest.txt")) GTEST_SKIP() << dir << " is absent";
    if (!HaveTool("sha256sum")) GTEST_SKIP() << "sha256sum is not installed";
    std::vector<std::pair<std::string, std::string>> manifest;  // name, sha256
    std::istringstream in(ReadHostFile(dir + "/manifest.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, size, sha;
        fields >> name >> size >> sha;
        manifest.emplace_back(name, sha);
    }
    ASSERT_FALSE(manifest.empty());
    for (const char* archive :
         {"shrink.zip", "reduce1.zip", "reduce2.zip", "reduce3.zip", "reduce4.zip", "implode-4k-2trees.zip",
          "implode-4k-3trees.zip", "implode-8k-2trees.zip", "implode-8k-3trees.zip"}) {
        SCOPED_TRACE(archive);
        if (!fs::exists(dir + "/" + archive)) {
            ADD_FAILURE() << "missing fixture " << archive;
            continue;
        }
        InstallRun run(ReadHostFile(dir + "/" + archive));
        ASSERT_TRUE(run.Start());
        run.DefaultsToQuestion();
        run.Term.Keys("n");
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, Success, 10);
        for (const auto& [name, sha] : manifest) {
            std::string out = RunShell("sha256sum " + Quote(run.C("ZK/" + name)));
            EXPECT_EQ(out.substr(0, 64), sha) << name;
        }
    }
}

// ---- reinstalling ----

TEST_F(E2E, ReinstallReplacesFilesButKeepsTheUsersIconFiles) {
    InstallRun run(SmallArchive());
    fs::create_directories(run.C("ZK"));
    ASSERT_TRUE(WriteHostFile(run.C("ZK/ZK_COLOR.DEF"), "the user's own icons"));
    ASSERT_TRUE(WriteHostFile(run.C("ZK/MENU.TXT"), "old menu"));
    ASSERT_TRUE(run.Start());
    run.DefaultsToQuestion();
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, Success, 10);
    EXPECT_EQ(ReadHostFile(run.C("ZK/ZK_COLOR.DEF")), "the user's own icons");
    EXPECT_EQ(ReadHostFile(run.C("ZK/ZK_MONO.DEF")), "new mono icons");
    EXPECT_EQ(ReadHostFile(run.C("ZK/MENU.TXT")), "new menu\r\n");
    EXPECT_EQ(FilesIn(run.C("ZK")), (std::vector<std::string>{"MENU.TXT", "ZK.HLP", "ZK_COLOR.DEF", "ZK_MONO.DEF"}));
    EXPECT_FALSE(fs::exists(run.C("AUTOEXEC.BAT")));
}

// A reinstall over a working menu from a ZK.ZIP with one flipped bit in its last entry fails,
// and every file of the menu is as it was; a reinstall killed while it extracts leaves either
// the old files or the new ones, never a mixture.
TEST_F(E2EWithArchive, AFailedOrKilledReinstallLeavesTheMenuThatWasThere) {
    std::string zip = ReadHostFile(DistArchive());
    ASSERT_GT(zip.size(), 100000u);
    const std::vector<std::string> menuFiles = {"DEMO.MAC",    "ICONARA.PNG", "MENU.TXT", "ZK.HLP",
                                                "ZK_PROG.OVR", "zk",          "zk_prog"};
    auto installOld = [&](InstallRun& run) {
        fs::create_directories(run.C("ZK"));
        for (const std::string& f : menuFiles) ASSERT_TRUE(WriteHostFile(run.C("ZK/" + f), "working " + f));
    };
    {
        // One bit flipped inside the last entry's data, where it changes what the entry decodes to:
        // some bits do not (a copy's distance moved within a run of zeros), so Debian's unzip
        // confirms the damage first.
        ASSERT_TRUE(HaveTool("unzip")) << "Debian's unzip is not installed";
        std::string flipped;
        const std::string probe = zk_test::TempRoot() + "/flipped.zip";
        for (std::size_t back = 100000; flipped.empty() && back < 200000; back += 997) {
            std::string candidate = zip;
            candidate[candidate.size() - back] ^= 0x08;
            ASSERT_TRUE(WriteHostFile(probe, candidate));
            int status = 0;
            RunShell("unzip -tqq " + Quote(probe), &status);
            if (status != 0) flipped = candidate;
        }
        ASSERT_FALSE(flipped.empty()) << "no flipped bit damaged the archive";
        InstallRun run(flipped);
        installOld(run);
        ASSERT_TRUE(run.Start());
        WAIT_FOR(run.Term, "SOURCE:");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "DESTINATION:");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "ERROR: Unable to extract menu files from archive!");
        run.Term.Keys("Escape");
        WAIT_FOR(run.Term, "ERROR: ");
        run.Term.Keys("Escape");
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, Serious, 5);
        for (const std::string& f : menuFiles) EXPECT_EQ(ReadHostFile(run.C("ZK/" + f)), "working " + f) << f;
        EXPECT_EQ(FilesIn(run.C("ZK")), menuFiles);
    }
    {
        // Entries large enough that the extraction lasts while the test looks (the distribution's
        // own programs go in stripped and are unpacked in a blink).
        std::vector<StoredEntry> large;
        for (const std::string& f : menuFiles) large.push_back({f, std::string(8u << 20, f[0])});
        InstallRun run(BuildStoredZip(large));
        installOld(run);
        ASSERT_TRUE(run.Start());
        WAIT_FOR(run.Term, "SOURCE:");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "DESTINATION:");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "Installing: zk");
        // The installer is the one child of the pane's shell.
        const std::string shell = run.Term.Format("#{pane_pid}");
        const std::string pid = RunShell("pgrep -P " + shell + " -x install");
        ASSERT_FALSE(pid.empty()) << shell;
        RunShell("kill -KILL " + pid);
        WAIT_FOR(run.Term, "EXIT=");
        int replaced = 0;
        for (const std::string& f : menuFiles) replaced += ReadHostFile(run.C("ZK/" + f)) != "working " + f;
        EXPECT_TRUE(replaced == 0 || replaced == static_cast<int>(menuFiles.size())) << replaced;
        EXPECT_EQ(ReadHostFile(run.C("ZK/ZK.HLP")) == "working ZK.HLP", replaced == 0);
    }
}

// The overlap kind of ZIP bomb (every central entry pointing at one local entry) is refused with
// the engine's message before anything is written.
TEST_F(E2E, AnArchiveOfOverlappingEntriesIsRefused) {
    std::string one = BuildStoredZip({{"BOMB.DAT", std::string(5000, 'z')}});
    // The central header (46 bytes and the name) again under other names, all at offset 0.
    const std::size_t cd = one.find("PK\x01\x02");
    ASSERT_NE(cd, std::string::npos);
    const std::string header = one.substr(cd, 46 + 8);
    std::string central;
    for (int i = 0; i < 50; ++i) {
        std::string h = header;
        h.replace(46, 8, "BOMB" + std::to_string(1000 + i));
        central += h;
    }
    std::string bomb = one.substr(0, cd) + central;
    std::string end = one.substr(one.find("PK\x05\x06"));
    end[8] = end[10] = 50;  // entries
    const std::uint32_t size = static_cast<std::uint32_t>(central.size());
    for (int k = 0; k < 4; ++k) end[12 + k] = static_cast<char>(size >> (8 * k));
    bomb += end;
    InstallRun run(bomb);
    ASSERT_TRUE(run.Start());
    WAIT_FOR(run.Term, "SOURCE:");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "DESTINATION:");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "ERROR: Overlapping entries, not a genuine ZIP file");
    run.Term.Keys("Escape");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, Serious, 5);
    EXPECT_EQ(FilesIn(run.C("ZK")), std::vector<std::string>{});
}

// ---- rejected answers ----

TEST_F(E2E, RejectedAnswersAreExplainedAndAskedAgain) {
    InstallRun run(SmallArchive());
    ASSERT_TRUE(run.Start());
    WAIT_FOR(run.Term, "SOURCE:");
    EXPECT_EQ(run.Term.Format("#{window_bell_flag}"), "0");
    // Ctrl+C is an ordinary key here: it stops nothing (the installation below goes on to its end).
    run.Term.Keys("C-c");
    // "1" is no drive letter; a key other than Esc leaves the error box waiting.
    run.Term.Keys("BSpace BSpace BSpace");
    run.Term.Type("1");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "ERROR: Please enter a drive letter.");
    EXPECT_EQ(run.Term.Format("#{window_bell_flag}"), "1");  // the error box beeps: the terminal's bell
    // Had x reached the field, or Enter closed the box, the Esc after them would not bring back
    // the previous value: it would show A:\X, or end the installation.
    run.Term.Keys("x Enter");
    run.Term.Keys("Escape");
    WAIT_FOR(run.Term, "║   A:\\ ");  // the previous value again
    // An empty answer is no drive letter either.
    run.Term.Keys("Home DC DC DC Enter");
    WAIT_FOR(run.Term, "ERROR: Please enter a drive letter.");
    run.Term.Keys("Escape");
    WAIT_FOR(run.Term, "║   A:\\ ");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "DESTINATION:");
    // "C" lacks the colon.
    run.Term.Keys("End BSpace BSpace BSpace BSpace Enter");
    WAIT_FOR(run.Term, "ERROR: Please enter a drive and directory.");
    run.Term.Keys("Escape");
    WAIT_FOR(run.Term, "║   C:\\ZK ");
    // C:\A\B cannot be made while C:\A is missing; the text stays for correcting.
    run.Term.Keys("BSpace BSpace");
    run.Term.Type("a\\b");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "ERROR: Cannot create directory.");
    run.Term.Keys("Escape");
    WAIT_FOR(run.Term, "║   C:\\A\\B ");
    run.Term.Keys("BSpace BSpace Enter");
    WAIT_FOR(run.Term, "Type 'Y' for Yes, or 'N' for No -->");
    // A digit beeps and waits for another key: once the bell has rung, the question still stands.
    const int bells = run.Term.Bells();
    run.Term.Keys("7");
    ASSERT_TRUE(run.Term.WaitForBell(bells)) << "no beep for the digit";
    EXPECT_NE(run.Term.Capture().find("Type 'Y' for Yes, or 'N' for No -->"), std::string::npos);
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, Success, 10);
    EXPECT_EQ(ReadHostFile(run.C("A/MENU.TXT")), "new menu\r\n");
    EXPECT_FALSE(fs::exists(run.C("ZK")));
    EXPECT_FALSE(fs::exists(run.C("A/B")));
}

// ---- Esc ----

TEST_F(E2E, EscAtEachQuestionEndsWithTheEscScreen) {
    enum Where { AtSource, AtDestination, AtAutoexec };
    for (Where where : {AtSource, AtDestination, AtAutoexec}) {
        SCOPED_TRACE(where);
        InstallRun run(SmallArchive());
        ASSERT_TRUE(WriteHostFile(run.C("AUTOEXEC.BAT"), "REM untouched\r\n"));
        ASSERT_TRUE(run.Start());
        WAIT_FOR(run.Term, "SOURCE:");
        if (where != AtSource) {
            run.Term.Keys("Enter");
            WAIT_FOR(run.Term, "DESTINATION:");
        }
        if (where == AtAutoexec) {
            run.Term.Keys("Enter");
            WAIT_FOR(run.Term, "Type 'Y' for Yes, or 'N' for No -->");
        }
        run.Term.Keys("Escape");
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, EscText, 7);
        EXPECT_NE(run.Term.Last().find("restart the process by typing A:\\INSTALL at the DOS prompt below."),
                  std::string::npos);
        EXPECT_EQ(fs::exists(run.C("ZK")), where == AtAutoexec);
        if (where == AtAutoexec) { EXPECT_EQ(ReadHostFile(run.C("ZK/MENU.TXT")), "new menu\r\n"); }
        EXPECT_EQ(ReadHostFile(run.C("AUTOEXEC.BAT")), "REM untouched\r\n");
    }
}

TEST_F(E2E, EscDuringTheExtractionLeavesNoPartialFile) {
    InstallRun run(BuildStoredZip({{"FIRST.DAT", std::string(300000, 'a')}, {"SECOND.DAT", std::string(300000, 'b')}}));
    ASSERT_TRUE(run.Start());
    WAIT_FOR(run.Term, "SOURCE:");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "DESTINATION:");
    // Esc typed while "Creating directory..." waits: the first gauge update finds it.
    run.Term.Keys("Enter Escape");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, EscText, 7);
    ASSERT_TRUE(fs::is_directory(run.C("ZK")));
    EXPECT_EQ(FilesIn(run.C("ZK")), std::vector<std::string>{});
}

// ---- keys as terminals send them ----

// Terminals send Alt+key as Esc and the key: that is no Esc. A path pasted in one go is longer
// than the 16 keys of the keyboard buffer, and all of it arrives.
TEST_F(E2E, AltKeysEndNothingAndAPastedPathArrivesWhole) {
    InstallRun run(BuildStoredZip({{"FIRST.DAT", std::string(300000, 'a')}, {"SECOND.DAT", std::string(300000, 'b')}}));
    fs::create_directories(run.C("PROGRAMS/ICONARA/MENU"));
    ASSERT_TRUE(run.Start());
    WAIT_FOR(run.Term, "SOURCE:");
    run.Term.Keys("M-x");
    run.Term.Keys("M-a");
    run.Term.Keys("M-Left");
    // A key typed after them shows that they were read, ended nothing and typed nothing.
    run.Term.Keys("End");
    run.Term.Type("z");
    WAIT_FOR(run.Term, "║   A:\\Z ");
    run.Term.Keys("BSpace Enter");
    WAIT_FOR(run.Term, "DESTINATION:");
    const std::string path = "c:\\programs\\iconara\\menu\\files";  // 30 characters
    ASSERT_EQ(path.size(), 30u);
    run.Term.Keys("BSpace BSpace BSpace BSpace BSpace");
    run.Term.Type(path);
    WAIT_FOR(run.Term, "║   C:\\PROGRAMS\\ICONARA\\MENU\\FILES ");
    // Alt keys typed while the files are extracted do not stop it either.
    run.Term.Keys("Enter M-q M-m");
    WAIT_FOR(run.Term, "Type 'Y' for Yes, or 'N' for No -->");
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, Success, 10);
    EXPECT_EQ(FilesIn(run.C("PROGRAMS/ICONARA/MENU/FILES")), (std::vector<std::string>{"FIRST.DAT", "SECOND.DAT"}));
    EXPECT_EQ(ReadHostFile(run.C("PROGRAMS/ICONARA/MENU/FILES/SECOND.DAT")), std::string(300000, 'b'));
    EXPECT_FALSE(fs::exists(run.C("PROGRAMS/ICONARA/MENU/FILE")));
    EXPECT_FALSE(fs::exists(run.C("PROGRAMS/ICON")));
}

// A letter beyond ASCII typed on a UTF-8 terminal is taken (in capitals, as DOS names go), and
// a path pasted with a line end and a second line in it is typed up to the line end only: the
// paste neither answers the question nor types the rest.
TEST_F(E2E, AnUmlautIsTypedAndAPasteEndsAtItsLineEnd) {
    InstallRun run(BuildStoredZip({{"FIRST.DAT", "first"}}));
    fs::create_directories(run.C("ZK"));
    ASSERT_TRUE(run.Start());
    WAIT_FOR(run.Term, "SOURCE:");
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "DESTINATION:");
    run.Term.Keys("BSpace BSpace BSpace BSpace BSpace");
    run.Term.Type("c:\\men\u00fc");
    WAIT_FOR(run.Term, "║   C:\\MEN\u00dc ");
    run.Term.Keys("BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
    EXPECT_NE(run.Term.Written().find("\x1b[?2004h"), std::string::npos) << "bracketed paste is not asked for";
    run.Term.Paste("c:\\zk\\pasted\nEnter\x1b[Ano");
    WAIT_FOR(run.Term, "║   C:\\ZK\\PASTED ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(run.Term.Capture().find("DESTINATION:"), std::string::npos) << "the paste answered the question";
    run.Term.Keys("Enter");
    WAIT_FOR(run.Term, "Type 'Y' for Yes, or 'N' for No -->");
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "EXIT=0");
    EXPECT_EQ(ReadHostFile(run.C("ZK/PASTED/FIRST.DAT")), "first");
    EXPECT_NE(run.Term.Written().find("\x1b[?2004l"), std::string::npos) << "bracketed paste is left on";
}

// ---- failures ----

TEST_F(E2E, ArchiveFailuresEndWithTheErrorScreen) {
    struct Case {
        const char* what;
        std::string archive;
        const char* source;  // typed at SOURCE ("" keeps A:\)
        std::vector<std::string> boxes;
        std::vector<std::string> left;  // files extracted before the failure
    } cases[] = {
        {"a damaged entry: the entry's box, then the status box",
         BuildStoredZip({{"GOOD.TXT", "good"}, {"BAD.TXT", "bad data", 0x1234}, {"NEVER.TXT", "x"}}),
         "",
         {"ERROR: Unable to extract menu files from archive!", "ERROR: Bad CRC, file is probably corrupted"},
         {"BAD.TXT", "GOOD.TXT"}},
        {"no archive at the source", SmallArchive(), "C:", {"ERROR: File not found"}, {}},
        {"not a ZIP file", std::string(2000, 'x'), "", {"ERROR: Not a ZIP file"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallRun run(c.archive);
        ASSERT_TRUE(run.Start());
        WAIT_FOR(run.Term, "SOURCE:");
        if (*c.source) {
            run.Term.Keys("BSpace BSpace BSpace");
            run.Term.Type(c.source);
        }
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "DESTINATION:");
        run.Term.Keys("Enter");
        for (const std::string& box : c.boxes) {
            WAIT_FOR(run.Term, box);
            run.Term.Keys("Escape");
        }
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, Serious, 5);
        EXPECT_EQ(FilesIn(run.C("ZK")), c.left);
    }
}

TEST_F(E2E, AutoexecVariants) {
    const std::string block =
        "\r\nREM Set search path to include the menu\r\nPATH %PATH%;D:\\TOOLS\r\n"
        "REM Change to the the menu directory and run ZK\r\nD:\r\nCD D:\\TOOLS\r\nZK\r\n";
    struct Case {
        const char* what;
        bool driveC;
        bool autoexecIsDirectory;
        std::string before;  // "" and no directory: no file
        bool fails;
        std::string after;
    } cases[] = {
        {"an existing file with its end-of-file mark", true, false, "@ECHO OFF\r\n\x1A", false,
         "@ECHO OFF\r\n" + block},
        {"AUTOEXEC.BAT cannot be written (a directory of that name)", true, true, "", true, ""},
        {"no drive C", false, false, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallRun run(SmallArchive(), c.driveC, true);
        if (c.autoexecIsDirectory) fs::create_directories(run.C("AUTOEXEC.BAT"));
        if (!c.before.empty()) { ASSERT_TRUE(WriteHostFile(run.C("AUTOEXEC.BAT"), c.before)); }
        ASSERT_TRUE(run.Start());
        WAIT_FOR(run.Term, "SOURCE:");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "DESTINATION:");
        run.Term.Keys("End BSpace BSpace BSpace BSpace BSpace");
        run.Term.Type("d:\\tools");
        run.Term.Keys("Enter");
        WAIT_FOR(run.Term, "Type 'Y' for Yes, or 'N' for No -->");
        run.Term.Keys("y");
        if (c.fails) {
            WAIT_FOR(run.Term, "ERROR: Unable to modify AUTOEXEC.BAT!");
            run.Term.Keys("Escape");
        } else {
            WAIT_FOR(run.Term, "The menu has been added to your AUTOEXEC.BAT file.");
            run.Term.Keys("Enter");
        }
        WAIT_FOR(run.Term, "EXIT=0");
        ExpectFinalScreen(run.Term, Success, 10);  // a failed update is no failed installation
        EXPECT_EQ(ReadHostFile(run.Base + "/D/TOOLS/MENU.TXT"), "new menu\r\n");
        if (!c.fails) { EXPECT_EQ(ReadHostFile(run.C("AUTOEXEC.BAT")), c.after); }
        if (c.autoexecIsDirectory) { EXPECT_TRUE(fs::is_directory(run.C("AUTOEXEC.BAT"))); }
    }
}

// ---- the terminal ----

TEST(Terminal, WithoutATerminalInstallSaysSoAndEndsWithZero) {
    if (!fs::exists(DistInstaller())) GTEST_SKIP() << DistInstaller() << " has not been built";
    int status = -1;
    std::string out = RunShell(Quote(DistInstaller()) + " </dev/null", &status);  // output to a pipe
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("INSTALL needs a terminal"), std::string::npos) << out;
}

TEST_F(E2E, TooSmallATerminalIsExplained) {
    InstallRun run(SmallArchive());
    ASSERT_TRUE(run.Start(70, 20));
    WAIT_FOR(run.Term, "EXIT=0");
    EXPECT_NE(run.Term.Last().find("INSTALL needs a text screen of at least 80 columns and 25 rows"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(run.C("ZK")));
}

TEST_F(E2E, MonochromeTerminalRunsTheSameSteps) {
    InstallRun run(SmallArchive());
    ASSERT_TRUE(run.Start(80, 25, "vt100"));
    run.DefaultsToQuestion();
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "EXIT=0");
    EXPECT_NE(run.Term.Last().find(Success), std::string::npos);
    EXPECT_EQ(ReadHostFile(run.C("ZK/MENU.TXT")), "new menu\r\n");
}

}  // namespace

// On a desktop: the desktop entry's question after AUTOEXEC.BAT's, and a summary that says how
// to start the menu from a shell and that the desktop has it.
TEST_F(E2EWithArchive, OnADesktopTheMenuIsAddedToTheApplicationsAndTheSummarySaysHowToStartIt) {
    InstallRun run;
    const std::string data = run.Base + "/data";
    run.Extra = " DISPLAY=:9 XDG_DATA_HOME=" + Quote(data) + " HOME=" + Quote(run.C());
    ASSERT_TRUE(run.Start(100, 30));
    run.DefaultsToQuestion();
    run.Term.Keys("n");
    WAIT_FOR(run.Term, "add the menu to your desktop's applications?");
    run.Term.Keys("y");
    WAIT_FOR(run.Term, "EXIT=0");
    ExpectFinalScreen(run.Term, Success, 11);
    const std::vector<std::string> rows = run.Term.Rows();
    EXPECT_EQ(rows[6], "To start the menu from a Linux shell, type:") << run.Term.Capture();
    EXPECT_EQ(rows[7], "  ~/ZK/zk") << run.Term.Capture();
    EXPECT_EQ(rows[8], "It is also in your desktop's list of applications, as Iconara.") << run.Term.Capture();
    const std::string entry = ReadHostFile(data + "/applications/iconara-folder.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + run.C("ZK") + "/zk\"\n"), std::string::npos) << entry;
    // The command the summary names starts that menu (here only asked for its version).
    int status = -1;
    const std::string version = RunShell("HOME=" + Quote(run.C()) + " sh -c '~/ZK/zk --version'", &status);
    EXPECT_EQ(status, 0) << version;
    EXPECT_EQ(version.rfind("zk (Iconara) ", 0), 0u) << version;
}
