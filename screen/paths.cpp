// Paths, drives and small services of the menu program.
#include "screen/paths.h"

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/mouse/mouse.h"

PathString ProgramDirectory;

PString<255> UpperCase(std::string_view text) {
    PString<255> out(text);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = UpperAscii(out[i]);
    return out;
}

void TrimSpaces(std::string& text) { text = std::string(TrimmedView(text, " ")); }

bool ContainsBrackets(std::string_view text) { return text.find_first_of("[]") != std::string_view::npos; }

PString<12> EncodePassword(std::string_view text, bool encode) {
    PString<12> out = encode ? PString<12>(UpperCase(text.substr(0, 12))) : PString<12>(text);
    for (std::size_t k = 0; k < out.size(); ++k) {
        unsigned i = static_cast<unsigned>(k + 1);
        unsigned c = static_cast<unsigned char>(out[k]);
        if (encode) {
            out[k] = static_cast<char>((2 * c + i) & 0xFF);
        } else {
            // The difference is taken mod 256, the same modulus the encoding wrapped in, so that
            // a character whose code wrapped (2c + i above 255, like "~" at position 4) comes
            // back too; for every code below 128 this is the exact inverse.
            unsigned diff = (c - i) & 0xFF;
            out[k] = static_cast<char>(diff / 2);
        }
    }
    return out;
}

PathString JoinPath(std::string_view directory, std::string_view name) {
    PathString dir(directory), file(name);
    if (dir.empty()) return file;
    std::string joined = dir.Str();
    if (joined.back() != '\\') joined += '\\';
    joined += file.View();
    return PathString(joined);
}

namespace {

// The standard DOS split: directory up to and including the last backslash or colon (at most 67
// characters), name up to the first dot after it (at most 8), extension from that dot (at most 4).
void SplitParts(std::string_view path, PString<67>& dir, PString<8>& name, PString<4>& ext) {
    std::size_t cut = path.find_last_of("\\:");
    std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    dir = path.substr(0, start);
    std::string_view rest = path.substr(start);
    std::size_t dot = rest.find('.');
    name = rest.substr(0, dot);
    if (dot == std::string_view::npos)
        ext.clear();
    else
        ext = rest.substr(dot);
}

// Changes back to a directory remembered with DosGetCurDir, which also selects its drive.
void RestoreDirectory(const PathString& remembered) {
    if (remembered.empty()) return;
    if (DosChDir(remembered.View()) != 0) DosSetDrive(remembered[0]);
}

}  // namespace

void SplitPath(std::string_view path, PathString& directory, PathString& name) {
    PathString p(path);
    PathString remembered;
    if (DosGetCurDir(0, remembered) != 0) remembered.clear();
    if (!p.empty() && DosChDir(p.View()) == 0 && p.back() != '\\') p += '\\';
    RestoreDirectory(remembered);

    PString<67> dir;
    PString<8> file;
    PString<4> ext;
    SplitParts(p.View(), dir, file, ext);
    if (dir.size() > 3 && dir.back() == '\\') dir.Truncate(dir.size() - 1);
    directory = dir;
    name = file;
    name += ext.View();
}

PathString ForceExtension(std::string_view path, std::string_view extension) {
    PathString upper(UpperCase(PathString(path).View()));
    PString<67> dir;
    PString<8> file;
    PString<4> ext;
    SplitParts(upper.View(), dir, file, ext);
    PathString directory = dir.empty() ? ProgramDirectory : PathString(dir);
    return JoinPath(directory.View(), file + extension);
}

bool FileExists(std::string_view name) {
    if (name.empty()) return false;
    DosHandle h = -1;
    if (DosOpen(PathString(name).View(), DosOpenMode::Read, h) != DosOk) return false;
    DosClose(h);
    return true;
}

PathString GetMenuDirectory() {
    PathString zk(DosGetEnv("ZK"));
    return zk.empty() ? ProgramDirectory : FullPathFromProgramDirectory(zk.View());
}

PathString FullPathFromProgramDirectory(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '~') return PathString(name);
    const bool drive = name.size() >= 2 && name[1] == ':';
    if (drive && name.size() >= 3 && name[2] == '\\') return PathString(name);
    if (drive) {
        PathString current;
        if (DosGetCurDir(name[0], current) != DosOk) return PathString(name);
        return name.size() == 2 ? current : JoinPath(current.View(), name.substr(2));
    }
    if (name[0] == '\\') {
        if (ProgramDirectory.size() < 2 || ProgramDirectory[1] != ':') return PathString(name);
        return PathString(std::string(ProgramDirectory.View().substr(0, 2)) + std::string(name));
    }
    return JoinPath(ProgramDirectory.View(), name);
}

void ListDrives(PString<26>& drives) {
    PathString remembered;
    if (DosGetCurDir(0, remembered) != 0) remembered.clear();
    drives.clear();
    std::uint16_t equipment = BiosEquipmentWord();
    int floppies = (equipment & 1) ? ((equipment >> 6) & 3) + 1 : 0;
    if (floppies >= 2)
        drives = "AB";
    else if (floppies == 1)
        drives = "A";
    // Selecting a drive reads no medium: a drive whose directory is gone still counts.
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (DosSetDrive(letter) == DosOk) drives += letter;
    RestoreDirectory(remembered);
}

void FlushKeyboard() {
    while (BiosKeyPressed()) BiosReadKey();
}

namespace {

// The keyboard as DOS hands it over, one byte at a time: an extended key gives 0, then its scan
// code. (The grey keys of an enhanced keyboard, E0h with a scan code, count as extended too.)
struct KeyBytes {
    bool HasPending = false;
    std::uint8_t Pending = 0;
    std::uint8_t Next() {
        if (HasPending) {
            HasPending = false;
            return Pending;
        }
        std::uint16_t key = BiosReadKey();
        std::uint8_t ch = key & 0xFF, scan = key >> 8;
        if (ch == 0 || (ch == 0xE0 && scan != 0)) {
            HasPending = true;
            Pending = scan;
            return 0;
        }
        return ch;
    }
};

}  // namespace

namespace {
bool LastWasCharacter = false;
}  // namespace

bool LastKeyCodeIsCharacter() { return LastWasCharacter; }

std::uint8_t ReadKeyCode() {
    KeyBytes bytes;
    LastWasCharacter = false;
    for (;;) {
        std::uint8_t first = bytes.Next();
        if (first != 0) {
            LastWasCharacter = true;
            return first;
        }
        std::uint8_t second = bytes.Next();
        while (second == 0) second = bytes.Next();  // a 0 again is a new first byte
        if (second <= 127) return static_cast<std::uint8_t>(second + 128);
        // Above 127 (Ctrl+PgUp gives 132): ignored; the scan code is used up, read afresh.
    }
}

void SetMouseSpeed(std::uint8_t setting) {
    static const int ratios[3][2] = {{16, 32}, {8, 16}, {4, 8}};
    if (setting > 2) return;
    MouseDriverSetRatio(ratios[setting][0], ratios[setting][1]);
}
