// Damaged and hostile files the menu reads, for real: the staged menu run headless on a damaged
// icon file, a macro that ends in the screen saver, a macro of one good line and thousands of bad
// ones, and a ZK.INF whose fields are out of range. Each once crashed or hung the menu; the time
// limit of a run turns a hang into status 124.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int KeyF4 = 190;
constexpr std::size_t IconRecordBytes = 1032, IconImageBytes = 516;

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        fs::create_directories(menu.Root() / "home");
        fs::create_directories(menu.Root() / "tmp");
    }
    // The run's own home and scratch folders.
    std::vector<std::string> Env(std::vector<std::string> more = {}) const {
        const std::string home = (menu.Root() / "home").string();
        for (std::string e :
             {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
              "XDG_DATA_HOME=" + home + "/.local/share", "TMPDIR=" + (menu.Root() / "tmp").string()})
            more.push_back(e);
        return more;
    }
    RunResult Play(const std::string& macro, const fs::path& shot, const std::vector<std::string>& args = {}) {
        WriteFile(menu.Dir() / "TEST.MAC", macro);
        std::vector<std::string> all = {"/CC:\\ZK\\TEST.MAC"};
        all.insert(all.end(), args.begin(), args.end());
        return menu.Run("zk_prog", all, Env({"ZK_SCREENSHOT=" + shot.string()}), "", 60);
    }
    static bool ReadShot(const fs::path& p, Picture& pic) {
        EXPECT_TRUE(ReadPicture(p, pic)) << pic.Error;
        return pic.Width > 0;
    }
    MenuInstall menu;
};

// Every record of the staged colour icon file, with the header words of one of its images set.
std::string WithHeaders(std::string file, std::size_t half, unsigned char lowWidth, unsigned char highWidth) {
    for (std::size_t at = 0; at + IconRecordBytes <= file.size(); at += IconRecordBytes) {
        file[at + half] = static_cast<char>(lowWidth);
        file[at + half + 1] = static_cast<char>(highWidth);
        file[at + half + 2] = static_cast<char>(lowWidth);
        file[at + half + 3] = static_cast<char>(highWidth);
    }
    return file;
}

// The blank icon in every record: header 29, 29 and the rows FF FF FF FC in both images.
std::string AllBlank(std::size_t records) {
    std::string record(IconRecordBytes, '\0');
    for (std::size_t half : {std::size_t(0), IconImageBytes}) {
        record[half] = record[half + 2] = 29;
        for (std::size_t i = 4; i < IconImageBytes; ++i) record[half + i] = static_cast<char>(i % 4 == 3 ? 0xFC : 0xFF);
    }
    std::string file;
    for (std::size_t n = 0; n < records; ++n) file += record;
    return file;
}

TEST_F(HostileInput, ADamagedIconFileIsDrawnAsBlankIconsAndKeptAsItIs) {
    const std::string original = ReadFile(menu.Dir() / "ZK_COLOR.DEF");
    ASSERT_GE(original.size(), 4 * IconRecordBytes);
    const std::size_t records = original.size() / IconRecordBytes;
    const std::string macro = Macro().Line(1, 0, 0, 0, 320, 240).Text();  // one mouse move, then the end

    // The same menu on an icon file of blank icons: what every damaged record must look like.
    WriteFile(menu.Dir() / "ZK_COLOR.DEF", AllBlank(records));
    const fs::path blankShot = menu.Root() / "blank.png";
    RunResult r = Play(macro, blankShot);
    ASSERT_EQ(r.Status, 0) << r.Output;
    Picture blank;
    ASSERT_TRUE(ReadShot(blankShot, blank));

    struct Damage {
        const char* What;
        std::size_t Half;
        unsigned char Low, High;
    };
    const Damage damages[] = {
        {"picture FFFFh", 0, 0xFF, 0xFF}, {"mask FFFFh", IconImageBytes, 0xFF, 0xFF}, {"picture 33 wide", 0, 32, 0}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.What);
        const std::string damaged = WithHeaders(original, d.Half, d.Low, d.High);
        WriteFile(menu.Dir() / "ZK_COLOR.DEF", damaged);
        const fs::path shot = menu.Root() / "damaged.png";
        r = Play(macro, shot);
        ASSERT_EQ(r.Status, 0) << "the menu must start on a damaged icon file\n" << r.Output;
        EXPECT_EQ(ReadFile(menu.Dir() / "ZK_COLOR.DEF"), damaged) << "the icon file is left as it was";
        Picture pic;
        ASSERT_TRUE(ReadShot(shot, pic));
        ASSERT_EQ(pic.Width, blank.Width);
        ASSERT_EQ(pic.Height, blank.Height);
        // Everything above the status line (which holds the clock) is as with blank icons.
        int differ = 0;
        for (int y = 0; y < pic.Height - 32; ++y)
            for (int x = 0; x < pic.Width; ++x) differ += pic.At(x, y) != blank.At(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(HostileInput, TheScreenSaverAsTheLastMacroEventEndsTheRun) {
    const fs::path shot = menu.Root() / "saver.png";
    RunResult r = Play(Macro().Key(KeyF4).Text(), shot);
    ASSERT_EQ(r.Status, 0) << "a headless run must end once its macro has ended\n" << r.Output;
    Picture pic;
    ASSERT_TRUE(ReadShot(shot, pic));
    // The saver is on the screen: black, with its box and the time in yellow.
    int yellow = 0, other = 0;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            const Colour c = pic.At(x, y);
            yellow += c == Colour(0xFFFF55);
            other += c != Colour(0xFFFF55) && c != Colour(0x000000);
        }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(other, 0);

    // In the middle of a macro the saver ends with the macro's next line, which goes on.
    r = Play(Macro().Key(KeyF4).AltX().Enter().Text(), menu.Root() / "after.png");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadFile(menu.Dir() / "ZK_APP.BAT"), "CD \\\r\n") << "Exit after the saver: the menu was left";
}

