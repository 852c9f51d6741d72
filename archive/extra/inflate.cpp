#include "archive/extra/inflate.h"

#include "archive/crc32.h"
#include "archive/status.h"

#include <algorithm>
#include <cstring>

#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <new>
#include <vector>

namespace {

// Reads compressed data from the job's source; with whole set, the entry's bytes were read
// into memory first and are handed out from there.
struct Source {
    DecodeJob* Job = nullptr;
    const std::uint8_t* Whole = nullptr;
    std::size_t WholeSize = 0, WholePos = 0;

    int Read(std::uint8_t* buffer, std::size_t max, std::size_t& got) {
        if (!Whole) return Job->Read(Job->ReadContext, buffer, max, got);
        got = std::min(max, WholeSize - WholePos);
        std::memcpy(buffer, Whole + WholePos, got);
        WholePos += got;
        return 0;
    }
};

// Streaming inflate through zlib, in 64 KB pieces of output: any size of entry (counted in
// 64 bits), and the reasons zlib gives for data that does not inflate.
int InflateStreaming(DecodeJob& job, Source& source) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return StatusNoMemory;
    std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&z, inflateEnd);

    std::vector<std::uint8_t> in(InputBufferSize), out(64 * 1024);
    std::uint64_t left = job.CompressedSize, produced = 0;
    std::uint32_t crc = 0xFFFFFFFFu;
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
            if ((status = source.Read(in.data(), want, got)) != 0) break;
            if (got == 0 || got > want) {
                job.Reason = "the archive ends inside the entry's data";
                status = StatusReadPastEnd;
                break;
            }
            left -= got;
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
        if (n > 0 || zr == Z_STREAM_END) {
            if (n > job.UncompressedSize - produced) {
                job.Reason = "the data goes on past the entry's size";
                status = StatusBadData;
                break;
            }
            crc = Crc32Update(crc, out.data(), n);
            produced += n;
            status = job.Write(job.WriteContext, out.data(), n, produced);
        }
    }
    job.BytesWritten = produced;
    job.Crc = ~crc;
    if (status == 0 && produced != job.UncompressedSize) {
        job.Reason = produced < job.UncompressedSize ? ReasonTooShort : ReasonTooLong;
        status = StatusBadData;
    }
    return status;
}

// Entries up to this size (compressed and uncompressed) are inflated whole with libdeflate,
// which is faster than zlib's stream; the buffers are kept for the next entry while they are
// no larger than KeptBufferSize.
constexpr std::uint32_t WholeLimit = 16u * 1024 * 1024;
constexpr std::size_t KeptBufferSize = 1024 * 1024;
constexpr std::size_t ReadPiece = 64 * 1024;

// A buffer for an entry's bytes (nothing is cleared, nothing kept when it grows). It starts at
// KeptBufferSize, of which only the pages an entry uses are ever touched: growing it entry by
// entry would leave each smaller buffer behind in the heap, touched, and the peak would be their
// sum rather than the largest entry.
struct Scratch {
    std::unique_ptr<std::uint8_t[]> Data;
    std::size_t Capacity = 0;
    std::uint8_t* Take(std::size_t n) {
        if (n > Capacity) {
            Data.reset();  // the old one goes first
            const std::size_t size = std::max(n, KeptBufferSize);
            Data.reset(new (std::nothrow) std::uint8_t[size]);
            Capacity = Data ? size : 0;
        }
        return Data.get();
    }
    void Trim() {
        if (Capacity > KeptBufferSize) {
            Data.reset();
            Capacity = 0;
        }
    }
};

struct WholeBuffers {
    libdeflate_decompressor* Decompressor = nullptr;
    Scratch In, Out;
    ~WholeBuffers() {
        if (Decompressor) libdeflate_free_decompressor(Decompressor);
    }
};

thread_local WholeBuffers Buffers;

}  // namespace

int InflateEntryData(DecodeJob& job) {
    job.BytesWritten = 0;
    job.Crc = 0;
    job.Reason = nullptr;
    Source source;
    source.Job = &job;
    if (job.CompressedSize > WholeLimit || job.UncompressedSize > WholeLimit) return InflateStreaming(job, source);
    WholeBuffers& b = Buffers;
    if (!b.Decompressor) b.Decompressor = libdeflate_alloc_decompressor();
    std::uint8_t* in = b.In.Take(std::max<std::size_t>(job.CompressedSize, 1));
    std::uint8_t* out = b.Out.Take(std::max<std::size_t>(job.UncompressedSize, 1));
    if (!b.Decompressor || !in || !out) return InflateStreaming(job, source);
    struct Trimmer {
        WholeBuffers& B;
        ~Trimmer() {
            B.In.Trim();
            B.Out.Trim();
        }
    } trimmer{b};
    // The whole of the compressed data first; a source that ends early is left to the
    // streaming path to report, from what was read.
    std::size_t have = 0;
    while (have < job.CompressedSize) {
        std::size_t got = 0;
        // In the pieces a decoder asks for: a source need not hand out more at once.
        std::size_t want = std::min<std::size_t>(ReadPiece, job.CompressedSize - have);
        int rc = job.Read(job.ReadContext, in + have, want, got);
        if (rc != 0) return rc;
        if (got == 0 || got > want) break;
        have += got;
    }
    std::size_t usedIn = 0, produced = 0;
    if (have == job.CompressedSize &&
        libdeflate_deflate_decompress_ex(b.Decompressor, in, have, out, job.UncompressedSize, &usedIn, &produced) ==
            LIBDEFLATE_SUCCESS &&
        produced == job.UncompressedSize) {
        job.BytesWritten = job.UncompressedSize;
        job.Crc = ~Crc32Update(0xFFFFFFFFu, out, produced);
        return job.Write(job.WriteContext, out, produced, job.UncompressedSize);
    }
    // Damaged, cut short or of another size than declared: zlib goes over the same bytes
    // again and says what is wrong, as it would have said from the start.
    source.Whole = in;
    source.WholeSize = have;
    return InflateStreaming(job, source);
}

void AddStandardZipDecoders(ZipExtras& extras) {
    extras.Decoders[8] = InflateEntryData;
    extras.MaxVersionNeeded = 20;
}
