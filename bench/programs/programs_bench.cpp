// A menu of the installed programs at scale, on a headless VGA screen set up as the menu sets
// itself up, with a fake desktop of --programs programs (500 by default) in a work folder: desktop
// files in 12 categories with varied names, two of three with a 48-pixel PNG icon of their own in
// hicolor, a tenth with a MIME type.
//
//   Build/N programs          the whole offer of an empty menu: every desktop file read, the
//                             pages and the first page made, the new icons written to both icon
//                             files, the menu file and its ties saved
//   StartCheck/N programs     what every start of a built menu costs when nothing was installed
//                             or removed: the applications folders listed, no file read
//   Update/10 new, 10 gone    the update after installs and removals, answered yes: every
//                             desktop file read, items added and removed, the menu saved
//   FindKey/N items           one key of find as you type, the list narrowed and drawn: the
//                             time of F3 with five letters less F3 with none, per letter
//   FindMatch/N items         the narrowing alone, per key
//   ReadEntries/N programs    every desktop file read and judged, as a build and an update do
//   update-desktop-database   the peer of that: Debian's desktop-file-utils reading the same files
//
// Run: build/bin/zk_bench_programs [--programs=N] (and any Google Benchmark flag, e.g.
//      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "menu/icons.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "overlay_services/find_items.h"
#include "overlay_services/installed_programs.h"
#include "overlay_services/program_updates.h"
#include "overlay_services/services.h"
#include "platform/bios/bios.h"
#include "platform/common/key_codes.h"
#include "platform/display/display.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Programs = 500;
fs::path Work;  // C: is mapped here; the menu lives in C:\ZK, the desktop in desk/

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "zk_bench_programs: %s\n", what.c_str());
    std::exit(1);
}

void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void SolidPng(const fs::path& p, int size, unsigned rgb) {
    fs::create_directories(p.parent_path());
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < data.size(); i += 4) {
        data[i] = static_cast<std::uint8_t>(rgb >> 16), data[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        data[i + 2] = static_cast<std::uint8_t>(rgb), data[i + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, p.c_str(), 0, data.data(), 0, nullptr)) Fail("cannot write " + p.string());
}

fs::path Applications() { return Work / "desk" / "usr" / "share" / "applications"; }

std::string ProgramName(int i) {
    static const char* first[] = {"Text",  "Image", "Sound",  "Web",      "Mail", "Chess", "Draw",
                                  "Music", "Video", "Disk",   "Terminal", "Calc", "Notes", "Maps",
                                  "Clock", "Photo", "Code",   "Archive",  "Scan", "Font",  "Network",
                                  "Power", "Print", "Screen", "Game"};
    static const char* second[] = {"Editor", "Viewer",  "Player", "Browser", "Manager",  "Tool",
                                   "Studio", "Monitor", "Reader", "Writer",  "Recorder", "Finder"};
    return std::string(first[i % 25]) + " " + second[(i / 25) % 12] + " " + std::to_string(i / 300 + 1);
}

void WriteProgram(int i) {
    static const char* categories[] = {"Office", "Development", "Graphics", "Network",   "Game",    "AudioVideo",
                                       "System", "Utility",     "Settings", "Education", "Science", "X-Other"};
    const std::string icon = i % 3 == 2 ? "" : "prog" + std::to_string(i);
    std::string text = "[Desktop Entry]\nType=Application\nName=" + ProgramName(i) + "\nName[de]=" + ProgramName(i) +
                       " (de)\nComment=Program number " + std::to_string(i) + "\nExec=prog-" + std::to_string(i) +
                       " --start %U\nCategories=" + categories[i % 12] + ";\n";
    if (!icon.empty()) text += "Icon=" + icon + "\n";
    if (i % 10 == 0) text += "MimeType=text/x-bench-" + std::to_string(i) + ";\n";
    WriteText(Applications() / ("org.bench.prog" + std::to_string(i) + ".desktop"), text);
    if (!icon.empty())
        SolidPng(Work / "desk" / "usr" / "share" / "icons" / "hicolor" / "48x48" / "apps" / (icon + ".png"), 48,
                 0x102030u * static_cast<unsigned>(i + 1));
}

