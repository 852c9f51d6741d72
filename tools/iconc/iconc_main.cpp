// iconc: builds icon files from icon sources (see icon_source.h for both formats).
//
//   iconc --color OUT.DEF SOURCE...      16-colour icon file, one record per source in order
//   iconc --mono OUT.DEF SOURCE...       two-colour icon file
//   iconc --cpp OUT.cpp SOURCE           the default-icon tables of the program from one source
//   iconc --preview OUT.ppm SOURCE...    a contact sheet: per icon the colour icon on cyan and
//                                        on white, the mono icon on black and on white
//
// Exit code 0 on success, 1 on a bad source or an unwritable output, 2 on bad arguments.
#include "platform/common/program_info.h"
#include "tools/iconc/icon_source.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadSource(const std::string& path, iconc::IconSource& icon) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "iconc: cannot open " << path << "\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!iconc::ParseIconSource(text.str(), icon, error)) {
        std::cerr << "iconc: " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

// Writes beside the target and renames over it, so that a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::cerr << "iconc: cannot create " << temp << "\n";
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "iconc: cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "iconc: cannot rename " << temp << " to " << path << "\n";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string Preview(const std::vector<iconc::IconSource>& icons, const std::vector<iconc::Record>& colour,
                    const std::vector<iconc::Record>& mono) {
    constexpr int Scale = 3, Gap = 6, Tile = iconc::IconSize * Scale, PerRow = 4;
    const int cellW = 4 * (Tile + Gap) + 2 * Gap, cellH = Tile + 2 * Gap;
    const int rows = (static_cast<int>(icons.size()) + PerRow - 1) / PerRow;
    const int width = PerRow * cellW, height = rows * cellH;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 80);
    auto put = [&](int px, int py, const PaletteColor& c) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(py) * width + px) * 3];
        p[0] = c.R, p[1] = c.G, p[2] = c.B;
    };
    for (std::size_t n = 0; n < icons.size(); ++n) {
        const int cx = static_cast<int>(n % PerRow) * cellW + Gap;
        const int cy = static_cast<int>(n / PerRow) * cellH + Gap;
        struct TileSpec {
            const iconc::Record* rec;
            int planes;
            unsigned bg;
        };
        const TileSpec tiles[4] = {{&colour[n], 4, 3}, {&colour[n], 4, 15}, {&mono[n], 1, 0}, {&mono[n], 1, 1}};
        for (int t = 0; t < 4; ++t)
            for (int y = 0; y < iconc::IconSize; ++y)
                for (int x = 0; x < iconc::IconSize; ++x) {
                    unsigned c = iconc::DrawnPixel(tiles[t].rec->data(), tiles[t].planes, x, y, tiles[t].bg);
                    if (tiles[t].planes == 1) c = (c & 1) ? 15 : 0;
                    for (int sy = 0; sy < Scale; ++sy)
                        for (int sx = 0; sx < Scale; ++sx)
                            put(cx + t * (Tile + Gap) + x * Scale + sx, cy + y * Scale + sy, EgaColors[c]);
                }
    }
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    return out;
}

constexpr const char* UsageText =
    "Usage: %s --color|--mono|--preview OUT SOURCE...\n"
    "       %s --cpp OUT.cpp SOURCE\n"
    "Compiles icon sources into an icon file (16 colours or two), a preview picture (PPM) or the\n"
    "default icon's C++ tables.\n";

int Usage() {
    std::cerr << "usage: iconc --color|--mono|--preview OUT SOURCE...\n"
                 "       iconc --cpp OUT.cpp SOURCE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "iconc", UsageText)) return 0;
    if (argc < 4) return Usage();
    const std::string mode = argv[1], outPath = argv[2];
    std::vector<std::string> paths(argv + 3, argv + argc);
    if (mode != "--color" && mode != "--mono" && mode != "--cpp" && mode != "--preview") return Usage();
    if (mode == "--cpp" && paths.size() != 1) return Usage();

    std::vector<iconc::IconSource> icons(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!ReadSource(paths[i], icons[i])) return 1;

    std::string bytes;
    if (mode == "--cpp") {
        std::string name = paths[0];
        const std::size_t data = name.rfind("data/");
        if (data != std::string::npos) name = name.substr(data);  // stable across checkouts
        bytes = iconc::CppTables(icons[0], name);
    } else {
        std::vector<iconc::Record> colour, mono;
        for (const iconc::IconSource& icon : icons) {
            colour.push_back(iconc::ColourRecord(icon));
            mono.push_back(iconc::MonoRecord(icon));
        }
        if (mode == "--preview") {
            bytes = Preview(icons, colour, mono);
        } else {
            for (const iconc::Record& r : mode == "--color" ? colour : mono)
                bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
    }
    return WriteFile(outPath, bytes) ? 0 : 1;
}
