/*
 * Runs one entry through the decoder for its method. DecodeEntryData takes the buffers, lets the
 * method body pull input and push output through the job's callbacks, then flushes what is left in
 * the window and settles size and CRC. DecodeMemory drives the same path with callbacks over a
 * byte array and a vector.
 */
#include "archive/decode.h"

#include "archive/decode_internal.h"

#include <memory>
#include <new>

using namespace decode_detail;

namespace {

// Stored data goes straight from the input blocks to the writer; the writer is called at least
// once, also for an empty entry.
void CopyStored(Decoder& d) {
    do {
        std::size_t got = 0;
        if (d.CompressedLeft > 0) {
            // CompressedLeft is above zero here, so false means an error that FillInput has
            // already put in Status.
            if (!d.FillInput()) return;
            got = d.InLen;
        }
        d.Crc = Crc32Update(d.Crc, d.In, got);
        // Counted before the call because the callback's total includes the current block.
        d.Flushed += got;
        int rc = d.Job->Write(d.Job->WriteContext, d.In, got, d.Flushed);
        if (rc != 0) {
            d.Status = rc;
            return;
        }
    } while (d.CompressedLeft > 0);
}

// Pairs with Take: the default deleter would use the single-object delete on array storage.
struct FreeDeleter {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, std::nothrow); }
};

std::uint8_t* Take(std::size_t n) { return static_cast<std::uint8_t*>(::operator new[](n, std::nothrow)); }

}  // namespace

const char* const ReasonTooShort = "the data ends before the entry's size is reached";
const char* const ReasonTooLong = "the data goes on past the entry's size";

int DecodeEntryData(DecodeJob& job) {
    job.BytesWritten = 0;
    job.Crc = 0;
    job.Reason = nullptr;
    if (job.Method < 0 || job.Method > 6) return StatusUnknownMethod;

    std::size_t tableSize = 0;
    switch (job.Method) {
        case 1: tableSize = ShrinkTablesSize(); break;
        case 2:
        case 3:
        case 4:
        case 5: tableSize = ReduceTablesSize(); break;
        case 6: tableSize = ImplodeTablesSize(); break;
        default: break;
    }
    std::unique_ptr<std::uint8_t, FreeDeleter> in(Take(InputBufferSize));
    std::unique_ptr<std::uint8_t, FreeDeleter> window(Take(OutputWindowSize));
    std::unique_ptr<std::uint8_t, FreeDeleter> tables(tableSize ? Take(tableSize) : nullptr);
    if (!in || !window || (tableSize && !tables)) return StatusNoMemory;
    // A match may reach back before the first byte: at position 2 with distance 5 it reads from
    // window index 8190, which must be zero.
    std::memset(window.get(), 0, OutputWindowSize);

    Decoder d;
    d.Job = &job;
    d.In = in.get();
    d.Window = window.get();
    d.CompressedLeft = job.CompressedSize;

    switch (job.Method) {
        case 0: CopyStored(d); break;
        case 1: Unshrink(d, tables.get()); break;
        case 6: Explode(d, tables.get()); break;
        // Methods 2 to 5 become factors 1 to 4.
        default: Unreduce(d, job.Method - 1, tables.get()); break;
    }
    // Flushing can itself set Status, so it comes before the size check. Stored data leaves WinPos
    // at 0.
    if (d.Status == 0 && d.WinPos > 0) d.FlushWindow();
    job.BytesWritten = d.Flushed;
    job.Crc = ~d.Crc;
    // A stored entry's size field decides nothing: its CRC-32 does (the caller compares it).
    if (d.Status == 0 && job.Method != 0 && d.Flushed != job.UncompressedSize) {
        // Explode and Unreduce return with Status 0 when their bits run out, so 90 bytes of an
        // expected 100 are caught only here.
        d.Status = StatusBadData;
        job.Reason = d.Flushed < job.UncompressedSize ? ReasonTooShort : ReasonTooLong;
    }
    return d.Status;
}

namespace {

struct MemorySource {
    const std::uint8_t* Data;
    std::size_t Size, Pos;
};

int ReadMemory(void* context, std::uint8_t* buffer, std::size_t max, std::size_t& got) {
    auto* m = static_cast<MemorySource*>(context);
    got = std::min(max, m->Size - m->Pos);
    std::memcpy(buffer, m->Data + m->Pos, got);
    m->Pos += got;
    return 0;
}

int WriteMemory(void* context, const std::uint8_t* data, std::size_t count, std::uint64_t) {
    // With a null out the bytes are dropped, leaving just the status and CRC.
    if (auto* out = static_cast<std::vector<std::uint8_t>*>(context)) out->insert(out->end(), data, data + count);
    return 0;
}

}  // namespace

int DecodeMemory(int method, std::uint16_t flags, const std::uint8_t* data, std::size_t size,
                 std::uint64_t uncompressedSize, std::vector<std::uint8_t>* out, std::uint32_t& crc,
                 const char** reason) {
    MemorySource src{data, size, 0};
    DecodeJob job;
    job.Method = method;
    job.Flags = flags;
    // Equal to the source's size, so FillInput stops asking before ReadMemory would have to report
    // 0 bytes.
    job.CompressedSize = size;
    job.UncompressedSize = uncompressedSize;
    job.Read = ReadMemory;
    job.ReadContext = &src;
    job.Write = WriteMemory;
    job.WriteContext = out;
    int status = DecodeEntryData(job);
    crc = job.Crc;
    if (reason) *reason = job.Reason;
    return status;
}
