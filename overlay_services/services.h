// The overlay's own routines. They live in a namespace of their own: the resident program has
// callers of the same names (the entry points through which it calls these), and the two must
// never be confused.
#pragma once

#include "menu/overlay_entries.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string>
#include <string_view>

struct MenuItem;
struct SettingsRecord;

namespace ovl {

// The services behind the entry points, one for each line of menu/overlay_entries.h, of that
// line's type. Each is exported under its entry's symbol ("ZkOverlayEntry<N>"), which is what the
// resident program looks up; a definition of another type would be another function, and the
// overlay would lack the entry (entry_points.cpp lets the build see it).
#define ZK_OVERLAY_SERVICE(n, name, ...) OverlayEntry<n>::Fn name __asm__(ZK_OVERLAY_SYMBOL(n));
ZK_OVERLAY_ENTRIES(ZK_OVERLAY_SERVICE)
#undef ZK_OVERLAY_SERVICE

// ---- item editors, choosing an item, page titles and protection ----
// What an item editor shows and the user changes, as the dialog holds it.
struct ItemForm {
    PString<80> Title, Target, Command;
    PString<80> SpeedKey;    // one character
    PString<80> Password;    // what the password field holds: typed letters, or the placeholder
    PString<80> TargetPage;  // a Page item's target, as typed
    bool PasswordOnRun = false, EditProtected = false, Pause = false;
    int MacroSpeed = 0;  // 0 fast, 1 real time, 2 slow
    int Icon = 0;
};
// A password field starts with one of these per character of the stored password: it shows as
// stars like any text, cannot be typed, and so tells an untouched password from a new one.
constexpr char PasswordPlaceholder = '*';
constexpr int ItemEditorCols = 76;
constexpr int IconCellsPerRow = 10;
// The height of an item editor in character rows; compact on screens too short for the full one.
int ItemEditorRows(std::uint8_t kind, bool compact);
ItemForm FormOfItem(const MenuItem& item);
// The first of MACRO001.MAC ... MACRO999.MAC in the menu directory that does not exist yet.
PathString FreshMacroFileName();
// The coded password that a password field leaves: the old one when the field is untouched, the
// typed text coded, or none when emptied. False when the field mixes the placeholder with typing.
bool PasswordFromField(std::string_view field, const PString<12>& old, PString<12>& coded);
// The page number 1..50 of a typed target page, 0 when it is not one.
int TargetPageOfField(std::string_view text);
// Why the editor cannot accept the form for an item of that kind on that page (self: the item
// edited, whose own speed key does not count as taken); empty when it can. A new item may keep a
// taken key on a page with no free one: placing then asks for it to be taken to another page.
std::string ItemFormProblem(std::uint8_t kind, const ItemForm& form, const MenuItem* self, int page,
                            bool isNew = false);
// Puts an accepted form into the item (UpdateItem; a new item stays invisible until placed).
void ApplyItemForm(MenuItem& item, const ItemForm& form, bool isNew);
// The Protect dialog's result applied to the menu: the two password fields (as PasswordFromField
// reads them) and the five flags. Old passwords are asked by the caller. True when anything changed.
bool ApplyProtection(const PString<12>& menuPassword, const PString<12>& pagePassword, const std::uint8_t flags[5],
                     int page);

// ---- the dialer's settings and dial text ----
// The dialer's settings as the Dialer setup shows them; kept in the settings record (see
// menu/settings.h, Services59 and Services155).
struct DialerSettings {
    int Port = 0;                        // 0 COM1 ... 3 COM4
    std::uint8_t LineParameters = 0xA3;  // the INT 14h initialisation byte: 2400 baud, 8 bits, no parity, 1 stop bit
    bool Pulse = false;                  // pulse dialling instead of tone
    PString<39> DialPrefix = "ATDT";     // sent before the number
    PString<39> HangUp = "ATH0";         // sent after the call is handed to the phone
};
// The dialer settings a record holds; the defaults when it holds none (a record of an older
// version has zeros there), and the default of each value that is out of range.
DialerSettings DialerSettingsOf(const SettingsRecord& record);
void StoreDialerSettings(SettingsRecord& record, const DialerSettings& dialer);
// The part of a dial text that may go to the modem in its dial command (see dialer.cpp); empty
// when it holds nothing to dial.
std::string DialString(std::string_view text);
// The dial prefix with its dial mode letter (the T or P after the D command) set for tone or
// pulse dialling; a prefix that ends in no D command is returned as it is.
std::string PrefixForDialMode(std::string_view prefix, bool pulse);

// ---- helpers shared by the services ----
// The MenuFile text that SaveMenuFile writes for the menu in memory.
std::string MenuFileText();
// Writes the menu file: the previous file is kept beside it as .BAK and the new one replaces it
// whole. When the file changed on disk since this run read or wrote it, the user is asked first;
// 255 when the user would not have it replaced. Returns 0, 255 or a DOS result code.
int WriteMenuFile(std::string_view dosPath);
// The time log file: TIMELOG.TXT in the menu directory.
PathString TimeLogPath();
// The line LogEvent appends for an event at the given moment ("2026-12-22 10:15 START title").
std::string TimeLogLine(int kind, std::string_view text, int year, int month, int day, int hour, int minute);
// The host command of a direct run: the command without its "@" markers, translated as the
// start batch translates commands. False when the program is not found.
bool DirectRunCommand(std::string_view command, std::string& hostCommand, std::string& hostDir);

}  // namespace ovl
