// The overlay: ZK_PROG.OVR, a shared object holding the menu's services (setup dialogs, time log,
// item editors, password prompt, file manager, dialer, menu-file writer, ...). The resident
// program reaches them only through the 32 entry points below. Each is an ordinary function here
// that calls through a table filled from the overlay with dlsym; before the overlay is open (or
// for an entry it lacks) an entry does nothing and returns a neutral result.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

struct MenuItem;

// Opens "ZK_PROG.OVR" in the host current directory (the program directory after start-up).
// Returns 0 or a DOS result code (2: not found or not loadable).
int OpenOverlayFile();
// Fills the table from a handle the caller opened (tests pass dlopen(nullptr) of themselves).
int OpenOverlayFromHandle(void* handle);
bool OverlayIsOpen();
void CloseOverlayFile();

// The symbol under which the overlay exports entry point N: "ZkOverlayEntry<N>".
// Each has the type given for its number in menu/overlay_entries.h, checked on both sides.

// ---- A: menu services ----
char FreeSpeedKey(int page);                                               // 1
void InfoCommand();                                                        // 2
bool ChooseItem(MenuItem*& item, std::string_view prompt, std::string_view hint);  // 3
int ResolvePage(int requestedPage, int referencePage);                    // 4
void ProtectCommand();                                                     // 5
void TitleCommand();                                                       // 6
void SaveMenuFile();                                                       // 7
void DefaultSettings();                                                    // 8
int ImportMenuFile(int& error);                                            // 9
void EmptyMenuStart();                                                     // 10
void ReportOverlayLoad(int result);                                        // 11
// ---- B: setup dialogs ----
void SetupDisplay();                                                       // 12
void SetupDateTime();                                                      // 13
void SetupMouse();                                                         // 14
void SetupPassword();                                                      // 15
void SetupTimeLog();                                                       // 16
void SetupDialer();                                                        // 17
// ---- C: time log ----
void LogEvent(int kind, std::string_view text);                            // 18
void ShowTimeLog();                                                        // 19
// ---- D: access checks and item editors ----
bool CheckAccess(std::string_view message, std::uint8_t isProtected, const PString<12>& password,
                 std::uint8_t flagA, std::uint8_t flagB);                  // 20
void PageCommand();                                                        // 21
bool EditDialerItem(MenuItem*& item, std::uint8_t isNew);                  // 22
bool EditSoftwareItem(MenuItem*& item, std::uint8_t isNew);                // 23
bool EditMacroItem(MenuItem*& item, std::uint8_t isNew);                   // 24
bool EditPageItem(MenuItem*& item, std::uint8_t isNew);                    // 25
// ---- E: file manager, dialer, direct runs (27 has no resident caller) ----
// At start-up after loading, when a page holds an item (EmptyMenuStart's counterpart): a menu
// built from the installed programs offers to take in what was installed or removed since.
void MenuStart();                                                          // 26
void DialItem(std::string_view title, std::string_view dialText);          // 28
void F3Command();                                                          // 29
void RunDirect(std::string_view title, std::string_view command);          // 30
bool AcceptFileVariable(std::string_view prompt, std::string_view buttonLabel, std::uint8_t hotKey,
                        PathString& text);                                 // 31
void FileManager();                                                        // 32
