// Extraction benchmark. Makes a deterministic mix of text and binary files (50 MB by default),
// archives it stored, shrunk and imploded with our encoder, then extracts each archive again and
// again with "zkzip x" and with Info-ZIP's "unzip -o -qq", taking turns, and copies the data with
// "cp" as the yardstick of stored extraction. Prints the median times and their ratios.
//
//   zk_bench_extract [--reps N] [--mb M] [--work DIR] [--zkzip PATH]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "tests/archive/encode_test_data.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a command and gives its wall time in seconds (negative when it failed).
double Timed(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1.0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// The data set: files of 64 KB to 4 MB; about 45 % text, 40 % binary records, 10 % runs,
// 5 % random bytes (which stay stored in no archive here: each method is forced).
std::vector<ZipInputFile> MakeDataSet(const fs::path& dir, std::size_t totalBytes) {
    std::vector<ZipInputFile> files;
    EncodeTestRandom rng(2026);
    std::size_t made = 0;
    for (int n = 0; made < totalBytes; ++n) {
        std::uint32_t pick = rng.Below(20);
        EncodeTestKind kind = pick < 9 ? EncodeTestKind::Text
                              : pick < 17 ? EncodeTestKind::Binary
                              : pick < 19 ? EncodeTestKind::Runs
                                          : EncodeTestKind::Random;
        std::size_t size = (64u << 10) + rng.Below(4u << 20);
        std::vector<std::uint8_t> data = MakeEncodeTestData(kind, size, static_cast<std::uint32_t>(n));
        char name[32];
        std::snprintf(name, sizeof name, "F%04d.%s", n,
                      kind == EncodeTestKind::Text ? "TXT" : kind == EncodeTestKind::Binary ? "DAT" : "BIN");
        fs::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<std::streamsize>(data.size()));
        ZipInputFile f;
        f.Name = name;
        f.HostPath = path.string();
        files.push_back(f);
        made += size;
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 5;
    std::size_t megabytes = 50;
    fs::path work = fs::temp_directory_path() / "zk-bench-extract";
    std::string zkzip = std::string(ZK_BIN_DIR) + "/zkzip";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--reps")) reps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--mb")) megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        else if (!std::strcmp(argv[i], "--work")) work = argv[i + 1];
        else if (!std::strcmp(argv[i], "--zkzip")) zkzip = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--reps N] [--mb M] [--work DIR] [--zkzip PATH]\n", argv[0]);
            return 2;
        }
    }
    if (!fs::exists(zkzip) || std::system("command -v unzip >/dev/null") != 0) {
        std::fprintf(stderr, "needs %s and Info-ZIP unzip\n", zkzip.c_str());
        return 2;
    }
    fs::remove_all(work);
    fs::create_directories(work / "data");
    std::vector<ZipInputFile> files = MakeDataSet(work / "data", megabytes << 20);
    std::uintmax_t total = 0;
    for (const auto& f : files) total += fs::file_size(f.HostPath);
    std::printf("data: %zu files, %.1f MB (work folder %s)\n", files.size(), total / 1048576.0, work.c_str());

    struct Method {
        const char* label;
        const char* spec;
        double zk = 0, unzip = 0;
        std::uintmax_t size = 0;
    } methods[] = {{"stored", "0"}, {"shrunk", "1!"}, {"imploded", "6:8k:3!"}};
    for (Method& m : methods) {
        ZipWriteOptions opts;
        std::string error;
        ParseZipMethod(m.spec, opts.Choice, error);
        auto start = std::chrono::steady_clock::now();
        fs::path zip = work / (std::string(m.label) + ".zip");
        if (WriteZipArchive(zip.string(), files, opts, error) != 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        m.size = fs::file_size(zip);
        std::printf("archive %-9s %8.1f MB, written in %.2f s\n", m.label, m.size / 1048576.0,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    const fs::path out = work / "out";
    auto fresh = [&] {
        fs::remove_all(out);
        fs::create_directories(out);
    };
    std::vector<double> cpTimes, ddTimes;
    for (Method& m : methods) {
        std::vector<double> zk, uz;
        const std::string zip = Quote((work / (std::string(m.label) + ".zip")).string());
        for (int r = 0; r < reps; ++r) {
            // Alternate which one goes first, so that neither always meets a warmer cache.
            for (int turn = 0; turn < 2; ++turn) {
                fresh();
                bool zkTurn = (turn == 0) == (r % 2 == 0);
                double t = zkTurn ? Timed(Quote(zkzip) + " x " + zip + " -d " + Quote(out.string()) + " >/dev/null")
                                  : Timed("unzip -o -qq " + zip + " -d " + Quote(out.string()));
                if (t < 0) {
                    std::fprintf(stderr, "%s extraction of %s failed\n", zkTurn ? "zkzip" : "unzip", m.label);
                    return 1;
                }
                (zkTurn ? zk : uz).push_back(t);
            }
            if (&m == &methods[0]) {
                fresh();
                cpTimes.push_back(Timed("cp " + Quote((work / "data").string()) + "/* " + Quote(out.string())));
                // The same copy in 4 KB reads and writes, the block size of stored extraction.
                fresh();
                ddTimes.push_back(Timed("for f in " + Quote((work / "data").string()) +
                                        "/*; do dd if=\"$f\" of=" + Quote(out.string()) +
                                        "/\"${f##*/}\" bs=4096 status=none || exit 1; done"));
            }
        }
        m.zk = Median(zk);
        m.unzip = Median(uz);
    }
    fs::remove_all(out);

    std::printf("\nmedian of %d runs        zkzip x    unzip    zkzip/unzip\n", reps);
    for (const Method& m : methods)
        std::printf("%-22s %8.3f s %8.3f s   %6.2f\n", m.label, m.zk, m.unzip, m.zk / m.unzip);
    double cp = Median(cpTimes);
    double dd = Median(ddTimes);
    std::printf("cp of the same data     %8.3f s\nstored zkzip / cp       %8.2f\n", cp, methods[0].zk / cp);
    std::printf("dd bs=4096 of the data  %8.3f s\nstored zkzip / dd 4K    %8.2f\n", dd, methods[0].zk / dd);
    fs::remove_all(work);
    return 0;
}
