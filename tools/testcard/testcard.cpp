// testcard [--mode DRIVER.MODE | --all] [--png FILE|DIR]
//
// Draws every primitive of the graphics layer on one screen: the line styles (the user pattern
// 3333h among them), rectangles, bars in every fill style, XOR drawing, both fonts at sizes 1 and
// 2, the full 256-glyph table, and an icon image put in each of the five ways. With --png it runs
// headless and writes the screen (with --all, one PNG per mode into DIR); without it the card is
// shown in a window until a key is pressed or the window is closed.
#include "platform/bios/bios.h"
#include "platform/common/host_files.h"
#include "platform/common/program_info.h"
#include "platform/display/display.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/planar_image.h"
#include "platform/mouse/mouse.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ModeEntry {
    const char* DriverName;
    int Driver;  // -1: the user driver ZKSVGA
    int Mode;
};

const ModeEntry Modes[] = {
    {"CGA", CGA, CGAHi},
    {"EGA", EGA, EGALo},
    {"EGA", EGA, EGAHi},
    {"EGAMono", EGAMono, EGAMonoHi},
    {"HercMono", HercMono, HercMonoHi},
    {"ATT400", ATT400, ATT400Hi},
    {"VGA", VGA, VGALo},
    {"VGA", VGA, VGAMed},
    {"VGA", VGA, VGAHi},
    {"ZKSVGA", -1, ZkSvga800},
    {"ZKSVGA", -1, ZkSvga1024},
    {"ZKSVGA", -1, ZkSvga1280},
};

void Usage() {
    std::fprintf(stderr,
                 "usage: testcard [--mode DRIVER.MODE | --all] [--png FILE|DIR]\n"
                 "  DRIVER: a number or CGA, EGA, EGAMono, HercMono, ATT400, VGA, ZKSVGA\n");
}

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ParseMode(const std::string& text, ModeEntry& out) {
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
    const std::string driver = text.substr(0, dot);
    char* end = nullptr;
    const long mode = std::strtol(text.c_str() + dot + 1, &end, 10);
    if (*end != '\0') return false;
    out.Mode = static_cast<int>(mode);
    if (std::isdigit(static_cast<unsigned char>(driver[0]))) {
        out.Driver = std::atoi(driver.c_str());
        out.DriverName = "driver";
        return true;
    }
    for (const ModeEntry& m : Modes) {
        if (SameName(driver, m.DriverName)) {
            out.Driver = m.Driver;
            out.DriverName = m.DriverName;
            return true;
        }
    }
    return false;
}

// ---- the card ----

// The icon: a 32x32 diamond of colour rings with a black corner field, built in the image format
// of GetImage/PutImage (as the icon files store it).
std::vector<std::uint8_t> MakeIcon(int colors) {
    const int planes = colors > 2 ? 4 : 1;
    std::vector<std::uint8_t> image(planar::ImageBytes(planar::IconSide, planar::IconSide, planes));
    planar::Encode(image.data(), planar::IconSide, planar::IconSide, planes, [&](int x, int y) {
        const int d = std::abs(x - 15) + std::abs(y - 15);
        if (colors <= 2) return (d / 3) % 2;  // stripes in two-colour modes
        return d > 15 ? 0 : 15 - d;           // rings of all colours, white at the centre
    });
    return image;
}

void Label(int x, int y, const char* text) {
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(x, y, text);
    SetTextStyle(DefaultFont, HorizDir, 1);
}

