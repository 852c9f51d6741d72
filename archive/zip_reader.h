// The ZIP archive reader of the installer: opens one archive, finds the end of its central
// directory, walks the central directory and extracts every entry into the DOS current directory
// under the entry's base name, checking each file's CRC-32.
//
// Every operation sets ArchiveStatus (0 = success, else a code of archive/status.h); callers test
// it after each call. File access goes through the DOS layer.
//
// The open archive, its buffers and ArchiveStatus are the calling thread's own: another thread
// that opens the same archive (OpenArchiveAtHost) may extract or test entries of a list built on
// the first one, at the same time. The hooks and SetZipExtras are the process's: set them before
// the threads start.
#pragma once

#include "archive/status.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern thread_local std::uint16_t ArchiveStatus;
// Why the last entry extracted or tested could not be decoded (a fixed text), when its status
// is 29962 or 100 from inside its data; null otherwise.
extern thread_local const char* ArchiveReason;

// The 42 bytes after a central directory file header signature (little-endian on disk).
struct CentralHeader {
    std::uint16_t VersionMadeBy = 0;
    std::uint16_t VersionNeeded = 0;
    std::uint16_t Flags = 0;
    std::uint16_t Method = 0;
    std::uint16_t ModTime = 0;
    std::uint16_t ModDate = 0;
    std::uint32_t Crc32 = 0;
    std::uint64_t CompressedSize = 0;  // 32 bits in the header; a Zip64 field may give more
    std::uint64_t UncompressedSize = 0;
    std::uint16_t NameLength = 0;
    std::uint16_t ExtraLength = 0;
    std::uint16_t CommentLength = 0;
    std::uint16_t DiskStart = 0;
    std::uint16_t InternalAttr = 0;
    std::uint32_t ExternalAttr = 0;
    std::uint64_t LocalHeaderOffset = 0;  // likewise
};
constexpr std::size_t CentralHeaderSize = 42;

// The 18 bytes after the end-of-central-directory signature.
struct EndRecord {
    std::uint16_t DiskNumber = 0;
    std::uint16_t CentralDisk = 0;
    std::uint16_t EntriesOnDisk = 0;
    std::uint16_t TotalEntries = 0;
    std::uint32_t CentralSize = 0;
    std::uint32_t CentralOffset = 0;
    std::uint16_t CommentLength = 0;
};
constexpr std::size_t EndRecordSize = 18;

// One entry of the central directory, read from the archive when the list is asked for it: the
// header (with zkzip's extras, its Zip64 sizes and offset taken), the first 79 bytes of the name,
// and the whole name and the central extra field as stored. Status is not 0 when the record
// could not be read again (the archive changed since the list was made): nothing is done with
// such an entry.
struct EntryNode {
    CentralHeader Header;
    PathString Name;
    std::string FullName, Extra;
    std::uint16_t Status = 0;
};

// The entries of an archive, in central-directory order: where each entry's record starts in
// the central directory, four bytes an entry. The records themselves stay in the archive and are
// read again, a piece at a time, as the entries are asked for, through the calling thread's
// open archive (the one the list was made on, or the same archive opened again by another
// thread); the list is never changed after it is made, so several threads may read it at once.
struct EntryList {
    std::vector<std::uint32_t> Starts;  // each record's offset from the directory's start
    std::int64_t DirectoryAt = 0;       // the archive position of the central directory
    std::uint32_t Count = 0;
    bool Zip64Fields = false;  // (zkzip) Zip64 fields are taken and the prefix is added
    std::int64_t Prefix = 0;   // (zkzip) bytes before the archive proper

    EntryNode Entry(std::size_t index) const;
    std::size_t size() const { return Count; }

    struct Iterator {
        const EntryList* List;
        std::size_t Index;
        EntryNode operator*() const { return List->Entry(Index); }
        Iterator& operator++() {
            ++Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return Index != other.Index; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Count}; }
};

// ---- hooks (all empty at program start) ----
// Called just before an entry is extracted.
using NameHookProc = void (*)(int method, const PathString& outputName);
// Called after each entry; false stops the extraction with the status kept.
using ResultHookProc = bool (*)(const EntryNode& entry, const PathString& outputName, std::uint16_t status);
// Called after each output block: bytes written so far of this entry, its uncompressed size
// (the installer's entries are never of more than 32 bits: it reads no Zip64 fields; larger
// counts are given as FFFFFFFFh). False ends the entry with status 2926.
using ProgressHookProc = bool (*)(std::uint32_t done, std::uint32_t size);

void SetNameHook(NameHookProc hook);
void SetResultHook(ResultHookProc hook);
void SetProgressHook(ProgressHookProc hook);
void ClearArchiveHooks();

// ---- operations ----
void OpenArchive(std::string_view path);              // DOS path; on failure the archive is closed
void OpenArchiveAtHost(const std::string& hostPath);  // the same by a host path (zkzip)
void FindEndRecord();                                 // searches once per opening, afterwards only seeks
void BuildEntryList(EntryList& list);
void FreeEntryList(EntryList& list);
void ExtractFiles();  // every entry, in central-directory order
void ExtractEntry(const EntryNode& entry, const PathString& outputName);
// zkzip's extraction: as ExtractEntry, into a file of exactly that host name (one component) in
// a host folder given by its path.
void ExtractEntryTo(const EntryNode& entry, const std::string& hostDir, std::string_view hostName);
// As ExtractEntryTo, only into a new file: the name is taken before anything else is done, and
// when something stands there already (Exists) or it cannot be made (NotMade) nothing is done
// and ArchiveStatus is 0; otherwise (Tried) the entry went as ExtractEntryTo takes a new name
// (ArchiveStatus says how; a refused entry leaves no file).
enum class NewEntry { Tried, Exists, NotMade };
NewEntry ExtractNewEntryTo(const EntryNode& entry, const std::string& hostDir, std::string_view hostName);
// Decodes a small entry (at most limit bytes, such as a symbolic link's target) into data,
// checking its CRC-32; data is empty unless the status is 0.
void ReadEntryData(const EntryNode& entry, std::string& data, std::uint32_t limit);
// Decodes an entry and checks its CRC-32 without writing anything.
void TestEntry(const EntryNode& entry);
void CloseArchive();
bool ArchiveIsOpen();

// The output name of an entry name: "/" taken as "\", the part after the last "\" or ":", at
// most 64 characters. Returns false when that name cannot be a file name (empty, "." or "..",
// or holding a character no file name may hold).
bool MakeOutputName(std::string_view entryName, PathString& outputName);
// True for an entry that names a directory (its name ends in "/" or "\").
bool IsDirectoryEntry(const EntryNode& entry);
