// zkzip: the archive engine on the command line, for people used to unzip.
//   zkzip l [-P PASSWORD] ARCHIVE        list the entries (method, sizes, date and time, CRC-32, name)
//   zkzip t [-P PASSWORD] ARCHIVE        test every entry (decode and CRC-32), writing nothing
//   zkzip x [-d DIR] [-j] [-o|-n] [-P PASSWORD] ARCHIVE
//                              extract every entry under DIR (default: the current directory;
//                              created when missing), keeping the entries' folders; -j puts
//                              every file in DIR itself. Existing files are replaced only after a
//                              "yes" on a terminal, always with -o, never with -n.
//   zkzip a [-m METHOD] ARCHIVE [-m METHOD] FILE...   (a -m among the files applies to those after it)
//                              write a new archive of the files (folders: their files, in name
//                              order); METHOD 0/store, 1/shrink, 2-5/reduce1-reduce4, 6/implode
//                              (6:4k, 6:8k, 6:4k:2, implode:8k:3 ...): a file the method would
//                              not make smaller is stored, unless a "!" follows the method;
//                              default: per file the smallest of shrinking and imploding, stored
//                              when neither helps
// Besides the installer's methods 0 to 6, zkzip reads deflated entries (8) and the traditional
// PKWARE encryption (the password from -P, else asked for on the terminal). Exit status, the worst of all entries (as
// unzip's):
//   0 all went well             1 entries skipped (kept files, names leaving DIR)
//   (a: 10 for wrong usage or a missing input file, 50 when the archive cannot be written)
//   2 damaged archive or data   9 archive missing or not a ZIP file   10 wrong usage
//   11 no entries               50 a file or folder cannot be created or written (disk full)
//   81 unsupported method or encryption without -P                     82 wrong password
#include "archive/archive_check.h"
#include "archive/crc32.h"
#include "archive/extra/inflate.h"
#include "archive/status.h"
#include "archive/zip_extras.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "iconara_version.h"
#include "platform/common/cp437.h"
#include "platform/common/host_files.h"
#include "platform/common/host_terminal.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

enum Exit {
    ExitOk = 0,
    ExitSkipped = 1,
    ExitDamaged = 2,
    ExitNoArchive = 9,
    ExitUsage = 10,
    ExitNoEntries = 11,
    ExitCannotWrite = 50,
    ExitUnsupported = 81,
    ExitBadPassword = 82,
};

void PrintUsage(FILE* to) {
    std::fprintf(to,
                 "usage: zkzip l [-q] [-P PASSWORD] ARCHIVE [NAME...] [-x NAME...]\n"
                 "       zkzip t [-q] [-P PASSWORD] ARCHIVE [NAME...] [-x NAME...]\n"
                 "       zkzip x [-d DIR] [-j] [-o|-n] [-q] [-P PASSWORD] ARCHIVE [NAME...] [-x NAME...]\n"
                 "       zkzip a [-y] [-m METHOD] ARCHIVE [-m METHOD] FILE...\n"
                 "       zkzip --help | --version\n"
                 "  NAME  entries to take, with unzip's wildcards * ? [...]; -x NAME... leaves those out\n"
                 "  -d DIR  extract under DIR (created)   -j  no folders: every file in DIR\n"
                 "  -q  no line per entry (-qq: only problems)   --  ends the options\n"
                 "  -y  (a) store symbolic links as links\n"
                 "  -o  replace existing files   -n  never replace   (else: ask on a terminal)\n"
                 "  -P  password of encrypted entries (else asked for on a terminal)\n"
                 "  METHOD: auto, 0/store, 1/shrink, 2..5/reduce1..reduce4, 6/implode,\n"
                 "          6:4k, 6:8k, 6:4k:2, 6:8k:3 (or implode:4k ...); a file that would grow is\n"
                 "          stored, unless \"!\" follows the method (shrink!, 6:8k:3!)\n"
                 "exit: 0 ok, 1 entries skipped, 2 damaged, 9 no ZIP archive, 10 usage, 11 no entries,\n"
                 "      50 cannot create or write, 81 unsupported method or encryption, 82 wrong password\n");
}

int Usage() {
    PrintUsage(stderr);
    return ExitUsage;
}

