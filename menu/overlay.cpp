#include "menu/overlay.h"

#include "menu/overlay_entries.h"
#include "menu/settings.h"
#include "platform/common/host_library.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int EntryCount = 32;
void* OverlayHandle = nullptr;
bool OwnHandle = false;
void* Entries[EntryCount + 1] = {};

// Entry N as a pointer of its own type; nullptr when the overlay lacks it.
template <int N>
typename OverlayEntry<N>::Fn* Entry() {
    return reinterpret_cast<typename OverlayEntry<N>::Fn*>(Entries[N]);
}

}  // namespace

int OpenOverlayFromHandle(void* handle) {
    if (!handle) return 2;
    OverlayHandle = handle;
    int found = 0;
    for (int n = 1; n <= EntryCount; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ZkOverlayEntry%d", n);
        Entries[n] = HostLibrarySymbol(handle, name);
        if (Entries[n]) ++found;
    }
    return found > 0 ? 0 : 2;
}

int OpenOverlayFile() {
    void* handle = OpenHostLibrary("./ZK_PROG.OVR");
    if (!handle) return 2;
    int result = OpenOverlayFromHandle(handle);
    if (result != 0) {
        CloseHostLibrary(handle);
        OverlayHandle = nullptr;
        return result;
    }
    OwnHandle = true;
    return 0;
}

bool OverlayIsOpen() { return OverlayHandle != nullptr; }

void CloseOverlayFile() {
    if (OverlayHandle && OwnHandle) CloseHostLibrary(OverlayHandle);
    OverlayHandle = nullptr;
    OwnHandle = false;
    for (auto& e : Entries) e = nullptr;
}

#define ZK_CALL_VOID(n, ...)        \
    if (auto fn = Entry<n>()) fn(__VA_ARGS__)
#define ZK_CALL(n, fallback, ...)   \
    if (auto fn = Entry<n>()) return fn(__VA_ARGS__); \
    return fallback

char FreeSpeedKey(int page) { ZK_CALL(1, 0, page); }
void InfoCommand() { ZK_CALL_VOID(2); }
bool ChooseItem(MenuItem*& item, std::string_view prompt, std::string_view hint) {
    ZK_CALL(3, false, item, prompt, hint);
}
int ResolvePage(int requestedPage, int referencePage) {
    ZK_CALL(4, referencePage, requestedPage, referencePage);
}
void ProtectCommand() { ZK_CALL_VOID(5); }
void TitleCommand() { ZK_CALL_VOID(6); }
void SaveMenuFile() { ZK_CALL_VOID(7); }
void DefaultSettings() {
    if (auto fn = Entry<8>()) return fn();
    // Without the overlay the record would stay all zeros, black on black, and the box that
    // says the overlay is missing could not be read: the resident defaults give it its colours.
    std::memcpy(Settings.ColorScheme, GetMaxColor() >= 15 ? DefaultColorScheme : DefaultMonoScheme,
                ColorElementCount);
    Settings.ThreeDStyle = 1;
}
int ImportMenuFile(int& error) {
    // Without the service no foreign format can be read.
    if (auto fn = Entry<9>()) return fn(error);
    error = DosInvalidFormat;
    return error;
}
void EmptyMenuStart() { ZK_CALL_VOID(10); }
void MenuStart() { ZK_CALL_VOID(26); }
void ReportOverlayLoad(int result) { ZK_CALL_VOID(11, result); }
void SetupDisplay() { ZK_CALL_VOID(12); }
void SetupDateTime() { ZK_CALL_VOID(13); }
void SetupMouse() { ZK_CALL_VOID(14); }
void SetupPassword() { ZK_CALL_VOID(15); }
void SetupTimeLog() { ZK_CALL_VOID(16); }
void SetupDialer() { ZK_CALL_VOID(17); }
void LogEvent(int kind, std::string_view text) { ZK_CALL_VOID(18, kind, text); }
void ShowTimeLog() { ZK_CALL_VOID(19); }
bool CheckAccess(std::string_view message, std::uint8_t isProtected, const PString<12>& password,
                 std::uint8_t flagA, std::uint8_t flagB) {
    if (auto fn = Entry<20>()) return fn(message, isProtected, password, flagA, flagB);
    // Without the password prompt only an unguarded action may go on.
    return isProtected == 0 || password.empty();
}
void PageCommand() { ZK_CALL_VOID(21); }
bool EditDialerItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(22, false, item, isNew); }
bool EditSoftwareItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(23, false, item, isNew); }
bool EditMacroItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(24, false, item, isNew); }
bool EditPageItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(25, false, item, isNew); }
void DialItem(std::string_view title, std::string_view dialText) {
    ZK_CALL_VOID(28, title, dialText);
}
void F3Command() { ZK_CALL_VOID(29); }
void RunDirect(std::string_view title, std::string_view command) {
    ZK_CALL_VOID(30, title, command);
}
bool AcceptFileVariable(std::string_view prompt, std::string_view buttonLabel, std::uint8_t hotKey, PathString& text) {
    ZK_CALL(31, false, prompt, buttonLabel, hotKey, text);
}
void FileManager() { ZK_CALL_VOID(32); }

// Each resident routine has the type of the entry it calls.
static_assert(IsOverlayEntry<1, decltype(FreeSpeedKey)>);
static_assert(IsOverlayEntry<2, decltype(InfoCommand)>);
static_assert(IsOverlayEntry<3, decltype(ChooseItem)>);
static_assert(IsOverlayEntry<4, decltype(ResolvePage)>);
static_assert(IsOverlayEntry<5, decltype(ProtectCommand)>);
static_assert(IsOverlayEntry<6, decltype(TitleCommand)>);
static_assert(IsOverlayEntry<7, decltype(SaveMenuFile)>);
static_assert(IsOverlayEntry<8, decltype(DefaultSettings)>);
static_assert(IsOverlayEntry<9, decltype(ImportMenuFile)>);
static_assert(IsOverlayEntry<10, decltype(EmptyMenuStart)>);
static_assert(IsOverlayEntry<11, decltype(ReportOverlayLoad)>);
static_assert(IsOverlayEntry<12, decltype(SetupDisplay)>);
static_assert(IsOverlayEntry<13, decltype(SetupDateTime)>);
static_assert(IsOverlayEntry<14, decltype(SetupMouse)>);
static_assert(IsOverlayEntry<15, decltype(SetupPassword)>);
static_assert(IsOverlayEntry<16, decltype(SetupTimeLog)>);
static_assert(IsOverlayEntry<17, decltype(SetupDialer)>);
static_assert(IsOverlayEntry<18, decltype(LogEvent)>);
static_assert(IsOverlayEntry<19, decltype(ShowTimeLog)>);
static_assert(IsOverlayEntry<20, decltype(CheckAccess)>);
static_assert(IsOverlayEntry<21, decltype(PageCommand)>);
static_assert(IsOverlayEntry<22, decltype(EditDialerItem)>);
static_assert(IsOverlayEntry<23, decltype(EditSoftwareItem)>);
static_assert(IsOverlayEntry<24, decltype(EditMacroItem)>);
static_assert(IsOverlayEntry<25, decltype(EditPageItem)>);
static_assert(IsOverlayEntry<26, decltype(MenuStart)>);
static_assert(IsOverlayEntry<28, decltype(DialItem)>);
static_assert(IsOverlayEntry<29, decltype(F3Command)>);
static_assert(IsOverlayEntry<30, decltype(RunDirect)>);
static_assert(IsOverlayEntry<31, decltype(AcceptFileVariable)>);
static_assert(IsOverlayEntry<32, decltype(FileManager)>);
