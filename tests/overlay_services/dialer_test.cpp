// The dialer: its settings in the record, the Dialer setup with the keys a user would give, and
// dialing an item against a pseudo-terminal standing in for the modem on COM1.
#include "overlay_services/services.h"
#include "services_fixture.h"
#include "tests/support/pty_modem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace screen_test;

namespace {

constexpr std::uint8_t ScanCtrlEnd = 117, ScanAltP = 25, ScanAltL = 38, ScanAltS = 31, ScanAltY = 21, ScanAltO = 24,
                       ScanAltD = 32;
constexpr std::uint8_t Shift = 0x02;  // left Shift in the shift-state byte

constexpr std::size_t DialerBytes[][2] = {{59, 71}, {155, 235}};  // [first, end) offsets the dialer owns

const std::uint8_t* Bytes(const SettingsRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }

// Whether two records differ only inside the dialer's bytes.
bool SameOutsideDialer(const SettingsRecord& a, const SettingsRecord& b) {
    for (std::size_t i = 0; i < SettingsRecordSize; ++i) {
        bool dialer = false;
        for (const auto& range : DialerBytes) dialer = dialer || (i >= range[0] && i < range[1]);
        if (!dialer && Bytes(a)[i] != Bytes(b)[i]) return false;
    }
    return true;
}

class DialerTest : public MenuDirScreenTest {
protected:
    void SetUp() override {
        MenuDirScreenTest::SetUp();
        unsetenv("ZK_COM1");
        unsetenv("ZK_COM2");
        // A record with a little of everything outside the dialer's bytes, zeros inside them.
        std::uint8_t* raw = reinterpret_cast<std::uint8_t*>(&Settings);
        for (std::size_t i = 0; i < SettingsRecordSize; ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
        for (const auto& range : DialerBytes) std::memset(raw + range[0], 0, range[1] - range[0]);
        screen_test::SetDefaultScheme();
        Settings.ThreeDStyle = 1;
        Settings.ScreenSaverMinutes = 0;
        Settings.MacroMode = 0;
        before = Settings;
    }
    void TearDown() override {
        for (int port = 0; port < 4; ++port) BiosSerialClose(port);
        unsetenv("ZK_COM1");
        unsetenv("ZK_COM2");
        MenuDirScreenTest::TearDown();
    }
    static void Alt(std::uint8_t scan, std::uint8_t shift = 0) { Extended(scan, shift); }
    SettingsRecord before{};
};

}  // namespace

TEST_F(DialerTest, SettingsLiveInTheDialerBytesWithDefaultsForAnOlderRecord) {
    // Zeros there (an older record) give the defaults.
    ovl::DialerSettings zero = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(zero.Port, 0);
    EXPECT_EQ(zero.LineParameters, 0xA3);  // 2400 baud, no parity, 1 stop bit, 8 bits
    EXPECT_FALSE(zero.Pulse);
    EXPECT_EQ(zero.DialPrefix, "ATDT");
    EXPECT_EQ(zero.HangUp, "ATH0");

    // What is stored reads back, and nothing outside the dialer's bytes changes.
    ovl::DialerSettings s;
    s.Port = 3;
    s.LineParameters = 0x5E;
    s.Pulse = true;
    s.DialPrefix = "ATX3DP";
    s.HangUp = "+++ATH";
    ovl::StoreDialerSettings(Settings, s);
    EXPECT_TRUE(SameOutsideDialer(Settings, before));
    const std::uint8_t* raw = Bytes(Settings);
    EXPECT_EQ(raw[59], 1);
    EXPECT_EQ(raw[60], 3);
    EXPECT_EQ(raw[61], 0x5E);
    EXPECT_EQ(raw[62], 1);
    EXPECT_EQ(raw[155], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 156), 6), "ATX3DP");
    EXPECT_EQ(raw[195], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 196), 6), "+++ATH");
    ovl::DialerSettings back = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(back.Port, 3);
    EXPECT_EQ(back.LineParameters, 0x5E);
    EXPECT_TRUE(back.Pulse);
    EXPECT_EQ(back.DialPrefix, "ATX3DP");
    EXPECT_EQ(back.HangUp, "+++ATH");

    // Damaged values: a port beyond COM4 and an over-long text are not taken as they stand.
    Settings.Services59[1] = 9;
    Settings.Services155[0] = 200;
    back = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(back.Port, 0);
    EXPECT_EQ(back.DialPrefix.size(), 39u);

    // DefaultSettings stores the defaults themselves.
    ovl::DefaultSettings();
    EXPECT_EQ(Settings.Services59[0], 1);
    ovl::DialerSettings fresh = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(fresh.LineParameters, 0xA3);
    EXPECT_EQ(fresh.DialPrefix, "ATDT");
    EXPECT_EQ(fresh.HangUp, "ATH0");
}

