// The icon compiler, the icon files and default-icon tables it builds, and the demo menu.
#include "tools/iconc/icon_source.h"

// The program's default-icon tables, compiled into this test on their own (the suite does not
// link the menu program's libraries).
#include "menu/default_icons.cpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A source with every pixel transparent except the ones given as (x, y, character).
struct Dot {
    int X, Y;
    char C;
};
std::string SourceWith(std::initializer_list<Dot> dots, bool mono = false) {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (const Dot& d : dots) rows[d.Y][d.X] = d.C;
    std::string s = mono ? "colour\n" : "name test\ncolour\n";
    for (int y = 0; y < 32; ++y) s += (mono ? std::string(32, 'F') : rows[y]) + "\n";
    if (mono) {
        s += "mono\n";
        for (int y = 0; y < 32; ++y) s += rows[y] + "\n";
    }
    return s;
}

iconc::IconSource Parse(const std::string& text) {
    iconc::IconSource icon;
    std::string error;
    EXPECT_TRUE(iconc::ParseIconSource(text, icon, error)) << error;
    return icon;
}

// Byte of plane `plane` of row `row`, column byte `col`, in a 16-colour image.
std::uint8_t PlaneByte(const iconc::Record& r, int half, int row, int plane, int col) {
    return r[half * iconc::ImageBytes + 4 + row * 16 + plane * 4 + col];
}

// The record number of an icon source's name: its two or three leading digits before "_"; -1
// for a name of another form.
int RecordNumber(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if ((digits != 2 && digits != 3) || digits >= name.size() || name[digits] != '_') return -1;
    return std::stoi(name.substr(0, digits));
}

std::vector<fs::path> IconSources() {
    std::vector<fs::path> paths;
    const fs::path dir = fs::path(ZK_SOURCE_DIR) / "data" / "icons";
    for (const auto& e : fs::directory_iterator(dir))
        // NN_name.txt (NNN_name.txt from 100 on): record NN (the folder's CMakeLists.txt is no icon).
        if (const std::string n = e.path().filename().string(); e.path().extension() == ".txt" && RecordNumber(n) >= 0)
            paths.push_back(e.path());
    // In the order of the numbers, as the build compiles them.
    std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
        return RecordNumber(a.filename().string()) < RecordNumber(b.filename().string());
    });
    return paths;
}

}  // namespace

TEST(IconRecord, ColourLayoutOfOnePixel) {
    // Colour 5 = bits 0 and 2: the leftmost pixel of row 0 is bit 7 of the first byte of planes
    // 0 and 2. Every transparent pixel is colour 15 in the picture and 0 in the mask.
    const iconc::Record r = iconc::ColourRecord(Parse(SourceWith({{0, 0, '5'}})));
    for (int half = 0; half < 2; ++half) {
        EXPECT_EQ(r[half * 516 + 0], 31);
        EXPECT_EQ(r[half * 516 + 1], 0);
        EXPECT_EQ(r[half * 516 + 2], 31);
        EXPECT_EQ(r[half * 516 + 3], 0);
    }
    EXPECT_EQ(PlaneByte(r, 0, 0, 0, 0), 0xFF);
    EXPECT_EQ(PlaneByte(r, 0, 0, 1, 0), 0x7F);
    EXPECT_EQ(PlaneByte(r, 0, 0, 2, 0), 0xFF);
    EXPECT_EQ(PlaneByte(r, 0, 0, 3, 0), 0x7F);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(PlaneByte(r, 1, 0, plane, 0), 0x80) << "mask plane " << plane;
        for (int col = 1; col < 4; ++col) EXPECT_EQ(PlaneByte(r, 1, 0, plane, col), 0);
    }
    // Every other byte: picture all set, mask all clear.
    for (int i = 4; i < 516; ++i) {
        if (i == 4 || i == 8 || i == 12 || i == 16) continue;
        ASSERT_EQ(r[i], 0xFF) << "picture byte " << i;
        ASSERT_EQ(r[516 + i], 0) << "mask byte " << i;
    }
}

