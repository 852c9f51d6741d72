// The installer's flow: start-up, the two questions, the extraction with its gauge, the icon
// files, and the summary screen.
#include "installer/autoexec.h"
#include "installer/install.h"
#include "installer/linux_start.h"

#include "archive/status.h"
#include "archive/zip_reader.h"
#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdlib>
#include <string>

// Runs the installation from start-up to the summary screen, with the steps linked by globals
// instead of return values. RunInstall asks InstallGoesOn before the questions, the extraction and
// the batch file update, so a failure or Esc skips what is left of them, while PlaceIconFiles and
// FinishInstall still run to tidy up and report. AskDestination must come before the extraction
// and the icon step, because it makes the target directory current and the icon files are named
// without a path. During ExtractFiles control comes back through three hooks, which draw the
// entry's name and the gauge and turn an error or Esc into one of the two flags.
PathString SourceDir;
PathString DestinationDir;
bool ColorScreen = true;
std::uint8_t StartAttribute = ConsoleStartAttr;
bool InstallFailed = false;
bool InstallAborted = false;
std::uint32_t TotalBytes = 0;
std::uint32_t CompletedBytes = 0;

namespace {

bool InstallGoesOn() { return !InstallFailed && !InstallAborted; }

void OpenWorkWindow() { ConsoleWindow(WorkX1, WorkY1, WorkX2, WorkY2); }

// Capitals are enough, because EditLine gives its text back in capitals.
bool IsDriveLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A file (not a directory) of that name in the current directory.
bool FileFound(std::string_view name) {
    DosSearchRec rec;
    int rc = DosFindFirst(name, AttrReadOnly | AttrHidden | AttrSystem | AttrArchive, rec);
    DosFindClose(rec);
    return rc == DosOk;
}

// ---- the archive engine's hooks ----

void ShowEntryName(int, const PathString& name) {
    SetInstallAttr(AttrHeading);
    ConsolePutText(1, 4, std::string(72, ' '));
    ConsolePutText(1, 4, "Installing: " + name);  // cut at the window's edge, never wrapped
    SetInstallAttr(AttrText);
}

bool CheckEntryResult(const EntryNode&, const PathString&, std::uint16_t status) {
    if (status == 0) return true;
    // Esc in the gauge has already stopped this entry (and its partial file is gone).
    if (InstallAborted) return false;
    // Set only when Esc was not the cause: FinishInstall tests this flag first, so setting it
    // after Esc would show the failure text instead of the one for a stopped installation.
    InstallFailed = true;
    ConsoleClrScr();
    ShowInstallError("Unable to extract menu files from archive!");
    return false;
}

bool ShowProgress(std::uint32_t done, std::uint32_t size) {
    ConsoleSetAttr(ColorScreen ? AttrGaugeBar : AttrField);
    int x = ConsoleWhereX(), y = ConsoleWhereY();
    // With 1000 bytes in total, 300 from finished entries and 200 of this one done, 35 of the 70
    // columns are filled.
    std::string bar(GaugeLength(CompletedBytes, done, TotalBytes), ' ');
    ConsolePutText(2, 7, bar);
    ConsolePutText(2, 8, bar);
    ConsoleGotoXY(x, y);
    SetInstallAttr(AttrText);
    // The finished entry is added only after the bar is drawn; added earlier, its bytes would
    // count twice, once in CompletedBytes and once in done.
    if (done >= size) CompletedBytes += size;
    bool esc = false;
    // Empties the whole key buffer, so an Esc behind other keys is still seen and stray keys do
    // not answer a later question.
    while (ConsoleKeyPressed())
        if (ConsoleReadKeyCode() == KeyEsc) esc = true;
    if (esc) {
        // Stopping here lets the engine delete the file it is writing: a file cut short would
        // stay behind as a damaged copy.
        InstallAborted = true;
        return false;
    }
    return true;
}

void DrawGauge() {
    const char corner1 = '\xDA', corner2 = '\xBF', line = '\xC4', bar = '\xB3';
    const char teeLeft = '\xC3', tick = '\xC2', teeRight = '\xB4';
    ConsoleGotoXY(1, 6);
    ConsoleWrite(std::string(1, corner1) + std::string(GaugeWidth, line) + corner2);
    std::string side = std::string(1, bar) + std::string(GaugeWidth, ' ') + bar;
    ConsoleGotoXY(1, 7);
    ConsoleWrite(side);
    ConsoleGotoXY(1, 8);
    ConsoleWrite(side);
    std::string scale(1, teeLeft);
    // Ticks fall at 18, 36 and 54, roughly the quarters of the gauge. The tee in front shifts each
    // by one column, so the middle tick stands in column 37, right above the sign written there
    // below.
    for (int i = 1; i <= GaugeWidth; ++i) scale += (i % 18 == 0) ? tick : line;
    scale += teeRight;
    ConsoleGotoXY(1, 9);
    ConsoleWrite(scale);
    SetInstallAttr(AttrHeading);
    ConsoleGotoXY(1, 10);
    ConsoleWrite("E");
    ConsoleGotoXY(37, 10);
    ConsoleWrite("\xAB");
    ConsoleGotoXY(72, 10);
    ConsoleWrite("F");
    SetInstallAttr(AttrText);
    ConsoleGotoXY(2, 7);
}

}  // namespace

