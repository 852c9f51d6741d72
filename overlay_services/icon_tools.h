// The icon choice's tools: pictures and icon files imported as new icons of both icon files, an
// icon exported as a PNG picture or as a one-record icon file, and the icon editor's picture of
// 32x32 cells in the 16 colours or transparent.
#pragma once

#include "desktop/picture_icon.h"
#include "menu/icons.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem;

namespace ovl {

constexpr int IconSide = 32;
constexpr std::uint8_t TransparentCell = 16;

// An icon as the editor holds it: a colour 0..15 or TransparentCell per pixel, rows from the top.
struct IconCells {
    std::uint8_t At[IconSide][IconSide] = {};
    bool operator==(const IconCells&) const = default;
};

// The cells of a record of the open icon file (4 planes in colour, 1 in mono, where 1 is white).
IconCells CellsOfRecord(const IconRecord& record, int planes);
// The cells as a 32x32 RGBA picture in the EGA colours, transparent cells with alpha 0.
Picture PictureOfCells(const IconCells& cells);
// Both records of the cells: the colour one exactly, the mono one made as for any picture.
PictureIcon IconOfCells(const IconCells& cells);
// A picture as PNG file contents (RGBA); empty when it cannot be encoded.
std::string PngOfPicture(const Picture& picture);

// The planes of the records of the open icon file: 4, or 1 for the mono file.
int OpenIconPlanes();

// Adds a picture file (PNG of any size, and the other formats ReadPicture reads) or a one-record
// icon file (as ExportIcon writes it, read through ImportIcon) to both icon files as a new icon.
// 0 and the icon's number, or a DOS result code.
int ImportIconFile(std::string_view dosPath, std::int16_t& number);
// Writes icon k to a file: a PNG picture when the name ends in .PNG, else a one-record icon
// file through ExportIcon. 0 or a DOS result code.
int ExportIconFile(std::int16_t k, std::string_view dosPath);
// Writes the records of icon k (an existing icon): the open file's, and the other file's too
// when both. 0 or a DOS result code.
int ReplaceIcon(std::int16_t k, const PictureIcon& icon, bool both);
// How many items other than self show icon k.
int ItemsUsingIcon(std::int16_t k, const MenuItem* self);

// The editor's drawing tools on the cells.
void FillCells(IconCells& cells, int x, int y, std::uint8_t colour);  // the 4-connected area of (x, y)
void LineOfCells(IconCells& cells, int x0, int y0, int x1, int y1, std::uint8_t colour);
void RectangleOfCells(IconCells& cells, int x0, int y0, int x1, int y1, std::uint8_t colour);  // outline

// The icon editor on icon k's picture: true when saved, with k then the icon saved (a new one,
// or k itself when saved over it after the question for icons other items show).
bool EditIconPicture(std::int16_t& k, const MenuItem* self);

// The "Icon" dialog of the item editors: import a picture, export icon k, or edit it. True when
// icon holds another icon now (imported or saved as new) or icon k's picture changed.
bool IconToolsCommand(int& icon, const MenuItem* self);

}  // namespace ovl
