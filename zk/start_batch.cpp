#include "zk/start_batch.h"

#include "platform/dos/dos.h"
#include "zk/terminal_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <iostream>

std::string OwnDirectory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string AppBatchHostPath(const MenuCycleOptions& options) {
    std::string zk = DosGetEnv("ZK");
    if (!zk.empty()) {
        std::string dos = zk;
        if (dos.back() != '\\') dos += '\\';
        std::string host;
        if (DosToHostPath(dos + "ZK_APP.BAT", host) == DosOk) return host;
    }
    return options.ProgramDirectory + "/ZK_APP.BAT";
}

namespace {

// Runs the menu program in its own directory and waits for it. Returns its wait status, or -1
// when it could not be started.
int RunMenuProgram(const MenuCycleOptions& options, const std::vector<std::string>& args) {
    std::string program = options.ProgramDirectory + "/" + options.MenuProgram;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(options.ProgramDirectory.c_str()) != 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

int RunMenuCycle(const MenuCycleOptions& options, std::vector<std::string> args, BatchContext& ctx) {
    bool first = true;
    for (;;) {
        std::string batch = AppBatchHostPath(options);
        const std::string report = LaunchReportPath(batch);
        // A batch left from an earlier run must never be run again, nor its report shown.
        std::remove(batch.c_str());
        if (first) std::remove(report.c_str());
        first = false;
        int status = RunMenuProgram(options, args);
        if (status < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) {
            std::cerr << "zk: the menu program could not be started from " << options.ProgramDirectory << std::endl;
            return 1;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "zk: the menu program ended abnormally; nothing was run" << std::endl;
            return 1;
        }
        if (access(batch.c_str(), F_OK) != 0) return 0;  // an early exit wrote no batch
        // The batch starts in the program directory, where the menu program left it.
        std::remove(report.c_str());  // the menu has shown it
        ctx.Errors.clear();
        BatchOutcome outcome = BatchOutcome::Finished;
        const bool window = options.TerminalWindow && BatchRunsAProgram(batch);
        if (!window || !RunBatchInTerminalWindow(batch, options.ProgramDirectory, ctx, outcome)) {
            if (window)
                std::cerr << "zk: no terminal window could be started; the program runs without one" << std::endl;
            PathString dosDir;
            if (HostToDosPath(options.ProgramDirectory, dosDir)) DosChDir(dosDir.View());
            outcome = RunBatchFile(batch, ctx);
        }
        WriteLaunchReport(report, ctx.Errors);
        if (outcome != BatchOutcome::Restart) return 0;
        args = ctx.RestartArgs;
    }
}
