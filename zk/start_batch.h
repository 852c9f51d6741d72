// The start batch: runs the menu program, then the ZK_APP.BAT it wrote, again and again while
// that batch ends with the restart line.
#pragma once

#include "zk/batch_interpreter.h"

#include <string>
#include <vector>

struct MenuCycleOptions {
    std::string ProgramDirectory;  // host directory holding zk_prog, ZK_PROG.OVR and the data
    std::string MenuProgram = "zk_prog";
    // Run each launch batch in a terminal window of the desktop (zk has no terminal of its own).
    bool TerminalWindow = false;
};

// The host path of ZK_APP.BAT: in the directory named by ZK (a DOS path), else in the program
// directory.
std::string AppBatchHostPath(const MenuCycleOptions& options);

// Runs the cycle with the given arguments for the menu program. Returns the exit status of the
// start batch: 0, or 1 when the menu program could not be started or died (then no batch runs).
// Only one cycle runs per menu directory (where ZK.INF and ZK_APP.BAT go): it holds the lock
// file ZK.LCK there while it runs. A second start asks the running one to bring its window to the
// front, says so, and returns 0 without running anything.
int RunMenuCycle(const MenuCycleOptions& options, std::vector<std::string> args, BatchContext& ctx);
// The cycle itself, once the menu directory is this process's.
int RunClaimedMenuCycle(const MenuCycleOptions& options, std::vector<std::string> args, BatchContext& ctx);
// The lock file of the menu directory.
std::string MenuLockPath(const MenuCycleOptions& options);

// The directory of the running executable.
std::string OwnDirectory();
