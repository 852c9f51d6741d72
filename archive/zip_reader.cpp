#include "archive/zip_reader.h"

#include "archive/crc32.h"
#include "archive/decode.h"
#include "archive/zip_extras.h"
#include "platform/common/host_process.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

thread_local std::uint16_t ArchiveStatus = 0;
thread_local const char* ArchiveReason = nullptr;

namespace {

// ---- module state ----
// The archive is open on each thread for itself (its own handle, read-ahead, buffers and status),
// so that several threads may extract entries of the same archive at once (zkzip -T); the hooks
// and the extras are the process's, set before any entry is extracted.
thread_local DosHandle Archive = -1;
thread_local std::int64_t EndRecordPos = -1;  // the byte after the end signature; -1 until found
thread_local unsigned FileMask = 022;         // the host's file-creation mask, read at the opening
NameHookProc NameHook = nullptr;
ResultHookProc ResultHook = nullptr;
ProgressHookProc ProgressHook = nullptr;
const ZipExtras* Extras = nullptr;  // zkzip's further decoders and password; null for the installer
// Counts the archives opened and the lists made, so that a thread's reader of a list's records
// never uses bytes it read for another.
std::atomic<std::uint64_t> ListGeneration{1};

constexpr std::uint8_t CentralSignature[4] = {0x50, 0x4B, 0x01, 0x02};
constexpr std::uint8_t EndSignature[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr std::uint8_t LocalSignature[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr std::uint8_t Zip64EndSignature[4] = {0x50, 0x4B, 0x06, 0x06};
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t MaxOutputName = 64;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads exactly count bytes; the end of the file first gives 100.
int ReadExact(void* buffer, std::size_t count) {
    std::size_t got = 0;
    int rc = DosRead(Archive, buffer, count, got);
    if (rc != 0) return rc;
    return got == count ? 0 : StatusReadPastEnd;
}

// Moves forward from the current position.
int Skip(std::int64_t count) {
    if (count == 0) return 0;
    std::int64_t pos = 0;
    int rc = DosTell(Archive, pos);
    return rc != 0 ? rc : DosSeek(Archive, pos + count);
}

// Index of the first end signature in the bytes, or -1.
int FindSignature(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i + 4 <= n; ++i)
        if (std::memcmp(p + i, EndSignature, 4) == 0) return static_cast<int>(i);
    return -1;
}

void ParseCentral(const std::uint8_t* p, CentralHeader& h) {
    h.VersionMadeBy = Le16(p + 0);
    h.VersionNeeded = Le16(p + 2);
    h.Flags = Le16(p + 4);
    h.Method = Le16(p + 6);
    h.ModTime = Le16(p + 8);
    h.ModDate = Le16(p + 10);
    h.Crc32 = Le32(p + 12);
    h.CompressedSize = Le32(p + 16);
    h.UncompressedSize = Le32(p + 20);
    h.NameLength = Le16(p + 24);
    h.ExtraLength = Le16(p + 26);
    h.CommentLength = Le16(p + 28);
    h.DiskStart = Le16(p + 30);
    h.InternalAttr = Le16(p + 32);
    h.ExternalAttr = Le32(p + 34);
    h.LocalHeaderOffset = Le32(p + 38);
}

// ---- writing one entry ----
// The decoders hand over small blocks (4096 bytes read, 8193 from the window); the archive is read
// ahead in larger pieces and stored entries are copied in larger pieces, so that a big entry costs
// few system calls. The progress hook is still told of every block once it is written.
constexpr std::size_t TransferSize = 64 * 1024;
// The archive bytes the read-ahead buffer holds, from AheadStart on (-1: none that a later entry
// may use). An entry's local header is read with a whole buffer's worth, so that the small
// entries after it come with the same read.
thread_local std::int64_t AheadStart = -1;
thread_local std::size_t AheadLen = 0;

// Without a progress hook, decoded blocks are gathered here and written in pieces of this size:
// a decoder's 8193-byte window flushes would otherwise cost a write each. With one, every block
// is written before the hook hears of it, so what it is told has reached the file (a full disk
// stops the entry at the block that meets it).
constexpr std::size_t OutputBufferSize = 256 * 1024;

// A thread's buffers, made when it first extracts: the read-ahead, the copy buffer of stored
// entries that cannot be mapped, and the gathered output.
struct ThreadBuffers {
    std::uint8_t ReadAhead[TransferSize];
    std::uint8_t Copy[TransferSize];
    std::uint8_t Output[OutputBufferSize];
};
thread_local std::unique_ptr<ThreadBuffers> Buffers;

ThreadBuffers& Buf() {
    if (!Buffers) Buffers.reset(new ThreadBuffers);
    return *Buffers;
}

struct OutputTarget {
    DosHandle File = -1;  // -1: the data is only checked (testing), or kept in Memory
    std::string* Memory = nullptr;
    std::uint64_t Size = 0;  // the declared uncompressed size: never more is written
    std::uint64_t Written = 0;
    bool TooLong = false;  // the data went on past the declared size
    bool Gather = false;   // blocks are gathered in the output buffer (no progress hook listens)
    std::size_t Held = 0;  // bytes in the output buffer not yet written

    // Writes what is held; 0 or the write's result.
    int Flush() {
        if (Held == 0) return 0;
        int rc = DosWrite(File, Buf().Output, Held);
        Held = 0;
        return rc;
    }
    int Put(const std::uint8_t* data, std::size_t count) {
        // A block larger than a decoder's window (an entry inflated whole) gains nothing from
        // being gathered: with nothing held it is written as it is.
        if (Held == 0 && count > OutputWindowSize) return DosWrite(File, data, count);
        if (Held + count > OutputBufferSize) {
            if (int rc = Flush(); rc != 0) return rc;
            if (count >= OutputBufferSize) return DosWrite(File, data, count);  // a large block as it is
        }
        std::memcpy(Buf().Output + Held, data, count);
        Held += count;
        return 0;
    }
};

// Tells the progress hook, if any, of the bytes done; false when it stops the entry.
bool TellProgress(std::uint64_t done, std::uint64_t size) {
    auto clamp = [](std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); };
    return !ProgressHook || ProgressHook(clamp(done), clamp(size));
}

const char* const TooLongReason = "the data goes on past the entry's size";

// Takes a block of decoded data; what would pass the declared size is not written and ends the
// entry as damaged (a small entry that unpacks to gigabytes is a bomb, not data).
int TakeBlock(OutputTarget& out, const std::uint8_t* data, std::size_t count) {
    if (count > out.Size - out.Written) {
        count = static_cast<std::size_t>(out.Size - out.Written);
        out.TooLong = true;
    }
    if (count > 0 && out.File >= 0) {
        int rc = out.Gather ? out.Put(data, count) : DosWrite(out.File, data, count);
        if (rc != 0) return rc;
    }
    if (out.Memory) out.Memory->append(reinterpret_cast<const char*>(data), count);
    out.Written += count;
    return out.TooLong ? StatusBadData : 0;
}

int WriteToFile(void* context, const std::uint8_t* data, std::size_t count, std::uint64_t total) {
    auto* out = static_cast<OutputTarget*>(context);
    if (int rc = TakeBlock(*out, data, count); rc != 0) return rc;
    if (!TellProgress(total, out->Size)) return StatusUserAborted;
    return 0;
}

int WriteNowhere(void* context, const std::uint8_t* data, std::size_t count, std::uint64_t) {
    return TakeBlock(*static_cast<OutputTarget*>(context), data, count);
}

// The entry's compressed data, read ahead from the archive: never more than the entry holds.
// It is read by position, so the archive's own position stays where the caller left it; the
// first piece comes with the local header (LocateData), which for a small entry is all of it.
struct ArchiveInput {
    std::uint64_t Left = 0;  // compressed bytes not yet read from the archive
    std::int64_t Next = 0;   // where in the archive the next read starts
    std::size_t Pos = 0, Len = 0;
};

int ReadFromArchive(void* context, std::uint8_t* buffer, std::size_t max, std::size_t& got) {
    auto* in = static_cast<ArchiveInput*>(context);
    got = 0;
    max = std::min(max, TransferSize);  // no more than the read-ahead buffer holds
    if (in->Pos == in->Len) {
        std::size_t want = std::min<std::size_t>(TransferSize, in->Left);
        if (want < max) want = max;  // asked for more than the entry declares: read as asked
        std::size_t n = 0;
        AheadStart = -1;
        int rc = DosReadAt(Archive, in->Next, Buf().ReadAhead, want, n);
        if (rc != 0) return rc;
        in->Next += static_cast<std::int64_t>(n);
        in->Left -= std::min<std::uint64_t>(n, in->Left);
        in->Pos = 0;
        in->Len = n;
    }
    got = std::min(max, in->Len - in->Pos);
    std::memcpy(buffer, Buf().ReadAhead + in->Pos, got);
    in->Pos += got;
    return 0;
}

ExtraDecodeProc ExtraDecoder(const CentralHeader& h) {
    if (!Extras || h.Method <= 6 || h.Method > ZipExtras::MaxMethod) return nullptr;
    return Extras->Decoders[h.Method];
}

// Refuses what this engine cannot decode; 0 when the entry can be tried.
std::uint16_t Refusal(const CentralHeader& h) {
    unsigned maxVersion = Extras ? std::max(10u, Extras->MaxVersionNeeded) : 10u;
    if ((h.VersionNeeded & 0xFFu) > maxVersion || (h.Method > 6 && !ExtraDecoder(h))) return StatusUnknownMethod;
    if ((h.Flags & 1) && !(Extras && Extras->HasPassword)) return StatusEncrypted;
    return 0;
}

// The compressed data of an encrypted entry: the archive's bytes deciphered as they are read.
struct DecryptingInput {
    ArchiveInput* Raw = nullptr;
    ZipCryptKeys Keys;
};

int ReadDecrypted(void* context, std::uint8_t* buffer, std::size_t max, std::size_t& got) {
    auto* in = static_cast<DecryptingInput*>(context);
    int rc = ReadFromArchive(in->Raw, buffer, max, got);
    for (std::size_t i = 0; i < got; ++i) buffer[i] = in->Keys.Decrypt(buffer[i]);
    return rc;
}

// Reads and checks the 12-byte encryption header with the password given.
int OpenEncrypted(const CentralHeader& h, ArchiveInput& raw, DecryptingInput& in) {
    if (h.CompressedSize < 12) {
        ArchiveReason = "the encrypted entry is shorter than its encryption header";
        return StatusBadData;
    }
    in.Raw = &raw;
    in.Keys.Init(Extras->Password);
    std::uint8_t header[12];
    for (std::size_t have = 0; have < sizeof header;) {
        std::size_t got = 0;
        int rc = ReadDecrypted(&in, header + have, sizeof header - have, got);
        if (rc != 0) return rc;
        if (got == 0) {
            ArchiveReason = "the archive ends inside the entry's data";
            return StatusReadPastEnd;
        }
        have += got;
    }
    // The last byte repeats the high byte of the CRC-32, or of the time when the sizes and CRC
    // follow the data.
    std::uint8_t check =
        (h.Flags & 8) ? static_cast<std::uint8_t>(h.ModTime >> 8) : static_cast<std::uint8_t>(h.Crc32 >> 24);
    if (header[11] != check) {
        ArchiveReason = "the password is wrong";
        return StatusBadPassword;
    }
    return 0;
}

// Finds the entry's data and reads its first piece. The data follows the local header, whose
// name and extra field lengths are its own (the extra field there may differ from the central
// directory's): one read takes the header and, by the central directory's lengths, as much of
// the data as fits the read-ahead buffer, so a small entry costs a single read.
int LocateData(const CentralHeader& h, ArchiveInput& in) {
    const std::int64_t start = static_cast<std::int64_t>(h.LocalHeaderOffset);
    // The local extra field is often a little longer than the central one (a time stamp with
    // both times, say): some slack keeps a small entry to the one read.
    constexpr std::size_t ExtraSlack = 64;
    std::size_t want = std::min<std::size_t>(TransferSize, LocalHeaderSize + std::size_t{h.NameLength} + h.ExtraLength +
                                                               ExtraSlack + std::size_t{h.CompressedSize});
    std::size_t got = 0, base = 0;
    if (AheadStart >= 0 && start >= AheadStart && static_cast<std::uint64_t>(start - AheadStart) + want <= AheadLen) {
        base = static_cast<std::size_t>(start - AheadStart);  // read already, with an entry before
        got = AheadLen - base;
    } else {
        AheadStart = -1;
        int rc = DosReadAt(Archive, start, Buf().ReadAhead, TransferSize, got);
        if (rc != 0) return rc;
        AheadStart = start;
        AheadLen = got;
    }
    if (got < LocalHeaderSize) return StatusReadPastEnd;
    const std::uint8_t* header = Buf().ReadAhead + base;
    if (std::memcmp(header, LocalSignature, 4) != 0) return StatusBadSignature;
    const std::size_t data = LocalHeaderSize + Le16(header + 26) + Le16(header + 28);
    in.Left = h.CompressedSize;
    in.Next = start + static_cast<std::int64_t>(data);
    if (data < got) {
        // What the read brought of the entry's own bytes (never more than it declares).
        std::size_t have = std::min<std::size_t>(got - data, in.Left);
        in.Pos = base + data;
        in.Len = base + data + have;
        in.Left -= have;
        in.Next += static_cast<std::int64_t>(have);
    }
    return 0;
}

// A stored entry straight from the archive into the file: the archive's bytes are used where
// they lie (a mapping of up to 1 MB at a time, which keeps few pages resident; where the archive
// cannot be mapped, reads of 64 KB), checked and written in pieces of up to 1 MB with no copy
// between; after each piece the progress hook is told of its 4096-byte blocks, as a
// block-by-block copy would have told it.
int CopyStoredToFile(const CentralHeader& h, ArchiveInput& in, OutputTarget& out, std::uint32_t& crc) {
    constexpr std::size_t Block = 4096;
    constexpr std::size_t MapSize = 1024 * 1024;
    constexpr std::size_t PieceSize = 1024 * 1024;
    std::uint32_t reg = 0xFFFFFFFFu;
    std::uint64_t left = std::min(h.CompressedSize, h.UncompressedSize), done = 0;
    int rc = 0;
    if (h.CompressedSize > h.UncompressedSize) out.TooLong = true;  // reported once written
    // Tells the hook of the blocks of a piece just written; false when the user stops.
    auto report = [&](std::size_t count) {
        std::size_t off = 0;
        do {
            std::size_t n = std::min(Block, count - off);
            done += n;
            off += n;
            if (!TellProgress(done, out.Size)) return false;
        } while (off < count);
        return true;
    };
    if (left == 0) {  // an empty entry: the hook hears of it once
        if (!report(0)) return StatusUserAborted;
        crc = 0;
        return out.TooLong ? StatusBadData : 0;
    }
    std::int64_t position = in.Next;
    if (in.Len - in.Pos >= left) {
        // All of it came with the local header: written from there, with no mapping.
        const std::uint8_t* data = Buf().ReadAhead + in.Pos;
        reg = Crc32Update(reg, data, left);
        if ((rc = DosWrite(out.File, data, left)) != 0) return rc;
        if (!report(left)) return StatusUserAborted;
        crc = ~reg;
        return out.TooLong ? StatusBadData : 0;
    }
    position -= static_cast<std::int64_t>(in.Len - in.Pos);  // a larger entry: used where it lies
    while (left > 0) {
        std::size_t got = 0;
        const std::uint8_t* mapped = nullptr;
        std::uint8_t* const copy = Buf().Copy;
        const std::uint8_t* data = copy;
        if (DosMapView(Archive, position, std::min<std::size_t>(MapSize, left), mapped, got) == 0 && got > 0) {
            data = mapped;
        } else {
            mapped = nullptr;
            if ((rc = DosReadAt(Archive, position, copy, std::min<std::size_t>(TransferSize, left), got)) != 0)
                return rc;
            if (got == 0) {
                ArchiveReason = "the archive ends inside the entry's data";
                return StatusReadPastEnd;
            }
        }
        left -= got;
        position += static_cast<std::int64_t>(got);
        int status = 0;
        for (std::size_t off = 0; off < got && status == 0;) {
            std::size_t n = std::min(PieceSize, got - off);
            reg = Crc32Update(reg, data + off, n);
            if ((rc = DosWrite(out.File, data + off, n)) != 0)
                status = rc;
            else if (!report(n))
                status = StatusUserAborted;
            off += n;
        }
        if (mapped) DosUnmapView(mapped, got);
        if (status != 0) return status;
    }
    // A stored entry shorter than it declares is left to the CRC-32, as the other methods' data.
    crc = ~reg;
    return out.TooLong ? StatusBadData : 0;
}

// Decodes the entry, whose data LocateData found, into the writer.
int DecodeFromArchive(const CentralHeader& h, ArchiveInput& input, DecodeWriteProc write, void* context,
                      std::uint32_t& crc) {
    const bool encrypted = h.Flags & 1;
    if (h.Method == 0 && !encrypted && (write == WriteToFile || write == WriteNowhere) &&
        static_cast<OutputTarget*>(context)->File >= 0)
        return CopyStoredToFile(h, input, *static_cast<OutputTarget*>(context), crc);
    DecodeJob job;
    job.Method = h.Method;
    job.Flags = h.Flags;
    job.CompressedSize = h.CompressedSize;
    job.UncompressedSize = h.UncompressedSize;
    job.Read = ReadFromArchive;
    job.ReadContext = &input;
    DecryptingInput decrypting;
    if (encrypted) {
        int rc = OpenEncrypted(h, input, decrypting);
        if (rc != 0) return rc;
        job.CompressedSize -= 12;
        job.Read = ReadDecrypted;
        job.ReadContext = &decrypting;
    }
    job.Write = write;
    job.WriteContext = context;
    ExtraDecodeProc extra = ExtraDecoder(h);
    int status = extra ? extra(job) : DecodeEntryData(job);
    crc = job.Crc;
    ArchiveReason = job.Reason;
    return status;
}

// Decodes into the target; an entry that went on past its declared size is damaged, whatever
// the decoder made of the rest.
int DecodeInto(const CentralHeader& h, ArchiveInput& input, OutputTarget& out, std::uint32_t& crc) {
    int status = DecodeFromArchive(h, input, out.File >= 0 ? WriteToFile : WriteNowhere, &out, crc);
    if (out.TooLong) {
        ArchiveReason = TooLongReason;
        return StatusBadData;
    }
    return status;
}

// Permission bits for an extracted file: those stored by a Unix archiver (rwx only) less the
// process's file-creation mask, else the ordinary ones of a new file.
unsigned HostModeOf(const CentralHeader& h) {
    unsigned stored = (h.ExternalAttr >> 16) & 0777;
    if ((h.VersionMadeBy >> 8) == 3 && stored != 0) return stored & ~FileMask;
    return 0666u & ~FileMask;
}

}  // namespace

