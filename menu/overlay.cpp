#include "menu/overlay.h"

#include "menu/overlay_entries.h"
#include "menu/settings.h"
#include "platform/common/host_library.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

void* OverlayHandle = nullptr;
bool OwnHandle = false;
void* Entries[OverlayEntryCount + 1] = {};

// Entry N as a pointer of its own type; nullptr when the overlay lacks it.
template <int N>
typename OverlayEntry<N>::Fn* Entry() {
    // dlsym returns an untyped address, so nothing checks this cast at run time; it holds because
    // both sides compile against OverlayEntry. A number without a type there, such as 26, does not
    // compile.
    return reinterpret_cast<typename OverlayEntry<N>::Fn*>(Entries[N]);
}

}  // namespace

int OpenOverlayFromHandle(void* handle) {
    if (!handle) return 2;
    OverlayHandle = handle;
    int found = 0;
    for (int n = 1; n <= OverlayEntryCount; ++n) {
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

namespace {

// What a call gives when the overlay lacks the entry: nothing, zero or false, but where the
// program needs more to go on.
template <int N>
struct Neutral {
    template <typename R, typename... A>
    static R Of(A&...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};
// Without the service a page is resolved to the page it was asked from.
template <>
struct Neutral<4> {
    template <typename R>
    static R Of(int, int referencePage) {
        return referencePage;
    }
};
// Without the overlay the record would stay all zeros, black on black, and the box that says the
// overlay is missing could not be read: the resident defaults give it its colours.
template <>
struct Neutral<8> {
    template <typename R>
    static R Of() {
        std::memcpy(Settings.ColorScheme, GetMaxColor() >= 15 ? DefaultColorScheme : DefaultMonoScheme,
                    ColorElementCount);
        Settings.ThreeDStyle = 1;
    }
};
// Without the service no foreign format can be read.
template <>
struct Neutral<9> {
    template <typename R>
    static R Of(int& error) {
        error = DosInvalidFormat;
        return error;
    }
};
// Without the password prompt only an unguarded action may go on.
template <>
struct Neutral<20> {
    template <typename R>
    static R Of(std::string_view, std::uint8_t isProtected, const PString<12>& password, std::uint8_t, std::uint8_t) {
        return isProtected == 0 || password.empty();
    }
};

}  // namespace

template <int N, typename R, typename... A>
R OverlayCall<N, R(A...)>::operator()(A... args) const {
    if (auto fn = Entry<N>()) return fn(std::forward<A>(args)...);
    return Neutral<N>::template Of<R>(args...);
}

#define ZK_OVERLAY_CALLER(n, name, ...) template struct OverlayCall<n>;
ZK_OVERLAY_ENTRIES(ZK_OVERLAY_CALLER)
#undef ZK_OVERLAY_CALLER
