#include "zk/terminal_window.h"

#include "platform/common/cp437.h"
#include "platform/common/desktop_text.h"
#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/common/host_terminal.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "zk/start_batch.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

std::string UpperWord(std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// A program name as the shell would find it: a path with a slash as it is, else along PATH.
std::string FindOnPath(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return HostFileIsExecutable(name) ? name : "";
    for (const std::string& dir : HostPathDirectories()) {
        const std::string full = dir + "/" + name;
        if (HostFileIsExecutable(full)) return full;
    }
    return "";
}

// How each known terminal is told which command to run; anything else takes "-e".
struct KnownTerminal {
    const char* Name;
    std::vector<std::string> Prefix;
};
const std::vector<KnownTerminal>& KnownTerminals() {
    static const std::vector<KnownTerminal> known = {
        {"xterm", {"-e"}},
        {"gnome-terminal", {"--wait", "--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"lxterminal", {"-e"}},
        {"kitty", {}},
        {"alacritty", {"-e"}},
        {"foot", {}},
        {"terminator", {"-x"}},
        {"urxvt", {"-e"}},
        {"st", {"-e"}},
    };
    return known;
}

std::vector<std::string> PrefixFor(const std::string& program) {
    const std::size_t slash = program.rfind('/');
    const std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
    for (const KnownTerminal& k : KnownTerminals())
        if (base == k.Name) return k.Prefix;
    return {"-e"};
}

// A result file or a batch of the scratch folder; one that cannot be read (or is past any size
// either has) reads as empty.
std::string ReadText(const std::string& path) {
    std::string text;
    ReadWholeHostFile(path, text, 4 << 20);
    return text;
}

std::string SelfPath() {
    const std::string own = HostProgramPath();
    return own.empty() ? OwnDirectory() + "/zk" : own;
}

int StartTerminal(const TerminalCommand& terminal, const std::vector<std::string>& command) {
    HostRun run;
    run.Argv = {terminal.Program};
    run.Argv.insert(run.Argv.end(), terminal.Prefix.begin(), terminal.Prefix.end());
    run.Argv.insert(run.Argv.end(), command.begin(), command.end());
    run.StdinFromNull = true;
    return StartHostProcess(run);
}

// What the part in the window wrote: "running PID" while it runs, then "done" and the outcome.
struct Result {
    bool Started = false, Done = false;
    int Pid = 0;
    BatchOutcome Outcome = BatchOutcome::Finished;
    std::vector<std::string> Args, Errors;
};

Result ReadResult(const std::string& path) {
    Result r;
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (word == "running") {
            r.Started = true;
            r.Pid = static_cast<int>(std::atol(rest.c_str()));
        } else if (word == "done") {
            r.Started = r.Done = true;
        } else if (word == "outcome") {
            r.Outcome = rest == "restart"  ? BatchOutcome::Restart
                        : rest == "failed" ? BatchOutcome::Failed
                                           : BatchOutcome::Finished;
        } else if (word == "arg") {
            r.Args.push_back(rest);
        } else if (word == "error") {
            r.Errors.push_back(rest);
        }
    }
    return r;
}

// The arguments of the batch's restart line (its first word the start batch's name), if it has one.
bool RestartLineOf(const std::string& batch, const std::string& startBatch, std::vector<std::string>& args) {
    auto upper = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    for (const std::string& line : SplitBatchText(ReadText(batch))) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (!word.empty() && word[0] == '@') word.erase(0, 1);
        if (upper(word) != upper(startBatch) && upper(word) != upper(startBatch + ".BAT")) continue;
        args.clear();
        for (std::string w; words >> w;) args.push_back(w);
        return true;
    }
    return false;
}

}  // namespace

bool WantTerminalWindow() { return !HostHasTerminal() && (Env("DISPLAY") || Env("WAYLAND_DISPLAY")); }

std::vector<TerminalCommand> TerminalCandidates() {
    std::vector<TerminalCommand> found;
    auto add = [&](const std::string& name, const std::vector<std::string>& prefix) {
        const std::string program = FindOnPath(name);
        if (program.empty()) return;
        for (const TerminalCommand& t : found)
            if (t.Program == program) return;
        found.push_back(TerminalCommand{program, prefix});
    };
    if (const char* own = Env("TERMINAL")) add(own, PrefixFor(own));
    add("x-terminal-emulator", {"-e"});
    for (const KnownTerminal& k : KnownTerminals()) add(k.Name, k.Prefix);
    return found;
}

