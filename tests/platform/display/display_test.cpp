/*
 * Checks the display by what it leaves behind: its open state, the hooks and mouse driver it
 * installs, and PNG files read back pixel by pixel. The fixture steers it through environment
 * variables set before DisplayOpen: ZK_VIDEO asks for headless, ZK_SCREENSHOT names a picture
 * written at close, and ZK_SCREENSHOT_DIR a folder of numbered frames. The pointer test needs no
 * display and calls the composing functions on frames in memory. The last test runs the built
 * testcard program and checks one picture for each listed mode.
 */
#include "platform/display/display.h"
#include "platform/bios/bios.h"
#include "platform/display/compose.h"
#include "platform/display/speaker.h"
#include "platform/mouse/mouse.h"
#include "tests/support/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One byte per pixel holds a colour index, row after row, so (x, y) is at y * Width + x. All start
// as colour 0. The width is converted first so that the product is computed as std::size_t.
FrameBuffer MakeFrame(int w, int h, int colors) {
    FrameBuffer fb;
    fb.Width = w;
    fb.Height = h;
    fb.Colors = colors;
    fb.Pixels.assign(static_cast<std::size_t>(w) * h, 0);
    return fb;
}

// Packs the palette entry as the picture's colours are, red highest: R 1, G 2, B 3 becomes
// 0x010203.
bool SameColor(e2e::Colour a, PaletteColor b) { return a == e2e::Colour(b.R << 16 | b.G << 8 | b.B); }

