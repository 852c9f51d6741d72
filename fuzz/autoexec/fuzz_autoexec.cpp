// libFuzzer target: the AUTOEXEC.BAT update over arbitrary existing files and destinations.
#include "fuzz/autoexec/fuzz_autoexec_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_autoexec::RunOnce(data, size);
    return 0;
}