bool RunBatchInTerminalWindow(const std::string& batch, const std::string& programDirectory, BatchContext& ctx,
                              BatchOutcome& outcome) {
    using Clock = std::chrono::steady_clock;
    constexpr auto StartLimit = std::chrono::seconds(15);  // a terminal that shows nothing by then failed
    // The result comes back through a folder of our own, which no one else can have prepared.
    const std::string folder = MakeHostScratchFolder("zk-launch-");
    if (folder.empty()) return false;
    const std::string result = folder + "/result";
    struct RemoveFolder {
        const std::string& Path;
        ~RemoveFolder() { RemoveHostTree(Path); }
    } removeFolder{folder};
    const std::vector<std::string> command{SelfPath(), "--terminal-batch", batch, result, programDirectory};
    for (const TerminalCommand& terminal : TerminalCandidates()) {
        std::remove(result.c_str());
        int child = StartTerminal(terminal, command);
        if (child < 0) continue;
        int status = 0;  // the terminal program's result once it has ended
        const auto started = Clock::now();
        Result r;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            HostProcessEnded(child, status);
            r = ReadResult(result);
            if (r.Done) break;
            if (r.Started && !HostProcessExists(r.Pid)) break;  // the window was closed under it
            if (!r.Started) {
                const bool failed = child < 0 && status != 0;
                if (failed || Clock::now() - started > StartLimit) break;
            }
        }
        // A terminal whose command has ended closes by itself; give it a moment to be reaped.
        for (int i = 0; i < 40 && child > 0; ++i) {
            HostProcessEnded(child, status);
            if (child > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::remove(result.c_str());
        if (!r.Started) {
            StopHostProcess(child);
            continue;  // this terminal did not run the batch: the next one
        }
        if (!r.Done) {
            // The window was closed while the program ran: the menu still comes back when the
            // batch was to bring it back.
            r.Outcome = RestartLineOf(batch, ctx.Options.StartBatchName, r.Args) ? BatchOutcome::Restart
                                                                                 : BatchOutcome::Finished;
        }
        outcome = r.Outcome;
        if (outcome == BatchOutcome::Restart) ctx.State.RestartArgs = r.Args;
        ctx.State.Errors.insert(ctx.State.Errors.end(), r.Errors.begin(), r.Errors.end());
        return true;
    }
    return false;
}

std::string TerminalTitleOf(const std::string& batch) {
    const std::vector<std::string> lines = SplitBatchText(ReadText(batch));
    if (lines.empty() || lines[0].size() <= 5 || UpperWord(lines[0].substr(0, 5)) != "@REM ") return "";
    std::string shown;
    for (unsigned char c : lines[0].substr(5))
        if (c >= 32 && c != 127) shown += static_cast<char>(c);  // nothing that could end the title's sequence
    return Cp437ToUtf8Text(shown);
}

int RunTerminalBatch(const std::string& batch, const std::string& resultFile, const std::string& programDirectory) {
    WriteWholeHostFile(resultFile, "running " + std::to_string(HostProcessId()) + "\n");
    // The window is titled with the item's title (the terminal's own title sequence).
    const std::string title = TerminalTitleOf(batch);
    if (!title.empty() && HostOutputIsTerminal()) std::cout << "\033]0;" << title << "\007" << std::flush;
    BatchContext ctx;
    ctx.Options.Interactive = HostInputIsTerminal();
    ctx.Options.MenuDirectory = programDirectory;
    ctx.Options.NamedBatchesReturn = true;
    PathString dosDir;
    if (HostToDosPath(programDirectory, dosDir)) DosChDir(dosDir.View());
    const BatchOutcome outcome = RunBatchFile(batch, ctx);
    std::string text = "done\noutcome ";
    text += outcome == BatchOutcome::Restart ? "restart" : outcome == BatchOutcome::Failed ? "failed" : "finished";
    text += "\n";
    for (const std::string& a : ctx.State.RestartArgs) text += "arg " + a + "\n";
    for (const std::string& e : ctx.State.Errors) text += "error " + e + "\n";
    return WriteWholeHostFile(resultFile, text) ? 0 : 1;
}

namespace {

// The command processor named as a command word: COMMAND, COMMAND.COM or COMSPEC, with any path.
bool IsShellWord(const std::string& word) {
    std::string name =
        UpperWord(word.substr(word.find_last_of("\\:") == std::string::npos ? 0 : word.find_last_of("\\:") + 1));
    const std::string comspec = UpperWord(DosGetEnv("COMSPEC"));
    const std::string comspecName =
        comspec.substr(comspec.find_last_of("\\:") == std::string::npos ? 0 : comspec.find_last_of("\\:") + 1);
    return name == "COMMAND" || name == "COMMAND.COM" ||
           (!comspecName.empty() && (name == comspecName || name + ".COM" == comspecName));
}

// Whether a command word names a DOS program, which shows itself in DOSBox's window: looked for in
// the directory the batch changed to (`dir`, a DOS path), then as the batch would find it.
bool NamesADosProgram(const std::string& word, const std::string& dir) {
    if (!dir.empty() && !LooksLikeDosPath(word) && !IsHostPath(word)) {
        const DosCommandTarget here = ResolveDosCommand(dir + (dir.back() == '\\' ? "" : "\\") + word);
        if (here.Kind != DosCommandKind::None) return here.Kind == DosCommandKind::DosProgram;
    }
    return ResolveDosCommand(word).Kind == DosCommandKind::DosProgram;
}

}  // namespace

bool BatchRunsAProgram(const std::string& batch) {
    char drive = DosGetDrive();
    std::string dir;  // the DOS directory the batch changed to, "" when it changed to none
    for (const std::string& raw : SplitBatchText(ReadText(batch))) {
        std::string line = raw;
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '@')) line.erase(0, 1);
        std::istringstream words(line);
        std::string word, rest;
        words >> word;
        std::getline(words, rest);
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
        word = UpperWord(word);
        if (word.empty() || word[0] == ':') continue;
        if (word.size() == 2 && word[1] == ':') {  // a drive change
            drive = word[0];
            dir.clear();
            continue;
        }
        if (word == "CD" || word == "CHDIR") {
            if (rest.size() >= 2 && rest[1] == ':')
                dir = rest;
            else if (!rest.empty() && rest[0] == '\\')
                dir = std::string(1, drive) + ":" + rest;
            else
                dir.clear();
            continue;
        }
        static const char* const quiet[] = {"CD", "CHDIR", "REM", "SET", "PATH", "PROMPT", "ZK"};
        bool isQuiet = false;
        for (const char* q : quiet) isQuiet = isQuiet || word == q || word.rfind(std::string(q) + "\\", 0) == 0;
        if (isQuiet) continue;
        // COMMAND /C X: what matters is X.
        if (IsShellWord(word) && UpperWord(rest).rfind("/C", 0) == 0) {
            std::istringstream inner(rest.substr(2));
            inner >> word;
        }
        // A DOS program shows itself in DOSBox's own window: no terminal window for it.
        if (NamesADosProgram(word, dir)) continue;
        return true;
    }
    return false;
}

std::string DesktopEntry(const std::string& programDirectory) { return FolderMenuDesktopEntry(programDirectory); }

std::string InstalledDesktopEntry(const std::string& startCommand) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Iconara\n"
           "GenericName=Program launcher\n"
           "Comment=Start programs from pages of icons\n"
           "Exec=" +
           DesktopEntryValue(DesktopExecArgument(startCommand)) +
           "\n"
           "Icon=iconara\n"
           "Terminal=false\n"
           "Categories=Utility;\n"
           "StartupWMClass=iconara\n";
}

std::string LaunchReportPath(const std::string& batch) {
    const std::size_t slash = batch.rfind('/');
    return (slash == std::string::npos ? std::string() : batch.substr(0, slash + 1)) + "ZK_APP.ERR";
}

void WriteLaunchReport(const std::string& path, const std::vector<std::string>& errors) {
    if (errors.empty()) return;
    std::string text;
    for (const std::string& e : errors) text += e + "\r\n";
    WriteWholeHostFile(path, text);
}
