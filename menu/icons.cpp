/*
 * Reads and writes the records of the icon file through a small cache, a doubly linked list with
 * the most recently fetched icon in front. The front entry is the working icon: FetchIcon brings
 * an icon there, and drawing, export and import use it. OpenIconFile builds the cache before it
 * opens or creates the file, and CloseIconFile frees both. The handle, IconFileOpen and IconCount
 * change together when the file is opened, so WriteIcon reopens it to count an added icon.
 */
#include "menu/icons.h"

#include "menu/default_icons.h"
#include "menu/heap.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

#include <cstring>
#include <new>

PathString IconFileName;
std::uint8_t IconFileOpen = 0;
// Also the number the next appended icon gets.
std::int32_t IconCount = 0;
IconCacheEntry* IconCacheFront = nullptr;
std::uint8_t IconCacheEntries = 0;

namespace {

DosHandle IconHandle = -1;

void OpenIconHandle() {
    IconFileOpen = 0;
    IconCount = 0;
    if (DosOpen(IconFileName.View(), DosOpenMode::ReadWrite, IconHandle) != DosOk) {
        IconHandle = -1;
        return;
    }
    std::int64_t size = 0;
    if (DosFileSize(IconHandle, size) != DosOk) size = 0;
    IconFileOpen = 1;
    // Only whole records count: a partial record at the end is not an icon.
    IconCount = static_cast<std::int32_t>(size / static_cast<std::int64_t>(IconRecordSize));
}

void CloseIconHandle() {
    if (IconHandle >= 0) DosClose(IconHandle);
    IconHandle = -1;
    IconFileOpen = 0;
}

// The entry fetched longest ago, which FetchIcon reuses; null when the cache is empty.
IconCacheEntry* LastEntry() {
    IconCacheEntry* e = IconCacheFront;
    while (e && e->Next) e = e->Next;
    return e;
}

void MoveToFront(IconCacheEntry* e) {
    if (!e || e == IconCacheFront) return;
    // The neighbours are joined before e's own links are overwritten.
    if (e->Prev) e->Prev->Next = e->Next;
    if (e->Next) e->Next->Prev = e->Prev;
    e->Prev = nullptr;
    e->Next = IconCacheFront;
    if (IconCacheFront) IconCacheFront->Prev = e;
    IconCacheFront = e;
}

}  // namespace

// The first four bytes hold width and height less 1, low byte first: 29, 0 means 30 pixels. Larger
// sizes than 32 are refused because PutImage goes by this header and would read past the image.
bool IconImageSound(const std::uint8_t* image) {
    const unsigned widthLess1 = image[0] | (image[1] << 8), heightLess1 = image[2] | (image[3] << 8);
    return widthLess1 < 32 && heightLess1 < 32;
}

bool IconRecordSound(const IconRecord& record) { return IconImageSound(record.Picture) && IconImageSound(record.Mask); }

void MakeBlankIcon(IconCacheEntry& entry) {
    static constexpr std::uint8_t Row[4] = {0xFF, 0xFF, 0xFF, 0xFC};
    for (std::uint8_t* image : {entry.Record.Picture, entry.Record.Mask}) {
        image[0] = 29;
        image[1] = 0;
        image[2] = 29;
        image[3] = 0;
        for (std::size_t i = 4; i < IconImageSize; ++i) image[i] = Row[(i - 4) % 4];
    }
}

bool OpenIconFile(std::string_view fileName, std::uint8_t requested, bool colour) {
    CloseIconFile();
    IconFileName = fileName;
    // A request that does not fit takes a quarter of what does, leaving room for the menu items:
    // 100 requested with room for 40 gives 10 entries.
    std::size_t fits = MaxAvail() / sizeof(IconCacheEntry);
    std::size_t count = requested > fits ? fits / 4 : requested;
    // The front entry is what is drawn and written: the cache always has one.
    if (count < 1) count = 1;
    for (std::size_t i = 0; i < count; ++i) {
        auto* e = new (std::nothrow) IconCacheEntry();
        if (!e) break;
        HeapTake(sizeof(IconCacheEntry));
        MakeBlankIcon(*e);
        e->Next = IconCacheFront;
        if (IconCacheFront) IconCacheFront->Prev = e;
        IconCacheFront = e;
        ++IconCacheEntries;
    }
    if (!IconCacheFront) return false;
    OpenIconHandle();
    if (!IconFileOpen) {
        DosHandle h = -1;
        if (DosCreate(IconFileName.View(), h) != DosOk) return false;
        DosClose(h);
        // Reopened through OpenIconHandle, which sets the shared state. WriteIcon then stores the
        // default icon as record 0, and IconCount becomes 1.
        OpenIconHandle();
        if (!IconFileOpen) return false;
        std::memcpy(&IconCacheFront->Record, colour ? DefaultColorIcon : DefaultMonoIcon, IconRecordSize);
        IconCacheFront->Number = 0;
        WriteIcon(*IconCacheFront);
    }
    return IconFileOpen != 0;
}