// ---- extras (zkzip only) ----
void SetZipExtras(const ZipExtras* extras) { Extras = extras; }
const ZipExtras* GetZipExtras() { return Extras; }

void ZipCryptKeys::Init(const std::string& password) {
    K0 = 0x12345678u;
    K1 = 0x23456789u;
    K2 = 0x34567890u;
    for (unsigned char c : password) Update(c);
}

void ZipCryptKeys::Update(std::uint8_t plain) {
    K0 = Crc32UpdateTable(K0, &plain, 1);
    K1 = (K1 + (K0 & 0xFFu)) * 134775813u + 1u;
    std::uint8_t high = static_cast<std::uint8_t>(K1 >> 24);
    K2 = Crc32UpdateTable(K2, &high, 1);
}

// ---- hooks ----
void SetNameHook(NameHookProc hook) { NameHook = hook; }
void SetResultHook(ResultHookProc hook) { ResultHook = hook; }
void SetProgressHook(ProgressHookProc hook) { ProgressHook = hook; }
void ClearArchiveHooks() {
    NameHook = nullptr;
    ResultHook = nullptr;
    ProgressHook = nullptr;
}

// ---- opening and closing ----
bool ArchiveIsOpen() { return Archive >= 0; }

namespace {

void OpenWith(int rc, DosHandle h);

}  // namespace

