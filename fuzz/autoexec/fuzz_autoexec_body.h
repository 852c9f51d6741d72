// One fuzzing step of the AUTOEXEC.BAT update, shared by the libFuzzer target and the regression
// test. Input: a flags byte (bit 0: C:\AUTOEXEC.BAT exists; bit 1: answer y rather than Y), a
// length byte and that many bytes of the destination's name (made into what the DESTINATION step
// can give: a drive, ":\", capitals and printable characters, a trailing backslash), then the
// existing file's bytes. The update runs for real on a scratch drive C:. Faults: a crash, a
// sanitizer report, the file not holding the old text and the block as the rules say, a block
// that is not seven CR LF lines, a reported failure, the destination left in the wrong form.
#pragma once

#include "fuzz/scratch_dir.h"
#include "installer/autoexec.h"
#include "installer/install.h"
#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_autoexec {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Scratch : FuzzScratchDir {
    Scratch() : FuzzScratchDir("AUTOEXEC.BAT") {}
};

inline Scratch& TheScratch() {
    static Scratch s;
    return s;
}

inline std::string ReadAll(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Seven lines, each ended by CR LF, with no other CR, LF or end-of-file mark.
inline bool SevenLines(std::string_view block) {
    int lines = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        char c = block[i];
        if (c == 26) return false;
        if (c == '\n') return false;
        if (c == '\r') {
            if (i + 1 >= block.size() || block[i + 1] != '\n') return false;
            ++lines;
            ++i;
        }
    }
    return lines == 7 && block.size() >= 2 && block.substr(block.size() - 2) == "\r\n";
}

inline void RunOnce(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    bool exists = data[0] & 1;
    bool lowerY = data[0] & 2;
    std::size_t nameLength = data[1] % 70;
    if (nameLength > size - 2) nameLength = size - 2;
    const std::uint8_t* name = data + 2;
    std::string existing(reinterpret_cast<const char*>(name + nameLength), size - 2 - nameLength);

    // The destination as AskDestination leaves it.
    std::string dest;
    dest += static_cast<char>('A' + (nameLength ? name[0] % 26 : 2));
    dest += ":\\";
    for (std::size_t i = 1; i < nameLength; ++i) {
        char c = static_cast<char>(32 + name[i] % 95);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        dest += c;
    }
    if (dest.back() != '\\') dest += '\\';

    Scratch& s = TheScratch();
    DosMapDrives("C=" + s.Dir);
    std::remove(s.HostFile.c_str());
    if (exists) {
        FILE* f = std::fopen(s.HostFile.c_str(), "wb");
        if (!f) return;
        if (!existing.empty()) std::fwrite(existing.data(), 1, existing.size(), f);
        std::fclose(f);
    }
    ConsoleReset();
    BiosFlushKeys();
    InstallStartUp("A:\\INSTALL");
    DestinationDir = dest;
    BiosPushKey(static_cast<std::uint16_t>(0x1500 | (lowerY ? 'y' : 'Y')));
    BiosPushKey(0x3920);  // "Press any key to continue..."
    BiosPushKey(0x011B);  // an error box, which must not come
    UpdateAutoexec();
    Check(!InstallAborted && !InstallFailed);
    Check(BiosKeyPressed());  // the Esc is left: no error box took it
    BiosFlushKeys();

    std::string written = ReadAll(s.HostFile);
    if (!exists) {
        std::string block = AutoexecNewFile(dest);
        Check(SevenLines(block));
        Check(written == block);
        Check(block.find("PATH C:\\;" + dest + "\r\n") == 0);
        Check(DestinationDir.Str() == dest);
        return;
    }
    std::string trimmed = dest.size() > 3 ? dest.substr(0, dest.size() - 1) : dest;
    Check(DestinationDir.Str() == trimmed);
    std::string block = AutoexecAddedLines(trimmed);
    Check(SevenLines(block));
    Check(block.find("\r\nREM Set search path to include the menu\r\nPATH %PATH%;" + trimmed + "\r\n") == 0);
    // The block ends the file; before it, the old text up to an end-of-file mark in its last 128
    // bytes, and all of it when there is none there.
    Check(written.size() >= block.size());
    Check(written.compare(written.size() - block.size(), block.size(), block) == 0);
    std::string kept = written.substr(0, written.size() - block.size());
    std::size_t tail = existing.size() > 128 ? existing.size() - 128 : 0;
    Check(existing.compare(0, kept.size(), kept) == 0);
    Check(kept.size() >= tail);
    if (kept.size() < existing.size()) Check(existing[kept.size()] == 26);
    Check(kept.find('\x1A', tail) == std::string::npos);
}

}  // namespace fuzz_autoexec