TEST(IconRecord, PixelsAtTheCornersAndEveryColour) {
    // Colour 8 at the bottom-right pixel is bit 0 of the last byte of plane 3 of row 31, and
    // each colour reads back and draws as itself while the background shows around it.
    const iconc::Record r = iconc::ColourRecord(Parse(SourceWith({{31, 31, '8'}})));
    EXPECT_EQ(PlaneByte(r, 0, 31, 3, 3), 0xFF);
    EXPECT_EQ(PlaneByte(r, 0, 31, 0, 3), 0xFE);
    EXPECT_EQ(PlaneByte(r, 1, 31, 3, 3), 0x01);

    const char digits[] = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c) {
        const int x = (c * 7) % 32, y = (c * 5 + 3) % 32;
        const iconc::Record rec = iconc::ColourRecord(Parse(SourceWith({{x, y, digits[c]}})));
        EXPECT_EQ(iconc::ImagePixel(rec.data(), 4, x, y), static_cast<unsigned>(c));
        for (unsigned bg : {0u, 1u, 3u, 9u, 15u}) {
            EXPECT_EQ(iconc::DrawnPixel(rec.data(), 4, x, y, bg), static_cast<unsigned>(c))
                << "colour " << c << " on " << bg;
            EXPECT_EQ(iconc::DrawnPixel(rec.data(), 4, (x + 1) % 32, y, bg), bg);
        }
    }
}

TEST(IconRecord, MonoLayout) {
    // One plane of 4 bytes per row (1 = white) in the first 132 bytes of each half, zeros after.
    const iconc::Record r = iconc::MonoRecord(Parse(SourceWith({{0, 0, 'o'}, {1, 0, '#'}}, true)));
    for (int half = 0; half < 2; ++half) {
        const std::uint8_t* h = r.data() + half * 516;
        EXPECT_EQ(h[0], 31);
        EXPECT_EQ(h[2], 31);
        for (int i = 132; i < 516; ++i) ASSERT_EQ(h[i], 0) << "filler byte " << i;
    }
    EXPECT_EQ(r[4], 0xBF);        // white, black, then transparent = white in the picture
    EXPECT_EQ(r[516 + 4], 0xC0);  // two opaque pixels in the mask
    EXPECT_EQ(r[5], 0xFF);
    EXPECT_EQ(r[516 + 5], 0);
    EXPECT_EQ(r[4 + 4], 0xFF);  // row 1
    EXPECT_EQ(r[131], 0xFF);    // last byte of row 31
    EXPECT_EQ(iconc::DrawnPixel(r.data(), 1, 0, 0, 0), 1u);
    EXPECT_EQ(iconc::DrawnPixel(r.data(), 1, 1, 0, 1), 0u);
    EXPECT_EQ(iconc::DrawnPixel(r.data(), 1, 2, 0, 0), 0u);
    EXPECT_EQ(iconc::DrawnPixel(r.data(), 1, 2, 0, 1), 1u);
}

TEST(IconRecord, MonoDerivedFromColour) {
    // Without a mono grid: bright colours become white, dark ones black, transparency is kept;
    // "mono-white" names the colours that become white instead.
    const std::string colour = SourceWith({{0, 0, 'E'}, {1, 0, '7'}, {2, 0, '9'}, {3, 0, '0'}});
    const iconc::Grid g = iconc::MonoGrid(Parse(colour));
    EXPECT_EQ(g[0][0], 15);
    EXPECT_EQ(g[0][1], 15);
    EXPECT_EQ(g[0][2], 0);
    EXPECT_EQ(g[0][3], 0);
    EXPECT_EQ(g[0][4], iconc::Transparent);

    const iconc::Grid o = iconc::MonoGrid(Parse("mono-white 9 f\n" + colour));
    EXPECT_EQ(o[0][0], 0);
    EXPECT_EQ(o[0][1], 0);
    EXPECT_EQ(o[0][2], 15);
    EXPECT_EQ(o[0][4], iconc::Transparent);
}

