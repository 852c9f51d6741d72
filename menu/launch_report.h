// What went wrong in the last launch: the start batch leaves the error lines of a launch batch
// (a command not found, a missing batch, a bad directory) in ZK_APP.ERR beside ZK_APP.BAT; the
// menu shows them in a message box when it comes back, and removes the file.
#pragma once

#include <string>
#include <string_view>

// The box's text for the file's content: the first line, with how many more there were, cut to
// fit a message box. Empty when there is nothing to say.
std::string LaunchReportText(std::string_view fileText);

// The box's text from the file when it is there (empty when not, or when it says nothing); the
// file is removed.
std::string TakeLaunchReport();
// Shows the box when the file is there, and removes the file.
void ShowLaunchReport();
