// INSTALL: installs the menu from ZK.ZIP beside this program. Always ends with exit code 0.
#include "installer/install.h"

#include "platform/common/host_process.h"
#include "platform/common/program_info.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <string>

namespace {

// The DOS path of this program's file, "" when it lies on no mapped drive.
PathString ProgramDosPath() {
    const std::string own = HostProgramPath();
    PathString path;
    if (own.empty() || !HostToDosPath(own, path)) path.clear();
    return path;
}

const char* const Usage =
    "Usage: %s\n"
    "The text-mode installer of Iconara: asks where ZK.ZIP is (by default beside the installer)\n"
    "and where the menu shall live (by default C:\\ZK, which is ~/ZK with the default drives),\n"
    "unpacks the menu there, and can add the lines that start it to C:\\AUTOEXEC.BAT.\n"
    "ZK_DRIVES maps the DOS drives (\"C=/home/me;D=/\").\n"
    "\n"
    "  --help      shows this text\n"
    "  --version   shows the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "install", Usage)) return 0;
    DosInitFromHost();
    int rc = ConsoleOpen();
    if (rc != ConsoleOk) {
        std::printf("%s\n", ConsoleOpenMessage(rc).c_str());
        return 0;
    }
    RunInstall(ProgramDosPath().View());
    ConsoleClose();
    return 0;
}