TEST(IconSourceParser, RejectsMalformedSources) {
    const std::string good = SourceWith({{3, 3, 'A'}});
    std::string shortRow = good;
    shortRow.erase(shortRow.find("...A"), 1);
    std::string badPixel = good;
    badPixel[badPixel.find("...A") + 3] = 'G';
    const std::string cut = good.substr(0, good.size() - 40);
    struct Case {
        const char* What;
        std::string Text;
        const char* Message;
    };
    const Case cases[] = {
        {"row of 31 pixels", shortRow, "line 6"},
        {"unknown colour", badPixel, "line 6"},
        {"grid ends early", cut, "32nd row"},
        {"no colour grid", "name nothing\n", "no colour grid"},
        {"unknown keyword", "size 32\n" + good, "line 1"},
        {"bad mono pixel", SourceWith({{0, 0, 'x'}}, true), "line 35"},
        {"two colour grids", good + good.substr(good.find("colour")), "second colour"},
        {"bad mono-white", "mono-white Z\n" + good, "line 1"},
    };
    for (const Case& c : cases) {
        iconc::IconSource icon;
        std::string error;
        EXPECT_FALSE(iconc::ParseIconSource(c.Text, icon, error)) << c.What;
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.What << ": " << error;
    }
}

TEST(IconSourceParser, CrLfSourcesAndComments) {
    std::string text = "# a comment\n" + SourceWith({{5, 9, 'c'}});
    std::string crlf;
    for (char ch : text) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    const iconc::IconSource a = Parse(text), b = Parse(crlf);
    EXPECT_EQ(a.Colour, b.Colour);
    EXPECT_EQ(a.Colour[9][5], 12);
    EXPECT_EQ(a.Name, "test");
}

TEST(IconSources, EverySourceParsesAndRecordsAreNumberedInOrder) {
    const std::vector<fs::path> paths = IconSources();
    ASSERT_GE(paths.size(), 100u) << "the library offers at least 100 icons";
    std::set<std::string> names;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string file = paths[i].filename().string();
        EXPECT_EQ(RecordNumber(file), static_cast<int>(i)) << "record numbers must run 00, 01, ... without gaps";
        iconc::IconSource icon;
        std::string error;
        ASSERT_TRUE(iconc::ParseIconSource(ReadAll(paths[i]), icon, error)) << file << ": " << error;
        EXPECT_FALSE(icon.Name.empty()) << file;
        EXPECT_TRUE(names.insert(icon.Name).second) << "two icons named " << icon.Name;
        // A real picture: opaque pixels of at least two colours, and no icon fills the whole square
        // without a transparent pixel except on purpose.
        std::set<int> colours;
        int opaque = 0;
        for (const auto& row : icon.Colour)
            for (std::uint8_t p : row)
                if (p != iconc::Transparent) ++opaque, colours.insert(p);
        EXPECT_GT(opaque, 200) << file;
        EXPECT_GE(colours.size(), 2u) << file;
    }
}

TEST(DefaultIcon, IsADocumentWithItsMask) {
    // Record 0: white sheets with black outlines and yellow text, transparent around the sheets
    // (the corners) and in the folded-over top-right corner of the front sheet.
    const auto paths = IconSources();
    ASSERT_FALSE(paths.empty());
    const iconc::IconSource doc = Parse(ReadAll(paths[0]));
    std::map<int, int> count;
    for (const auto& row : doc.Colour)
        for (std::uint8_t p : row) ++count[p];
    EXPECT_GT(count[15], 150);
    EXPECT_GT(count[14], 40);
    EXPECT_GT(count[0], 80);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(doc.Colour[y][x], iconc::Transparent) << x << "," << y;
    const iconc::Record mono(iconc::MonoRecord(doc));
    // The monochrome version draws the yellow lines black.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (doc.Colour[y][x] == 14) { ASSERT_EQ(iconc::DrawnPixel(mono.data(), 1, x, y, 1), 0u) << x << "," << y; }
}

TEST(DefaultIcon, CommittedTablesAreGeneratedFromRecordZero) {
    const auto paths = IconSources();
    ASSERT_FALSE(paths.empty());
    const iconc::IconSource doc = Parse(ReadAll(paths[0]));
    const std::string expected = iconc::CppTables(doc, "data/icons/" + paths[0].filename().string());
    EXPECT_EQ(ReadAll(fs::path(ZK_SOURCE_DIR) / "menu" / "default_icons.cpp"), expected)
        << "menu/default_icons.cpp is stale: build the zk_default_icons target";
    const iconc::Record colour = iconc::ColourRecord(doc), mono = iconc::MonoRecord(doc);
    EXPECT_TRUE(std::equal(colour.begin(), colour.end(), DefaultColorIcon));
    EXPECT_TRUE(std::equal(mono.begin(), mono.end(), DefaultMonoIcon));
}

