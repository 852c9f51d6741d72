// The help window: the whole WorkArea becomes a help list box showing one topic of ZK.HLP, with
// the bar of the help mode ("Done") above it. Closing it restores the bars and the screen.
#pragma once

#include <cstdint>
#include <string_view>

// Shows the help window on the topic and returns when the user closes it (Esc, Alt+D, "Done").
void ShowHelp(std::string_view key);
