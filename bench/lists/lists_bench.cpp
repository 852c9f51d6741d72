// Fills list boxes from large directories and compares them with find and sort over the same
// files, in one run:
//   1. a flat directory of N files (default 20,000), a fifth of them with long host names that
//      need 8.3 aliases, filled as a FileList with mask *.*;
//   2. a tree of M files (default 200,000: 20 directories of 20 subdirectories of M/400 files,
//      again a fifth with long names), filled as a SearchList of the whole drive;
//   3. the same directory and tree listed by `find -type f | LC_ALL=C sort` (the shell
//      pipeline, output to /dev/null);
//   4. paging through the whole search list (PgDn to the end, then End and Home) and looking
//      entries up at random positions, which must not depend on the list's length.
// Prints the first fill (the DOS layer reads every directory for the first time) and the median
// of N repetitions, each beside find and sort of the same repetition. The work folder is removed
// at the end, unless --reuse keeps it (and takes the files made by an earlier --reuse run, so that
// a profiler sees the fills alone). A --reuse run after another is the first fill after a restart
// (every folder's alias table there); --forget-aliases removes the tables first, for the first
// listing ever; --fills-only leaves out find, paging and lookups (for a profiler).
#include "dialogs/input.h"
#include "lists/dir_lists.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/startup.h"
#include "platform/display/display.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Deterministic names: mostly 8.3 names in mixed case, every fifth a long name with blanks.
std::string NameOf(int i) {
    static const char* ext[] = {"TXT", "doc", "EXE", "dat", "Bat", "c"};
    char buf[96];
    if (i % 5 == 4)
        std::snprintf(buf, sizeof buf, "Quarterly report number %06d of the year.%s", i, ext[i % 6]);
    else
        std::snprintf(buf, sizeof buf, "%c%07d.%s", 'A' + (i * 7) % 26, i, ext[i % 6]);
    return buf;
}

void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << 'x'; }

double Shell(const std::string& command) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Seconds(t0, Clock::now());
}

