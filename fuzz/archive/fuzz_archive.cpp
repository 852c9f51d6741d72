// libFuzzer target: whole archives through the reader and raw bytes through every decoder.
#include "fuzz/archive/fuzz_archive_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_archive::RunOnce(data, size);
    return 0;
}
