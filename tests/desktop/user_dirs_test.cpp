// The user's folders as xdg-user-dir gives them: the lines of user-dirs.dirs, "$HOME" replaced,
// and the home folder where none is named or the named one is not there.
#include "desktop/user_dirs.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using ovl::ParseUserDirectory;

TEST(UserDirs, TheLineOfTheNameGivesTheFolder) {
    const std::string home = "/home/ann";
    struct Case {
        const char* text;
        const char* pictures;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n", "/home/ann/Bilder"},
        {"  XDG_PICTURES_DIR=\"/srv/photos/\"  \n", "/srv/photos"},         // absolute, a trailing slash dropped
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},                      // the home folder itself
        {"XDG_PICTURES_DIR=\"$HOME/My\\\"Pics\"\n", "/home/ann/My\"Pics"},  // a backslash escapes
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},  // the last counts
        {"XDG_PICTURES_DIR=\"relative/dir\"\n", ""},                                      // neither $HOME nor absolute
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},                                        // not quoted
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"XDG_PICTURES_DIRX=\"$HOME/x\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseUserDirectory(c.text, "PICTURES", home), c.pictures) << c.text;
}

class UserDirsTree : public xdg_test::ScratchTest {};

TEST_F(UserDirsTree, AFolderThatIsNotThereGivesTheHomeFolder) {
    const ovl::DesktopEnvironment env = tree->Environment();
    fs::create_directories(tree->Home());
    EXPECT_EQ(ovl::UserDirectory(env, "PICTURES"), env.Home) << "no user-dirs.dirs";
    xdg_test::WriteText(tree->Home() / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(ovl::UserDirectory(env, "PICTURES"), env.Home) << "Fotos is not there";
    fs::create_directories(tree->Home() / "Fotos");
    EXPECT_EQ(ovl::UserDirectory(env, "PICTURES"), (tree->Home() / "Fotos").string());
}

}  // namespace
