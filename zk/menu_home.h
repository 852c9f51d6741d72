// An installed menu: the start command in PREFIX/bin, the menu program and the overlay in
// PREFIX/libexec/iconara, the help, icon files and demo menu in PREFIX/share/iconara. Nothing is
// written there: each user has a menu directory of their own, $XDG_DATA_HOME/iconara (by default
// ~/.local/share/iconara), made on the first start. It is the menu program's program directory:
// links there lead to the installed program, overlay and help (so an upgrade is seen at once),
// and the menu file and the icon files are the user's own copies, which the menu edits.
#pragma once

#include <string>

struct InstalledLayout {
    std::string ProgramFiles;  // PREFIX/libexec/iconara
    std::string DataFiles;     // PREFIX/share/iconara
};

// Whether the start batch in ownDirectory is an installed one: no menu program beside it and
// an installed tree around it (its prefix is wherever that tree is).
bool FindInstalledLayout(const std::string& ownDirectory, InstalledLayout& layout);

// $XDG_DATA_HOME/iconara, else $HOME/.local/share/iconara; "" when neither is known.
std::string UserMenuDirectory();

// Makes the user's menu directory or brings its links up to date. A new directory gets the demo
// menu and its tour; icon files that are missing are copied. False, with the reason in error,
// when the directory cannot be made.
bool PrepareUserMenu(const InstalledLayout& layout, const std::string& directory, std::string& error);
