/*
 * Checks how a window's placement is turned into text, read back and kept on disk. The first test
 * works on strings alone: one placement goes through format and parse, then a table of texts shows
 * which ones are accepted. The second points HOME and XDG_STATE_HOME at a scratch folder, so that
 * path, load and save act there, and restores both variables before it deletes the folder.
 */
#include "platform/display/window_state.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(WindowState, ReadsWhatItWritesAndRefusesDamagedFiles) {
    WindowPlacement p;
    p.Valid = true;
    // Negative on purpose: the sign has to survive the trip through text.
    p.X = -20;
    p.Y = 15;
    p.Width = 1280;
    p.Height = 960;
    p.Fullscreen = true;
    const WindowPlacement back = ParseWindowPlacement(FormatWindowPlacement(p));
    EXPECT_TRUE(back.Valid);
    EXPECT_EQ(back.X, -20);
    EXPECT_EQ(back.Y, 15);
    EXPECT_EQ(back.Width, 1280);
    EXPECT_EQ(back.Height, 960);
    EXPECT_TRUE(back.Fullscreen);

    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"position 1 2\nsize 640 480\n", true},                        // fullscreen line optional
        {"# a comment\nposition 1 2\nsize 640 480\nlater 5\n", true},  // unknown lines skipped
        {"size 640 480\n", false},                                     // no position
        {"position 1 2\n", false},                                     // no size
        {"position 1\nsize 640 480\n", false},                         // short line
        {"position 1 2 3\nsize 640 480\n", false},
        {"position 1 2\nsize 640 abc\n", false},
        {"position 1 2\nsize 10 10\n", false},  // too small to use
        {"position 1 2\nsize 640 99999\n", false},
        {"position 1 2\nsize 640 480\nfullscreen 7\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWindowPlacement(c.text).Valid, c.valid) << c.text;
}

TEST(WindowState, TheFileLivesInTheUsersStateFolder) {
    const std::string scratch = zk_test::MakeTempDir("zk_wstate_");
    const char* oldState = std::getenv("XDG_STATE_HOME");
    // Copied into a string, because the pointer from getenv may go stale once setenv or unsetenv
    // changes the variable.
    const std::string savedState = oldState ? oldState : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    unsetenv("XDG_STATE_HOME");
    setenv("HOME", scratch.c_str(), 1);
    EXPECT_EQ(WindowStatePath(), scratch + "/.local/state/iconara/window");
    setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
    EXPECT_EQ(WindowStatePath(), scratch + "/state/iconara/window");
    // Has to run before the save below: the scratch folder holds no state file yet, and a missing
    // file must give an invalid placement.
    EXPECT_FALSE(LoadWindowPlacement().Valid);
    WindowPlacement p;
    p.Valid = true;
    p.Width = 800;
    p.Height = 600;
    ASSERT_TRUE(SaveWindowPlacement(p));  // creates the folders
    EXPECT_EQ(LoadWindowPlacement().Width, 800);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(scratch + "/state/iconara")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left beside it";

    // A folder that cannot be made: nothing is remembered, nothing breaks.
    std::ofstream(scratch + "/blocker") << "x";
    // The state folder's path now names a regular file, and no directory can be created beneath
    // one, so the save has to report failure.
    setenv("XDG_STATE_HOME", (scratch + "/blocker").c_str(), 1);
    EXPECT_FALSE(SaveWindowPlacement(p));

    if (savedState.empty())
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::remove_all(scratch);
}

}  // namespace
