#include "zk/batch_interpreter.h"

#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/common/host_signals.h"
#include "platform/common/host_terminal.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "zk/dosbox_launch.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) { return UpperText(a) == UpperText(b); }

// A batch file named by a command word: WORD.BAT (or WORD when it ends in .BAT) in the current
// directory, then along PATH. Returns its host path or "".
std::string ResolveBatch(const std::string& word) {
    std::string name = word;
    if (UpperText(name).size() < 4 || UpperText(name).substr(UpperText(name).size() - 4) != ".BAT") name += ".BAT";
    return ResolveHostFile(name, HostIsRegularFile);
}

std::string ComspecBase() {
    std::string comspec = DosGetEnv("COMSPEC");
    std::size_t dot = comspec.find('.');
    return dot == std::string::npos ? comspec : comspec.substr(0, dot);
}

bool IsComspecWord(const std::string& word) {
    std::string comspec = DosGetEnv("COMSPEC");
    return EqualNoCase(word, ComspecBase()) || EqualNoCase(word, comspec) || EqualNoCase(word, "COMMAND") ||
           EqualNoCase(word, "COMMAND.COM");
}

void Print(BatchContext& ctx, const std::string& text) {
    if (ctx.Host.Print)
        ctx.Host.Print(text);
    else { std::cout << text << std::endl; }
}

void PrintError(BatchContext& ctx, const std::string& text) {
    ctx.State.Errors.push_back(text);
    Print(ctx, text);
}

// While the outermost batch runs, Ctrl+C is noted instead of ending the start batch; the
// interpreter asks about it between lines, and a PAUSE sees it while it waits.
class InterruptScope {
public:
    explicit InterruptScope(BatchContext& ctx) : ctx_(ctx), outermost_(ctx.State.CallDepth == 0 && active_ == 0) {
        ++active_;
        if (!outermost_) return;
        SetHostInterruptNoted(false);
        note_ = std::make_unique<HostInterruptNote>();
    }
    ~InterruptScope() {
        --active_;
        if (!outermost_) return;
        note_.reset();
        SetHostInterruptNoted(false);
        ctx_.State.Terminating = false;
        ctx_.State.HandOverTo.clear();
        ctx_.State.HandOverParameters.clear();
    }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    BatchContext& ctx_;
    bool outermost_;
    std::unique_ptr<HostInterruptNote> note_;
    static inline int active_ = 0;
};

int DefaultRunHost(const std::string& command, const std::string& dir) {
    std::cout.flush();
    HostRun run = HostShellRun(command, dir);
    run.IgnoreInterrupts = true;
    int status = RunHostProcess(run);
    // The program got the Ctrl+C (we ignored it while waiting): the batch asks about it next.
    if (HostResultIsInterrupt(status)) SetHostInterruptNoted(true);
    return status;
}

void DefaultRunShell(const std::string& promptText, const std::string& dir) {
    std::string shown = ExpandPromptText(promptText);
    // The prompt's last line is what the shell shows before each command.
    std::size_t nl = shown.rfind('\n');
    std::string firstLines = nl == std::string::npos ? "" : shown.substr(0, nl);
    if (!firstLines.empty()) std::cout << firstLines << std::endl;
    std::string ps1 = nl == std::string::npos ? shown : shown.substr(nl + 1);
    if (ps1.empty()) ps1 = "$ ";
    std::string command;
    if (HostFileIsExecutable("/bin/bash")) {
        setenv("PS1", (ps1 + " ").c_str(), 1);
        command = "exec /bin/bash --norc --noprofile -i";
    } else {
        setenv("PS1", (ps1 + " ").c_str(), 1);
        command = "exec /bin/sh -i";
    }
    DefaultRunHost(command, dir);
}

// Reads one key from the terminal, without echo or waiting for Enter. False at the end of
// input or when Ctrl+C came while it waited.
bool ReadTerminalKey(char& c) {
    HostTerminalScope keys(HostTerminalMode::Keys);
    while (!HostInterruptNoted()) {
        const HostInputWait ready = WaitForHostInput(200);
        if (ready == HostInputWait::Failed) break;
        if (ready == HostInputWait::Ready) return ReadHostInputByte(c);
    }
    return false;
}

void Pause(BatchContext&) {
    std::cout << "Press any key to continue . . ." << std::flush;
    if (HostInputIsTerminal()) {
        char c;
        ReadTerminalKey(c);
    } else {
        // Without a terminal a waiting line of input answers the pause; the end of input goes on.
        char c;
        while (ReadHostInputByte(c) && c != '\n') {}
    }
    std::cout << std::endl;
}

