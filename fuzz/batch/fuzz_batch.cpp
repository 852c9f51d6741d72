// libFuzzer target: batch files run by the start batch's interpreter. The input is up to three
// batch texts separated by NUL bytes, written as C:\ZK\FUZZ.BAT, C:\ZK\A.BAT and C:\ZK\B.BAT on a
// scratch drive C:, so that lines can hand over to, CALL and run one another; FUZZ.BAT is run.
// Host programs and the DOS shell are stubbed (nothing is started); a batch that never ends is
// stopped by a budget of lines, as Ctrl+C and "Y" would stop it. Faults: a crash, a sanitizer
// report, a hang past libFuzzer's timeout, CALL depth not back at 0 or beyond its limit.
#include "platform/dos/dos.h"
#include "zk/batch_interpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Scratch {
    std::string Root;
    std::vector<std::pair<std::string, std::string>> Environment;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-fuzz-batch-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        Root = pattern;
        mkdir((Root + "/ZK").c_str(), 0700);
        // SET and PATH change the process's environment: each input starts from this one.
        for (char** e = environ; *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (eq) Environment.emplace_back(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
        }
    }
    ~Scratch() {
        for (const char* name : {"FUZZ.BAT", "A.BAT", "B.BAT"}) std::remove((Root + "/ZK/" + name).c_str());
        rmdir((Root + "/ZK").c_str());
        rmdir(Root.c_str());
    }
    void RestoreEnvironment() const {
        clearenv();
        for (const auto& [name, value] : Environment) setenv(name.c_str(), value.c_str(), 1);
    }
};

Scratch& TheScratch() {
    static Scratch s;
    return s;
}

void WriteHost(const std::string& path, const char* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& s = TheScratch();
    const char* text = reinterpret_cast<const char*>(data);
    const char* names[] = {"FUZZ.BAT", "A.BAT", "B.BAT"};
    std::size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t end = start;
        while (end < size && (k == 2 || text[end] != '\0')) ++end;
        WriteHost(s.Root + "/ZK/" + names[k], text + std::min(start, size), start < size ? end - start : 0);
        start = end + 1;
    }
    s.RestoreEnvironment();
    DosMapDrives("C=" + s.Root);
    if (DosChDir("C:\\ZK") != DosOk) std::abort();

    BatchContext ctx;
    ctx.Host.RunHost = [](const std::string& command, const std::string&) {
        return static_cast<int>(command.size() % 7);
    };
    ctx.Host.RunShell = [](const std::string&, const std::string&) {};
    ctx.Host.Print = [](const std::string&) {};
    ctx.Host.AskTerminate = [] { return true; };
    ctx.Options.MenuDirectory = s.Root + "/ZK";
    ctx.State.LineBudget = 2000;
    RunBatchFile("C:\\ZK\\FUZZ.BAT", ctx);
    if (ctx.State.CallDepth != 0 || ctx.State.LineBudget < -1) __builtin_trap();
    return 0;
}
