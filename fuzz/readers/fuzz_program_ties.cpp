// libFuzzer target: the file beside the menu file that ties built items to their desktop entries
// (MENU.XDG) is read; what reads is written back and read again, and must come back the same.
#include "fuzz/readers/fuzz_env.h"
#include "overlay_services/program_updates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    fuzz_env::WriteHost("MENU.XDG", data, size);
    ovl::ProgramTies ties;
    if (!ovl::ReadProgramTies("C:\\MENU.TXT", ties)) return 0;
    if (ovl::WriteProgramTies("C:\\MENU.TXT", ties) != 0) fuzz_env::Fail("the ties could not be written");
    ovl::ProgramTies again;
    if (!ovl::ReadProgramTies("C:\\MENU.TXT", again)) fuzz_env::Fail("the ties the menu wrote do not read back");
    if (again.Signature != ties.Signature || again.Items != ties.Items || again.Known != ties.Known)
        fuzz_env::Fail("the ties change when written and read again");
    return 0;
}
