// Mode set-up, the drawing state and the single-pixel operations.
#include "platform/graphics/graph.h"

#include "platform/display/display.h"
#include "platform/graphics/graph_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <string>

namespace gfx {

GraphState& State() {
    // Created on the first call and shared by the whole graphics layer; every later call returns
    // the same object.
    static GraphState state;
    return state;
}

// Code that writes pixels must call this or raise Generation itself, or a presenter that compares
// generations may skip the change.
void Touch() { ++ActiveFrameBuffer().Generation; }

}  // namespace gfx

using gfx::State;

namespace {

// Colors must be a power of two, because InitGraph turns Colors - 1 into the mask applied to
// colour numbers.
struct ModeInfo {
    int Driver;
    int Mode;
    int Width;
    int Height;
    int Colors;
};

// The modes this layer offers; ZkSvgaDriver stands for the number the user driver received.
constexpr int ZkSvgaDriver = -100;
constexpr ModeInfo Modes[] = {
    {CGA, CGAHi, 640, 200, 2},
    {EGA, EGALo, 640, 200, 16},
    {EGA, EGAHi, 640, 350, 16},
    {EGAMono, EGAMonoHi, 640, 350, 2},
    {HercMono, HercMonoHi, 720, 348, 2},
    {ATT400, ATT400Hi, 640, 400, 2},
    {VGA, VGALo, 640, 200, 16},
    {VGA, VGAMed, 640, 350, 16},
    {VGA, VGAHi, 640, 480, 16},
    {ZkSvgaDriver, ZkSvga800, 800, 600, 16},
    {ZkSvgaDriver, ZkSvga1024, 1024, 768, 16},
    {ZkSvgaDriver, ZkSvga1280, 1280, 1024, 16},
};

// Driver number of the installed user driver, 0 while none is installed.
int UserDriverNumber = 0;

bool DriverKnown(int driver) {
    // The test against 0 keeps driver number 0 from matching while no user driver is installed.
    if (driver == UserDriverNumber && UserDriverNumber != 0) return true;
    for (const ModeInfo& m : Modes)
        if (m.Driver == driver) return true;
    return false;
}

const ModeInfo* FindMode(int driver, int mode) {
    // The table lists the user driver under a fixed key, so the number handed out by
    // InstallUserDriver is translated before the search.
    int tableDriver = (UserDriverNumber != 0 && driver == UserDriverNumber) ? ZkSvgaDriver : driver;
    for (const ModeInfo& m : Modes)
        if (m.Driver == tableDriver && m.Mode == mode) return &m;
    return nullptr;
}

// The height of a pixel relative to its width on the 4:3 screen the mode was made for; the
// large user-driver modes have square pixels.
void SetAspect(FrameBuffer& fb, const ModeInfo& m) {
    int num = 1, den = 1;
    if (m.Driver != ZkSvgaDriver) {
        // This is (4 / 3) / (Width / Height) turned upside down for height over width: 640x200
        // gives 1920/800, reduced by 160 to 12/5, and 640x480 gives 1/1.
        num = 3 * m.Width;
        den = 4 * m.Height;
        int g = std::gcd(num, den);
        num /= g;
        den /= g;
    }
    fb.AspectNum = num;
    fb.AspectDen = den;
}

std::string UpperBaseName(const char* name) {
    // A null name becomes an empty string, which InstallUserDriver then refuses.
    std::string s = name ? name : "";
    size_t cut = s.find_last_of("\\/:");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The extension is compared after upper-casing, so "drivers/zksvga.bgi" ends up as "ZKSVGA".
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".BGI") == 0) s.resize(s.size() - 4);
    return s;
}

}  // namespace

FrameBuffer& ActiveFrameBuffer() {
    static FrameBuffer fb;
    return fb;
}

const PaletteColor* EgaPalette() { return EgaColors; }

int InstallUserDriver(const char* name, int (*detect)()) {
    if (UpperBaseName(name) != "ZKSVGA") {
        State().Result = grError;
        return grError;
    }
    // Installing again returns the same number, and CloseGraph does not withdraw it.
    if (UserDriverNumber == 0) UserDriverNumber = FirstUserDriver;
    return UserDriverNumber;
}