void OpenArchive(std::string_view path) {
    CloseArchive();
    // Only read: an archive on read-only media or without write permission installs as well.
    DosHandle h = -1;
    int rc = DosOpen(path, DosOpenMode::Read, h);
    OpenWith(rc, h);
}

void OpenArchiveAtHost(const std::string& hostPath) {
    CloseArchive();
    DosHandle h = -1;
    int rc = DosOpenHostFile(hostPath, h);
    OpenWith(rc, h);
}

namespace {

void OpenWith(int rc, DosHandle h) {
    if (rc != 0) {
        ArchiveStatus = static_cast<std::uint16_t>(rc);
        return;
    }
    ArchiveStatus = 0;
    Archive = h;
    EndRecordPos = -1;
    FileMask = DosHostFileMask();
    FindEndRecord();
    if (ArchiveStatus != 0) CloseArchive();
}

}  // namespace

void CloseArchive() {
    ++ListGeneration;
    if (Archive >= 0) DosClose(Archive);
    Archive = -1;
    EndRecordPos = -1;
    AheadStart = -1;
}

void FindEndRecord() {
    if (Archive < 0) {
        ArchiveStatus = DosFileNotOpen;
        return;
    }
    if (EndRecordPos >= 0) {
        ArchiveStatus = static_cast<std::uint16_t>(DosSeek(Archive, EndRecordPos));
        return;
    }
    std::int64_t size = 0;
    int rc = DosFileSize(Archive, size);
    if (rc != 0) {
        ArchiveStatus = static_cast<std::uint16_t>(rc);
        return;
    }

    std::uint8_t block[512];
    std::int64_t pos = size > 512 ? size - 512 : 0;
    std::size_t got = 0;
    if ((rc = DosSeek(Archive, pos)) != 0 || (rc = DosRead(Archive, block, 512, got)) != 0) {
        ArchiveStatus = static_cast<std::uint16_t>(rc);
        return;
    }
    int found = FindSignature(block, got);
    // Backwards in blocks of 508 bytes; the first 4 bytes of the block searched before follow
    // each new block, so that a signature across the boundary is seen.
    while (found < 0 && pos > 0) {
        std::uint8_t carry[4];
        std::size_t carried = std::min<std::size_t>(4, got);
        std::memcpy(carry, block, carried);
        std::int64_t next = std::max<std::int64_t>(0, pos - 508);
        std::size_t want = static_cast<std::size_t>(pos - next);
        pos = next;
        if ((rc = DosSeek(Archive, pos)) != 0 || (rc = DosRead(Archive, block, want, got)) != 0) {
            ArchiveStatus = static_cast<std::uint16_t>(rc);
            return;
        }
        if (got == 0) continue;
        std::size_t n = got;
        if (got == want) {  // only a whole block joins the carried bytes without a gap
            std::memcpy(block + got, carry, carried);
            n += carried;
        }
        found = FindSignature(block, n);
    }
    if (found < 0) {
        ArchiveStatus = StatusNotZip;
        return;
    }
    EndRecordPos = pos + found + 4;
    ArchiveStatus = static_cast<std::uint16_t>(DosSeek(Archive, EndRecordPos));
}

