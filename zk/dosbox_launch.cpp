#include "zk/dosbox_launch.h"

#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/common/text.h"
#include "platform/display/window_state.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// A host directory DOSBox can be told to mount: its MOUNT line quotes the path, and DOSBox's own
// command line reads redirections and variables, so the characters that could end the quotes or
// start another command are refused rather than passed.
bool MountablePath(const std::string& host) {
    if (host.empty() || host[0] != '/') return false;
    for (unsigned char c : host)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '|' || c == '%') return false;
    return true;
}

// A line of ZKRUN.BAT: % is doubled so that DOSBox's batch reads the text as it stands (the
// variables were expanded by our interpreter already).
std::string BatchText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// The messages of DOSBox's own that would stand on the screen before the program (its banner, a
// line for each drive mounted, the warnings about what is mounted), emptied: the program's window
// shows the program. A file of DOSBox's message format, given with -lang.
const char* const QuietMessages =
    ":SHELL_STARTUP_BEGIN\n.\n:SHELL_STARTUP_CGA\n.\n:SHELL_STARTUP_HERC\n.\n:SHELL_STARTUP_DEBUG\n.\n"
    ":SHELL_STARTUP_END\n.\n:PROGRAM_MOUNT_STATUS_2\n.\n:PROGRAM_MOUNT_WARNING_OTHER\n.\n"
    ":PROGRAM_MOUNT_WARNING_WIN\n.\n";

// The drives a DOS command line names ("F:\\SAVE\\GAME.DAT", "A:"), by their letters.
std::string DrivesNamedIn(const std::string& text) {
    std::string letters;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (text[i + 1] != ':' || !std::isalpha(c)) continue;
        if (i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_')) continue;
        letters += static_cast<char>(std::toupper(c));
    }
    return letters;
}

// Settings that suit a program of about 1990: a 386-class speed, the VGA card, 16 MB.
const char* const DefaultSettings =
    "[sdl]\n"
    "fullscreen=false\n"
    "[dosbox]\n"
    "machine=svga_s3\n"
    "memsize=16\n"
    "[render]\n"
    "aspect=true\n"
    "scaler=normal2x\n"
    "[cpu]\n"
    "core=normal\n"
    "cycles=fixed 3000\n";

// DOSBox's start-up batch runs without showing its lines (DOSBox puts a first "@echo off" of the
// autoexec section in front of the lines of its own, such as SET BLASTER).
const char* const QuietAutoexec = "[autoexec]\n@echo off\n";

}  // namespace

