// A scratch folder for a fuzzing process, on tmpfs where possible; it and the one file that the
// target writes there are removed when the process ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

struct FuzzScratchDir {
    std::string Dir;
    std::string HostFile;
    explicit FuzzScratchDir(const char* fileName) {
        char tmpl[] = "/dev/shm/zk-fuzz-XXXXXX";
        char tmpl2[] = "/tmp/zk-fuzz-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (!dir) dir = mkdtemp(tmpl2);
        if (!dir) std::abort();
        Dir = dir;
        HostFile = Dir + "/" + fileName;
    }
    ~FuzzScratchDir() {
        std::remove(HostFile.c_str());
        std::remove(Dir.c_str());
    }
};
