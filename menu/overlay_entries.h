// The overlay's entry points, one line each: number, name and function type. The resident
// program calls an entry by its name (menu/overlay.h makes a caller of each line); the overlay
// defines the service of that name in namespace ovl (overlay_services/services.h declares each
// line's service), exported under the symbol "ZkOverlayEntry<number>" that the resident program
// looks up. Both sides take the type from this table, so they cannot disagree. A new entry is a
// new line here and the service's definition (and, where doing nothing is not the right answer
// without the overlay, its neutral result in menu/overlay.cpp). 27 has no resident caller and is
// not defined.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

struct MenuItem;

#define ZK_OVERLAY_ENTRIES(X)                                                                                       \
    /* ---- A: menu services ---- */                                                                                \
    X(1, FreeSpeedKey, char(int page))                                                                              \
    X(2, InfoCommand, void())                                                                                       \
    X(3, ChooseItem, bool(MenuItem * &item, std::string_view prompt, std::string_view hint))                        \
    X(4, ResolvePage, int(int requestedPage, int referencePage))                                                    \
    X(5, ProtectCommand, void())                                                                                    \
    X(6, TitleCommand, void())                                                                                      \
    X(7, SaveMenuFile, void())                                                                                      \
    X(8, DefaultSettings, void())                                                                                   \
    X(9, ImportMenuFile, int(int& error))                                                                           \
    X(10, EmptyMenuStart, void())                                                                                   \
    X(11, ReportOverlayLoad, void(int result))                                                                      \
    /* ---- B: setup dialogs ---- */                                                                                \
    X(12, SetupDisplay, void())                                                                                     \
    X(13, SetupDateTime, void())                                                                                    \
    X(14, SetupMouse, void())                                                                                       \
    X(15, SetupPassword, void())                                                                                    \
    X(16, SetupTimeLog, void())                                                                                     \
    X(17, SetupDialer, void())                                                                                      \
    /* ---- C: time log ---- */                                                                                     \
    X(18, LogEvent, void(int kind, std::string_view text))                                                          \
    X(19, ShowTimeLog, void())                                                                                      \
    /* ---- D: access checks and item editors ---- */                                                               \
    X(20, CheckAccess,                                                                                              \
      bool(std::string_view message, std::uint8_t isProtected, const PString<12>& password, std::uint8_t reservedA, \
           std::uint8_t reservedB))                                                                                 \
    X(21, PageCommand, void())                                                                                      \
    X(22, EditDialerItem, bool(MenuItem * &item, std::uint8_t isNew))                                               \
    X(23, EditSoftwareItem, bool(MenuItem * &item, std::uint8_t isNew))                                             \
    X(24, EditMacroItem, bool(MenuItem * &item, std::uint8_t isNew))                                                \
    X(25, EditPageItem, bool(MenuItem * &item, std::uint8_t isNew))                                                 \
    /* ---- E: start-up, file manager, dialer, direct runs ---- */                                                  \
    /* 26: at start-up after loading, when a page holds an item (EmptyMenuStart's counterpart): a */                \
    /* menu built from the installed programs offers to take in what was installed or removed since. */             \
    X(26, MenuStart, void())                                                                                        \
    X(28, DialItem, void(std::string_view title, std::string_view dialText))                                        \
    X(29, F3Command, void())                                                                                        \
    X(30, RunDirect, void(std::string_view title, std::string_view command))                                        \
    X(31, AcceptFileVariable,                                                                                       \
      bool(std::string_view prompt, std::string_view buttonLabel, std::uint8_t hotKey, PathString & text))          \
    X(32, FileManager, void())

// The highest entry number.
constexpr int OverlayEntryCount = 32;

template <int N>
struct OverlayEntry;

#define ZK_OVERLAY_ENTRY_TYPE(n, name, ...) \
    template <>                             \
    struct OverlayEntry<n> {                \
        using Fn = __VA_ARGS__;             \
    };
ZK_OVERLAY_ENTRIES(ZK_OVERLAY_ENTRY_TYPE)
#undef ZK_OVERLAY_ENTRY_TYPE

// The symbol under which the overlay exports entry N.
#define ZK_OVERLAY_SYMBOL(n) "ZkOverlayEntry" #n

// True when a routine has exactly the type of entry N.
template <int N, typename F>
inline constexpr bool IsOverlayEntry = std::is_same_v<F, typename OverlayEntry<N>::Fn>;
