// Finding a program's icon file by the icon theme rules: a theme name looked up in the user's
// theme (and the themes it inherits), then in hicolor, at the sizes an icon of the menu is made
// from, then in the pixmaps folders; an absolute path is taken as it is.
#pragma once

#include "desktop/desktop_entry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// The themes read so far and the files of their folders, kept for as long as a search lives: an
// import reads each index.theme and lists each theme folder once, however many icons it looks up.
struct IconThemeCache;

struct IconThemeSearch {
    std::vector<std::string> BaseDirs;      // $HOME/.icons, then <data dir>/icons for each data dir
    std::vector<std::string> PixmapDirs;    // <data dir>/pixmaps for each data dir
    std::string UserTheme;                  // the desktop's icon theme, or empty
    std::vector<std::string> Extensions;    // the picture formats that can be read, best first
    std::vector<int> Sizes{32, 48};         // the sizes wanted, best first
    std::shared_ptr<IconThemeCache> Cache;  // made by For; shared by the copies of a search

    // The folders of the environment; the user's theme from the GTK settings under ConfigHome.
    static IconThemeSearch For(const DesktopEnvironment& env, std::vector<std::string> extensions);
};

// The host file of an icon, or "" when none is found. An icon name may carry an extension of a
// readable format ("foo.png"): it is looked up without it, and in pixmaps as written too.
std::string FindIconFile(std::string_view icon, const IconThemeSearch& search);

}  // namespace ovl