void InitGraph(int& driver, int& mode, const char* path) {
    gfx::GraphState& st = State();
    // Detection probes nothing: it selects 640x480 in 16 colours and writes that choice back to
    // the caller.
    if (driver == Detect) {
        driver = VGA;
        mode = VGAHi;
    }
    const ModeInfo* info = nullptr;
    int error = grOk;
    // The driver is checked before the mode, so an unknown driver is not reported as an invalid
    // mode.
    if (!DriverKnown(driver))
        error = grInvalidDriver;
    else if (!(info = FindMode(driver, mode)))
        error = grInvalidMode;
    // A refused request returns before the open mode is closed, so the current screen survives.
    // The error is also passed back through driver.
    if (error != grOk) {
        st.Result = error;
        driver = error;
        return;
    }
    if (st.Open) CloseGraph();

    FrameBuffer& fb = ActiveFrameBuffer();
    fb.Width = info->Width;
    fb.Height = info->Height;
    fb.Colors = info->Colors;
    SetAspect(fb, *info);
    fb.Pixels.assign(static_cast<size_t>(fb.Width) * fb.Height, 0);
    ++fb.Generation;

    // Open and MaxColor must be set before GraphDefaults. While Open is false, GetMaxX and GetMaxY
    // return 0 and the viewport would shrink to one pixel.
    st.Open = true;
    st.Driver = driver;
    st.Mode = mode;
    st.MaxColor = info->Colors - 1;
    GraphDefaults();
    // If the display fails to open, the framebuffer is emptied and Open is taken back, so drawing
    // calls return early.
    if (!DisplayOpen(fb)) {
        st.Open = false;
        fb.Pixels.clear();
        fb.Pixels.shrink_to_fit();
        fb.Width = fb.Height = 0;
        ++fb.Generation;
        st.Result = grNotDetected;
        driver = grNotDetected;
        return;
    }
    st.Result = grOk;
}

void CloseGraph() {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    // The display is closed while the framebuffer still holds its pixels and size.
    DisplayClose();
    st.Open = false;
    FrameBuffer& fb = ActiveFrameBuffer();
    fb.Pixels.clear();
    // Clearing a vector keeps its capacity; this asks for the memory to be released as well.
    fb.Pixels.shrink_to_fit();
    fb.Width = fb.Height = 0;
    ++fb.Generation;
}

int GraphResult() {
    int r = State().Result;
    // Reading the result resets it, so a caller must keep the value: a second call returns grOk
    // unless another error came in between.
    State().Result = grOk;
    return r;
}

const char* GraphErrorMsg(int code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "(BGI) graphics not installed";
        case grNotDetected: return "Graphics hardware not detected";
        case grFileNotFound: return "Device driver file not found";
        case grInvalidDriver: return "Invalid device driver file";
        case grNoLoadMem: return "Not enough memory to load driver";
        case grInvalidMode: return "Invalid graphics mode for selected driver";
        case grError: return "Graphics error";
        case grIOerror: return "Graphics I/O error";
        case grInvalidFont: return "Invalid font file";
        case grInvalidFontNum: return "Invalid font number";
        default: return "Graphics error";
    }
}

void GraphDefaults() {
    gfx::GraphState& st = State();
    int maxColor = st.MaxColor;
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
    st.Color = maxColor;
    st.BkColor = 0;
    SetFillStyle(SolidFill, maxColor);
    std::memset(st.UserPattern, 0xFF, sizeof st.UserPattern);
    SetLineStyle(SolidLn, 0xFFFF, NormWidth);
    // SetLineStyle stores a user pattern only for UserBitLn, so it has to be reset separately
    // here.
    st.UserLinePattern = 0xFFFF;
    st.WriteMode = CopyPut;
    st.Font = DefaultFont;
    st.Direction = HorizDir;
    st.CharSize = 1;
    st.Horiz = LeftText;
    st.Vert = TopText;
    st.CurX = st.CurY = 0;
}

