// The host's own names in the drive, directory and file lists: a list shows 8.3 names, and an
// entry whose host name is longer (shown by its alias, NAME~1.EXT) gets its full host name on the
// status line while the cursor is on it.
#pragma once

#include <string>

// The host name of the entry under the cursor of a drive, directory, file or program list, when
// it says more than the name shown (an alias, not just another letter case); "" otherwise.
std::string CursorHostName(int slot);

// The status line text for it ("Host name: ..."), cut to fit the status line; "" for none.
std::string HostNameHint(const std::string& hostName);

// Shows the host name of the cursor entry on the status line, or puts back the status text that
// was there before when the entry has none. The list engine calls it whenever a list's cursor or
// directory may have changed, and then the ListCursorMoved hook when one is set.
void ListCursorChanged(int slot);
extern void (*ListCursorMoved)(int slot);
