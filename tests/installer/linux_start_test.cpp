// The installer's Linux steps: the command that starts the installed menu, the desktop entry it
// offers, and the summary that names both.
#include "installer/linux_start.h"
#include "install_test_support.h"
#include "installer/install.h"

#include "platform/bios/bios.h"
#include "platform/common/host_files.h"
#include "platform/console/console.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Checks the start command as plain text from a table, then drives the desktop question with
// scripted keys. The fixture takes both display variables out of the environment, so each test
// decides for itself whether a desktop is present. Outcomes are read back from the entry file on
// the host, from the flags the offer sets and from the console rows that FinishInstall prints.
TEST(StartCommand, HomeShortenedAndOddPathsQuoted) {
    // "/home/meX" only begins with the same letters as the home directory, so it is not shortened.
    // A path that needs quotes keeps its full form, because a shell does not expand "~" inside
    // single quotes. For "it's" the quote is closed, an escaped one is added and a new quote is
    // opened.
    struct {
        const char* dir;
        const char* home;
        const char* command;
    } cases[] = {
        {"/home/me/ZK", "/home/me", "~/ZK/zk"},
        {"/home/me", "/home/me", "~/zk"},
        {"/home/meX/ZK", "/home/me", "/home/meX/ZK/zk"},
        {"/srv/menu", "/home/me", "/srv/menu/zk"},
        {"/", "/home/me", "/zk"},
        {"/home/me/my menu", "/home/me", "'/home/me/my menu/zk'"},
        {"/home/me/it's", "/home/me", "'/home/me/it'\\''s/zk'"},
        {"/home/me/$HOME;rm", "", "'/home/me/$HOME;rm/zk'"},
    };
    for (const auto& c : cases) EXPECT_EQ(StartCommandText(c.dir, c.home), c.command) << c.dir;
}

// The question on a scratch drive C, with a desktop named or not.
struct DesktopOffer : ::testing::Test {
    ScratchDrives drives{"C"};
    // Empty optionals mean the variable was not set, which differs from being set to an empty
    // string.
    std::optional<std::string> display, wayland;
    void SetUp() override {
        for (auto [name, saved] : {std::pair{"DISPLAY", &display}, std::pair{"WAYLAND_DISPLAY", &wayland}}) {
            const char* v = std::getenv(name);
            // The text is copied before unsetenv, which may invalidate the pointer from getenv.
            if (v) *saved = v;
            unsetenv(name);
        }
        ConsoleReset();
        BiosFlushKeys();
        InstallStartUp("A:\\INSTALL");
        DestinationDir = "C:\\ZK\\";
    }
    void TearDown() override {
        BiosFlushKeys();
        if (display) setenv("DISPLAY", display->c_str(), 1);
        if (wayland) setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    }
    std::string EntryPath() const { return UserApplicationsDir() + "/" + FolderMenuEntryName; }
};

TEST_F(DesktopOffer, YesWritesAnEntryThatStartsTheInstalledMenu) {
    // WAYLAND_DISPLAY stays unset here, so DISPLAY alone must be enough for the question to
    // appear.
    setenv("DISPLAY", ":9", 1);
    {
        KeyScript keys({CharKey('x'), CharKey('y')});  // a wrong key beeps and asks on
        OfferDesktopEntry();
        EXPECT_EQ(keys.Left(), 0u);
    }
    ASSERT_TRUE(DesktopEntryAdded);
    const std::string entry = ReadHostFile(EntryPath());
    const std::string dir = drives.Host('C', "ZK");
    // The line breaks at both ends make the search match a whole line, not part of a longer value.
    EXPECT_NE(entry.find("\nExec=\"" + dir + "/zk\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nPath=" + dir + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nStartupWMClass=iconara\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + dir + "/ICONARA.PNG\n"), std::string::npos) << entry;
    // The validator is optional: where the shell does not find it, this check is left out.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string cmd = "desktop-file-validate '" + EntryPath() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // The summary names the command and the application list.
    FinishInstall();
    EXPECT_EQ(ConsoleRowText(7), "To start the menu from a Linux shell, type:");
    EXPECT_EQ(ConsoleRowText(8), "  " + StartCommandText(dir, std::getenv("HOME") ? std::getenv("HOME") : ""));
    EXPECT_EQ(ConsoleRowText(9), "It is also in your desktop's list of applications, as Iconara.");
    // One row lower than without an entry, where the cursor ends on row 10.
    EXPECT_EQ(ConsoleWhereY(), 11);
    // The other test expects no file at this path, so the entry must not outlive this one.
    RemoveHostTree(EntryPath());
}

TEST_F(DesktopOffer, NoEscOrNoDesktopWriteNothingAndTheInstallationStands) {
    struct {
        const char* what;
        bool desktop;
        std::uint16_t key;
        std::size_t left;  // keys not read: no question was asked
    } cases[] = {
        {"No", true, CharKey('n'), 0},
        {"Esc", true, CharKey(27), 0},
        {"no desktop", false, CharKey('y'), 1},
    };
    for (const auto& c : cases) {
        // SetUp removed DISPLAY, so this variable alone decides. The last case must unset what the
        // earlier ones set.
        if (c.desktop)
            setenv("WAYLAND_DISPLAY", "wayland-9", 1);
        else
            unsetenv("WAYLAND_DISPLAY");
        KeyScript keys({c.key});
        OfferDesktopEntry();
        EXPECT_EQ(keys.Left(), c.left) << c.what;
        EXPECT_FALSE(DesktopEntryAdded) << c.what;
        EXPECT_FALSE(HostExists(EntryPath())) << c.what;
        // Esc declines only this question; it does not abort the installation.
        EXPECT_FALSE(InstallAborted) << c.what;
    }
    FinishInstall();
    EXPECT_EQ(ConsoleRowText(7), "To start the menu from a Linux shell, type:");
    EXPECT_EQ(ConsoleRowText(9), "");
    EXPECT_EQ(ConsoleWhereY(), 10);
}

}  // namespace
