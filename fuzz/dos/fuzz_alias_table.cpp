// libFuzzer target: the alias table of a directory. Whatever the table holds, every entry of the
// directory gets a DOS name of its own that is a valid 8.3 name, the names lead back to their
// files, and a second listing read afresh (through another path, as the next program reads it)
// gives the same names.
#include "fuzz/scratch_dir.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz_alias_table: %s\n", why.c_str());
    std::abort();
}

// The directory's names: DOS name -> host file name.
std::map<std::string, std::string> Names(const std::string& dosDir) {
    std::map<std::string, std::string> out;
    DosSearchRec rec;
    for (int rc = DosFindFirst(dosDir + "\\*.*", AttrAnyFile, rec); rc == DosOk; rc = DosFindNext(rec)) {
        const std::string name = rec.Name.Str();
        if (name == "." || name == "..") continue;
        if (!IsValid83Name(name)) Fail("not an 8.3 name: " + name);
        std::string host;
        if (DosToHostPath(dosDir + "\\" + name, host) != DosOk) Fail(name + " leads nowhere");
        if (!out.emplace(name, host.substr(host.rfind('/') + 1)).second) Fail(name + " given twice");
    }
    return out;
}

}  // namespace

// The process's scratch folder, removed with everything in it (the state folder) at its end.
struct Scratch : FuzzScratchDir {
    Scratch() : FuzzScratchDir("unused") {}
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    static int round = 0;
    static bool made = false;
    const std::string root = scratch.Dir;
    if (!made) {
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        mkdir((root + "/state").c_str(), 0700);
        DosMapDrives("C=" + root);
        made = true;
    }
    // A fresh directory each round, with names that need aliases and compete for them.
    const std::string dir = "D" + std::to_string(++round);
    const std::string host = root + "/" + dir;
    mkdir(host.c_str(), 0700);
    for (const char* name : {"longname1.txt", "longname2.txt", "Long Name 3.txt", "readme.txt", "README.TXT", ".hidden",
                             "a.b.c.d", "caf\xc3\xa9.txt", "~1.TXT"})
        std::ofstream(host + "/" + name) << name;
    const std::string table = dosimpl::AliasTablePath(host);
    if (table.empty()) Fail("no alias table path");
    mkdir((root + "/state/iconara").c_str(), 0700);
    mkdir((root + "/state/iconara/aliases").c_str(), 0700);
    std::ofstream(table, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const std::map<std::string, std::string> first = Names("C:\\" + dir);
    std::set<std::string> files;
    for (const auto& [dos, file] : first) files.insert(file);
    if (files.size() != 9) Fail("a file has no name or two");
    const std::string again = dir + "B";
    if (symlink(host.c_str(), (root + "/" + again).c_str()) != 0) Fail("no second path");
    if (Names("C:\\" + again) != first) Fail("a second listing gives other names");

    // The round's files go; the tables stay in the state folder with the process.
    std::remove((root + "/" + again).c_str());
    for (const auto& [dos, file] : first) std::remove((host + "/" + file).c_str());
    rmdir(host.c_str());
    std::remove(table.c_str());
    std::remove((table + ".lock").c_str());
    return 0;
}
