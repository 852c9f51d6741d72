// Status codes of the archive engine and their message texts.
//
// A status is a 16-bit number: 0 is success; below 10000 are DOS and run-time I/O error numbers,
// the memory code 8 and the engine's own numbers; a code of 10000 or more is a variant of the code
// 10000 below it and shares its text.
#pragma once

#include <cstdint>
#include <string>

enum ArchiveStatusCode : std::uint16_t {
    StatusOk = 0,
    StatusNoMemory = 8,
    StatusReadPastEnd = 100,  // a piece of the archive or of an entry's data is cut short
    StatusDiskFull = 101,
    StatusUserAborted = 2926,     // the progress hook answered false
    StatusBadSignature = 9964,    // an unknown signature in the central directory
    StatusNotZip = 9966,          // no end-of-central-directory signature
    StatusOverlap = 9967,         // two entries' data overlap (a ZIP bomb, not an archive)
    StatusNoEntries = 19906,      // the central directory holds no entry
    StatusUnknownMethod = 19960,  // method above 6, or version needed above 1.0
    StatusEncrypted = 19961,
    StatusBadCrc = 19962,        // the extracted data's CRC-32 differs; the file stays
    StatusCannotCreate = 19963,  // the output file cannot be created (or its name is unusable)
    StatusBadData = 29962,       // the compressed data cannot be decoded; no file stays
    StatusBadPassword = 29961,   // the password given does not open the encrypted entry
};

// The message for a status (at most 255 characters).
std::string StatusText(std::uint16_t code);
