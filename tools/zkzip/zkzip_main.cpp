// zkzip: the archive engine on the command line, for people used to unzip.
//   zkzip l [-P PASSWORD] ARCHIVE        list the entries (method, sizes, date and time, CRC-32, name)
//   zkzip t [-T N] [-P PASSWORD] ARCHIVE test every entry (decode and CRC-32), writing nothing
//   zkzip x [-d DIR] [-j] [-o|-n] [-T N] [-P PASSWORD] ARCHIVE
//                              extract every entry under DIR (default: the current directory;
//                              created when missing), keeping the entries' folders; -j puts
//                              every file in DIR itself. Existing files are replaced only after a
//                              "yes" on a terminal, always with -o, never with -n.
//   -T N (t, x): the entries' data decoded on N threads (default: as many as the processors the
//                              process may run on, one fewer from three on for files under
//                              16 KB on average; an archive of few or small files takes one);
//                              what is shown, written and returned is what one thread gives.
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
#include "platform/common/host_process.h"
#include "platform/common/host_terminal.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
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
                 "       zkzip t [-q] [-T N] [-P PASSWORD] ARCHIVE [NAME...] [-x NAME...]\n"
                 "       zkzip x [-d DIR] [-j] [-o|-n] [-q] [-T N] [-P PASSWORD] ARCHIVE [NAME...] [-x NAME...]\n"
                 "       zkzip a [-y] [-m METHOD] ARCHIVE [-m METHOD] FILE...\n"
                 "       zkzip --help | --version\n"
                 "  NAME  entries to take, with unzip's wildcards * ? [...]; -x NAME... leaves those out\n"
                 "  -d DIR  extract under DIR (created)   -j  no folders: every file in DIR\n"
                 "  -q  no line per entry (-qq: only problems)   --  ends the options\n"
                 "  -y  (a) store symbolic links as links\n"
                 "  -o  replace existing files   -n  never replace   (else: ask on a terminal)\n"
                 "  -P  password of encrypted entries (else asked for on a terminal)\n"
                 "  -T N  (t, x) decode on N threads, 1 to 256 (default: one a processor zkzip may run\n"
                 "        on, and one for an archive of few or small files)\n"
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

// ---- extracting and testing on several threads ----
// With -T N above 1, the entries' data are decoded and written by N workers, each with the
// archive open for itself (its own handle and file position, read-ahead and output buffers,
// decoder state and status: zip_reader and the DOS layer keep them per thread). Everything else
// stays on the main thread in archive order: names are checked, folders made, existing files
// looked at, prompts asked, links made; what each entry has to say is kept in its Lines and
// printed once every entry before it has been, so the output, the files and the exit status are
// those of one thread.

// What one entry says, in the order it was said, and the exit status it stands for.
struct Lines {
    std::vector<std::pair<FILE*, std::string>> Pieces;
    int Exit = ExitOk;

    void Print() {
        for (const auto& [to, text] : Pieces) std::fputs(text.c_str(), to);
        Pieces.clear();
        Note(Exit);
    }
};

class Crew;
struct Record;

// Where an entry's messages go: printed at once (one thread), or kept until the entry's turn.
struct Say {
    Lines* Keep = nullptr;
    Crew* Workers = nullptr;  // with Keep: the crew the entry's record is for
    Record* Entry = nullptr;

    void Out(const std::string& text) const { Put(stdout, text); }
    void Err(const std::string& text) const { Put(stderr, text); }
    void Exit(int exit) const {
        if (Keep)
            Keep->Exit = std::max(Keep->Exit, exit);
        else
            Note(exit);
    }
    // Before a prompt or a step that must see what the entries before did: waits for every
    // entry handed to the workers and prints what they and this entry have said so far.
    void Settle() const;

private:
    void Put(FILE* to, const std::string& text) const {
        if (Keep)
            Keep->Pieces.emplace_back(to, text);
        else
            std::fputs(text.c_str(), to);
    }
};

// An entry of a run on several threads: what it said, and the work left for a worker.
struct Record {
    Lines Said;
    std::string Shown;                     // its name, for a worker that could not open the archive
    std::uint64_t Folder = 0;              // the host folder its file is made in, as a number; 0: none
    std::function<void(const Say&)> Work;  // empty: nothing left to do
    bool Done = false;
};