void MakeDesktop() {
    WriteText(Work / "desk" / "usr" / "share" / "icons" / "hicolor" / "index.theme",
              "[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n");
    for (int i = 0; i < Programs; ++i) WriteProgram(i);
    fs::create_directories(Work / "desk" / "home" / ".local" / "share");
    setenv("HOME", (Work / "desk" / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (Work / "desk" / "home" / ".local" / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Work / "desk" / "usr" / "share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Work / "desk" / "home" / ".config").c_str(), 1);
    setenv("PATH", "/usr/bin:/bin", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
}

void OpenScreen() {
    setenv("ZK_VIDEO", "headless", 1);
    unsetenv("ZK_SCREENSHOT_DIR");
    unsetenv("ZK_SCREENSHOT");
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    if (GraphResult() != grOk) Fail("InitGraph failed");
    SetTextJustify(LeftText, CenterText);
    ComputeScreenLayout();
    ColorDisplay = GetMaxColor() >= 15 ? 1 : 0;
    MouseReset();
    MouseSetHandler(31, MouseEventHandler);
    MouseLimitX(0, MaxX);
    MouseLimitY(0, MaxY);
    ProgramDirectory = "C:\\ZK";
    ovl::DefaultSettings();
    Settings.ConfirmActions = 0;
    CurrentPage = 1;
    BuildCommandBar(BarMain, "");
    DrawScreenBars();
}

const fs::path MenuDir() { return Work / "ZK"; }

// The stock icon files as staged, the menu and its ties gone: an empty menu as installed.
void FreshMenu() {
    CloseIconFile();
    for (const char* name : {"ZK_COLOR.DEF", "ZK_MONO.DEF"})
        fs::copy_file(fs::path(ZK_STAGE_DIR) / name, MenuDir() / name, fs::copy_options::overwrite_existing);
    for (const auto& e : fs::directory_iterator(MenuDir()))
        if (e.path().filename().string().rfind("ZKRUN", 0) == 0) fs::remove(e.path());
    fs::remove(MenuDir() / "MENU.TXT");
    fs::remove(MenuDir() / "MENU.XDG");
    NoteMenuFileOnDisk(Settings.MenuFileName.View(), false, "");
    ResetPages();
    if (!OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 30, true)) Fail("the icon file could not be opened");
}

// The built menu, kept aside so that each repetition starts from it.
void KeepBuilt(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(MenuDir()))
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}
void RestoreBuilt(const fs::path& from) {
    if (!fs::exists(from)) {  // the build was not among the benchmarks run
        FreshMenu();
        ovl::BuildMenuFromInstalledPrograms();
        KeepBuilt(from);
    }
    CloseIconFile();
    for (const auto& e : fs::directory_iterator(MenuDir()))
        if (e.path().filename().string().rfind("ZKRUN", 0) == 0) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), MenuDir() / e.path().filename(), fs::copy_options::overwrite_existing);
    ResetPages();
    if (!OpenIconFile("C:\\ZK\\ZK_COLOR.DEF", 30, true)) Fail("the icon file could not be opened");
    int error = 0;
    if (!LoadMenuFile(error) || error != 0) Fail("the built menu does not load");
    std::string bytes;
    DosReadWholeFile(Settings.MenuFileName.View(), bytes);
    NoteMenuFileOnDisk(Settings.MenuFileName.View(), true, bytes);
}

int SoftwareItems() {
    int n = 0;
    for (int p = 1; p <= PageCount; ++p)
        for (const MenuItem* it = PageItems[p]; it; it = it->Next) n += it->Kind == KindSoftware;
    return n;
}

void BM_Build(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FreshMenu();
        state.ResumeTiming();
        ovl::BuildMenuFromInstalledPrograms();
    }
    state.counters["items"] = SoftwareItems();
    state.counters["pages"] = [] {
        int n = 0;
        for (int p = 1; p <= PageCount; ++p) n += PageItems[p] != nullptr;
        return n;
    }();
    if (SoftwareItems() != Programs) state.SkipWithError("not every program is on the menu");
    if (!fs::exists(MenuDir() / "MENU.XDG")) state.SkipWithError("no ties were written");
    KeepBuilt(Work / "built");
}