// The process id in the folder's name keeps test processes running at the same time out of each
// other's files. The environment belongs to the whole process, so it is put in a known state
// before and after each test.
class Display : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zk_display_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("ZK_VIDEO", "headless", 1);
        // Values inherited from the shell would otherwise make the tests write pictures to places
        // of the caller's.
        unsetenv("ZK_SCREENSHOT");
        unsetenv("ZK_SCREENSHOT_DIR");
    }
    void TearDown() override {
        // Closing comes first because it can still write a picture into the folder removed below.
        // It also runs after tests that closed the display themselves or never opened it.
        DisplayClose();
        unsetenv("ZK_SCREENSHOT");
        unsetenv("ZK_SCREENSHOT_DIR");
        setenv("ZK_VIDEO", "headless", 1);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(Display, WithoutDisplayOrHeadlessRequestOpenFailsWithOneLineOfAdvice) {
    // getenv gives null for an unset variable, from which no std::string may be made. The values
    // are copied because the variables are removed before they are put back.
    const std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string savedWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("ZK_VIDEO");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    FrameBuffer fb = MakeFrame(640, 480, 16);
    testing::internal::CaptureStderr();
    const bool opened = DisplayOpen(fb);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(DisplayIsOpen());
    EXPECT_FALSE(MouseDriverPresent());
    EXPECT_NE(err.find("No display"), std::string::npos) << err;
    EXPECT_NE(err.find("ZK_VIDEO=headless"), std::string::npos) << err;
    // Exactly one line end: both texts looked for above must fit in a single line of advice.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Display, HeadlessOpenInstallsHooksAndTheMouseDriver) {
    FrameBuffer fb = MakeFrame(640, 350, 16);
    ASSERT_TRUE(DisplayOpen(fb));
    EXPECT_TRUE(DisplayIsOpen());
    EXPECT_TRUE(DisplayIsHeadless());
    EXPECT_TRUE(MouseDriverPresent());
    EXPECT_TRUE(MouseDriverReset().Present);
    // The mouse range follows the frame that was opened: 350 rows give 349 as the largest Y.
    EXPECT_EQ(MouseDriverRanges().MaxY, 349);
    Sound(880);  // through the hook: headless is silent but remembers the tone
    EXPECT_EQ(SpeakerCurrentHz(), 880);
    NoSound();
    EXPECT_EQ(SpeakerCurrentHz(), 0);
    DisplayPump(5);
    Delay(3);  // pumps through the display without blocking
    EXPECT_FALSE(DisplayCloseRequested());
    DisplayClose();
    EXPECT_FALSE(DisplayIsOpen());
    EXPECT_FALSE(MouseDriverPresent());
}

TEST_F(Display, ScreenshotAtCloseHasSizeAndPaletteColours) {
    struct Case {
        int W, H, Colors;
    };
    // One 16-colour and one two-colour frame, since an index leads to the palette differently in
    // each: 1 is entry 1 in the first and entry 15 in the second.
    for (const Case c : {Case{640, 350, 16}, Case{720, 348, 2}}) {
        const std::string path = (dir / ("shot" + std::to_string(c.Colors) + ".png")).string();
        setenv("ZK_SCREENSHOT", path.c_str(), 1);
        FrameBuffer fb = MakeFrame(c.W, c.H, c.Colors);
        for (int x = 0; x < c.W; ++x) fb.Pixels[x] = static_cast<std::uint8_t>(x % c.Colors);  // top row
        // The last pixel of the buffer gets the highest index, 15 or 1, and both must appear as
        // palette entry 15. Finding it in the picture's far corner shows that no row or column was
        // lost.
        fb.Pixels[static_cast<std::size_t>(c.H - 1) * c.W + c.W - 1] = static_cast<std::uint8_t>(c.Colors - 1);
        ASSERT_TRUE(DisplayOpen(fb));
        // The picture is written by this call, so it can be read only afterwards.
        DisplayClose();
        e2e::Picture png;
        ASSERT_TRUE(e2e::ReadPicture(path, png)) << png.Error;
        EXPECT_EQ(png.Width, c.W);
        EXPECT_EQ(png.Height, c.H);
        const PaletteColor* pal = EgaPalette();
        if (c.Colors == 16) {
            for (int i = 0; i < 16; ++i) EXPECT_TRUE(SameColor(png.At(i, 0), pal[i])) << "colour " << i;
        } else {
            EXPECT_TRUE(SameColor(png.At(0, 0), pal[0]));
            EXPECT_TRUE(SameColor(png.At(1, 0), pal[15]));  // two-colour modes show 1 as white
        }
        EXPECT_TRUE(SameColor(png.At(c.W - 1, c.H - 1), pal[15]));
        EXPECT_TRUE(SameColor(png.At(1, 1), pal[0]));
    }
}

TEST_F(Display, ScreenshotDirectoryWritesOnlyChangedFramesAndContinuesNumbering) {
    setenv("ZK_SCREENSHOT_DIR", dir.c_str(), 1);
    FrameBuffer fb = MakeFrame(640, 200, 16);
    ASSERT_TRUE(DisplayOpen(fb));
    DisplayScreenshotFrame();
    EXPECT_TRUE(fs::exists(dir / "0001.png"));
    DisplayScreenshotFrame();
    DisplayScreenshotFrame();
    EXPECT_FALSE(fs::exists(dir / "0002.png"));
    fb.Pixels[1234] = 4;
    // A change to the frame is made here as a new pixel together with a raised Generation; the two
    // calls before, with neither, must not add a file.
    ++fb.Generation;
    DisplayScreenshotFrame();
    ASSERT_TRUE(fs::exists(dir / "0002.png"));
    e2e::Picture png;
    ASSERT_TRUE(e2e::ReadPicture(dir / "0002.png", png)) << png.Error;
    // Index 1234 in rows of 640 is column 594 of row 1.
    EXPECT_TRUE(SameColor(png.At(1234 % 640, 1234 / 640), EgaPalette()[4]));
    // A later run of the program adds to the same sequence.
    DisplayClose();
    // The frame is the same as before the close, yet it is written once more: the comparison with
    // the last picture does not carry over to a new opening, while the numbering does.
    ASSERT_TRUE(DisplayOpen(fb));
    DisplayScreenshotFrame();
    EXPECT_TRUE(fs::exists(dir / "0003.png"));
    EXPECT_FALSE(fs::exists(dir / "0004.png"));
}

// A missing folder is not created, and a frame without pixels gives no file at all. After success
// nothing with the .part ending may stay beside the picture.
TEST_F(Display, WritePngReportsFailure) {
    FrameBuffer fb = MakeFrame(8, 8, 16);
    EXPECT_FALSE(WritePng(fb, (dir / "no" / "such" / "dir.png").string()));
    EXPECT_FALSE(WritePng(FrameBuffer{}, (dir / "empty.png").string()));
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
    EXPECT_TRUE(WritePng(fb, (dir / "ok.png").string()));
    EXPECT_FALSE(fs::exists(dir / "ok.png.part"));
}

// A 3x2 block shape: row 0 white over black outline, transparent elsewhere.
MousePointerView TestPointer(int x, int y, int hotX, int hotY) {
    // Bit 15 of a mask is column 0. A pixel is ANDed with the screen mask, then XORed with the
    // cursor mask: 1 and 0 keep the background, 0 and 0 give black, 0 and 1 white, 1 and 1 invert.
    // Rows not set below keep a cursor mask of 0 and so are transparent.
    MousePointerView p{};
    p.Visible = true;
    p.X = x;
    p.Y = y;
    p.HotX = hotX;
    p.HotY = hotY;
    for (int r = 0; r < 16; ++r) p.ScreenMask[r] = 0xFFFF;
    p.ScreenMask[0] = 0x1FFF;  // columns 0..2 of row 0 cleared
    p.CursorMask[0] = 0x4000;  // column 1 of row 0 set
    p.ScreenMask[1] = 0xFFFF;
    p.CursorMask[1] = 0x8000;  // column 0 of row 1 inverted over the background
    return p;
}

TEST(PointerCompositing, ChangesOnlyThePresentedImage) {
    FrameBuffer fb = MakeFrame(32, 16, 16);
    for (auto& p : fb.Pixels) p = 3;  // cyan
    const std::vector<std::uint8_t> before = fb.Pixels;
    std::vector<std::uint8_t> shown;
    ComposeIndices(fb, TestPointer(10, 5, 1, 0), shown);
    EXPECT_EQ(fb.Pixels, before);
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * fb.Width + x]; };
    // Top left corner at (9, 5): AND clears, XOR sets.
    EXPECT_EQ(at(9, 5), 0);
    EXPECT_EQ(at(10, 5), 15);
    EXPECT_EQ(at(11, 5), 0);
    EXPECT_EQ(at(12, 5), 3);
    // Inverting all four bits turns cyan 3 into 12.
    EXPECT_EQ(at(9, 6), 3 ^ 15);
    EXPECT_EQ(at(10, 6), 3);
    int changed = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) changed += shown[i] != before[i];
    // Three pixels of row 0 and one of row 1; the other 252 of the pointer's 16x16 cells must
    // leave the background alone.
    EXPECT_EQ(changed, 4);

    // Hidden: exactly the framebuffer. Off the edge: clipped, nothing written outside.
    MousePointerView hidden = TestPointer(10, 5, 0, 0);
    hidden.Visible = false;
    ComposeIndices(fb, hidden, shown);
    EXPECT_EQ(shown, before);
    ComposeIndices(fb, TestPointer(31, 15, 2, 1), shown);  // corner at (29, 14)
    EXPECT_EQ(shown.size(), before.size());
    EXPECT_EQ(shown[14 * 32 + 30], 15);
    EXPECT_EQ(shown[15 * 32 + 29], 3 ^ 15);
    // With its corner at -20 the 16-pixel shape ends at -5, wholly outside the frame.
    ComposeIndices(fb, TestPointer(-20, -20, 0, 0), shown);
    EXPECT_EQ(shown, before);

    // Two-colour modes invert only bit 0, and the RGB image follows the palette.
    FrameBuffer mono = MakeFrame(16, 4, 2);
    std::vector<std::uint32_t> argb;
    // Position and hot spot cancel out, so the shape starts at (0, 0). Rows are 16 wide: argb[16]
    // is the first pixel of row 1.
    ComposeArgb(mono, TestPointer(1, 1, 1, 1), argb);
    EXPECT_EQ(argb[1], 0xFFFFFFFFu);   // XOR of black: white
    EXPECT_EQ(argb[16], 0xFFFFFFFFu);  // row 1, inverted background
    EXPECT_EQ(argb[17], 0xFF000000u);  // transparent
}

}  // namespace

