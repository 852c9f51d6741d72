// Implode encoder benchmark: "zkzip a -m 6:8k:3" against hwzip 2.3's "create -m implode" (8 KB
// dictionary, literal tree: the same variant) on a realistic mixed set of small and large files,
// both run one after the other, taking turns, on one core. Prints the median times, their ratio
// and the two archives' sizes.
//
//   zk_bench_implode --hwzip PATH [--reps N] [--files N] [--work DIR] [--zkzip PATH] [--cpu N] [--keep]
//
// The set (deterministic): --files files (1624 by default), sizes spread evenly on a log scale
// from 256 bytes to 256 KB (about 30 KB on average, so 1624 files make about 48 MB), in folders
// of 100; 45 % text, 40 % binary records, 10 % runs, 5 % random bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/archive/bench_support.h"

namespace fs = std::filesystem;
using bench::Median;
using bench::Quote;
using bench::Timed;

int main(int argc, char** argv) {
    int reps = 3, count = 1624, cpu = 0;
    bool keep = false;
    fs::path work = fs::temp_directory_path() / "zk-bench-implode";
    std::string zkzip = std::string(ZK_BIN_DIR) + "/zkzip", hwzip;
    for (int i = 1; i < argc; i += 2) {
        if (!std::strcmp(argv[i], "--keep")) {
            keep = true;  // leaves the work folder (data set and archives) for a profiler
            --i;
            continue;
        }
        if (i + 1 >= argc) break;
        if (!std::strcmp(argv[i], "--reps"))
            reps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--files"))
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--cpu"))
            cpu = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--work"))
            work = argv[i + 1];
        else if (!std::strcmp(argv[i], "--zkzip"))
            zkzip = argv[i + 1];
        else if (!std::strcmp(argv[i], "--hwzip"))
            hwzip = argv[i + 1];
        else {
            std::fprintf(stderr,
                         "usage: %s --hwzip PATH [--reps N] [--files N] [--work DIR] [--zkzip PATH] [--cpu N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!fs::exists(zkzip) || hwzip.empty() || !fs::exists(hwzip)) {
        std::fprintf(stderr,
                     "needs %s and hwzip 2.3 (--hwzip PATH; build it from ../shared/peers/hwzip-2.3.zip "
                     "outside the project as its README says)\n",
                     zkzip.c_str());
        return 2;
    }
    fs::remove_all(work);
    fs::create_directories(work / "data");
    std::uintmax_t total = 0;
    std::string names = bench::MakeMixedSet(work / "data", count, 100, total);
    std::ofstream(work / "names.txt") << names;
    std::printf("data: %d files, %.1f MB (work folder %s)\n", count, total / 1048576.0, work.c_str());

    // Both read the same list of names from the data folder, pinned to one core.
    const std::string pin = bench::PinTo(cpu);
    const std::string in = "cd " + Quote((work / "data").string()) + " && ";
    const std::string list = " $(cat " + Quote((work / "names.txt").string()) + ")";
    const fs::path zkArc = work / "zk.zip", hwArc = work / "hw.zip";
    std::vector<double> zk, hw, zkCpu, hwCpu;
    for (int r = 0; r < reps; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            bool zkTurn = (turn == 0) == (r % 2 == 0);
            fs::remove(zkTurn ? zkArc : hwArc);
            double wall = 0, cpu = 0;
            bool ok =
                zkTurn ? Timed(in + pin + Quote(zkzip) + " a -m 6:8k:3 " + Quote(zkArc.string()) + list + " >/dev/null",
                               wall, cpu)
                       : Timed(in + pin + Quote(hwzip) + " create " + Quote(hwArc.string()) + " -m implode" + list +
                                   " >/dev/null",
                               wall, cpu);
            if (!ok) {
                std::fprintf(stderr, "%s failed\n", zkTurn ? "zkzip a" : "hwzip create");
                return 1;
            }
            (zkTurn ? zk : hw).push_back(wall);
            (zkTurn ? zkCpu : hwCpu).push_back(cpu);
        }
    }
    // Both archives must be sound for the figures to count.
    for (const fs::path& arc : {zkArc, hwArc})
        if (std::system(("unzip -tqq " + Quote(arc.string()) + " >/dev/null").c_str()) != 0) {
            std::fprintf(stderr, "unzip -t fails on %s\n", arc.c_str());
            return 1;
        }
    double a = Median(zk), b = Median(hw), ac = Median(zkCpu), bc = Median(hwCpu);
    std::uintmax_t za = fs::file_size(zkArc), hb = fs::file_size(hwArc);
    std::printf("\nmedian of %d runs          wall       cpu        archive\n", reps);
    std::printf("zkzip a -m 6:8k:3       %6.3f s  %6.3f s  %10ju bytes\n", a, ac, za);
    std::printf("hwzip create -m implode %6.3f s  %6.3f s  %10ju bytes\n", b, bc, hb);
    std::printf("zkzip / hwzip           %6.2f    %6.2f    %10.4f\n", a / b, ac / bc, double(za) / double(hb));
    if (!keep) fs::remove_all(work);
    return 0;
}
