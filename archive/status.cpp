/*
 * Turns a numeric status into message text by reducing it to its last four decimal digits and
 * scanning a constant table, with a numbered fallback for codes the table lacks.
 */
#include "archive/status.h"

namespace {

struct Message {
    // Must stay below 10000: the lookup key is a remainder, so a larger value here would never
    // match.
    std::uint16_t Code;
    const char* Text;
};

// Keyed by code mod 10000.
constexpr Message Messages[] = {
    {0, "Ok"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {8, "Insufficient memory"},
    {15, "Invalid drive"},
    {100, "Attempt to read beyond end of file"},
    {101, "Disk is full"},
    {150, "Disk is write-protected"},
    {151, "Unknown disk unit"},
    {152, "Drive is not ready"},
    {153, "Unknown command"},
    {154, "Data error"},
    {155, "Bad request structure length"},
    {156, "Seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {160, "Device write error"},
    {161, "Device read error"},
    {162, "General failure"},
    {2926, "User aborted while waiting"},
    {9906, "No matching files in protocol transmit"},
    {9960, "Unknown compression method"},
    {9961, "Cannot extract, file is encrypted"},
    {9962, "Bad CRC, file is probably corrupted"},
    {9963, "Unable to create output file"},
    {9964, "Bad LZH file format"},
    {9966, "Not a ZIP file"},
    {9967, "Overlapping entries, not a genuine ZIP file"},
};

}  // namespace

std::string StatusText(std::uint16_t code) {
    // 19962 and 29962 both become 9962 here, so both give the CRC message.
    const std::uint16_t key = code % 10000;
    for (const Message& m : Messages)
        if (m.Code == key) return m.Text;
    // Prints the full code, not the reduced key, so 10007 is reported as 10007 rather than 7.
    return "Unknown error code " + std::to_string(code);
}
