// zkzip: the archive engine on the command line.
//   zkzip l ARCHIVE            list the entries (name, method, sizes, CRC-32)
//   zkzip t ARCHIVE            test every entry (decode and CRC-32), writing nothing
//   zkzip x ARCHIVE [-d DIR]   extract every entry into DIR (default: the current directory)
//   zkzip a [-m METHOD] ARCHIVE [-m METHOD] FILE...   (a -m among the files applies to those after it)
//                              write a new archive of the files (folders: their files, in name
//                              order); METHOD 0 stored, 1 shrunk, 2-5 reduced (factor 1-4),
//                              6 imploded (6:4k, 6:8k, 6:4k:2, 6:8k:3 ...); default: per file the
//                              smallest of shrinking and imploding, stored when neither helps
// The exit status is 0 only when everything went well; failures are reported on standard error
// with the engine's status texts.
#include "archive/archive_check.h"
#include "archive/status.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: zkzip l ARCHIVE\n"
                 "       zkzip t ARCHIVE\n"
                 "       zkzip x ARCHIVE [-d DIR]\n"
                 "       zkzip a [-m METHOD] ARCHIVE [-m METHOD] FILE...\n");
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

// The name of a file in the archive: the path as given, with "/" separators, without leading
// "/" and "./" parts; a path that climbs out with ".." is refused.
bool ArchiveNameOf(const std::string& path, std::string& name) {
    std::string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (!result.empty()) result += '/';
        result += part;
    }
    name = result;
    return !name.empty();
}

bool CollectFile(const fs::path& path, std::vector<ZipInputFile>& files) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        std::fprintf(stderr, "zkzip: %s: %s\n", path.c_str(), StatusText(DosFileNotFound).c_str());
        return false;
    }
    if (fs::is_directory(st)) {
        std::vector<fs::path> children;
        for (const auto& e : fs::directory_iterator(path, ec)) children.push_back(e.path());
        std::sort(children.begin(), children.end());
        for (const fs::path& child : children)
            if (!CollectFile(child, files)) return false;
        return true;
    }
    if (!fs::is_regular_file(st)) {
        std::fprintf(stderr, "zkzip: %s: not a regular file\n", path.c_str());
        return false;
    }
    ZipInputFile file;
    if (!ArchiveNameOf(path.generic_string(), file.Name)) {
        std::fprintf(stderr, "zkzip: %s: a name with \"..\" cannot go into an archive\n", path.c_str());
        return false;
    }
    file.HostPath = path.string();
    file.Mode = static_cast<std::uint32_t>(st.permissions()) & 07777u;
    files.push_back(std::move(file));
    return true;
}

int RunAdd(int argc, char** argv) {
    // zkzip a [-m METHOD] ARCHIVE [-m METHOD] FILE... : a -m before the archive is the default
    // method; one among the files applies to the files that follow it.
    ZipWriteOptions opts;
    int at = 2;
    std::string error;
    if (at + 1 < argc && std::strcmp(argv[at], "-m") == 0) {
        if (ParseZipMethod(argv[at + 1], opts.Choice, error) != 0) {
            std::fprintf(stderr, "zkzip: %s\n", error.c_str());
            return 2;
        }
        at += 2;
    }
    if (argc - at < 2) return Usage();
    const std::string archive = argv[at++];
    std::vector<ZipInputFile> files;
    int choice = -1;
    for (; at < argc; ++at) {
        if (std::strcmp(argv[at], "-m") == 0) {
            if (at + 1 >= argc) return Usage();
            ZipMethodChoice c;
            if (ParseZipMethod(argv[++at], c, error) != 0) {
                std::fprintf(stderr, "zkzip: %s\n", error.c_str());
                return 2;
            }
            opts.FileChoices.push_back(c);
            choice = static_cast<int>(opts.FileChoices.size()) - 1;
            continue;
        }
        std::size_t before = files.size();
        if (!CollectFile(argv[at], files)) return 1;
        for (std::size_t i = before; i < files.size(); ++i) files[i].ChoiceIndex = choice;
    }
    if (files.empty()) return Usage();
    if (WriteZipArchive(archive, files, opts, error) != 0) {
        std::fprintf(stderr, "zkzip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "a") return RunAdd(argc, argv);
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
