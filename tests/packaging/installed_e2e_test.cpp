// The menu installed as Linux software (cmake --install into a prefix of the test's own, and
// moved from there): the files under the prefix, the user's own menu directory made on the first
// start, nothing written under the prefix, one menu per menu directory, the window's class.
#include "tests/support/e2e_support.h"
#include "tests/support/xvfb_server.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace e2e;

// A tree of every file under a folder: its path, size and time of last change.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // Keys are paths relative to the folder, so two snapshots compare with ==: an entry added,
    // gone or changed makes the maps differ. Folders are entries too, and a folder's own time
    // changes when something is made or removed in it.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        // lstat records a symbolic link itself and not its target, so a link whose target is
        // missing still gets an entry.
        lstat(e.path().c_str(), &st);
        out[e.path().lexically_relative(dir).string()] = std::to_string(st.st_size) + "@" +
                                                         std::to_string(st.st_mtim.tv_sec) + "." +
                                                         std::to_string(st.st_mtim.tv_nsec);
    }
    return out;
}

// Each test gets a fresh install in a scratch folder that also holds the user's home and temporary
// folder. Run builds its environment from root_ and prefix_ at each call, so a test that has moved
// or unpacked the tree elsewhere only sets prefix_ to go on with it.
class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        // Run puts every command under setsid, so without it no test here can work. A skip in
        // SetUp leaves out the test body, but TearDown still runs, with root_ empty.
        if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "setsid is not installed";
        root_ = zk_test::MakeTempDir("zk_installed_");
        ASSERT_FALSE(root_.empty());
        prefix_ = root_ / "opt" / "iconara";
        // ZK_BUILD_DIR is a string literal joined to its neighbours at compile time. What the
        // install prints goes to a log, which the check below shows on failure.
        const std::string cmd = "cmake --install '" ZK_BUILD_DIR "' --prefix '" + prefix_.string() + "' > '" +
                                (root_ / "install.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(root_ / "install.log");
        // Only home and tmp are made here. The menu directory under home is left out on purpose,
        // since the first start has to make it.
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "tmp");
    }
    void TearDown() override {
        // The empty check matters after a skip or a failed MakeTempDir. ZK_E2E_KEEP keeps the
        // folder for a look afterwards, whatever its value, even an empty one.
        if (!root_.empty() && std::getenv("ZK_E2E_KEEP") == nullptr) fs::remove_all(root_);
    }

    fs::path Home() const { return root_ / "home"; }
    // This must agree with the XDG_DATA_HOME that Run sets, or the tests would look for the user's
    // menu in the wrong place.
    fs::path MenuDir() const { return Home() / ".local" / "share" / "iconara"; }

    // Runs a command line (the installed start command as "$ICONARA") with the user's folders in
    // the scratch folder, headless unless the environment says otherwise, no terminal.
    RunResult Run(const std::string& commandLine, const std::vector<std::string>& env = {}, int seconds = 60) {
        const fs::path out = root_ / "output.txt";
        const std::string home = Home().string();
        // The command starts in root_, so relative names such as first.txt or ./drive.sh lie
        // there. The display variables are removed first and the fixed settings follow.
        std::string cmd = "cd '" + root_.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TERMINAL ZK_VIDEO=headless 'ZK_DRIVES=C=" + home +
                          ";D=/' 'HOME=" + home + "' 'XDG_CONFIG_HOME=" + home + "/.config' 'XDG_STATE_HOME=" + home +
                          "/.local/state' 'XDG_DATA_HOME=" + home + "/.local/share' 'XDG_CACHE_HOME=" + home +
                          "/.cache' 'TMPDIR=" + (root_ / "tmp").string() +
                          "' 'ICONARA=" + (prefix_ / "bin" / "iconara").string() + "'";
        // These come after the fixed settings, and env lets the last assignment of a name win:
        // "ZK_VIDEO=" undoes the headless setting and a DISPLAY given here is set again after its
        // removal.
        for (const std::string& e : env) cmd += " '" + e + "'";
        // setsid -w gives the command a session without a terminal, yet waits for it and passes
        // its exit status on. timeout ends a hanging command with status 124. The single quotes
        // keep "$ICONARA" from the outer shell, so the inner sh expands it from the environment
        // set above.
        cmd += " setsid -w timeout " + std::to_string(seconds) + " sh -c '" + commandLine + "' < /dev/null > '" +
               out.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        RunResult r;
        // A normal end gives the exit code; an end by a signal gives 128 plus its number, as
        // shells do, so signal 9 becomes 137.
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.Output = ReadFile(out);
        return r;
    }

    // prefix_ must point at the tree to be run before Run is called, because the start command's
    // path is made from it. It stays under root_, so TearDown removes a moved tree as well.
    fs::path root_, prefix_;
};

