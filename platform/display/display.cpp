// The display: an SDL2 window showing the framebuffer (or nothing at all when headless), the host
// keyboard and mouse turned into BIOS keys and mouse-driver events, and the screenshots.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "platform/display/display.h"

#include "platform/bios/bios.h"
#include "platform/display/compose.h"
#include "platform/display/keymap.h"
#include "platform/display/scale.h"
#include "platform/display/speaker.h"
#include "platform/display/window_identity.h"
#include "platform/display/window_state.h"
#include "platform/mouse/mouse.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Uint32 FrameIntervalMs = 16;  // at most about 60 presentations a second
constexpr int HeadlessWaitCapMs = 10;

struct Display {
    bool Open = false;
    bool Headless = false;
    const FrameBuffer* Fb = nullptr;
    bool CloseRequested = false;

    SDL_Window* Window = nullptr;
    // Frames go to the window's own surface, scaled by ScaleNearest; the renderer (with its
    // texture) only where the video driver gives no surface.
    bool UseSurface = false;
    std::vector<std::uint32_t> Scaled;  // a surface of another pixel format: the frame before conversion
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int TextureW = 0, TextureH = 0;
    SDL_Rect Dest{0, 0, 0, 0};  // where the screen lies in the renderer's output

    // What was shown last, to present only on change.
    bool Shown = false;
    std::vector<std::uint8_t> ShownPixels;
    int ShownW = 0, ShownH = 0, ShownColors = 0;
    std::uint64_t ShownPointerGeneration = 0;
    // The framebuffer's change count when its pixels were last known to equal ShownPixels: while
    // nothing is drawn, no frame needs to be compared at all.
    std::uint64_t ComparedGeneration = ~std::uint64_t{0};
    Uint32 LastPresentTicks = 0;
    std::uint64_t SeenMoveGeneration = 0;
    std::uint16_t Buttons = 0;
    std::vector<std::uint32_t> Argb;

    // Key presses and typed text on their way to the BIOS buffer.
    KeyTranslator Keys;
    std::vector<std::uint16_t> KeyEntries;
    bool PastePrimary = false;  // the last paste key was a middle click

    // The window's place and size while it is not fullscreen, kept for the next start.
    bool Fullscreen = false;
    SDL_Rect Windowed{0, 0, 0, 0};

    // ZK_SCREENSHOT_DIR frames.
    std::string FrameDir;
    int NextFrame = 0;  // 0: the folder was not looked at yet
    bool HaveLastFrame = false;
    std::vector<std::uint8_t> LastFramePixels;
    int LastFrameW = 0, LastFrameH = 0, LastFrameColors = 0;
};

Display& State() {
    static Display display;
    return display;
}

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The height the screen is shown with at horizontal scale 1, aspect corrected.
double PresentedHeight(const FrameBuffer& fb) {
    const int num = fb.AspectNum > 0 ? fb.AspectNum : 1;
    const int den = fb.AspectDen > 0 ? fb.AspectDen : 1;
    return static_cast<double>(fb.Height) * num / den;
}

// The largest whole scale at which the screen fits into w x h (at least 1).
int FitScale(const FrameBuffer& fb, int w, int h) {
    const double ph = PresentedHeight(fb);
    int scale = 1;
    while (fb.Width * (scale + 1) <= w && ph * (scale + 1) <= h) ++scale;
    return scale;
}

// The size in pixels of what frames are drawn into: the window surface or the renderer's output.
bool OutputSize(const Display& d, int& w, int& h) {
    w = h = 0;
    if (d.UseSurface) {
        const SDL_Surface* s = SDL_GetWindowSurface(d.Window);
        if (!s) return false;
        w = s->w;
        h = s->h;
    } else if (!d.Renderer || SDL_GetRendererOutputSize(d.Renderer, &w, &h) != 0) {
        return false;
    }
    return w > 0 && h > 0;
}