void InstallStartUp(std::string_view programDosPath) {
    ColorScreen = ConsoleVideoMode() != VideoModeMonoText;
    // Read before anything is drawn, because FinishInstall puts this attribute back at the end.
    StartAttribute = ConsoleAttr();
    InstallFailed = false;
    InstallAborted = false;
    TotalBytes = 0;
    CompletedBytes = 0;
    // The directory of the program file; a root keeps its backslash.
    std::size_t slash = programDosPath.rfind('\\');
    // A:\INSTALL gives A:\, and C:\SETUP\INSTALL gives C:\SETUP\, which the next line cuts to
    // C:\SETUP. A path without a backslash gives an empty source.
    SourceDir = slash == std::string_view::npos ? std::string_view{} : programDosPath.substr(0, slash + 1);
    if (SourceDir.size() > 3 && SourceDir.back() == '\\') SourceDir.Truncate(SourceDir.size() - 1);
    ConsoleWindow(1, 1, ConsoleColumns, ConsoleRows);
    ConsoleClrScr();
    DrawInstallScreen();
    OpenWorkWindow();
    ConsoleClrScr();
    DestinationDir = "C:\\ZK";
}

void AskSource() {
    // A copy is edited, so Esc leaves SourceDir as it was and a rejected entry can go back to the
    // default.
    PathString text = SourceDir;
    for (;;) {
        ConsoleClrScr();
        SetInstallAttr(AttrHeading);
        ConsoleWriteLn("SOURCE:");
        ConsoleWriteLn();
        ConsoleWriteLn("Please enter the drive and directory you are installing the menu FROM.");
        ConsoleWriteLn("To accept the default drive and directory simply press ENTER.");
        ConsoleWriteLn();
        SetInstallAttr(AttrText);
        if (!EditLine(ConsoleWhereY(), 72, text)) return;
        if (text.empty() || !IsDriveLetter(text[0])) {
            ShowInstallError("Please enter a drive letter.");
            text = SourceDir;
            continue;
        }
        SourceDir = text;
        // A alone becomes A: and then A:\, while A:\MENU becomes A:\MENU\. ExtractMenuFiles relies
        // on the final backslash, as it appends the archive's name directly.
        if (SourceDir.size() == 1) SourceDir += ':';
        if (SourceDir.back() != '\\') SourceDir += '\\';
        return;
    }
}

void AskDestination() {
    PathString text = DestinationDir;
    for (;;) {
        ConsoleClrScr();
        SetInstallAttr(AttrHeading);
        ConsoleWriteLn("DESTINATION:");
        ConsoleWriteLn();
        ConsoleWriteLn("Please enter the drive and directory where you would like the menu to be");
        ConsoleWriteLn("located. If you specify a directory that does not already exist, INSTALL");
        ConsoleWriteLn("will create it for you. To accept the default drive and directory simply");
        ConsoleWriteLn("press ENTER.");
        ConsoleWriteLn();
        SetInstallAttr(AttrText);
        if (!EditLine(ConsoleWhereY(), 72, text)) return;
        // The length is tested first, so that neither index reads past a short or empty entry.
        if (text.size() < 2 || !IsDriveLetter(text[0]) || text[1] != ':') {
            ShowInstallError("Please enter a drive and directory.");
            text = DestinationDir;
            continue;
        }
        ConsoleClrScr();
        ConsoleWrite("Creating directory...");
        Delay(500);
        // Making a directory also fails when it already exists, so that failure counts only if the
        // directory cannot be entered either. After an error here the typed text stays in the
        // field to be corrected.
        if (DosMkDir(text.View()) != DosOk) {
            if (DosChDir(text.View()) != DosOk) {
                ShowInstallError("Cannot create directory.");
                continue;
            }
        } else if (DosChDir(text.View()) != DosOk) {
            ShowInstallError("Cannot create directory.");
            continue;
        }
        break;
    }
    // The destination is named after the directory now current, where every file will go: for
    // D:MENU that is D:\MENU when D: stood in its root, and wherever D: stood otherwise.
    PathString current;
    if (DosGetCurDir(0, current) == DosOk) {
        DestinationDir = current;
    } else {
        std::string typed = text.Str();
        // D:MENU becomes D:\MENU; D: alone is too short for the insertion and gets its backslash
        // from the last line of the method.
        if (typed.size() > 2 && typed[2] != '\\') typed.insert(2, 1, '\\');
        DestinationDir = typed;
    }
    if (DestinationDir.back() != '\\') DestinationDir += '\\';
}