TEST(IconFiles, StagedFilesHoldOneRecordPerSource) {
    const auto paths = IconSources();
    struct File {
        const char* Name;
        bool Colour;
        const std::uint8_t* Default;
    };
    for (const File& f : {File{"ZK_COLOR.DEF", true, DefaultColorIcon}, File{"ZK_MONO.DEF", false, DefaultMonoIcon}}) {
        const fs::path path = fs::path(ZK_STAGE_DIR) / f.Name;
        ASSERT_TRUE(fs::exists(path)) << path << " is missing: build the zk_icons target";
        const std::string bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), 1032u * paths.size()) << f.Name;
        EXPECT_TRUE(std::equal(f.Default, f.Default + 1032, reinterpret_cast<const std::uint8_t*>(bytes.data())))
            << "record 0 of " << f.Name << " is not the default icon";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const iconc::IconSource icon = Parse(ReadAll(paths[i]));
            const iconc::Record r = f.Colour ? iconc::ColourRecord(icon) : iconc::MonoRecord(icon);
            EXPECT_EQ(0, std::memcmp(r.data(), bytes.data() + 1032 * i, 1032))
                << f.Name << " record " << i << " (" << paths[i].filename() << ")";
        }
    }
}

TEST(IconCompiler, CommandLine) {
    const fs::path iconc = fs::path(ZK_BIN_DIR) / "iconc";
    ASSERT_TRUE(fs::exists(iconc)) << "build the iconc target";
    const fs::path dir = fs::temp_directory_path() / ("iconc_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "good.txt") << SourceWith({{0, 0, '5'}});
        std::ofstream(dir / "bad.txt") << "colour\n....\n";
    }
    auto run = [&](const std::string& args) {
        const std::string cmd = "'" + iconc.string() + "' " + args + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string d = "'" + dir.string() + "/";
    EXPECT_EQ(run("--color " + d + "two.def' " + d + "good.txt' " + d + "good.txt'"), 0);
    EXPECT_EQ(fs::file_size(dir / "two.def"), 2064u);
    EXPECT_EQ(run("--mono " + d + "one.def' " + d + "good.txt'"), 0);
    EXPECT_EQ(
        ReadAll(dir / "one.def").substr(0, 1032),
        std::string(reinterpret_cast<const char*>(iconc::MonoRecord(Parse(SourceWith({{0, 0, '5'}}))).data()), 1032));
    // A bad source or a missing one fails and leaves no output behind.
    EXPECT_EQ(run("--color " + d + "bad.def' " + d + "good.txt' " + d + "bad.txt'"), 1);
    EXPECT_FALSE(fs::exists(dir / "bad.def"));
    EXPECT_EQ(run("--color " + d + "none.def' " + d + "missing.txt'"), 1);
    EXPECT_FALSE(fs::exists(dir / "none.def"));
    EXPECT_EQ(run("--cpp " + d + "x.cpp' " + d + "good.txt' " + d + "good.txt'"), 2);
    EXPECT_EQ(run("--bogus " + d + "x' " + d + "good.txt'"), 2);
    fs::remove_all(dir);
}

// ---- The demo menu ----

namespace {

// The menu file as lines, each checked to end in CR LF.
std::vector<std::string> MenuLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        EXPECT_NE(lf, std::string::npos) << "the last line has no line end";
        if (lf == std::string::npos) break;
        EXPECT_TRUE(lf > start && bytes[lf - 1] == '\r') << "line " << lines.size() + 1 << " does not end in CR LF";
        lines.push_back(bytes.substr(start, lf - start - (lf > start ? 1 : 0)));
        start = lf + 1;
    }
    return lines;
}

// Integers as the free-format reader takes them: blank-separated, nothing else on the line.
bool Integers(const std::string& line, std::size_t count, std::vector<long>& out) {
    std::istringstream in(line);
    out.clear();
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const long v = std::strtol(word.c_str(), &end, 10);
        if (*end) return false;
        out.push_back(v);
    }
    return out.size() == count;
}

struct DemoItem {
    long Page, Kind, Key, Icon, X, Y, Width, Height, Option, PasswordOnRun, EditProtected;
    std::string Title, Target, Command, Password;
};

}  // namespace