void UpdateDest(Display& d) {
    int outW = 0, outH = 0;
    if (!OutputSize(d, outW, outH)) return;
    const FrameBuffer& fb = *d.Fb;
    const double ph = PresentedHeight(fb);
    double scale;
    if (fb.Width <= outW && ph <= outH)
        scale = FitScale(fb, outW, outH);
    else
        scale = std::min(static_cast<double>(outW) / fb.Width, outH / ph);  // window made small
    const int w = std::max(1, static_cast<int>(fb.Width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(ph * scale + 0.5));
    d.Dest = SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

// Ratio of output pixels to window coordinates (above 1 on high-density screens).
void OutputRatio(const Display& d, double& rx, double& ry) {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(d.Window, &winW, &winH);
    OutputSize(d, outW, outH);
    rx = (winW > 0 && outW > 0) ? static_cast<double>(outW) / winW : 1.0;
    ry = (winH > 0 && outH > 0) ? static_cast<double>(outH) / winH : 1.0;
}

// Window coordinates to screen pixels (not yet clamped to the driver's ranges).
void WindowToScreen(const Display& d, int wx, int wy, int& x, int& y) {
    double rx, ry;
    OutputRatio(d, rx, ry);
    const double ox = wx * rx - d.Dest.x, oy = wy * ry - d.Dest.y;
    const int w = std::max(1, d.Dest.w), h = std::max(1, d.Dest.h);
    x = static_cast<int>(std::floor(ox * d.Fb->Width / w));
    y = static_cast<int>(std::floor(oy * d.Fb->Height / h));
    x = std::clamp(x, 0, d.Fb->Width - 1);
    y = std::clamp(y, 0, d.Fb->Height - 1);
}

void ScreenToWindow(const Display& d, int x, int y, int& wx, int& wy) {
    double rx, ry;
    OutputRatio(d, rx, ry);
    const double ox = d.Dest.x + (x + 0.5) * d.Dest.w / d.Fb->Width;
    const double oy = d.Dest.y + (y + 0.5) * d.Dest.h / d.Fb->Height;
    wx = static_cast<int>(ox / rx);
    wy = static_cast<int>(oy / ry);
}

bool FrameChanged(Display& d) {
    const FrameBuffer& fb = *d.Fb;
    if (!d.Shown || d.ShownW != fb.Width || d.ShownH != fb.Height || d.ShownColors != fb.Colors) return true;
    if (d.ShownPointerGeneration != MouseDriverPointerGeneration()) return true;
    if (fb.Generation == d.ComparedGeneration) return false;
    if (d.ShownPixels != fb.Pixels) return true;
    d.ComparedGeneration = fb.Generation;  // drawn over, but back to what is shown
    return false;
}

bool EnsureTexture(Display& d) {
    const FrameBuffer& fb = *d.Fb;
    if (d.Texture && d.TextureW == fb.Width && d.TextureH == fb.Height) return true;
    if (d.Texture) SDL_DestroyTexture(d.Texture);
    d.Texture =
        SDL_CreateTexture(d.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.Width, fb.Height);
    d.TextureW = d.Texture ? fb.Width : 0;
    d.TextureH = d.Texture ? fb.Height : 0;
    return d.Texture != nullptr;
}

// The frame scaled into the window surface, which the video driver then shows.
bool PresentToSurface(Display& d) {
    const FrameBuffer& fb = *d.Fb;
    SDL_Surface* s = SDL_GetWindowSurface(d.Window);
    if (!s || s->w <= 0 || s->h <= 0) return false;
    UpdateDest(d);
    const ScaleRect dest{d.Dest.x, d.Dest.y, d.Dest.w, d.Dest.h};
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    // X servers of 24 and 32 bits give words of 0x00RRGGBB: scaled straight into them.
    const bool direct = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
                        s->format->Gmask == 0x00FF00u && s->format->Bmask == 0x0000FFu && s->pitch % 4 == 0;
    if (direct) {
        ScaleNearest(d.Argb.data(), fb.Width, fb.Height, static_cast<std::uint32_t*>(s->pixels), s->w, s->h,
                     s->pitch / 4, dest);
    } else {
        d.Scaled.resize(static_cast<std::size_t>(s->w) * s->h);
        ScaleNearest(d.Argb.data(), fb.Width, fb.Height, d.Scaled.data(), s->w, s->h, s->w, dest);
        SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, d.Scaled.data(), s->w * 4, s->format->format, s->pixels,
                          s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return SDL_UpdateWindowSurface(d.Window) == 0;
}

void PresentToRenderer(Display& d) {
    const FrameBuffer& fb = *d.Fb;
    if (!EnsureTexture(d)) return;
    SDL_UpdateTexture(d.Texture, nullptr, d.Argb.data(), fb.Width * 4);
    UpdateDest(d);
    SDL_SetRenderDrawColor(d.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.Renderer);
    SDL_RenderCopy(d.Renderer, d.Texture, nullptr, &d.Dest);
    SDL_RenderPresent(d.Renderer);
}

void PresentNow(Display& d) {
    const FrameBuffer& fb = *d.Fb;
    if (fb.Width <= 0 || fb.Height <= 0) return;
    ComposeArgb(fb, MouseDriverPointer(), d.Argb);
    if (d.UseSurface)
        PresentToSurface(d);
    else
        PresentToRenderer(d);
    d.Shown = true;
    d.ShownPixels = fb.Pixels;
    d.ComparedGeneration = fb.Generation;
    d.ShownW = fb.Width;
    d.ShownH = fb.Height;
    d.ShownColors = fb.Colors;
    d.ShownPointerGeneration = MouseDriverPointerGeneration();
    d.LastPresentTicks = SDL_GetTicks();
}

void KeepShiftState(std::uint16_t mods) {
    BiosSetShiftState(static_cast<std::uint8_t>((BiosShiftState() & 0x80) | ShiftStateFromMods(mods)));
}

std::uint16_t ButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseLeftButton;
        case SDL_BUTTON_RIGHT: return MouseRightButton;
        case SDL_BUTTON_MIDDLE: return MouseMiddleButton;
        default: return 0;
    }
}

void HandleMouse(Display& d, std::uint16_t conditions, int wx, int wy, int wheel = 0) {
    int x, y;
    WindowToScreen(d, wx, wy, x, y);
    const MouseRange r = MouseDriverRanges();
    x = std::clamp(x, r.MinX, r.MaxX);
    y = std::clamp(y, r.MinY, r.MaxY);
    const MouseState now = MouseDriverQueuedState();
    if (x != now.X || y != now.Y) conditions |= MouseMoved;
    if (conditions == 0) return;  // a host movement within the same screen pixel
    MouseDriverQueueEvent(conditions, static_cast<std::uint16_t>(d.Buttons | (wheel & 0xFF) << 8), x, y);
}

// The wheel's notches as driver wheel steps: positive towards the user.
void HandleWheel(Display& d, const SDL_MouseWheelEvent& w) {
    int steps = w.direction == SDL_MOUSEWHEEL_FLIPPED ? w.y : -w.y;
    if (steps == 0) return;
    steps = std::clamp(steps, -127, 127);
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    HandleMouse(d, MouseWheelMoved, wx, wy, steps);
}

// The window's place as the window manager takes a requested one: the outer corner of its frame
// (SDL reports the inner one). Giving the inner corner back as the frame's would move the window
// by its title bar at every start.
void RememberWindowed(Display& d) {
    if (!d.Window || d.Fullscreen) return;
    if (SDL_GetWindowFlags(d.Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowPosition(d.Window, &d.Windowed.x, &d.Windowed.y);
    SDL_GetWindowSize(d.Window, &d.Windowed.w, &d.Windowed.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(d.Window, &top, &left, &bottom, &right) == 0) {
        d.Windowed.x -= left;
        d.Windowed.y -= top;
    }
}

void SetFullscreen(Display& d, bool on) {
    if (!d.Window) return;
    if (on) RememberWindowed(d);
    if (SDL_SetWindowFullscreen(d.Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    d.Fullscreen = on;
    if (!on && d.Windowed.w > 0 && d.Windowed.h > 0) {
        SDL_SetWindowSize(d.Window, d.Windowed.w, d.Windowed.h);
        SDL_SetWindowPosition(d.Window, d.Windowed.x, d.Windowed.y);
    }
    d.Shown = false;
}

// F11 and Alt+Enter switch fullscreen, as emulators do; the menu never sees these keys.
bool IsFullscreenKey(const SDL_Keysym& key) {
    if (key.scancode == SDL_SCANCODE_F11 && !(key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) return true;
    return (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) && (key.mod & KMOD_ALT) &&
           !(key.mod & (KMOD_CTRL | KMOD_SHIFT));
}

constexpr std::uint16_t PasteKeyEntry = 0x2F16;  // Ctrl+V

void HandleEvent(Display& d, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: d.CloseRequested = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) d.CloseRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) KeepShiftState(SDL_GetModState());
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                d.Shown = false;  // show it again
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                RememberWindowed(d);
            break;
        case SDL_KEYDOWN: {
            KeepShiftState(e.key.keysym.mod);
            if (IsFullscreenKey(e.key.keysym)) {
                if (!e.key.repeat) SetFullscreen(d, !d.Fullscreen);
                break;
            }
            if (e.key.keysym.scancode == SDL_SCANCODE_INSERT && !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) &&
                !e.key.repeat)
                BiosSetShiftState(static_cast<std::uint8_t>(BiosShiftState() ^ 0x80));  // Insert toggle
            d.PastePrimary = false;
            d.Keys.KeyDown(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod, d.KeyEntries);
            break;
        }
        case SDL_TEXTINPUT: d.Keys.Text(e.text.text, d.KeyEntries); break;
        case SDL_KEYUP: KeepShiftState(e.key.keysym.mod); break;
        case SDL_MOUSEMOTION: HandleMouse(d, 0, e.motion.x, e.motion.y); break;
        case SDL_MOUSEWHEEL: HandleWheel(d, e.wheel); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::uint16_t bit = ButtonBit(e.button.button);
            if (!bit) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            std::uint16_t condition = 0;
            if (bit == MouseLeftButton) condition = down ? MouseLeftPressed : MouseLeftReleased;
            if (bit == MouseRightButton) condition = down ? MouseRightPressed : MouseRightReleased;
            if (bit == MouseMiddleButton) condition = down ? MouseMiddlePressed : MouseMiddleReleased;
            d.Buttons = static_cast<std::uint16_t>(down ? (d.Buttons | bit) : (d.Buttons & ~bit));
            HandleMouse(d, condition, e.button.x, e.button.y);
            // A middle click pastes the primary selection, as on X desktops: a paste key for the
            // text field that has the focus.
            if (down && bit == MouseMiddleButton) {
                d.Keys.Settle(d.KeyEntries);
                d.KeyEntries.push_back(PasteKeyEntry);
                d.PastePrimary = true;
            }
            break;
        }
        default: break;
    }
}

// The keys of the events handled so far go into the BIOS buffer; a typed character that code
// page 437 lacks is refused with a beep. What the buffer has no room for yet waits here for the
// next pass (keys typed ahead while the program is busy are not lost), up to a limit.
constexpr std::size_t KeysKeptWaiting = 256;

void DeliverKeys(Display& d) {
    d.Keys.Settle(d.KeyEntries);
    std::size_t taken = 0;
    for (; taken < d.KeyEntries.size(); ++taken) {
        const std::uint16_t entry = d.KeyEntries[taken];
        if (entry == 0)
            SpeakerBeep();
        else if (!BiosPushKey(entry))
            break;
    }
    d.KeyEntries.erase(d.KeyEntries.begin(), d.KeyEntries.begin() + static_cast<std::ptrdiff_t>(taken));
    if (d.KeyEntries.size() > KeysKeptWaiting) d.KeyEntries.resize(KeysKeptWaiting);
}

// The program moved the pointer (MoveTo, a range that pushed it): bring the host pointer along so
// the next host movement continues from there.
void FollowProgramMoves(Display& d) {
    const std::uint64_t gen = MouseDriverMoveGeneration();
    if (gen == d.SeenMoveGeneration) return;
    d.SeenMoveGeneration = gen;
    if (SDL_GetMouseFocus() != d.Window) return;
    const MouseState s = MouseDriverGetState();
    int wx, wy;
    ScreenToWindow(d, s.X, s.Y, wx, wy);
    SDL_WarpMouseInWindow(d.Window, wx, wy);
}

void CloseWindow(Display& d) {
    if (d.Texture) SDL_DestroyTexture(d.Texture);
    if (d.Renderer) SDL_DestroyRenderer(d.Renderer);
    if (d.Window) SDL_DestroyWindow(d.Window);
    d.Texture = nullptr;
    d.Renderer = nullptr;
    d.Window = nullptr;
    d.UseSurface = false;
    d.Scaled.clear();
    d.Scaled.shrink_to_fit();
    d.TextureW = d.TextureH = 0;
}

// The system's window libraries that SDL loads keep some memory to the end of the process and are
// unloaded before a leak check could name them. In a sanitizer build the leak checker ignores what
// is allocated while a window is open (headless runs, which all but one test use, stay checked).
void IgnoreLeaksWhileWindowed(bool windowed) {
#if defined(__SANITIZE_ADDRESS__)
    if (windowed)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)windowed;
#endif
}

