// Benchmarks of the menu program as a user meets it, each run of the real staged programs:
//
//  1. start-up: from the start of zk_prog to its first complete screen, with a MenuFile of
//     50 pages x 40 items (and, for comparison, the demo menu and a bare exec of /bin/true);
//  2. launch round trip: ./zk, the speed key of an item whose command is `true`, the batch
//     written and run, and the menu back on screen; with the confirmation box and without;
//  3. idle CPU: the menu waiting for input for S seconds in a window under Xvfb.
//
// How the moments are seen without touching the program: with ZK_SCREENSHOT_DIR set, the event
// reader writes a numbered frame each time it starts waiting for input on a changed screen. The
// frame is written as NNNN.png.part and renamed to NNNN.png, so an inotify watch on the folder
// gives two moments per frame: the creation of the .part file (the screen is complete, the PNG
// encoding starts) and the rename (the PNG is written, the event reader goes on). The launch
// batch is seen the same way in the program folder: ZK_APP.BAT closed after writing, ZK.INF
// renamed into place at shut-down, ZK_APP.BAT removed by the start batch just before it starts
// zk_prog again. Idle CPU is read from /proc: the schedstat run time of every thread.
//
// Run: build/bin/zk_bench_menu [--reps N] [--idle-seconds S] [--no-idle] [--no-xvfb]
//                              [--stage DIR] [--work DIR] [--keep]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- time and statistics ----

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Stats {
    double Median = 0, Min = 0, Max = 0;
    std::size_t Count = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    s.Count = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.Min = v.front();
    s.Max = v.back();
    s.Median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

void PrintRow(const std::string& what, const std::vector<double>& values, const char* goal = "") {
    const Stats s = Summarise(values);
    if (s.Count == 0) {
        std::printf("| %-46s | %9s | %9s | %9s | %-10s |\n", what.c_str(), "-", "-", "-", goal);
        return;
    }
    std::printf("| %-46s | %9.2f | %9.2f | %9.2f | %-10s |\n", what.c_str(), s.Median, s.Min, s.Max, goal);
}

void PrintHeader(const char* title, int reps) {
    std::printf("\n%s (%d runs, milliseconds)\n\n", title, reps);
    std::printf("| %-46s | %9s | %9s | %9s | %-10s |\n", "measure", "median", "min", "max", "goal");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(12, '-').c_str());
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "zk_bench_menu: %s\n", what.c_str());
    std::exit(1);
}

// ---- files ----

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void EmptyFolder(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
}

// The speed keys of one page: 40 distinct characters that select an item.
constexpr std::string_view PageKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@#$%";

// A MenuFile of `pages` pages of `perPage` Software items each, 8 columns by 5 rows on a page.
// Every item runs `true` in C:\ with no pause; item 1 of page 1 has the speed key "A".
std::string BigMenu(int pages, int perPage, int iconCount) {
    std::string m = "Iconara\r\n\r\n0 0 0 0 0\r\n" + std::to_string(pages) + "\r\n";
    for (int p = 1; p <= pages; ++p) m += "Page " + std::to_string(p) + "\r\n";
    for (int p = 1; p <= pages; ++p) {
        for (int i = 0; i < perPage; ++i) {
            const int x = 8 + (i % 8) * 78, y = 8 + (i / 8) * 80;
            const int key = static_cast<unsigned char>(PageKeys[static_cast<std::size_t>(i) % PageKeys.size()]);
            m += std::to_string(p) + " 4 " + std::to_string(key) + " " + std::to_string((p + i) % iconCount) + " " +
                 std::to_string(x) + " " + std::to_string(y) + " 70 46 0 1 0\r\n";
            m += "Program " + std::to_string(p) + "." + std::to_string(i + 1) + "\r\nC:\\\r\ntrue\r\n\r\n";
        }
    }
    return m;
}

std::string KeyLine(int code) { return "32 0 0 " + std::to_string(code) + " 320 240 0 0 1570131968\r\n"; }

constexpr int KeyEnter = 13, KeyAltX = 173;

// ---- running a program and watching folders ----

struct FileEvent {
    double T;         // ms after the start of the run
    std::string Dir;  // the watched folder's label
    std::string Name;
    std::uint32_t Mask;
};

struct RunResult {
    std::vector<FileEvent> Events;
    double ExitMs = 0;
    bool TimedOut = false;
    int Status = 0;
};

