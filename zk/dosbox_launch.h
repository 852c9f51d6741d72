// DOS programs named by a batch (a .COM, or an .EXE with the MZ header) run in DOSBox: the drives
// the program needs mounted under their own letters (the current one, the program's, those with a
// current directory and those its arguments name; never one that maps the host's root folder), the
// batch's current drive and directories, the program with its arguments as DOS text. DOSBox shows
// only the program (no banner, no lines of its own) and its console output goes nowhere. DOSBox
// closes when the program ends, so the batch goes on after it.
//
// The program line never goes into DOSBox's command line: it is written to a small batch on a
// scratch drive of its own (ZKRUN.BAT), which also records the program's exit code, since DOSBox
// itself always ends with status 0.
#pragma once

#include <string>
#include <vector>

// The settings file a menu directory may hold for DOSBox.
inline constexpr const char* DosboxConfigName = "ZKDOSBOX.CONF";
// The file of the scratch folder with DOSBox's own messages, emptied (given with -lang).
inline constexpr const char* DosboxMessagesName = "ZKQUIET.LNG";
// The file of the scratch drive where ZKRUN.BAT leaves the program's exit code.
inline constexpr const char* DosboxExitFileName = "ZKEXIT.TXT";

struct DosboxLaunch {
    std::vector<std::string> Argv;  // DOSBox and its options
    char ScratchDrive = 0;          // the letter the scratch directory is mounted under
    std::string RunBatch;           // the text of ZKRUN.BAT
    std::string
        DefaultConfig;     // the settings written to the scratch directory (with the menu's own: the quiet start only)
    std::string Messages;  // DOSBox's messages file, written to the scratch directory
};

// Builds the launch of `programHost` (a DOS program on a mapped drive) with the rest of its DOS
// command line `args`, for a scratch directory. `menuDir` is the host directory that may hold
// ZKDOSBOX.CONF; `fullscreen` says whether the menu's window was fullscreen. False with a message
// when it cannot be run that way (the program or a drive is not reachable from DOSBox).
bool BuildDosboxLaunch(const std::string& dosbox, const std::string& programHost, const std::string& args,
                       const std::string& menuDir, bool fullscreen, const std::string& scratchDir, DosboxLaunch& out,
                       std::string& error);

// Runs a DOS program in DOSBox and waits for it. Returns its exit code (what ERRORLEVEL becomes),
// or -1 with a message when it could not be started (DOSBox not installed, nothing mapped ...).
int RunDosProgram(const std::string& programHost, const std::string& args, const std::string& menuDir,
                  std::string& error);
