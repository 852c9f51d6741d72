// Builds the image the display shows: the framebuffer through the palette, with the mouse pointer
// laid over it. The framebuffer itself is never touched.
#pragma once

#include "platform/graphics/framebuffer.h"
#include "platform/mouse/mouse.h"

#include <cstdint>
#include <vector>

// RGB of a palette index in a mode of `colors` colours (two-colour modes show 1 as white).
PaletteColor PaletteRgb(int colors, std::uint8_t index);

// The palette indices of the presented image: the framebuffer with the pointer applied when it
// is visible. Each pointer pixel ANDs the screen mask bit (as all ones or zero over the mode's
// colour bits) and then XORs the cursor mask bit, as the INT 33h graphics pointer does; the
// pointer's top left corner is its position minus the hot spot, and it is clipped to the screen.
void ComposeIndices(const FrameBuffer& fb, const MousePointerView& pointer, std::vector<std::uint8_t>& out);

// The same as 0xAARRGGBB words (alpha 255), ready for a texture.
void ComposeArgb(const FrameBuffer& fb, const MousePointerView& pointer, std::vector<std::uint32_t>& out);
