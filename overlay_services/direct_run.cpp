// Direct runs: a command marked with "@" starts as a program of its own beside the menu, which
// stays on the screen (the way to start graphical programs).
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"

#include <sstream>

namespace ovl {

namespace {

constexpr std::size_t BatchFileLimit = 1 << 20;

// A direct run of a batch file (the form an installed program's long command line takes): its
// "CD" line names the directory, its first command line is what runs, both with "%%" read as "%".
// False when the command names no batch file.
bool ReadDirectBatch(const std::string& command, std::string& line, std::string& dosDir) {
    std::string word = TrimLine(command);
    if (word.empty() || word.find(' ') != std::string::npos || UpperText(word).size() < 4 ||
        UpperText(word).substr(word.size() - 4) != ".BAT")
        return false;
    std::string host = ResolveHostFile(word, HostIsRegularFile);
    if (host.empty() || !ResolveHostProgram(word).empty()) return false;
    // A batch file of its kind is a few lines; one that cannot be read, or past the limit, reads
    // as empty.
    std::string text;
    ReadWholeHostFile(host, text, BatchFileLimit);
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string t = TrimLine(raw);
        std::string upper = UpperText(t);
        if (t.empty() || upper.rfind("REM", 0) == 0 || upper == "@ECHO OFF") continue;
        if (t.size() == 2 && t[1] == ':') continue;
        auto literal = [](const std::string& text) {
            std::string out;
            for (std::size_t i = 0; i < text.size(); ++i) {
                out += text[i];
                if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
            }
            return out;
        };
        if (upper.rfind("CD ", 0) == 0) {
            dosDir = literal(TrimLine(t.substr(3)));
            continue;
        }
        line = literal(t);
        return true;
    }
    return true;
}

}  // namespace

bool DirectRunCommand(std::string_view command, std::string& hostCommand, std::string& hostDir) {
    std::string text;
    for (char c : command)
        if (c != '@') text += c;
    std::string batchLine, batchDir;
    if (ReadDirectBatch(text, batchLine, batchDir)) text = batchLine;
    std::string error;
    if (!TranslateDosCommand(text, hostCommand, error)) return false;
    hostDir = DosCurrentHostDirectory();
    if (!batchDir.empty() && IsHostPath(batchDir)) {
        if (HostIsDirectory(ExpandHostPath(batchDir))) hostDir = ExpandHostPath(batchDir);
    } else if (!batchDir.empty() && DosToHostPath(batchDir, hostDir) != DosOk) {
        hostDir = DosCurrentHostDirectory();
    }
    return true;
}

void RunDirect(std::string_view title, std::string_view command) {
    std::string host, dir;
    if (!DirectRunCommand(command, host, dir)) {
        ShowMessage("Program not found: " + std::string(title));
        EndDialog();
        return;
    }
    // Detached, so that the program belongs to no one when the menu ends and no zombie is left
    // for the menu to collect.
    HostRun run = HostShellRun(host, dir);
    run.StdinFromNull = true;
    run.Detached = true;
    RunHostProcess(run);
}

}  // namespace ovl