TEST_F(HostileInput, BadMacroLinesStopTheMacroBeforeTheirOneBox) {
    std::string macro = Macro().Line(1, 0, 0, 0, 320, 240).Text();
    for (int i = 0; i < 20000; ++i) macro += "this is not an event\r\n";
    const fs::path shot = menu.Root() / "box.png";
    RunResult r = Play(macro, shot);
    ASSERT_EQ(r.Status, 0) << "20,000 bad lines must not each open a box\n" << r.Output;
    // Saved as the box waited: the macro was already stopped.
    const std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    EXPECT_EQ(inf[44], 0) << "MacroMode";
    EXPECT_EQ(inf.substr(71, 4), std::string(4, '\0')) << "MacroLine";
    EXPECT_EQ(inf[235], 0) << "MacroFileName";
}

TEST_F(HostileInput, FieldsOfZkInfOutOfRangeAreBroughtIntoRange) {
    // A ZK.INF the menu wrote, then damaged: every colour 200, every switch 7, the mouse speed
    // 9, and a macro resumed at speed 255 (each pointer glide would wait 51 s).
    const fs::path shot = menu.Root() / "first.png";
    ASSERT_EQ(Play(Macro().Line(1, 0, 0, 0, 320, 240).Text(), shot).Status, 0);
    std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    for (int i = 0; i < 37; ++i) inf[i] = static_cast<char>(200);
    for (int i : {46, 47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58, 478}) inf[i] = 7;
    inf[38] = 9;
    inf[44] = 2;  // playing
    inf[45] = static_cast<char>(255);
    inf.replace(71, 4, std::string(4, '\0'));
    const std::string name = "C:\\ZK\\R.MAC";
    inf[235] = static_cast<char>(name.size());
    inf.replace(236, name.size(), name);
    const std::string before = inf;
    WriteFile(menu.Dir() / "ZK.INF", inf);
    WriteFile(menu.Dir() / "R.MAC", Macro().Release(100, 100).Release(300, 200).Release(500, 300).Text());

    RunResult r = menu.Run("zk_prog", {"/X"}, Env(), "", 60);
    ASSERT_EQ(r.Status, 0) << "three glides at speed 255 would take 153 s\n" << r.Output;
    const std::string after = menu.Settings();
    ASSERT_EQ(after.size(), 479u);
    for (int i = 0; i < 37; ++i) EXPECT_LE(static_cast<unsigned char>(after[i]), 15) << "colour " << i;
    for (int i : {46, 47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58, 478})
        EXPECT_LE(static_cast<unsigned char>(after[i]), 1) << "switch at " << i;
    EXPECT_LE(static_cast<unsigned char>(after[38]), 2) << "mouse speed";
    // The bytes the services keep travel as they were.
    EXPECT_EQ(after.substr(155, 80), before.substr(155, 80));
    EXPECT_EQ(after.substr(315, 87), before.substr(315, 87));
}

}  // namespace
