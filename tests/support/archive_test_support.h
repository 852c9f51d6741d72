// Helpers of the archive tests: SHA-256, reading fixture files, building small archives from
// bytes, and a scratch drive for the DOS layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

std::string Sha256Hex(const std::uint8_t* data, std::size_t size);
inline std::string Sha256Hex(const Bytes& b) { return Sha256Hex(b.data(), b.size()); }
inline std::string Sha256Hex(const std::string& s) {
    return Sha256Hex(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

bool ReadHostFile(const std::string& path, Bytes& out);
bool WriteHostFile(const std::string& path, const Bytes& data);

// The fixture folder under the shared folder ("" when absent).
std::string FixtureDir(const std::string& name);

// One entry of an archive built by ZipBuilder. Data is stored as given; Method, sizes and CRC
// can be set to anything to make damaged or refused entries.
struct ZipItem {
    std::string Name;
    Bytes Data;  // the entry's data as it stands in the archive
    std::uint16_t Method = 0;
    std::uint16_t VersionNeeded = 10;
    std::uint16_t VersionMadeBy = 10;
    std::uint16_t Flags = 0;
    std::uint32_t ExternalAttr = 0;
    std::uint16_t ModTime = 0x6000;      // 12:00:00
    std::uint16_t ModDate = 0x5A2F;      // 2025-01-15
    std::int64_t Crc = -1;               // -1: the CRC of Data
    std::int64_t UncompressedSize = -1;  // -1: the size of Data
    std::int64_t CompressedSize = -1;    // -1: the size of Data
    Bytes LocalExtra, CentralExtra;
    int PointsAt = -1;  // >= 0: no data of its own; its central header points at that entry's
};

struct ZipBuilder {
    std::vector<ZipItem> Entries;
    Bytes Comment;        // archive comment
    Bytes CentralInsert;  // bytes placed between the central headers and the end record
    Bytes Build() const;
};

// A scratch directory mapped as drive C: and made the DOS current directory; removed at the end.
struct ScratchDrive {
    std::string Root;
    ScratchDrive();
    ~ScratchDrive();
    std::string Host(const std::string& name) const { return Root + "/" + name; }
};
