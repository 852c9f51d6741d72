// Pictures made into icon records: reading PNG (and XPM and SVG where built in), fitting into
// 32x32, the mask from the transparency, the 16 colours with and without error diffusion, and
// the mono picture.
#include "desktop/picture_icon.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/planar_image.h"
#include "tests/support/xdg_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <sys/resource.h>

namespace fs = std::filesystem;
using ovl::Picture;
using planar::IconPixel;
using xdg_test::Rgba;

namespace {

class PictureIconTest : public xdg_test::ScratchTest {
protected:
    Picture Png(int w, int h, const std::function<Rgba(int, int)>& pixel) {
        fs::path p = root / ("p" + std::to_string(++n) + ".png");
        xdg_test::WritePng(p, w, h, pixel);
        Picture pic;
        EXPECT_EQ(ovl::ReadPicture(p.string(), pic), 0);
        return pic;
    }
    static unsigned Colour(const ovl::PictureIcon& icon, int x, int y) {
        return IconPixel(icon.Colour.Picture, 4, x, y);
    }
    static unsigned Mask(const ovl::PictureIcon& icon, int x, int y) { return IconPixel(icon.Colour.Mask, 4, x, y); }
    static unsigned Mono(const ovl::PictureIcon& icon, int x, int y) { return IconPixel(icon.Mono.Picture, 1, x, y); }
    static unsigned MonoMask(const ovl::PictureIcon& icon, int x, int y) { return IconPixel(icon.Mono.Mask, 1, x, y); }
    int n = 0;
};

TEST_F(PictureIconTest, ReadsPngOfAnySize) {
    Picture pic = Png(7, 300, [](int x, int y) { return Rgba{std::uint8_t(x), std::uint8_t(y % 256), 9, 200}; });
    ASSERT_EQ(pic.Width, 7);
    ASSERT_EQ(pic.Height, 300);
    const std::uint8_t* p = &pic.Rgba[(299 * 7 + 6) * 4];
    EXPECT_EQ(p[0], 6);
    EXPECT_EQ(p[1], 299 % 256);
    EXPECT_EQ(p[3], 200);

    Picture none;
    EXPECT_EQ(ovl::ReadPicture((root / "missing.png").string(), none), 2);
    xdg_test::WriteText(root / "text.png", "not a picture at all");
    EXPECT_EQ(ovl::ReadPicture((root / "text.png").string(), none), 106);
    // A PNG cut short is refused, never half read.
    xdg_test::WritePng(root / "whole.png", 64, 64, [](int x, int y) {
        return Rgba{std::uint8_t(x * 4), std::uint8_t(y * 4), 0, 255};
    });
    std::string whole;
    {
        std::ifstream in(root / "whole.png", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    xdg_test::WriteText(root / "cut.png", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(ovl::ReadPicture((root / "cut.png").string(), none), 106);
    EXPECT_EQ(none.Width, 0);
}

TEST_F(PictureIconTest, RecordFormatAndMask) {
    // Left half opaque light red (a colour of the palette), right half transparent.
    Picture pic = Png(64, 64, [](int x, int) { return x < 32 ? Rgba{255, 85, 85, 255} : Rgba{0, 0, 0, 0}; });
    ovl::PictureIcon icon = ovl::IconOfPicture(pic);
    for (const IconRecord* r : {&icon.Colour, &icon.Mono}) {
        EXPECT_EQ(r->Picture[0], 31);
        EXPECT_EQ(r->Picture[1], 0);
        EXPECT_EQ(r->Picture[2], 31);
        EXPECT_EQ(r->Mask[0], 31);
        EXPECT_EQ(r->Mask[2], 31);
    }
    for (int i = 132; i < static_cast<int>(IconImageSize); ++i) {
        ASSERT_EQ(icon.Mono.Picture[i], 0) << "the mono image fills the first 132 bytes only";
        ASSERT_EQ(icon.Mono.Mask[i], 0);
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool opaque = x < 16;
            ASSERT_EQ(Mask(icon, x, y), opaque ? 15u : 0u) << x << "," << y;
            ASSERT_EQ(Colour(icon, x, y), opaque ? 12u : 15u) << x << "," << y;
            ASSERT_EQ(MonoMask(icon, x, y), opaque ? 1u : 0u);
            if (!opaque) { ASSERT_EQ(Mono(icon, x, y), 1u) << "transparent is white in the picture"; }
        }
}

TEST_F(PictureIconTest, ShapeIsKeptWhenFitted) {
    // 64 x 32, fully opaque: 32 x 16 in the middle of the icon.
    ovl::PictureIcon wide = ovl::IconOfPicture(Png(64, 32, [](int, int) { return Rgba{0, 0, 170, 255}; }));
    for (int y = 0; y < 32; ++y) EXPECT_EQ(Mask(wide, 10, y), (y >= 8 && y < 24) ? 15u : 0u) << y;
    // 16 x 16 is repeated up to the whole icon, each pixel as a 2 x 2 block.
    ovl::PictureIcon small = ovl::IconOfPicture(Png(16, 16, [](int x, int y) {
        return (x + y) % 2 ? Rgba{255, 255, 85, 255} : Rgba{0, 170, 0, 255};
    }));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(Colour(small, x, y), ((x / 2 + y / 2) % 2) ? 14u : 2u) << x << "," << y;
    // Half transparency: alpha 128 is opaque, 127 is not.
    ovl::PictureIcon half = ovl::IconOfPicture(Png(32, 32, [](int x, int) {
        return Rgba{0, 0, 0, std::uint8_t(x < 16 ? 128 : 127)};
    }));
    EXPECT_EQ(Mask(half, 0, 0), 15u);
    EXPECT_EQ(Mask(half, 31, 0), 0u);
}

TEST_F(PictureIconTest, ShadingIsDitheredFlatColoursAreNot) {
    // A grey ramp: the nearest colours alone give four bands; error diffusion keeps the ramp,
    // so each column's mean brightness follows it.
    auto level = [](int x) { return static_cast<std::uint8_t>(x * 255 / 31); };
    ovl::PictureIcon ramp = ovl::IconOfPicture(Png(32, 32, [&](int x, int) {
        return Rgba{level(x), level(x), level(x), 255};
    }));
    // The brightness of the 16 colours.
    double grey[16];
    for (int i = 0; i < 16; ++i) grey[i] = 0.299 * EgaColors[i].R + 0.587 * EgaColors[i].G + 0.114 * EgaColors[i].B;
    double worst = 0, mean = 0;
    for (int x = 0; x < 32; ++x) {
        double sum = 0;
        for (int y = 0; y < 32; ++y) sum += grey[Colour(ramp, x, y)];
        worst = std::max(worst, std::fabs(sum / 32 - level(x)));
        mean += std::fabs(sum / 32 - level(x)) / 32;
    }
    // The nearest greys alone are up to 42 away, 21 on average.
    EXPECT_LT(worst, 30.0) << mean;
    EXPECT_LT(mean, 12.0);
    std::set<unsigned> greys;
    for (int x = 0; x < 32; ++x) greys.insert(Colour(ramp, x, 5));
    for (unsigned c : greys) EXPECT_TRUE(c == 0 || c == 7 || c == 8 || c == 15) << "a grey picture stays grey: " << c;

    // Colours of the palette stay exactly as they are: no dither noise on flat areas.
    ovl::PictureIcon flat = ovl::IconOfPicture(Png(40, 40, [](int x, int y) {
        return x < 20 ? (y < 20 ? Rgba{170, 0, 170, 255} : Rgba{85, 255, 255, 255}) : Rgba{170, 85, 0, 255};
    }));
    std::set<unsigned> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) used.insert(Colour(flat, x, y));
    EXPECT_EQ(used, (std::set<unsigned>{5, 11, 6}));
    EXPECT_EQ(Colour(flat, 2, 2), 5u);
    EXPECT_EQ(Colour(flat, 2, 30), 11u);
    EXPECT_EQ(Colour(flat, 30, 30), 6u);
}

TEST_F(PictureIconTest, MonoIsOutlinedAndDithered) {
    // A white disc: white inside a black outline, so that it shows on a white desk.
    ovl::PictureIcon disc = ovl::IconOfPicture(Png(32, 32, [](int x, int y) {
        int dx = x - 16, dy = y - 16;
        return dx * dx + dy * dy < 14 * 14 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    }));
    EXPECT_EQ(Mono(disc, 16, 16), 1u);
    EXPECT_EQ(MonoMask(disc, 16, 16), 1u);
    EXPECT_EQ(Mono(disc, 16, 3), 0u) << "the top edge of the disc";
    EXPECT_EQ(MonoMask(disc, 16, 1), 0u);
    // Mid grey comes out about half white.
    ovl::PictureIcon grey = ovl::IconOfPicture(Png(32, 32, [](int, int) { return Rgba{128, 128, 128, 255}; }));
    int white = 0;
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x) white += Mono(grey, x, y);
    EXPECT_NEAR(white, 30 * 30 / 2, 60);
}

TEST_F(PictureIconTest, OtherFormatsWhereBuiltIn) {
    std::vector<std::string> formats = ovl::ReadablePictureFormats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front(), "png");
    if (std::find(formats.begin(), formats.end(), "xpm") == formats.end())
        GTEST_SKIP() << "built without a reader for XPM and SVG (gdk-pixbuf)";
    xdg_test::WriteText(
        root / "two.xpm",
        "/* XPM */\nstatic char *two[] = {\n\"4 2 2 1\",\n\"a c #0000AA\",\n\". c None\",\n\"aa..\",\n\"aa..\"};\n");
    Picture xpm;
    ASSERT_EQ(ovl::ReadPicture((root / "two.xpm").string(), xpm), 0);
    EXPECT_EQ(xpm.Width, 4);
    EXPECT_EQ(xpm.Height, 2);
    EXPECT_EQ(xpm.Rgba[2], 0xAA);
    EXPECT_EQ(xpm.Rgba[3], 255);
    EXPECT_EQ(xpm.Rgba[3 * 4 + 3], 0);

    xdg_test::WriteText(root / "box.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                        "<rect x='0' y='0' width='8' height='16' fill='#00aa00'/></svg>");
    Picture svg;
    ASSERT_EQ(ovl::ReadPicture((root / "box.svg").string(), svg), 0);
    ovl::PictureIcon icon = ovl::IconOfPicture(svg);
    EXPECT_EQ(Mask(icon, 4, 16), 15u);
    EXPECT_EQ(Colour(icon, 4, 16), 2u);
    EXPECT_EQ(Mask(icon, 28, 16), 0u);
    xdg_test::WriteText(root / "bad.svg", "<svg");
    EXPECT_EQ(ovl::ReadPicture((root / "bad.svg").string(), svg), 106);
}

// The most this process has held, in MiB.
long PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A 30000x30000 black-and-white PNG: some 110 KB on disk, 3.4 GB as RGBA pixels.
void WritePngBomb(const fs::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    constexpr int Side = 30000;
    png_set_IHDR(png, info, Side, Side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(Side / 8 + 1, 0);
    for (int y = 0; y < Side; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST_F(PictureIconTest, PicturesBeyondTheLimitAreRefusedBeforeTheyAreDecoded) {
    // However a picture is named, its size is learned from its header and a picture past 4096
    // pixels on a side is refused without its pixels being held.
    WritePngBomb(root / "icon.xpm");
    fs::copy_file(root / "icon.xpm", root / "icon.png");
    fs::copy_file(root / "icon.xpm", root / "icon");
    ASSERT_LT(fs::file_size(root / "icon.png"), 200u * 1024);
    xdg_test::WriteText(
        root / "header.xpm",
        "/* XPM */\nstatic char *big[] = {\n/* w h */ \"30000 30000 1 1\",\n\"a c #0000AA\",\n\"aaaa\"};\n");
    xdg_test::WriteText(root / "wide.xpm", "! XPM2\n5000 1 1 1\na c #0000AA\naaaaa\n");
    const long before = PeakMiB();
    for (const char* name : {"icon.xpm", "icon.png", "icon", "header.xpm", "wide.xpm"}) {
        Picture pic;
        EXPECT_EQ(ovl::ReadPicture((root / name).string(), pic), 106) << name;
        EXPECT_EQ(pic.Width, 0) << name;
    }
    EXPECT_LT(PeakMiB() - before, 64) << "MiB held while refusing the pictures";

    // A small PNG under another format's name is still read, as the PNG it is.
    xdg_test::SolidPng(root / "small.xpm", 8, Rgba{0, 0, 170, 255});
    Picture pic;
    ASSERT_EQ(ovl::ReadPicture((root / "small.xpm").string(), pic), 0);
    EXPECT_EQ(pic.Width, 8);
    // A scalable picture that declares a vast size is drawn at the icon's size.
    std::vector<std::string> formats = ovl::ReadablePictureFormats();
    if (std::find(formats.begin(), formats.end(), "svg") == formats.end()) return;
    xdg_test::WriteText(root / "vast.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='50000' viewBox='0 0 2 1'>"
                        "<rect width='2' height='1' fill='#aa0000'/></svg>");
    ASSERT_EQ(ovl::ReadPicture((root / "vast.svg").string(), pic), 0);
    EXPECT_EQ(pic.Width, 64);
    EXPECT_EQ(pic.Height, 32);
}

}  // namespace
