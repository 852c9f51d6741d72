// The picture of Iconara's own icon (the window's icon, and the desktop icons that the build
// writes from it): a blue menu window with a title bar and four icon tiles, drawn at any size.
#pragma once

#include <cstdint>
#include <vector>

// size × size pixels, row by row from the top, each 0xAARRGGBB (not premultiplied).
std::vector<std::uint32_t> AppIconPixels(int size);
