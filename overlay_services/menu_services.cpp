// The menu services of the overlay: free speed keys, page checks, settings defaults, the empty
// menu, foreign menu files, and the page, info and find commands.
#include "overlay_services/services.h"

#include "overlay_services/installed_programs.h"
#include "overlay_services/program_updates.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/text_entry.h"
#include "menu/launch.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ovl {

namespace {

bool KeyTaken(int page, char key) {
    for (const MenuItem* item = PageItems[page]; item; item = item->Next) {
        char k = item->SpeedKey;
        if (std::toupper(static_cast<unsigned char>(k)) == static_cast<unsigned char>(key)) return true;
    }
    return false;
}

}  // namespace

char FreeSpeedKey(int page) {
    if (page < 1 || page > PageCount) return 0;
    for (char key : SpeedKeyAlphabet)
        if (!KeyTaken(page, key)) return key;
    return 0;
}

namespace {

// The page that stepping from the reference page towards the requested one shows in browse
// mode: the requested page when it holds an item, else the next one beyond it that does, else
// the nearest one between it and the reference page, else the reference page (stay). So PgDn and
// PgUp step over empty pages, and Home and End (pages 1 and 50 requested) go to the first and the
// last page that holds an item.
int PageWithItems(int requestedPage, int referencePage) {
    if (PageItems[requestedPage]) return requestedPage;
    const int step = requestedPage > referencePage ? 1 : -1;
    for (int p = requestedPage + step; p >= 1 && p <= PageCount; p += step)
        if (PageItems[p]) return p;
    for (int p = requestedPage - step; p != referencePage; p -= step)
        if (PageItems[p]) return p;
    return referencePage;
}

}  // namespace

int ResolvePage(int requestedPage, int referencePage) {
    if (requestedPage < 1 || requestedPage > PageCount) return referencePage;
    if (referencePage < 1 || referencePage > PageCount) return requestedPage;
    // MODIFY mode steps through every page, so that an empty one can be filled.
    if (BarMode == BarMain && requestedPage != referencePage) {
        requestedPage = PageWithItems(requestedPage, referencePage);
        if (requestedPage == referencePage) return referencePage;
    }
    if (PagePasswords[requestedPage] == PagePasswords[referencePage]) return requestedPage;
    if (CheckAccess("Page is protected", 1, PagePasswords[requestedPage], 0, 0)) return requestedPage;
    return referencePage;
}

void SaveMenuFile() {
    int rc = WriteMenuFile(Settings.MenuFileName.View());
    if (rc == 255) return;  // the user kept the file on disk: the menu stays changed, unsaved
    if (rc != 0) {
        ShowFileError(static_cast<std::int16_t>(rc), true);
        return;
    }
    MenuChanged = 0;
}

void DefaultSettings() {
    SettingsRecord s{};
    bool color = GetMaxColor() >= 15;
    std::memcpy(s.ColorScheme, color ? DefaultColorScheme : DefaultMonoScheme, ColorElementCount);
    s.DefaultIcon = 0;
    s.MouseSpeed = 1;
    s.CurrentPage = 1;
    s.ScreenSaverMinutes = 0;
    s.MacroMode = 0;
    s.MacroSpeed = 0;
    s.SoundEnabled = 1;
    s.ConfirmActions = 1;
    s.ThreeDStyle = 1;
    s.ShowSpeedKeys = 1;
    s.ModifyPattern = 1;
    s.SnapToGrid = 1;
    s.TimeLog = 0;
    s.MacroLine = 0;
    s.MenuFileName = JoinPath(ProgramDirectory.View(), "MENU.TXT");
    s.FirstTitleText = "Iconara";
    s.SecondTitleText = "";
    s.TwentyFourHourClock = 1;
    StoreDialerSettings(s, DialerSettings());
    Settings = s;
}

int ImportMenuFile(int& error) {
    // No foreign menu format is read: the file is refused as not being a menu.
    error = DosInvalidFormat;
    return error;
}

void EmptyMenuStart() {
    // Offered when the user starts the menu, not again on every return from a program.
    if (!FreshStart) return;
    bool build = AskYesNo(-1, "Build a menu from the programs installed on this computer?");
    EndDialog();
    if (build) BuildMenuFromInstalledPrograms();
}

void MenuStart() { OfferProgramUpdate(); }

void ReportOverlayLoad(int result) {
    if (result != 0) { ShowFileError(static_cast<std::int16_t>(result), true); }
}

void InfoCommand() {
    SetHelpTopic("INFO");
    int onPage = 0;
    for (const MenuItem* item = PageItems[CurrentPage]; item; item = item->Next) ++onPage;
    // The machine's free memory (the file manager tells the free disk space).
    long kb = static_cast<long>(sysconf(_SC_AVPHYS_PAGES) * (sysconf(_SC_PAGESIZE) / 1024));
    const std::string memory = kb < 100000 ? std::to_string(kb) + " KB" : std::to_string(kb / 1024) + " MB";
    std::string text = "Iconara - page " + std::to_string(CurrentPage) + ": " + std::to_string(onPage) + " of " +
                       std::to_string(ItemCount) + " items, " + memory + " of memory free" +
                       // whether items that name DOS programs can run
                       (FindDosbox().empty() ? ", no DOSBox" : ", DOSBox found");
    ShowMessage(text);
    EndDialog();
}

void PageCommand() {
    SetHelpTopic("PAGE");
    PString<80> answer;
    bool ok = AskText("Go to which page (1 to 50)?", answer);
    EndDialog();
    if (!ok || answer.empty()) return;
    char* end = nullptr;
    std::string text = answer.Str();
    long page = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || page < 1 || page > PageCount) {
        ShowMessage("Please give a page number from 1 to 50.");
        EndDialog();
        return;
    }
    if (page != CurrentPage) GoToPage(static_cast<int>(page), false);
}

}  // namespace ovl