bool AskTerminateOnTerminal() {
    // The terminal throws away pending output right after it sends the interrupt; a moment's
    // wait keeps the question from going with it.
    if (HostOutputIsTerminal()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::cout << "Terminate batch job (Y/N)? " << std::flush;
    const bool terminal = HostInputIsTerminal();
    for (;;) {
        char c = 0;
        bool got;
        if (terminal) {
            got = ReadTerminalKey(c);
            if (!got && HostInterruptNoted()) {
                SetHostInterruptNoted(false);
                continue;
            }  // another Ctrl+C: ask on
        } else {
            got = ReadHostInputByte(c);
        }
        if (!got) {
            std::cout << std::endl;
            return true;
        }  // no one to answer: end the batch
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (up == 'Y' || up == 'N') {
            std::cout << up << std::endl;
            return up == 'Y';
        }
    }
}

// Asks about a Ctrl+C that came while the batch ran; true when the batches are to end.
bool StopRequested(BatchContext& ctx) {
    if (ctx.State.LineBudget == 0)
        ctx.State.Terminating = true;
    else if (ctx.State.LineBudget > 0)
        --ctx.State.LineBudget;
    if (HostInterruptNoted() && !ctx.State.Terminating) {
        SetHostInterruptNoted(false);
        if (ctx.Host.AskTerminate ? ctx.Host.AskTerminate() : AskTerminateOnTerminal()) ctx.State.Terminating = true;
    }
    return ctx.State.Terminating;
}

// ---- the internal commands ----

BatchOutcome RunCommand(const std::string& line, BatchContext& ctx);
BatchOutcome RunNestedBatch(const std::string& hostPath, std::vector<std::string> parameters, BatchContext& ctx);
BatchOutcome RunBatchWithParameters(const std::string& path, std::vector<std::string> parameters, BatchContext& ctx);

// The parameters of a batch named by a command word with these words after it.
std::vector<std::string> ParametersOf(const std::string& word, const std::string& rest) {
    std::vector<std::string> parameters = SplitBatchParameters(rest);
    parameters.insert(parameters.begin(), word);
    return parameters;
}

void SplitCommand(const std::string& line, std::string& word, std::string& rest);

BatchOutcome RunRem(const std::string&, BatchContext&) { return BatchOutcome::Finished; }

BatchOutcome RunEcho(const std::string& rest, BatchContext& ctx) {
    std::string r = UpperText(rest);
    if (r == "OFF")
        ctx.State.Echo = false;
    else if (r == "ON")
        ctx.State.Echo = true;
    else if (rest.empty())
        Print(ctx, ctx.State.Echo ? "ECHO is on" : "ECHO is off");
    else
        Print(ctx, rest[0] == '.' ? rest.substr(1) : rest);
    return BatchOutcome::Finished;
}

// SHIFT: every parameter moves down one place (%1 becomes %0), so a batch reaches more than nine.
BatchOutcome RunShift(const std::string&, BatchContext& ctx) {
    if (!ctx.State.Parameters.empty()) ctx.State.Parameters.erase(ctx.State.Parameters.begin());
    return BatchOutcome::Finished;
}

BatchOutcome RunPause(const std::string&, BatchContext& ctx) {
    Pause(ctx);
    return BatchOutcome::Finished;
}

BatchOutcome RunCls(const std::string&, BatchContext&) {
    if (HostOutputIsTerminal()) std::cout << "\033[H\033[2J" << std::flush;
    return BatchOutcome::Finished;
}

// CD to a host directory: one on a mapped drive becomes that drive's current directory (and
// the drive current), any other is where commands run until the next drive change or CD.
bool ChangeToHostDirectory(const std::string& written) {
    std::string host = ExpandHostPath(written);
    if (!HostIsDirectory(host)) return false;
    PathString dos;
    if (HostToDosPath(host, dos) && DosChDir(dos.View()) == DosOk) {
        SetHostDirectory("");
        return true;
    }
    const std::string real = HostRealPath(host);
    SetHostDirectory(real.empty() ? host : real);
    return true;
}

BatchOutcome RunCd(const std::string& rest, BatchContext& ctx) {
    if (rest.empty()) {
        PathString cwd;
        DosGetCurDir(0, cwd);
        Print(ctx, HostDirectory().empty() ? cwd.Str() : HostDirectory());
    } else if (IsHostPath(rest)) {
        if (!ChangeToHostDirectory(rest)) PrintError(ctx, "Invalid directory");
    } else {
        // CD on another drive sets that drive's directory without making it current.
        char current = DosGetDrive();
        int rc = DosChDir(rest);
        if (rest.size() >= 2 && rest[1] == ':') DosSetDrive(current);
        if (rc != DosOk)
            PrintError(ctx, "Invalid directory");
        else if (!(rest.size() >= 2 && rest[1] == ':' && std::toupper(static_cast<unsigned char>(rest[0])) != current))
            SetHostDirectory("");
    }
    return BatchOutcome::Finished;
}

BatchOutcome RunPrompt(const std::string& rest, BatchContext&) {
    if (rest.empty())
        unsetenv("PROMPT");
    else
        setenv("PROMPT", rest.c_str(), 1);
    return BatchOutcome::Finished;
}

BatchOutcome RunPath(const std::string& rest, BatchContext& ctx) {
    std::string r = rest;
    if (!r.empty() && r[0] == '=') r = TrimLine(r.substr(1));
    if (r.empty())
        Print(ctx, "PATH=" + DosGetEnv("PATH"));
    else if (r == ";")
        DosSetPath("");
    else
        DosSetPath(r);
    return BatchOutcome::Finished;
}

BatchOutcome RunSet(const std::string& rest, BatchContext& ctx) {
    std::size_t eq = rest.find('=');
    if (rest.empty() || eq == std::string::npos) {
        for (const char* name : {"COMSPEC", "PATH", "PROMPT", "ZK"}) {
            std::string v = DosGetEnv(name);
            if (!v.empty()) Print(ctx, std::string(name) + "=" + v);
        }
        return BatchOutcome::Finished;
    }
    std::string name = UpperText(TrimLine(rest.substr(0, eq)));
    std::string value = rest.substr(eq + 1);
    if (name == "PATH")
        DosSetPath(value);
    else if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
    return BatchOutcome::Finished;
}

BatchOutcome RunCall(const std::string& rest, BatchContext& ctx) {
    std::string w, r;
    SplitCommand(rest, w, r);
    std::string batch = ResolveBatch(w);
    if (batch.empty()) {
        PrintError(ctx, "Batch file missing");
        return BatchOutcome::Finished;
    }
    return RunNestedBatch(batch, ParametersOf(w, r), ctx);
}

bool ExistsForIf(const std::string& path) {
    if (path.find_first_of("*?") == std::string::npos) return DosFileExists(path);
    DosSearchRec rec;
    if (DosFindFirst(path, AttrAnyFile, rec) != DosOk) return false;
    DosFindClose(rec);
    return true;
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] EXIST file command, IF [NOT] text==text command.
BatchOutcome RunIf(const std::string& rest, BatchContext& ctx) {
    std::string body = rest, w, r;
    SplitCommand(body, w, r);
    bool negate = EqualNoCase(w, "NOT");
    if (negate) {
        body = r;
        SplitCommand(body, w, r);
    }
    bool holds = false;
    std::string command;
    if (EqualNoCase(w, "ERRORLEVEL") || EqualNoCase(w, "EXIST")) {
        std::string operand;
        SplitCommand(r, operand, command);
        if (operand.empty() || command.empty()) {
            PrintError(ctx, "Syntax error");
            return BatchOutcome::Finished;
        }
        if (EqualNoCase(w, "EXIST")) {
            holds = ExistsForIf(operand);
        } else {
            char* end = nullptr;
            long level = std::strtol(operand.c_str(), &end, 10);
            if (end == operand.c_str() || *end) {
                PrintError(ctx, "Syntax error");
                return BatchOutcome::Finished;
            }
            holds = ctx.State.ErrorLevel >= level;
        }
    } else {
        // text==text: the two words around "==" (blanks around it allowed), compared exactly.
        const std::string& whole = body;
        std::size_t eq = whole.find("==");
        if (eq == std::string::npos) {
            PrintError(ctx, "Syntax error");
            return BatchOutcome::Finished;
        }
        std::string left = TrimLine(whole.substr(0, eq)), right, tail;
        SplitCommand(TrimLine(whole.substr(eq + 2)), right, tail);
        holds = left == right;
        command = tail;
        if (command.empty()) {
            PrintError(ctx, "Syntax error");
            return BatchOutcome::Finished;
        }
    }
    if (holds != negate) return RunCommand(command, ctx);
    return BatchOutcome::Finished;
}

struct InternalCommand {
    std::string_view Name;
    // DOS lets a path or switch character stand right behind the name ("CD\", "ECHO.").
    bool JoinsItsArgument;
    BatchOutcome (*Run)(const std::string& rest, BatchContext& ctx);
};

// Every command the interpreter runs itself, whether it stands on a line of a batch or is given
// to the command processor with /C.
constexpr InternalCommand InternalCommands[] = {
    {"REM", false, RunRem}, {"ECHO", true, RunEcho},  {"PAUSE", false, RunPause},   {"CLS", false, RunCls},
    {"CD", true, RunCd},    {"CHDIR", true, RunCd},   {"PROMPT", false, RunPrompt}, {"PATH", false, RunPath},
    {"SET", false, RunSet}, {"CALL", false, RunCall}, {"IF", false, RunIf},         {"SHIFT", false, RunShift},
};

// The internal command a command word names; nullptr for any other word.
const InternalCommand* FindInternal(const std::string& word) {
    std::string up = UpperText(word);
    for (const InternalCommand& c : InternalCommands)
        if (up == c.Name) return &c;
    return nullptr;
}

// Splits off the first word of a line (up to a blank, or to a switch or path character that
// DOS lets stand directly behind an internal command, as in "CD\" or "ECHO.").
void SplitCommand(const std::string& line, std::string& word, std::string& rest) {
    std::size_t i = 0;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    word = line.substr(0, i);
    rest = i < line.size() ? TrimLine(line.substr(i + 1)) : "";
    std::string up = UpperText(word);
    for (const InternalCommand& c : InternalCommands) {
        std::size_t n = c.Name.size();
        if (c.JoinsItsArgument && up.size() > n && up.compare(0, n, c.Name) == 0 &&
            (up[n] == '\\' || up[n] == '.' || up[n] == '/')) {
            rest = TrimLine(word.substr(n) + (rest.empty() ? "" : " " + rest));
            word = word.substr(0, n);
            return;
        }
    }
}

bool IsDriveWord(const std::string& word) {
    return word.size() == 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':';
}

// ---- lines ----

// Runs a batch as CALL does: it returns here when it ends. The depth is bounded, so that a
// batch that calls itself ends with a message instead of exhausting the stack.
BatchOutcome RunNestedBatch(const std::string& hostPath, std::vector<std::string> parameters, BatchContext& ctx) {
    if (ctx.State.CallDepth >= MaxCallDepth) {
        PrintError(ctx, "Batch files nested too deeply: " + hostPath.substr(hostPath.rfind('/') + 1));
        return BatchOutcome::Finished;
    }
    ++ctx.State.CallDepth;
    BatchOutcome outcome = RunBatchWithParameters(hostPath, std::move(parameters), ctx);
    --ctx.State.CallDepth;
    return outcome;
}

// The host directory of the menu, where DOSBox's settings may be: the context's, else the one
// ZK names.
std::string MenuDirectoryOf(const BatchContext& ctx) {
    if (!ctx.Options.MenuDirectory.empty()) return ctx.Options.MenuDirectory;
    std::string host;
    std::string zk = DosGetEnv("ZK");
    if (!zk.empty() && DosToHostPath(zk, host) == DosOk) return host;
    return "";
}

// Runs a program named by a command line: a DOS program in DOSBox, anything else on the host.
void RunProgram(const std::string& dosCommand, const DosCommandTarget& target, BatchContext& ctx) {
    if (target.Kind == DosCommandKind::DosProgram) {
        std::string word, rest, error;
        SplitCommand(dosCommand, word, rest);
        std::cout.flush();
        int code = RunDosProgram(target.HostPath, rest, MenuDirectoryOf(ctx), error);
        if (code < 0)
            PrintError(ctx, error + ": " + word);
        else
            ctx.State.ErrorLevel = code;
        return;
    }
    std::string host, error;
    if (!TranslateDosCommand(dosCommand, host, error)) {
        PrintError(ctx, error);
        return;
    }
    ctx.State.ErrorLevel = ctx.Host.RunHost ? ctx.Host.RunHost(host, DosCurrentHostDirectory())
                                            : DefaultRunHost(host, DosCurrentHostDirectory());
}

// Runs a command given to the command processor with /C: internal commands and batches run
// here (a batch returns afterwards, as in a second command processor), anything else is a
// program.
void RunThroughShell(const std::string& command, BatchContext& ctx) {
    std::string word, rest;
    SplitCommand(command, word, rest);
    bool isInternal = FindInternal(word) || IsDriveWord(word) || IsComspecWord(word);
    DosCommandTarget target = isInternal || word.empty() ? DosCommandTarget{} : ResolveDosCommand(word);
    if (isInternal || target.Kind == DosCommandKind::Batch) {
        // A restart inside the second command processor ends only that one.
        BatchContext inner = ctx;
        if (target.Kind == DosCommandKind::Batch) {
            RunNestedBatch(target.HostPath, ParametersOf(word, rest), inner);
        } else {
            RunCommand(command, inner);
            std::string next;
            next.swap(inner.State.HandOverTo);
            if (!next.empty()) RunNestedBatch(next, std::move(inner.State.HandOverParameters), inner);
        }
        ctx.State.Echo = inner.State.Echo;
        ctx.State.Errors = inner.State.Errors;
        ctx.State.ErrorLevel = inner.State.ErrorLevel;
        ctx.State.Terminating = inner.State.Terminating;
        ctx.State.LineBudget = inner.State.LineBudget;
        return;
    }
    RunProgram(command, target, ctx);
}

BatchOutcome RunLine(const std::string& rawLine, BatchContext& ctx) {
    std::string line = TrimLine(rawLine);
    bool quiet = false;
    if (!line.empty() && line[0] == '@') {
        quiet = true;
        line = TrimLine(line.substr(1));
    }
    if (line.empty() || line[0] == ':') return BatchOutcome::Finished;
    line = ExpandBatchVariables(line, ctx.State.Parameters);
    if (ctx.State.Echo && !quiet) {
        PathString cwd;
        DosGetCurDir(0, cwd);
        Print(ctx, cwd.Str() + ">" + line);
    }
    return RunCommand(line, ctx);
}

// Runs one command (a line after its @, echo and variables; or the command of an IF). A line
// that names another batch hands over to it: HandOverTo is set and the batch that runs it stops.
BatchOutcome RunCommand(const std::string& line, BatchContext& ctx) {
    std::string word, rest;
    SplitCommand(line, word, rest);

    if (IsDriveWord(word) && rest.empty()) {
        if (DosSetDrive(word[0]) != DosOk)
            PrintError(ctx, "Invalid drive specification");
        else
            SetHostDirectory("");
        return BatchOutcome::Finished;
    }
    if (const InternalCommand* internal = FindInternal(word)) return internal->Run(rest, ctx);
    if (EqualNoCase(word, ctx.Options.StartBatchName) || EqualNoCase(word, ctx.Options.StartBatchName + ".BAT")) {
        ctx.State.RestartArgs.clear();
        std::istringstream words(rest);
        for (std::string w; words >> w;) ctx.State.RestartArgs.push_back(w);
        return BatchOutcome::Restart;
    }
    if (IsComspecWord(word)) {
        std::string r = UpperText(rest);
        if (r.size() >= 2 && r.compare(0, 2, "/C") == 0) {
            RunThroughShell(TrimLine(rest.substr(2)), ctx);
        } else {
            std::string prompt = DosGetEnv("PROMPT");
            if (prompt.empty()) prompt = "$P$G";
            if (ctx.Host.RunShell)
                ctx.Host.RunShell(prompt, DosCurrentHostDirectory());
            else
                DefaultRunShell(prompt, DosCurrentHostDirectory());
        }
        return BatchOutcome::Finished;
    }
    // A batch named as a command takes over: the rest of this batch does not run. On a line of
    // the launch batch itself it returns instead, so that the menu comes back after it.
    DosCommandTarget target = ResolveDosCommand(word);
    if (target.Kind == DosCommandKind::Batch) {
        if (ctx.Options.NamedBatchesReturn && ctx.State.CallDepth == 0)
            return RunNestedBatch(target.HostPath, ParametersOf(word, rest), ctx);
        ctx.State.HandOverTo = target.HostPath;
        ctx.State.HandOverParameters = ParametersOf(word, rest);
        return BatchOutcome::Finished;
    }
    RunProgram(line, target, ctx);
    return BatchOutcome::Finished;
}

// Runs lines until their end, a restart, a hand-over (HandOverTo is then set) or the user's
// choice to end the batches.
BatchOutcome RunLinesOfOneBatch(const std::vector<std::string>& lines, BatchContext& ctx) {
    for (const std::string& line : lines) {
        if (StopRequested(ctx)) return BatchOutcome::Finished;
        BatchOutcome outcome = RunLine(line, ctx);
        if (outcome == BatchOutcome::Restart || !ctx.State.HandOverTo.empty()) return outcome;
    }
    StopRequested(ctx);
    return BatchOutcome::Finished;
}

bool LoadBatch(const std::string& path, BatchContext& ctx, std::vector<std::string>& lines) {
    std::string host = path;
    if (!HostIsRegularFile(host)) {
        if (DosToHostPath(path, host) != DosOk || !HostIsRegularFile(host)) {
            PrintError(ctx, "Batch file missing: " + path);
            return false;
        }
    }
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) {
        PrintError(ctx, "Batch file missing: " + path);
        return false;
    }
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    lines = SplitBatchText(text);
    return true;
}