class Crew {
public:
    // Records in flight at most: the main thread waits for the first before it plans more.
    static constexpr std::size_t MaxAhead = 512;
    // A worker is woken for every WakeWeight bytes of compressed data handed over, an entry
    // counting EntryWeight more for its file.
    static constexpr std::uint64_t WakeWeight = 128 * 1024, EntryWeight = 4096;

    // Starts up to that many workers: fewer when the host has no more threads to give.
    Crew(const std::string& archive, int threads) : Archive(archive) {
        try {
            for (int i = 0; i < threads; ++i) Threads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {}
    }
    bool Started() const { return !Threads.empty(); }
    ~Crew() {
        Settle(nullptr);
        {
            std::lock_guard<std::mutex> lock(M);
            Closing = true;
        }
        WorkReady.notify_all();
        for (std::thread& t : Threads) t.join();
    }

    std::unique_ptr<Record> Begin(const std::string& shown) {
        auto r = std::make_unique<Record>();
        r->Shown = shown;
        return r;
    }
    // The entry's turn comes after every one before it: with work, a worker does it; printed
    // when it and every entry before it are done.
    // weight: the entry's compressed size.
    void End(std::unique_ptr<Record> r, const std::string* target, std::uint64_t weight) {
        Record* record = r.get();
        const bool work = static_cast<bool>(record->Work);  // a worker may take it at once
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(M);
            record->Done = !work;
            if (work) {
                Queue.push_back(record);
                Unwoken += weight + EntryWeight;
            }
            wake = work && Idle > 0 && Unwoken >= WakeWeight;
            if (wake) Unwoken = 0;
        }
        // A waiting worker is woken once enough work has come for it: waking one for every small
        // entry would cost more than the entry (the main thread wakes them all before it waits).
        if (wake) WorkReady.notify_one();
        if (work && target) Targets.insert(*target);
        Order.push_back(std::move(r));
        PrintReady(false);
    }
    // True when a file or link a worker may still be writing lies at that path (relative to
    // the destination): what stands there is only known once the crew has settled.
    bool Writing(const std::string& path) const { return Targets.count(path) != 0; }
    // Waits for every entry handed over and prints them, then what the current one said so far.
    void Settle(Record* current) {
        PrintReady(true);
        Targets.clear();
        if (current) current->Said.Print();
    }

private:
    void PrintReady(bool all) {
        std::unique_lock<std::mutex> lock(M);
        while (!Order.empty()) {
            Record& first = *Order.front();
            if (!first.Done) {
                if (!all && Order.size() < MaxAhead) break;
                if (!Queue.empty() && Idle > 0) WorkReady.notify_all();
                Unwoken = 0;
                MainWaits = true;
                RecordDone.wait(lock, [&] { return first.Done; });
                MainWaits = false;
            }
            std::unique_ptr<Record> r = std::move(Order.front());
            Order.pop_front();
            lock.unlock();
            r->Said.Print();
            lock.lock();
        }
    }

