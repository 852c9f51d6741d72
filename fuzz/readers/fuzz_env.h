// What the readers' fuzz targets share: a scratch directory of their own as drive C: (the program
// and menu directory), a headless screen in a chosen mode, the services reachable through the
// program's own entry table, a keyboard that answers every box with ENTER, so that an error
// message never waits for a user who is not there, and pauses that take no time.
#pragma once

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "lists/list_box.h"
#include "menu/heap.h"
#include "menu/icons.h"
#include "menu/overlay.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/mouse/mouse.h"
#include "screen/layout.h"
#include "screen/paths.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz_env {

inline std::string Root;

// A box that waits gets ENTER; a run that keeps asking is a hang the fuzzer's timeout reports.
inline void AnswerEveryBox(int) {
    static bool inside = false;  // BiosKeyPressed pumps too
    if (inside || !WaitingForInput()) return;
    inside = true;
    const bool pending = BiosKeyPressed();
    inside = false;
    if (!pending) BiosPushKey(0x1C0D);
}

inline void OpenScreen(int driver, int mode) {
    int d = driver, m = mode;
    InitGraph(d, m, "");
    if (GraphResult() != grOk) {
        std::fprintf(stderr, "fuzz: graphics mode %d/%d did not open\n", driver, mode);
        std::abort();
    }
    SetTextJustify(LeftText, CenterText);
    ComputeScreenLayout();
    ColorDisplay = GetMaxColor() >= 15 ? 1 : 0;
    MouseReset();
    MouseSetHandler(31, MouseEventHandler);
    MouseLimitX(0, MaxX);
    MouseLimitY(0, MaxY);
    MouseEventMask = 0;
}

// Once per process: the scratch directory, the drive, the services, the VGA screen.
inline void Start() {
    if (!Root.empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    Root = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    });
    setenv("ZK_VIDEO", "headless", 1);
    unsetenv("ZK_SCREENSHOT");
    unsetenv("ZK_SCREENSHOT_DIR");
    DosMapDrives("C=" + Root);
    DosChDir("C:\\");
    SetHeapLimit(NoHeapLimit);
    // The services are linked into the target itself; the entry table finds them there.
    OpenOverlayFromHandle(dlopen(nullptr, RTLD_NOW));
    ProgramDirectory = "C:\\";
    SettingsPath = "C:\\ZK.INF";
    AppBatchPath = "C:\\ZK_APP.BAT";
    OpenScreen(VGA, VGAHi);
    SetPumpHook(AnswerEveryBox);
    SetDelaysSkipped(true);
    QuietMode = false;
}

inline void WriteHost(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(Root + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadHost(const std::string& name) {
    std::ifstream in(Root + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A finding that is not a crash: the message, then abort so that the input is kept.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz_env