TEST(DemoMenu, FollowsTheMenuFileFormat) {
    const fs::path source = fs::path(ZK_SOURCE_DIR) / "data" / "menu" / "MENU.TXT";
    const std::string bytes = ReadAll(source);
    ASSERT_FALSE(bytes.empty());
    const fs::path staged = fs::path(ZK_STAGE_DIR) / "MENU.TXT";
    ASSERT_TRUE(fs::exists(staged)) << "build the zk_demo_menu target";
    EXPECT_EQ(ReadAll(staged), bytes);
    for (unsigned char c : bytes) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127));

    const std::vector<std::string> lines = MenuLines(bytes);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Iconara");
    EXPECT_LE(lines[1].size(), 12u);
    std::vector<long> v;
    ASSERT_TRUE(Integers(lines[2], 5, v)) << lines[2];
    for (long flag : v) EXPECT_TRUE(flag == 0 || flag == 1);
    ASSERT_TRUE(Integers(lines[3], 1, v));
    const long pages = v[0];
    ASSERT_GE(pages, 1);
    ASSERT_LE(pages, 50);
    ASSERT_GE(lines.size(), 4u + pages);
    EXPECT_EQ(lines[4], "Iconara") << "page 1 carries the banner";
    for (long p = 0; p < pages; ++p) {
        EXPECT_FALSE(lines[4 + p].empty());
        EXPECT_LE(lines[4 + p].size(), 40u) << "title of page " << p + 1;
    }
    const std::size_t first = 4 + pages;
    ASSERT_EQ((lines.size() - first) % 5, 0u) << "items are groups of five lines";

    std::vector<DemoItem> items;
    for (std::size_t i = first; i < lines.size(); i += 5) {
        ASSERT_TRUE(Integers(lines[i], 11, v)) << "line " << i + 1 << ": " << lines[i];
        DemoItem it{v[0], v[1], v[2],  v[3],         v[4],         v[5],         v[6],        v[7],
                    v[8], v[9], v[10], lines[i + 1], lines[i + 2], lines[i + 3], lines[i + 4]};
        items.push_back(it);
    }
    const std::size_t icons = IconSources().size();
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@#$%&*()+{}[]:;<>?!/|\\\"^-_~.,=`'";
    std::map<long, std::set<long>> keys;
    std::set<long> kinds, pagesReached{1};
    for (const DemoItem& it : items) {
        const std::string where = "item \"" + it.Title + "\"";
        EXPECT_GE(it.Page, 1) << where;
        EXPECT_LE(it.Page, pages) << where;
        EXPECT_GE(it.Kind, 4) << where;
        EXPECT_LE(it.Kind, 7) << where;
        kinds.insert(it.Kind);
        EXPECT_NE(alphabet.find(static_cast<char>(it.Key)), std::string::npos) << where;
        EXPECT_TRUE(keys[it.Page].insert(it.Key).second) << where << ": speed key taken";
        EXPECT_GE(it.Icon, 0) << where;
        EXPECT_LT(it.Icon, static_cast<long>(icons)) << where;
        // Inside the 639 x 135 work area of the 200-line modes, the smallest of all, fitted to a
        // label of the small font.
        EXPECT_GE(it.X, 0) << where;
        EXPECT_GE(it.Y, 0) << where;
        EXPECT_GE(it.Width, 31) << where;
        EXPECT_EQ(it.Height, 46) << where;
        EXPECT_LE(it.X + it.Width, 639) << where;
        EXPECT_LE(it.Y + it.Height, 135) << where;
        EXPECT_FALSE(it.Title.empty()) << where;
        for (const std::string* t : {&it.Title, &it.Target, &it.Command}) EXPECT_LE(t->size(), 70u) << where;
        EXPECT_LE(it.Password.size(), 12u) << where;
        EXPECT_TRUE(it.PasswordOnRun == 0 || it.PasswordOnRun == 1) << where;
        EXPECT_TRUE(it.EditProtected == 0 || it.EditProtected == 1) << where;
        switch (it.Kind) {
            case 4: {
                EXPECT_TRUE(it.Option == 0 || it.Option == 1) << where;
                EXPECT_FALSE(it.Command.empty()) << where;
                // A command variable opens with "[" and closes with "]", never nested here.
                int depth = 0;
                for (char c : it.Command) {
                    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
                    ASSERT_TRUE(depth == 0 || depth == 1) << where;
                }
                EXPECT_EQ(depth, 0) << where;
                // A direct start ("@") is meant only where the command starts with it.
                if (it.Command.find('@') != std::string::npos) { EXPECT_EQ(it.Command[0], '@') << where; }
                break;
            }
            case 5:
                EXPECT_GE(it.Option, 1) << where;
                EXPECT_LE(it.Option, pages) << where;
                EXPECT_NE(it.Option, it.Page) << where << " points to its own page";
                pagesReached.insert(it.Option);
                break;
            case 6: {
                EXPECT_GE(it.Option, 0) << where;
                EXPECT_LE(it.Option, 2) << where;
                // The macro is shipped beside the menu: nine integers per line.
                const std::string mac = ReadAll(fs::path(ZK_SOURCE_DIR) / "data" / "menu" / it.Target);
                ASSERT_FALSE(mac.empty()) << where << ": macro " << it.Target << " missing";
                for (const std::string& line : MenuLines(mac)) ASSERT_TRUE(Integers(line, 9, v)) << line;
                EXPECT_TRUE(fs::exists(fs::path(ZK_STAGE_DIR) / it.Target)) << it.Target << " not staged";
                break;
            }
            case 7: EXPECT_FALSE(it.Target.empty()) << where; break;
        }
    }
    EXPECT_EQ(kinds, (std::set<long>{4, 5, 6, 7})) << "the demo shows every kind of item";
    EXPECT_EQ(static_cast<long>(pagesReached.size()), pages) << "every page is reachable";

    // No two boxes of a page overlap, so that every click selects the item under it.
    for (std::size_t a = 0; a < items.size(); ++a)
        for (std::size_t b = a + 1; b < items.size(); ++b) {
            const DemoItem &p = items[a], &q = items[b];
            if (p.Page != q.Page) continue;
            const bool apart =
                p.X + p.Width < q.X || q.X + q.Width < p.X || p.Y + p.Height < q.Y || q.Y + q.Height < p.Y;
            EXPECT_TRUE(apart) << "\"" << p.Title << "\" overlaps \"" << q.Title << "\"";
        }
}

