// Drawing benchmarks on a headless VGA screen (640x480, 16 colours), set up as the menu sets
// itself up: the graphics mode, the screen layout, the mouse driver with the program's handler,
// the default settings, the staged colour icon file and 60 Software items on page 1.
//
//   RepaintWorkArea/60 icons         the whole WorkArea cleared and every icon and label drawn
//   RepaintWorkArea/60, cache 8      the same with an icon cache smaller than the icons in use,
//                                    so that most icons are read from the file again
//   RepaintWorkArea/empty page       only the clear of the WorkArea
//   Bar/full screen                  one solid Bar over 640x480
//   DrawIcon/60 icons                60 DrawIcon calls (mask or-ed in, picture and-ed), no labels
//   WritePng/full screen             one numbered-frame PNG as ZK_SCREENSHOT_DIR writes it
//
// Run: build/bin/zk_bench_graphics   (any Google Benchmark flag works, e.g.
//      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "menu/icons.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "overlay_services/services.h"
#include "platform/display/display.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/layout.h"
#include "screen/main_screen.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int ItemCountOnPage = 60;
constexpr int Columns = 10;  // 10 x 6 items of 60 x 46 pixels fill the 639 x 415 WorkArea
constexpr std::string_view Keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@#$%&*()+{}[]:;<>?!/|\\\"^-";

std::string WorkDir;

// Fails the whole run with a message: a benchmark of a screen that did not open measures nothing.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "zk_bench_graphics: %s\n", what.c_str());
    std::exit(1);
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
    ovl::DefaultSettings();
    CurrentPage = 1;
    BuildCommandBar(BarMain, "");
    DrawScreenBars();
}

// The staged icon file, copied into a folder of our own mapped as drive C.
void OpenIcons(std::uint8_t cacheSize) {
    CloseIconFile();
    if (!OpenIconFile("C:\\ZK_COLOR.DEF", cacheSize, true)) Fail("the icon file could not be opened");
    if (IconCount < 2) Fail("the icon file holds " + std::to_string(IconCount) + " icon(s); build the stage first");
}

void PrepareIconFolder() {
    char pattern[] = "/tmp/zk_bench_graphics_XXXXXX";
    if (!mkdtemp(pattern)) Fail("no work folder");
    WorkDir = pattern;
    const fs::path source = fs::path(ZK_STAGE_DIR) / "ZK_COLOR.DEF";
    std::error_code ec;
    fs::copy_file(source, fs::path(WorkDir) / "ZK_COLOR.DEF", ec);
    if (ec) Fail("cannot copy " + source.string() + ": " + ec.message());
    DosMapDrives("C=" + WorkDir);
    DosChDir("C:\\");
}

// 60 Software items on page 1, every icon of the file used in turn, labels of a typical length.
void CreateItems(int count) {
    ResetPages();
    CurrentPage = 1;
    for (int i = 0; i < count; ++i) {
        const int x = 2 + (i % Columns) * 63, y = 2 + (i / Columns) * 68;
        const std::string title = "Program " + std::to_string(i + 1);
        if (!CreateItem(KindSoftware, Keys[static_cast<std::size_t>(i) % Keys.size()], 1, 0,
                        static_cast<std::int16_t>(i % IconCount), static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 60, 46, 0, title, "C:\\", "true", "", 1))
            Fail("CreateItem failed");
    }
}

// Sum of the WorkArea's pixels, so that the drawing cannot be dropped and a broken paint shows.
long WorkAreaChecksum() {
    const FrameBuffer& fb = ActiveFrameBuffer();
    long sum = 0;
    for (int y = WorkArea.y; y < WorkArea.y + WorkArea.height; ++y)
        for (int x = WorkArea.x; x < WorkArea.x + WorkArea.width; ++x)
            sum += fb.Pixels[static_cast<std::size_t>(y) * fb.Width + x];
    return sum;
}

void RepaintWhole(benchmark::State& state, int items, std::uint8_t cacheSize) {
    OpenIcons(cacheSize);
    CreateItems(items);
    for (auto _ : state) {
        RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
        benchmark::ClobberMemory();
    }
    // A painted page differs from a cleared one: the counter makes a silent no-op visible.
    const long painted = WorkAreaChecksum();
    CreateItems(0);
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    state.counters["ink"] = static_cast<double>(painted - WorkAreaChecksum());
    if (items > 0 && painted == WorkAreaChecksum()) state.SkipWithError("the repaint drew no icon");
}

void BM_RepaintWorkArea60(benchmark::State& state) { RepaintWhole(state, ItemCountOnPage, 30); }
void BM_RepaintWorkArea60SmallCache(benchmark::State& state) { RepaintWhole(state, ItemCountOnPage, 8); }
void BM_RepaintWorkAreaEmpty(benchmark::State& state) { RepaintWhole(state, 0, 30); }

void BM_BarFullScreen(benchmark::State& state) {
    SetViewPort(0, 0, MaxX, MaxY, ClipOn);
    int colour = 0;
    for (auto _ : state) {
        SetFillStyle(SolidFill, colour);
        Bar(0, 0, MaxX, MaxY);
        colour = (colour + 1) & 15;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (MaxX + 1) * (MaxY + 1));
}

void BM_DrawIcon60(benchmark::State& state) {
    OpenIcons(30);
    SetViewPort(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width, WorkArea.y + WorkArea.height, ClipOn);
    for (auto _ : state) {
        for (int i = 0; i < ItemCountOnPage; ++i)
            DrawIcon(static_cast<std::int16_t>(i % IconCount), 2 + (i % Columns) * 63 + 15, 2 + (i / Columns) * 68,
                     true);
        benchmark::ClobberMemory();
    }
    SetViewPort(0, 0, MaxX, MaxY, ClipOn);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * ItemCountOnPage);
}

void BM_WritePngFullScreen(benchmark::State& state) {
    OpenIcons(30);
    CreateItems(ItemCountOnPage);
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    const std::string file = WorkDir + "/frame.png";
    for (auto _ : state) {
        if (!WritePng(ActiveFrameBuffer(), file)) {
            state.SkipWithError("WritePng failed");
            break;
        }
    }
    std::error_code ec;
    state.counters["png_bytes"] = static_cast<double>(fs::file_size(file, ec));
}

}  // namespace

BENCHMARK(BM_RepaintWorkArea60)->Name("RepaintWorkArea/60 icons")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintWorkArea60SmallCache)->Name("RepaintWorkArea/60 icons, cache 8")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintWorkAreaEmpty)->Name("RepaintWorkArea/empty page")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarFullScreen)->Name("Bar/full screen")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIcon60)->Name("DrawIcon/60 icons")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WritePngFullScreen)->Name("WritePng/full screen")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PrepareIconFolder();
    OpenScreen();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseIconFile();
    ResetPages();
    CloseGraph();
    std::error_code ec;
    fs::remove_all(WorkDir, ec);
    return 0;
}
