// Method 8, deflated, through zlib: an extra decoder for zkzip (the installer has none).
#pragma once

#include "archive/zip_extras.h"

// Decodes a deflated entry like DecodeEntryData: the same callbacks, sizes and codes (29962 with
// zlib's own message as the reason for data that does not inflate).
int InflateEntryData(DecodeJob& job);

// The extras zkzip reads with: deflate, version needed up to 2.0, and the password when given.
void AddStandardZipDecoders(ZipExtras& extras);
