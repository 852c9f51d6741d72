// The overlay: ZK_PROG.OVR, a shared object holding the menu's services (setup dialogs, time log,
// item editors, password prompt, file manager, dialer, menu-file writer, ...). The resident
// program reaches them only through the entry points of menu/overlay_entries.h, called through a
// table filled from the overlay by symbol name; before the overlay is open (or for an entry it
// lacks) an entry does nothing and returns a neutral result.
#pragma once

#include "menu/overlay_entries.h"

// Opens "ZK_PROG.OVR" in the host current directory (the program directory after start-up).
// Returns 0 or a DOS result code (2: not found or not loadable).
int OpenOverlayFile();
// Fills the table from a handle the caller opened (tests pass dlopen(nullptr) of themselves).
int OpenOverlayFromHandle(void* handle);
bool OverlayIsOpen();
void CloseOverlayFile();

// The entry points as the resident program calls them: FreeSpeedKey(page) calls entry 1, and so
// on for each line of menu/overlay_entries.h, with the types given there. Before the overlay is
// open (or for an entry it lacks) a call does nothing and gives the entry's neutral result (see
// overlay.cpp).
template <int N, typename Fn = typename OverlayEntry<N>::Fn>
struct OverlayCall;
template <int N, typename R, typename... A>
struct OverlayCall<N, R(A...)> {
    R operator()(A... args) const;
};
#define ZK_OVERLAY_CALLER(n, name, ...) inline constexpr OverlayCall<n> name{};
ZK_OVERLAY_ENTRIES(ZK_OVERLAY_CALLER)
#undef ZK_OVERLAY_CALLER
