// Pages, items and the menu file: the 50 pages with their titles, passwords and item lists, the
// list operations, the geometry of an item on the screen, and the reader of the MenuFile.
#pragma once

#include "menu/settings.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

enum ItemKind : std::uint8_t { KindSoftware = 4, KindPage = 5, KindMacro = 6, KindDialer = 7 };

struct MenuItem {
    std::uint8_t Kind = 0;
    char SpeedKey = 0;
    std::uint8_t PasswordOnRun = 0;
    std::uint8_t EditProtected = 0;
    std::int16_t X = 0, Y = 0;
    std::int16_t Width = 0, Height = 0;
    std::int16_t Option = 0;
    std::int16_t IconNumber = 0;
    PString<70> Title;
    PString<70> Target;
    PString<70> Command;
    PString<12> Password;
    std::uint8_t Visible = 0;
    MenuItem* Prev = nullptr;
    MenuItem* Next = nullptr;
};

constexpr int PageCount = 50;
// The product banner: page 1's title until the menu file names one.
constexpr std::string_view ProductBanner = "Iconara";

// Indexed 1..50 (element 0 is unused).
extern PString<40> PageTitles[PageCount + 1];
extern PString<12> PagePasswords[PageCount + 1];
extern MenuItem* PageItems[PageCount + 1];
// The page shown; it lives in the settings record so that it survives a launch.
inline std::uint8_t& CurrentPage = Settings.CurrentPage;

extern PString<12> MenuPassword;
extern std::uint8_t ProtectQuit, ProtectDos, ProtectModify, ProtectTimeLog, ProtectFileManager;
extern std::int32_t ItemCount;
extern std::uint8_t MenuChanged;

// The result of the last LoadMenuFile: 0, or the code of the read error that emptied the menu.
extern int MenuFileError;
// Set when the last LoadMenuFile found a MenuFile it could not read (damaged, foreign and not
// importable, or cut short by a disk error) and started the menu without its items. The menu-file
// writer must then keep the unreadable original (as .BAK) instead of replacing it.
extern std::uint8_t MenuFileDamaged;

// The MenuFile as this run last saw it on disk, when it read or wrote it: whether it was there,
// and its size and a hash of its bytes. Before the menu-file writer replaces the file it looks
// again, so that a change made meanwhile by another program (another menu saving the same file)
// is not overwritten without asking. Known is false when the file could not be read.
struct MenuFileSnapshot {
    bool Known = false;
    bool Exists = false;
    std::size_t Size = 0;
    std::uint64_t Hash = 0;
    PathString Path;
};
extern MenuFileSnapshot MenuFileOnDisk;
// Notes what the file of the path holds now: its bytes, or that it is not there.
void NoteMenuFileOnDisk(std::string_view path, bool exists, std::string_view bytes);
// True when the file of the path holds other bytes than were noted (or came or went since); false
// when nothing was noted for that path.
bool MenuFileChangedOnDisk(std::string_view path, bool exists, std::string_view bytes);

// Resets the page model to its start-up state: titles "Iconara" / "Untitled", no passwords (of
// the pages or the menu), no protections, empty lists, ItemCount 0, no menu-file error. Items
// still in the lists are freed first.
void ResetPages();

// ---- list operations ----
bool NewItem(MenuItem*& item);
void InsertItem(MenuItem*& head, MenuItem* item, MenuItem* after, MenuItem* before);
void UnlinkItem(int page, MenuItem* item);
MenuItem* LastItem(MenuItem* head);
void DeleteItem(int page, MenuItem* item);
void FreeAllItems();
void MoveItemToPage(MenuItem* item, int fromPage, int toPage);
bool CreateItem(std::uint8_t kind, char speedKey, std::uint8_t passwordOnRun, std::uint8_t editProtected,
                std::int16_t iconNumber, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                std::int16_t option, std::string_view title, std::string_view target, std::string_view command,
                std::string_view password, std::uint8_t visible);
MenuItem* FindItemBySpeedKey(char key);

// ---- geometry ----
// The text under an item's icon: the title, or "K = title" when speed keys are shown.
PString<255> ItemLabel(const MenuItem& item);
bool MouseInWorkArea();
bool ItemAtMouse(MenuItem*& item);
void FitItemToLabel(MenuItem& item);
void UpdateItem(MenuItem& item, std::uint8_t option, char speedKey, std::string_view title, std::string_view target,
                std::string_view command, std::uint8_t visible);
void ShowItemAt(MenuItem& item, int x, int y);
void RemoveItem(MenuItem* item);

// ---- the menu file ----
// Reads the MenuFile named in the settings record. False only when memory ran out.
bool LoadMenuFile();
// The form with the error result: reads the MenuFile and returns the same, with the code of a
// read error (0 none) in error; the error box is shown as by the first form.
bool LoadMenuFile(int& error);
