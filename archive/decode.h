// Decompression of one entry's data: stored (0), shrunk (1), reduced (2-5) and imploded (6).
//
// The decoders are pure over two callbacks: one supplies compressed bytes in blocks of up to
// 4096, the other takes decompressed bytes in blocks (the 8193-byte output window, or the input
// blocks of a stored entry). Nothing else is touched, so the same code serves extraction to a
// file, testing an archive and fuzzing on memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Fills buffer with up to max bytes of compressed data; got = 0 means the source has ended.
// Returns 0 or an I/O result code.
using DecodeReadProc = int (*)(void* context, std::uint8_t* buffer, std::size_t max, std::size_t& got);
// Takes count decompressed bytes (count may be 0 for an empty stored entry); total is the number
// of bytes produced so far, these included. Returns 0 to go on or a status that ends the entry.
using DecodeWriteProc = int (*)(void* context, const std::uint8_t* data, std::size_t count, std::uint64_t total);

constexpr std::size_t InputBufferSize = 4096;
constexpr std::size_t OutputWindowSize = 8193;

struct DecodeJob {
    int Method = 0;           // 0..6
    std::uint16_t Flags = 0;  // general purpose flags (implode: bit 1 8 KB, bit 2 literals)
    // Sizes and counters are of 64 bits: an entry of a Zip64 archive may exceed 4 GB.
    std::uint64_t CompressedSize = 0;  // bytes the read callback will be asked for
    std::uint64_t UncompressedSize = 0;
    DecodeReadProc Read = nullptr;
    void* ReadContext = nullptr;
    DecodeWriteProc Write = nullptr;
    void* WriteContext = nullptr;
    // Results.
    std::uint64_t BytesWritten = 0;  // bytes handed to the write callback
    std::uint32_t Crc = 0;           // finished CRC-32 of those bytes
    // Why the data was refused (a fixed text, as zlib's msg): set with 29962 and with 100 for
    // data cut short; null otherwise.
    const char* Reason = nullptr;
};

// Decodes the whole entry. Returns 0, or: an I/O code from a callback, 100 when the source ends
// before CompressedSize bytes, 8 when the work tables cannot be had, 19960 for a method above 6,
// 29962 when the data cannot be decoded or does not give exactly UncompressedSize bytes, or the
// status a write callback returned. The CRC is not compared here.
int DecodeEntryData(DecodeJob& job);

// The reason texts for data that decodes to a size other than the entry's.
extern const char* const ReasonTooShort;  // "the data ends before the entry's size is reached"
extern const char* const ReasonTooLong;   // "the data goes on past the entry's size"

// Decodes compressed bytes held in memory; the output is appended to out (when not null).
int DecodeMemory(int method, std::uint16_t flags, const std::uint8_t* data, std::size_t size,
                 std::uint64_t uncompressedSize, std::vector<std::uint8_t>* out, std::uint32_t& crc,
                 const char** reason = nullptr);