int GetMaxX() { return State().Open ? ActiveFrameBuffer().Width - 1 : 0; }
int GetMaxY() { return State().Open ? ActiveFrameBuffer().Height - 1 : 0; }
int GetMaxColor() { return State().MaxColor; }
int GetGraphMode() { return State().Mode; }
int GetDriverNumber() { return State().Driver; }

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    gfx::GraphState& st = State();
    // The corners are inclusive, so a viewport of one pixel is valid. Other code indexes the
    // framebuffer relying on these limits.
    if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
        st.Result = grError;  // as BGI: an impossible viewport is refused and the old one stays
        return;
    }
    st.ViewX1 = x1;
    st.ViewY1 = y1;
    st.ViewX2 = x2;
    st.ViewY2 = y2;
    st.ViewClip = clip;
    // Clipping off still keeps every pixel inside the framebuffer.
    st.ClipX1 = clip ? x1 : 0;
    // Drawing tests the Clip fields, while the View fields supply the origin. With clipping off,
    // shapes may therefore leave the viewport but not the screen.
    st.ClipY1 = clip ? y1 : 0;
    st.ClipX2 = clip ? x2 : GetMaxX();
    st.ClipY2 = clip ? y2 : GetMaxY();
    // The position is relative to the viewport, so it returns to the new origin.
    st.CurX = st.CurY = 0;
}

void GetViewSettings(ViewPortType& vp) {
    const gfx::GraphState& st = State();
    vp = {st.ViewX1, st.ViewY1, st.ViewX2, st.ViewY2, st.ViewClip};
}

void ClearViewPort() {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    FrameBuffer& fb = ActiveFrameBuffer();
    // Clears the viewport itself whatever the clip setting, and writes index 0 rather than
    // BkColor.
    for (int y = st.ViewY1; y <= st.ViewY2; ++y)
        std::memset(&fb.Pixels[static_cast<size_t>(y) * fb.Width + st.ViewX1], 0,
                    static_cast<size_t>(st.ViewX2 - st.ViewX1 + 1));
    st.CurX = st.CurY = 0;
    gfx::Touch();
}

void ClearDevice() {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    FrameBuffer& fb = ActiveFrameBuffer();
    std::fill(fb.Pixels.begin(), fb.Pixels.end(), 0);
    // Besides restoring the full-screen viewport with clipping on, this returns the current
    // position to (0, 0).
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
    gfx::Touch();
}

void SetColor(int color) { State().Color = color & State().MaxColor; }
int GetColor() { return State().Color; }
void SetBkColor(int color) { State().BkColor = color & 15; }
int GetBkColor() { return State().BkColor; }

void SetWriteMode(int mode) {
    // An unknown mode is ignored without setting an error, and the previous one stays active.
    if (mode == CopyPut || mode == XORPut) State().WriteMode = mode;
}
int GetWriteMode() { return State().WriteMode; }

void PutPixel(int x, int y, int color) {
    gfx::GraphState& st = State();
    if (!st.Open) return;
    // The generation grows even if the pixel turns out to be clipped, which costs at most a
    // needless redraw.
    gfx::Touch();
    x += st.ViewX1;
    y += st.ViewY1;
    if (x < st.ClipX1 || x > st.ClipX2 || y < st.ClipY1 || y > st.ClipY2) return;
    FrameBuffer& fb = ActiveFrameBuffer();
    // The pixel is overwritten whatever the write mode; only the colour is masked.
    fb.Pixels[static_cast<size_t>(y) * fb.Width + x] = static_cast<std::uint8_t>(color & st.MaxColor);
}

int GetPixel(int x, int y) {
    const gfx::GraphState& st = State();
    if (!st.Open) return 0;
    x += st.ViewX1;
    y += st.ViewY1;
    const FrameBuffer& fb = ActiveFrameBuffer();
    // Reading is limited by the framebuffer, not the clip area. With the viewport origin at (100,
    // 50), GetPixel(-10, 0) reads the screen pixel (90, 50).
    if (x < 0 || y < 0 || x >= fb.Width || y >= fb.Height) return 0;
    return fb.Pixels[static_cast<size_t>(y) * fb.Width + x];
}