// Runs a batch and each batch it hands over to, one after the other: a hand-over replaces the
// running batch, so a batch that names itself loops without growing anything.
BatchOutcome RunBatchChain(std::vector<std::string> lines, BatchContext& ctx) {
    for (;;) {
        BatchOutcome outcome = RunLinesOfOneBatch(lines, ctx);
        std::string next;
        next.swap(ctx.State.HandOverTo);
        if (outcome == BatchOutcome::Restart || next.empty() || ctx.State.Terminating) return outcome;
        ctx.State.Parameters = std::move(ctx.State.HandOverParameters);
        ctx.State.HandOverParameters.clear();
        if (!LoadBatch(next, ctx, lines)) return BatchOutcome::Failed;
    }
}

// Runs a batch file with its own parameters; the caller's are in place again afterwards.
BatchOutcome RunBatchWithParameters(const std::string& path, std::vector<std::string> parameters, BatchContext& ctx) {
    InterruptScope scope(ctx);
    std::vector<std::string> saved = std::move(ctx.State.Parameters);
    ctx.State.Parameters = std::move(parameters);
    std::vector<std::string> lines;
    BatchOutcome outcome = LoadBatch(path, ctx, lines) ? RunBatchChain(std::move(lines), ctx) : BatchOutcome::Failed;
    ctx.State.Parameters = std::move(saved);
    return outcome;
}

}  // namespace