// The middle of a saved window lies on one of the screens now attached.
bool OnAScreen(const WindowPlacement& p) {
    const SDL_Point middle{p.X + p.Width / 2, p.Y + p.Height / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) return true;
    }
    return false;
}

bool OpenWindow(Display& d, const FrameBuffer& fb) {
    IgnoreLeaksWhileWindowed(true);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal still ends the program
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window surface as it is, with no renderer of SDL's behind it: a GL renderer would load
    // the driver's whole stack (tens of megabytes and a thread per core) to scale a small picture
    // that the display's own scaler blows up in a millisecond or two.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A launcher stays open all day: the desktop's own screen saver and power saving go on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    BeginWindowClass();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        EndWindowClass();
        IgnoreLeaksWhileWindowed(false);
        return false;
    }

    int availW = 1280, availH = 1024;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        availW = usable.w * 9 / 10;
        availH = usable.h * 9 / 10;
    }
    const int scale = FitScale(fb, availW, availH);
    int w = fb.Width * scale;
    int h = static_cast<int>(PresentedHeight(fb) * scale + 0.5);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // Where the user left the window last time, when that is still on a screen, with the size it
    // had in this graphics mode (another mode's size would not suit this picture).
    WindowPlacement saved = LoadWindowPlacement();
    WindowSize size;
    if (saved.Valid && WindowSizeFor(saved, fb.Width, fb.Height, size)) {
        saved.Width = size.Width;
        saved.Height = size.Height;
    } else {
        saved.Width = w;
        saved.Height = h;
    }
    if (saved.Valid && OnAScreen(saved)) {
        x = saved.X;
        y = saved.Y;
        w = saved.Width;
        h = saved.Height;
    }
    d.Window = SDL_CreateWindow("Iconara", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    EndWindowClass();
    SetAppWindowIcon(d.Window);
    if (d.Window) {
        d.UseSurface = SDL_GetWindowSurface(d.Window) != nullptr;
        // A video driver without window surfaces (Wayland in SDL 2): a renderer of SDL's.
        if (!d.UseSurface) d.Renderer = SDL_CreateRenderer(d.Window, -1, SDL_RENDERER_ACCELERATED);
        if (!d.UseSurface && !d.Renderer) d.Renderer = SDL_CreateRenderer(d.Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!d.Window || (!d.UseSurface && !d.Renderer)) {
        CloseWindow(d);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        IgnoreLeaksWhileWindowed(false);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);  // our own pointer is drawn instead over the window
    AllowRaiseEvents(true);
    // Typed characters come from the layout and the input method as text.
    SDL_StartTextInput();
    d.Fullscreen = false;
    d.Windowed = SDL_Rect{0, 0, 0, 0};
    RememberWindowed(d);
    if (saved.Valid && saved.Fullscreen) SetFullscreen(d, true);
    return true;
}

// Saves where the window is, for the next start.
void KeepWindowPlacement(Display& d) {
    RememberWindowed(d);
    if (d.Windowed.w <= 0 || d.Windowed.h <= 0) return;
    // The sizes of the other graphics modes stay as they were.
    WindowPlacement p = LoadWindowPlacement();
    p.Valid = true;
    p.X = d.Windowed.x;
    p.Y = d.Windowed.y;
    SetWindowSize(p, d.Fb ? d.Fb->Width : 0, d.Fb ? d.Fb->Height : 0, d.Windowed.w, d.Windowed.h);
    p.Fullscreen = d.Fullscreen;
    SaveWindowPlacement(p);
}

int HighestFrameNumber(const std::string& dir) {
    int highest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 8 || name.compare(4, 4, ".png") != 0) continue;
        if (!std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; })) continue;
        highest = std::max(highest, std::atoi(name.substr(0, 4).c_str()));
    }
    return highest;
}

}  // namespace

