// Driver and mode set-up: sizes, colours, aspect, errors, the user driver, defaults.
#include "graph_fixture.h"

#include "platform/display/display.h"

#include <cstdlib>
#include <string>

namespace {

// These tests cover opening and closing modes, error reporting and the state a fresh mode starts
// with. InitGraph takes driver and mode by reference and may overwrite them, so cases are copied
// into local variables first. The outcome is then read through GraphResult, which resets itself
// when read, and through the framebuffer, which is empty while no mode is open. The struct holds
// one row of expected values for a built-in mode.
struct ModeCase {
    int Driver, Mode, Width, Height, MaxColor, AspectNum, AspectDen;
};

// Unlike GraphTest, this opens no mode, so each test starts closed and calls InitGraph itself.
// CloseGraph also runs after tests that have already closed or never opened a mode, so it must
// tolerate that.
class ModesTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ZK_VIDEO", "headless", 1); }
    void TearDown() override { CloseGraph(); }
};

TEST_F(ModesTest, EveryBuiltInModeHasItsSizeColoursAndAspect) {
    // Each aspect is width * 3 / (height * 4) in lowest terms, the pixel shape on a 4:3 screen.
    // For 640 x 350 that is 1920 / 1400 = 48 / 35.
    const ModeCase cases[] = {
        {CGA, CGAHi, 640, 200, 1, 12, 5},
        {EGA, EGALo, 640, 200, 15, 12, 5},
        {EGA, EGAHi, 640, 350, 15, 48, 35},
        {EGAMono, EGAMonoHi, 640, 350, 1, 48, 35},
        {HercMono, HercMonoHi, 720, 348, 1, 45, 29},
        {ATT400, ATT400Hi, 640, 400, 1, 6, 5},
        {VGA, VGALo, 640, 200, 15, 12, 5},
        {VGA, VGAMed, 640, 350, 15, 48, 35},
        {VGA, VGAHi, 640, 480, 15, 1, 1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "driver " << c.Driver << " mode " << c.Mode);
        int d = c.Driver, m = c.Mode;
        InitGraph(d, m, "C:\\ZK");
        ASSERT_EQ(GraphResult(), grOk);
        EXPECT_EQ(GetMaxX(), c.Width - 1);
        EXPECT_EQ(GetMaxY(), c.Height - 1);
        EXPECT_EQ(GetMaxColor(), c.MaxColor);
        EXPECT_EQ(GetGraphMode(), c.Mode);
        const FrameBuffer& fb = ActiveFrameBuffer();
        EXPECT_EQ(fb.Width, c.Width);
        EXPECT_EQ(fb.Height, c.Height);
        // Colors is a count, while GetMaxColor gives the highest index.
        EXPECT_EQ(fb.Colors, c.MaxColor + 1);
        // One byte per pixel and no padding between rows, which the index calculation in At relies
        // on.
        EXPECT_EQ(fb.Pixels.size(), static_cast<size_t>(c.Width) * c.Height);
        EXPECT_EQ(fb.AspectNum, c.AspectNum);
        EXPECT_EQ(fb.AspectDen, c.AspectDen);
        CloseGraph();
        EXPECT_TRUE(ActiveFrameBuffer().Pixels.empty());
    }
}

TEST_F(ModesTest, DetectGivesVgaHighAndWritesItBack) {
    // The mode starts at 7, which is not a VGA mode, so the check below shows that detection
    // replaces it.
    int d = Detect, m = 7;
    InitGraph(d, m, "");
    ASSERT_EQ(GraphResult(), grOk);
    EXPECT_EQ(d, VGA);
    EXPECT_EQ(m, VGAHi);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_TRUE(DisplayIsOpen());
    CloseGraph();
    EXPECT_FALSE(DisplayIsOpen());
}

TEST_F(ModesTest, UnknownDriversAndModesAreErrors) {
    const struct {
        int Driver, Mode, Error;
    } cases[] = {
        {CGA, 0, grInvalidMode},  // 320x200 four-colour modes are not offered
        {CGA, 5, grInvalidMode},  {EGA, 2, grInvalidMode},      {VGA, 3, grInvalidMode},
        {VGA, -1, grInvalidMode}, {HercMono, 1, grInvalidMode}, {IBM8514, 0, grInvalidDriver},
        {42, 0, grInvalidDriver}, {-3, 0, grInvalidDriver},     {FirstUserDriver + 5, 0, grInvalidDriver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "driver " << c.Driver << " mode " << c.Mode);
        int d = c.Driver, m = c.Mode;
        InitGraph(d, m, "");
        // A failure is also reported by overwriting the driver variable with the error code.
        EXPECT_EQ(d, c.Error);
        EXPECT_EQ(GraphResult(), c.Error);
        EXPECT_EQ(GraphResult(), grOk) << "reading the result resets it";
        EXPECT_TRUE(ActiveFrameBuffer().Pixels.empty());
    }
}

