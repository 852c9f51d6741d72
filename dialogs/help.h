// The help window: the whole WorkArea becomes a help list box showing one topic of ZK.HLP, with
// the bar of the help mode ("Done") above it. Closing it restores the bars and the screen.
#pragma once

#include <cstdint>
#include <string_view>

// The list box engine installs these to show the help file in the window.
struct HelpListHooks {
    // Opens a help list box of the file on the topic at (x, y, w, h); its slot, 0 when none is free.
    std::uint8_t (*Open)(std::string_view helpFile, std::string_view topic, int x, int y, int w, int h) = nullptr;
    void (*Close)(std::uint8_t slot) = nullptr;
};
extern HelpListHooks HelpLists;

// Shows the help window on the topic and returns when the user closes it (Esc, Alt+D, "Done").
void ShowHelp(std::string_view key);