void DrawCard(const char* modeName) {
    const int maxX = GetMaxX(), maxY = GetMaxY();
    const int mono = GetMaxColor() < 15;
    ClearDevice();
    // The card is laid out for 640x200; larger screens centre it and spread its bands.
    const int ox = (maxX + 1 - 640) / 2;
    const int spare = (maxY + 1 - 200) / 7;
    auto band = [&](int index, int y) { return y + spare * (index + 1); };

    // Screen edges and corner marks.
    SetColor(White);
    Rectangle(0, 0, maxX, maxY);
    for (int i = 0; i < 4; ++i) {
        const int cx = (i & 1) ? maxX - 2 : 2, cy = (i & 2) ? maxY - 2 : 2;
        PutPixel(cx, cy, mono ? 1 : LightRed);
    }

    char title[96];
    std::snprintf(title, sizeof title, "Iconara test card  %s  %dx%dx%d", modeName, maxX + 1, maxY + 1,
                  GetMaxColor() + 1);
    SetColor(mono ? 1 : Yellow);
    SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(ox + 4, 3, title);

    // Band 0: the five line styles, thin and thick, and a fan of lines in every colour.
    int y = band(0, 12);
    for (int style = SolidLn; style <= UserBitLn; ++style) {
        SetColor(mono ? 1 : LightCyan);
        SetLineStyle(style, 0x3333, NormWidth);
        Line(ox + 4, y + style * 6, ox + 124, y + style * 6);
        SetLineStyle(style, 0x3333, ThickWidth);
        Line(ox + 132, y + style * 6, ox + 252, y + style * 6);
    }
    SetLineStyle(SolidLn, 0, NormWidth);
    for (int i = 0; i < 16; ++i) {
        SetColor(mono ? 1 : (i == 0 ? 8 : i));
        const int ex = ox + 262 + (i < 8 ? i * 8 : 56);
        const int ey = y + (i < 8 ? 28 : 28 - (i - 8) * 4);
        Line(ox + 262, y, ex, ey);
    }

    // The glyph table: 32 characters a row, 8 rows.
    SetColor(mono ? 1 : White);
    for (int c = 1; c < 256; ++c) {
        const char s[2] = {static_cast<char>(c), 0};
        OutTextXY(ox + 376 + (c % 32) * 8, band(0, 12) + (c / 32) * 8, s);
    }

    // Band 1: rectangles, XOR drawing, and the special characters in both sizes.
    y = band(1, 44);
    for (int i = 0; i < 6; ++i) {
        SetColor(mono ? 1 : 9 + i);
        Rectangle(ox + 4 + i * 4, y + i * 3, ox + 64 - i * 4, y + 30 - i * 3);
    }
    SetFillStyle(SolidFill, mono ? 1 : Blue);
    Bar(ox + 76, y, ox + 156, y + 30);
    SetWriteMode(XORPut);
    SetColor(mono ? 1 : Yellow);
    Line(ox + 70, y + 15, ox + 162, y + 15);  // XOR across the bar and the black around it
    Rectangle(ox + 90, y + 5, ox + 142, y + 25);
    SetLineStyle(UserBitLn, 0x3333, NormWidth);
    Rectangle(ox + 96, y + 9, ox + 136, y + 21);
    Rectangle(ox + 100, y + 12, ox + 132, y + 18);
    Rectangle(ox + 100, y + 12, ox + 132, y + 18);  // twice: nothing left of it
    SetLineStyle(SolidLn, 0, NormWidth);
    SetWriteMode(CopyPut);

    const char specials[] = {4, 16, 18, 24, 25, 26, 27, 30, 31, 0};
    SetColor(mono ? 1 : LightGreen);
    SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(ox + 176, y, specials);
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(ox + 176, y + 12, specials);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(mono ? 1 : LightGray);
    Label(ox + 176, y + 30, "CP437 4 16 18 24-27 30 31");

    // Band 2: bars in every fill style, the last one the user checkerboard.
    y = band(2, 84);
    const std::uint8_t checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    for (int style = EmptyFill; style <= UserFill; ++style) {
        const int x = ox + 4 + style * 48;
        const int colour = mono ? 1 : (style % 15) + 1;
        if (style == UserFill)
            SetFillPattern(checker, colour);
        else
            SetFillStyle(style, colour);
        Bar(x, y, x + 43, y + 21);
        SetColor(mono ? 1 : White);
        Rectangle(x, y, x + 43, y + 21);
        char n[8];
        std::snprintf(n, sizeof n, "%d", style);
        Label(x + 18, y + 24, n);
    }

    // Band 3: the icon put in each of the five ways over coloured stripes.
    y = band(3, 118);
    const std::vector<std::uint8_t> icon = MakeIcon(GetMaxColor() + 1);
    static const char* const opNames[5] = {"COPY", "XOR", "OR", "AND", "NOT"};
    for (int op = CopyPut; op <= NotPut; ++op) {
        const int x = ox + 4 + op * 48;
        for (int s = 0; s < 10; ++s) {
            SetFillStyle(SolidFill, mono ? (s & 1) : (s % 15) + 1);
            Bar(x - 2 + s * 4, y, x + 1 + s * 4, y + 35);
        }
        PutImage(x, y + 2, icon.data(), op);
        SetColor(mono ? 1 : White);
        Label(x + 4, y + 38, opNames[op]);
    }

    // Band 3, right: text in both fonts and sizes.
    SetColor(mono ? 1 : White);
    SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(ox + 256, y, "Default font: The quick brown fox 0123");
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(ox + 256, y + 10, "Size 2: Agj&@");
    SetTextStyle(SmallFont, HorizDir, 1);
    OutTextXY(ox + 256, y + 28, "Small font size 1: The quick brown fox jumps 0123");
    SetTextStyle(SmallFont, HorizDir, 2);
    OutTextXY(ox + 256, y + 38, "Small font size 2: Pack my box");
    SetTextStyle(DefaultFont, HorizDir, 1);

    // Band 4: the colours.
    y = band(4, 170);
    for (int c = 0; c < 16; ++c) {
        SetFillStyle(SolidFill, mono ? (c & 1) : c);
        Bar(ox + 4 + c * 39, y, ox + 39 + c * 39, y + 14);
        SetColor(mono ? (c & 1) ^ 1 : (c == 15 ? Black : White));
        char n[4];
        std::snprintf(n, sizeof n, "%d", c);
        Label(ox + 8 + c * 39, y + 4, n);
    }
    SetColor(White);
}

