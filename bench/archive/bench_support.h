// Pieces shared by the archive benchmarks: quoting for the shell, timing a command (wall and
// processor time of its processes), medians, and the realistic mixed data set.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/encode_test_data.h"

namespace bench {

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Processor time (user + system) used so far by the finished children, in seconds.
inline double CpuOfChildren() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs a command; gives its wall time and the processor time of its processes, in seconds;
// false when it failed. On a busy machine the processor time is the steadier one.
inline bool Timed(const std::string& command, double& wall, double& cpu) {
    double cpuBefore = CpuOfChildren();
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = CpuOfChildren() - cpuBefore;
    return rc == 0;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// "taskset -c N " where taskset is there, so that every program measured runs on one core alike.
inline std::string PinTo(int cpu) {
    return std::system("command -v taskset >/dev/null") == 0 ? "taskset -c " + std::to_string(cpu) + " " : "";
}

// The mixed set (deterministic): count files with sizes spread evenly on a log scale from 256
// bytes to 256 KB (about 30 KB on average, so 1624 files make about 48 MB); 45 % text, 40 %
// binary records, 10 % runs, 5 % random bytes. With perFolder > 0 the files go into folders of
// that many (d000/f00000.txt), else all into dir itself. Returns the relative names, one per
// line; total gets the bytes written.
inline std::string MakeMixedSet(const std::filesystem::path& dir, int count, int perFolder, std::uintmax_t& total) {
    EncodeTestRandom rng(1624);
    std::string names;
    total = 0;
    std::filesystem::create_directories(dir);
    for (int n = 0; n < count; ++n) {
        std::uint32_t pick = rng.Below(20);
        EncodeTestKind kind = pick < 9    ? EncodeTestKind::Text
                              : pick < 17 ? EncodeTestKind::Binary
                              : pick < 19 ? EncodeTestKind::Runs
                                          : EncodeTestKind::Random;
        double exponent = 8.0 + 10.0 * (rng.Below(1u << 20) / double(1u << 20));  // 2^8 .. 2^18
        std::size_t size = static_cast<std::size_t>(std::pow(2.0, exponent));
        std::vector<std::uint8_t> data = MakeEncodeTestData(kind, size, static_cast<std::uint32_t>(n));
        const char* ext = kind == EncodeTestKind::Text ? "txt" : kind == EncodeTestKind::Binary ? "dat" : "bin";
        char name[48];
        if (perFolder > 0)
            std::snprintf(name, sizeof name, "d%03d/f%05d.%s", n / perFolder, n, ext);
        else
            std::snprintf(name, sizeof name, "f%05d.%s", n, ext);
        if (perFolder > 0) std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        names += std::string(name) + "\n";
        total += size;
    }
    return names;
}

}  // namespace bench