bool DisplayOpen(const FrameBuffer& fb) {
    Display& d = State();
    if (d.Open) DisplayClose();
    const char* video = Env("ZK_VIDEO");
    d.Headless = video && std::strcmp(video, "headless") == 0;
    d.Fb = &fb;
    d.CloseRequested = false;
    d.Shown = false;
    d.Buttons = 0;
    d.FrameDir.clear();  // a new screen: its first frame is written, numbered after the folder's
    if (!d.Headless) {
        const bool haveDisplay = Env("DISPLAY") || Env("WAYLAND_DISPLAY");
        if (!haveDisplay || !OpenWindow(d, fb)) {
            std::fprintf(stderr, "No display found: set ZK_VIDEO=headless to run without a window.\n");
            d.Fb = nullptr;
            return false;
        }
    }
    d.Open = true;
    MouseDriverSetScreen(fb.Width, fb.Height);
    MouseDriverSetPresent(true);
    d.SeenMoveGeneration = MouseDriverMoveGeneration();
    SpeakerStart(!d.Headless);
    SetPumpHook(DisplayPump);
    SetSpeakerHook(SpeakerTone);
    if (!d.Headless) {
        KeepShiftState(SDL_GetModState());
        PresentNow(d);
    }
    return true;
}

void DisplayClose() {
    Display& d = State();
    if (!d.Open) return;
    if (const char* shot = Env("ZK_SCREENSHOT")) {
        if (!WritePng(*d.Fb, shot)) std::fprintf(stderr, "Could not write the screenshot %s\n", shot);
    }
    SetPumpHook(nullptr);
    SetSpeakerHook(nullptr);
    SpeakerStop();
    MouseDriverSetPresent(false);
    if (!d.Headless) {
        KeepWindowPlacement(d);
        AllowRaiseEvents(false);
        CloseWindow(d);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        IgnoreLeaksWhileWindowed(false);
    }
    d.Open = false;
    d.Fb = nullptr;
    d.Shown = false;
    d.ShownPixels.clear();
}

