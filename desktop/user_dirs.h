// The user's folders as the desktop names them (xdg-user-dirs): Pictures, Documents, Music ...,
// from $XDG_CONFIG_HOME/user-dirs.dirs, lines such as XDG_PICTURES_DIR="$HOME/Pictures".
#pragma once

#include "desktop/desktop_entry.h"

#include <string>
#include <string_view>

namespace ovl {

// The folder that a user-dirs.dirs text gives for NAME (PICTURES, DOCUMENTS, DOWNLOAD ...), with
// "$HOME" replaced by home: a value that is "$HOME", "$HOME/..." or an absolute path, in double
// quotes; the last such line counts. "" when the text names none.
std::string ParseUserDirectory(std::string_view text, std::string_view name, const std::string& home);

// The user's folder NAME as xdg-user-dir gives it: the one user-dirs.dirs of the configuration
// folder names, else the home folder. A folder that is not there gives the home folder too.
std::string UserDirectory(const DesktopEnvironment& env, std::string_view name);

}  // namespace ovl