std::string MethodName(const CentralHeader& h) {
    switch (h.Method) {
        case 0: return "Stored";
        case 1: return "Shrunk";
        case 2:
        case 3:
        case 4:
        case 5: return "Reduced" + std::to_string(h.Method - 1);
        case 6: return std::string("Imploded") + ((h.Flags & 2) ? "8K" : "4K") + ((h.Flags & 4) ? "3" : "2");
        case 8: return "Deflated";
        default: return "Method" + std::to_string(h.Method);
    }
}

// The message for a ZIP user, and the exit status it stands for.
std::string Message(std::uint16_t status, const CentralHeader* h, int& exit) {
    auto reason = [](const char* fallback) { return std::string(ArchiveReason ? ArchiveReason : fallback); };
    switch (status) {
        case StatusNotZip: exit = ExitNoArchive; return "not a ZIP archive (no end of central directory record)";
        case StatusBadSignature:
            exit = ExitDamaged;
            return "damaged central directory (an unknown record where an entry should be)";
        case StatusNoEntries: exit = ExitNoEntries; return "the archive holds no entries";
        case StatusOverlap:
            exit = ExitDamaged;
            return "entries overlap: their data share bytes (a ZIP bomb, not an archive); nothing extracted";
        case StatusReadPastEnd:
            exit = ExitDamaged;
            return "the archive is cut short (" + reason("it ends inside a record") + ")";
        case StatusUnknownMethod:
            exit = ExitUnsupported;
            if (h && h->Oversized) return "larger than 4 GB, which zkzip cannot extract";
            if (h && h->Method <= 6) {
                char v[32];
                std::snprintf(v, sizeof v, "%u.%u", (h->VersionNeeded & 0xFF) / 10, (h->VersionNeeded & 0xFF) % 10);
                return std::string("needs ZIP version ") + v + " to extract";
            }
            return "unsupported compression method " + std::to_string(h ? h->Method : 0);
        case StatusEncrypted: exit = ExitUnsupported; return "encrypted: give the password with -P";
        case StatusBadPassword: exit = ExitBadPassword; return "incorrect password";
        case StatusBadCrc: exit = ExitDamaged; return "bad CRC-32: the data is damaged";
        case StatusBadData: exit = ExitDamaged; return "damaged data: " + reason("it cannot be decoded");
        case StatusCannotCreate: exit = ExitCannotWrite; return "cannot create the file";
        case StatusDiskFull: exit = ExitCannotWrite; return "the disk is full";
        case StatusNoMemory: exit = ExitCannotWrite; return "out of memory";
        default: exit = ExitCannotWrite; return StatusText(status);
    }
}

int Worst = ExitOk;
void Note(int exit) { Worst = std::max(Worst, exit); }

void Report(const std::string& what, std::uint16_t status, const CentralHeader* h) {
    int exit = 0;
    std::string text = Message(status, h, exit);
    std::fprintf(stderr, "zkzip: %s: %s\n", what.c_str(), text.c_str());
    Note(exit);
}

// The archive's and the destination's host paths (the destination made when missing), their
// links resolved; false (reported) when either is not there. Both are used as host paths, so any
// name the host allows will do.
struct Places {
    std::string Archive, Out;
};

std::string Shown(std::string_view name);

bool FindPlaces(const std::string& archive, const std::string& outDir, Places& at) {
    at.Archive = HostRealPath(archive);
    HostEntryKind kind;
    if (at.Archive.empty() || !HostPathKind(at.Archive, kind) || kind != HostEntryKind::File) {
        std::fprintf(stderr, "zkzip: %s: cannot find or open the archive\n", Shown(archive).c_str());
        Note(ExitNoArchive);
        return false;
    }
    MakeHostFolders(outDir);
    at.Out = HostRealPath(outDir);
    if (at.Out.empty() || !HostPathKind(at.Out, kind) || kind != HostEntryKind::Directory) {
        std::fprintf(stderr, "zkzip: %s: cannot create the folder\n", Shown(outDir).c_str());
        Note(ExitCannotWrite);
        return false;
    }
    return true;
}

// Opens the archive and reads its entries; false (reported) when that fails.
bool OpenWithEntries(const std::string& archive, const Places& at, EntryList& list) {
    OpenArchiveAtHost(at.Archive);
    if (ArchiveStatus == 0) BuildEntryList(list);
    if (ArchiveStatus == 0) return true;
    std::uint16_t status = ArchiveStatus;
    FreeEntryList(list);
    CloseArchive();
    if (status < 10000 && status != StatusNotZip && status != StatusBadSignature && status != StatusReadPastEnd &&
        status != StatusOverlap) {
        std::fprintf(stderr, "zkzip: %s: cannot find or open the archive (%s)\n", Shown(archive).c_str(),
                     StatusText(status).c_str());
        Note(ExitNoArchive);
    } else {
        Report(Shown(archive), status, nullptr);
    }
    return false;
}

