// Launches without a terminal: when the start batch was started from a desktop (no terminal to
// show a text program, its output or PAUSE), the launch batch runs in a terminal window of the
// desktop instead, and the start batch waits for it to end before the menu comes back.
#pragma once

#include "zk/batch_interpreter.h"

#include <string>
#include <vector>

// A terminal window is wanted: no terminal (HostHasTerminal), and a graphical display (DISPLAY or
// WAYLAND_DISPLAY).
bool WantTerminalWindow();

// One way to start a terminal window: the program and the arguments that come before the
// command it is to run ("-e", "--", ...).
struct TerminalCommand {
    std::string Program;  // as found on PATH (a full path)
    std::vector<std::string> Prefix;
};
// The terminals to try, in order: $TERMINAL, then the desktop's own x-terminal-emulator, then a
// short list of well-known ones; only those found on PATH.
std::vector<TerminalCommand> TerminalCandidates();

// Runs the batch (a host path) in a terminal window, with the menu's program directory as the
// current directory; ctx receives the restart arguments and the error lines. False when no
// terminal window could be started (nothing was run).
bool RunBatchInTerminalWindow(const std::string& batch, const std::string& programDirectory, BatchContext& ctx,
                              BatchOutcome& outcome);

// Whether a batch (a host path) runs anything that could show output: false for the batch that
// only leaves the menu ("CD \\"), and for lines that only change drives, directories, settings.
bool BatchRunsAProgram(const std::string& batch);

// The title of the terminal window for a launch batch: its first line "@REM title" (the item's
// title, which the menu writes there), as UTF-8 without control characters; "" when there is none.
std::string TerminalTitleOf(const std::string& batch);

// The part inside the terminal window ("zk --terminal-batch BATCH RESULT"): runs the batch and
// writes how it ended to the result file. Returns the exit status for the window.
int RunTerminalBatch(const std::string& batch, const std::string& resultFile, const std::string& programDirectory);

// A desktop entry (freedesktop.org .desktop file) that starts the menu with the start batch in
// the given directory, with no terminal (so launches open their own terminal window).
std::string DesktopEntry(const std::string& programDirectory);
// The same for an installed menu, started by its start command (a full path); the icon is the
// installed theme icon "iconara".
std::string InstalledDesktopEntry(const std::string& startCommand);

// The launch report: the error lines of the last launch batch, in a file beside it
// (ZK_APP.ERR), which the menu shows in a message box when it comes back and then removes.
std::string LaunchReportPath(const std::string& batch);
void WriteLaunchReport(const std::string& path, const std::vector<std::string>& errors);