// ---- the central directory ----
namespace {

// The central directory read in large pieces from a position: a header, its name and the skip
// over its extra field and comment cost no system call of their own. Where the walk ends, the
// archive's position is put (as reading the records one by one would have left it).
template <std::size_t Size>
struct DirectoryReader {
    std::int64_t Pos = 0;  // the archive position of the next byte handed out
    std::size_t At = 0, Len = 0;
    std::uint8_t Buffer[Size];

    int Read(void* out, std::size_t count) {
        auto* p = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            if (At == Len) {
                std::size_t got = 0;
                int rc = DosReadAt(Archive, Pos, Buffer, sizeof Buffer, got);
                if (rc != 0) return rc;
                if (got == 0) return StatusReadPastEnd;
                At = 0;
                Len = got;
            }
            std::size_t n = std::min(count, Len - At);
            std::memcpy(p, Buffer + At, n);
            p += n;
            At += n;
            Pos += static_cast<std::int64_t>(n);
            count -= n;
        }
        return 0;
    }
    void Skip(std::int64_t count) {
        if (count <= static_cast<std::int64_t>(Len - At)) {
            At += static_cast<std::size_t>(count);
        } else {
            At = Len = 0;
        }
        Pos += count;
    }
    // Moves to a position, keeping the bytes read when it lies among them.
    void SeekTo(std::int64_t pos) {
        const std::int64_t first = Pos - static_cast<std::int64_t>(At);
        if (Len > 0 && pos >= first && pos <= first + static_cast<std::int64_t>(Len)) {
            At = static_cast<std::size_t>(pos - first);
        } else {
            At = Len = 0;
        }
        Pos = pos;
    }
};

