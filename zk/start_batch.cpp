#include "zk/start_batch.h"

#include "platform/common/host_files.h"
#include "platform/common/host_instance.h"
#include "platform/common/host_process.h"
#include "platform/dos/dos.h"
#include "zk/terminal_window.h"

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
        // A relative menu directory counts from the program directory, as the menu program
        // counts it, wherever the start batch was started.
        PathString program;
        const bool absolute = dos.size() >= 3 && dos[1] == ':' && dos[2] == '\\';
        const bool driveOnly = dos.size() >= 2 && dos[1] == ':' && !absolute;
        if (!absolute && !driveOnly && HostToDosPath(options.ProgramDirectory, program) && program.size() >= 3) {
            if (dos[0] == '\\')
                dos = std::string(program.View().substr(0, 2)) + dos;
            else
                dos = program.Str() + (program.View().back() == '\\' ? "" : "\\") + dos;
        }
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
    // It watches for raise requests once it runs; until then they must not end it.
    run.RaiseRequestsIgnored = true;
    int pid = StartHostProcess(run);
    if (pid < 0) return 127;
    SetRaiseTarget(pid);
    const int result = WaitHostProcess(pid);
    SetRaiseTarget(0);
    return result;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string MenuLockPath(const MenuCycleOptions& options) { return DirectoryOf(AppBatchHostPath(options)) + "/ZK.LCK"; }

namespace {

// The one menu cycle of a menu directory: true when this process may run it. A second start asks
// the running menu to come to the front instead and says so.
bool ClaimMenuDirectory(const MenuCycleOptions& options, MenuLock& lock) {
    const std::string path = MenuLockPath(options);
    int holder = 0;
    switch (ClaimMenuLock(path, lock, holder)) {
        case MenuClaim::Claimed: PassOnRaiseRequests(); return true;
        case MenuClaim::Failed:
            // A menu directory where not even the lock can be written: the menu itself says what it
            // cannot write; nothing else could be running there and writing.
            return true;
        case MenuClaim::Running: break;
    }
    const std::string dir = DirectoryOf(path);
    if (SendRaiseRequest(holder))
        std::cerr << "zk: the menu of " << dir << " is already running; it has been asked to come to the front"
                  << std::endl;
    else
        std::cerr << "zk: the menu of " << dir << " is already running" << std::endl;
    return false;
}

}  // namespace

int RunMenuCycle(const MenuCycleOptions& options, std::vector<std::string> args, BatchContext& ctx) {
    MenuLock lock;
    if (!ClaimMenuDirectory(options, lock)) return 0;
    const int result = RunClaimedMenuCycle(options, std::move(args), ctx);
    ReleaseMenuLock(lock);
    return result;
}

int RunClaimedMenuCycle(const MenuCycleOptions& options, std::vector<std::string> args, BatchContext& ctx) {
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
        HostEntryKind kind;
        if (!HostPathKind(batch, kind)) return 0;  // an early exit wrote no batch
        // The batch starts in the program directory, where the menu program left it.
        std::remove(report.c_str());  // the menu has shown it
        ctx.State.Errors.clear();
        ctx.Options.MenuDirectory = options.ProgramDirectory;
        ctx.Options.NamedBatchesReturn = true;
        BatchOutcome outcome = BatchOutcome::Finished;
        const bool window = options.TerminalWindow && BatchRunsAProgram(batch);
        if (!window || !RunBatchInTerminalWindow(batch, options.ProgramDirectory, ctx, outcome)) {
            if (window)
                std::cerr << "zk: no terminal window could be started; the program runs without one" << std::endl;
            PathString dosDir;
            if (HostToDosPath(options.ProgramDirectory, dosDir)) DosChDir(dosDir.View());
            outcome = RunBatchFile(batch, ctx);
        }
        WriteLaunchReport(report, ctx.State.Errors);
        if (outcome != BatchOutcome::Restart) return 0;
        args = ctx.State.RestartArgs;
    }
}
