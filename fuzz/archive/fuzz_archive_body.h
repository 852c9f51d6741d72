// One fuzzing step over arbitrary bytes, shared by the libFuzzer target and the deterministic
// smoke test: the bytes are tested as a whole archive through the reader (DOS layer, scratch
// drive), and fed raw to a decoder chosen by their first bytes. Any crash, hang, sanitizer report
// or broken name rule is a fault.
#pragma once

#include "archive/archive_check.h"
#include "archive/decode.h"
#include "archive/zip_extras.h"
#include "archive/zip_reader.h"
#include "fuzz/scratch_dir.h"
#include "platform/dos/dos.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_archive {

// A scratch drive C: on tmpfs where possible, removed when the process ends.
struct Scratch : FuzzScratchDir {
    Scratch() : FuzzScratchDir("F.ZIP") {
        DosMapDrives("C=" + Dir);
        DosChDir("C:\\");
    }
    // Maps C: again when something else has mapped the drives since.
    void Use() {
        if (DosDriveRoot('C') != Dir) {
            DosMapDrives("C=" + Dir);
            DosChDir("C:\\");
        }
    }
};

inline Scratch& TheScratch() {
    static Scratch s;
    return s;
}

// The output name rule must never let a name leave the current directory.
inline void CheckName(void*, const EntryNode& entry, std::uint16_t) {
    PathString out;
    if (MakeOutputName(entry.Name.View(), out)) {
        std::string_view v = out.View();
        if (v.empty() || v == "." || v == ".." || v.find('/') != v.npos || v.find('\\') != v.npos ||
            v.find(':') != v.npos || v.size() > 64)
            __builtin_trap();
    }
}

inline void RunOnce(const std::uint8_t* data, std::size_t size) {
    Scratch& s = TheScratch();
    s.Use();
    if (FILE* f = std::fopen(s.HostFile.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        TestArchive("C:\\F.ZIP", CheckName, nullptr);
        // Again as zkzip reads it: whole names, extra fields, Zip64 records.
        static ZipExtras zkzip = [] {
            ZipExtras x;
            x.MaxVersionNeeded = 45;
            x.ExactHostNames = true;
            return x;
        }();
        SetZipExtras(&zkzip);
        TestArchive("C:\\F.ZIP", CheckName, nullptr);
        SetZipExtras(nullptr);
    }
    if (size >= 6) {
        int method = data[0] % 7;
        std::uint16_t flags = data[1];
        std::uint32_t usize = (data[2] | data[3] << 8 | data[4] << 16 | std::uint32_t{data[5]} << 24) % (1u << 20);
        std::uint32_t crc = 0;
        DecodeMemory(method, flags, data + 6, size - 6, usize, nullptr, crc);
    }
}

}  // namespace fuzz_archive