namespace {

// The test card tool drives the whole video path headless: every mode gives a PNG of its size,
// framed in white, with its corner marks.
TEST(TestCard, WritesOnePngPerModeHeadless) {
    const fs::path tool = fs::path(ZK_BIN_DIR) / "testcard";
    if (!fs::exists(tool)) GTEST_SKIP() << "testcard is not built in " << ZK_BIN_DIR;
    const fs::path out = fs::temp_directory_path() / ("zk_testcard_" + std::to_string(::getpid()));
    fs::remove_all(out);
    // The quotes keep paths with blanks in one piece when the shell splits the command.
    const std::string command = "'" + tool.string() + "' --all --png '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    struct Mode {
        const char* File;
        int W, H;
        bool Mono;
    };
    const Mode modes[] = {
        {"CGA-4-640x200.png", 640, 200, true},       {"EGA-0-640x200.png", 640, 200, false},
        {"EGA-1-640x350.png", 640, 350, false},      {"EGAMono-3-640x350.png", 640, 350, true},
        {"HercMono-0-720x348.png", 720, 348, true},  {"ATT400-5-640x400.png", 640, 400, true},
        {"VGA-0-640x200.png", 640, 200, false},      {"VGA-1-640x350.png", 640, 350, false},
        {"VGA-2-640x480.png", 640, 480, false},      {"ZKSVGA-0-800x600.png", 800, 600, false},
        {"ZKSVGA-1-1024x768.png", 1024, 768, false}, {"ZKSVGA-2-1280x1024.png", 1280, 1024, false},
    };
    const PaletteColor* pal = EgaPalette();
    for (const Mode& m : modes) {
        e2e::Picture png;
        ASSERT_TRUE(e2e::ReadPicture(out / m.File, png)) << png.Error;
        EXPECT_EQ(png.Width, m.W) << m.File;
        EXPECT_EQ(png.Height, m.H) << m.File;
        EXPECT_TRUE(SameColor(png.At(0, 0), pal[15])) << m.File;
        EXPECT_TRUE(SameColor(png.At(m.W - 1, m.H / 2), pal[15])) << m.File;
        // A corner mark lies three pixels in from the edges: palette entry 12 in colour modes,
        // white where there are only two colours.
        EXPECT_TRUE(SameColor(png.At(m.W - 3, m.H - 3), pal[m.Mono ? 15 : 12])) << m.File;
        // The pixel just inside the frame is already background, so the white line there is one
        // pixel wide.
        EXPECT_TRUE(SameColor(png.At(1, 1), pal[0])) << m.File;
    }
    // A failed ASSERT leaves the test before this point, so the pictures then stay in the folder.
    fs::remove_all(out);
}

}  // namespace