// A name as it may be shown on a terminal: control characters in caret notation (ESC as ^[,
// DEL as ^?), bytes that are no UTF-8, and UTF-8's own control characters and direction
// overrides, as \xNN; so no name can move the cursor, recolour or retitle the terminal.
std::string Shown(std::string_view name) {
    std::string out;
    auto hex = [&](unsigned char c) {
        char b[8];
        std::snprintf(b, sizeof b, "\\x%02X", c);
        out += b;
    };
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c == 0x7F ? '?' : c + 0x40);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One UTF-8 sequence, checked whole.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= name.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(name[i + k]);
            ok = (t & 0xC0) == 0x80;
            cp = cp << 6 | (t & 0x3F);
        }
        ok = ok && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) &&
             !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        const bool control = cp < 0xA0 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
                             cp == 0x2028 || cp == 0x2029;
        if (!ok || control) {
            for (std::size_t k = 0; k < (ok ? len : 1); ++k) hex(static_cast<unsigned char>(name[i + k]));
            i += ok ? len : 1;
            continue;
        }
        out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80                 ? 1
                                : c >= 0xC2 && c < 0xE0  ? 2
                                : c >= 0xE0 && c < 0xF0  ? 3
                                : c >= 0xF0 && c <= 0xF4 ? 4
                                                         : 0;
        if (len == 0 || i + len > s.size()) return false;
        char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// Code page 437 as UTF-8 (the ASCII half as it stands).
std::string Cp437AsUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const char32_t u = Cp437Unicode[c];
        if (u < 0x800) {
            out += static_cast<char>(0xC0 | u >> 6);
        } else {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        }
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// The name of an entry on this host: UTF-8 as stored when the entry says so (flag bit 11), or
// the Info-ZIP Unicode Path extra field (0x7075) when its CRC-32 is that of the stored name;
// otherwise the stored name is code page 437 (but see Unix archivers below).
std::string EntryName(const EntryNode& entry) {
    const std::string& raw = entry.FullName;
    if (entry.Header.Flags & 0x0800) return raw;
    const std::string& x = entry.Extra;
    for (std::size_t i = 0; i + 4 <= x.size();) {
        const unsigned id = static_cast<unsigned char>(x[i]) | static_cast<unsigned char>(x[i + 1]) << 8;
        const std::size_t size = static_cast<unsigned char>(x[i + 2]) | static_cast<unsigned char>(x[i + 3]) << 8;
        if (i + 4 + size > x.size()) break;
        if (id == 0x7075 && size >= 5 && x[i + 4] == 1) {
            std::uint32_t crc = 0;
            for (int k = 0; k < 4; ++k) crc |= std::uint32_t{static_cast<unsigned char>(x[i + 5 + k])} << (8 * k);
            if (crc == Crc32Of(raw.data(), raw.size())) return x.substr(i + 9, size - 5);
        }
        i += 4 + size;
    }
    bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return raw;
    // Zip on Unix (Debian's zip among them) stores the host's UTF-8 names without the flag:
    // a name from a Unix archiver that is sound UTF-8 is taken so, as unzip and 7-Zip take it.
    if ((entry.Header.VersionMadeBy >> 8) == 3 && IsUtf8(raw)) return raw;
    return Cp437AsUtf8(raw);
}

// An entry's path split into folders and the file name. False, with why, for a name that would
// leave the destination (absolute, with a drive, with ".."), one longer than the host allows
// (255 bytes a component, PATH_MAX in all), or one holding a NUL or a control character.
struct EntryPath {
    std::vector<std::string> Folders;
    std::string File;  // empty for a folder entry
};

constexpr std::size_t MaxComponent = 255;
constexpr std::size_t MaxPath = 4095;

