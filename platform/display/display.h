// Presents the framebuffer: in an SDL2 window, or headless (ZK_VIDEO=headless) with no window.
// Host events become BIOS keyboard entries, shift states and mouse-driver events.
#pragma once

#include "platform/graphics/framebuffer.h"

#include <string>

// Called by InitGraph once the mode's framebuffer exists. False when there is no display and no
// headless request; it has then written one line to standard error saying how to run headless.
bool DisplayOpen(const FrameBuffer& fb);
// Called by CloseGraph: writes ZK_SCREENSHOT when set, closes the window.
void DisplayClose();
bool DisplayIsOpen();
bool DisplayIsHeadless();

// Shows the framebuffer now if it changed since it was last shown (and the pointer with it).
void DisplayPresent();
// Handles pending host events; when none is pending, waits up to waitMs for one (never spins).
void DisplayPump(int waitMs);

// The text of the desktop's clipboard (primary: of the primary selection, what was marked last),
// in UTF-8; empty when there is none, without a window, or headless.
std::string DisplayClipboardText(bool primary = false);
// What a paste key gives: the primary selection when the key came from a middle click (the window
// gives such a click to the program as Ctrl+V), else the clipboard. The click is used up.
std::string DisplayPasteText();

// A second start of the same menu asks for its window to come to the front. Safe to call from
// any thread at any time; the window comes up the next time events are handled.
void DisplayRequestRaise();

// The user asked to close the window; the program answers it like its Exit command.
bool DisplayCloseRequested();
void DisplayClearCloseRequest();

// ZK_SCREENSHOT_DIR: writes the next numbered frame when the screen differs from the last written.
// The event reader calls it each time it starts waiting for input.
void DisplayScreenshotFrame();

// Writes a framebuffer as an RGB PNG file; false on any failure.
bool WritePng(const FrameBuffer& fb, const std::string& path);
