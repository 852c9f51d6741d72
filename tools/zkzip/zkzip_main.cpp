// zkzip: the archive engine on the command line.
//   zkzip l ARCHIVE            list the entries (name, method, sizes, CRC-32)
//   zkzip t ARCHIVE            test every entry (decode and CRC-32), writing nothing
//   zkzip x ARCHIVE [-d DIR]   extract every entry into DIR (default: the current directory)
// The exit status is 0 only when everything went well; failures are reported on standard error
// with the engine's status texts.
#include "archive/archive_check.h"
#include "archive/status.h"
#include "archive/zip_reader.h"
#include "platform/dos/dos.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: zkzip l ARCHIVE\n"
                 "       zkzip t ARCHIVE\n"
                 "       zkzip x ARCHIVE [-d DIR]\n");
    return 2;
}

std::string MethodName(const CentralHeader& h) {
    switch (h.Method) {
        case 0: return "Stored";
        case 1: return "Shrunk";
        case 2: case 3: case 4: case 5: return "Reduced" + std::to_string(h.Method - 1);
        case 6: return std::string("Imploded") + ((h.Flags & 2) ? "8K" : "4K") + ((h.Flags & 4) ? "3" : "2");
        default: return "Method" + std::to_string(h.Method);
    }
}

// Maps the drives so that the archive and the output directory are reachable as DOS paths:
// C: is the output directory (the current directory of the DOS layer), D: the archive's folder.
bool MapDrives(const std::string& archive, const std::string& outDir, PathString& dosArchive) {
    std::error_code ec;
    fs::path arc = fs::weakly_canonical(fs::absolute(archive, ec), ec);
    fs::path out = fs::weakly_canonical(fs::absolute(outDir, ec), ec);
    if (!fs::is_regular_file(arc, ec)) {
        std::fprintf(stderr, "zkzip: %s: %s\n", archive.c_str(), StatusText(DosFileNotFound).c_str());
        return false;
    }
    if (!fs::is_directory(out, ec)) {
        std::fprintf(stderr, "zkzip: %s: %s\n", outDir.c_str(), StatusText(DosPathNotFound).c_str());
        return false;
    }
    DosMapDrives("C=" + out.string() + ";D=" + arc.parent_path().string());
    if (DosChDir("C:\\") != 0 || !HostToDosPath(arc.string(), dosArchive)) {
        std::fprintf(stderr, "zkzip: %s: cannot be reached through the DOS layer\n", archive.c_str());
        return false;
    }
    return true;
}

int Fail(const char* what, std::uint16_t status) {
    std::fprintf(stderr, "zkzip: %s: %s\n", what, StatusText(status).c_str());
    return 1;
}

int RunList(const std::string& archive) {
    PathString dos;
    if (!MapDrives(archive, ".", dos)) return 1;
    OpenArchive(dos.View());
    if (ArchiveStatus != 0) return Fail(archive.c_str(), ArchiveStatus);
    EntryList list;
    BuildEntryList(list);
    std::uint16_t status = ArchiveStatus;
    std::uint64_t packed = 0, unpacked = 0;
    std::printf("%-12s %10s %10s  %-8s  %s\n", "Method", "Packed", "Size", "CRC-32", "Name");
    for (EntryNode* n = list.Head; n; n = n->Next) {
        const CentralHeader& h = n->Header;
        std::printf("%-12s %10" PRIu32 " %10" PRIu32 "  %08" PRIx32 "  %s\n", MethodName(h).c_str(),
                    h.CompressedSize, h.UncompressedSize, h.Crc32, n->Name.Str().c_str());
        packed += h.CompressedSize;
        unpacked += h.UncompressedSize;
    }
    std::printf("%-12s %10" PRIu64 " %10" PRIu64 "  %-8s  %" PRIu32 " entries\n", "", packed, unpacked, "",
                list.Count);
    FreeEntryList(list);
    CloseArchive();
    return status == 0 ? 0 : Fail(archive.c_str(), status);
}

void ReportTested(void*, const EntryNode& entry, std::uint16_t status) {
    if (status == 0)
        std::printf("OK      %s\n", entry.Name.Str().c_str());
    else
        std::fprintf(stderr, "zkzip: %s: %s\n", entry.Name.Str().c_str(), StatusText(status).c_str());
}

int RunTest(const std::string& archive) {
    PathString dos;
    if (!MapDrives(archive, ".", dos)) return 1;
    std::uint16_t status = TestArchive(dos.View(), ReportTested, nullptr);
    if (status == 0) return 0;
    // Entry failures are already reported one by one; archive failures are reported here.
    std::fprintf(stderr, "zkzip: %s: %s\n", archive.c_str(), StatusText(status).c_str());
    return 1;
}

bool ExtractFailed = false;

void ReportName(int, const PathString& name) { std::printf("%s\n", name.Str().c_str()); }

bool ReportExtracted(const EntryNode& entry, const PathString&, std::uint16_t status) {
    if (status != 0) {
        ExtractFailed = true;
        std::fprintf(stderr, "zkzip: %s: %s\n", entry.Name.Str().c_str(), StatusText(status).c_str());
    }
    return true;  // go on with the other entries
}

int RunExtract(const std::string& archive, const std::string& outDir) {
    PathString dos;
    if (!MapDrives(archive, outDir, dos)) return 1;
    OpenArchive(dos.View());
    if (ArchiveStatus != 0) return Fail(archive.c_str(), ArchiveStatus);
    SetNameHook(ReportName);
    SetResultHook(ReportExtracted);
    ExtractFiles();
    std::uint16_t status = ArchiveStatus;
    CloseArchive();
    ClearArchiveHooks();
    if (status != 0) return Fail(archive.c_str(), status);
    return ExtractFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string archive = argv[2];
    if (command == "l" && argc == 3) return RunList(archive);
    if (command == "t" && argc == 3) return RunTest(archive);
    if (command == "x") {
        std::string outDir = ".";
        if (argc == 5 && std::strcmp(argv[3], "-d") == 0)
            outDir = argv[4];
        else if (argc != 3)
            return Usage();
        return RunExtract(archive, outDir);
    }
    return Usage();
}
