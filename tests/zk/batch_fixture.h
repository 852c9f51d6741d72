// The batch tests' scratch drives: C: and F: in a folder of the test's own, a recorder for the
// host commands and shells a batch starts, and the lines it prints.
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "zk/batch_interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both recorders store this type. For a shell, Command holds the prompt text instead of a command
// line.
struct HostCall {
    std::string Command, Dir;
};

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // tests of one run apart.
        root = fs::temp_directory_path() / ("zk_batch_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "c" / "zk");
        fs::create_directories(root / "c" / "games");
        fs::create_directories(root / "f");
        DosMapDrives("C=" + (root / "c").string() + ";F=" + (root / "f").string());
        // A batch can change the process environment, which outlives the test, so TearDown puts
        // PATH and HOME back. One that was unset comes back as an empty string.
        savedPath = getenv("PATH") ? getenv("PATH") : "";
        unsetenv("COMSPEC");
        unsetenv("ZK");
        unsetenv("PROMPT");
        savedHome = getenv("HOME") ? getenv("HOME") : "";
        SetHostDirectory("");
        // The lambdas capture the fixture and not the context, so a copy of ctx still records into
        // these vectors.
        ctx.Host.RunHost = [this](const std::string& cmd, const std::string& dir) {
            calls.push_back({cmd, dir});
            return 0;
        };
        ctx.Host.RunShell = [this](const std::string& prompt, const std::string& dir) {
            shells.push_back({prompt, dir});
        };
        ctx.Host.Print = [this](const std::string& text) { printed.push_back(text); };
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        setenv("HOME", savedHome.c_str(), 1);
        SetHostDirectory("");
        fs::remove_all(root);
    }
    void MakeExecutable(const fs::path& p, const std::string& body = "#!/bin/sh\nexit 0\n") {
        // The temporary stream closes at the end of this statement, so the script is complete
        // before anything can run it.
        std::ofstream(p) << body;
        fs::permissions(p, fs::perms::owner_all);
    }
    static void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    fs::path root;
    std::string savedPath, savedHome;
    BatchContext ctx;
    std::vector<HostCall> calls;
    std::vector<HostCall> shells;
    std::vector<std::string> printed;
};

// This only adds the quotes. A path with an apostrophe needs its expected text written out, as the
// alias test does.
inline std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace
