#include "zk/start_batch.h"

#include "platform/common/host_process.h"
#include "platform/dos/dos.h"
#include "zk/terminal_window.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

std::string OwnDirectory() {
    std::string path = HostProgramPath();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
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

// Runs the menu program in its own directory and waits for it. Returns its result as a shell
// reports it: 127 when it could not be started.
int RunMenuProgram(const MenuCycleOptions& options, const std::vector<std::string>& args) {
    HostRun run;
    run.Argv.push_back(options.ProgramDirectory + "/" + options.MenuProgram);
    run.Argv.insert(run.Argv.end(), args.begin(), args.end());
    run.Directory = options.ProgramDirectory;
    return RunHostProcess(run);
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
        if (status == 127) {
            std::cerr << "zk: the menu program could not be started from " << options.ProgramDirectory << std::endl;
            return 1;
        }
        if (status != 0) {
            std::cerr << "zk: the menu program ended abnormally; nothing was run" << std::endl;
            return 1;
        }
        if (access(batch.c_str(), F_OK) != 0) return 0;  // an early exit wrote no batch
        // The batch starts in the program directory, where the menu program left it.
        std::remove(report.c_str());  // the menu has shown it
        ctx.Errors.clear();
        ctx.MenuDirectory = options.ProgramDirectory;
        ctx.NamedBatchesReturn = true;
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
