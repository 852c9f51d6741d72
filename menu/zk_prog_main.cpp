// ZK_PROG: the menu program. Every run ends with exit code 0; what happens next is decided by the
// ZK_APP.BAT it wrote, which the start batch runs.
#include "menu/startup.h"
#include "platform/common/host_instance.h"
#include "platform/common/program_info.h"
#include "platform/display/display.h"

namespace {

const char* const Usage =
    "Usage: %s [SWITCH...]\n"
    "The menu program of Iconara. It is started by the start batch (zk, installed as iconara),\n"
    "which runs the ZK_APP.BAT it writes and starts it again; started alone, it launches nothing.\n"
    "\n"
    "Switches, one word each, in any order and case:\n"
    "  /Uname   user graphics driver (/UZKSVGA: 800x600, 1024x768, 1280x1024)\n"
    "  /Gd.m    graphics driver and mode (/G9.2)\n"
    "  /In      icon cache entries (/I10)\n"
    "  /X       return after a launch (the start batch adds it)\n"
    "  /P       start on page 1\n"
    "  /Mfile   menu file\n"
    "  /Cfile   play a macro file\n"
    "  /E       overlay in expanded memory\n"
    "  /H       greeting\n"
    "  /N       left out of the restart line\n"
    "  --help, --version\n";

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "zk_prog", Usage)) return 0;
    WatchRaiseRequests(DisplayRequestRaise);
    return RunMenuProgram(argc, argv);
}