// Leaves icon k in front. A number past the end gives a blank icon numbered IconCount, so writing
// it appends: with 12 icons, k = 50 yields number 12. A negative k that is not cached leaves the
// front as it was. The last entry is overwritten without being saved, so write a changed icon
// before fetching others.
void FetchIcon(std::int16_t k) {
    IconCacheEntry* found = nullptr;
    for (IconCacheEntry* e = IconCacheFront; e; e = e->Next)
        if (e->Number == k) {
            found = e;
            break;
        }
    if (!found && IconFileOpen) {
        if (k < IconCount) {
            if (k >= 0 && DosSeek(IconHandle, std::int64_t(k) * IconRecordSize) == DosOk) {
                found = LastEntry();
                found->Number = k;
                std::size_t got = 0;
                DosRead(IconHandle, &found->Record, IconRecordSize, got);
                if (!IconRecordSound(found->Record)) MakeBlankIcon(*found);
            }
        } else {
            found = LastEntry();
            found->Number = static_cast<std::int16_t>(IconCount);
            MakeBlankIcon(*found);
        }
    }
    MoveToFront(found);
}

void DrawIcon(std::int16_t k, int x, int y, bool orMask) {
    FetchIcon(k);
    if (!IconCacheFront) return;
    if (orMask) PutImage(x, y, IconCacheFront->Record.Mask, OrPut);
    PutImage(x, y, IconCacheFront->Record.Picture, AndPut);
}

// The old size is taken before writing, to tell an append from a replacement: with 12 icons it is
// 12384, exactly where number 12 goes. After a failed write the file stays closed and later calls
// do nothing.
void WriteIcon(IconCacheEntry& entry) {
    if (!IconFileOpen || entry.Number < 0) return;
    std::int64_t oldSize = 0;
    DosFileSize(IconHandle, oldSize);
    std::int64_t at = std::int64_t(entry.Number) * IconRecordSize;
    if (DosSeek(IconHandle, at) != DosOk) return;
    int rc = DosWrite(IconHandle, &entry.Record, IconRecordSize);
    if (rc != DosOk) {
        // Never leave half a record: a failed append is cut back to the old end.
        if (at >= oldSize && DosSeek(IconHandle, oldSize) == DosOk) DosTruncate(IconHandle);
        CloseIconHandle();
        return;
    }
    CloseIconHandle();
    OpenIconHandle();
}

int ExportIcon(std::string_view fileName, int& error) {
    error = DosFileNotOpen;
    if (IconCacheFront) error = DosReplaceFile(PathString(fileName).View(), &IconCacheFront->Record, IconRecordSize);
    return error;
}

// Reads into a local record, and the first error is the one reported. The front entry keeps its
// Number, so a following WriteIcon stores the imported picture under the icon being edited.
int ImportIcon(std::string_view fileName, int& error) {
    DosHandle h = -1;
    error = DosOpen(PathString(fileName).View(), DosOpenMode::Read, h);
    if (error != DosOk) return error;
    IconRecord record;
    std::size_t got = 0;
    error = DosRead(h, &record, IconRecordSize, got);
    if (error == DosOk && got != IconRecordSize) error = DosReadError;
    if (error == DosOk && !IconRecordSound(record)) error = DosInvalidFormat;
    int closeRc = DosClose(h);
    if (error == DosOk) error = closeRc;
    // A short or unreadable file leaves the icon being edited as it was.
    if (error == DosOk && IconCacheFront) IconCacheFront->Record = record;
    return error;
}

void CloseIconFile() {
    while (IconCacheFront) {
        IconCacheEntry* next = IconCacheFront->Next;
        delete IconCacheFront;
        HeapGive(sizeof(IconCacheEntry));
        IconCacheFront = next;
    }
    IconCacheEntries = 0;
    CloseIconHandle();
}
