// The presented screen blown up into the window's pixels by the display's own scaler: nearest
// neighbour, each output pixel taking the source pixel under its centre, as SDL's renderers
// sample with nearest scaling. At whole scales every source pixel becomes an even block.
#pragma once

#include <cstdint>

struct ScaleRect {
    int X = 0, Y = 0, W = 0, H = 0;
};

// Writes an outW x outH image (rows pitchPixels words apart) of 0xAARRGGBB words: the srcW x srcH
// source scaled into dest, black around it. The part of dest outside the image is cut off.
void ScaleNearest(const std::uint32_t* src, int srcW, int srcH, std::uint32_t* out, int outW, int outH, int pitchPixels,
                  const ScaleRect& dest);
