// Editing the menu in MODIFY mode: adding, editing, copying, moving and deleting the items of the
// current page, the protection check before an item is changed, and placing an icon on the page
// with the keyboard or the mouse (to another page too), snapped to an 8-pixel grid on request,
// kept inside the WorkArea, with speed keys kept unique per page.
#pragma once

#include "menu/pages.h"

#include <cstdint>
#include <string_view>

// The new flag handed to EditSoftwareItem for an item added from an installed program: the
// editor lets the user choose the program first and then shows the item filled in from it.
constexpr std::uint8_t NewFromInstalledProgram = 2;

void AddCommand();
void AddItemOfKind(std::uint8_t kind, bool fromInstalledProgram = false);
void EditCommand();
void CopyCommand();
void MoveCommand();
void DeleteCommand();
bool EditItem(MenuItem*& item, bool isNew, bool fromInstalledProgram = false);
bool CheckItemProtection(const MenuItem& item, std::uint8_t option);
// Places a new item or moves an existing one; true when it was placed.
bool PlaceOrMoveItem(MenuItem* item, bool runEditor, bool isNew, bool fromInstalledProgram = false);
// The interactive placing loop. x, y: the item's top-left corner relative to the WorkArea, in and
// out. False on Esc.
bool PlaceIcon(std::string_view verb, std::int16_t iconNumber, std::int16_t& x, std::int16_t& y, std::int16_t width,
               std::int16_t height);
// Keep the 32x32 square around the centre point inside the WorkArea / also round to 8 pixels.
void ClampIconPosition(int& cx, int& cy);
void SnapIconPosition(int& cx, int& cy);
