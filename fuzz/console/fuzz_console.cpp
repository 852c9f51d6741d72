// libFuzzer target: terminal bytes through the key decoder and the console's key queue.
#include "fuzz/console/fuzz_console_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_console::RunOnce(data, size);
    return 0;
}