bool DisplayIsOpen() { return State().Open; }
bool DisplayIsHeadless() { return State().Open && State().Headless; }

void DisplayPresent() {
    Display& d = State();
    if (!d.Open || d.Headless) return;
    if (FrameChanged(d)) PresentNow(d);
}

void DisplayPump(int waitMs) {
    Display& d = State();
    if (!d.Open) {
        SleepMs(std::min(waitMs, HeadlessWaitCapMs));
        return;
    }
    if (d.Headless) {
        SleepMs(std::min(waitMs, HeadlessWaitCapMs));
        return;
    }
    SDL_Event e;
    int handled = 0;
    while (SDL_PollEvent(&e)) {
        HandleEvent(d, e);
        ++handled;
    }
    DeliverKeys(d);
    SpeakerRest();
    // One mouse event a pass: the program takes each from the mailbox before the next comes.
    const bool delivered = MouseDriverDeliverQueued();
    FollowProgramMoves(d);
    RaiseWindowIfAsked(d.Window);
    const bool due = waitMs > 0 || SDL_GetTicks() - d.LastPresentTicks >= FrameIntervalMs;
    if (due && FrameChanged(d)) PresentNow(d);
    if (handled > 0 || delivered || waitMs <= 0) return;
    if (SDL_WaitEventTimeout(&e, waitMs)) {
        HandleEvent(d, e);
        while (SDL_PollEvent(&e)) HandleEvent(d, e);
        DeliverKeys(d);
        MouseDriverDeliverQueued();
        FollowProgramMoves(d);
        RaiseWindowIfAsked(d.Window);
        if (FrameChanged(d)) PresentNow(d);
    }
    SpeakerRest();
}