std::uint8_t OpenList(std::uint8_t kind, const char* path, const char* mask) {
    return OpenListBox(kind, White, Black, LightGray, Blue, White, 0, path, mask, 0, 42, 639, 415, false, false);
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 5, files = 20000, tree = 200000;
    std::string work;
    bool reuse = false, fillsOnly = false, forgetAliases = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reuse")) reuse = true;
        if (!std::strcmp(argv[i], "--fills-only")) fillsOnly = true;
        if (!std::strcmp(argv[i], "--forget-aliases")) forgetAliases = true;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--reuse") || !std::strcmp(argv[i], "--fills-only") ||
            !std::strcmp(argv[i], "--forget-aliases")) {
            --i;
            continue;
        }
        if (!std::strcmp(argv[i], "--reps"))
            reps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--files"))
            files = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--tree"))
            tree = std::max(400, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--work"))
            work = argv[i + 1];
    }
    if (work.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        work = std::string(tmp ? tmp : "/tmp") + "/zk_bench_lists";
    }
    const fs::path flat = fs::path(work) / "flat", deep = fs::path(work) / "tree";
    const fs::path madeMark = fs::path(work) / ("made-" + std::to_string(files) + "-" + std::to_string(tree));
    const bool haveFiles = reuse && fs::exists(madeMark);
    if (!haveFiles) fs::remove_all(work);
    fs::create_directories(flat);
    fs::create_directories(deep);

    auto t0 = Clock::now();
    const int perDir = tree / 400;
    int made = haveFiles ? perDir * 400 : 0;
    for (int i = 0; i < files && !haveFiles; ++i) Touch(flat / NameOf(i));
    for (int a = 0; a < 20 && !haveFiles; ++a) {
        for (int b = 0; b < 20; ++b) {
            char dir[64];
            std::snprintf(dir, sizeof dir, "DIR%02d/%s%02d", a, b % 5 == 4 ? "Long sub directory " : "SUB", b);
            const fs::path d = deep / dir;
            fs::create_directories(d);
            for (int i = 0; i < perDir; ++i) Touch(d / NameOf(made++));
        }
    }
    if (reuse) Touch(madeMark);
    // The first listing ever of these folders: no alias tables yet (every long name gets one).
    if (forgetAliases) fs::remove_all(fs::path(work) / "state");
    std::printf("%s %d files in %s and %d files in %s (%.1f s)\n", haveFiles ? "took" : "made", files, flat.c_str(),
                made, deep.c_str(), Seconds(t0, Clock::now()));

    setenv("ZK_VIDEO", "headless", 1);
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    if (GraphResult() != grOk) {
        std::fprintf(stderr, "no graphics\n");
        return 1;
    }
    ComputeScreenLayout();
    // The alias tables the listings keep go to the work folder too, not to the user's state.
    setenv("XDG_STATE_HOME", (fs::path(work) / "state").c_str(), 1);
    DosMapDrives("C=" + flat.string() + ";D=" + deep.string());
    DriveLetters = "CD";
    ProgramDirectory = "C:\\";
    InitListBoxes();

    std::vector<double> fileFill, searchFill, findFlat, findTree;
    std::int32_t fileCount = 0, searchCount = 0;
    for (int r = 0; r < reps; ++r) {
        // The first repetition also reads the directories for the first time.
        auto a = Clock::now();
        std::uint8_t s = OpenList(FileList, "C:\\", "*.*");
        fileFill.push_back(Seconds(a, Clock::now()));
        fileCount = ListBoxes[s].count;
        CloseListBox(s);

        a = Clock::now();
        s = OpenList(SearchList, "D:\\", "*.*");
        searchFill.push_back(Seconds(a, Clock::now()));
        searchCount = ListBoxes[s].count;
        CloseListBox(s);

        if (fillsOnly) continue;
        findFlat.push_back(Shell("find '" + flat.string() + "' -type f | LC_ALL=C sort > /dev/null"));
        findTree.push_back(Shell("find '" + deep.string() + "' -type f | LC_ALL=C sort > /dev/null"));
    }
    if (fillsOnly) {
        // For a profiler: the fills alone, no find, no paging.
        CloseGraph();
        for (int r = 0; r < reps; ++r)
            std::printf("rep %d: FileList %.3f s, SearchList %.3f s\n", r + 1, fileFill[r], searchFill[r]);
        if (!reuse) fs::remove_all(work);
        return 0;
    }

    // Scrolling and lookups in the long list.
    std::uint8_t s = OpenList(SearchList, "D:\\", "*.*");
    auto a = Clock::now();
    int pages = 0;
    for (std::int32_t last = -1; ListBoxes[s].top != last; ++pages) {
        last = ListBoxes[s].top;
        ScrollListBox(s, PageDown);
    }
    const double paging = Seconds(a, Clock::now());
    a = Clock::now();
    SelectListItem(s, ListBoxes[s].count - 1);
    SelectListItem(s, 0);
    const double endHome = Seconds(a, Clock::now());
    std::mt19937 rng(1);
    a = Clock::now();
    std::size_t sum = 0;
    constexpr int Lookups = 100000;
    for (int i = 0; i < Lookups; ++i)
        sum += EntryAt(s, static_cast<std::int32_t>(rng() % ListBoxes[s].count))->text.size();
    const double lookups = Seconds(a, Clock::now());
    CloseListBox(s);
    CloseGraph();

    for (int r = 0; r < reps; ++r)
        std::printf("rep %d: FileList %.3f s, SearchList %.3f s, find flat %.3f s, find tree %.3f s\n", r + 1,
                    fileFill[r], searchFill[r], findFlat[r], findTree[r]);
    std::printf("\n%-44s %10s %10s\n", "", "first", "median");
    std::printf("%-44s %9.3fs %9.3fs   (%d entries)\n", "FileList of the flat directory", fileFill[0], Median(fileFill),
                fileCount);
    std::printf("%-44s %9.3fs %9.3fs\n", "find | sort of the flat directory", findFlat[0], Median(findFlat));
    std::printf("%-44s %9.3fs %9.3fs   (%d entries)\n", "SearchList of the tree", searchFill[0], Median(searchFill),
                searchCount);
    std::printf("%-44s %9.3fs %9.3fs\n", "find | sort of the tree", findTree[0], Median(findTree));
    std::printf("\nFileList / find|sort: first %.2f, median %.2f; SearchList / find|sort: first %.2f, median %.2f\n",
                fileFill[0] / findFlat[0], Median(fileFill) / Median(findFlat), searchFill[0] / findTree[0],
                Median(searchFill) / Median(findTree));
    std::printf("paging through the search list: %d pages in %.3f s (%.2f ms a page, drawn)\n", pages, paging,
                1000 * paging / std::max(1, pages));
    std::printf("End then Home: %.3f ms; %d random lookups: %.3f ms (checksum %zu)\n", 1000 * endHome, Lookups,
                1000 * lookups, sum);
    if (!reuse) fs::remove_all(work);
    return 0;
}
