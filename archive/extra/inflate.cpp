/*
 * Expands one deflated entry as a stream: a read callback fills the input buffer, zlib inflates it
 * into a 64 KB output buffer, and each piece is checked against the declared size, added to the
 * CRC and handed to a write callback. The other function registers this decoder in a table indexed
 * by method number.
 */
#include "archive/extra/inflate.h"

#include "archive/crc32.h"
#include "archive/status.h"

#include <zlib.h>

#include <memory>
#include <vector>

int InflateEntryData(DecodeJob& job) {
    job.BytesWritten = 0;
    job.Crc = 0;
    job.Reason = nullptr;
    z_stream z{};
    // Negative window bits select raw deflate, without zlib's header and checksum, as ZIP stores
    // it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return StatusNoMemory;
    std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&z, inflateEnd);

    std::vector<std::uint8_t> in(InputBufferSize), out(64 * 1024);
    std::uint32_t left = job.CompressedSize, crc = 0xFFFFFFFFu, produced = 0;
    int status = 0, zr = Z_OK;
    while (status == 0 && zr != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0) {
                job.Reason = "deflated data ends before its last block";
                status = StatusBadData;
                break;
            }
            std::size_t got = 0;
            std::size_t want = std::min<std::size_t>(in.size(), left);
            if ((status = job.Read(job.ReadContext, in.data(), want, got)) != 0) break;
            // A count above want would wrap left below zero; a count of 0 could repeat the loop
            // forever.
            if (got == 0 || got > want) {
                job.Reason = "the archive ends inside the entry's data";
                status = StatusReadPastEnd;
                break;
            }
            left -= static_cast<std::uint32_t>(got);
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        zr = inflate(&z, Z_NO_FLUSH);
        if (zr != Z_OK && zr != Z_STREAM_END && zr != Z_BUF_ERROR) {
            job.Reason = z.msg ? z.msg : "deflated data is damaged";
            status = zr == Z_MEM_ERROR ? StatusNoMemory : StatusBadData;
            break;
        }
        std::size_t n = out.size() - z.avail_out;
        // The end of the stream is passed on even with n = 0, so an empty entry still gets one
        // Write call.
        if (n > 0 || zr == Z_STREAM_END) {
            // Tested before writing, so produced never passes UncompressedSize and the subtraction
            // cannot wrap: with 100 declared and 90 produced, n = 11 is refused.
            if (n > job.UncompressedSize - produced) {
                job.Reason = "the data goes on past the entry's size";
                status = StatusBadData;
                break;
            }
            crc = Crc32Update(crc, out.data(), n);
            produced += static_cast<std::uint32_t>(n);
            status = job.Write(job.WriteContext, out.data(), n, produced);
        }
    }
    // Set on failure too, counting a piece whose Write failed.
    job.BytesWritten = produced;
    job.Crc = ~crc;
    if (status == 0 && produced != job.UncompressedSize) {
        job.Reason = produced < job.UncompressedSize ? ReasonTooShort : ReasonTooLong;
        status = StatusBadData;
    }
    return status;
}

void AddStandardZipDecoders(ZipExtras& extras) {
    extras.Decoders[8] = InflateEntryData;
    extras.MaxVersionNeeded = 20;
}