void BM_StartCheck(benchmark::State& state) {
    RestoreBuilt(Work / "built");
    FreshStart = 1;
    const std::string before = [] {
        std::string t;
        DosReadWholeFile("C:\\ZK\\MENU.XDG", t);
        return t;
    }();
    for (auto _ : state) ovl::OfferProgramUpdate();  // nothing changed: no question
    std::string after;
    DosReadWholeFile("C:\\ZK\\MENU.XDG", after);
    if (after != before) state.SkipWithError("the unchanged folders were taken for a change");
}

// F3 with the letters typed and Esc; the keys wait in the keyboard buffer, so no input is waited for.
double TimeFind(std::string_view letters) {
    for (char c : letters) BiosPushKey(static_cast<std::uint8_t>(c));
    BiosPushKey(KeyEsc);
    const auto t0 = Clock::now();
    ovl::F3Command();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FindKey(benchmark::State& state) {
    RestoreBuilt(Work / "built");
    const std::string letters = "edito";
    for (auto _ : state) {
        const double typed = TimeFind(letters);
        const double none = TimeFind("");
        state.SetIterationTime(std::max(0.0, typed - none) / static_cast<double>(letters.size()));
    }
    state.counters["items"] = static_cast<double>(ItemCount);
    // The letters reached the find line (the dialog's table stays after it closed).
    TimeFind(letters);
    if (Controls[2].Text.View() != letters) state.SkipWithError("the letters did not reach the find line");
}

void BM_FindMatch(benchmark::State& state) {
    RestoreBuilt(Work / "built");
    ovl::ItemFinder finder;
    finder.Collect(1);
    std::vector<ovl::ItemFinder::Found> found;
    const char* texts[] = {"e", "ed", "edi", "edit", "edito"};
    std::size_t k = 0, matched = 0;
    for (auto _ : state) {
        finder.Match(texts[k++ % 5], found);
        matched += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["items"] = static_cast<double>(finder.Size());
    if (matched == 0) state.SkipWithError("nothing matched");
}

void BM_Update(benchmark::State& state) {
    RestoreBuilt(Work / "built");
    // Ten programs installed and ten removed since the build.
    for (int i = 0; i < 10; ++i) {
        WriteProgram(Programs + i);
        fs::remove(Applications() / ("org.bench.prog" + std::to_string(i * 7) + ".desktop"));
    }
    bool changed = true;
    for (auto _ : state) {
        state.PauseTiming();
        RestoreBuilt(Work / "built");
        BiosPushKey(KeyEnter);  // the offer: yes
        state.ResumeTiming();
        changed = changed && ovl::OfferProgramUpdateNow();
    }
    if (!changed || SoftwareItems() != Programs) state.SkipWithError("the update did not take in the changes");
    state.counters["items"] = SoftwareItems();
}

// The part of a build and an update that update-desktop-database does too: every desktop file
// read and judged.
void BM_ReadEntries(benchmark::State& state) {
    const ovl::DesktopEnvironment env = ovl::DesktopEnvironment::FromHost();
    std::size_t shown = 0;
    for (auto _ : state) shown = ovl::InstalledPrograms(env).size();
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_UpdateDesktopDatabase(benchmark::State& state) {
    const std::string command = "update-desktop-database -q '" + Applications().string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("update-desktop-database failed");
            break;
        }
    fs::remove(Applications() / "mimeinfo.cache");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--programs=", 11) == 0) {
            Programs = std::atoi(argv[i] + 11);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The work folder under TMPDIR (else /tmp), removed at the end.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_bench_programs_XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("no work folder");
    Work = pattern;
    fs::create_directories(MenuDir());
    MakeDesktop();
    DosMapDrives("C=" + Work.string());
    DosChDir("C:\\ZK");
    OpenScreen();
    Settings.MenuFileName = "C:\\ZK\\MENU.TXT";
    const std::string n = std::to_string(Programs);
    benchmark::RegisterBenchmark(("Build/" + n + " programs").c_str(), BM_Build)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StartCheck/" + n + " programs").c_str(), BM_StartCheck)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindKey/" + n + " items").c_str(), BM_FindKey)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindMatch/" + n + " items").c_str(), BM_FindMatch)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Update/10 new, 10 gone", BM_Update)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ReadEntries/" + n + " programs").c_str(), BM_ReadEntries)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("update-desktop-database/" + n + " programs").c_str(), BM_UpdateDesktopDatabase)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseIconFile();
    ResetPages();
    CloseGraph();
    std::error_code ec;
    fs::remove_all(Work, ec);
    return 0;
}