bool SplitEntryName(const std::string& name, bool isFolder, bool junkFolders, EntryPath& path, std::string& why) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        why = "absolute name";
        return false;
    }
    if (name.find(':') != std::string::npos) {
        why = "name with a drive or a colon";
        return false;
    }
    if (name.size() > MaxPath) {
        why = "name longer than the host's paths may be";
        return false;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) {
            why = "name with a control character";
            return false;
        }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        std::string part = name.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            why = "name that climbs out of the destination with \"..\"";
            return false;
        }
        if (part.size() > MaxComponent) {
            why = "a part of the name is longer than 255 bytes";
            return false;
        }
        parts.push_back(part);
    }
    path = EntryPath{};
    if (parts.empty()) {
        if (isFolder) return true;
        why = "empty name";
        return false;
    }
    if (!isFolder) {
        path.File = parts.back();
        parts.pop_back();
    }
    if (!junkFolders) path.Folders = std::move(parts);
    return true;
}

// The host folder of an entry under the destination, made as needed under the folders' own
// names; a symbolic link or a file where a folder should be is refused, so nothing is ever
// written outside the destination.
bool MakeFolders(const std::string& root, const std::vector<std::string>& folders, std::string& host,
                 std::string& why) {
    host = root;
    for (const std::string& part : folders) {
        host += "/" + part;
        switch (MakeHostFolder(host)) {
            case HostMakeDir::Made:
            case HostMakeDir::Existed: break;
            case HostMakeDir::Failed: why = "cannot create the folder " + Shown(part); return false;
            case HostMakeDir::LinkInTheWay:
                why = "a symbolic link stands where the folder " + Shown(part) + " should be";
                return false;
            case HostMakeDir::FileInTheWay:
                why = "a file stands where the folder " + Shown(part) + " should be";
                return false;
        }
    }
    return true;
}

std::string JoinPath(const EntryPath& p) {
    std::string s;
    for (const std::string& f : p.Folders) s += f + "/";
    return s + p.File;
}

enum class Replace { Ask, Always, Never };

// Whether the file may be replaced; on a terminal the user is asked (y, n, A for all, N for none).
bool MayReplace(Replace& policy, const std::string& shown) {
    if (policy == Replace::Always) return true;
    if (policy == Replace::Never) return false;
    if (!HostInputIsTerminal()) {
        std::fprintf(stderr, "zkzip: %s: exists, not replaced (-o replaces, -n keeps without a word)\n", shown.c_str());
        Note(ExitSkipped);
        return false;
    }
    for (;;) {
        std::printf("replace %s? [y]es, [n]o, [A]ll, [N]one: ", shown.c_str());
        std::fflush(stdout);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            policy = Replace::Never;
            return false;
        }
        switch (line[0]) {
            case 'y':
            case 'Y': return true;
            case 'n': return false;
            case 'A': policy = Replace::Always; return true;
            case 'N': policy = Replace::Never; return false;
            default: break;
        }
    }
}

// The password and the further decoders zkzip reads with.
ZipExtras Extras;

// Without -P, the password is asked for once on the terminal (not shown as it is typed) when
// the first encrypted entry comes; without a terminal there is none and such entries are refused.
void AskPasswordIfNeeded(const CentralHeader& h) {
    static bool asked = false;
    if (!(h.Flags & 1) || Extras.HasPassword || asked) return;
    asked = true;
    if (!HostInputIsTerminal()) return;
    std::string line;
    if (!ReadHostHiddenLine("password: ", line, 255)) return;
    Extras.Password = line;
    Extras.HasPassword = true;
    std::fill(line.begin(), line.end(), '\0');
}

// Common options of l, t and x, in unzip's manner: flags may be combined (-jo), a value may
// follow its flag in the same word (-dDIR) or as the next one, names after the archive select
// entries by unzip's wildcards, "-x" leaves the names after it out, and "--" ends the options.
struct Options {
    std::string Archive, OutDir = ".";
    bool Junk = false;
    Replace Policy = Replace::Ask;
    int Quiet = 0;  // -q: no line per entry; -qq: nothing but problems
    std::vector<std::string> Include, Exclude;
};

// unzip's wildcards: "*" any run of characters (also "/"), "?" one character, "[...]" one of a
// set or range ("[!...]" or "[^...]" none of them); "\\" takes the next character as it stands.
bool WildMatch(std::string_view p, std::string_view s) {
    std::size_t pi = 0, si = 0, starP = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        bool advanced = false;
        if (pi < p.size()) {
            const char c = p[pi];
            if (c == '*') {
                starP = pi++;
                starS = si;
                continue;
            }
            if (c == '?') {
                ++pi, ++si;
                advanced = true;
            } else if (c == '[') {
                std::size_t q = pi + 1;
                bool negate = q < p.size() && (p[q] == '!' || p[q] == '^');
                if (negate) ++q;
                bool found = false, closed = false;
                for (bool first = true; q < p.size(); first = false) {
                    if (p[q] == ']' && !first) {
                        closed = true;
                        break;
                    }
                    char lo = p[q], hi = lo;
                    if (q + 2 < p.size() && p[q + 1] == '-' && p[q + 2] != ']') {
                        hi = p[q + 2];
                        q += 3;
                    } else {
                        ++q;
                    }
                    if (s[si] >= lo && s[si] <= hi) found = true;
                }
                if (closed && found != negate) {
                    pi = q + 1;
                    ++si;
                    advanced = true;
                } else if (!closed && s[si] == '[') {  // no closing bracket: an ordinary "["
                    ++pi, ++si;
                    advanced = true;
                }
            } else {
                if (c == '\\' && pi + 1 < p.size()) ++pi;
                if (p[pi] == s[si]) {
                    ++pi, ++si;
                    advanced = true;
                }
            }
        }
        if (advanced) continue;
        if (starP == std::string_view::npos) return false;
        pi = starP + 1;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool Selected(const Options& o, const std::string& name, std::vector<bool>& matched) {
    for (const std::string& x : o.Exclude)
        if (WildMatch(x, name)) return false;
    if (o.Include.empty()) return true;
    bool any = false;
    for (std::size_t i = 0; i < o.Include.size(); ++i)
        if (WildMatch(o.Include[i], name)) any = matched[i] = true;
    return any;
}

// Names given that matched no entry, reported as unzip reports them (exit 11 when none matched).
void ReportUnmatched(const Options& o, const std::vector<bool>& matched, bool anySelected) {
    for (std::size_t i = 0; i < o.Include.size(); ++i)
        if (!matched[i])
            std::fprintf(stderr, "zkzip: caution: %s: no entry of that name\n", Shown(o.Include[i]).c_str());
    if (!o.Include.empty() && !anySelected) Note(ExitNoEntries);
}

int UsageError(const std::string& what) {
    std::fprintf(stderr, "zkzip: %s\n", what.c_str());
    Usage();
    return ExitUsage;
}

// Parses the words after the command; 0, or the exit status of wrong usage (reported).
int ParseOptions(int argc, char** argv, bool extract, Options& o) {
    bool options = true, excluding = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (options && a == "-x") {
            excluding = true;
            continue;
        }
        if (options && a.size() > 1 && a[0] == '-') {
            for (std::size_t k = 1; k < a.size(); ++k) {
                const char f = a[k];
                if (f == 'P' || (extract && f == 'd')) {
                    // The value: the rest of this word, else the next word.
                    char* value = nullptr;
                    if (k + 1 < a.size())
                        value = argv[i] + k + 1;
                    else if (i + 1 < argc)
                        value = argv[++i];
                    else
                        return UsageError(std::string("-") + f + " needs a value");
                    if (f == 'd') {
                        o.OutDir = value;
                    } else {
                        Extras.HasPassword = true;
                        Extras.Password = value;
                        // Blotted out of the command line, so that a later look at the process
                        // list does not show it (asking on the terminal never puts it there).
                        std::memset(value, 'x', std::strlen(value));
                    }
                    break;
                }
                if (f == 'q')
                    ++o.Quiet;
                else if (extract && f == 'j')
                    o.Junk = true;
                else if (extract && f == 'o')
                    o.Policy = Replace::Always;
                else if (extract && f == 'n')
                    o.Policy = Replace::Never;
                else
                    return UsageError(std::string("unknown option -") + f + (a.size() > 2 ? " (in " + a + ")" : ""));
            }
            continue;
        }
        if (o.Archive.empty())
            o.Archive = a;
        else if (excluding)
            o.Exclude.push_back(a);
        else
            o.Include.push_back(a);
    }
    if (o.Archive.empty()) return UsageError("no archive named");
    return 0;
}

// An entry a Unix archiver stored as a symbolic link (zip -y): its data is the link's target.
bool IsLinkEntry(const CentralHeader& h) {
    return (h.VersionMadeBy >> 8) == 3 && ((h.ExternalAttr >> 16) & 0170000u) == 0120000u;
}

