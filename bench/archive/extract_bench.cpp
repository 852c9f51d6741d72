// Extraction benchmark: "zkzip x" against Info-ZIP's "unzip -o -qq", 7-Zip's "7zz x -y" and
// hwzip 2.3's "extract", each pinned to the same core, taking turns, into a fresh folder each
// time. Prints the median wall and processor times and the ratios to unzip (and to hwzip).
//
//   zk_bench_extract [--hwzip PATH] [--reps N] [--files N] [--scale K] [--cpu N] [--work DIR]
//                    [--zkzip PATH] [--ones N,N,...] [--no-sets] [--no-ones]
//
// The sets: the realistic mixed set of --files files (1624 by default, about 48 MB) and the same
// made --scale times as large (8 by default), all in one folder (hwzip extracts no entry that
// lies in a folder). Each set is archived stored, shrunk, imploded (8 KB, 3 trees) and reduced
// with factors 1 to 4, with our encoder and every method forced on every file; with hwzip also
// as hwzip's own reduced archive (factor 4; it stores a file that would grow). Then archives of
// N one-byte entries (--ones, 5000,10000,20000,40000 by default) show how the cost per entry
// grows with the number of entries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "bench/archive/bench_support.h"

namespace fs = std::filesystem;
using bench::Median;
using bench::Quote;
using bench::Timed;

namespace {

struct Peer {
    const char* Label;
    std::string Command;  // with ARC and OUT replaced; empty when the peer is missing
};

std::string Fill(std::string pattern, const fs::path& arc, const fs::path& out) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"ARC", Quote(arc.string())},
                              std::pair<std::string, std::string>{"OUT", Quote(out.string())}}) {
        for (std::size_t at; (at = pattern.find(key)) != std::string::npos;) pattern.replace(at, key.size(), value);
    }
    return pattern;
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
};

// Extracts arc with every peer reps times, taking turns (the order turns round each repetition),
// into a fresh folder; a run that fails or leaves a file count other than expected counts as
// failed for that peer (the peers' own messages are not shown: a method a peer lacks is one
// line here, not one a file).
Row Measure(const std::string& label, const fs::path& arc, std::size_t expected, const std::vector<Peer>& peers,
            int reps, const fs::path& out) {
    Row row;
    row.Label = label;
    row.Size = fs::file_size(arc);
    std::vector<std::vector<double>> wall(peers.size()), cpu(peers.size());
    std::vector<bool> failed(peers.size(), false);
    for (int r = 0; r < reps; ++r) {
        for (std::size_t turn = 0; turn < peers.size(); ++turn) {
            std::size_t p = (turn + r) % peers.size();
            if (peers[p].Command.empty() || failed[p]) continue;
            fs::remove_all(out);
            fs::create_directories(out);
            double w = 0, c = 0;
            bool ok = Timed(Fill(peers[p].Command, arc, out), w, c);
            std::size_t got = ok ? CountFiles(out) : 0;
            if (!ok || got != expected) {
                std::fprintf(stderr, "%s on %s: %s (%zu of %zu files)\n", peers[p].Label, label.c_str(),
                             ok ? "wrong file count" : "failed", got, expected);
                failed[p] = true;
                continue;
            }
            wall[p].push_back(w);
            cpu[p].push_back(c);
        }
    }
    for (std::size_t p = 0; p < peers.size(); ++p) {
        bool have = !failed[p] && !wall[p].empty();
        row.Wall.push_back(have ? Median(wall[p]) : -1);
        row.Cpu.push_back(have ? Median(cpu[p]) : -1);
    }
    fs::remove_all(out);
    return row;
}

void PrintRows(const std::vector<Row>& rows, const std::vector<Peer>& peers, int reps) {
    std::printf("\nmedian of %d runs, wall s (cpu s)", reps);
    for (const Peer& p : peers) std::printf(" | %-16s", p.Label);
    std::printf(" | zk/unzip wall (cpu) | zk/7zz | zk/hwzip\n");
    for (const Row& r : rows) {
        std::printf("%-22s %8.1f MB", r.Label.c_str(), r.Size / 1048576.0);
        for (std::size_t p = 0; p < peers.size(); ++p) {
            if (r.Wall[p] < 0) std::printf(" | %-16s", "-");
            else std::printf(" | %6.3f (%6.3f)", r.Wall[p], r.Cpu[p]);
        }
        auto ratio = [&](std::size_t p) { return r.Wall[0] > 0 && r.Wall[p] > 0 ? r.Wall[0] / r.Wall[p] : -1.0; };
        double cpuRatio = r.Cpu[0] > 0 && r.Cpu[1] > 0 ? r.Cpu[0] / r.Cpu[1] : -1.0;
        if (ratio(1) < 0) std::printf(" | %-13s", "-");
        else std::printf(" | %5.2f (%5.2f)", ratio(1), cpuRatio);
        for (std::size_t p = 2; p < peers.size(); ++p) {
            if (ratio(p) < 0) std::printf(" | %6s", "-");
            else std::printf(" | %6.2f", ratio(p));
        }
        std::printf("\n");
    }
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

}  // namespace

