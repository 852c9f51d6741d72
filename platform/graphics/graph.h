// BGI-style graphics over the indexed framebuffer of framebuffer.h.
//
// The operations carry their published BGI names and constants. Coordinates handed to the drawing
// operations are relative to the current viewport; with clipping on (the only clipping this layer
// knows) every pixel outside the viewport is left alone. Colours are masked to the mode's colour
// range (c & GetMaxColor()), so in two-colour modes odd colours draw as 1 and even ones as 0.
//
// Image format (GetImage / PutImage / ImageSize), the one stored in the icon files:
//   word 0: width - 1, word 1: height - 1 (16-bit little-endian each), then the rows top to bottom.
//   16-colour modes: each row holds 4 bit planes one after another, plane 0 first; plane k holds
//     bit k of every pixel's colour (plane 0 = bit 0 / blue, 1 = bit 1 / green, 2 = bit 2 / red,
//     3 = bit 3 / intensity).
//   two-colour modes: each row holds one plane (bit 0).
//   A plane row is (width + 7) / 8 bytes; the leftmost pixel is the high bit (80h) of its first
//   byte; unused low bits of the last byte are 0.
// ImageSize is exactly 4 + height * planes * bytesPerRow (516 for a 32x32 16-colour image).
#pragma once

#include "platform/graphics/framebuffer.h"

#include <cstdint>

// GraphResult codes.
enum GraphErrors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

// Drivers.
enum GraphDrivers {
    Detect = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMono = 5,
    IBM8514 = 6,
    HercMono = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};
// The first driver number handed out by InstallUserDriver.
constexpr int FirstUserDriver = 11;

// Modes of the built-in drivers that exist here.
enum GraphModes {
    CGAHi = 4,  // 640x200x2 (CGA modes 0..3, 320x200x4, are refused)
    EGALo = 0,
    EGAHi = 1,       // 640x200x16, 640x350x16
    EGAMonoHi = 3,   // 640x350x2
    HercMonoHi = 0,  // 720x348x2
    ATT400Hi = 5,    // 640x400x2
    VGALo = 0,
    VGAMed = 1,
    VGAHi = 2,  // 640x200, 640x350, 640x480, x16
};
// Modes of the user driver "ZKSVGA": 0 800x600, 1 1024x768, 2 1280x1024, all 16 colours.
enum ZkSvgaModes { ZkSvga800 = 0, ZkSvga1024 = 1, ZkSvga1280 = 2 };

enum Colors {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGray,
    DarkGray,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

enum LineStyles { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum LineWidths { NormWidth = 1, ThickWidth = 3 };

enum FillStyles {
    EmptyFill,
    SolidFill,
    LineFill,
    LtSlashFill,
    SlashFill,
    BkSlashFill,
    LtBkSlashFill,
    HatchFill,
    XHatchFill,
    InterleaveFill,
    WideDotFill,
    CloseDotFill,
    UserFill,
};

// Write modes (SetWriteMode takes CopyPut or XORPut; PutImage takes all five).
enum PutOps { CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4 };

enum TextJustify { LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2 };
enum Fonts { DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4 };
enum TextDirections { HorizDir = 0, VertDir = 1 };

constexpr bool ClipOn = true;
constexpr bool ClipOff = false;

struct ViewPortType {
    int X1, Y1, X2, Y2;
    bool Clip;
};
struct LineSettingsType {
    int LineStyle;
    std::uint16_t Pattern;
    int Thickness;
};
struct FillSettingsType {
    int Pattern;
    int Color;
};
struct TextSettingsType {
    int Font, Direction, CharSize, Horiz, Vert;
};
using FillPatternType = std::uint8_t[8];

// Mode set-up. InitGraph allocates the mode's framebuffer, opens the display (DisplayOpen) and
// resets every setting to its default; on failure GraphResult tells why and `driver` receives the
// error code, as BGI does. Detect selects VGA / VGAHi and writes both back.
void InitGraph(int& driver, int& mode, const char* path);
// Accepts the name "ZKSVGA" (any case, with or without a directory and a ".BGI" extension) and
// returns its driver number; any other name gives grError. The detect routine is not used.
int InstallUserDriver(const char* name, int (*detect)());
int GraphResult();  // the last error, reset to grOk by reading it
const char* GraphErrorMsg(int code);
void CloseGraph();
void GraphDefaults();
int GetMaxX();
int GetMaxY();
int GetMaxColor();
int GetGraphMode();
int GetDriverNumber();  // the driver the current mode belongs to (not a BGI routine)

// Viewport and colours.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType& vp);
void ClearViewPort();  // the viewport to colour 0, current position to its origin
void ClearDevice();    // the whole screen to colour 0, viewport reset to the full screen
void SetColor(int color);
int GetColor();
void SetBkColor(int color);  // kept for GetBkColor; background pixels are always colour 0
int GetBkColor();
void SetFillStyle(int pattern, int color);
void SetFillPattern(const std::uint8_t pattern[8], int color);  // selects UserFill
void GetFillSettings(FillSettingsType& fill);
void GetFillPattern(std::uint8_t pattern[8]);
void SetLineStyle(int style, std::uint16_t pattern, int thickness);
void GetLineSettings(LineSettingsType& line);
void SetWriteMode(int mode);  // CopyPut or XORPut, for Line, LineTo, LineRel and Rectangle
int GetWriteMode();

// Drawing (viewport-relative, clipped).
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);  // read even outside the viewport; 0 off the screen
// Filled bar, inclusive of both corners, in the fill style and colour, no outline. Pattern fills
// are anchored to absolute screen coordinates: pixel (x, y) uses bit 7 - x mod 8 of row y mod 8;
// clear bits draw colour 0.
void Bar(int x1, int y1, int x2, int y2);
// Line and rectangle honour the line style and write mode. The style pattern starts with bit 15 at
// the first pixel and advances by one bit per pixel along the line.
void Line(int x1, int y1, int x2, int y2);
// The four edges, inclusive of the corners; each pixel is drawn once, so an XOR rectangle drawn
// twice restores the screen exactly. The top and bottom edges run left to right, the sides top to
// bottom, each with its own pattern starting at bit 15; a corner is lit when either of its two
// edges has it lit.
void Rectangle(int x1, int y1, int x2, int y2);
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
void LineTo(int x, int y);
void LineRel(int dx, int dy);
int GetX();
int GetY();

// Text. DefaultFont: the 8x8 code page 437 font, size 1 = 8x8 cells, size 2 = 16x16, and so on.
// SmallFont: a proportional font; sizes 1..4 draw it at its design size (about 6 pixels cap height),
// larger sizes multiply it by size / 4. Vertical direction is drawn horizontally.
void OutTextXY(int x, int y, const char* text);
void OutText(const char* text);  // at the current position; advances it for LeftText
void SetTextStyle(int font, int direction, int charSize);
void SetTextJustify(int horiz, int vert);
void GetTextSettings(TextSettingsType& settings);
int TextWidth(const char* text);
int TextHeight(const char* text);

// Images in the format described at the top of this file.
unsigned ImageSize(int x1, int y1, int x2, int y2);
// Copies the viewport-relative rectangle (corners inclusive) into `bitmap`, which holds at least
// ImageSize bytes. Pixels outside the screen read as 0.
void GetImage(int x1, int y1, int x2, int y2, void* bitmap);
// Draws an image with its top-left corner at (x, y), combining each pixel with the screen by `op`;
// NotPut copies the inverted image. Pixels outside the viewport are left alone.
void PutImage(int x, int y, const void* bitmap, int op);