// Whether a link in the folder (a path under the destination) with that target leads to a
// place inside the destination: a relative target whose ".." parts never climb above it.
bool TargetStaysInside(std::vector<std::string> at, const std::string& target) {
    if (target.empty() || target[0] == '/' || target.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= target.size(); ++i) {
        if (i < target.size() && target[i] != '/') continue;
        const std::string part = target.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return false;
            at.pop_back();
        } else {
            at.push_back(part);
        }
    }
    return true;
}

std::string JoinPath(const EntryPath& p);

// Makes a link entry a symbolic link, as unzip does, when its target stays inside the
// destination; one that would lead outside it is refused, so nothing outside becomes reachable
// (and no later entry is ever written through a link: a link where a folder should be is
// refused, one where a file should be is replaced).
void ExtractLink(const EntryNode& entry, const std::string& shown, const EntryPath& path, const std::string& folder,
                 bool tell) {
    std::string target;
    ReadEntryData(entry, target, MaxPath);
    if (ArchiveStatus != 0) {
        Report(shown, ArchiveStatus, &entry.Header);
        return;
    }
    if (!TargetStaysInside(path.Folders, target)) {
        std::fprintf(stderr, "zkzip: %s: skipped: a symbolic link to %s, outside the destination\n", shown.c_str(),
                     Shown(target).c_str());
        Note(ExitSkipped);
        return;
    }
    if (tell) std::printf("%s -> %s\n", Shown(JoinPath(path)).c_str(), Shown(target).c_str());
    if (!MakeHostSymlink(target, folder + "/" + path.File)) {
        std::fprintf(stderr, "zkzip: %s: cannot create the symbolic link\n", shown.c_str());
        Note(ExitCannotWrite);
    }
}