int main(int argc, char** argv) {
    int reps = 3, count = 1624, scale = 8, cpu = 0;
    bool sets = true, ones = true;
    std::vector<int> oneCounts = {5000, 10000, 20000, 40000};
    fs::path work = fs::temp_directory_path() / "zk-bench-extract";
    std::string zkzip = std::string(ZK_BIN_DIR) + "/zkzip", hwzip;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--no-sets") { sets = false; continue; }
        if (a == "--no-ones") { ones = false; continue; }
        if (i + 1 >= argc) a = "?";
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--reps") reps = std::max(1, std::atoi(v));
        else if (a == "--files") count = std::max(1, std::atoi(v));
        else if (a == "--scale") scale = std::max(0, std::atoi(v));
        else if (a == "--cpu") cpu = std::atoi(v);
        else if (a == "--work") work = v;
        else if (a == "--zkzip") zkzip = v;
        else if (a == "--hwzip") hwzip = v;
        else if (a == "--ones") {
            oneCounts.clear();
            std::stringstream list(v);
            for (std::string n; std::getline(list, n, ',');)
                if (std::atoi(n.c_str()) > 0) oneCounts.push_back(std::atoi(n.c_str()));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--hwzip PATH] [--reps N] [--files N] [--scale K] [--cpu N] [--work DIR] "
                         "[--zkzip PATH] [--ones N,N,...] [--no-sets] [--no-ones]\n",
                         argv[0]);
            return 2;
        }
        ++i;
    }
    if (!fs::exists(zkzip) || std::system("command -v unzip >/dev/null") != 0) {
        std::fprintf(stderr, "needs %s and Info-ZIP unzip\n", zkzip.c_str());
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
    std::vector<Peer> peers = {
        {"zkzip x", pin + Quote(zkzip) + " x ARC -d OUT >/dev/null"},
        {"unzip -o -qq", pin + "unzip -o -qq ARC -d OUT 2>/dev/null"},
        {"7zz x -y", have7zz ? pin + "7zz x -y ARC -oOUT >/dev/null 2>&1" : ""},
        {"hwzip extract", hwzip.empty() ? "" : "cd OUT && " + pin + Quote(hwzip) + " extract ARC >/dev/null 2>&1"},
    };
    std::printf("one core (%s), %d runs each, taking turns; peers:%s%s%s\n", pin.empty() ? "not pinned" : pin.c_str(),
                reps, " unzip", have7zz ? " 7zz" : "", hwzip.empty() ? "" : " hwzip");

    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path out = work / "out";
    std::vector<Row> rows;
    std::vector<int> sizes = {count};
    if (scale > 1) sizes.push_back(count * scale);
    for (int files = sets ? 0 : 1; sets && files < static_cast<int>(sizes.size()); ++files) {
        const int n = sizes[files];
        const fs::path data = work / ("data" + std::to_string(n));
        std::uintmax_t total = 0;
        std::string names = bench::MakeMixedSet(data, n, 0, total);
        std::printf("\nset: %d files, %.1f MB\n", n, total / 1048576.0);
        std::vector<ZipInputFile> inputs;
        std::stringstream list(names);
        for (std::string name; std::getline(list, name);) {
            ZipInputFile f;
            f.Name = name;
            f.HostPath = (data / name).string();
            inputs.push_back(f);
        }
        static const std::pair<const char*, const char*> methods[] = {
            {"stored", "0!"},     {"shrunk", "1!"},     {"imploded", "6:8k:3!"}, {"reduced 1", "2!"},
            {"reduced 2", "3!"},  {"reduced 3", "4!"},  {"reduced 4", "5!"}};
        for (const auto& [label, spec] : methods) {
            const fs::path zip = work / "set.zip";
            if (!WriteArchive(zip, inputs, spec)) return 1;
            rows.push_back(Measure(std::to_string(n) + " " + label, zip, inputs.size(), peers, reps, out));
            PrintRows({rows.back()}, peers, reps);
            fs::remove(zip);
        }
        if (!hwzip.empty()) {
            const fs::path zip = work / "hw.zip";
            std::ofstream(work / "names.txt") << names;
            if (std::system(("cd " + Quote(data.string()) + " && " + Quote(hwzip) + " create " + Quote(zip.string()) +
                             " -m reduce $(cat " + Quote((work / "names.txt").string()) + ") >/dev/null")
                                .c_str()) != 0) {
                std::fprintf(stderr, "hwzip create -m reduce failed\n");
                return 1;
            }
            rows.push_back(Measure(std::to_string(n) + " hwzip's reduce", zip, inputs.size(), peers, reps, out));
            PrintRows({rows.back()}, peers, reps);
            fs::remove(zip);
        }
        fs::remove_all(data);
    }
    if (ones) {
        for (int n : oneCounts) {
            std::vector<ZipInputFile> inputs(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "e%05d.txt", i);
                inputs[i].Name = name;
                inputs[i].HasData = true;
                inputs[i].Data = {static_cast<std::uint8_t>('a' + i % 26)};
            }
            const fs::path zip = work / "ones.zip";
            if (!WriteArchive(zip, inputs, "0")) return 1;
            rows.push_back(Measure(std::to_string(n) + " one-byte", zip, inputs.size(), peers, reps, out));
            PrintRows({rows.back()}, peers, reps);
            if (n > 0 && rows.back().Wall[0] > 0)
                std::printf("zkzip x per entry: %.1f us\n", rows.back().Wall[0] / n * 1e6);
            fs::remove(zip);
        }
    }
    std::printf("\nall rows:");
    PrintRows(rows, peers, reps);
    fs::remove_all(work);
    return 0;
}
