// Extraction benchmark: "zkzip x" against Info-ZIP's "unzip -o -qq", 7-Zip's "7zz x -y" and
// hwzip 2.3's "extract", each pinned to the same core, taking turns, into a fresh folder each
// time; and "zkzip x" again on four cores (--cores, taskset: zkzip's default -T is then 4).
// For every row it prints the median wall time and the peak memory of each program, the fastest
// peer that read the archive, and zkzip's time and memory against it and against unzip.
//
//   zk_bench_extract [--hwzip PATH] [--reps N] [--files N] [--scale K] [--cpu N] [--cores LIST]
//                    [--work DIR] [--zkzip PATH] [--sets a,b,c,d,e] [--layouts nested,flat]
//
// The sets (--sets picks some):
//   a  the realistic mixed set of --files files (1,624 by default, 59.3 MB; bench_support.h);
//   b  the same made --scale times as large (8 by default: 12,992 files, 482 MB);
//   c  28 big files of 2 to 21 MB, of the same four kinds;
//   d  the 40 largest Java archives that Debian packages installed here ship (deflated, deep
//      folders) extracted one after another, and the 40 smallest the same way (what each
//      archive costs to start);
//   e  10,000 small files (100 bytes to 4 KB of text) in one folder, stored.
// Sets a and b are archived with their files in nested folders (d00/s0/f00000.txt) and, for
// hwzip, which extracts no entry that lies in a folder, again with every file at the top
// ("flat" rows: all four programs on the same archive). Each is archived stored, deflated (by
// Info-ZIP's zip), shrunk, imploded (8 KB, 3 trees), reduced with factors 1 to 4 (every method
// forced on every file) and, with hwzip, as hwzip's own reduced archive (factor 4).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "bench/archive/bench_support.h"

namespace fs = std::filesystem;
using bench::Median;
using bench::Quote;

namespace {

struct Peer {
    const char* Label;
    std::string Command;  // with ARC and OUT replaced; empty when the peer is missing
};

enum PeerIndex { ZkzipPeer = 0, UnzipPeer = 1, SevenPeer = 2, HwzipPeer = 3, ZkzipFourPeer = 4 };

// ARC and OUT in the command replaced by the (quoted) texts given.
std::string Fill(std::string pattern, const std::string& arc, const std::string& out) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"ARC", arc}, std::pair<std::string, std::string>{"OUT", out}}) {
        for (std::size_t at; (at = pattern.find(key)) != std::string::npos;) pattern.replace(at, key.size(), value);
    }
    return pattern;
}