    void Serve() {
        OpenArchiveAtHost(Archive);
        const std::uint16_t opened = ArchiveStatus;
        for (;;) {
            Record* r = nullptr;
            {
                std::unique_lock<std::mutex> lock(M);
                ++Idle;
                WorkReady.wait(lock, [&] { return Closing || !Queue.empty(); });
                --Idle;
                if (Queue.empty()) break;
                r = Take();
            }
            const Say say{&r->Said, nullptr, nullptr};
            if (opened != 0) {
                say.Err("zkzip: " + r->Shown + ": cannot read the archive again (" + StatusText(opened) + ")\n");
                say.Exit(ExitNoArchive);
            } else {
                r->Work(say);
            }
            r->Work = nullptr;
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(M);
                r->Done = true;
                wake = MainWaits;
                if (r->Folder != 0) Making.erase(std::find(Making.begin(), Making.end(), r->Folder));
            }
            if (wake) RecordDone.notify_one();
        }
        CloseArchive();
    }

    // The next record for a worker (M held): the first of the next few whose folder no other
    // worker is making a file in, else the first. The host makes one file at a time in a folder
    // (it locks the folder for the lookup and the new name), so workers that make their files
    // in different folders do not wait for one another. What is queued may be done in any
    // order: an entry whose path one before it may still be writing is only handed over once
    // the crew has settled.
    Record* Take() {
        std::size_t at = 0;
        std::uint64_t busy = 0;  // the folder last found busy: the records after it in it are too
        for (std::size_t i = 0; i < Queue.size(); ++i) {
            const std::uint64_t folder = Queue[i]->Folder;
            if (folder == 0) break;
            if (folder == busy) continue;
            if (std::find(Making.begin(), Making.end(), folder) == Making.end()) {
                at = i;
                break;
            }
            busy = folder;
        }
        Record* r = Queue[at];
        Queue.erase(Queue.begin() + static_cast<std::ptrdiff_t>(at));
        if (r->Folder != 0) Making.push_back(r->Folder);
        return r;
    }

    const std::string Archive;
    std::vector<std::thread> Threads;
    std::mutex M;
    std::condition_variable WorkReady, RecordDone;
    std::deque<Record*> Queue;  // handed over, not yet taken by a worker
    std::vector<std::uint64_t> Making;  // the folders of the files the workers are at work on
    int Idle = 0;               // workers waiting for work
    std::uint64_t Unwoken = 0;  // the weight of the work queued since a worker was woken
    bool MainWaits = false;     // the main thread waits for a record
    bool Closing = false;
    // The main thread's own: every entry not yet printed, in archive order, and the targets of
    // those handed over since the crew last settled.
    std::deque<std::unique_ptr<Record>> Order;
    std::unordered_set<std::string> Targets;
};

void Say::Settle() const {
    if (Workers) Workers->Settle(Entry);
}