TEST(DemoMenu, GuidedTourWalksThePagesAndComesHome) {
    // The tour macro types speed keys; each must select a Page item of the page the previous key
    // led to, and the tour ends back on page 1, where its own item is.
    const std::vector<std::string> lines = MenuLines(ReadAll(fs::path(ZK_SOURCE_DIR) / "data" / "menu" / "MENU.TXT"));
    std::vector<long> v;
    ASSERT_GE(lines.size(), 4u);
    ASSERT_TRUE(Integers(lines[3], 1, v));
    std::vector<DemoItem> items;
    for (std::size_t i = 4 + v[0]; i + 4 < lines.size(); i += 5) {
        ASSERT_TRUE(Integers(lines[i], 11, v));
        items.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], lines[i + 1], lines[i + 2],
                         lines[i + 3], lines[i + 4]});
    }
    auto find = [&](long page, long key) -> const DemoItem* {
        for (const DemoItem& it : items)
            if (it.Page == page && it.Key == key) return &it;
        return nullptr;
    };
    int tours = 0;
    for (const DemoItem& tour : items) {
        if (tour.Kind != 6) continue;
        ++tours;
        EXPECT_EQ(tour.Page, 1);
        const std::vector<std::string> events =
            MenuLines(ReadAll(fs::path(ZK_SOURCE_DIR) / "data" / "menu" / tour.Target));
        ASSERT_FALSE(events.empty());
        long page = tour.Page;
        std::set<long> seen;
        for (const std::string& e : events) {
            ASSERT_TRUE(Integers(e, 9, v)) << e;
            ASSERT_EQ(v[0], 32) << "the tour is made of key events: " << e;
            const DemoItem* it = find(page, v[3]);
            ASSERT_NE(it, nullptr) << "no item for key " << static_cast<char>(v[3]) << " on page " << page;
            ASSERT_EQ(it->Kind, 5) << it->Title;
            page = it->Option;
            seen.insert(page);
        }
        EXPECT_EQ(page, 1) << "the tour ends on the first page";
        EXPECT_GE(seen.size(), 3u) << "the tour shows the other pages";
    }
    EXPECT_EQ(tours, 1);
}