bool BuildDosboxLaunch(const std::string& dosbox, const std::string& programHost, const std::string& args,
                       const std::string& menuDir, bool fullscreen, const std::string& scratchDir, DosboxLaunch& out,
                       std::string& error) {
    out = DosboxLaunch{};
    PathString programDos;
    if (!HostToDosPath(programHost, programDos)) {
        error = "The DOS program " + programHost + " is not on a mapped drive";
        return false;
    }
    if (!MountablePath(scratchDir)) {
        error = "DOSBox cannot mount the scratch folder " + scratchDir;
        return false;
    }
    out.Argv.push_back(dosbox);
    std::string conf = menuDir.empty() ? "" : FindHostNameNoCase(menuDir, DosboxConfigName);
    if (!conf.empty() && HostIsRegularFile(conf)) {
        // The quiet start first, so that its "@echo off" is the autoexec's first line; the
        // menu's own settings after it, so that they decide everything else.
        out.DefaultConfig = QuietAutoexec;
        out.Argv.insert(out.Argv.end(), {"-conf", scratchDir + "/" + DosboxConfigName, "-conf", conf});
    } else {
        out.DefaultConfig = std::string(DefaultSettings) + QuietAutoexec;
        out.Argv.insert(out.Argv.end(), {"-conf", scratchDir + "/" + DosboxConfigName});
        if (fullscreen) out.Argv.push_back("-fullscreen");
    }
    // The scratch drive: the last letter below Z (DOSBox's own drive) that no mapping uses.
    for (char letter = 'Y'; letter >= 'C' && !out.ScratchDrive; --letter)
        if (!DosDriveMapped(letter)) out.ScratchDrive = letter;
    if (!out.ScratchDrive) {
        error = "No drive letter is free for DOSBox's own files";
        return false;
    }
    out.Argv.insert(out.Argv.end(), {"-lang", scratchDir + "/" + DosboxMessagesName});
    out.Messages = QuietMessages;
    std::string batch = "@ECHO OFF\r\n";
    const char current = DosGetDrive();
    // The drives the program needs: the current one, its own, those where the batch has a current
    // directory, and those its command line names. No other is mounted, so the host's root folder
    // (where a drive maps it) is never reachable by chance.
    std::string needed = std::string(1, current) + programDos.View()[0] + DrivesNamedIn(args);
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        PathString dir;
        if (DosDriveMapped(letter) && DosGetCurDir(letter, dir) == DosOk && dir.View().size() > 3) needed += letter;
    }
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        if (!DosDriveMapped(letter) || needed.find(letter) == std::string::npos) continue;
        std::string root = DosDriveRoot(letter);
        if (root == "/") {
            error = std::string("DOSBox does not mount the root folder of this computer (drive ") + letter + ":)";
            return false;
        }
        if (!MountablePath(root)) {
            error = std::string("DOSBox cannot mount drive ") + letter + ": (" + root + ")";
            return false;
        }
        out.Argv.insert(out.Argv.end(), {"-c", std::string("MOUNT ") + letter + " \"" + root + "\""});
        PathString dir;
        if (letter != current && DosGetCurDir(letter, dir) == DosOk && dir.View().size() > 3)
            batch += "CD " + BatchText(dir.Str()) + "\r\n";
    }
    const std::string scratch(1, out.ScratchDrive);
    out.Argv.insert(out.Argv.end(),
                    {"-c", "MOUNT " + scratch + " \"" + scratchDir + "\"", "-c", scratch + ":\\ZKRUN.BAT", "-exit"});
    PathString dir;
    batch += std::string(1, current) + ":\r\n";
    if (DosGetCurDir(0, dir) == DosOk) batch += "CD \\" + BatchText(dir.Str().substr(3)) + "\r\n";
    batch += BatchText(programDos.Str()) + (args.empty() ? "" : " " + BatchText(args)) + "\r\n";
    // DOSBox's batches know no variable for the exit code: the IF ERRORLEVEL tests from the top
    // find it, and the line it jumps to writes it. (A redirection on an IF line would be made
    // whether or not the test holds, so each writing line stands alone under its label.)
    const std::string exitFile = scratch + ":\\" + DosboxExitFileName;
    for (int code = 255; code >= 1; --code)
        batch += "IF ERRORLEVEL " + std::to_string(code) + " GOTO E" + std::to_string(code) + "\r\n";
    batch += "ECHO 0>" + exitFile + "\r\nEXIT\r\n";
    for (int code = 255; code >= 1; --code)
        batch += ":E" + std::to_string(code) + "\r\nECHO " + std::to_string(code) + ">" + exitFile + "\r\nEXIT\r\n";
    out.RunBatch = batch;
    return true;
}

int RunDosProgram(const std::string& programHost, const std::string& args, const std::string& menuDir,
                  std::string& error) {
    const std::string dosbox = FindDosbox();
    if (dosbox.empty()) {
        error = "DOS programs need DOSBox: install the Debian package dosbox (apt-get install dosbox)";
        return -1;
    }
    const std::string scratchDir = MakeHostScratchFolder("zkdosbox.");
    if (scratchDir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        error = std::string("No scratch folder for DOSBox could be made in ") + (tmp && *tmp ? tmp : "/tmp");
        return -1;
    }
    DosboxLaunch launch;
    int result = -1;
    if (BuildDosboxLaunch(dosbox, programHost, args, menuDir, LoadWindowPlacement().Fullscreen, scratchDir, launch,
                          error)) {
        if (!WriteWholeHostFile(scratchDir + "/ZKRUN.BAT", launch.RunBatch) ||
            !WriteWholeHostFile(scratchDir + "/" + DosboxMessagesName, launch.Messages) ||
            (!launch.DefaultConfig.empty() &&
             !WriteWholeHostFile(scratchDir + "/" + DosboxConfigName, launch.DefaultConfig))) {
            error = "DOSBox's files could not be written to " + scratchDir;
        } else {
            HostRun run;
            run.Argv = launch.Argv;
            run.Directory = scratchDir;
            run.IgnoreInterrupts = true;
            // What DOSBox says on its console (its version, the settings read, a missing sound
            // device) is for no one: the program's window is the DOSBox window.
            run.OutputTo = scratchDir + "/dosbox.log";
            int status = RunHostProcess(run);
            std::string exitText;
            ReadWholeHostFile(scratchDir + "/" + DosboxExitFileName, exitText, 4096);
            std::istringstream exitFile(exitText);
            int code = 0;
            if (exitFile >> code)
                result = code;
            else if (status == 127)
                error = "DOSBox (" + dosbox + ") could not be started";
            else
                result = status;
        }
    }
    RemoveHostTree(scratchDir);
    return result;
}
