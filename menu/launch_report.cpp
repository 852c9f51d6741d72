/*
 * Turns the error file left by a launch batch into one short message: ShowLaunchReport has
 * TakeLaunchReport read and remove the file, and LaunchReportText boils its content down to a
 * single line.
 */
#include "menu/launch_report.h"

#include "dialogs/dialogs.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"

namespace {

constexpr std::size_t LongestText = 64;  // a message box of the 80-column screen

}  // namespace

std::string LaunchReportText(std::string_view fileText) {
    std::string first;
    int more = 0;
    std::size_t start = 0;
    while (start < fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            if (first.empty())
                first = std::string(line);
            else
                ++more;
        }
        start = end + 1;
    }
    if (first.empty()) return "";
    std::string tail = more > 0 ? " (+" + std::to_string(more) + " more)" : "";
    // The first line gives way so that the count stays whole: with an 80-character line and two
    // more lines, the tail takes 10, so 51 characters plus the three dots make 64.
    if (first.size() + tail.size() > LongestText) first = first.substr(0, LongestText - tail.size() - 3) + "...";
    for (char& c : first)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return first + tail;
}

std::string TakeLaunchReport() {
    const PathString path = JoinPath(GetMenuDirectory().View(), "ZK_APP.ERR");
    if (!DosFileExists(path.View())) return "";
    std::string text;
    const int rc = DosReadWholeFile(path.View(), text, 64 * 1024);
    // Deleted before the read's result is looked at, so that a file that could not be read is not
    // tried again next time.
    DosDelete(path.View());
    return rc == DosOk ? LaunchReportText(text) : "";
}

void ShowLaunchReport() {
    const std::string message = TakeLaunchReport();
    if (message.empty()) return;
    ShowMessage(message);
    EndDialog();
}
