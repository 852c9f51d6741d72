// The icon file and its cache. The icon file (ZK_COLOR.DEF / ZK_MONO.DEF) is a file of 1032-byte
// records without a header, addressed by an item's IconNumber; record 0 is the default icon. A
// small most-recently-used cache keeps records in memory; the front entry is the one drawn last
// and the one the icon editor works on.
#pragma once

#include "platform/common/pstring.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t IconImageSize = 516;
constexpr std::size_t IconRecordSize = 1032;

struct IconRecord {
    std::uint8_t Picture[IconImageSize];  // the colours, as GetImage stores a 32x32 area
    std::uint8_t Mask[IconImageSize];     // colour 15 where opaque, 0 where transparent
};
static_assert(sizeof(IconRecord) == IconRecordSize);

struct IconCacheEntry {
    std::int16_t Number = -1;  // -1: holds no icon yet
    IconRecord Record{};
    IconCacheEntry* Prev = nullptr;
    IconCacheEntry* Next = nullptr;
};

extern PathString IconFileName;  // the open icon file
extern std::uint8_t IconFileOpen;
extern std::int32_t IconCount;  // whole records in the file, as of its last opening
extern IconCacheEntry* IconCacheFront;
extern std::uint8_t IconCacheEntries;

// True when an image's header words describe an image that fits an icon's 32x32 area, and so
// its 516 bytes in every display mode; anything larger would be read past the record.
bool IconImageSound(const std::uint8_t* image);
// True when both images of a record are sound.
bool IconRecordSound(const IconRecord& record);

// Builds the cache (at least one entry), opens the file, or creates it holding the default icon.
// True when the file is open.
bool OpenIconFile(std::string_view fileName, std::uint8_t requested, bool colour);
// Makes icon k the front entry, reading it when it is not cached. A damaged record (header words
// that describe a larger image) is held as the blank icon, so that it is never drawn.
void FetchIcon(std::int16_t k);
// Draws icon k at (x, y) in the current viewport: the mask or-ed in (when orMask), then the
// picture and-ed over it.
void DrawIcon(std::int16_t k, int x, int y, bool orMask);
// Writes the entry's record at record Number (Number = IconCount appends), then reopens the file.
void WriteIcon(IconCacheEntry& entry);
// The blank icon: a white 30x30 square with a fully opaque mask.
void MakeBlankIcon(IconCacheEntry& entry);
// Writes the front entry's record as a one-record file; 0 or the DOS result code.
int ExportIcon(std::string_view fileName, int& error);
// Reads the first record of a file into the front entry's record (its Number unchanged). A file
// shorter than a record, or whose record is not sound, is refused with DosInvalidFormat and
// leaves the front entry as it was.
int ImportIcon(std::string_view fileName, int& error);
void CloseIconFile();