std::vector<char*> Pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& cwd,
            bool quiet) {
    std::vector<std::string> a = args, e = env;
    auto argv = Pointers(a), envp = Pointers(e);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);  // a group of its own, so that a hung run is ended whole
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) Fail("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

// Runs a program to its end (at most timeoutMs), timing every file event in the watched folders.
RunResult RunWatched(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& cwd,
                     const std::vector<std::pair<std::string, fs::path>>& watches, double timeoutMs = 20000) {
    RunResult r;
    const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (in < 0) Fail("inotify_init1 failed");
    std::map<int, std::string> labels;
    for (const auto& [label, dir] : watches) {
        const int wd = inotify_add_watch(in, dir.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
        if (wd < 0) Fail("cannot watch " + dir.string());
        labels[wd] = label;
    }
    const double t0 = NowMs();
    const pid_t pid = Spawn(args, env, cwd, true);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    alignas(inotify_event) char buf[64 * 1024];
    auto drain = [&] {
        for (;;) {
            const ssize_t n = read(in, buf, sizeof buf);
            if (n <= 0) return;
            const double t = NowMs() - t0;
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                r.Events.push_back({t, labels[ev->wd], ev->len ? std::string(ev->name) : std::string(), ev->mask});
                p += sizeof(inotify_event) + ev->len;
            }
        }
    };
    bool done = false;
    while (!done) {
        pollfd fds[2] = {{in, POLLIN, 0}, {pidfd, POLLIN, 0}};
        const int nfds = pidfd >= 0 ? 2 : 1;
        poll(fds, nfds, pidfd >= 0 ? 1000 : 1);
        drain();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.ExitMs = NowMs() - t0;
            r.Status = status;
            done = true;
        } else if (NowMs() - t0 > timeoutMs) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.TimedOut = true;
            done = true;
        }
    }
    drain();
    if (pidfd >= 0) close(pidfd);
    close(in);
    return r;
}

bool IsFramePart(const FileEvent& e) {
    return e.Dir == "shots" && (e.Mask & IN_CREATE) && e.Name.size() > 5 && e.Name.ends_with(".png.part");
}
bool IsFrameDone(const FileEvent& e) { return e.Dir == "shots" && (e.Mask & IN_MOVED_TO) && e.Name.ends_with(".png"); }

// ---- the bench ----

struct Options {
    int Reps = 20;
    int IdleSeconds = 10;
    bool Idle = true;
    bool Xvfb = true;
    bool Keep = false;
    fs::path Stage = ZK_STAGE_DIR;
    fs::path Work;
};

struct Bench {
    Options Opt;
    fs::path Work, Stage, Shots;
    std::vector<std::string> BaseEnv;

    std::vector<std::string> Env(bool headless, bool shots) const {
        std::vector<std::string> env = BaseEnv;
        if (headless) env.push_back("ZK_VIDEO=headless");
        if (shots) env.push_back("ZK_SCREENSHOT_DIR=" + Shots.string());
        return env;
    }

    void Prepare() {
        if (!fs::exists(Opt.Stage / "zk_prog") || !fs::exists(Opt.Stage / "zk") ||
            !fs::exists(Opt.Stage / "ZK_COLOR.DEF"))
            Fail("no staged menu in " + Opt.Stage.string() + " (build it first, or give --stage)");
        if (Opt.Work.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_bench_menu_XXXXXX";
            if (!mkdtemp(pattern.data())) Fail("no work folder");
            Work = pattern;
        } else {
            Work = fs::absolute(Opt.Work);
            fs::create_directories(Work);
        }
        // C: is the work folder, so every DOS path the menu uses is short: C:\STAGE\MENU.TXT.
        Stage = Work / "stage";
        Shots = Work / "shots";
        std::error_code ec;
        fs::remove_all(Stage, ec);
        fs::copy(Opt.Stage, Stage, fs::copy_options::recursive, ec);
        if (ec) Fail("cannot copy the stage: " + ec.message());
        fs::create_directories(Shots);
        const int icons = static_cast<int>(fs::file_size(Stage / "ZK_COLOR.DEF") / 1032);
        fs::copy_file(Stage / "MENU.TXT", Stage / "DEMO.TXT", fs::copy_options::overwrite_existing);
        WriteFile(Stage / "MENU.TXT", BigMenu(50, 40, std::max(icons, 1)));
        WriteFile(Stage / "EXIT.MAC", KeyLine(KeyAltX) + KeyLine(KeyEnter));
        WriteFile(Stage / "RT_ASK.MAC", KeyLine('A') + KeyLine(KeyEnter) + KeyLine(KeyAltX) + KeyLine(KeyEnter));
        WriteFile(Stage / "RT_GO.MAC", KeyLine('A') + KeyLine(KeyAltX));
        const char* path = std::getenv("PATH");
        const char* home = std::getenv("HOME");
        BaseEnv = {"PATH=" + std::string(path ? path : "/usr/bin:/bin"), "HOME=" + std::string(home ? home : "/tmp"),
                   "ZK_DRIVES=C=" + Work.string() + ";D=/", "LANG=C",
                   // the alias tables the runs keep stay in the work folder
                   "XDG_STATE_HOME=" + (Work / "state").string()};
    }

