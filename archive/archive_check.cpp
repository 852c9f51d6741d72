/*
 * Walks the entry list with results passed through the shared ArchiveStatus, which is copied after
 * each step and keeps the first failure while later entries still run.
 */
#include "archive/archive_check.h"

std::uint16_t TestArchive(std::string_view path, EntryCheckProc check, void* context) {
    OpenArchive(path);
    if (ArchiveStatus != 0) return ArchiveStatus;
    EntryList list;
    BuildEntryList(list);
    std::uint16_t result = ArchiveStatus;
    if (result == 0) {
        for (const EntryNode& node : list) {
            std::uint16_t status = 0;
            if (!IsDirectoryEntry(node)) {
                TestEntry(node);
                status = ArchiveStatus;
            }
            if (check) check(context, node, status);
            if (result == 0) result = status;
        }
    }
    FreeEntryList(list);
    CloseArchive();
    // Stored last, so nothing the two cleanup calls leave there can replace the result.
    ArchiveStatus = result;
    return result;
}