DirectoryReader<TransferSize> Directory;
// The records of a list asked for its entries, read again: one reader a thread, so that the
// threads of an extraction may walk a list at once.
// Sequential access reads 16 KB (about 250 records) at a time.
thread_local DirectoryReader<16 * 1024> EntryReader;

// A Zip64 archive: the locator right before the end record names the Zip64 end record, whose
// central directory offset is the one that counts (the end record's says FFFFFFFFh when it
// does not fit). Without a locator nothing changes.
int FindZip64Directory(std::int64_t& centralOffset, std::uint64_t& entries, std::uint64_t& centralSize) {
    const std::int64_t locator = EndRecordPos - 4 - 20;
    if (locator < 0) return 0;
    std::uint8_t b[56];
    std::size_t got = 0;
    int rc = DosReadAt(Archive, locator, b, 20, got);
    if (rc != 0 || got < 20 || std::memcmp(b, "PK\x06\x07", 4) != 0) return 0;
    auto le64 = [&](std::size_t at) { return std::uint64_t{Le32(b + at)} | std::uint64_t{Le32(b + at + 4)} << 32; };
    const std::uint64_t at = le64(8);
    if ((rc = DosReadAt(Archive, static_cast<std::int64_t>(at), b, 56, got)) != 0) return rc;
    if (got < 56 || std::memcmp(b, Zip64EndSignature, 4) != 0) {
        ArchiveReason = "the Zip64 end record is not where its locator says";
        return StatusBadSignature;
    }
    entries = le64(32);
    centralSize = le64(40);
    centralOffset = static_cast<std::int64_t>(le64(48));
    return 0;
}

// An archive with other bytes put before it (a program stub, say): its offsets count from the
// archive's own start. When no central header stands where the end record says the central
// directory starts, but one stands right before the end record (where a directory of the given
// size must begin), the difference is the length of what precedes the archive; otherwise 0.
std::int64_t PrefixLength(std::int64_t centralOffset, std::uint32_t centralSize) {
    auto centralAt = [](std::int64_t pos) {
        std::uint8_t sig[4];
        std::size_t got = 0;
        return pos >= 0 && DosReadAt(Archive, pos, sig, 4, got) == 0 && got == 4 &&
               (std::memcmp(sig, CentralSignature, 4) == 0 || std::memcmp(sig, EndSignature, 4) == 0);
    };
    if (centralAt(centralOffset)) return 0;
    const std::int64_t actual = EndRecordPos - 4 - static_cast<std::int64_t>(centralSize);
    return actual > centralOffset && centralAt(actual) ? actual - centralOffset : 0;
}