TEST_F(Installed, ThePrefixHoldsTheCommandTheProgramsTheDataAndWhatTheDesktopReads) {
    for (const char* file :
         {"bin/iconara", "bin/zkzip", "libexec/iconara/zk_prog", "libexec/iconara/ZK_PROG.OVR", "share/iconara/ZK.HLP",
          "share/iconara/ZK_COLOR.DEF", "share/iconara/ZK_MONO.DEF", "share/iconara/MENU.TXT", "share/iconara/DEMO.MAC",
          "share/applications/iconara.desktop", "share/metainfo/net.iconara.iconara.metainfo.xml",
          "share/man/man1/iconara.1.gz", "share/man/man1/zkzip.1.gz", "share/doc/iconara/copyright"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        Picture icon;
        ASSERT_TRUE(ReadPicture(prefix_ / "share/icons/hicolor" / name / "apps/iconara.png", icon))
            << name << ": " << icon.Error;
        EXPECT_EQ(icon.Width, size);
        EXPECT_EQ(icon.Height, size);
    }
    const std::string entry = ReadFile(prefix_ / "share/applications/iconara.desktop");
    // The line ends on both sides make each text match a whole line only: "TryExec=iconara" would
    // not pass for the Exec line.
    for (const char* line : {"\nExec=iconara\n", "\nIcon=iconara\n", "\nStartupWMClass=iconara\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    // The outside checkers are optional: where one is not installed its check is left out and the
    // test goes on.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        RunResult v = Run("desktop-file-validate " + (prefix_ / "share/applications/iconara.desktop").string());
        EXPECT_EQ(v.Status, 0) << v.Output;
        // The output must be empty as well, so a remark that leaves the status at 0 still fails
        // the test.
        EXPECT_EQ(v.Output, "");
    }
    if (std::system("command -v appstreamcli >/dev/null 2>&1") == 0) {
        // --no-net keeps the result from depending on a network connection.
        RunResult v = Run("appstreamcli validate --no-net " +
                          (prefix_ / "share/metainfo/net.iconara.iconara.metainfo.xml").string());
        EXPECT_EQ(v.Status, 0) << v.Output;
    }
    // The manual pages read as manual pages.
    if (std::system("command -v man >/dev/null 2>&1") == 0) {
        // The pipe into cat keeps man from starting a pager. The status would be that of cat, so
        // the text is checked instead.
        RunResult man = Run("man -l " + (prefix_ / "share/man/man1/iconara.1.gz").string() + " | cat");
        EXPECT_NE(man.Output.find("XDG_DATA_HOME"), std::string::npos) << man.Output;
    }
}

TEST_F(Installed, DestdirPutsTheTreeUnderItWithThePrefixInside) {
    const fs::path dest = root_ / "dest";
    // DESTDIR is put in front of the prefix, so /usr/bin becomes dest/usr/bin and the system's own
    // /usr is not touched.
    const std::string cmd = "DESTDIR='" + dest.string() + "' cmake --install '" ZK_BUILD_DIR "' --prefix /usr > '" +
                            (root_ / "destdir.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(root_ / "destdir.log");
    EXPECT_TRUE(fs::is_regular_file(dest / "usr/bin/iconara"));
    EXPECT_TRUE(fs::is_regular_file(dest / "usr/libexec/iconara/zk_prog"));
    EXPECT_TRUE(fs::is_regular_file(dest / "usr/share/icons/hicolor/48x48/apps/iconara.png"));
}

TEST_F(Installed, EveryProgramAnswersHelpAndVersionOnStandardOutput) {
    for (const std::string program : {"bin/iconara", "libexec/iconara/zk_prog"}) {
        const std::string path = (prefix_ / program).string();
        // Standard error is thrown away, so text written there instead of to standard output would
        // be missing from the comparison.
        RunResult version = Run(path + " --version 2>/dev/null");
        EXPECT_EQ(version.Status, 0) << program;
        EXPECT_EQ(version.Output, fs::path(program).filename().string() + " (Iconara) " + ZK_VERSION + "\n");
        RunResult help = Run(path + " --help 2>/dev/null");
        EXPECT_EQ(help.Status, 0) << program;
        // rfind with position 0 can match only at the very start, so 0 means that the help begins
        // with the usage line.
        EXPECT_EQ(help.Output.rfind("Usage: " + fs::path(program).filename().string(), 0), 0u) << help.Output;
    }
    // --help answers without starting the menu: no menu directory is made.
    EXPECT_FALSE(fs::exists(MenuDir()));
    // Here standard error is kept, so anything printed beside the version line fails the exact
    // comparison.
    RunResult install = Run("'" ZK_DIST_DIR "/install' --version");
    EXPECT_EQ(install.Status, 0);
    EXPECT_EQ(install.Output, std::string("install (Iconara) ") + ZK_VERSION + "\n");
    // The build's own tools answer the same way.
    for (const std::string tool : {"iconc", "testcard", "appicon", "zkzip"}) {
        const std::string path = std::string(ZK_BIN_DIR) + "/" + tool;
        RunResult version = Run("'" + path + "' --version 2>/dev/null");
        EXPECT_EQ(version.Status, 0) << tool;
        EXPECT_EQ(version.Output, tool + " (Iconara) " + ZK_VERSION + "\n");
        RunResult help = Run("'" + path + "' --help 2>/dev/null");
        EXPECT_EQ(help.Status, 0) << tool;
        EXPECT_NE(help.Output.find(tool), std::string::npos) << help.Output;
    }
}

TEST_F(Installed, TheFirstStartMakesTheUsersMenuAndNothingIsWrittenUnderThePrefix) {
    // Taken before the first start, so the comparison further down covers both the first run and
    // the one with the macro.
    const auto before = Snapshot(prefix_);
    RunResult first = Run("\"$ICONARA\"");
    // Status 0 also shows that the start came to an end by itself, since a timeout would give 124.
    ASSERT_EQ(first.Status, 0) << first.Output;
    ASSERT_TRUE(fs::is_directory(MenuDir())) << first.Output;
    EXPECT_EQ(ReadFile(MenuDir() / "MENU.TXT"), ReadFile(prefix_ / "share/iconara/MENU.TXT")) << "the demo menu";
    EXPECT_EQ(ReadFile(MenuDir() / "ZK_COLOR.DEF"), ReadFile(prefix_ / "share/iconara/ZK_COLOR.DEF"));
    // The data files are copies the user may change, but the program is a link to the installed
    // one.
    EXPECT_EQ(fs::read_symlink(MenuDir() / "zk_prog"), prefix_ / "libexec/iconara/zk_prog");

    // A run of its own: the next page, then Exit; settings and batch go to the user's menu.
    WriteFile(MenuDir() / "PAGE2.MAC", Macro().PgDn().AltX().Enter().Text());
    RunResult second = Run("\"$ICONARA\" /CPAGE2.MAC");
    ASSERT_EQ(second.Status, 0) << second.Output;
    const std::string inf = ReadFile(MenuDir() / "ZK.INF");
    // The size is asserted first, because the next check reads byte 40 and would be out of range
    // in a missing or short file.
    ASSERT_EQ(inf.size(), 479u) << second.Output;
    EXPECT_EQ(static_cast<unsigned char>(inf[40]), 2) << "the page the menu was left on";
    EXPECT_EQ(ReadFile(MenuDir() / "ZK_APP.BAT"), "CD \\\r\n");
    EXPECT_EQ(Snapshot(prefix_), before) << "something was written under the prefix";

    // The user's menu is kept: a later start neither copies the demo menu over it nor the icons.
    WriteFile(MenuDir() / "MENU.TXT", ChessMenu());
    RunResult third = Run("\"$ICONARA\"");
    ASSERT_EQ(third.Status, 0) << third.Output;
    EXPECT_EQ(ReadFile(MenuDir() / "MENU.TXT"), ChessMenu());
}

TEST_F(Installed, AMovedPrefixStillRunsAndTheUsersLinksFollowIt) {
    ASSERT_EQ(Run("\"$ICONARA\"").Status, 0);
    const fs::path moved = root_ / "elsewhere";
    // Both folders lie under root_, so this is a plain rename. The links made by the first start
    // now point to a path that is gone, and the next start has to renew them.
    fs::rename(prefix_, moved);
    prefix_ = moved;
    WriteFile(MenuDir() / "PAGE2.MAC", Macro().PgDn().AltX().Enter().Text());
    RunResult r = Run("\"$ICONARA\" /CPAGE2.MAC");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(fs::read_symlink(MenuDir() / "ZK_PROG.OVR"), moved / "libexec/iconara/ZK_PROG.OVR");
    const std::string inf = ReadFile(MenuDir() / "ZK.INF");
    ASSERT_EQ(inf.size(), 479u) << r.Output;
    EXPECT_EQ(static_cast<unsigned char>(inf[40]), 2) << r.Output;
}

TEST_F(Installed, ASecondStartOnTheSameMenuEndsAndLeavesTheRunningOneAlone) {
    ASSERT_EQ(Run("\"$ICONARA\"").Status, 0);
    // One icon that runs a program for a while; the macro starts it, and when the menu is back
    // (the macro goes on from where it was) leaves the menu.
    WriteFile(MenuDir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n"
              "1 4 65 0 100 100 40 46 1 0 0\r\nWait\r\nC:\\\r\n~/wait.sh\r\n\r\n");
    // The file "started" tells the test that the program is running. The four seconds of sleep
    // leave time for a second start while the first menu still waits for it.
    WriteFile(Home() / "wait.sh", "#!/bin/sh\ntouch started\nsleep 4\n");
    fs::permissions(Home() / "wait.sh", fs::perms::owner_all);
    WriteFile(MenuDir() / "WAIT.MAC", Macro().Key('A').Enter().AltX().Enter().Text());
    const fs::path started = Home() / "started";
    // The first menu runs in the background with its output in first.txt, so both.Output holds
    // only what the second start says. The loop waits at most 200 times 0.1 seconds, 20 in all. A
    // bare wait returns 0 whatever the first menu returned, so its end is judged by the files it
    // leaves.
    RunResult both =
        Run("\"$ICONARA\" /CWAIT.MAC > first.txt 2>&1 & "
            "i=0; while [ ! -e " +
            started.string() +
            " ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done; "
            "\"$ICONARA\"; echo second=$?; wait");
    ASSERT_EQ(both.Status, 0) << both.Output;
    EXPECT_TRUE(fs::exists(started)) << ReadFile(root_ / "first.txt");
    EXPECT_NE(both.Output.find("is already running"), std::string::npos) << both.Output;
    EXPECT_NE(both.Output.find("second=0"), std::string::npos) << both.Output;
    // The first run went on to its end: back from the program and left by Exit.
    EXPECT_EQ(ReadFile(MenuDir() / "ZK_APP.BAT"), "CD \\\r\n") << ReadFile(root_ / "first.txt");
    // Its lock went with it: the next start runs.
    RunResult after = Run("\"$ICONARA\"");
    EXPECT_EQ(after.Status, 0);
    EXPECT_EQ(after.Output.find("already running"), std::string::npos) << after.Output;
}

TEST_F(Installed, TheWindowIsOfClassIconaraWithItsIconAndASecondStartOpensNoSecondWindow) {
    for (const char* tool : {"xdotool", "xprop"})
        if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer x;
    ASSERT_TRUE(x.Start());
    // This headless start makes the menu directory beforehand, so the script below finds it ready.
    ASSERT_EQ(Run("\"$ICONARA\"").Status, 0);
    // The number of files here is the script's clock: settle waits until there are more than the
    // count it is given, for at most 300 times 0.05 seconds. The count is taken before Alt+X is
    // sent, so the frame that key brings cannot be missed.
    const fs::path frames = root_ / "frames";
    fs::create_directories(frames);
    // Each key waits for the screen it brings (a new frame), however busy the machine.
    WriteFile(
        root_ / "drive.sh",
        "\"$ICONARA\" & menu=$!\n"
        "win=$(timeout 20 xdotool search --sync --class '^iconara$' | head -n 1)\n"
        "[ -n \"$win\" ] || { kill $menu; exit 3; }\n"
        "frames() { ls \"$ZK_SCREENSHOT_DIR\" | wc -l; }\n"
        "settle() { i=0; while [ \"$(frames)\" -le \"$1\" ] && [ $i -lt 300 ]; do sleep 0.05; i=$((i+1)); done; }\n"
        "settle 0\n"
        "xprop -id $win WM_CLASS\n"
        "xprop -id $win _NET_WM_ICON | head -n 1\n"
        // Another window over the menu's, when there is a terminal program to show one.
        "if command -v xterm >/dev/null; then xterm -geometry 200x70+0+0 & cover=$!; "
        "timeout 20 xdotool search --sync --class '^xterm$' >/dev/null; fi\n"
        "\"$ICONARA\"; echo second=$?\n"
        "sleep 0.5\n"
        // The windows from the top down: the menu's first again.
        "echo top=$(xwininfo -root -children | grep -E '\\(\"(iconara|xterm)\" ' | head -n 1)\n"
        "[ -n \"$cover\" ] && kill $cover\n"
        "echo windows=$(xdotool search --class '^iconara$' | wc -l)\n"
        "n=$(frames); xdotool mousemove --window $win 10 60 key alt+x; settle $n\n"
        "xdotool key Return\n"
        "wait $menu\n");
    // The script ends with the first menu's own exit status, or with 3 when no window came up. The
    // dummy audio driver lets SDL run without a sound device.
    RunResult r =
        Run("sh ./drive.sh",
            {"ZK_VIDEO=", "DISPLAY=" + x.Name(), "SDL_AUDIODRIVER=dummy", "ZK_SCREENSHOT_DIR=" + frames.string()}, 60);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("WM_CLASS(STRING) = \"iconara\", \"iconara\""), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("Icon (64 x 64)"), std::string::npos) << r.Output;
    EXPECT_EQ(ReadFile(MenuDir() / "ZK_APP.BAT"), "CD \\\r\n") << "the first menu was left by Exit";
    EXPECT_NE(r.Output.find("second=0"), std::string::npos) << r.Output;
    // The line end keeps a count such as 10 from matching.
    EXPECT_NE(r.Output.find("windows=1\n"), std::string::npos) << r.Output;
    // Without xterm nothing was laid over the menu, so the order of the windows would prove
    // nothing.
    if (HaveProgram("xterm")) {
        // The search begins at "top=", so text printed earlier cannot match. If "top=" is missing,
        // the inner find gives npos and the check fails.
        EXPECT_NE(r.Output.find("(\"iconara\" \"iconara\")", r.Output.find("top=")), std::string::npos)
            << "the second start did not bring the menu's window to the front:\n"
            << r.Output;
    }
}

// The Debian package, made from the build by cpack into the test's own folder, unpacked there
// and run from where it lies.
TEST_F(Installed, TheDebianPackageDeclaresItsDependenciesAndRunsUnpackedAnywhere) {
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
        if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path out = root_ / "package";
    // Packing gets 300 seconds instead of the usual 60.
    RunResult made =
        Run("cpack -G DEB -B '" + out.string() + "' --config '" ZK_BUILD_DIR "/CPackConfig.cmake'", {}, 300);
    ASSERT_EQ(made.Status, 0) << made.Output;
    const fs::path deb = out / (std::string("iconara_") + ZK_VERSION + "_amd64.deb");
    ASSERT_TRUE(fs::exists(deb)) << made.Output;
    RunResult depends = Run("dpkg-deb -f '" + deb.string() + "' Depends");
    // Parts of names are enough, since package names carry more after them: "libpng" also finds
    // "libpng16-16".
    for (const char* lib : {"libsdl2", "libpng", "libc6"})
        EXPECT_NE(depends.Output.find(lib), std::string::npos) << depends.Output;
    if (HaveProgram("lintian")) {
        // The closing "true" hides lintian's own status, so only lines marked as errors count and
        // warnings pass.
        RunResult lint = Run("lintian '" + deb.string() + "' 2>/dev/null; true", {}, 300);
        EXPECT_EQ(lint.Output.find("E: "), std::string::npos) << lint.Output;
    }
    const fs::path unpacked = root_ / "unpacked";
    // -x only unpacks the files: nothing is installed on the system and no root rights are needed.
    ASSERT_EQ(Run("dpkg-deb -x '" + deb.string() + "' '" + unpacked.string() + "'").Status, 0);
    for (const char* file :
         {"usr/bin/iconara", "usr/share/applications/iconara.desktop", "usr/share/man/man1/iconara.1.gz"})
        EXPECT_TRUE(fs::exists(unpacked / file)) << file;
    // From here on Run starts the unpacked command, and the user's links must lead into this tree.
    prefix_ = unpacked / "usr";
    ASSERT_EQ(Run("\"$ICONARA\"").Status, 0);
    WriteFile(MenuDir() / "PAGE2.MAC", Macro().PgDn().AltX().Enter().Text());
    RunResult r = Run("\"$ICONARA\" /CPAGE2.MAC");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(fs::read_symlink(MenuDir() / "zk_prog"), unpacked / "usr/libexec/iconara/zk_prog");
    const std::string inf = ReadFile(MenuDir() / "ZK.INF");
    ASSERT_EQ(inf.size(), 479u) << r.Output;
    EXPECT_EQ(static_cast<unsigned char>(inf[40]), 2) << r.Output;
}

}  // namespace