bool IsFolderName(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

int RunList(const Options& o) {
    Places at;
    EntryList list;
    if (!FindPlaces(o.Archive, ".", at) || !OpenWithEntries(o.Archive, at, list)) return Worst;
    std::uint64_t packed = 0, unpacked = 0;
    std::uint32_t count = 0;
    std::vector<bool> matched(o.Include.size());
    if (o.Quiet < 2)
        std::printf("%-12s %10s %10s  %-10s %-5s  %-8s  %s\n", "Method", "Packed", "Size", "Date", "Time", "CRC-32",
                    "Name");
    for (EntryNode* n = list.Head; n; n = n->Next) {
        const CentralHeader& h = n->Header;
        if (!Selected(o, EntryName(*n), matched)) continue;
        ++count;
        std::printf("%-12s %10" PRIu32 " %10" PRIu32 "  %04u-%02u-%02u %02u:%02u  %08" PRIx32 "  %s%s\n",
                    MethodName(h).c_str(), h.CompressedSize, h.UncompressedSize, 1980u + (h.ModDate >> 9),
                    (h.ModDate >> 5) & 15u, h.ModDate & 31u, h.ModTime >> 11, (h.ModTime >> 5) & 63u, h.Crc32,
                    Shown(EntryName(*n)).c_str(), (h.Flags & 1) ? "  (encrypted)" : "");
        packed += h.CompressedSize;
        unpacked += h.UncompressedSize;
    }
    if (o.Quiet < 2)
        std::printf("%-12s %10" PRIu64 " %10" PRIu64 "  %-16s  %-8s  %" PRIu32 " entries\n", "", packed, unpacked, "",
                    "", count);
    ReportUnmatched(o, matched, count > 0);
    FreeEntryList(list);
    CloseArchive();
    return Worst;
}

int RunTest(const Options& o) {
    Places at;
    EntryList list;
    if (!FindPlaces(o.Archive, ".", at) || !OpenWithEntries(o.Archive, at, list)) return Worst;
    std::vector<bool> matched(o.Include.size());
    bool any = false;
    for (EntryNode* n = list.Head; n; n = n->Next) {
        const std::string name = EntryName(*n), shown = Shown(name);
        if (!Selected(o, name, matched)) continue;
        any = true;
        EntryPath path;
        std::string why;
        if (!SplitEntryName(name, IsFolderName(name), false, path, why)) {
            std::fprintf(stderr, "zkzip: %s: skipped: %s\n", shown.c_str(), why.c_str());
            Note(ExitSkipped);
            continue;
        }
        if (IsFolderName(name)) continue;
        AskPasswordIfNeeded(n->Header);
        TestEntry(*n);
        if (ArchiveStatus == 0) {
            if (o.Quiet == 0) std::printf("OK      %s\n", shown.c_str());
        } else {
            Report(shown, ArchiveStatus, &n->Header);
        }
    }
    ReportUnmatched(o, matched, any);
    if (o.Quiet == 1 && Worst == ExitOk) std::printf("No errors detected in %s\n", Shown(o.Archive).c_str());
    FreeEntryList(list);
    CloseArchive();
    return Worst;
}

int RunExtract(Options o) {
    Places at;
    EntryList list;
    if (!FindPlaces(o.Archive, o.OutDir, at) || !OpenWithEntries(o.Archive, at, list)) return Worst;
    const std::string& root = at.Out;
    std::vector<bool> matched(o.Include.size());
    bool any = false;
    std::optional<std::vector<std::string>> madeFor;  // the folders of the entry before
    std::string madeFolder;
    for (EntryNode* n = list.Head; n; n = n->Next) {
        const std::string name = EntryName(*n), shown = Shown(name);
        if (!Selected(o, name, matched)) continue;
        any = true;
        EntryPath path;
        std::string why, folder;
        if (!SplitEntryName(name, IsFolderName(name), o.Junk, path, why)) {
            std::fprintf(stderr, "zkzip: %s: skipped: %s\n", shown.c_str(), why.c_str());
            Note(ExitSkipped);
            continue;
        }
        // A file in the same folders as the entry before goes where that one went: its folders
        // were made and checked, and an entry in them cannot have changed them.
        if (madeFor && *madeFor == path.Folders && !path.File.empty()) {
            folder = madeFolder;
        } else if (!MakeFolders(root, path.Folders, folder, why)) {
            madeFor.reset();
            std::fprintf(stderr, "zkzip: %s: %s\n", shown.c_str(), why.c_str());
            Note(ExitCannotWrite);
            continue;
        }
        madeFor = path.Folders;
        madeFolder = folder;
        if (path.File.empty()) continue;  // a folder entry: the folders are made
        const std::string joined = Shown(JoinPath(path));
        // A file of exactly that name is replaced only when allowed; the DOS layer replaces a
        // symbolic link there itself, never writing through it. Other names that DOS would take
        // for it (another case, an alias) are other files here.
        HostEntryInfo there;
        if (HostEntryDetails(folder + "/" + path.File, there)) {
            if (!there.IsLink && there.Kind == HostEntryKind::Directory) {
                std::fprintf(stderr, "zkzip: %s: a folder of that name is in the way\n", shown.c_str());
                Note(ExitCannotWrite);
                continue;
            }
            if (!MayReplace(o.Policy, joined)) continue;
        }
        AskPasswordIfNeeded(n->Header);
        if (IsLinkEntry(n->Header)) {
            ExtractLink(*n, shown, path, folder, o.Quiet == 0);
            continue;
        }
        if (o.Quiet == 0) std::printf("%s\n", joined.c_str());
        ExtractEntryTo(*n, folder, path.File);
        if (ArchiveStatus != 0) Report(shown, ArchiveStatus, &n->Header);
    }
    ReportUnmatched(o, matched, any);
    FreeEntryList(list);
    CloseArchive();
    return Worst;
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

// What "a" collects: the files named and, for a folder, every file under it in name order.
// Inside a folder, what cannot go into an archive is skipped with a warning, as zip skips it: a
// FIFO, a device or a socket (reading one could wait for ever), a link that leads nowhere, and a
// link back to a folder the walk is already in (it would never end). With StoreLinks a symbolic
// link goes in as a link (its target as its data), not as what it leads to.
struct Collector {
    std::vector<ZipInputFile> Files;
    bool StoreLinks = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Walk;  // the folders being walked

    void Warn(const std::string& path, const char* why) {
        std::fprintf(stderr, "zkzip warning: %s: %s, skipped\n", Shown(path).c_str(), why);
    }

    // False only for a named file that is missing or a name that cannot go into an archive.
    bool Add(const std::string& path, bool named) {
        HostEntryInfo info;
        if (!HostEntryDetails(path, info)) {
            std::fprintf(stderr, "zkzip: %s: %s\n", Shown(path).c_str(), StatusText(DosFileNotFound).c_str());
            return false;
        }
        ZipInputFile file;
        if (!ArchiveNameOf(path, file.Name)) {
            std::fprintf(stderr, "zkzip: %s: a name with \"..\" cannot go into an archive\n", Shown(path).c_str());
            return false;
        }
        if (info.IsLink && StoreLinks) {
            file.IsLink = true;
            file.HasData = true;
            file.Data.assign(info.LinkTarget.begin(), info.LinkTarget.end());
            file.Mode = 0777;
            file.HostPath = path;
            Files.push_back(std::move(file));
            return true;
        }
        if (!info.Reaches) {
            Warn(path, "a symbolic link that leads nowhere");
            return !named;
        }
        if (info.Kind == HostEntryKind::Directory) {
            const std::pair<std::uint64_t, std::uint64_t> id{info.Device, info.Inode};
            if (std::find(Walk.begin(), Walk.end(), id) != Walk.end()) {
                Warn(path, "a link back to a folder it lies in");
                return true;
            }
            std::vector<HostDirEntry> children;
            if (!ListHostFolder(path, children)) {
                Warn(path, "a folder that cannot be read");
                return true;
            }
            Walk.push_back(id);
            const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
            bool ok = true;
            for (const HostDirEntry& child : children)
                if (!(ok = Add(prefix + child.Name, false))) break;
            Walk.pop_back();
            return ok;
        }
        if (info.Kind != HostEntryKind::File) {
            Warn(path, "not a regular file (a FIFO, a device or a socket)");
            return true;
        }
        file.HostPath = path;
        file.Mode = info.Permissions;
        Files.push_back(std::move(file));
        return true;
    }
};

int RunAdd(int argc, char** argv) {
    // zkzip a [-m METHOD] ARCHIVE [-m METHOD] FILE... : a -m before the archive is the default
    // method; one among the files applies to the files that follow it.
    ZipWriteOptions opts;
    int at = 2;
    std::string error;
    bool storeLinks = false;
    if (at < argc && std::strcmp(argv[at], "-y") == 0) {
        storeLinks = true;
        ++at;
    }
    if (at + 1 < argc && std::strcmp(argv[at], "-m") == 0) {
        if (ParseZipMethod(argv[at + 1], opts.Choice, error) != 0) {
            std::fprintf(stderr, "zkzip: %s\n", error.c_str());
            return ExitUsage;
        }
        at += 2;
    }
    if (argc - at < 2) return Usage();
    const std::string archive = argv[at++];
    Collector collect;
    collect.StoreLinks = storeLinks;
    std::vector<ZipInputFile>& files = collect.Files;
    int choice = -1;
    for (; at < argc; ++at) {
        if (std::strcmp(argv[at], "-m") == 0) {
            if (at + 1 >= argc) return Usage();
            ZipMethodChoice c;
            if (ParseZipMethod(argv[++at], c, error) != 0) {
                std::fprintf(stderr, "zkzip: %s\n", error.c_str());
                return ExitUsage;
            }
            opts.FileChoices.push_back(c);
            choice = static_cast<int>(opts.FileChoices.size()) - 1;
            continue;
        }
        std::size_t before = files.size();
        if (!collect.Add(argv[at], true)) return ExitUsage;
        for (std::size_t i = before; i < files.size(); ++i) files[i].ChoiceIndex = choice;
    }
    if (files.empty()) return Usage();
    if (WriteZipArchive(archive, files, opts, error) != 0) {
        std::fprintf(stderr, "zkzip: %s\n", error.c_str());
        return ExitCannotWrite;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        PrintUsage(stdout);
        return ExitOk;
    }
    if (command == "--version") {
        std::printf("zkzip (Iconara) %s\n", ICONARA_VERSION);
        return ExitOk;
    }
    if (command == "a") return RunAdd(argc, argv);
    AddStandardZipDecoders(Extras);
    Extras.ExactHostNames = true;
    Extras.MaxVersionNeeded = std::max(Extras.MaxVersionNeeded, 45u);  // Zip64 records are read
    SetZipExtras(&Extras);
    Options o;
    if (command.empty()) return Usage();
    if (command != "l" && command != "t" && command != "x") return UsageError("unknown command " + Shown(command));
    if (int rc = ParseOptions(argc, argv, command == "x", o); rc != 0) return rc;
    if (command == "l") return RunList(o);
    if (command == "t") return RunTest(o);
    return RunExtract(o);
}
