#include "menu/overlay.h"

#include "menu/settings.h"
#include "platform/graphics/graph.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int EntryCount = 32;
void* OverlayHandle = nullptr;
bool OwnHandle = false;
void* Entries[EntryCount + 1] = {};

template <typename Fn>
Fn Entry(int number) {
    return reinterpret_cast<Fn>(Entries[number]);
}

}  // namespace

int OpenOverlayFromHandle(void* handle) {
    if (!handle) return 2;
    OverlayHandle = handle;
    int found = 0;
    for (int n = 1; n <= EntryCount; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ZkOverlayEntry%d", n);
        Entries[n] = dlsym(handle, name);
        if (Entries[n]) ++found;
    }
    return found > 0 ? 0 : 2;
}

int OpenOverlayFile() {
    // RTLD_GLOBAL is not needed: the overlay resolves its calls into the program, not the reverse.
    void* handle = dlopen("./ZK_PROG.OVR", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return 2;
    int result = OpenOverlayFromHandle(handle);
    if (result != 0) {
        dlclose(handle);
        OverlayHandle = nullptr;
        return result;
    }
    OwnHandle = true;
    return 0;
}

bool OverlayIsOpen() { return OverlayHandle != nullptr; }

void CloseOverlayFile() {
    if (OverlayHandle && OwnHandle) dlclose(OverlayHandle);
    OverlayHandle = nullptr;
    OwnHandle = false;
    for (auto& e : Entries) e = nullptr;
}

#define ZK_CALL_VOID(n, Type, ...)        \
    if (auto fn = Entry<Type>(n)) fn(__VA_ARGS__)
#define ZK_CALL(n, Type, fallback, ...)   \
    if (auto fn = Entry<Type>(n)) return fn(__VA_ARGS__); \
    return fallback

char FreeSpeedKey(int page) { ZK_CALL(1, char (*)(int), 0, page); }
void InfoCommand() { ZK_CALL_VOID(2, void (*)()); }
bool ChooseItem(MenuItem*& item, std::string_view prompt, std::string_view hint) {
    ZK_CALL(3, bool (*)(MenuItem*&, std::string_view, std::string_view), false, item, prompt, hint);
}
int ResolvePage(int requestedPage, int referencePage) {
    ZK_CALL(4, int (*)(int, int), referencePage, requestedPage, referencePage);
}
void ProtectCommand() { ZK_CALL_VOID(5, void (*)()); }
void TitleCommand() { ZK_CALL_VOID(6, void (*)()); }
void SaveMenuFile() { ZK_CALL_VOID(7, void (*)()); }
void DefaultSettings() {
    if (auto fn = Entry<void (*)()>(8)) return fn();
    // Without the overlay the record would stay all zeros, black on black, and the box that
    // says the overlay is missing could not be read: the resident defaults give it its colours.
    std::memcpy(Settings.ColorScheme, GetMaxColor() >= 15 ? DefaultColorScheme : DefaultMonoScheme,
                ColorElementCount);
    Settings.ThreeDStyle = 1;
}
int ImportMenuFile(int& error) {
    // Without the service no foreign format can be read.
    if (auto fn = Entry<int (*)(int&)>(9)) return fn(error);
    error = 106;
    return error;
}
void EmptyMenuStart() { ZK_CALL_VOID(10, void (*)()); }
void ReportOverlayLoad(int result) { ZK_CALL_VOID(11, void (*)(int), result); }
void SetupDisplay() { ZK_CALL_VOID(12, void (*)()); }
void SetupDateTime() { ZK_CALL_VOID(13, void (*)()); }
void SetupMouse() { ZK_CALL_VOID(14, void (*)()); }
void SetupPassword() { ZK_CALL_VOID(15, void (*)()); }
void SetupTimeLog() { ZK_CALL_VOID(16, void (*)()); }
void SetupDialer() { ZK_CALL_VOID(17, void (*)()); }
void LogEvent(int kind, std::string_view text) { ZK_CALL_VOID(18, void (*)(int, std::string_view), kind, text); }
void ShowTimeLog() { ZK_CALL_VOID(19, void (*)()); }
bool CheckAccess(std::string_view message, std::uint8_t isProtected, const PString<12>& password,
                 std::uint8_t flagA, std::uint8_t flagB) {
    using Fn = bool (*)(std::string_view, std::uint8_t, const PString<12>&, std::uint8_t, std::uint8_t);
    if (auto fn = Entry<Fn>(20)) return fn(message, isProtected, password, flagA, flagB);
    // Without the password prompt only an unguarded action may go on.
    return isProtected == 0 || password.empty();
}
void PageCommand() { ZK_CALL_VOID(21, void (*)()); }
bool EditDialerItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(22, bool (*)(MenuItem*&, std::uint8_t), false, item, isNew); }
bool EditSoftwareItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(23, bool (*)(MenuItem*&, std::uint8_t), false, item, isNew); }
bool EditMacroItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(24, bool (*)(MenuItem*&, std::uint8_t), false, item, isNew); }
bool EditPageItem(MenuItem*& item, std::uint8_t isNew) { ZK_CALL(25, bool (*)(MenuItem*&, std::uint8_t), false, item, isNew); }
void DialItem(std::string_view title, std::string_view dialText) {
    ZK_CALL_VOID(28, void (*)(std::string_view, std::string_view), title, dialText);
}
void F3Command() { ZK_CALL_VOID(29, void (*)()); }
void RunDirect(std::string_view title, std::string_view command) {
    ZK_CALL_VOID(30, void (*)(std::string_view, std::string_view), title, command);
}
bool AcceptFileVariable(std::string_view prompt, std::string_view buttonLabel, std::uint8_t hotKey, PathString& text) {
    ZK_CALL(31, bool (*)(std::string_view, std::string_view, std::uint8_t, PathString&), false, prompt, buttonLabel, hotKey, text);
}
void FileManager() { ZK_CALL_VOID(32, void (*)()); }
