// The default icon: a document (a white sheet with a black outline, yellow lines of text, the
// top-right corner folded over, the edges of two more sheets below and to the right). It is
// record 0 of every icon file the program creates. Both tables are whole 1032-byte icon records:
// the Picture image, then the Mask image, each 516 bytes in the format of GetImage/PutImage.
#pragma once

#include <cstdint>

// 16-colour version, for ZK_COLOR.DEF.
extern const std::uint8_t DefaultColorIcon[1032];
// Monochrome version (white sheet, black outline and lines), for ZK_MONO.DEF: one plane per row
// in the first 132 bytes of each image, zero filler after.
extern const std::uint8_t DefaultMonoIcon[1032];