// The Zip64 extended information field (0x0001) of a central header: the 64-bit values of the
// fields that say FFFFFFFFh, in the order uncompressed size, compressed size, local header
// offset.
void TakeZip64Fields(std::string_view extra, CentralHeader& h) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(extra.data());
    for (std::size_t i = 0; i + 4 <= extra.size();) {
        const unsigned id = Le16(x + i), size = Le16(x + i + 2);
        if (i + 4 + size > extra.size()) return;
        if (id == 0x0001) {
            std::size_t at = i + 4;
            const std::size_t end = at + size;
            auto next = [&](std::uint64_t& value) {
                if (at + 8 > end) return;
                value = std::uint64_t{Le32(x + at)} | std::uint64_t{Le32(x + at + 4)} << 32;
                at += 8;
            };
            if (h.UncompressedSize == 0xFFFFFFFFu) next(h.UncompressedSize);
            if (h.CompressedSize == 0xFFFFFFFFu) next(h.CompressedSize);
            if (h.LocalHeaderOffset == 0xFFFFFFFFu) next(h.LocalHeaderOffset);
            return;
        }
        i += 4 + size;
    }
}

// Where an entry's data lies: at least its local header's fixed part and its compressed data
// from its local header offset. Zip64 sizes may say anything: an end beyond the last offset
// there can be is that offset.
using Span = std::pair<std::uint64_t, std::uint64_t>;
Span SpanOf(const CentralHeader& h) {
    const std::uint64_t start = h.LocalHeaderOffset, data = h.CompressedSize;
    const std::uint64_t length = data > UINT64_MAX - LocalHeaderSize ? UINT64_MAX : LocalHeaderSize + data;
    return {start, start + std::min(length, UINT64_MAX - start)};
}

// True when the data of two entries overlap, as in an archive made to unpack one piece of data
// many times over (a ZIP bomb); real entries never share a byte.
bool SpansOverlap(std::vector<Span>& spans) {
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return true;
    return false;
}

}  // namespace

EntryNode EntryList::Entry(std::size_t index) const {
    EntryNode n;
    auto& dir = EntryReader;
    const std::int64_t at = DirectoryAt + static_cast<std::int64_t>(Starts[index]);
    // A list made again may lie where another was: bytes kept for another list or archive are
    // never used.
    thread_local std::uint64_t readFor = 0;
    if (readFor != ListGeneration) {
        dir.At = dir.Len = 0;
        readFor = ListGeneration;
    }
    dir.SeekTo(at);
    std::uint8_t b[4 + CentralHeaderSize];
    int rc = dir.Read(b, sizeof b);
    if (rc == 0 && std::memcmp(b, CentralSignature, 4) != 0) rc = StatusBadSignature;
    if (rc == 0) {
        ParseCentral(b + 4, n.Header);
        n.FullName.resize(n.Header.NameLength);
        n.Extra.resize(n.Header.ExtraLength);
        if ((rc = dir.Read(n.FullName.data(), n.FullName.size())) == 0) rc = dir.Read(n.Extra.data(), n.Extra.size());
    }
    if (rc != 0) {
        n = EntryNode{};
        n.Status = static_cast<std::uint16_t>(rc);
        return n;
    }
    n.Name.Assign(std::string_view(n.FullName).substr(0, 79));
    if (Zip64Fields) {
        TakeZip64Fields(n.Extra, n.Header);
        n.Header.LocalHeaderOffset += static_cast<std::uint64_t>(Prefix);
    }
    return n;
}

void FreeEntryList(EntryList& list) { list = EntryList{}; }

