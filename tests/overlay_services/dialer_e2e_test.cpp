// The dialer for real: the headless menu, its COM1 a pseudo-terminal whose near end the test
// holds as the modem, is set up through Setup "Dialer" and then dials a Dialer icon from a macro.
#include "tests/support/e2e_support.h"
#include "tests/support/pty_modem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace e2e;

namespace {

constexpr int AltM = 178, AltS = 159, AltD = 160, Tab = 9, CtrlEnd = 245;

// One page with a Dialer icon (speed key M) whose text tries to smuggle a modem command in.
std::string DialerMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 7 77 0 100 100 40 46 0 1 0\r\n"
           "Mother\r\n"
           "555-0100;ATH1\r\n"
           "\r\n"
           "\r\n";
}

class DialerRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        if (!modem.Ready()) GTEST_SKIP() << "no pseudo-terminal available";
        WriteFile(menu.Dir() / "MENU.TXT", DialerMenu());
    }
    MenuInstall menu;
    PtyModem modem{1};
};

}  // namespace

TEST_F(DialerRun, TheSetUpDialerDialsAnIconAndHangsUp) {
    Macro macro;
    macro.Key(AltM)
        .Key(AltS)
        .Key(AltD)  // MODIFY, Setup, Dialer
        .Key(AltS)  // speed 2400 -> 4800 baud
        .Key(Tab)
        .Key(CtrlEnd)
        .Keys("ATH")  // the hang-up command
        .Enter()      // Ok
        .Enter()      // Setup "ENTER=Done": the settings are saved
        .Key(AltD)    // leave MODIFY mode
        .Keys("M")
        .Enter()   // the Dialer icon, "Activate this Item?" yes
        .Enter();  // the dialing box: the phone is picked up
    WriteFile(menu.Dir() / "DIAL.MAC", macro.Text());
    fs::create_directories(menu.Root() / "frames");
    RunResult r =
        menu.Run("zk_prog", {"/CC:\\ZK\\DIAL.MAC"},
                 {"ZK_COM1=" + modem.DeviceName(), "ZK_SCREENSHOT_DIR=" + (menu.Root() / "frames").string()}, "", 30);
    ASSERT_EQ(r.Status, 0) << r.Output;

    // The modem heard the dial command, cut after the ";", and then the new hang-up command.
    EXPECT_EQ(modem.Received(), "ATDT555-0100;\rATH\r");
    termios tio = modem.LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B4800));

    // The settings went to the dialer's bytes of ZK.INF.
    std::string inf = menu.Settings();
    ASSERT_EQ(inf.size(), 479u);
    EXPECT_EQ(inf[59], 1);
    EXPECT_EQ(inf[60], 0);                                 // COM1
    EXPECT_EQ(static_cast<unsigned char>(inf[61]), 0xC3);  // 4800 baud, no parity, 1 stop bit, 8 bits
    EXPECT_EQ(inf.substr(155, 5), std::string("\x04"
                                              "ATDT"));
    EXPECT_EQ(inf.substr(195, 4), std::string("\x03"
                                              "ATH"));

    // The dialing box, wider than the question before it, was the last screen the reader waited
    // on before the menu came back: the interior grey from x = 140 to 500 where the desk was.
    std::vector<fs::path> frames;
    for (const auto& f : fs::directory_iterator(menu.Root() / "frames")) frames.push_back(f.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_GE(frames.size(), 3u);
    const std::vector<std::array<int, 2>> points = {{140, 250}, {500, 250}, {320, 200}, {166, 226}};
    const Colour grey = 0xAAAAAA, desk = 0x00AAAA;
    Picture box, question, after;
    ASSERT_TRUE(ReadPicture(frames[frames.size() - 2], box)) << box.Error;
    ASSERT_TRUE(ReadPicture(frames[frames.size() - 3], question)) << question.Error;
    ASSERT_TRUE(ReadPicture(frames.back(), after)) << after.Error;
    for (const auto& [x, y] : points) {
        EXPECT_EQ(box.At(x, y), grey) << "dialing box at " << x << "," << y;
        EXPECT_EQ(after.At(x, y), desk) << "after the box at " << x << "," << y;
    }
    EXPECT_EQ(question.At(points[0][0], points[0][1]), desk) << "the question is narrower than the dialing box";
}