// Runs a command through the shell; its wall time, the processor time and the peak resident
// memory (KB) of its processes. False when it failed. The peak comes from GNU time, whose child
// is forked from a small process: a child of this one would count this one's memory, which it
// holds until it execs, as its own.
bool Run(const std::string& command, const fs::path& peakFile, double& wall, double& cpu, long& peakKb) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/time", "time", "-f", "%M", "-o", peakFile.c_str(), "/bin/sh", "-c", command.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid) return false;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    peakKb = -1;
    std::ifstream(peakFile) >> peakKb;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t CountFiles(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

struct Row {
    std::string Label;
    std::uintmax_t Size = 0;
    std::vector<double> Wall, Cpu;  // median per peer; negative: not run or failed
    std::vector<long> Peak;         // largest peak memory of the runs, KB
};

// Extracts the archives (one command runs them one after another, each into OUT/<n>) with every
// peer reps times, taking turns (the order turns round each repetition), into a fresh folder; a
// run that fails or leaves a file count other than expected counts as failed for that peer (the
// peers' own messages are not shown: a method a peer lacks is one line here, not one a file).
Row Measure(const std::string& label, const std::vector<fs::path>& archives, std::size_t expected,
            const std::vector<Peer>& peers, int reps, const fs::path& out) {
    Row row;
    row.Label = label;
    std::string args;
    for (const fs::path& a : archives) {
        row.Size += fs::file_size(a);
        args += " " + Quote(a.string());
    }
    std::vector<std::vector<double>> wall(peers.size()), cpu(peers.size());
    std::vector<long> peak(peers.size(), 0);
    std::vector<bool> failed(peers.size(), false);
    for (int r = 0; r < reps; ++r) {
        for (std::size_t turn = 0; turn < peers.size(); ++turn) {
            std::size_t p = (turn + r) % peers.size();
            if (peers[p].Command.empty() || failed[p]) continue;
            fs::remove_all(out);
            fs::create_directories(out);
            // Each archive's folder is there before the clock starts: a mkdir process an archive
            // would be timed with every peer, not the peers' work.
            if (archives.size() > 1)
                for (std::size_t n = 1; n <= archives.size(); ++n) fs::create_directories(out / std::to_string(n));
            std::string command;
            if (archives.size() == 1) {
                command = Fill(peers[p].Command, Quote(archives[0].string()), Quote(out.string()));
            } else {
                // One after another, each into a folder of its own, in one shell.
                const std::string each = Fill(peers[p].Command, "\"$a\"", "\"" + out.string() + "/$n\"");
                command = "n=0; for a in" + args + "; do n=$((n+1)); { " + each + "; } || exit 1; done";
            }
            double w = 0, c = 0;
            long kb = 0;
            bool ok = Run(command, out.parent_path() / "peak.txt", w, c, kb);
            std::size_t got = ok ? CountFiles(out) : 0;
            if (!ok || got != expected) {
                std::fprintf(stderr, "%s on %s: %s (%zu of %zu files)\n", peers[p].Label, label.c_str(),
                             ok ? "wrong file count" : "failed", got, expected);
                failed[p] = true;
                continue;
            }
            wall[p].push_back(w);
            cpu[p].push_back(c);
            peak[p] = std::max(peak[p], kb);
        }
    }
    for (std::size_t p = 0; p < peers.size(); ++p) {
        bool have = !failed[p] && !wall[p].empty();
        row.Wall.push_back(have ? Median(wall[p]) : -1);
        row.Cpu.push_back(have ? Median(cpu[p]) : -1);
        row.Peak.push_back(have ? peak[p] : -1);
    }
    fs::remove_all(out);
    return row;
}

void PrintHeader(const std::vector<Peer>& peers, int reps) {
    std::printf("\nmedian of %d runs: wall s [peak MB]\n%-34s %9s", reps, "archive", "size");
    for (const Peer& p : peers) std::printf(" | %-17s", p.Label);
    std::printf(" | fastest peer  | zk/fastest | zk/unzip | zk mem/unzip | zk 4 cores/unzip\n");
}

void PrintRow(const Row& r, const std::vector<Peer>& peers) {
    std::printf("%-34s %6.1f MB", r.Label.c_str(), r.Size / 1048576.0);
    for (std::size_t p = 0; p < peers.size(); ++p) {
        if (r.Wall[p] < 0)
            std::printf(" | %-17s", "-");
        else
            std::printf(" | %7.3f [%6.1f]", r.Wall[p], r.Peak[p] / 1024.0);
    }
    std::size_t best = 0;
    for (std::size_t p = 1; p < std::min<std::size_t>(peers.size(), ZkzipFourPeer); ++p)
        if (r.Wall[p] > 0 && (best == 0 || r.Wall[p] < r.Wall[best])) best = p;
    if (best == 0 || r.Wall[0] < 0)
        std::printf(" | %-13s | %10s", "-", "-");
    else
        std::printf(" | %-13s | %10.2f", peers[best].Label, r.Wall[0] / r.Wall[best]);
    if (r.Wall[0] > 0 && r.Wall[UnzipPeer] > 0)
        std::printf(" | %8.2f | %12.2f", r.Wall[0] / r.Wall[UnzipPeer],
                    static_cast<double>(r.Peak[0]) / static_cast<double>(r.Peak[UnzipPeer]));
    else
        std::printf(" | %8s | %12s", "-", "-");
    if (peers.size() > ZkzipFourPeer && r.Wall[ZkzipFourPeer] > 0 && r.Wall[UnzipPeer] > 0)
        std::printf(" | %16.2f\n", r.Wall[ZkzipFourPeer] / r.Wall[UnzipPeer]);
    else
        std::printf(" | %16s\n", "-");
    std::fflush(stdout);
}

bool WriteArchive(const fs::path& zip, const std::vector<ZipInputFile>& files, const char* spec) {
    ZipWriteOptions opts;
    std::string error;
    if (ParseZipMethod(spec, opts.Choice, error) != 0 || WriteZipArchive(zip.string(), files, opts, error) != 0) {
        std::fprintf(stderr, "%s: %s\n", zip.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A set of files on disk: their names under Dir, and the names they take in a nested archive.
struct FileSet {
    std::string Name;
    fs::path Dir;
    std::vector<std::string> Files;   // relative to Dir (flat)
    std::vector<std::string> Nested;  // the same files in folders
};

// d00/s0/f00000.txt: folders of 10 files, ten of them to a folder above.
std::string NestedName(std::size_t n, const std::string& flat) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "d%02zu/s%zu/", n / 100, (n / 10) % 10);
    return prefix + flat;
}

// The set's files as they lie (flat) or under their nested names (hard links in a tree beside
// the files, for Info-ZIP's zip, which archives what it finds).
std::vector<ZipInputFile> Inputs(const FileSet& set, bool nested) {
    std::vector<ZipInputFile> inputs;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        ZipInputFile f;
        f.Name = nested ? set.Nested[i] : set.Files[i];
        f.HostPath = (set.Dir / set.Files[i]).string();
        inputs.push_back(f);
    }
    return inputs;
}

bool ZipDeflated(const FileSet& set, bool nested, const fs::path& zip, const fs::path& work) {
    fs::path tree = set.Dir;
    if (nested) {
        tree = work / "tree";
        fs::remove_all(tree);
        for (std::size_t i = 0; i < set.Files.size(); ++i) {
            fs::path to = tree / set.Nested[i];
            fs::create_directories(to.parent_path());
            fs::create_hard_link(set.Dir / set.Files[i], to);
        }
    }
    std::ofstream(work / "names.txt") << [&] {
        std::string s;
        for (std::size_t i = 0; i < set.Files.size(); ++i) s += (nested ? set.Nested[i] : set.Files[i]) + "\n";
        return s;
    }();
    bool ok = std::system(("cd " + Quote(tree.string()) + " && zip -q -X -D " + Quote(zip.string()) + " -@ < " +
                           Quote((work / "names.txt").string()))
                              .c_str()) == 0;
    if (nested) fs::remove_all(tree);
    if (!ok) std::fprintf(stderr, "zip failed for %s\n", set.Name.c_str());
    return ok;
}

// The Java archives Debian's packages put here (dpkg knows their owner), each file once, by
// size; the largest count first.
std::vector<fs::path> DebianJars() {
    std::vector<std::pair<std::uintmax_t, fs::path>> found;
    std::set<std::string> seen;
    for (const char* root : {"/usr/share/java", "/usr/lib/jvm", "/usr/share/maven-repo"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            if (p.extension() != ".jar" || !it->is_regular_file(ec) || fs::is_symlink(p, ec)) continue;
            std::string real = fs::canonical(p, ec).string();
            if (ec || !seen.insert(real).second) continue;
            found.emplace_back(fs::file_size(p, ec), real);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> owned;
    for (const auto& [size, path] : found) {
        if (std::system(("dpkg -S " + Quote(path.string()) + " >/dev/null 2>&1").c_str()) == 0) owned.push_back(path);
    }
    return owned;
}

// Files unzip leaves from the archives, each into a folder of its own: what every peer must leave.
std::size_t FilesFrom(const std::vector<fs::path>& archives, const fs::path& out) {
    std::size_t total = 0;
    for (const fs::path& a : archives) {
        fs::remove_all(out);
        fs::create_directories(out);
        if (std::system(
                ("unzip -qq -o " + Quote(a.string()) + " -d " + Quote(out.string()) + " >/dev/null 2>&1").c_str()) != 0)
            return 0;
        total += CountFiles(out);
    }
    fs::remove_all(out);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3, count = 1624, scale = 8, cpu = 0;
    std::string sets = "a,b,c,d,e", layouts = "nested,flat", cores;
    fs::path work = fs::temp_directory_path() / "zk-bench-extract";
    std::string zkzip = std::string(ZK_BIN_DIR) + "/zkzip", hwzip;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) a = "?";
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--reps")
            reps = std::max(1, std::atoi(v));
        else if (a == "--files")
            count = std::max(1, std::atoi(v));
        else if (a == "--scale")
            scale = std::max(0, std::atoi(v));
        else if (a == "--cpu")
            cpu = std::atoi(v);
        else if (a == "--cores")
            cores = v;
        else if (a == "--work")
            work = v;
        else if (a == "--zkzip")
            zkzip = v;
        else if (a == "--hwzip")
            hwzip = v;
        else if (a == "--sets")
            sets = v;
        else if (a == "--layouts")
            layouts = v;
        else {
            std::fprintf(stderr,
                         "usage: %s [--hwzip PATH] [--reps N] [--files N] [--scale K] [--cpu N] [--cores LIST] "
                         "[--work DIR] [--zkzip PATH] [--sets a,b,c,d,e] [--layouts nested,flat]\n",
                         argv[0]);
            return 2;
        }
        ++i;
    }
    auto wants = [&](const std::string& list, const std::string& what) {
        std::stringstream s(list);
        for (std::string item; std::getline(s, item, ',');)
            if (item == what) return true;
        return false;
    };
    if (!fs::exists(zkzip) || !fs::exists("/usr/bin/time") ||
        std::system("command -v unzip >/dev/null && command -v zip >/dev/null") != 0) {
        std::fprintf(stderr, "needs %s, Info-ZIP unzip and zip, and GNU time (/usr/bin/time)\n", zkzip.c_str());
        return 2;
    }
    if (!hwzip.empty() && !fs::exists(hwzip)) {
        std::fprintf(stderr, "no hwzip at %s (build it from ../shared/peers/hwzip-2.3.zip outside the project)\n",
                     hwzip.c_str());
        return 2;
    }
    const bool have7zz = std::system("command -v 7zz >/dev/null") == 0;
    hwzip = hwzip.empty() ? "" : fs::absolute(hwzip).string();

    const std::string pin = bench::PinTo(cpu);
    // Four cores from --cpu on unless --cores names them (taskset's list, "4-7" or "1,3,5,7").
    if (cores.empty()) cores = std::to_string(cpu) + "-" + std::to_string(cpu + 3);
    const std::string pinFour = pin.empty() ? "" : "taskset -c " + cores + " ";
    std::vector<Peer> peers = {
        {"zkzip x", pin + Quote(zkzip) + " x ARC -d OUT >/dev/null"},
        {"unzip -o -qq", pin + "unzip -o -qq ARC -d OUT >/dev/null 2>&1"},
        {"7zz x -y", have7zz ? pin + "7zz x -y ARC -oOUT >/dev/null 2>&1" : ""},
        {"hwzip extract", hwzip.empty() ? "" : "cd OUT && " + pin + Quote(hwzip) + " extract ARC >/dev/null 2>&1"},
        {"zkzip x 4 cores", pinFour.empty() ? "" : pinFour + Quote(zkzip) + " x ARC -d OUT >/dev/null"},
    };
    // The same without hwzip, for archives with folders (hwzip leaves their files out).
    std::vector<Peer> foldered = peers;
    foldered[HwzipPeer].Command.clear();
    std::printf("one core (%s), %d runs each, taking turns; peers:%s%s%s; zkzip on four cores (%s)\n",
                pin.empty() ? "not pinned" : pin.c_str(), reps, " unzip", have7zz ? " 7zz" : "",
                hwzip.empty() ? "" : " hwzip", pinFour.empty() ? "not run" : pinFour.c_str());

    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path out = work / "out";
    std::vector<Row> rows;
    auto add = [&](Row row, const std::vector<Peer>& used) {
        PrintHeader(used, reps);
        PrintRow(row, used);
        rows.push_back(std::move(row));
    };

    std::vector<FileSet> fileSets;
    if (wants(sets, "a")) fileSets.push_back({"a " + std::to_string(count), work / "data-a", {}, {}});
    if (wants(sets, "b") && scale > 1)
        fileSets.push_back({"b " + std::to_string(count * scale), work / "data-b", {}, {}});
    if (wants(sets, "c")) fileSets.push_back({"c 28 big", work / "data-c", {}, {}});
    for (FileSet& set : fileSets) {
        std::uintmax_t total = 0;
        if (set.Name[0] == 'c') {
            // 28 files from 2 to 21 MB (sizes spread evenly), the four kinds in turn.
            fs::create_directories(set.Dir);
            for (int i = 0; i < 28; ++i) {
                std::size_t size = (2u << 20) + static_cast<std::size_t>(i) * ((19u << 20) / 27);
                auto kind = static_cast<EncodeTestKind>(i % 4);
                std::vector<std::uint8_t> data = MakeEncodeTestData(kind, size, 1000u + i);
                char name[32];
                std::snprintf(name, sizeof name, "big%02d.%s", i, i % 4 == 0 ? "txt" : "dat");
                std::ofstream(set.Dir / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                set.Files.push_back(name);
                total += size;
            }
        } else {
            const int n = set.Name[0] == 'a' ? count : count * scale;
            std::stringstream list(bench::MakeMixedSet(set.Dir, n, 0, total));
            for (std::string name; std::getline(list, name);) set.Files.push_back(name);
        }
        for (std::size_t i = 0; i < set.Files.size(); ++i) set.Nested.push_back(NestedName(i, set.Files[i]));
        std::printf("\nset %s: %zu files, %.1f MB\n", set.Name.c_str(), set.Files.size(), total / 1048576.0);

        static const std::pair<const char*, const char*> methods[] = {
            {"stored", "0!"},    {"deflated", nullptr}, {"shrunk", "1!"},    {"imploded", "6:8k:3!"},
            {"reduced 1", "2!"}, {"reduced 2", "3!"},   {"reduced 3", "4!"}, {"reduced 4", "5!"}};
        for (bool nested : {true, false}) {
            if (nested && (set.Name[0] == 'c' || !wants(layouts, "nested"))) continue;
            if (!nested && set.Name[0] != 'c' && !wants(layouts, "flat")) continue;
            const std::string where = set.Name[0] == 'c' ? "" : nested ? ", nested" : ", flat";
            const std::vector<Peer>& used = nested ? foldered : peers;
            const std::vector<ZipInputFile> inputs = Inputs(set, nested);
            const fs::path zip = work / "set.zip";
            for (const auto& [label, spec] : methods) {
                fs::remove(zip);
                if (spec ? !WriteArchive(zip, inputs, spec) : !ZipDeflated(set, nested, zip, work)) return 1;
                add(Measure(set.Name + " " + label + where, {zip}, inputs.size(), used, reps, out), used);
            }
            if (!hwzip.empty() && !nested) {
                fs::remove(zip);
                std::ofstream(work / "names.txt") << [&] {
                    std::string s;
                    for (const std::string& f : set.Files) s += f + "\n";
                    return s;
                }();
                if (std::system(("cd " + Quote(set.Dir.string()) + " && " + Quote(hwzip) + " create " +
                                 Quote(zip.string()) + " -m reduce $(cat " + Quote((work / "names.txt").string()) +
                                 ") >/dev/null")
                                    .c_str()) != 0) {
                    std::fprintf(stderr, "hwzip create -m reduce failed\n");
                    return 1;
                }
                add(Measure(set.Name + " hwzip's reduce" + where, {zip}, inputs.size(), used, reps, out), used);
            }
            fs::remove(zip);
        }
        fs::remove_all(set.Dir);
    }

    if (wants(sets, "d")) {
        std::vector<fs::path> jars = DebianJars();
        if (jars.size() < 40) {
            std::printf(
                "\nset d: skipped: %zu Java archives of Debian packages found here, not 40 (install "
                "default-jre-headless or libcommons-lang3-java, say)\n",
                jars.size());
        } else {
            std::vector<fs::path> largest(jars.begin(), jars.begin() + 40), smallest(jars.end() - 40, jars.end());
            for (const auto& [label, list] :
                 {std::pair<std::string, std::vector<fs::path>>{"d 40 largest jars", largest},
                  {"d 40 smallest jars (start-up)", smallest}}) {
                std::size_t expected = FilesFrom(list, out);
                std::printf("\nset %s: %zu archives, from %s (%.1f MB) on\n", label.c_str(), list.size(),
                            list.front().c_str(), fs::file_size(list.front()) / 1048576.0);
                add(Measure(label, list, expected, foldered, reps, out), foldered);
            }
        }
    }

    if (wants(sets, "e")) {
        const fs::path dir = work / "data-e";
        fs::create_directories(dir);
        std::vector<ZipInputFile> inputs;
        EncodeTestRandom rng(10000);
        for (int i = 0; i < 10000; ++i) {
            std::size_t size = 100 + rng.Below(4000);
            std::vector<std::uint8_t> data =
                MakeEncodeTestData(EncodeTestKind::Text, size, static_cast<std::uint32_t>(i));
            ZipInputFile f;
            char name[32];
            std::snprintf(name, sizeof name, "n%05d.txt", i);
            f.Name = name;
            f.HasData = true;
            f.Data = std::move(data);
            inputs.push_back(std::move(f));
        }
        const fs::path zip = work / "small.zip";
        if (!WriteArchive(zip, inputs, "0")) return 1;
        std::printf("\nset e: 10,000 small files in one folder\n");
        add(Measure("e 10,000 small stored", {zip}, inputs.size(), peers, reps, out), peers);
        fs::remove(zip);
        fs::remove_all(dir);
    }

    std::printf("\nall rows:");
    PrintHeader(peers, reps);
    for (const Row& r : rows) PrintRow(r, peers);
    fs::remove_all(work);
    return 0;
}
