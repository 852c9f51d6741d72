// The run of the menu program: start-up in its fixed order, the main loop, shut-down.
#include "menu/startup.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "menu/icons.h"
#include "menu/launch_report.h"
#include "menu/main_loop.h"
#include "menu/overlay.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/common/host_files.h"
#include "platform/common/host_process.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/clock.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::string_view ProgramFileName = "ZK_PROG";

// The number at the start of a text; 0 when there is none, as the switches read numbers.
long SwitchNumber(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// The switch's value: its text from the third character on.
std::string_view SwitchValue(const PString<255>& sw) {
    return sw.size() > 2 ? sw.View().substr(2) : std::string_view();
}

bool ChangeToProgramDir(std::string_view dir) {
    if (dir.empty() || dir == ProgramDirectory.View()) return false;
    DosChDir(dir);
    DosGetCurDir(0, ProgramDirectory);
    return true;
}

bool GreetingAsked = false;
bool EmsAsked = false;
int GraphInitResult = 0;

}  // namespace

void FindProgramDirectory() {
    DosGetCurDir(0, ProgramDirectory);
    if (!FileExists(JoinPath(ProgramDirectory.View(), ProgramFileName).View())) {
        bool found = false;
        std::string path = DosGetEnv("PATH");
        std::size_t start = 0;
        while (!found && start <= path.size()) {
            std::size_t end = path.find(';', start);
            if (end == std::string::npos) end = path.size();
            std::string_view entry = std::string_view(path).substr(start, end - start);
            if (!entry.empty() && FileExists(JoinPath(entry, ProgramFileName).View())) {
                PathString dir, name;
                SplitPath(JoinPath(entry, ProgramFileName).View(), dir, name);
                ChangeToProgramDir(dir.View());
                found = true;
            }
            start = end + 1;
        }
        if (!found) {
            // Started by a full host path outside PATH: the host knows where the program file is.
            std::string exe = HostProgramPath();
            std::size_t slash = exe.rfind('/');
            PathString dosExe;
            if (slash != std::string::npos && HostToDosPath(slash == 0 ? "/" : exe.substr(0, slash), dosExe))
                ChangeToProgramDir(dosExe.View());
        }
    }
    // The overlay and the data files are opened relative to the program directory.
    std::string host;
    if (DosToHostPath(ProgramDirectory.View(), host) == DosOk && !ChangeHostDirectory(host)) {
        // The DOS side is current there already; the overlay is then looked for where we are.
    }
}

bool InstallUserGraphicsDriver(std::string_view name) {
    int driver = InstallUserDriver(std::string(name).c_str(), nullptr);
    if (driver == grError) return false;
    GraphDriver = driver;
    GraphMode = 0;
    return true;
}

bool InitMenuProgram(bool& userDriverFailed) {
    userDriverFailed = false;
    QuietMode = false;
    PString<255> sw;
    bool userDriver = false;
    GraphDriver = Detect;
    GraphMode = 0;
    if (GetSwitch('U', sw)) {
        if (!InstallUserGraphicsDriver(SwitchValue(sw))) {
            userDriverFailed = true;
            return false;
        }
        userDriver = true;
    }
    if (GetSwitch('G', sw)) {
        std::string_view value = SwitchValue(sw);
        std::size_t dot = value.find('.');
        if (dot == std::string_view::npos) {
            if (!userDriver) GraphDriver = 0;
            GraphMode = 0;
        } else {
            if (!userDriver) GraphDriver = static_cast<int>(SwitchNumber(value.substr(0, dot)));
            GraphMode = static_cast<int>(SwitchNumber(value.substr(dot + 1, 2)));
        }
    }
    IconCacheSize = 30;
    if (GetSwitch('I', sw)) {
        std::string_view value = SwitchValue(sw);
        long n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && end == value.data() + value.size() && n >= 0)
            IconCacheSize = static_cast<std::uint8_t>(n > 255 ? 255 : n);
    }
    FreshStart = GetSwitch('X', sw) ? 0 : 1;
    PathString menuDir = GetMenuDirectory();
    AppBatchPath = JoinPath(menuDir.View(), "ZK_APP.BAT");
    SettingsPath = JoinPath(menuDir.View(), "ZK.INF");
    InitMacros(ReportMacroError);
    InitGraph(GraphDriver, GraphMode, "");
    GraphInitResult = GraphResult();
    LoadSettings();
    if (GetSwitch('P', sw)) CurrentPage = 1;
    if (GetSwitch('M', sw)) Settings.MenuFileName = SwitchValue(sw);
    // The menu file is named by its full path from here on, so that no directory a dialog makes
    // current (the file chooser's) can move where it is read from or saved to.
    Settings.MenuFileName = FullPathFromProgramDirectory(Settings.MenuFileName.View());
    if (GetSwitch('C', sw) && FreshStart) {
        MacroFileName = FullPathFromProgramDirectory(SwitchValue(sw));
        Settings.MacroLine = 0;
        MacroMode = MacroPlaying;
        MacroSpeed = 0;
    }
    if (GraphInitResult != grOk) return false;
    if (GraphDriver == HercMono) BiosSetVideoModeByte(6);
    ColorDisplay = GetMaxColor() >= 15 ? 1 : 0;
    IconFilePath = JoinPath(ProgramDirectory.View(), ColorDisplay ? "ZK_COLOR.DEF" : "ZK_MONO.DEF");
    SetTextJustify(LeftText, CenterText);
    ResetPages();  // empty lists, the start-up titles and passwords, ItemCount 0
    ComputeScreenLayout();
    IdleDeadline = 100.0;
    ClockEnabled = true;
    LeaveMenu = 0;
    DialogShown = false;
    BarMessageShown = false;
    StatusMessageShown = false;
    if (CurrentPage < 1 || CurrentPage > PageCount || FreshStart) CurrentPage = 1;
    ListDrives(DriveLetters);
    InitMouseCursors();
    InitListBoxes();
    return true;
}

