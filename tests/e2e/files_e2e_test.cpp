// The file manager of the real menu program, headless, from a macro: "Files", then through the
// root into C:\DOCS, a file copied into a subdirectory, one renamed and one deleted. The host
// files are checked afterwards, and the screenshots show the dialog and, at the end, the menu
// without it.
#include "e2e_support.h"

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

// The colour (as "r,g,b") at each point of every PNG in a folder, read with Python's zlib.
std::map<std::string, std::vector<std::string>> ColoursAt(const fs::path& dir,
                                                          const std::vector<std::pair<int, int>>& points,
                                                          const fs::path& scratch) {
    const char* script = R"PY(
import sys, zlib, struct, os
def pixels(path):
    data = open(path, 'rb').read()
    pos, idat, w, h = 8, b'', 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h = struct.unpack('>II', body[:8])
        if kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 3
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return rows
pts = list(map(int, sys.argv[2:]))
for name in sorted(os.listdir(sys.argv[1])):
    rows = pixels(os.path.join(sys.argv[1], name))
    out = [name]
    for k in range(0, len(pts), 2):
        x, y = pts[k], pts[k + 1]
        out.append(','.join(str(v) for v in rows[y][3 * x:3 * x + 3]))
    print(' '.join(out))
)PY";
    WriteFile(scratch / "colours.py", script);
    std::string cmd = "python3 '" + (scratch / "colours.py").string() + "' '" + dir.string() + "'";
    for (const auto& [x, y] : points) cmd += " " + std::to_string(x) + " " + std::to_string(y);
    cmd += " > '" + (scratch / "colours.txt").string() + "' 2>&1";
    std::system(cmd.c_str());
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(ReadFile(scratch / "colours.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        for (std::string c; words >> c;) out[name].push_back(c);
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
    m.Key(AltF);                            // Files: the list shows C:\ZK, the program directory
    m.Key(Down).Key(Down).Enter();          // [\]: the root, with the cursor on [ZK]
    m.Key(Home).Key(Down).Key(Down).Enter();  // [C:] [D:] [DOCS]
    m.Key(End).Key(Up).Key(Up);             // A.TXT
    m.Key(AltC).Key(CtrlEnd).Keys("SUB").Enter();
    m.Key(Down);                            // B.TXT
    m.Key(AltR).Key(CtrlEnd).Keys("renamed.txt").Enter();
    m.Key(Up);                              // C.TXT (the cursor stayed on the renamed file)
    m.Key(AltD).Enter();                    // "Delete C.TXT?" yes
    m.Esc();                                // ESC=Done; the macro ends and so does the menu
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
    const std::string white = "255,255,255", grey = "170,170,170", cyan = "0,170,170";
    auto colours = ColoursAt(frames, {{205, 260}, {540, 350}}, menu.Root());
    ASSERT_TRUE(colours.count("zz_last.png")) << ReadFile(menu.Root() / "colours.txt");
    int dialogFrames = 0;
    for (const auto& [name, c] : colours)
        if (c.size() == 2 && c[0] == white && c[1] == grey) ++dialogFrames;
    EXPECT_GE(dialogFrames, 4) << "the dialog is seen after each command";
    EXPECT_EQ(colours["zz_last.png"], (std::vector<std::string>{cyan, cyan}));
    if (std::getenv("ZK_E2E_KEEP") == nullptr) fs::remove_all(frames);
}
