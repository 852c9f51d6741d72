// Direct runs: a command marked with "@" starts as a program of its own beside the menu, which
// stays on the screen (the way to start graphical programs).
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "platform/common/host_process.h"
#include "platform/dos/dos_command.h"

namespace ovl {

bool DirectRunCommand(std::string_view command, std::string& hostCommand, std::string& hostDir) {
    std::string text;
    for (char c : command)
        if (c != '@') text += c;
    std::string error;
    if (!TranslateDosCommand(text, hostCommand, error)) return false;
    hostDir = DosCurrentHostDirectory();
    return true;
}

void RunDirect(std::string_view title, std::string_view command) {
    std::string host, dir;
    if (!DirectRunCommand(command, host, dir)) {
        ShowMessage("Program not found: " + std::string(title));
        EndDialog();
        return;
    }
    // Detached, so that the program belongs to no one when the menu ends and no zombie is left
    // for the menu to collect.
    HostRun run = HostShellRun(host, dir);
    run.StdinFromNull = true;
    run.Detached = true;
    RunHostProcess(run);
}

}  // namespace ovl
