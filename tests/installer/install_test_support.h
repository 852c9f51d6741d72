// Helpers of the installer tests: scratch drives, small stored archives, scripted keys, host files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Temporary host folders mapped as DOS drives; removed at the end.
struct ScratchDrives {
    std::string Base;  // the parent of every drive's folder
    // letters: the drives to map, each to Base/<letter>; "C" is made current.
    explicit ScratchDrives(const std::string& letters = "AC");
    ~ScratchDrives();
    std::string Host(char drive, const std::string& relative = "") const;
};

// One entry of a stored archive; Crc -1: the right CRC-32 of Data.
struct StoredEntry {
    std::string Name;
    std::string Data;
    std::int64_t Crc = -1;
    std::int64_t Size = -1;  // the size fields, when they are to lie
};
// An archive of stored entries (version needed 1.0), as the installer's engine reads them.
std::string BuildStoredZip(const std::vector<StoredEntry>& entries);

bool WriteHostFile(const std::string& path, const std::string& data);
std::string ReadHostFile(const std::string& path);  // "" when missing
bool HostExists(const std::string& path);

// Feeds keys to the console as the user would: each time a key read waits on an empty keyboard,
// the next BIOS entry of the script goes into the buffer (so a flush of waiting keys loses none,
// and nothing is typed ahead into a Delay).
// Ends the feeding when destroyed.
struct KeyScript {
    explicit KeyScript(std::vector<std::uint16_t> entries);
    ~KeyScript();
    std::size_t Left() const;     // keys of the script not yet given
    std::size_t Overrun() const;  // Esc keys given after the script ran out
    // The screen (ScreenText) each time a key was about to be given: what the user saw.
    const std::vector<std::string>& Screens() const;
};
// The whole screen as UTF-8 text, one line per row.
std::string ScreenText();

// BIOS entries: a character, or an extended key by scan code.
std::uint16_t CharKey(char c);
std::uint16_t ScanKey(int scan);