TEST_F(DialerTest, OnlyTheCharactersOfANumberAreDialed) {
    struct Case {
        std::string text, dialed;
    };
    const Case cases[] = {
        {"555-0100", "555-0100"},
        {"+49 (89) 123.45", "+49 (89) 123.45"},
        {"9W,555 1234", "9W,555 1234"},
        {"*70,t555#p12!@", "*70,t555#p12!@"},
        {"555;H1", "555;"},      // nothing may follow the return to command mode
        {"555\r\nATZ", "555T"},  // no line end, no command letters
        {std::string("555\0ATH1", 8), "555T1"},
        {"  Mom: 555-1234  ", "555-1234"},
        {"Mom", ""},  // nothing to dial
        {"TPW,;", ""},
        {"", ""},
    };
    for (const Case& c : cases) { EXPECT_EQ(ovl::DialString(c.text), c.dialed) << c.text; }

    struct Mode {
        std::string prefix;
        bool pulse;
        std::string result;
    };
    const Mode modes[] = {
        {"ATDT", true, "ATDP"}, {"ATDP", false, "ATDT"}, {"atdt", true, "atdp"},
        {"ATD", true, "ATDP"},  {"ATX3", true, "ATX3"},  {"", false, ""},
    };
    for (const Mode& m : modes) { EXPECT_EQ(ovl::PrefixForDialMode(m.prefix, m.pulse), m.result) << m.prefix; }
}

TEST_F(DialerTest, SetupStepsEverySettingAndKeepsItOnlyWithOk) {
    // Esc: every step taken in the dialog is forgotten.
    Alt(ScanAltP);
    Alt(ScanAltS);
    Key(27);
    ovl::SetupDialer();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(std::memcmp(&Settings, &before, SettingsRecordSize), 0);
    EXPECT_FALSE(DialogShown);
    EXPECT_EQ(HelpTopic, "DIALER");

    Alt(ScanAltP);
    Alt(ScanAltP);         // COM3
    Alt(ScanAltL);         // pulse: the prefix becomes ATDP
    Alt(ScanAltS, Shift);  // one speed down: 1200 baud
    Alt(ScanAltY);         // odd parity
    Alt(ScanAltO);         // 2 stop bits
    Alt(ScanAltD);         // 8 data bits wrap round to 5
    Key(9);                // to the hang-up command
    Extended(ScanCtrlEnd);
    Keys("ATH");
    Key(13);
    ovl::SetupDialer();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(SameOutsideDialer(Settings, before));
    ovl::DialerSettings s = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(s.Port, 2);
    EXPECT_TRUE(s.Pulse);
    EXPECT_EQ(s.LineParameters, 0x8C);  // 100 01 1 00: 1200 baud, odd, 2 stop bits, 5 bits
    EXPECT_EQ(s.DialPrefix, "ATDP");
    EXPECT_EQ(s.HangUp, "ATH");

    // A prefix typed with its own dial mode decides tone or pulse; the other steps go round.
    Extended(ScanCtrlEnd);
    Keys("atx4dt");
    Alt(ScanAltP, Shift);  // back to COM2
    Alt(ScanAltY);         // even parity
    Alt(ScanAltY);         // none
    Alt(ScanAltO);         // 1 stop bit
    Key(13);
    ovl::SetupDialer();
    EXPECT_TRUE(ScriptDone());
    s = ovl::DialerSettingsOf(Settings);
    EXPECT_EQ(s.Port, 1);
    EXPECT_FALSE(s.Pulse);
    EXPECT_EQ(s.LineParameters, 0x80);  // 1200 baud, no parity, 1 stop bit, 5 bits
    EXPECT_EQ(s.DialPrefix, "atx4dt");
}

