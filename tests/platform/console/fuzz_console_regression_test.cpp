// Inputs the key decoder's fuzzer once failed on, run again through the fuzzing step itself
// (which traps on a broken rule).
#include "fuzz/console/fuzz_console_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(fuzz_console_regressions, EveryKeptInputPasses) {
    const std::filesystem::path dir = std::filesystem::path(ZK_SOURCE_DIR) / "fuzz" / "console" / "regressions";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        fuzz_console::RunOnce(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no regression inputs in " << dir;
}