    // ZK.INF as the last run left it, with the confirmation setting, page 1 and no macro.
    void SetSettings(bool confirm) {
        const fs::path inf = Stage / "ZK.INF";
        std::string s = ReadFile(inf);
        if (s.size() < 479) Fail("ZK.INF was not written by the warm-up run");
        s[40] = 1;                // CurrentPage
        s[44] = 0;                // MacroMode off
        s[52] = confirm ? 1 : 0;  // ConfirmActions
        WriteFile(inf, s);
    }

    std::vector<std::string> Prog(const std::string& menu, const std::string& macro) const {
        std::vector<std::string> a = {(Stage / "zk_prog").string(), "/MC:\\STAGE\\" + menu};
        if (!macro.empty()) a.push_back("/CC:\\STAGE\\" + macro);
        return a;
    }

    // One start of zk_prog to its first frame; returns {first screen, PNG write, whole run}.
    std::optional<std::array<double, 3>> StartOnce(const std::string& menu) {
        EmptyFolder(Shots);
        RunResult r = RunWatched(Prog(menu, "EXIT.MAC"), Env(true, true), Stage, {{"shots", Shots}});
        if (r.TimedOut) Fail("zk_prog did not end (menu " + menu + ")");
        std::optional<double> part, done;
        for (const auto& e : r.Events) {
            if (!part && IsFramePart(e)) part = e.T;
            if (!done && IsFrameDone(e) && e.Name == "0001.png") done = e.T;
        }
        if (!part || !done) return std::nullopt;
        return std::array<double, 3>{*part, *done - *part, r.ExitMs};
    }

    void StartUp() {
        SetSettings(true);
        StartOnce("MENU.TXT");  // warm-up: page cache, and ZK.INF as later runs see it
        StartOnce("DEMO.TXT");
        std::vector<double> bigFirst, bigPng, bigRun, demoFirst, demoRun, execTrue;
        for (int i = 0; i < Opt.Reps; ++i) {
            for (const char* menu : {"MENU.TXT", "DEMO.TXT"}) {
                SetSettings(true);
                auto m = StartOnce(menu);
                if (!m) Fail(std::string("no first frame seen (menu ") + menu + ")");
                if (std::strcmp(menu, "MENU.TXT") == 0) {
                    bigFirst.push_back((*m)[0]);
                    bigPng.push_back((*m)[1]);
                    bigRun.push_back((*m)[2]);
                } else {
                    demoFirst.push_back((*m)[0]);
                    demoRun.push_back((*m)[2]);
                }
            }
            RunResult t = RunWatched({"/bin/true"}, BaseEnv, Work, {});
            execTrue.push_back(t.ExitMs);
        }
        PrintHeader("Start-up: start of zk_prog to its first complete screen", Opt.Reps);
        PrintRow("first screen, MenuFile 50 pages x 40 items", bigFirst, "< 30 ms");
        PrintRow("  PNG write of that frame (not counted above)", bigPng);
        PrintRow("  whole run to exit (Alt+X, Enter; 3 frames)", bigRun);
        PrintRow("first screen, demo menu (12 items)", demoFirst);
        PrintRow("  whole run to exit", demoRun);
        PrintRow("posix_spawn + exit of /bin/true (floor)", execTrue);
    }

    // One launch round trip with ./zk; returns the moments of its steps, relative to the key.
    struct Trip {
        double Round = 0, RoundLessPng = 0, ToBatch = 0, ToSettings = 0, ToRestart = 0, Png = 0;
        double ToBox = -1, EnterToBatch = -1, RestartToBack = 0;
    };
    std::optional<Trip> TripOnce(bool confirm) {
        SetSettings(confirm);
        EmptyFolder(Shots);
        std::vector<std::string> args = {(Stage / "zk").string(), "/MC:\\STAGE\\MENU.TXT",
                                         std::string("/CC:\\STAGE\\") + (confirm ? "RT_ASK.MAC" : "RT_GO.MAC")};
        RunResult r = RunWatched(args, Env(true, true), Stage, {{"shots", Shots}, {"stage", Stage}});
        if (r.TimedOut) Fail("zk did not end");
        std::optional<double> key, batch, settings, removed, back;
        double png = 0, partAt = -1;
        std::optional<double> boxShown, boxRead;
        for (const auto& e : r.Events) {
            if (!key) {
                if (IsFrameDone(e) && e.Name == "0001.png") key = e.T;  // the key is read next
                continue;
            }
            if (!batch) {
                // Frames between the key and the batch (the confirmation box): their PNG time.
                if (IsFramePart(e)) {
                    partAt = e.T;
                    if (!boxShown) boxShown = e.T;
                }
                if (IsFrameDone(e) && partAt >= 0) {
                    png += e.T - partAt;
                    partAt = -1;
                    boxRead = e.T;  // the next key (Enter) is read now
                }
                if (e.Dir == "stage" && e.Name == "ZK_APP.BAT" && (e.Mask & IN_CLOSE_WRITE)) batch = e.T;
                continue;
            }
            if (!settings && e.Dir == "stage" && e.Name == "ZK.INF" && (e.Mask & IN_MOVED_TO)) settings = e.T;
            if (!removed && e.Dir == "stage" && e.Name == "ZK_APP.BAT" && (e.Mask & IN_DELETE)) removed = e.T;
            if (removed && !back && IsFramePart(e)) back = e.T;
        }
        if (!key || !batch || !removed || !back) return std::nullopt;
        Trip t;
        t.Round = *back - *key;
        t.Png = png;
        t.RoundLessPng = t.Round - png;
        t.ToBatch = *batch - *key;
        t.ToSettings = settings ? *settings - *key : -1;
        t.ToRestart = *removed - *key;
        t.RestartToBack = *back - *removed;
        if (boxShown) t.ToBox = *boxShown - *key;
        if (boxRead) t.EnterToBatch = *batch - *boxRead;
        return t;
    }

    void RoundTrip() {
        TripOnce(true);
        TripOnce(false);
        for (bool confirm : {false, true}) {
            std::vector<double> round, less, toBatch, toSettings, toRestart, png, toBox, enterToBatch, restartToBack;
            for (int i = 0; i < Opt.Reps; ++i) {
                auto t = TripOnce(confirm);
                if (!t) Fail("a launch round trip was not seen whole (confirm " + std::to_string(confirm) + ")");
                round.push_back(t->Round);
                less.push_back(t->RoundLessPng);
                toBatch.push_back(t->ToBatch);
                if (t->ToSettings >= 0) toSettings.push_back(t->ToSettings);
                toRestart.push_back(t->ToRestart);
                png.push_back(t->Png);
                if (t->ToBox >= 0) toBox.push_back(t->ToBox);
                if (t->EnterToBatch >= 0) enterToBatch.push_back(t->EnterToBatch);
                restartToBack.push_back(t->RestartToBack);
            }
            PrintHeader(confirm ? "Launch round trip with the confirmation box (ConfirmActions 1), key then Enter"
                                : "Launch round trip without confirmation (ConfirmActions 0)",
                        Opt.Reps);
            PrintRow("key pressed -> menu back on screen", round, confirm ? "" : "< 100 ms");
            if (confirm) {
                PrintRow("  the same less the PNG of the box frame", less, "< 100 ms");
                PrintRow("  PNG write of the box frame", png);
                PrintRow("  key -> confirmation box on screen", toBox);
                PrintRow("  Enter read -> ZK_APP.BAT written", enterToBatch);
            }
            PrintRow("  key -> ZK_APP.BAT written", toBatch);
            PrintRow("  key -> ZK.INF saved (shut-down)", toSettings);
            PrintRow("  key -> zk removes ZK_APP.BAT, starts zk_prog", toRestart);
            PrintRow("  zk starts zk_prog -> its first screen", restartToBack);
        }
    }

    // ---- idle ----

