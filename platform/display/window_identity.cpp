/*
 * Gives the window its desktop identity through environment variables that SDL reads, sets its
 * icon, and carries raise requests to the event loop. A request is only a flag:
 * DisplayRequestRaise sets it, and RaiseWindowIfAsked takes it and makes the window calls.
 */
#include "platform/display/window_identity.h"

#include "platform/display/app_icon.h"
#include "platform/display/display.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr const char* WindowClass = "iconara";
// SDL 2 reads the X11 class and instance and the Wayland app id from these when its video starts.
const char* const ClassVariables[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
std::optional<std::string> SavedClassVariables[2];
bool ClassVariablesSaved = false;

std::atomic<bool> RaiseWanted{false};
std::mutex RaiseMutex;
bool RaiseEventsAllowed = false;

}  // namespace

void BeginWindowClass() {
    for (int i = 0; i < 2; ++i) {
        const char* old = std::getenv(ClassVariables[i]);
        // Unset is kept apart from set but empty, so that EndWindowClass can restore either
        // exactly.
        SavedClassVariables[i] = old ? std::optional<std::string>(old) : std::nullopt;
        setenv(ClassVariables[i], WindowClass, 1);
    }
    ClassVariablesSaved = true;
    SDL_SetHint(SDL_HINT_APP_NAME, "Iconara");
}

void EndWindowClass() {
    if (!ClassVariablesSaved) return;
    for (int i = 0; i < 2; ++i) {
        if (SavedClassVariables[i])
            setenv(ClassVariables[i], SavedClassVariables[i]->c_str(), 1);
        else
            unsetenv(ClassVariables[i]);
    }
    ClassVariablesSaved = false;
}

void SetAppWindowIcon(SDL_Window* window) {
    if (!window) return;
    constexpr int Size = 64;
    std::vector<std::uint32_t> pixels = AppIconPixels(Size);
    // The surface borrows the vector's memory, so pixels must outlive it; SDL keeps its own copy
    // of the icon, and both can go afterwards.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Size, Size, 32, Size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void AllowRaiseEvents(bool allowed) {
    std::lock_guard<std::mutex> hold(RaiseMutex);
    RaiseEventsAllowed = allowed;
}

void DisplayRequestRaise() {
    // Set before the check below, so a request made while events are not allowed still waits for
    // the next RaiseWindowIfAsked.
    RaiseWanted = true;
    // Held through the push: once AllowRaiseEvents(false) returns, no further event is pushed from
    // here.
    std::lock_guard<std::mutex> hold(RaiseMutex);
    if (!RaiseEventsAllowed) return;
    // Any event wakes a wait for events; the loop then sees the request.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void RaiseWindowIfAsked(SDL_Window* window) {
    // The window is tested first, so a call without one leaves the request pending; several
    // requests become one raise.
    if (!window || !RaiseWanted.exchange(false)) return;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}
