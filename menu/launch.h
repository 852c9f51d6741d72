// Running an item: a Page item switches pages, a Macro item plays its macro, a Dialer item hands
// its text to the dialer, and a Software item is launched by writing ZK_APP.BAT and leaving the
// menu; the start batch runs the batch, whose last line starts the menu again. The DOS shell and
// leaving the menu go through the same batch writer.
#pragma once

#include "menu/pages.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string>
#include <string_view>

enum LaunchModes : std::uint8_t {
    LaunchNormal = 0,    // the command through the command processor, then the menu restarts
    LaunchDosShell = 1,  // a second command processor with a reminder prompt
    LaunchExit = 2,      // the batch only leaves the menu
    LaunchNoReturn = 3,  // the command is the batch's last line ("!BYE", or ZKDOS.BAT)
    LaunchNoShell = 4,   // the command line unchanged, then the menu restarts ("!NOSHELL")
};

// The mode the last PrepareCommand chose.
extern std::uint8_t LaunchMode;
// The error code shared by ChangeDirChecked and CheckDiskette: 0 fine, ResultDeclined the user said
// there is no diskette, else a DOS result code.
extern int LaunchError;

void ActivateItem(MenuItem* item);
// Marks an item as chosen: its label white on a black bar (the help topic becomes MAIN).
void HighlightItem(const MenuItem& item);
// Plays the launch animation from the item's label, strips the markers, asks for confirmation or
// the password, and expands the command variables into expanded. True when the command may run.
bool PrepareCommand(const MenuItem& item, std::string_view directory, std::string_view command, bool ask,
                    bool usePassword, bool zoomAllowed, const PString<12>& password, PString<255>& expanded);
// Replaces every "[...]" of the command by the value the user gives for it. fileFlag: the file
// chooser lists files (not only directories). False when the command is wrong or a dialog was
// cancelled; nothing is launched then.
bool ExpandCommandVariables(std::string_view directory, std::string_view command, PString<255>& text, bool fileFlag);
void WriteLaunchBatch(std::uint8_t mode, std::string_view title, std::string_view directory, std::string_view command,
                      bool pause);
void StartDosShell();
void QuitMenu();
// Changes to a directory (and its drive), asking for a diskette on A: and B:. Returns LaunchError.
int ChangeDirChecked(std::string_view directory);
bool CheckDiskette(char drive);

// Text helpers of the launcher.
bool ReplaceAllNoCase(PString<255>& text, std::string_view marker, std::string_view replacement);
void AppendTrimmed(PString<255>& text, std::string_view value);
// The restart line of ZK_APP.BAT: "ZK ", this run's parameters except "/X" and "/N", then "/X".
std::string RestartLine();
