// The installed menu on Linux: after the AUTOEXEC.BAT question the installer offers a desktop
// entry for the menu in the user's applications folder (where a graphical desktop is there to
// show it), and its summary says how to start the menu as a Linux command.
#pragma once

#include <string>

// Whether the desktop entry was written in this run.
extern bool DesktopEntryAdded;

// The host folder of DestinationDir (without a trailing slash); "" when it lies on no drive.
std::string DestinationHostDir();
// The command that starts the menu of that folder in a shell: its start batch zk, "~/" for the
// home folder, quoted when the path holds a character a shell would take otherwise.
std::string StartCommandText(const std::string& hostDir, const std::string& home);
// The user's applications folder: $XDG_DATA_HOME/applications, else
// $HOME/.local/share/applications; "" when neither is known.
std::string UserApplicationsDir();
// The file the entry goes to in that folder.
constexpr const char* FolderMenuEntryName = "iconara-folder.desktop";

// Asks, and on Yes writes the desktop entry for the menu in DestinationDir. Only where a
// graphical desktop is (DISPLAY or WAYLAND_DISPLAY set); Esc counts as No, since the menu is
// installed by then. A failure is shown in an error box; the installation still succeeded.
void OfferDesktopEntry();