void BuildEntryList(EntryList& list) {
    FreeEntryList(list);
    FindEndRecord();
    if (ArchiveStatus != 0) return;
    std::uint8_t buf[CentralHeaderSize];
    int rc = ReadExact(buf, EndRecordSize);
    EndRecord end;
    if (rc == 0) {
        end.DiskNumber = Le16(buf + 0);
        end.CentralDisk = Le16(buf + 2);
        end.EntriesOnDisk = Le16(buf + 4);
        end.TotalEntries = Le16(buf + 6);
        end.CentralSize = Le32(buf + 8);
        end.CentralOffset = Le32(buf + 12);
        end.CommentLength = Le16(buf + 16);
        rc = Skip(end.CommentLength);
        if (rc == 0) rc = DosSeek(Archive, end.CentralOffset);
    }
    std::int64_t centralOffset = rc == 0 ? std::int64_t{end.CentralOffset} : 0;
    std::uint64_t entries = end.TotalEntries, centralSize = end.CentralSize;
    std::int64_t prefix = 0;  // (zkzip) bytes before the archive proper, as a stub prepended to it
    if (rc == 0 && Extras) rc = FindZip64Directory(centralOffset, entries, centralSize);
    if (rc == 0 && Extras) prefix = PrefixLength(centralOffset, end.CentralSize);
    centralOffset += prefix;
    list.Zip64Fields = Extras != nullptr;
    list.Prefix = prefix;
    list.DirectoryAt = centralOffset;
    ++ListGeneration;
    // Room for the entries the end record counts, never more than the directory can hold, and
    // at first no more than a million: a Zip64 end record can claim any size, the walk below
    // finds what is there. The entries' spans are only kept until they have been compared.
    std::vector<Span> spans;
    try {
        constexpr std::uint64_t MostReserved = 1u << 20;
        const std::uint64_t most =
            std::min<std::uint64_t>({entries, centralSize / (4 + CentralHeaderSize) + 1, MostReserved});
        list.Starts.reserve(static_cast<std::size_t>(most));
        spans.reserve(static_cast<std::size_t>(most));
    } catch (const std::bad_alloc&) {}
    auto& dir = Directory;
    dir.Pos = centralOffset;
    dir.At = dir.Len = 0;
    const bool walked = rc == 0;
    std::string extra;
    while (rc == 0) {
        const std::int64_t recordAt = dir.Pos;
        std::uint8_t sig[4];
        if ((rc = dir.Read(sig, 4)) != 0) break;
        if (std::memcmp(sig, EndSignature, 4) == 0) break;
        // With zkzip's extras, the larger end record of a Zip64 archive ends the walk too; its
        // entries then say which version they need.
        if (Extras && std::memcmp(sig, Zip64EndSignature, 4) == 0) break;
        if (std::memcmp(sig, CentralSignature, 4) != 0) {
            rc = StatusBadSignature;
            break;
        }
        if ((rc = dir.Read(buf, CentralHeaderSize)) != 0) break;
        CentralHeader h;
        ParseCentral(buf, h);
        // The name is passed over; the extra field is read for the Zip64 values of the span.
        dir.Skip(h.NameLength);
        if (Extras) {
            extra.resize(h.ExtraLength);
            if ((rc = dir.Read(extra.data(), extra.size())) != 0) break;
            TakeZip64Fields(extra, h);
            h.LocalHeaderOffset += static_cast<std::uint64_t>(prefix);
        } else {
            dir.Skip(h.ExtraLength);
        }
        dir.Skip(h.CommentLength);
        if (recordAt - centralOffset > static_cast<std::int64_t>(UINT32_MAX)) {
            rc = StatusNoMemory;
            break;
        }
        try {
            list.Starts.push_back(static_cast<std::uint32_t>(recordAt - centralOffset));
            spans.push_back(SpanOf(h));
        } catch (const std::bad_alloc&) {
            rc = StatusNoMemory;
            break;
        }
        ++list.Count;
    }
    if (walked) {
        int moved = DosSeek(Archive, dir.Pos);
        if (rc == 0) rc = moved;
    }
    if (rc == 0 && SpansOverlap(spans)) rc = StatusOverlap;
    ArchiveStatus = static_cast<std::uint16_t>(rc);
    if (rc == 0 && list.Count == 0) ArchiveStatus = StatusNoEntries;
}

// ---- names ----
bool MakeOutputName(std::string_view entryName, PathString& outputName) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < entryName.size(); ++i)
        if (entryName[i] == '/' || entryName[i] == '\\' || entryName[i] == ':') start = i + 1;
    std::string_view base = entryName.substr(start);
    base = base.substr(0, std::min(base.size(), MaxOutputName));
    outputName.Assign(base);
    if (base.empty() || base == "." || base == "..") return false;
    for (unsigned char c : base)
        if (c < 0x20 || c == 0x7F || std::strchr("\"*<>?|", c)) return false;
    return true;
}

bool IsDirectoryEntry(const EntryNode& entry) {
    return !entry.Name.empty() && (entry.Name.back() == '/' || entry.Name.back() == '\\');
}

// ---- extraction ----
namespace {

// Extracts one entry. A file that replaces another takes its place only when all of it was
// decoded and its CRC-32 matched: with staged given it is left beside its place for the caller
// to put there (or to drop), else it is put there at once. A new name damaged only in its CRC is
// kept, as unzip keeps it; any other failure leaves nothing.
struct OutputPlace {
    const std::string* HostDir = nullptr;  // null: the DOS current directory, under a DOS name
    std::string_view Name;
    NewEntry* OnlyNew = nullptr;  // (in a host folder) a new file only, its name taken first
};

void ExtractOne(const EntryNode& entry, const OutputPlace& place, std::vector<DosStagedFile>* staged) {
    const CentralHeader& h = entry.Header;
    ArchiveReason = nullptr;
    ArchiveStatus = 0;
    OutputTarget out;
    out.Size = h.UncompressedSize;
    if (place.OnlyNew) {
        const int made = DosCreateHostNameIn(*place.HostDir, place.Name, out.File, HostNameLookup::ExactNew);
        *place.OnlyNew = made == 0                      ? NewEntry::Tried
                         : made == DosFileAlreadyExists ? NewEntry::Exists
                                                        : NewEntry::NotMade;
        if (made != 0) return;
    }
    // A new file made for an entry that then fails before its data goes again.
    auto refuse = [&](int status) {
        if (out.File >= 0) DosDiscard(out.File);
        ArchiveStatus = static_cast<std::uint16_t>(status);
    };
    if (std::uint16_t refusal = entry.Status != 0 ? entry.Status : Refusal(h); refusal != 0) return refuse(refusal);

    // Every read of the entry is by position: the archive's own position is left as it was.
    ArchiveInput input;
    int rc = LocateData(h, input);
    if (rc != 0) return refuse(rc);

    // Only a plain name lands in the current directory; anything else creates nothing.
    PathString checked;
    if (out.File >= 0) {
        rc = 0;  // made already
    } else if (place.HostDir) {
        rc = DosCreateHostNameIn(*place.HostDir, place.Name, out.File, HostNameLookup::Exact);
        if (rc != 0 && rc != DosWriteError && rc != DosWriteProtected) rc = StatusCannotCreate;
    } else if (!MakeOutputName(place.Name, checked) || checked.View() != place.Name) {
        rc = StatusCannotCreate;
    } else {
        const HostNameLookup lookup =
            Extras && Extras->ExactHostNames ? HostNameLookup::Exact : HostNameLookup::DosMeaning;
        rc = DosCreateHostName(place.Name, out.File, lookup);
        if (rc != 0 && rc != DosPathNotFound && rc != DosInvalidDrive && rc != DosWriteError && rc != DosDriveNotReady)
            rc = StatusCannotCreate;
    }
    if (rc != 0) {
        ArchiveStatus = static_cast<std::uint16_t>(rc);
        return;
    }

    std::uint32_t crc = 0;
    out.Gather = !ProgressHook;
    int status = DecodeInto(h, input, out, crc);
    if (status == 0) status = out.Flush();
    out.Held = 0;
    if (status == 0 && crc != h.Crc32) status = StatusBadCrc;
    const bool replacing = DosReplacesFile(out.File);
    if (status == 0 || (status == StatusBadCrc && !replacing)) {
        DosSetFileTime(out.File, std::uint32_t{h.ModDate} << 16 | h.ModTime);
        DosSetHostMode(out.File, HostModeOf(h));
        DosStagedFile file;
        int closed = DosCloseStaged(out.File, file);
        if (closed == 0 && staged)
            staged->push_back(file);
        else if (closed == 0)
            closed = DosPlaceStaged(file);
        if (closed != 0) status = closed;
    } else {
        DosDiscard(out.File);
    }
    ArchiveStatus = static_cast<std::uint16_t>(status);
}

}  // namespace

