// Host programs started from the menu, the batch interpreter and the program cycle: one place
// that forks, sets the child up and execs, and one that finds this program's own file.
//
// A run either waits for the program and returns its result as a shell would report it (its exit
// code, 128 + the signal that ended it, 127 when it could not be started), or is detached: started
// twice removed in a session of its own, so that it outlives the caller and leaves no zombie.
#pragma once

#include <string>
#include <vector>

struct HostRun {
    std::vector<std::string> Argv;  // the program's path and its arguments (never searched along PATH)
    std::string Directory;          // the child's working directory; "" keeps the caller's
    bool StdinFromNull = false;     // the child reads /dev/null instead of the caller's input
    std::string OutputTo;           // a file (made or emptied) for the child's output and errors; "" keeps the caller's
    bool IgnoreInterrupts = false;  // the caller ignores SIGINT and SIGQUIT while it waits
    bool Detached = false;          // not waited for; the result is 0 once the child is forked
    // The child starts with the menu's raise requests (host_instance.h) ignored, until it watches
    // for them itself; every other child starts with them as the host sets them up by default.
    bool RaiseRequestsIgnored = false;
};

// Runs a program as described. The caller's stdout is flushed first, so that what it printed
// comes before the program's output.
int RunHostProcess(const HostRun& run);

// Starts a program as RunHostProcess does, without waiting for it (Detached and IgnoreInterrupts
// do not apply); its process number, or -1 when it could not be started.
int StartHostProcess(const HostRun& run);
// True when the started program has ended (pid becomes -1 and result its result, as
// RunHostProcess gives it); false while it runs.
bool HostProcessEnded(int& pid, int& result);
// Waits for a started program to end; its result as RunHostProcess gives it, pid becomes -1.
int WaitHostProcess(int& pid);
// Ends a started program that still runs and waits for it: SIGTERM, then SIGKILL when it is
// still there 2 seconds later; pid becomes -1.
void StopHostProcess(int& pid);

// The run of a command line by /bin/sh -c.
HostRun HostShellRun(const std::string& command, const std::string& directory);

// The number of processors this process may run on (its affinity, as taskset sets it, not only
// how many the machine has); at least 1.
int HostUsableProcessors();

// The host path of the running program's own file; "" when the host does not tell.
std::string HostProgramPath();

// This process's number.
int HostProcessId();
// True while a process of that number exists (also one this process may not signal).
bool HostProcessExists(int pid);

// While held, the signals that end a program (SIGHUP, SIGINT, SIGQUIT, SIGTERM) wait, and come
// when it is released: for a few steps that must not be cut in two.
void HoldHostTermination(bool hold);
