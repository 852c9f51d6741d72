// zk: the start batch of the menu (installed on PATH as "iconara").
//   zk [switches...]      runs the menu cycle with these switches for the menu program
//   zk --batch FILE [ARG...]
//                         runs a batch file (such as AUTOEXEC.BAT) with its parameters; its
//                         "ZK" line starts the menu
//   zk --desktop-file     prints a desktop entry (.desktop file) that starts this menu
//   zk --terminal-batch BATCH RESULT DIR
//                         (inside a terminal window that zk opened) runs one launch batch
#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/common/host_terminal.h"
#include "platform/common/program_info.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "zk/menu_home.h"
#include "zk/start_batch.h"
#include "zk/terminal_window.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

const char* const Usage =
    "Usage: %s [SWITCH...]\n"
    "       %s --batch FILE\n"
    "       %s --desktop-file\n"
    "Starts Iconara, the program-launcher menu, and runs each program chosen in it; the menu\n"
    "comes back when the program has ended.\n"
    "\n"
    "  SWITCH...        the menu's own switches, one word each, in DOS form:\n"
    "                   /P start on page 1, /H greeting, /Mfile menu file, /Cfile play a macro,\n"
    "                   /Gd.m graphics driver and mode, /Uname user driver, /In icon cache\n"
    "  --batch FILE     runs a DOS batch file (such as AUTOEXEC.BAT); a ZK line in it starts the menu\n"
    "  --desktop-file   prints a desktop entry that starts this menu\n"
    "  --help           shows this text\n"
    "  --version        shows the version\n"
    "\n"
    "An installed menu keeps each user's menu in $XDG_DATA_HOME/iconara (~/.local/share/iconara),\n"
    "made from the demo menu on the first start. ZK names another menu directory (a DOS path) for\n"
    "ZK.INF and ZK_APP.BAT; ZK_DRIVES maps the DOS drives (\"C=/home/me;D=/\"); ZK_VIDEO=headless\n"
    "runs without a window. Only one menu runs per menu directory: a second start brings the\n"
    "running one to the front.\n";

// The program directory for a "ZK" line of a batch: where a start batch is found the DOS way
// (current directory, then PATH); the menu of this start batch when none is.
std::string FindStartBatchDirectory(const std::string& ownMenu) {
    std::string here = DosCurrentHostDirectory();
    for (const std::string& dir : {here}) {
        if (HostFileIsExecutable(dir + "/zk_prog")) return dir;
    }
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty() && HostFileIsExecutable(dir + "/zk_prog") && HostFileIsExecutable(dir + "/zk"))
            return dir;
        start = end + 1;
    }
    return ownMenu;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "zk", Usage)) return 0;
    BatchContext ctx;
    ctx.Options.Interactive = HostInputIsTerminal();
    MenuCycleOptions options;
    options.ProgramDirectory = OwnDirectory();
    InstalledLayout layout;
    const bool installed = FindInstalledLayout(options.ProgramDirectory, layout);
    if (argc == 2 && std::strcmp(argv[1], "--desktop-file") == 0) {
        if (installed) {
            const std::string own = HostProgramPath();
            std::cout << InstalledDesktopEntry(own.empty() ? "iconara" : own);
        } else {
            std::cout << DesktopEntry(options.ProgramDirectory);
        }
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--terminal-batch") == 0) return RunTerminalBatch(argv[2], argv[3], argv[4]);
    if (installed) {
        // The menu program runs in the user's own menu directory, never under the prefix.
        std::string error;
        options.ProgramDirectory = UserMenuDirectory();
        if (!PrepareUserMenu(layout, options.ProgramDirectory, error)) {
            std::cerr << ProgramBaseName(argc, argv, "zk") << ": " << error << std::endl;
            return 1;
        }
    }
    options.TerminalWindow = WantTerminalWindow();

    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
        if (argc < 3) {
            std::cerr << "usage: zk --batch FILE [ARG...]" << std::endl;
            return 2;
        }
        BatchOutcome outcome = RunBatchFile(argv[2], ctx, std::vector<std::string>(argv + 3, argv + argc));
        if (outcome == BatchOutcome::Failed) return 1;
        if (outcome == BatchOutcome::Restart) {
            options.ProgramDirectory = FindStartBatchDirectory(options.ProgramDirectory);
            return RunMenuCycle(options, ctx.State.RestartArgs, ctx);
        }
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunMenuCycle(options, args, ctx);
}
