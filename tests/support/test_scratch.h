// Scratch folders of a test run. The shared test main (test_main.cpp) gives every test process a
// folder of its own and points HOME, the XDG folders and TMPDIR into it; tests make their
// temporary folders under TMPDIR with MakeTempDir, so nothing a test writes lands elsewhere.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace zk_test {

// The folder for temporary files: TMPDIR, else /tmp.
inline std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A new, empty folder under TempRoot whose name starts with the prefix; an empty text when it
// cannot be made.
inline std::string MakeTempDir(const std::string& prefix) {
    std::string pattern = TempRoot() + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return "";
    return pattern;
}

// Where a test writes a screenshot for people to look at: the folder named by ZK_TEST_SHOTS
// (for example ZK_TEST_SHOTS=$PWD/build/shots make test), else the test's own TMPDIR, which goes
// with the test.
inline std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZK_TEST_SHOTS");
    return std::string(dir && *dir ? dir : TempRoot()) + "/" + name + ".png";
}

// Under CI=true a skipped test fails (see test_main.cpp): there every tool, fixture and built
// file a test needs is meant to be present. A test that the machine itself rules out (running as
// root, where no file can be made unreadable) calls SkipForGood() before GTEST_SKIP, and stays
// skipped.
inline bool& SkippedForGood() {
    static bool skipped = false;
    return skipped;
}
inline void SkipForGood() { SkippedForGood() = true; }

}  // namespace zk_test