    static double CpuMs(pid_t pid) {
        // Run time of every thread, in nanoseconds, from schedstat.
        double ns = 0;
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream in(task.path() / "schedstat");
            double run = 0;
            if (in >> run) ns += run;
        }
        return ns / 1e6;
    }
    static long Switches(pid_t pid) {
        long sum = 0;
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream in(task.path() / "status");
            std::string line;
            while (std::getline(in, line))
                if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                    sum += std::atol(line.substr(line.find(':') + 1).c_str());
        }
        return sum;
    }
    static bool Alive(pid_t pid) {
        int status;
        return waitpid(pid, &status, WNOHANG) == 0;
    }
    static void Stop(pid_t pid) {
        int status;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    struct IdleResult {
        double CpuPercent = -1, WakeupsPerSecond = 0, OtherPercent = -1;
    };
    // Measures pid (and `other`, the X server) over the idle window, after a settling second.
    IdleResult MeasureIdle(pid_t pid, pid_t other) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        IdleResult r;
        if (!Alive(pid)) return r;
        const double c0 = CpuMs(pid), o0 = other > 0 ? CpuMs(other) : 0, t0 = NowMs();
        const long s0 = Switches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(Opt.IdleSeconds));
        if (!Alive(pid)) return r;
        const double c1 = CpuMs(pid), o1 = other > 0 ? CpuMs(other) : 0, t1 = NowMs();
        const long s1 = Switches(pid);
        r.CpuPercent = 100.0 * (c1 - c0) / (t1 - t0);
        r.WakeupsPerSecond = (s1 - s0) * 1000.0 / (t1 - t0);
        if (other > 0) r.OtherPercent = 100.0 * (o1 - o0) / (t1 - t0);
        return r;
    }

    // Starts Xvfb on a free display; returns its pid and display name.
    static std::optional<std::pair<pid_t, std::string>> StartXvfb() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return std::nullopt;
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        std::vector<std::string> args = {
            "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        const pid_t pid = Spawn(args, env, "/", true);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            Stop(pid);
            return std::nullopt;
        }
        return std::make_pair(pid, ":" + number);
    }

    void Idle() {
        SetSettings(true);
        std::printf("\nIdle: the menu waiting for input, %d s measured after 1.5 s of settling\n\n", Opt.IdleSeconds);
        std::printf("| %-40s | %12s | %12s | %-12s |\n", "run", "CPU of core", "wake-ups/s", "goal");
        std::printf("|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(14, '-').c_str(),
                    std::string(14, '-').c_str(), std::string(14, '-').c_str());
        // Headless, the only input is a macro: when it has ended the menu ends instead of waiting,
        // so there is no headless idle state to measure.
        std::printf("| %-40s | %12s | %12s | %-12s |\n", "zk_prog, headless (ends with its input)", "-", "-", "");
        if (!Opt.Xvfb) return;
        auto x = StartXvfb();
        if (!x) {
            std::printf("| %-40s | %12s | %12s | %-12s |\n", "zk_prog in a window (no Xvfb: skipped)", "-", "-",
                        "< 2 %");
            return;
        }
        std::vector<std::string> env = Env(false, false);
        env.push_back("DISPLAY=" + x->second);
        const pid_t pid = Spawn(Prog("MENU.TXT", ""), env, Stage, true);
        IdleResult r = MeasureIdle(pid, x->first);
        Stop(pid);
        Stop(x->first);
        if (r.CpuPercent < 0) {
            std::printf("| %-40s | %12s | %12s | %-12s |\n", "zk_prog in a window (it ended: skipped)", "-", "-",
                        "< 2 %");
            return;
        }
        std::printf("| %-40s | %11.3f%% | %12.0f | %-12s |\n", "zk_prog in an Xvfb window", r.CpuPercent,
                    r.WakeupsPerSecond, "< 2 %");
        std::printf("| %-40s | %11.3f%% | %12s | %-12s |\n", "  Xvfb itself meanwhile", r.OtherPercent, "", "");
    }
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--reps")
            o.Reps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--idle-seconds")
            o.IdleSeconds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--no-idle")
            o.Idle = false;
        else if (a == "--no-xvfb")
            o.Xvfb = false;
        else if (a == "--stage")
            o.Stage = value();
        else if (a == "--work")
            o.Work = value();
        else if (a == "--keep")
            o.Keep = true;
        else {
            std::fprintf(stderr,
                         "usage: zk_bench_menu [--reps N] [--idle-seconds S] [--no-idle] [--no-xvfb] [--stage DIR] "
                         "[--work DIR] [--keep]\n");
            std::exit(a == "--help" ? 0 : 1);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Bench b;
    b.Opt = ParseOptions(argc, argv);
    b.Prepare();
    std::printf("zk_bench_menu: stage %s, work folder %s, %u cores\n", b.Opt.Stage.c_str(), b.Work.c_str(),
                std::thread::hardware_concurrency());
    // A first run writes ZK.INF with the defaults; every later run starts from it.
    b.StartOnce("MENU.TXT");
    b.StartUp();
    b.RoundTrip();
    if (b.Opt.Idle) b.Idle();
    if (!b.Opt.Keep) {
        std::error_code ec;
        fs::remove_all(b.Work, ec);
    }
    return 0;
}
