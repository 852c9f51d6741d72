// Icon theme lookups in a fake tree: the sizes wanted, the user's theme before hicolor, the
// themes a theme inherits, pixmaps, absolute paths and names with an extension.
#include "desktop/icon_theme.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using ovl::FindIconFile;
using ovl::IconThemeSearch;

namespace {

// Builds icon themes in a fake tree and checks which file a lookup returns, or that it returns an
// empty string. The fixture writes a hicolor theme with four sizes, and the tests add icon files
// and further themes to it. Several tests add files from the least preferred to the most preferred
// and look the same name up after each step, so every new file has to displace the one before.
class IconThemeTest : public xdg_test::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        tree->Theme(tree->System(), "hicolor", {16, 32, 48, 256});
    }
    // An icon file (its content does not matter to the lookup).
    fs::path Put(const fs::path& p) {
        xdg_test::WriteText(p, "icon");
        return p;
    }
    // Each call makes a new search. The tests add files between lookups, and a search that was
    // kept would go on using what it had read before. The order of ext is the order of preference
    // among formats.
    IconThemeSearch Search(std::vector<std::string> ext = {"png", "svg", "xpm"}) {
        return IconThemeSearch::For(tree->Environment(), std::move(ext));
    }
    // The file also names a gtk-theme-name, so a lookup that took the wrong key would go to
    // Adwaita.
    void UserTheme(const std::string& name) {
        xdg_test::WriteText(tree->Home() / ".config" / "gtk-3.0" / "settings.ini",
                            "[Settings]\ngtk-theme-name=Adwaita\ngtk-icon-theme-name=" + name + "\n");
    }
};

TEST_F(IconThemeTest, SizesInOrderOfPreference) {
    const fs::path s16 = Put(tree->ThemeIcon(tree->System(), "hicolor", 16, "app.png"));
    EXPECT_EQ(FindIconFile("app", Search()), s16.string()) << "the nearest size when no wanted size is there";
    Put(tree->ThemeIcon(tree->System(), "hicolor", 256, "app.png"));
    // The distances are 16 and 224, so the new file must not change the result.
    EXPECT_EQ(FindIconFile("app", Search()), s16.string()) << "16 is nearer to 32 than 256";
    const fs::path s48 = Put(tree->ThemeIcon(tree->System(), "hicolor", 48, "app.png"));
    // 16 and 48 are equally far from 32, and the larger one wins.
    EXPECT_EQ(FindIconFile("app", Search()), s48.string());
    const fs::path s32 = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "app.png"));
    EXPECT_EQ(FindIconFile("app", Search()), s32.string());
    EXPECT_EQ(FindIconFile("absent", Search()), "");
}

TEST_F(IconThemeTest, OneSearchReadsEachThemeOnce) {
    // An import looks up every program's icon with one search: the theme's index and folders are
    // read at the first lookup and kept, so a rewritten index.theme shows only in a new search.
    const fs::path one = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "one.png"));
    const fs::path two32 = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "two.png"));
    const IconThemeSearch search = Search();
    EXPECT_EQ(FindIconFile("one", search), one.string());
    // The new index lists only size 16. The file two.png of size 32 stays on disk, so only the
    // index read earlier can still lead to it.
    tree->Theme(tree->System(), "hicolor", {16});
    const fs::path two16 = Put(tree->ThemeIcon(tree->System(), "hicolor", 16, "two.png"));
    EXPECT_EQ(FindIconFile("two", search), two32.string()) << "the index as the search first read it";
    EXPECT_EQ(FindIconFile("two", Search()), two16.string()) << "a new search reads the index again";
}

TEST_F(IconThemeTest, UserThemeInheritsAndHicolorComesLast) {
    UserTheme("Papirus");
    tree->Theme(tree->System(), "Papirus", {32}, "Inherits=Breeze,hicolor\n");
    // Breeze lies below another data folder than Papirus, so inherited themes have to be looked
    // for in all the base folders.
    tree->Theme(tree->DataHome(), "Breeze", {48});
    const fs::path hicolor = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "term.png"));
    EXPECT_EQ(FindIconFile("term", Search()), hicolor.string());
    const fs::path breeze = Put(tree->ThemeIcon(tree->DataHome(), "Breeze", 48, "term.png"));
    EXPECT_EQ(FindIconFile("term", Search()), breeze.string()) << "an inherited theme before hicolor";
    const fs::path own = Put(tree->ThemeIcon(tree->System(), "Papirus", 32, "term.png"));
    EXPECT_EQ(FindIconFile("term", Search()), own.string());
    // A theme is spread over the base folders: ~/.icons holds part of it without an index.theme.
    const fs::path home = Put(tree->Home() / ".icons" / "Papirus" / "32x32" / "apps" / "term.png");
    // Both files belong to Papirus and have the same size; the folder in the user's home decides.
    EXPECT_EQ(FindIconFile("term", Search()), home.string());
}

TEST_F(IconThemeTest, ThemeWithoutIndexIsReadFromItsFolderNames) {
    // SetUp wrote this index. Without it the size has to come from the folder name 48x48.
    fs::remove(tree->System() / "icons" / "hicolor" / "index.theme");
    const fs::path p = Put(tree->System() / "icons" / "hicolor" / "48x48" / "apps" / "calc.png");
    EXPECT_EQ(FindIconFile("calc", Search()), p.string());
}

TEST_F(IconThemeTest, FormatsThatCannotBeReadAreLeftOut) {
    const fs::path svg = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "draw.svg"));
    // The file exists, but its format is not in the list, so the lookup comes back empty.
    EXPECT_EQ(FindIconFile("draw", Search({"png"})), "");
    EXPECT_EQ(FindIconFile("draw", Search({"png", "svg"})), svg.string());
    const fs::path png = Put(tree->ThemeIcon(tree->System(), "hicolor", 32, "draw.png"));
    EXPECT_EQ(FindIconFile("draw", Search({"png", "svg"})), png.string()) << "the first format in the list wins";
}

TEST_F(IconThemeTest, PixmapsAbsolutePathsAndExtensions) {
    const fs::path pix = Put(tree->Extra() / "pixmaps" / "oldapp.xpm");
    EXPECT_EQ(FindIconFile("oldapp", Search()), pix.string());
    EXPECT_EQ(FindIconFile("oldapp.xpm", Search()), pix.string());
    // With xpm left out of the list the pixmap is not found, so the formats limit this folder as
    // they do the themes.
    EXPECT_EQ(FindIconFile("oldapp", Search({"png"})), "");
    const fs::path themed = Put(tree->ThemeIcon(tree->System(), "hicolor", 48, "oldapp.png"));
    EXPECT_EQ(FindIconFile("oldapp", Search()), themed.string()) << "the theme before pixmaps";
    EXPECT_EQ(FindIconFile("oldapp.png", Search()), themed.string())
        << "a name with an extension is looked up without it";

    const fs::path own = Put(root / "somewhere" / "logo.png");
    // An absolute path is returned as it stands, though the file belongs to no theme; one that
    // does not exist gives an empty string.
    EXPECT_EQ(FindIconFile(own.string(), Search()), own.string());
    EXPECT_EQ(FindIconFile((root / "somewhere" / "missing.png").string(), Search()), "");
    EXPECT_EQ(FindIconFile("../somewhere/logo", Search()), "") << "a relative path is no icon name";
    EXPECT_EQ(FindIconFile("", Search()), "");
}

}  // namespace
