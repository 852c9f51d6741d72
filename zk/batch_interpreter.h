// The batch interpreter of the start batch: runs ZK_APP.BAT, ZKDOS.BAT, ZKEXIT.BAT and
// AUTOEXEC.BAT on the DOS drives of the DOS layer, running host programs for their commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

// How one batch (or one line) ended.
enum class BatchOutcome {
    Finished,  // ran to its end (or to a line that handed over to another batch, which finished)
    Restart,   // reached the start batch's own name: the menu cycle goes on with RestartArgs
    Failed,    // the batch file could not be read
};

// What a run of batches is told before it starts: which name is the restart line, whether a
// person is at a terminal, where the menu lives, how the launch batch treats the batches it names.
struct BatchOptions {
    std::string StartBatchName = "ZK";  // a line whose first word is this is the restart line
    bool Interactive = false;           // standard input is a terminal
    // The host directory of the menu: where ZKDOSBOX.CONF, DOSBox's settings, may be.
    std::string MenuDirectory;
    // The launch batch: a batch named on one of its own lines returns to it when it ends (as
    // CALL would), so that the lines after it (the menu's restart line) still run. Batches it
    // runs hand over as DOS does.
    bool NamedBatchesReturn = false;
};

// How the batches reach the host: each empty one is the real thing; tests put their own.
struct BatchHost {
    // Runs a host command line (already translated) in a host directory; returns its exit status.
    // Empty: the real runner (/bin/sh -c).
    std::function<int(const std::string& hostCommand, const std::string& hostDir)> RunHost;
    // Starts an interactive host shell showing the prompt text; returns when it exits.
    std::function<void(const std::string& promptText, const std::string& hostDir)> RunShell;
    // Where ECHO, PAUSE's message and error lines go (standard output by default).
    std::function<void(const std::string& text)> Print;
    // Asked after Ctrl+C while a batch runs ("Terminate batch job (Y/N)?"): true ends every batch
    // that is running. Empty: the question on the terminal (the end of input answers yes).
    std::function<bool()> AskTerminate;
};

// The state of the batches while they run (a caller may set where they start: the ECHO state, a
// budget of lines; and reads what they leave: the restart line's arguments, ERRORLEVEL, the errors).
struct BatchState {
    std::vector<std::string> RestartArgs;  // the arguments of the restart line
    bool Echo = false;                     // ECHO state: batches of the menu run quietly
    // The exit code of the last program (ERRORLEVEL).
    int ErrorLevel = 0;
    // The parameters of the running batch: %0 is its name as it was named, %1 to %9 the words
    // after it (SHIFT drops the first).
    std::vector<std::string> Parameters;
    // How many more lines the batches may run; when none is left they end as after Ctrl+C and
    // "Y". -1: no limit (DOS has none: a batch that hands over to itself runs until stopped).
    long LineBudget = -1;
    // How deeply CALL nests, the batch a line handed over to (and its parameters), and whether
    // the user chose to end the batches.
    int CallDepth = 0;
    std::string HandOverTo;
    std::vector<std::string> HandOverParameters;
    bool Terminating = false;
    // The error lines printed while the batch ran ("Bad command or file name: ...", a missing
    // batch, a bad drive or directory), in order, so the menu can say what went wrong.
    std::vector<std::string> Errors;
};

// One run of batches: what it was told, how it reaches the host, and where it stands.
struct BatchContext {
    BatchOptions Options;
    BatchHost Host;
    BatchState State;
};

// How deeply CALL (and a batch given to the command processor with /C) may nest.
inline constexpr int MaxCallDepth = 64;

// Runs a batch file given as a DOS path (or a host path when it exists as such). A line naming
// another batch hands over to it: that batch replaces this one, however often that happens.
// The batch gets the parameters: %0 is the path as given, %1... the arguments.
BatchOutcome RunBatchFile(const std::string& path, BatchContext& ctx, const std::vector<std::string>& arguments = {});
// Runs the lines of a batch (with the context's Parameters). Stops early at a restart or a
// hand-over to another batch.
BatchOutcome RunBatchLines(const std::vector<std::string>& lines, BatchContext& ctx);

// Splits a DOS batch text into lines (CR LF or LF; a Ctrl+Z ends the text).
std::vector<std::string> SplitBatchText(const std::string& text);

// Expands %0 to %9 from the batch's parameters (a missing one gives nothing), %NAME% from the
// environment (as DOS values) and %% to %.
std::string ExpandBatchVariables(const std::string& line, const std::vector<std::string>& parameters = {});

// The parameters of a batch named with these words after its name, split as DOS splits them: at
// blanks, tabs, commas, semicolons and equals signs (not inside double quotes, which are kept).
std::vector<std::string> SplitBatchParameters(const std::string& text);

// Translates a DOS prompt text ($P path, $G >, $L <, $N drive, $_ line end, $$ $, $Q =,
// $T time, $D date, $E escape, $B |, $H backspace) for showing it.
std::string ExpandPromptText(const std::string& prompt);
