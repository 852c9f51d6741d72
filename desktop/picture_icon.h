// Pictures made into menu icons: a picture file of any size (PNG, and XPM and SVG where the
// program was built with a reader for them) becomes a 32x32 record of the colour icon file, in
// the 16 EGA colours, and one of the mono icon file, each with the picture's transparency as the
// mask.
#pragma once

#include "menu/icons.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// A picture as 8-bit RGBA rows, top row first, not premultiplied.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// The file name extensions of the formats ReadPicture reads ("png" always), best first.
std::vector<std::string> ReadablePictureFormats();

// Reads a host picture file. 0, or 2 when it cannot be opened, 106 when it is not a picture
// this program reads (or one larger than 4096 pixels on a side, or a file past 16 MiB). A PNG is
// known by its content; XPM and SVG by the extension. No picture is decoded before its size is
// known to be in range.
int ReadPicture(const std::string& hostPath, Picture& out);
// The same for a picture file's bytes and its name's extension (lower case, without the dot).
int DecodePicture(std::string_view bytes, const std::string& extension, Picture& out);

// The picture fitted into 32x32 (its shape kept, centred, averaged down or repeated up).
Picture ScaleToIcon(const Picture& picture);

struct PictureIcon {
    IconRecord Colour;  // for ZK_COLOR.DEF: 4 planes per row
    IconRecord Mono;    // for ZK_MONO.DEF: 1 plane per row, 1 = white
};

// The icon records of a picture of any size. A pixel is opaque when its alpha is at least half.
// Colours go to the nearest of the 16, with error diffusion over the opaque pixels when the
// picture's shading is too fine for the nearest colours alone; the mono picture is dithered from
// the brightness and outlined in black where the mask ends, so that it shows on a white desk.
PictureIcon IconOfPicture(const Picture& picture);

}  // namespace ovl
