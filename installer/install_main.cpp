// INSTALL: installs the menu from ZK.ZIP beside this program. Always ends with exit code 0.
#include "installer/install.h"

#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The DOS path of this program's file, "" when it lies on no mapped drive.
PathString ProgramDosPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    PathString path;
    if (n <= 0) return path;
    buffer[n] = '\0';
    if (!HostToDosPath(buffer, path)) path.clear();
    return path;
}

}  // namespace

int main() {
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
