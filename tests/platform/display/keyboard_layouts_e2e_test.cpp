// Typing on the keyboards of other countries, in the real menu program's window under a private
// Xvfb server that runs the layout of the test (German, French, British, US international): keys
// are pressed as a person presses them (xdotool key with the layout's key symbols, AltGr and dead
// keys included), into the page title and an item's command, and what arrived is read back from
// the saved menu file, in code page 437. Every character the layout's keys give at their four
// levels that the code page holds must arrive as itself; one it lacks is refused without typing
// anything else.
#include "tests/support/e2e_support.h"
#include "tests/support/menu_file.h"
#include "tests/support/xvfb_server.h"

#include "platform/common/cp437.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace e2e;

namespace {


// The output of a shell command.
std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " </dev/null 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// An XKB folder whose default layout is `include` (for example "de(basic)"): a copy of the
// system's, with a default block put in front of the US symbols (Xvfb keeps the map it starts
// with, so the layout cannot be changed once it runs).
bool MakeLayout(const fs::path& dir, const std::string& include) {
    std::error_code ec;
    fs::copy("/usr/share/X11/xkb", dir, fs::copy_options::recursive, ec);
    if (ec) return false;
    const fs::path us = dir / "symbols" / "us";
    std::string text = ReadFile(us);
    const std::size_t first = text.find("default ");
    if (first == std::string::npos) return false;
    text.erase(first, 8);
    text = "default partial alphanumeric_keys modifier_keys xkb_symbols \"test\" { include \"" + include + "\" };\n" +
           text;
    WriteFile(us, text);
    return true;
}

// The characters the layout's keys give (levels 1 to 4 of the first group), by the key symbol
// that types each: Latin-1 symbols are their own code points, Unicode ones 0x01000000 + it.
std::map<char32_t, std::string> LayoutCharacters(const std::string& display) {
    std::map<char32_t, std::string> chars;
    std::istringstream in(Output("xmodmap -display " + display + " -pk"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int keycode = 0;
        if (!(fields >> keycode) || keycode < 8) continue;
        std::string value, name;
        for (int column = 1; fields >> value >> name; ++column) {
            if (column != 1 && column != 2 && column != 5 && column != 6) continue;
            const unsigned long sym = std::stoul(value, nullptr, 16);
            char32_t c = 0;
            if ((sym >= 0x20 && sym < 0x7F) || (sym >= 0xA0 && sym <= 0xFF)) c = static_cast<char32_t>(sym);
            if (sym >= 0x01000000 && sym < 0x01110000) c = static_cast<char32_t>(sym - 0x01000000);
            if (c != 0 && name.size() > 2) chars.emplace(c, name.substr(1, name.size() - 2));
        }
    }
    return chars;
}

struct DeadKey {
    const char* Keys;
    unsigned char Cp437;
};

struct Layout {
    const char* Name;
    const char* Include;
    const char* Check;  // a line of `xmodmap -pke` that shows the layout is in force
    std::vector<DeadKey> DeadKeys;
};

const Layout Layouts[] = {
    {"German",
     "de(basic)",
     "keycode  29 = z Z",
     {{"dead_acute e", 0x82}, {"dead_grave a", 0x85}, {"dead_circumflex o", 0x93}}},
    {"French", "fr(basic)", "keycode  24 = a A", {{"dead_circumflex e", 0x88}, {"dead_diaeresis i", 0x8B}}},
    {"British", "gb(basic)", "keycode  12 = 3 sterling", {}},
    {"US international",
     "us(intl)",
     "keycode  48 = dead_acute",
     {{"dead_acute e", 0x82}, {"dead_diaeresis u", 0x81}, {"dead_tilde n", 0xA4}, {"dead_grave a", 0x85}}},
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.Name; }

// The menu in a window of a private X server that runs a layout of the test's choice.
class LayoutSession : public ::testing::Test {
protected:
    void StartServer(const Layout& layout) {
        if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
        if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
        if (!HaveProgram("xdotool") || !HaveProgram("xmodmap")) GTEST_SKIP() << "xdotool or xmodmap is not installed";
        if (!fs::exists("/usr/share/X11/xkb/symbols/us")) GTEST_SKIP() << "no XKB data in /usr/share/X11/xkb";
        ASSERT_TRUE(MakeLayout(menu.Root() / "xkb", layout.Include));
        if (!server.Start({"-xkbdir", (menu.Root() / "xkb").string()})) GTEST_SKIP() << "Xvfb did not start";
        ASSERT_NE(Output("xmodmap -display " + server.Name() + " -pke").find(layout.Check), std::string::npos)
            << "the server does not run the " << layout.Name << " layout";
        WriteFile(menu.Dir() / "MENU.TXT", ChessMenu());
    }
    void TearDown() override {
        if (running.joinable()) running.join();
    }

    void StartWindowed() {
        const fs::path shots = menu.Root() / "shots";
        fs::create_directories(shots);
        running = std::thread([this, shots] {
            result = menu.Run("zk_prog", {},
                              {"ZK_VIDEO=window", "DISPLAY=" + server.Name(), "SDL_AUDIODRIVER=dummy", "LANG=C.UTF-8",
                               "ZK_SCREENSHOT_DIR=" + shots.string()});
        });
        ASSERT_TRUE(WaitFor([&] { return !fs::is_empty(shots); })) << "the menu did not start waiting for input";
    }
    RunResult Finish() {
        running.join();
        return result;
    }
    // Presses keys in the menu's window (xdotool key names).
    void Press(const std::string& keys) {
        const std::string cmd = "DISPLAY=" + server.Name() +
                                " timeout 20 xdotool search --sync --name Iconara windowfocus --sync key --delay 40 " +
                                keys + " </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the dialog it opens is drawn
    }
    SavedMenu Saved() const { return ParseMenu(ReadFile(menu.Dir() / "MENU.TXT")); }
    // Waits until the saved page title is the text, and gives the title saved last.
    std::string SavedTitleBecomes(const std::string& text) {
        std::string title;
        WaitFor([&] {
            const SavedMenu m = Saved();
            title = m.Titles.empty() ? "" : m.Titles[0];
            return title == text;
        });
        return title;
    }

    MenuInstall menu;
    XvfbServer server;
    std::thread running;
    RunResult result;
};

class KeyboardLayouts : public LayoutSession, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override { StartServer(GetParam()); }
};

std::string Hex(const std::string& s) {
    std::string out;
    char buf[8];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST_P(KeyboardLayouts, EveryCharacterOfTheLayoutArrivesInCodePage437) {
    StartWindowed();
    // What the layout types and the code page holds, in page titles of 40 characters at most (no
    // blank, which a title loses at its ends).
    std::vector<std::pair<std::string, std::string>> titles;  // keys, expected text
    int refused = 0;
    const std::map<char32_t, std::string> chars = LayoutCharacters(server.Name());
    // An inverted exclamation mark (ADh) has the number of Alt+X: typed on the main screen it
    // must not ask to exit (were it taken for Alt+X, the keys below would answer that box).
    if (chars.count(U'\u00A1')) Press(chars.at(U'\u00A1'));
    for (const auto& [c, keysym] : chars) {
        const int cp = Cp437FromUnicode(c);
        if (c == U' ') continue;
        if (cp < 0) {
            ++refused;
            continue;
        }
        if (titles.empty() || titles.back().second.size() >= 38) titles.emplace_back();
        titles.back().first += " " + keysym;
        titles.back().second += static_cast<char>(cp);
    }
    ASSERT_GT(titles.size(), 1u) << "the layout gives too few characters";
    // A character the code page lacks types nothing, and the next one still arrives.
    if (GetParam().Include == std::string("de(basic)")) {
        titles.back().first += " EuroSign x";
        titles.back().second += "x";
    }
    for (const DeadKey& d : GetParam().DeadKeys) {
        if (titles.back().second.size() >= 38) titles.emplace_back();
        titles.back().first += std::string(" ") + d.Keys;
        titles.back().second += static_cast<char>(d.Cp437);
    }
    // MODIFY, then each title through Title (Alt+T, the field cleared with Ctrl+End) and Done,
    // which saves the menu. Alt+M and Alt+T follow the letters on the keys (on a French keyboard
    // M is not where US keyboards have it).
    for (const auto& [keys, expected] : titles) {
        Press("alt+m");
        Press("alt+t");
        Press("ctrl+End" + keys + " Return");
        Press("Escape");
        EXPECT_EQ(Hex(SavedTitleBecomes(expected)), Hex(expected)) << GetParam().Name << ":" << keys;
    }
    // An item's command: a DOS path with the @ marker, which most layouts type with AltGr or
    // Shift. Edit, the item by its speed key, then the command field after the title.
    Press("alt+m");
    Press("alt+e");
    Press("a");
    Press("Tab ctrl+End at C colon backslash D O S backslash L I S T period B A T space slash w Return");
    Press("Escape");
    ASSERT_TRUE(WaitFor([&] {
        const SavedMenu m = Saved();
        return !m.Items.empty() && m.Items[0].Command != "CHESS";
    })) << "the command was not saved";
    EXPECT_EQ(Saved().Items[0].Command, "@C:\\DOS\\LIST.BAT /w");
    Press("Escape Return");  // Exit, and yes
    RunResult r = Finish();
    EXPECT_EQ(r.Status, 0) << r.Output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayouts, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace

namespace {

// Ctrl+V and Shift+Insert paste the desktop's clipboard (filled by xclip, which serves it until
// the paste is done) into text fields at the caret, in code page 437, up to the first line end
// and cut at the field's length; a middle click pastes the primary selection.
class PasteSession : public LayoutSession {
protected:
    void SetUp() override {
        if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
        StartServer(Layouts[0]);
    }
    void Clipboard(const std::string& utf8, const std::string& selection = "clipboard") {
        WriteFile(menu.Root() / "clip.txt", utf8);
        const std::string cmd = "DISPLAY=" + server.Name() + " timeout 20 xclip -selection " + selection +
                                " -loops 1 -i '" + (menu.Root() / "clip.txt").string() +
                                "' </dev/null >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

TEST_F(PasteSession, TheClipboardGoesIntoTheFieldsAtTheCaret) {
    StartWindowed();
    // The title: "Home", the caret to its start, the clipboard pasted there.
    Clipboard("Men\xC3\xBC @C:\\DOS \xE2\x82\xAC\r\nthe second line");
    Press("alt+m");
    Press("alt+t");
    Press("Home ctrl+v Return");
    Press("Escape");
    EXPECT_EQ(Hex(SavedTitleBecomes("Men\x81 @C:\\DOS Home")), Hex("Men\x81 @C:\\DOS Home"));
    // The command: cleared, then Shift+Insert with a text longer than its 70 characters.
    Clipboard(std::string(100, 'x'));
    Press("alt+m");
    Press("alt+e");
    Press("a");
    Press("Tab ctrl+End shift+Insert Return");
    Press("Escape");
    ASSERT_TRUE(WaitFor([&] {
        const SavedMenu m = Saved();
        return !m.Items.empty() && m.Items[0].Command != "CHESS";
    })) << "the command was not saved";
    EXPECT_EQ(Saved().Items[0].Command, std::string(70, 'x'));
    // A middle click pastes the primary selection (what was marked last) into the title.
    Clipboard("marked", "primary");
    Press("alt+m");
    Press("alt+t");
    Press("ctrl+End");
    const std::string click =
        "DISPLAY=" + server.Name() +
        " timeout 20 xdotool search --sync --name Iconara windowfocus --sync click 2 </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Press("Return");
    Press("Escape");
    EXPECT_EQ(SavedTitleBecomes("marked"), "marked");
    Press("Escape Return");
    RunResult r = Finish();
    EXPECT_EQ(r.Status, 0) << r.Output;
}

}  // namespace

namespace {

// The file chooser's filter on a German keyboard: a mask typed with the layout's letters finds the
// host file whose UTF-8 name has them, and the chosen DOS path goes into the command.
class ChooserSession : public LayoutSession {
protected:
    void SetUp() override { StartServer(Layouts[0]); }
};

TEST_F(ChooserSession, TheFilterTakesTheLayoutsLettersAndFindsTheHostFile) {
    fs::create_directories(menu.Root() / "Men\xc3\xbc");
    WriteFile(menu.Root() / "Men\xc3\xbc" /
                  "stra\xc3\x9f"
                  "e.txt",
              "street");
    WriteFile(menu.Root() / "Men\xc3\xbc" / "other.txt", "other");
    // Chess runs TYPE with a file chosen in C:\MENÜ.
    WriteFile(menu.Dir() / "MENU.TXT",
              "Iconara\r\n\r\n0 0 0 0 0\r\n1\r\nHome\r\n1 4 65 0 100 100 40 46 0 1 0\r\n"
              "Chess\r\nC:\\\r\nTYPE [File=C:\\MEN\x9A\\*.*]\r\n\r\n");
    StartWindowed();
    Press("a");      // the chooser opens
    Press("alt+f");  // Find: the filter
    Press("ctrl+End s t r a ssharp asterisk period t x t Return");
    Press("End Return");  // the one file the filter leaves, after the drives and directories
    RunResult r = Finish();
    EXPECT_EQ(r.Status, 0) << r.Output;
    const std::string batch = ReadFile(menu.Dir() / "ZK_APP.BAT");
    EXPECT_NE(batch.find("TYPE C:\\MEN\x9A\\STRA\xE1"
                         "E.TXT"),
              std::string::npos)
        << batch;
}

}  // namespace

namespace {

// A macro line holds the key code alone: a code from 128 up that no key gives is the typed
// character (u-umlaut 81h, sharp s E1h), one that a key gives is that key (148 is Alt+T, Title).
TEST(KeyboardMacros, UpperHalfCharactersPlayBackIntoTextFields) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    WriteFile(menu.Dir() / "MENU.TXT", ChessMenu());
    Macro m;
    m.Key(178).Key(148).Key(245);  // MODIFY, Title, the field cleared
    m.Keys("Men").Key(0x81).Key(' ').Key(0xE1).Enter();
    m.Esc();          // Done: saved
    m.Esc().Enter();  // Exit, yes
    WriteFile(menu.Dir() / "TITLE.MAC", m.Text());
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\TITLE.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    const SavedMenu saved = ParseMenu(ReadFile(menu.Dir() / "MENU.TXT"));
    ASSERT_FALSE(saved.Titles.empty());
    EXPECT_EQ(saved.Titles[0], "Men\x81 \xE1");
}

}  // namespace
