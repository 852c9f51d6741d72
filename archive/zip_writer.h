// Writing ZIP archives with the first-generation methods (stored, shrunk, reduced, imploded), as
// zkzip's "a" command does. Archives are written with host file I/O: this serves the build and
// the tests, not the programs of the menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipInputFile {
    std::string Name;      // name in the archive: case kept, "/" between folders
    std::string HostPath;  // read from here unless HasData is set
    bool HasData = false;
    std::vector<std::uint8_t> Data;  // the content when HasData is set
    std::uint32_t Mode = 0644;       // Unix permission bits (rwx of user, group, others)
    bool IsLink = false;             // a symbolic link: Data is its target
    std::int64_t ModTime = -1;       // Unix time; -1: the host file's, or the options' default
    int ChoiceIndex = -1;            // index into ZipWriteOptions::FileChoices; -1: the Choice
};

// Which method to use: Method -1 picks per file the smallest of shrinking and imploding (8 KB,
// two or three trees), stored when neither is smaller than the data. Otherwise the method is used
// for every file as asked (0..6; 2..5 are reduce factors 1..4). For method 6, Trees 0 takes the
// smaller of two and three trees.
struct ZipMethodChoice {
    int Method = -1;
    bool Dictionary8K = true;
    int Trees = 0;
    bool StoreIfLarger = false;  // a file the method would not make smaller is stored instead
};

struct ZipWriteOptions {
    ZipMethodChoice Choice;
    std::vector<ZipMethodChoice> FileChoices;  // methods that single files ask for (ChoiceIndex)
    std::int64_t DefaultTime = 315532800;      // 1980-01-01 00:00 UTC, for data given in memory
};

// One entry's compressed form.
struct ZipCompressed {
    int Method = 0;
    std::uint16_t Flags = 0;
    std::vector<std::uint8_t> Data;
};

// Parses "-m" arguments: "0".."6", "6:4k", "6:8k", "6:4k:2", "6:8k:3" (and "auto"), or the names
// store, shrink, reduce1..reduce4, implode[:4k|:8k[:2|:3]]. A method so given stores a file it
// would not make smaller; a "!" after it forces the method on every file ("shrink!", "6:8k:3!").
// Returns 0, or 1 with a message in error.
int ParseZipMethod(const std::string& text, ZipMethodChoice& choice, std::string& error);

// Compresses one file's content by the choice. Returns 0.
int CompressZipEntry(const std::uint8_t* data, std::size_t size, const ZipMethodChoice& choice, ZipCompressed& result);

// The finished CRC-32 of ZIP (reflected polynomial EDB88320h).
std::uint32_t ZipWriterCrc32(const std::uint8_t* data, std::size_t size);

// The DOS date (high 16 bits) and time (low 16 bits) of a Unix time in local time, clamped to
// 1980..2107.
std::uint32_t ZipDosDateTime(std::int64_t unixTime);

// Writes a new archive with the files in the given order (an existing file is replaced only when
// the whole archive has been written). Names must be relative, without "." or ".." parts.
// Returns 0, or 1 with a message in error (nothing is left behind then).
int WriteZipArchive(const std::string& hostArchivePath, const std::vector<ZipInputFile>& files,
                    const ZipWriteOptions& opts, std::string& error);