void ExtractEntry(const EntryNode& entry, const PathString& outputName) {
    ExtractOne(entry, OutputPlace{nullptr, outputName.View()}, nullptr);
}

void ExtractEntryTo(const EntryNode& entry, const std::string& hostDir, std::string_view hostName) {
    ExtractOne(entry, OutputPlace{&hostDir, hostName}, nullptr);
}

NewEntry ExtractNewEntryTo(const EntryNode& entry, const std::string& hostDir, std::string_view hostName) {
    NewEntry made = NewEntry::NotMade;
    ExtractOne(entry, OutputPlace{&hostDir, hostName, &made}, nullptr);
    return made;
}

void TestEntry(const EntryNode& entry) {
    const CentralHeader& h = entry.Header;
    ArchiveReason = nullptr;
    ArchiveStatus = entry.Status != 0 ? entry.Status : Refusal(h);
    if (ArchiveStatus != 0) return;
    ArchiveInput input;
    OutputTarget out;
    out.Size = h.UncompressedSize;
    std::uint32_t crc = 0;
    int status = LocateData(h, input);
    if (status == 0) status = DecodeInto(h, input, out, crc);
    if (status == 0 && crc != h.Crc32) status = StatusBadCrc;
    ArchiveStatus = static_cast<std::uint16_t>(status);
}

void ReadEntryData(const EntryNode& entry, std::string& data, std::uint32_t limit) {
    const CentralHeader& h = entry.Header;
    data.clear();
    ArchiveReason = nullptr;
    ArchiveStatus = entry.Status != 0 ? entry.Status : Refusal(h);
    if (ArchiveStatus != 0) return;
    if (h.UncompressedSize > limit) {
        ArchiveReason = "the entry is larger than such an entry may be";
        ArchiveStatus = StatusBadData;
        return;
    }
    ArchiveInput input;
    OutputTarget out;
    out.Size = h.UncompressedSize;
    out.Memory = &data;
    std::uint32_t crc = 0;
    int status = LocateData(h, input);
    if (status == 0) status = DecodeInto(h, input, out, crc);
    if (status == 0 && crc != h.Crc32) status = StatusBadCrc;
    if (status != 0) data.clear();
    ArchiveStatus = static_cast<std::uint16_t>(status);
}

void ExtractFiles() {
    EntryList list;
    BuildEntryList(list);
    // The files that replace others wait beside them until every entry has been extracted and
    // checked; then they all take their places at once, so a failed or stopped extraction leaves
    // every file that was there as it was. Signals that end the program wait for that moment.
    std::vector<DosStagedFile> staged;
    for (std::size_t i = 0; i < list.Count && ArchiveStatus == 0; ++i) {
        const EntryNode node = list.Entry(i);
        if (IsDirectoryEntry(node)) continue;  // directories create nothing
        PathString name;
        MakeOutputName(node.Name.View(), name);
        if (NameHook) NameHook(node.Header.Method, name);
        ExtractOne(node, OutputPlace{nullptr, name.View()}, &staged);
        if (ResultHook) {
            if (!ResultHook(node, name, ArchiveStatus)) break;
            ArchiveStatus = 0;
        }
    }
    if (ArchiveStatus == 0) {
        HoldHostTermination(true);
        for (const DosStagedFile& file : staged) {
            int rc = DosPlaceStaged(file);
            if (rc != 0 && ArchiveStatus == 0) ArchiveStatus = static_cast<std::uint16_t>(rc);
        }
        HoldHostTermination(false);
    } else {
        for (const DosStagedFile& file : staged) DosDropStaged(file);
    }
    FreeEntryList(list);
}