std::string DisplayPasteText() {
    Display& d = State();
    const bool primary = d.PastePrimary;
    d.PastePrimary = false;
    return DisplayClipboardText(primary);
}

std::string DisplayClipboardText(bool primary) {
    Display& d = State();
    if (!d.Open || d.Headless) return {};
    char* text = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool DisplayCloseRequested() { return State().CloseRequested; }
void DisplayClearCloseRequest() { State().CloseRequested = false; }

void DisplayScreenshotFrame() {
    Display& d = State();
    if (!d.Open || !d.Fb) return;
    const char* dirEnv = Env("ZK_SCREENSHOT_DIR");
    if (!dirEnv) return;
    const FrameBuffer& fb = *d.Fb;
    if (dirEnv != d.FrameDir) {
        d.FrameDir = dirEnv;
        d.NextFrame = 0;
        d.HaveLastFrame = false;
    }
    if (d.HaveLastFrame && d.LastFrameW == fb.Width && d.LastFrameH == fb.Height && d.LastFrameColors == fb.Colors &&
        d.LastFramePixels == fb.Pixels)
        return;
    // Numbering goes on after the frames already in the folder, so the runs of a menu that is
    // started again and again (after every launched program) add to one sequence.
    if (d.NextFrame == 0) d.NextFrame = HighestFrameNumber(d.FrameDir) + 1;
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", d.NextFrame);
    if (!WritePng(fb, (std::filesystem::path(d.FrameDir) / name).string())) return;
    ++d.NextFrame;
    d.HaveLastFrame = true;
    d.LastFramePixels = fb.Pixels;
    d.LastFrameW = fb.Width;
    d.LastFrameH = fb.Height;
    d.LastFrameColors = fb.Colors;
}