void RemoveStaleReplaceFiles() {
    PathString menuFileDir, full;
    if (DosFullPath(Settings.MenuFileName.View(), full) == DosOk) {
        std::size_t slash = full.View().rfind('\\');
        if (slash != std::string_view::npos) menuFileDir = full.View().substr(0, slash == 2 ? 3 : slash);
    }
    for (const PathString& dir : {ProgramDirectory, GetMenuDirectory(), menuFileDir})
        if (!dir.empty()) DosRemoveStaleScratchFiles(dir.View());
}

void ShowGreeting() {
    int hour = GetTime().Hour;
    const char* text = hour < 12 ? "Good morning!" : hour < 17 ? "Good afternoon!" : "Good evening!";
    ShowMessage(text);
    EndDialog();
}

namespace {

bool MainLoopReached = false;

// Headless, with no macro left to play and no key waiting, no input can ever come: the run ends
// without a launch batch, so the start batch ends too. In the main loop it ends as a shut-down
// does (ZK.INF saved); in a box of the start-up it ends as the early exits do, saving nothing.
[[noreturn]] void EndRunWithoutInput() {
    std::fputs("zk_prog: no input left (headless without a macro to play); the menu ends.\n", stderr);
    InputEndedHandler = nullptr;
    if (MainLoopReached) SaveSettings();
    if (MacroMode > 0) StopMacro();
    FreeAllItems();
    CloseIconFile();
    MouseReset();
    CloseGraph();
    std::exit(0);
}

// A box the menu opens on its own at start-up never takes the events of a macro that is to play
// (from /C, or resumed after a launch): while the start-up can show one, the macro is held (the
// box waits for the user), and it goes on once the menu is ready.
std::uint8_t HeldMacroMode = MacroOff;

void HoldMacro() {
    HeldMacroMode = MacroOff;
    if (MacroMode != MacroPlaying) return;
    HeldMacroMode = MacroMode;
    MacroMode = MacroOff;
}

void ReleaseMacro() {
    if (HeldMacroMode == MacroOff) return;
    MacroMode = HeldMacroMode;
    HeldMacroMode = MacroOff;
}

// Shut-down from its third step: the mouse and the graphics mode.
int EndRun() {
    MouseReset();
    CloseGraph();
    return 0;
}

}  // namespace

int RunMenuProgram(int argc, const char* const* argv) {
    SetProgramParameters(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
    FindProgramDirectory();
    int overlayResult = OpenOverlayFile();
    bool userDriverFailed = false;
    if (!InitMenuProgram(userDriverFailed)) {
        std::fputs(userDriverFailed ? "Error installing graphics driver!\n" : "Graphics driver not found!\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    RemoveStaleReplaceFiles();
    InputEndedHandler = EndRunWithoutInput;
    PString<255> sw;
    GreetingAsked = GetSwitch('H', sw);
    EmsAsked = GetSwitch('E', sw);

    MouseReset();
    // Movement, both buttons pressed and released, and the wheel.
    MouseSetHandler(31 | MouseWheelMoved, MouseEventHandler);
    MouseLimitX(0, MaxX);
    MouseLimitY(0, MaxY);
    SetMouseSpeed(Settings.MouseSpeed);

    BuildCommandBar(BarMain, ProductBanner);
    DrawScreenBars();
    ShowPage(CurrentPage, false);
    MouseShow();
    HoldMacro();

    if (overlayResult != 0) {
        ShowMessage("Unable to open OVR file!");
        return EndRun();
    }
    // The overlay is loaded whole into memory already: there is no expanded-memory step to fail.
    if (EmsAsked) ReportOverlayLoad(0);
    if (!OpenIconFile(IconFilePath.View(), IconCacheSize, ColorDisplay != 0)) {
        ShowMessage("Unable to open Icon DEF file!");
        return EndRun();
    }
    if (!LoadMenuFile()) {
        FreeAllItems();
        CloseIconFile();
        return EndRun();
    }
    TitleText.clear();
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    if (!FreshStart && Settings.TimeLog) LogEvent(2, "");
    DrawTitleBar();
    FlushKeyboard();
    ReleaseMacro();
    if (MacroMode == MacroRecording)
        StartRecording(MacroFileName.View(), false);
    else if (MacroMode > 0 && !MacroOpen)
        StartPlayback(MacroFileName.View(), Settings.MacroLine, MacroSpeed);
    else if (GreetingAsked && FreshStart && MacroMode == MacroOff)
        ShowGreeting();
    // What the last launch reported and what the menu offers at its start (to build an empty menu,
    // to bring a built one up to date) wait for a playing macro to end.
    LaunchReportAfterMacro = FreshStart ? "" : TakeLaunchReport();
    StartOfferAfterMacro = true;
    if (MacroMode != MacroPlaying) ShowStartupBoxesAfterMacro();

    MainLoopReached = true;
    MainLoop();

    SaveSettings();
    if (MacroMode > 0) StopMacro();
    FreeAllItems();
    CloseIconFile();
    return EndRun();
}