bool OpenMode(const ModeEntry& m, int& driver, int& mode) {
    driver = m.Driver;
    mode = m.Mode;
    if (driver < 0) driver = InstallUserDriver("ZKSVGA", nullptr);
    InitGraph(driver, mode, "");
    const int result = GraphResult();
    if (result != grOk) {
        std::fprintf(stderr, "testcard: %s.%d: %s\n", m.DriverName, m.Mode, GraphErrorMsg(result));
        return false;
    }
    return true;
}

std::string ModeName(const ModeEntry& m) { return std::string(m.DriverName) + "." + std::to_string(m.Mode); }

// Shows the card until a key or a close of the window; false when the user asked to stop (Esc
// or the window closed).
bool WaitForKey() {
    MouseDriverReset();
    MouseDriverShow();
    BiosFlushKeys();
    for (;;) {
        if (DisplayCloseRequested()) return false;
        if (BiosKeyPressed()) return (BiosReadKey() & 0xFF) != 27;
        PumpEvents(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "testcard",
                            "Usage: %s [--mode DRIVER.MODE | --all] [--png FILE|DIR]\n"
                            "  DRIVER: a number or CGA, EGA, EGAMono, HercMono, ATT400, VGA, ZKSVGA\n"
                            "Draws every graphics primitive in a mode, in a window or headless into PNG files.\n"))
        return 0;
    bool all = false;
    std::string png;
    ModeEntry chosen{"VGA", VGA, VGAHi};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all") {
            all = true;
        } else if (arg == "--mode" && i + 1 < argc) {
            if (!ParseMode(argv[++i], chosen)) {
                std::fprintf(stderr, "testcard: unknown mode %s\n", argv[i]);
                Usage();
                return 2;
            }
        } else if (arg == "--png" && i + 1 < argc) {
            png = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    if (!png.empty()) setenv("ZK_VIDEO", "headless", 1);

    std::vector<ModeEntry> list;
    if (all)
        list.assign(std::begin(Modes), std::end(Modes));
    else
        list.push_back(chosen);
    if (all && !png.empty()) MakeHostFolders(png);

    int failures = 0;
    for (const ModeEntry& m : list) {
        int driver, mode;
        if (!OpenMode(m, driver, mode)) {
            ++failures;
            continue;
        }
        DrawCard(ModeName(m).c_str());
        bool goOn = true;
        if (!png.empty()) {
            std::string file = png;
            if (all) {
                char name[64];
                std::snprintf(name, sizeof name, "%s-%d-%dx%d.png", m.DriverName, m.Mode, GetMaxX() + 1, GetMaxY() + 1);
                file = png + (png.back() == '/' ? "" : "/") + name;
            }
            if (!WritePng(ActiveFrameBuffer(), file)) {
                std::fprintf(stderr, "testcard: cannot write %s\n", file.c_str());
                ++failures;
            }
        } else {
            goOn = WaitForKey();
        }
        CloseGraph();
        if (!goOn) break;
    }
    return failures == 0 ? 0 : 1;
}