TEST_F(ModesTest, NoDisplayFailsAsUndetectedHardware) {
    // The values are copied into strings because unsetenv may invalidate the pointers that getenv
    // returned. They are put back right after InitGraph, since the environment is shared by the
    // whole test process.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("ZK_VIDEO");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    int d = VGA, m = VGAHi;
    ::testing::internal::CaptureStderr();
    InitGraph(d, m, "");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A variable that was unset or empty stays unset.
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    setenv("ZK_VIDEO", "headless", 1);
    EXPECT_EQ(GraphResult(), grNotDetected);
    EXPECT_EQ(d, grNotDetected);
    EXPECT_TRUE(ActiveFrameBuffer().Pixels.empty()) << "the framebuffer is freed again";
    EXPECT_FALSE(err.empty()) << "the display says how to run headless";
    // Drawing without a mode does nothing and does not crash.
    Bar(0, 0, 10, 10);
    PutPixel(1, 1, 15);
    OutTextXY(0, 0, "x");
    // The PutPixel above had no effect, and reading without a mode yields 0.
    EXPECT_EQ(GetPixel(1, 1), 0);
}

TEST_F(ModesTest, UserDriverIsFoundByNameAndOffersLargeModes) {
    EXPECT_EQ(InstallUserDriver("NOSUCH", nullptr), grError);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(InstallUserDriver("", nullptr), grError);
    // The whole name has to match; a longer name that merely begins with it is refused.
    EXPECT_EQ(InstallUserDriver("ZKSVGAX", nullptr), grError);
    const int n = InstallUserDriver("zksvga", nullptr);
    EXPECT_GE(n, FirstUserDriver);
    // Directory, extension and letter case are ignored, so this is the same driver and gets the
    // same number again. The next line does likewise with forward slashes.
    EXPECT_EQ(InstallUserDriver("C:\\ZK\\ZkSvga.BGI", nullptr), n);
    EXPECT_EQ(InstallUserDriver("/opt/zk/ZKSVGA", nullptr), n);

    const struct { int Mode, Width, Height; } modes[] = {{0, 800, 600}, {1, 1024, 768}, {2, 1280, 1024}};
    for (const auto& c : modes) {
        int d = n, m = c.Mode;
        InitGraph(d, m, "");
        ASSERT_EQ(GraphResult(), grOk);
        EXPECT_EQ(GetMaxX(), c.Width - 1);
        EXPECT_EQ(GetMaxY(), c.Height - 1);
        EXPECT_EQ(GetMaxColor(), 15);
        // Pixels are square in all three modes, even at 1280 x 1024, where the 4:3 formula of the
        // built-in modes would give 15 / 16.
        EXPECT_EQ(ActiveFrameBuffer().AspectNum, ActiveFrameBuffer().AspectDen);
        CloseGraph();
    }
    // The driver has modes 0 to 2, so 3 is the first invalid one.
    int d = n, m = 3;
    InitGraph(d, m, "");
    EXPECT_EQ(GraphResult(), grInvalidMode);
}

TEST_F(ModesTest, InitGraphStartsFromDefaultsOnABlackScreen) {
    int d = VGA, m = VGAHi;
    InitGraph(d, m, "");
    // Colour, viewport, write mode, text alignment, fill and some pixels are all changed, so that
    // a value carried over into the next mode would be noticed.
    SetColor(3);
    SetViewPort(10, 10, 20, 20, ClipOn);
    SetWriteMode(XORPut);
    SetTextJustify(CenterText, CenterText);
    SetFillStyle(SolidFill, 4);
    Bar(0, 0, 5, 5);
    d = EGA;
    m = EGAHi;
    // There is no CloseGraph in between: InitGraph itself has to replace the open mode and reset
    // the settings.
    InitGraph(d, m, "");
    ASSERT_EQ(GraphResult(), grOk);
    EXPECT_EQ(GetColor(), 15);
    EXPECT_EQ(GetWriteMode(), CopyPut);
    ViewPortType vp;
    GetViewSettings(vp);
    EXPECT_EQ(vp.X1, 0);
    EXPECT_EQ(vp.Y1, 0);
    EXPECT_EQ(vp.X2, 639);
    EXPECT_EQ(vp.Y2, 349);
    EXPECT_TRUE(vp.Clip);
    TextSettingsType ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.Font, DefaultFont);
    EXPECT_EQ(ts.CharSize, 1);
    EXPECT_EQ(ts.Horiz, LeftText);
    EXPECT_EQ(ts.Vert, TopText);
    FillSettingsType fs;
    GetFillSettings(fs);
    EXPECT_EQ(fs.Pattern, SolidFill);
    EXPECT_EQ(fs.Color, 15);
    // The bar from the earlier mode must be gone as well.
    for (std::uint8_t p : ActiveFrameBuffer().Pixels) ASSERT_EQ(p, 0);
}

TEST_F(ModesTest, PaletteIsTheSixteenEgaColours) {
    const PaletteColor* p = EgaPalette();
    // Bits 0, 1 and 2 of the index add 0xAA of blue, green and red, and bit 3 adds 0x55 to all
    // three. Entry 6 is the exception: its green is halved, giving brown 0xAA5500 instead of
    // 0xAAAA00.
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ((std::uint32_t(p[i].R) << 16) | (p[i].G << 8) | p[i].B, expected[i]) << i;
}

}  // namespace
