// The decoders' shared machinery: the compressed-input bit reader (64-bit buffer, least
// significant bit first) and the 8193-byte output window. Only the decode_*.cpp files use it.
#pragma once

#include "archive/crc32.h"
#include "archive/decode.h"
#include "archive/status.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace decode_detail {

struct Decoder {
    DecodeJob* Job = nullptr;
    int Status = 0;

    // Compressed input.
    std::uint8_t* In = nullptr;  // InputBufferSize bytes
    std::size_t InPos = 0, InLen = 0;
    std::uint64_t CompressedLeft = 0;  // bytes not yet asked of the source
    std::uint64_t BitBuf = 0;          // unread bits, next bit lowest
    unsigned BitCount = 0;
    bool InputEnded = false;

    // Output.
    std::uint8_t* Window = nullptr;  // OutputWindowSize bytes, zero at the start
    std::uint32_t WinPos = 0;        // bytes in the window
    std::uint64_t Flushed = 0;       // bytes handed on before the window's (64 bits: Zip64 sizes)
    std::uint32_t Crc = 0xFFFFFFFFu;

    std::uint64_t Produced() const { return Flushed + WinPos; }
    std::uint64_t Remaining() const { return Job->UncompressedSize - Produced(); }
    // The smaller of n and the bytes still to come.
    std::uint32_t RemainingUpTo(std::uint32_t n) const {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, Remaining()));
    }

    // Next input block; false at the end of the data or on an error (Status set).
    bool FillInput() {
        if (Status != 0) return false;
        if (CompressedLeft == 0) {
            InputEnded = true;
            return false;
        }
        std::size_t want = std::min<std::size_t>(InputBufferSize, CompressedLeft), got = 0;
        int rc = Job->Read(Job->ReadContext, In, want, got);
        if (rc != 0) {
            Status = rc;
            return false;
        }
        if (got == 0 || got > want) {
            Status = StatusReadPastEnd;
            Job->Reason = "the archive ends inside the entry's data";
            return false;
        }
        CompressedLeft -= got;
        InPos = 0;
        InLen = got;
        return true;
    }

    // Tops the bit buffer up to at least 57 bits while input lasts.
    void Refill() {
        while (BitCount <= 56) {
            if (InPos == InLen && !FillInput()) return;
            if constexpr (std::endian::native == std::endian::little) {
                if (InLen - InPos >= 8) {
                    // Eight bytes at once; the bits beyond those counted are the same bytes that
                    // the next refill puts there again.
                    std::uint64_t w;
                    std::memcpy(&w, In + InPos, 8);
                    BitBuf |= w << BitCount;
                    InPos += (63 - BitCount) >> 3;
                    BitCount |= 56;
                    return;
                }
            }
            BitBuf |= static_cast<std::uint64_t>(In[InPos++]) << BitCount;
            BitCount += 8;
        }
    }

    // n (1..32) bits; false when the input has fewer left.
    [[gnu::always_inline]] bool Bits(unsigned n, std::uint32_t& value) {
        if (BitCount < n) {
            Refill();
            if (BitCount < n) return false;
        }
        value = static_cast<std::uint32_t>(BitBuf & ((std::uint64_t{1} << n) - 1));
        BitBuf >>= n;
        BitCount -= n;
        return true;
    }

    // Hands the window on and empties it. False once a write has failed.
    bool FlushWindow() {
        if (Status != 0) return false;
        Crc = Crc32Update(Crc, Window, WinPos);
        Flushed += WinPos;
        int rc = Job->Write(Job->WriteContext, Window, WinPos, Flushed);
        WinPos = 0;
        if (rc != 0) {
            Status = rc;
            return false;
        }
        return true;
    }

    bool PutByte(std::uint8_t c) {
        Window[WinPos++] = c;
        return WinPos < OutputWindowSize || FlushWindow();
    }

    // Copies len bytes from dist (1..8192) bytes back; bytes before the start of the data are zero
    // because the window starts zeroed and is not yet wrapped while fewer than 8193 bytes exist.
    bool CopyMatch(std::uint32_t dist, std::uint32_t len) {
        // The common case: source and destination both clear of the window's end.
        if (WinPos >= dist && WinPos + len < OutputWindowSize) {
            std::uint8_t* dst = Window + WinPos;
            const std::uint8_t* s = dst - dist;
            if (dist >= 8 && len <= 64) {
                // Eight bytes at a time (each chunk's source ends before its destination), the
                // rest byte by byte.
                std::uint32_t i = 0;
                for (; i + 8 <= len; i += 8) std::memcpy(dst + i, s + i, 8);
                for (; i < len; ++i) dst[i] = s[i];
            } else if (dist >= len) {
                std::memcpy(dst, s, len);
            } else {
                for (std::uint32_t i = 0; i < len; ++i) dst[i] = s[i];
            }
            WinPos += len;
            return true;
        }
        while (len > 0) {
            std::uint32_t src = WinPos >= dist ? WinPos - dist : WinPos + OutputWindowSize - dist;
            std::uint32_t n = std::min<std::uint32_t>(
                len, std::min<std::uint32_t>(OutputWindowSize - WinPos, OutputWindowSize - src));
            std::uint8_t* d = Window + WinPos;
            const std::uint8_t* s = Window + src;
            if (src < WinPos && dist < n) {
                for (std::uint32_t i = 0; i < n; ++i) d[i] = s[i];  // overlapping: repeats a pattern
            } else {
                std::memmove(d, s, n);
            }
            WinPos += n;
            len -= n;
            if (WinPos == OutputWindowSize && !FlushWindow()) return false;
        }
        return true;
    }

    // Appends bytes (for unshrink's decoded strings).
    bool PutBytes(const std::uint8_t* p, std::uint32_t len) {
        while (len > 0) {
            std::uint32_t n = std::min<std::uint32_t>(len, OutputWindowSize - WinPos);
            std::memcpy(Window + WinPos, p, n);
            WinPos += n;
            p += n;
            len -= n;
            if (WinPos == OutputWindowSize && !FlushWindow()) return false;
        }
        return true;
    }

    // Ends the entry as undecodable; why says what was wrong (kept for messages and tests).
    bool Fail(const char* why) {
        if (Status == 0) {
            Status = StatusBadData;
            Job->Reason = why;
        }
        return false;
    }
};

// Method bodies. Each runs until the data ends, the output is complete or Status is set.
// The work areas are taken by the caller and hold no state between entries.
struct ShrinkTables;
struct ReduceTables;
struct ImplodeTables;
std::size_t ShrinkTablesSize();
std::size_t ReduceTablesSize();
std::size_t ImplodeTablesSize();
void Unshrink(Decoder& d, void* tables);
void Unreduce(Decoder& d, int factor, void* tables);
void Explode(Decoder& d, void* tables);

}  // namespace decode_detail
