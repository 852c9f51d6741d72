// The file manager of the real menu program, headless, from a macro: "Files", then through the
// root into C:\DOCS, a file copied into a subdirectory, one renamed and one deleted. The host
// files are checked afterwards, and the screenshots show the dialog and, at the end, the menu
// without it.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace e2e;

namespace {

constexpr int Enter = 13, Esc = 27, Up = 200, Down = 208, Home = 199, End = 207, CtrlEnd = 245;
constexpr int AltF = 128 + 33, AltC = 128 + 46, AltR = 128 + 19, AltD = 128 + 32;

// A menu of one item, clear of where the file manager's dialog stands.
std::string OneItemMenu() {
    return "Iconara\r\n"
           "\r\n"
           "0 0 0 0 0\r\n"
           "1\r\n"
           "Home\r\n"
           "1 4 65 0 20 20 40 46 0 1 0\r\nChess\r\nC:\\GAMES\r\nCHESS\r\n\r\n";
}

// The colour at each point of every PNG in a folder, by file name.
std::map<std::string, std::vector<Colour>> ColoursAt(const fs::path& dir,
                                                     const std::vector<std::pair<int, int>>& points) {
    std::map<std::string, std::vector<Colour>> out;
    for (const auto& f : fs::directory_iterator(dir)) {
        Picture p;
        if (!ReadPicture(f.path(), p)) {
            ADD_FAILURE() << p.Error;
            continue;
        }
        std::vector<Colour>& colours = out[f.path().filename().string()];
        for (const auto& [x, y] : points) colours.push_back(p.At(x, y));
    }
    return out;
}

}  // namespace

TEST(FilesSession, CopyRenameAndDeleteInTheFileManager) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    WriteFile(menu.Dir() / "MENU.TXT", OneItemMenu());
    WriteFile(menu.Root() / "DOCS" / "A.TXT", "alpha\r\n");
    WriteFile(menu.Root() / "DOCS" / "B.TXT", "bravo\r\n");
    WriteFile(menu.Root() / "DOCS" / "C.TXT", "charlie\r\n");
    fs::create_directories(menu.Root() / "DOCS" / "SUB");
    // The frames go beside the install, outside drive C:, so that the root lists only DOCS and ZK.
    const fs::path frames = menu.Root().string() + "_frames";
    fs::create_directories(frames);

    Macro m;
    m.Key(AltF);                              // Files: the list shows C:\ZK, the program directory
    m.Key(Down).Key(Down).Enter();            // [\]: the root, with the cursor on [ZK]
    m.Key(Home).Key(Down).Key(Down).Enter();  // [C:] [D:] [DOCS]
    m.Key(End).Key(Up).Key(Up);               // A.TXT
    m.Key(AltC).Key(CtrlEnd).Keys("SUB").Enter();
    m.Key(Down);  // B.TXT
    m.Key(AltR).Key(CtrlEnd).Keys("renamed.txt").Enter();
    m.Key(Up);            // C.TXT (the cursor stayed on the renamed file)
    m.Key(AltD).Enter();  // "Delete C.TXT?" yes
    m.Esc();              // ESC=Done; the macro ends and so does the menu
    WriteFile(menu.Dir() / "FILES.MAC", m.Text());
    const fs::path last = frames / "zz_last.png";
    RunResult r = menu.Run("zk_prog", {"/CC:\\ZK\\FILES.MAC"},
                           {"ZK_SCREENSHOT_DIR=" + frames.string(), "ZK_SCREENSHOT=" + last.string()});
    ASSERT_EQ(r.Status, 0) << r.Output;

    const fs::path docs = menu.Root() / "DOCS";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(docs)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"A.TXT", "RENAMED.TXT", "SUB"}));
    EXPECT_EQ(ReadFile(docs / "A.TXT"), "alpha\r\n");
    EXPECT_EQ(ReadFile(docs / "SUB" / "A.TXT"), "alpha\r\n");
    EXPECT_EQ(ReadFile(docs / "RENAMED.TXT"), "bravo\r\n");
    std::set<std::string> sub;
    for (const auto& e : fs::directory_iterator(docs / "SUB")) sub.insert(e.path().filename().string());
    EXPECT_EQ(sub, (std::set<std::string>{"A.TXT"}));

    // On VGA the dialog stands at (79, 137)-(559, 361): the list's interior is white, the right
    // side the dialog's light grey. At the end the desk is cyan there again.
    const Colour white = 0xFFFFFF, grey = 0xAAAAAA, cyan = 0x00AAAA;
    auto colours = ColoursAt(frames, {{205, 260}, {540, 350}});
    ASSERT_TRUE(colours.count("zz_last.png"));
    int dialogFrames = 0;
    for (const auto& [name, c] : colours)
        if (c.size() == 2 && c[0] == white && c[1] == grey) ++dialogFrames;
    EXPECT_GE(dialogFrames, 4) << "the dialog is seen after each command";
    EXPECT_EQ(colours["zz_last.png"], (std::vector<Colour>{cyan, cyan}));
    if (std::getenv("ZK_E2E_KEEP") == nullptr) fs::remove_all(frames);
}
