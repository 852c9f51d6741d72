// What ties the menu's window to its desktop entry: the window class and instance (and the
// Wayland app id) "iconara", the window's icon, and raising the window when a second start of
// the same menu asks for it (host_instance.h).
#pragma once

struct SDL_Window;

// Around the start of SDL's video and the window's creation: names the class for SDL, and
// gives the environment back as it was afterwards, so that programs the menu starts do not
// inherit it.
void BeginWindowClass();
void EndWindowClass();

// Gives the window Iconara's own icon.
void SetAppWindowIcon(SDL_Window* window);

// Whether raise requests may wake the event loop (while the window's video is up).
void AllowRaiseEvents(bool allowed);
// Brings the window to the front when a request came since the last call.
void RaiseWindowIfAsked(SDL_Window* window);