void ExtractMenuFiles(std::string_view label, std::string_view archiveName) {
    ConsoleClrScr();
    ConsoleWrite("EXTRACTING: ");
    ConsoleWrite(label);
    DrawGauge();
    // The archive's path is never cut: a path too long for DOS names no file at all.
    OpenArchive(SourceDir.Str().append(archiveName));
    if (ArchiveStatus != 0) {
        ConsoleClrScr();
        ShowInstallError(StatusText(ArchiveStatus));
        InstallFailed = true;
        return;
    }
    EntryList list;
    BuildEntryList(list);
    TotalBytes = 0;
    for (const EntryNode& node : list) TotalBytes += static_cast<std::uint32_t>(node.Header.UncompressedSize);
    FreeEntryList(list);
    CompletedBytes = 0;
    // Copies that an installation killed before it could put them in place left behind.
    DosRemoveStaleScratchFiles(DestinationDir.View());
    SetNameHook(ShowEntryName);
    SetResultHook(CheckEntryResult);
    SetProgressHook(ShowProgress);
    ExtractFiles();
    if (ArchiveStatus != 0 && !InstallAborted) {
        ConsoleClrScr();
        ShowInstallError(StatusText(ArchiveStatus));
        InstallFailed = true;
    }
    CloseArchive();
    ClearArchiveHooks();
}

void PlaceIconFile(std::string_view stagedName, std::string_view finalName) {
    // Icon files already here hold the user's own icons: they stay, and the new copy goes.
    if (FileFound(finalName))
        DosDelete(stagedName);
    else
        DosRename(stagedName, finalName);
}

void PlaceIconFiles() {
    if (InstallGoesOn()) {
        PlaceIconFile("$K_COLOR.DEF", "ZK_COLOR.DEF");
        PlaceIconFile("$K_MONO.DEF", "ZK_MONO.DEF");
        return;
    }
    // An installation that failed or was stopped leaves no staged copy behind.
    DosDelete("$K_COLOR.DEF");
    DosDelete("$K_MONO.DEF");
}

void FinishInstall() {
    bool succeeded = InstallGoesOn();
    if (succeeded) {
        ConsoleClrScr();
        ConsoleWrite("Installation complete.");
        ConsoleWriteLn();
        ConsoleWriteLn();
        Delay(800);
    }
    ConsoleSetAttr(StartAttribute);
    ConsoleWindow(1, 1, ConsoleColumns, ConsoleRows);
    ConsoleClrScr();
    if (ColorScreen) ConsoleSetAttr(AttrHeading);
    if (InstallFailed) {
        DrawDoubleFrame(1, 1, 80, 3);
        ConsolePutText(3, 2, "A serious error has interrupted the the menu installation.");
        ConsoleGotoXY(1, 5);
    } else if (InstallAborted) {
        InstallBeep();
        DrawDoubleFrame(1, 1, 80, 5);
        ConsolePutText(3, 2, "For whatever reason you have pressed ESC and thus halted the the menu");
        ConsolePutText(3, 3, "Installation Program. If this was an accident or even if it wasn't you may");
        ConsolePutText(3, 4, "restart the process by typing A:\\INSTALL at the DOS prompt below.");
        ConsoleGotoXY(1, 7);
    } else {
        DrawDoubleFrame(1, 1, 80, 5);
        ConsolePutText(3, 2, "The menu has been successfully installed!");
        ConsolePutText(3, 4, "To activate your menu: type ZK and press ENTER.");
        // On Linux: the command that starts it from a shell, and where the desktop has it.
        const std::string dir = DestinationHostDir();
        int row = 7;
        if (!dir.empty()) {
            const char* home = std::getenv("HOME");
            ConsolePutText(1, row++, "To start the menu from a Linux shell, type:");
            ConsolePutText(3, row++, StartCommandText(dir, home ? home : ""));
        }
        if (DesktopEntryAdded)
            ConsolePutText(1, row++, "It is also in your desktop's list of applications, as Iconara.");
        ConsoleGotoXY(1, row == 7 ? 7 : row + 1);
    }
    ConsoleSetAttr(StartAttribute);
    ConsoleRefresh();
}

void RunInstall(std::string_view programDosPath) {
    InstallStartUp(programDosPath);
    if (InstallGoesOn()) AskSource();
    if (InstallGoesOn()) AskDestination();
    if (InstallGoesOn()) ExtractMenuFiles("Program Files", "ZK.ZIP");
    PlaceIconFiles();
    if (InstallGoesOn()) UpdateAutoexec();
    DesktopEntryAdded = false;
    if (InstallGoesOn()) OfferDesktopEntry();
    FinishInstall();
}
