// Keys and mouse presses on the active list box: moving the cursor, scrolling, dragging the
// thumb, held arrows, marking entries, entering directories and following help links. The event
// reader hands every key and press to HandleListBoxEvent while a list box is active.
#pragma once

#include <cstdint>

enum ScrollMode : std::uint8_t { LineUp = 1, LineDown = 2, PageUp = 3, PageDown = 4 };

// The list part the event used (1..6), or 0 when it is not a list event.
std::uint8_t HandleListBoxEvent(std::uint8_t eventKind, std::uint8_t key);
void SelectListItem(int slot, std::int32_t index);
void ScrollListBox(int slot, int mode);
void DragThumb();
void MarkAllItems(int slot, bool on);
std::int32_t CountMarkedItems();
bool ActivateListItem(int slot, std::int32_t index);
