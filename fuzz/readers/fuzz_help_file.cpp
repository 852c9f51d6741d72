// libFuzzer target: ZK.HLP and text pages. The file is shown as the help topics INDEX and MAIN
// and as the topic its first header names, every link followed; then as a text file in the
// viewer, in a narrow and a wide list, at its middle and at its end.
#include "fuzz/readers/fuzz_env.h"
#include "lists/help_file.h"
#include "lists/list_input.h"

#include <string>

namespace {

void ShowTopic(const std::string& key) {
    const std::uint8_t slot =
        OpenListBox(HelpList, White, Black, LightGray, 0, 0, 0, "C:\\ZK.HLP", key, 20, 50, 600, 300, false, false);
    if (slot == 0) fuzz_env::Fail("no list box slot for the help topic");
    const int links = HelpLinkCount;
    for (int i = 1; i <= links && i <= HelpLinkCapacity; ++i) {
        if (HelpLinkCount < i) break;
        FollowHelpLink(HelpLinks[i].column, HelpLinks[i].row);
    }
    CloseListBox(slot);
}

void ShowText(int width) {
    const std::uint8_t slot =
        OpenListBox(TextViewer, White, Black, LightGray, 0, 0, 0, "C:\\ZK.HLP", "", 20, 50, width, 200, false, false);
    if (slot == 0) fuzz_env::Fail("no list box slot for the text viewer");
    // Each page is read from the start of the file: the middle and the last page are enough.
    const std::int32_t rows = ListBoxes[slot].count;
    for (std::int32_t first : {rows / 2, rows - 1, rows + 5}) {
        LoadTextPage(slot, first);
        DrawListInterior(slot);
    }
    CloseListBox(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env::Start();
    static bool listsReady = false;
    if (!listsReady) {
        InitListBoxes();
        listsReady = true;
    }
    fuzz_env::WriteHost("ZK.HLP", data, size);
    std::string named;
    if (size > 1 && data[0] == '{') {
        for (std::size_t i = 1; i < size && i < 40 && data[i] != '\r' && data[i] != '\n'; ++i)
            named += static_cast<char>(data[i]);
    }
    for (const std::string& key : {std::string("INDEX"), std::string("MAIN"), named}) ShowTopic(key);
    ShowText(120);
    ShowText(600);
    return 0;
}