void Report(const std::string& what, std::uint16_t status, const CentralHeader* h, const Say& say = {}) {
    int exit = 0;
    std::string text = Message(status, h, exit);
    say.Err("zkzip: " + what + ": " + text + "\n");
    say.Exit(exit);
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
    const std::string_view raw = entry.FullName;
    if (entry.Header.Flags & 0x0800) return std::string(raw);
    const std::string_view x = entry.Extra;
    for (std::size_t i = 0; i + 4 <= x.size();) {
        const unsigned id = static_cast<unsigned char>(x[i]) | static_cast<unsigned char>(x[i + 1]) << 8;
        const std::size_t size = static_cast<unsigned char>(x[i + 2]) | static_cast<unsigned char>(x[i + 3]) << 8;
        if (i + 4 + size > x.size()) break;
        if (id == 0x7075 && size >= 5 && x[i + 4] == 1) {
            std::uint32_t crc = 0;
            for (int k = 0; k < 4; ++k) crc |= std::uint32_t{static_cast<unsigned char>(x[i + 5 + k])} << (8 * k);
            if (crc == Crc32Of(raw.data(), raw.size())) return std::string(x.substr(i + 9, size - 5));
        }
        i += 4 + size;
    }
    bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(raw);
    // Zip on Unix (Debian's zip among them) stores the host's UTF-8 names without the flag:
    // a name from a Unix archiver that is sound UTF-8 is taken so, as unzip and 7-Zip take it.
    if ((entry.Header.VersionMadeBy >> 8) == 3 && IsUtf8(raw)) return std::string(raw);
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

// Whether the file may be replaced; on a terminal the user is asked (y, n, A for all, N for none),
// once every entry before has been extracted and shown.
bool MayReplace(Replace& policy, const std::string& shown, const Say& say) {
    if (policy == Replace::Always) return true;
    if (policy == Replace::Never) return false;
    if (!HostInputIsTerminal()) {
        say.Err("zkzip: " + shown + ": exists, not replaced (-o replaces, -n keeps without a word)\n");
        say.Exit(ExitSkipped);
        return false;
    }
    say.Settle();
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

// Whether an entry's file may be written in the folder: a file of exactly that name is replaced
// only when allowed; the DOS layer replaces a symbolic link there itself, never writing through
// it. Other names that DOS would take for it (another case, an alias) are other files here.
bool MayWriteAt(const std::string& folder, const std::string& file, const std::string& shown, const std::string& joined,
                Replace& policy, const Say& say) {
    HostEntryInfo there;
    if (!HostEntryDetails(folder + "/" + file, there)) return true;
    if (!there.IsLink && there.Kind == HostEntryKind::Directory) {
        say.Err("zkzip: " + shown + ": a folder of that name is in the way\n");
        say.Exit(ExitCannotWrite);
        return false;
    }
    return MayReplace(policy, joined, say);
}

// The password and the further decoders zkzip reads with.
ZipExtras Extras;

// Without -P, the password is asked for once on the terminal (not shown as it is typed) when
// the first encrypted entry comes; without a terminal there is none and such entries are refused.
// The workers are all idle by then (the password is theirs too), and the entries before shown.
void AskPasswordIfNeeded(const CentralHeader& h, const Say& say) {
    static bool asked = false;
    if (!(h.Flags & 1) || Extras.HasPassword || asked) return;
    asked = true;
    if (!HostInputIsTerminal()) return;
    say.Settle();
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
    int Quiet = 0;    // -q: no line per entry; -qq: nothing but problems
    int Threads = 0;  // -T: threads for t and x (0: as many as the process may run on)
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

// -T's number of threads: a whole number from 1 to MaxThreads, in decimal.
constexpr int MaxThreads = 256;

bool ParseThreads(std::string_view text, int& threads) {
    if (text.empty() || text.size() > 3) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > MaxThreads) return false;
    threads = n;
    return true;
}

// Parses the words after the command; 0, or the exit status of wrong usage (reported).
int ParseOptions(int argc, char** argv, bool extract, bool threaded, Options& o) {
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
                if (f == 'P' || (extract && f == 'd') || (threaded && f == 'T')) {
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
                    } else if (f == 'T') {
                        if (!ParseThreads(value, o.Threads))
                            return UsageError("-T takes a number of threads from 1 to " + std::to_string(MaxThreads) +
                                              ", not \"" + Shown(value) + "\"");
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
// Links are made on the main thread, in archive order: a later entry is planned only once every
// link before it is there.
void ExtractLink(const EntryNode& entry, const std::string& shown, const EntryPath& path, const std::string& folder,
                 bool tell, const Say& say) {
    std::string target;
    ReadEntryData(entry, target, MaxPath);
    if (ArchiveStatus != 0) {
        Report(shown, ArchiveStatus, &entry.Header, say);
        return;
    }
    if (!TargetStaysInside(path.Folders, target)) {
        say.Err("zkzip: " + shown + ": skipped: a symbolic link to " + Shown(target) + ", outside the destination\n");
        say.Exit(ExitSkipped);
        return;
    }
    if (tell) say.Out(Shown(JoinPath(path)) + " -> " + Shown(target) + "\n");
    if (!MakeHostSymlink(target, folder + "/" + path.File)) {
        say.Err("zkzip: " + shown + ": cannot create the symbolic link\n");
        say.Exit(ExitCannotWrite);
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
    for (const EntryNode& n : list) {
        const CentralHeader& h = n.Header;
        if (!Selected(o, EntryName(n), matched)) continue;
        ++count;
        std::printf("%-12s %10" PRIu64 " %10" PRIu64 "  %04u-%02u-%02u %02u:%02u  %08" PRIx32 "  %s%s\n",
                    MethodName(h).c_str(), h.CompressedSize, h.UncompressedSize, 1980u + (h.ModDate >> 9),
                    (h.ModDate >> 5) & 15u, h.ModDate & 31u, h.ModTime >> 11, (h.ModTime >> 5) & 63u, h.Crc32,
                    Shown(EntryName(n)).c_str(), (h.Flags & 1) ? "  (encrypted)" : "");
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

// How many workers a run of t or x gets: 1 (no other thread: every entry in turn, as it
// comes), N with -T N (never more than there are files), and by default one a processor the
// process may run on, for archives whose selected files are enough to gain from them. Starting
// the workers (threads, the archive opened again, their buffers) costs about what a few small
// entries do: measured on four cores (bench/README.md), archives of fewer than MinEntries files,
// or whose data and files weigh less than MinWeight (a file counting FileWeight bytes besides its
// data, about what making it costs), are no faster on more threads. Where the files are small
// (below SmallFile on average), the main thread's share (names, folders, handing over) is as
// busy as a worker: by default it keeps a processor of its own when there are three or more.
constexpr std::uint32_t MinEntries = 16;
constexpr std::uint64_t MinWeight = 1 << 20, FileWeight = 8 * 1024, SmallFile = 16 * 1024;

int WorkersFor(const Options& o, const EntryList& list) {
    const int allowed = o.Threads > 0 ? o.Threads : HostUsableProcessors();
    if (allowed <= 1) return 1;
    std::vector<bool> matched(o.Include.size());
    const bool all = o.Include.empty() && o.Exclude.empty();
    std::uint32_t files = 0;
    std::uint64_t weight = 0;
    for (const EntryNode& n : list) {
        if (IsFolderName(n.FullName) || (!all && !Selected(o, EntryName(n), matched))) continue;
        ++files;
        weight += n.Header.UncompressedSize + FileWeight;
    }
    if (o.Threads == 0 && (files < MinEntries || weight < MinWeight)) return 1;
    int workers = allowed;
    if (o.Threads == 0 && allowed >= 3 && weight - files * FileWeight < files * SmallFile) workers = allowed - 1;
    return static_cast<int>(
        std::max<std::uint32_t>(1, std::min<std::uint32_t>(static_cast<std::uint32_t>(workers), files)));
}

// The run of t or x over the selected entries: plan says what an entry needs (on the main
// thread, in archive order) and gives back the work left for its data, if any; target is the
// path it writes, relative to the destination. With one thread the work is done at once.
using EntryWork = std::function<void(const Say&)>;
using PlanEntry = std::function<EntryWork(EntryNode& n, const std::string& name, const std::string& shown,
                                          const Say& say, std::string& target)>;

void RunEntries(const Options& o, const Places& at, EntryList& list, const PlanEntry& plan) {
    std::vector<bool> matched(o.Include.size());
    bool any = false;
    const int threads = WorkersFor(o, list);
    std::optional<Crew> crew;
    if (threads > 1) crew.emplace(at.Archive, threads);
    if (crew && !crew->Started()) crew.reset();  // no thread to be had: the one there is
    // Each entry is read from the list as it comes; the work left for a worker keeps a copy.
    for (EntryNode n : list) {
        const std::string name = EntryName(n), shown = Shown(name);
        if (!Selected(o, name, matched)) continue;
        any = true;
        std::string target;
        if (!crew) {
            if (EntryWork work = plan(n, name, shown, Say{}, target)) work(Say{});
            continue;
        }
        std::unique_ptr<Record> record = crew->Begin(shown);
        record->Work = plan(n, name, shown, Say{&record->Said, &*crew, record.get()}, target);
        crew->End(std::move(record), target.empty() ? nullptr : &target, n.Header.CompressedSize);
    }
    crew.reset();  // every entry done and shown
    ReportUnmatched(o, matched, any);
}

int RunTest(const Options& o) {
    Places at;
    EntryList list;
    if (!FindPlaces(o.Archive, ".", at) || !OpenWithEntries(o.Archive, at, list)) return Worst;
    RunEntries(o, at, list,
               [&](EntryNode& n, const std::string& name, const std::string& shown, const Say& say,
                   std::string&) -> EntryWork {
                   EntryPath path;
                   std::string why;
                   if (!SplitEntryName(name, IsFolderName(name), false, path, why)) {
                       say.Err("zkzip: " + shown + ": skipped: " + why + "\n");
                       say.Exit(ExitSkipped);
                       return nullptr;
                   }
                   if (IsFolderName(name)) return nullptr;
                   AskPasswordIfNeeded(n.Header, say);
                   return [n, shown, quiet = o.Quiet](const Say& said) {
                       TestEntry(n);
                       if (ArchiveStatus == 0) {
                           if (quiet == 0) said.Out("OK      " + shown + "\n");
                       } else {
                           Report(shown, ArchiveStatus, &n.Header, said);
                       }
                   };
               });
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
    std::optional<std::vector<std::string>> madeFor;  // the folders of the entry before
    std::string madeFolder;
    const bool terminal = HostInputIsTerminal();  // asked once: a call to the host an entry adds up
    std::uint64_t folderNumber = 0;               // counts the changes of folder from entry to entry
    RunEntries(o, at, list,
               [&](EntryNode& n, const std::string& name, const std::string& shown, const Say& say,
                   std::string& target) -> EntryWork {
                   EntryPath path;
                   std::string why, folder;
                   if (!SplitEntryName(name, IsFolderName(name), o.Junk, path, why)) {
                       say.Err("zkzip: " + shown + ": skipped: " + why + "\n");
                       say.Exit(ExitSkipped);
                       return nullptr;
                   }
                   // What stands at the entry's folders and its name decides what happens to
                   // it: where a worker may still be writing a file there, every entry before
                   // is finished first, so it is decided as one thread would decide it.
                   if (say.Workers) {
                       bool writing = !path.File.empty() && say.Workers->Writing(JoinPath(path));
                       std::string prefix;
                       for (const std::string& f : path.Folders) {
                           prefix += (prefix.empty() ? "" : "/") + f;
                           writing = writing || say.Workers->Writing(prefix);
                       }
                       if (writing) say.Settle();
                   }
                   // A file in the same folders as the entry before goes where that one went:
                   // its folders were made and checked, and an entry in them cannot have changed
                   // them.
                   if (madeFor && *madeFor == path.Folders && !path.File.empty()) {
                       folder = madeFolder;
                   } else if (!MakeFolders(root, path.Folders, folder, why)) {
                       madeFor.reset();
                       say.Err("zkzip: " + shown + ": " + why + "\n");
                       say.Exit(ExitCannotWrite);
                       return nullptr;
                   }
                   if (folder != madeFolder || folderNumber == 0) ++folderNumber;
                   madeFor = path.Folders;
                   madeFolder = folder;
                   if (path.File.empty()) return nullptr;  // a folder entry: the folders are made
                   const std::string joined = Shown(JoinPath(path));
                   target = JoinPath(path);
                   // Without a terminal nothing is asked: the worker that writes the file makes it
                   // new, and only where something stands there already (whatever an entry
                   // before did there is done by then: the two would have been settled above)
                   // looks at it and decides as below.
                   if (say.Workers && !IsLinkEntry(n.Header) && !terminal) {
                       say.Entry->Folder = folderNumber;
                       return [n, shown, joined, folder, file = path.File, policy = o.Policy,
                               quiet = o.Quiet](const Say& said) {
                           const NewEntry made = ExtractNewEntryTo(n, folder, file);
                           if (made != NewEntry::Tried) {
                               Replace asked = policy;
                               if (!MayWriteAt(folder, file, shown, joined, asked, said)) return;
                           }
                           if (quiet == 0) said.Out(joined + "\n");
                           if (made != NewEntry::Tried) ExtractEntryTo(n, folder, file);
                           if (ArchiveStatus != 0) Report(shown, ArchiveStatus, &n.Header, said);
                       };
                   }
                   // On one thread too a plain entry (no link, not encrypted) is made new where
                   // nothing of its name is, with no look first; only what stands there already
                   // is looked at and decided as below.
                   if (!say.Workers && !IsLinkEntry(n.Header) && !(n.Header.Flags & 1) &&
                       ExtractNewEntryTo(n, folder, path.File) == NewEntry::Tried) {
                       if (o.Quiet == 0) say.Out(joined + "\n");
                       if (ArchiveStatus != 0) Report(shown, ArchiveStatus, &n.Header, say);
                       return nullptr;
                   }
                   if (!MayWriteAt(folder, path.File, shown, joined, o.Policy, say)) return nullptr;
                   AskPasswordIfNeeded(n.Header, say);
                   if (IsLinkEntry(n.Header)) {
                       ExtractLink(n, shown, path, folder, o.Quiet == 0, say);
                       return nullptr;
                   }
                   if (o.Quiet == 0) say.Out(joined + "\n");
                   return [n, shown, folder, file = path.File](const Say& said) {
                       ExtractEntryTo(n, folder, file);
                       if (ArchiveStatus != 0) Report(shown, ArchiveStatus, &n.Header, said);
                   };
               });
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
    if (int rc = ParseOptions(argc, argv, command == "x", command != "l", o); rc != 0) return rc;
    if (command == "l") return RunList(o);
    if (command == "t") return RunTest(o);
    return RunExtract(o);
}
