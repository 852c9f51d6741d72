// Testing a whole archive: every entry decoded and its CRC-32 compared, nothing written.
#pragma once

#include "archive/zip_reader.h"

#include <cstdint>
#include <string_view>

// Called after each entry with its status.
using EntryCheckProc = void (*)(void* context, const EntryNode& entry, std::uint16_t status);

// Opens the archive (DOS path), tests every entry and closes it. Returns 0 when the archive and
// all entries are sound, else the status of the archive or of the first failed entry (the other
// entries are still tested). Directory entries are reported with status 0 and not decoded.
std::uint16_t TestArchive(std::string_view path, EntryCheckProc check = nullptr, void* context = nullptr);
