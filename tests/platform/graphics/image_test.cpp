// GetImage / PutImage / ImageSize in the planar icon format.
#include "graph_fixture.h"

#include <vector>

namespace {

using ImageTest = GraphTest;

// These tests capture screen areas into byte buffers, put them back and compare either bytes or
// pixels. An image is a four-byte header, holding width and height minus one as low-byte-first
// words, followed by rows; each row stores one bit plane after another, four planes in 16-colour
// modes and one in two-colour modes. Grab sizes its buffer with ImageSize before GetImage fills
// it, and starts from 0xEE so that a byte left unwritten shows up in a comparison. Coordinates
// passed to it are relative to the viewport, while the pixel helpers use absolute ones.
std::vector<std::uint8_t> Grab(int x1, int y1, int x2, int y2) {
    std::vector<std::uint8_t> img(ImageSize(x1, y1, x2, y2), 0xEE);
    GetImage(x1, y1, x2, y2, img.data());
    return img;
}

TEST_F(ImageTest, SizesOfBothFormats) {
    // 32 pixels need 4 bytes per plane, so 4 planes by 32 rows take 512 bytes plus the header.
    EXPECT_EQ(ImageSize(0, 0, 31, 31), 516u);
    EXPECT_EQ(ImageSize(10, 10, 41, 41), 516u);
    EXPECT_EQ(ImageSize(0, 0, 0, 0), 4u + 4u);
    // Nine pixels already need a second byte in each plane: 2 bytes, 4 planes, 2 rows.
    EXPECT_EQ(ImageSize(0, 0, 8, 1), 4u + 2u * 4u * 2u);
    CloseGraph();
    Open(HercMono, HercMonoHi);
    // Two-colour modes store a single plane, a quarter of the pixel data.
    EXPECT_EQ(ImageSize(0, 0, 31, 31), 4u + 32u * 4u);
    EXPECT_EQ(ImageSize(0, 0, 9, 2), 4u + 3u * 2u);
}

TEST_F(ImageTest, ByteLayoutOfAKnownSixteenColourImage) {
    // A 10 x 2 image: row 0 holds colours 0..9, row 1 is all colour 15 except a 0 at the right.
    for (int i = 0; i < 10; ++i) PutPixel(50 + i, 60, i);
    // Only nine pixels are set; the tenth keeps the black background.
    for (int i = 0; i < 9; ++i) PutPixel(50 + i, 61, 15);
    const auto img = Grab(50, 60, 59, 61);
    const std::vector<std::uint8_t> expected = {
        9,
        0,
        1,
        0,
        // row 0: plane 0 (bit 0) of 0..9 = 0101010101, plane 1 = 0011001100, plane 2 = 0000111100,
        // plane 3 = 0000000011; two bytes per plane, high bit first.
        0x55,
        0x40,
        0x33,
        0x00,
        0x0F,
        0x00,
        0x00,
        0xC0,
        // row 1: nine set pixels in each plane
        0xFF,
        0x80,
        0xFF,
        0x80,
        0xFF,
        0x80,
        0xFF,
        0x80,
    };
    EXPECT_EQ(img, expected);
}

TEST_F(ImageTest, ByteLayoutOfATwoColourImage) {
    CloseGraph();
    Open(ATT400, ATT400Hi);
    PutPixel(0, 0, 1);
    PutPixel(9, 0, 1);
    PutPixel(4, 1, 1);
    const auto img = Grab(0, 0, 9, 1);
    // Each row takes two bytes. Pixel 0 is the top bit of the first (0x80), pixel 9 the second bit
    // of the next (0x40), and pixel 4 of row 1 gives 0x08.
    const std::vector<std::uint8_t> expected = {9, 0, 1, 0, 0x80, 0x40, 0x08, 0x00};
    EXPECT_EQ(img, expected);
}

TEST_F(ImageTest, RoundTripsAreExactInBothFormats) {
    for (auto mode : {std::pair{VGA, VGAHi}, std::pair{CGA, CGAHi}, std::pair{EGAMono, EGAMonoHi}}) {
        CloseGraph();
        Open(mode.first, mode.second);
        Scribble();
        const auto source = Snapshot();
        const auto img = Grab(13, 7, 13 + 36, 7 + 30);  // 37 x 31: a partial last byte
        // Clearing first means that any lit pixel found later came from PutImage.
        ClearDevice();
        PutImage(200, 100, img.data(), CopyPut);
        for (int y = 0; y <= 30; ++y)
            for (int x = 0; x <= 36; ++x)
                ASSERT_EQ(At(200 + x, 100 + y), source[(7 + y) * ActiveFrameBuffer().Width + 13 + x]);
        // The lit pixels inside the image area must equal those on the whole screen, so a stray
        // write elsewhere breaks the next check.
        const int inside = 37 * 31 - Count(200, 100, 236, 130, 0);
        EXPECT_EQ(ActiveFrameBuffer().Pixels.size() - CountAll(0), static_cast<size_t>(inside))
            << "nothing outside the image";
        // Byte equality also covers the unused bits of the last byte: 37 pixels fill only 5 of its
        // 8 bits.
        EXPECT_EQ(Grab(200, 100, 236, 130), img);
    }
}

TEST_F(ImageTest, PutOperationsCombineWithTheScreen) {
    // One-row image of the colours 0..15.
    for (int i = 0; i < 16; ++i) PutPixel(i, 0, i);
    const auto img = Grab(0, 0, 15, 0);
    // Pairs each operation with the formula for one pixel. On background 5, image colour 3 gives 3
    // for copy, 6 for XOR, 7 for OR, 1 for AND and 12 for NOT.
    const struct {
        int Op;
        int (*Result)(int screen, int image);
    } ops[] = {
        {CopyPut, [](int, int i) { return i; }},     {XORPut, [](int s, int i) { return s ^ i; }},
        {OrPut, [](int s, int i) { return s | i; }}, {AndPut, [](int s, int i) { return s & i; }},
        {NotPut, [](int, int i) { return 15 - i; }},
    };
    for (const auto& op : ops) {
        // Backgrounds 0, 5, 10 and 15 pair both values of each screen bit with both values of the
        // image bit.
        for (int background = 0; background < 16; background += 5) {
            SetFillStyle(SolidFill, background);
            // The row is repainted each time, because the previous operation changed it.
            Bar(0, 10, 15, 10);
            PutImage(0, 10, img.data(), op.Op);
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(At(i, 10), op.Result(background, i))
                    << "op " << op.Op << " background " << background << " colour " << i;
        }
    }
}

TEST_F(ImageTest, XorImageTwiceRestoresAndMaskedIconDrawing) {
    Scribble();
    const auto img = Grab(300, 200, 331, 231);
    const auto before = Snapshot();
    PutImage(17, 23, img.data(), XORPut);
    EXPECT_FALSE(Snapshot() == before);
    PutImage(17, 23, img.data(), XORPut);
    EXPECT_TRUE(Snapshot() == before);

    // The icon pass: OR the mask (15 where opaque), then AND the picture (15 where transparent).
    ClearDevice();
    SetFillStyle(SolidFill, Black);
    Bar(0, 0, 31, 31);
    SetFillStyle(SolidFill, 15);
    Bar(8, 8, 23, 23);
    const auto mask = Grab(0, 0, 31, 31);
    SetFillStyle(SolidFill, 15);
    Bar(0, 0, 31, 31);
    SetFillStyle(SolidFill, Red);
    Bar(8, 8, 23, 23);
    const auto picture = Grab(0, 0, 31, 31);
    ClearDevice();
    SetFillStyle(SolidFill, Green);
    Bar(0, 0, 100, 100);
    // The order matters. OR turns the centre to 15 and AND then leaves Red; with AND first, Green
    // and Red would give 0 and the OR would leave 15. Around the centre, OR with 0 and AND with 15
    // both keep Green.
    PutImage(40, 40, mask.data(), OrPut);
    PutImage(40, 40, picture.data(), AndPut);
    EXPECT_EQ(Count(48, 48, 63, 63, Red), 256);
    EXPECT_EQ(Count(0, 0, 100, 100, Green), 101 * 101 - 256);
}

TEST_F(ImageTest, PutImageIsClippedToTheViewport) {
    SetFillStyle(SolidFill, White);
    Bar(0, 0, 31, 31);
    const auto img = Grab(0, 0, 31, 31);
    ClearDevice();
    SetViewPort(100, 100, 149, 139, ClipOn);
    PutImage(-10, -5, img.data(), CopyPut);  // top-left corner outside
    PutImage(40, 30, img.data(), CopyPut);   // bottom-right corner outside
    // The first image spans 90..121 by 95..126 on the screen, so 22 columns and 27 rows remain.
    // The second starts at (140, 130) and keeps 10 x 10.
    EXPECT_EQ(Count(100, 100, 121, 126, White), 22 * 27);
    EXPECT_EQ(Count(140, 130, 149, 139, White), 100);
    EXPECT_EQ(CountAll(White), 22 * 27 + 100);
    // GetImage reads relative to the viewport; off the screen reads as colour 0.
    SetViewPort(0, 0, 639, 479, ClipOn);
    Bar(630, 470, 639, 479);
    SetViewPort(600, 400, 639, 479, ClipOn);
    const auto edge = Grab(30, 70, 45, 85);  // 16 x 16, of which 10 x 10 on the screen
    // This also resets the viewport, so the image below lands in the screen's own corner.
    ClearDevice();
    PutImage(0, 0, edge.data(), CopyPut);
    EXPECT_EQ(CountAll(White), 100);
    EXPECT_EQ(Count(0, 0, 9, 9, White), 100);
}

TEST_F(ImageTest, IconSizedImageAtTheScreenEdgeDoesNotWriteOutside) {
    CloseGraph();
    Open(CGA, CGAHi);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, 31, 31);
    const auto img = Grab(0, 0, 31, 31);
    ClearDevice();
    PutImage(630, 190, img.data(), CopyPut);
    PutImage(-20, -20, img.data(), CopyPut);
    // The first image keeps columns 630..639 and rows 190..199; the second keeps 0..11 both ways.
    EXPECT_EQ(CountAll(1), 10 * 10 + 12 * 12);
    // The inverted copy of a one-bit image.
    PutImage(100, 100, img.data(), NotPut);
    EXPECT_EQ(Count(100, 100, 131, 131, 0), 32 * 32);
    ClearDevice();
    const auto blank = Grab(0, 0, 31, 31);
    // Inverting an all-zero image lights its full area, including the zeros that a copy would
    // leave dark.
    PutImage(3, 5, blank.data(), NotPut);
    EXPECT_EQ(Count(3, 5, 34, 36, 1), 32 * 32);
    EXPECT_EQ(CountAll(1), 32 * 32);
}

}  // namespace
