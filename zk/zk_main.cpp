// zk: the start batch of the menu.
//   zk [switches...]      runs the menu cycle with these switches for the menu program
//   zk --batch FILE [ARG...]
//                         runs a batch file (such as AUTOEXEC.BAT) with its parameters; its
//                         "ZK" line starts the menu
//   zk --desktop-file     prints a desktop entry (.desktop file) that starts this menu
//   zk --terminal-batch BATCH RESULT DIR
//                         (inside a terminal window that zk opened) runs one launch batch
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "zk/start_batch.h"
#include "zk/terminal_window.h"

#include <unistd.h>

#include <cstring>
#include <iostream>

namespace {

// The program directory for a "ZK" line of a batch: where a start batch is found the DOS way
// (current directory, then PATH); this executable's own directory when none is.
std::string FindStartBatchDirectory() {
    std::string here = DosCurrentHostDirectory();
    for (const std::string& dir : {here}) {
        if (access((dir + "/zk_prog").c_str(), X_OK) == 0) return dir;
    }
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty() && access((dir + "/zk_prog").c_str(), X_OK) == 0 &&
            access((dir + "/zk").c_str(), X_OK) == 0)
            return dir;
        start = end + 1;
    }
    return OwnDirectory();
}

}  // namespace

int main(int argc, char** argv) {
    BatchContext ctx;
    ctx.Interactive = isatty(STDIN_FILENO);
    MenuCycleOptions options;
    options.ProgramDirectory = OwnDirectory();
    if (argc == 2 && std::strcmp(argv[1], "--desktop-file") == 0) {
        std::cout << DesktopEntry(options.ProgramDirectory);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--terminal-batch") == 0) return RunTerminalBatch(argv[2], argv[3], argv[4]);
    options.TerminalWindow = WantTerminalWindow();

    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
        if (argc < 3) {
            std::cerr << "usage: zk --batch FILE [ARG...]" << std::endl;
            return 2;
        }
        BatchOutcome outcome = RunBatchFile(argv[2], ctx, std::vector<std::string>(argv + 3, argv + argc));
        if (outcome == BatchOutcome::Failed) return 1;
        if (outcome == BatchOutcome::Restart) {
            options.ProgramDirectory = FindStartBatchDirectory();
            return RunMenuCycle(options, ctx.RestartArgs, ctx);
        }
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunMenuCycle(options, args, ctx);
}
