// Direct runs: a command marked with "@" starts as a program of its own beside the menu, which
// stays on the screen (the way to start graphical programs).
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "platform/dos/dos_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Started twice removed, so that the program belongs to no one when the menu ends and no
    // zombie is left for the menu to collect.
    pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            int null = open("/dev/null", O_RDONLY);
            if (null >= 0) { dup2(null, STDIN_FILENO); close(null); }
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl("/bin/sh", "sh", "-c", host.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace ovl