std::vector<std::string> SplitBatchText(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\x1a') break;
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty() && current.back() == '\r') current.pop_back();
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::vector<std::string> SplitBatchParameters(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord) words.push_back(word);
    return words;
}

std::string ExpandBatchVariables(const std::string& line, const std::vector<std::string>& parameters) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(line[i + 1] - '0');
            if (n < parameters.size()) out += parameters[n];
            ++i;
            continue;
        }
        std::size_t end = line.find('%', i + 1);
        if (end == std::string::npos) {
            out += line.substr(i);
            break;
        }
        std::string name = line.substr(i + 1, end - i - 1);
        if (name.empty() || name.find(' ') != std::string::npos) {
            out += '%';
            continue;
        }
        out += DosGetEnv(UpperText(name));
        i = end;
    }
    return out;
}

std::string ExpandPromptText(const std::string& prompt) {
    std::string out;
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        if (prompt[i] != '$' || i + 1 >= prompt.size()) {
            out += prompt[i];
            continue;
        }
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[++i])));
        PathString cwd;
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char buf[32];
        switch (code) {
            case 'P':
                DosGetCurDir(0, cwd);
                out += cwd.Str();
                break;
            case 'N': out += DosGetDrive(); break;
            case 'G': out += '>'; break;
            case 'L': out += '<'; break;
            case 'B': out += '|'; break;
            case 'Q': out += '='; break;
            case '$': out += '$'; break;
            case '_': out += '\n'; break;
            case 'E': out += '\x1b'; break;
            case 'H':
                if (!out.empty()) out.pop_back();
                break;
            case 'T':
                std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
                out += buf;
                break;
            case 'D':
                std::strftime(buf, sizeof buf, "%a %m-%d-%Y", &tm);
                out += buf;
                break;
            case 'V': out += "Iconara"; break;
            default: break;
        }
    }
    return out;
}

BatchOutcome RunBatchLines(const std::vector<std::string>& lines, BatchContext& ctx) {
    InterruptScope scope(ctx);
    std::vector<std::string> saved = ctx.State.Parameters;  // a hand-over brings parameters of its own
    BatchOutcome outcome = RunBatchChain(lines, ctx);
    ctx.State.Parameters = std::move(saved);
    return outcome;
}

BatchOutcome RunBatchFile(const std::string& path, BatchContext& ctx, const std::vector<std::string>& arguments) {
    std::vector<std::string> parameters{path};
    parameters.insert(parameters.end(), arguments.begin(), arguments.end());
    return RunBatchWithParameters(path, std::move(parameters), ctx);
}