TEST_F(DialerTest, DialingSendsPrefixNumberAndThenTheHangUp) {
    PtyModem modem(1);
    if (!modem.Ready()) GTEST_SKIP() << "no pseudo-terminal available";
    // Something the modem said before the call is not taken as its answer.
    modem.Answer("BUSY\r\n");
    ASSERT_TRUE(modem.AnswerArrived(6));
    Key(13);
    ovl::DialItem("Mother", "Mom: 555-0100;ATH1\r\nATZ");
    EXPECT_TRUE(ScriptDone()) << "one box, no message about an answer";
    EXPECT_FALSE(DialogShown);
    EXPECT_EQ(Controls[2].Text, "Dialing Mother...");
    EXPECT_EQ(Controls[3].Text, "Number: 555-0100;");
    EXPECT_EQ(HelpTopic, "DIAL");
    EXPECT_EQ(modem.Received(), "ATDT555-0100;\rATH0\r");
    termios tio = modem.LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B2400));

    // The settings of the setup: their prefix, hang-up and line.
    ovl::DialerSettings s;
    s.DialPrefix = "ATDP";
    s.HangUp = "ATH";
    s.LineParameters = 0xE3;
    ovl::StoreDialerSettings(Settings, s);
    Key(27);
    ovl::DialItem("Office", "(089) 1234");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(modem.Received(), "ATDP(089) 1234\rATH\r");
    tio = modem.LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));

    // A text with nothing to dial: a message, and the modem hears nothing.
    Key(13);
    ovl::DialItem("Nobody", "call me");
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Controls[2].Text, "This item holds no telephone number to dial.");
    EXPECT_EQ(modem.Received(), "");
}

namespace {

// The modem answers BUSY as soon as it has received the dial command.
PtyModem* BusyModem = nullptr;
std::string SentToBusyModem;
void AnswerBusy(int ms) {
    if (BusyModem && SentToBusyModem.find('\r') == std::string::npos) {
        SentToBusyModem += BusyModem->Received(4096, 0);
        if (SentToBusyModem.find('\r') != std::string::npos) {
            BusyModem->Answer("\r\nBUSY\r\n");
            BusyModem->AnswerArrived(8);
        }
    }
    ScriptPump(ms);
}

}  // namespace

TEST_F(DialerTest, AModemAnswerThatTheCallFailedIsShownAfterHangingUp) {
    PtyModem modem(1);
    if (!modem.Ready()) GTEST_SKIP() << "no pseudo-terminal available";
    BusyModem = &modem;
    SentToBusyModem.clear();
    SetPumpHook(AnswerBusy);
    Key(13);  // the dialing box
    Key(13);  // "The modem answered: BUSY"
    ovl::DialItem("Mother", "555-0100");
    BusyModem = nullptr;
    EXPECT_TRUE(ScriptDone()) << "the answer was shown in a box of its own";
    EXPECT_EQ(Controls[2].Text, "The modem answered: BUSY");
    EXPECT_EQ(SentToBusyModem + modem.Received(), "ATDT555-0100\rATH0\r");
}

TEST_F(DialerTest, APortWithoutDeviceSaysSoInsteadOfDialing) {
    // COM1 unset, and COM2 naming what cannot be opened.
    setenv("ZK_COM2", (root / "no-such-device").c_str(), 1);
    for (int port : {0, 1}) {
        ovl::DialerSettings s;
        s.Port = port;
        ovl::StoreDialerSettings(Settings, s);
        Key(13);
        ovl::DialItem("Mother", "555-0100");
        EXPECT_TRUE(ScriptDone()) << "one message, no dialing box";
        EXPECT_FALSE(DialogShown);
        const std::string com = "COM" + std::to_string(port + 1);
        EXPECT_EQ(Controls[2].Text, com + " is not connected: ZK_" + com + " must name its device.");
    }
}

TEST_F(DialerTest, OnAScreenOf200LinesTheSetupLeavesOutItsHeadingToFit) {
    for (bool shortScreen : {false, true}) {
        if (shortScreen) {
            CloseGraph();
            Open(EGA, EGALo);
        }
        Alt(ScanAltS);  // a step, so that the rebuilt dialog is looked at too
        Key(27);
        ovl::SetupDialer();
        EXPECT_TRUE(ScriptDone());
        EXPECT_GE(DialogRect.y - 8, 0) << "the frame stays on the screen";
        EXPECT_LE(DialogRect.y + DialogRect.height + 7, MaxY);
        // The heading is there only where the dialog has room for it.
        EXPECT_EQ(Controls[1].Text == "Dialer", !shortScreen);
    }
}
