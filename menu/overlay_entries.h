// The function type of each of the overlay's 32 entry points, shared by the resident program
// (which looks the entries up and calls them) and the overlay (which defines them), so that the
// compiler checks that both sides agree: each side static_asserts its routines against these.
// Entry N is exported as "ZkOverlayEntry<N>"; 27 has no resident caller and no type.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

struct MenuItem;

template <int N>
struct OverlayEntry;

#define ZK_OVERLAY_ENTRY(n, ...) \
    template <>                  \
    struct OverlayEntry<n> {     \
        using Fn = __VA_ARGS__;  \
    };

// ---- A: menu services ----
ZK_OVERLAY_ENTRY(1, char(int))                                                // FreeSpeedKey
ZK_OVERLAY_ENTRY(2, void())                                                   // InfoCommand
ZK_OVERLAY_ENTRY(3, bool(MenuItem*&, std::string_view, std::string_view))     // ChooseItem
ZK_OVERLAY_ENTRY(4, int(int, int))                                            // ResolvePage
ZK_OVERLAY_ENTRY(5, void())                                                   // ProtectCommand
ZK_OVERLAY_ENTRY(6, void())                                                   // TitleCommand
ZK_OVERLAY_ENTRY(7, void())                                                   // SaveMenuFile
ZK_OVERLAY_ENTRY(8, void())                                                   // DefaultSettings
ZK_OVERLAY_ENTRY(9, int(int&))                                                // ImportMenuFile
ZK_OVERLAY_ENTRY(10, void())                                                  // EmptyMenuStart
ZK_OVERLAY_ENTRY(11, void(int))                                               // ReportOverlayLoad
// ---- B: setup dialogs ----
ZK_OVERLAY_ENTRY(12, void())                                                  // SetupDisplay
ZK_OVERLAY_ENTRY(13, void())                                                  // SetupDateTime
ZK_OVERLAY_ENTRY(14, void())                                                  // SetupMouse
ZK_OVERLAY_ENTRY(15, void())                                                  // SetupPassword
ZK_OVERLAY_ENTRY(16, void())                                                  // SetupTimeLog
ZK_OVERLAY_ENTRY(17, void())                                                  // SetupDialer
// ---- C: time log ----
ZK_OVERLAY_ENTRY(18, void(int, std::string_view))                             // LogEvent
ZK_OVERLAY_ENTRY(19, void())                                                  // ShowTimeLog
// ---- D: access checks and item editors ----
ZK_OVERLAY_ENTRY(20, bool(std::string_view, std::uint8_t, const PString<12>&, std::uint8_t, std::uint8_t))  // CheckAccess
ZK_OVERLAY_ENTRY(21, void())                                                  // PageCommand
ZK_OVERLAY_ENTRY(22, bool(MenuItem*&, std::uint8_t))                          // EditDialerItem
ZK_OVERLAY_ENTRY(23, bool(MenuItem*&, std::uint8_t))                          // EditSoftwareItem
ZK_OVERLAY_ENTRY(24, bool(MenuItem*&, std::uint8_t))                          // EditMacroItem
ZK_OVERLAY_ENTRY(25, bool(MenuItem*&, std::uint8_t))                          // EditPageItem
// ---- E: file manager, dialer, direct runs ----
ZK_OVERLAY_ENTRY(26, void())                                                  // MenuStart
ZK_OVERLAY_ENTRY(28, void(std::string_view, std::string_view))                // DialItem
ZK_OVERLAY_ENTRY(29, void())                                                  // F3Command
ZK_OVERLAY_ENTRY(30, void(std::string_view, std::string_view))                // RunDirect
ZK_OVERLAY_ENTRY(31, bool(std::string_view, std::string_view, std::uint8_t, PathString&))  // AcceptFileVariable
ZK_OVERLAY_ENTRY(32, void())                                                  // FileManager

#undef ZK_OVERLAY_ENTRY

// True when a routine has exactly the type of entry N.
template <int N, typename F>
inline constexpr bool IsOverlayEntry = std::is_same_v<F, typename OverlayEntry<N>::Fn>;
