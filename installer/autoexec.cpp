// Adding the menu to C:\AUTOEXEC.BAT.
#include "installer/autoexec.h"

#include "installer/install.h"

#include "platform/common/host_access.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

namespace {

// Asks one yes-or-no question and, on Yes, composes the new batch file in memory and hands it over
// in a single write. UpdateAutoexec drives the rest: a search for the file picks between joining a
// block to the old text and composing a whole new one. The text builders only make strings and
// touch no file; both paths end in WriteAutoexec, whose DOS code decides between the error message
// and the closing screen. The destination comes from the global DestinationDir, which the path for
// an existing file shortens in place.
constexpr std::string_view LineEnd = "\r\n";
constexpr char EndOfFileMark = 26;

void AddLine(std::string& text, std::string_view line) {
    text += line;
    text += LineEnd;
}

std::uint8_t UpCase(std::uint8_t key) { return (key >= 'a' && key <= 'z') ? key - 32 : key; }

// The batch file, if a search for its name finds one (a file, not a directory).
bool AutoexecFound() {
    DosSearchRec rec;
    int rc = DosFindFirst(AutoexecPath, AttrReadOnly | AttrHidden | AttrSystem | AttrArchive, rec);
    DosFindClose(rec);
    return rc == DosOk;
}

// Writes the new text of the batch file. The file is replaced whole, so that a full disk or
// another failure leaves the old file as it was instead of a block cut short.
int WriteAutoexec(const std::string& text, bool exists) {
    // A new file has no attributes to ask for, so these checks run only when the search found one.
    if (exists) {
        std::uint8_t attr = 0;
        int rc = DosGetAttr(AutoexecPath, attr);
        if (rc != DosOk) return rc;
        if (attr & (AttrReadOnly | AttrDirectory)) return DosAccessDenied;
        // The rule the archive engine replaces files by: no owner write bit is read-only, also
        // for root, whom the host would let write it.
        std::string host;
        if ((rc = DosToHostPath(AutoexecPath, host)) != DosOk) return rc;
        if (HostFileReadOnly(host)) return DosAccessDenied;
    }
    return DosReplaceFile(AutoexecPath, text.data(), text.size());
}

}  // namespace

std::string WithoutTrailingBackslash(std::string_view destination) {
    std::string d(destination);
    if (d.size() > 3 && d.back() == '\\') d.pop_back();
    return d;
}

std::string AutoexecAddedLines(std::string_view destination) {
    std::string d(destination);
    std::string letter = d.empty() ? std::string() : d.substr(0, 1);
    std::string text;
    AddLine(text, "");
    AddLine(text, "REM Set search path to include the menu");
    // %PATH% goes into the file literally and is expanded when the batch file runs, so the search
    // path set up earlier stays in front.
    AddLine(text, "PATH %PATH%;" + d);
    AddLine(text, "REM Change to the the menu directory and run ZK");
    // In DOS, CD sets a drive's directory without making that drive current, so the drive gets its
    // own line first: C:\ZK gives C:, then CD C:\ZK, then ZK.
    AddLine(text, letter + ":");
    AddLine(text, "CD " + d);
    AddLine(text, "ZK");
    return text;
}

std::string AutoexecNewFile(std::string_view destination) {
    std::string d(destination);
    std::string letter = d.empty() ? std::string() : d.substr(0, 1);
    std::string text;
    AddLine(text, "PATH C:\\;" + d);
    AddLine(text, "PROMPT $P $G");
    AddLine(text, "");
    AddLine(text, "REM Change to the the menu directory and run ZK");
    AddLine(text, letter + ":");
    AddLine(text, "CD " + d);
    AddLine(text, "ZK");
    return text;
}

std::string AppendToBatchText(std::string_view existing, std::string_view block) {
    // With 1000 bytes the search starts at 872, so a character 26 at 500 stays as text. Without a
    // mark, find gives npos and the whole text is copied.
    std::size_t tail = existing.size() > 128 ? existing.size() - 128 : 0;
    std::size_t mark = existing.find(EndOfFileMark, tail);
    std::string text(existing.substr(0, mark));
    text += block;
    return text;
}

void UpdateAutoexec() {
    ConsoleClrScr();
    ConsoleWriteLn("Do you want INSTALL to automatically add the menu to your AUTOEXEC.BAT");
    ConsoleWriteLn("file? This will allow the menu to automatically load when you first turn");
    ConsoleWriteLn("your computer on.");
    ConsoleWriteLn();
    ConsoleWrite("Type 'Y' for Yes, or 'N' for No -->");
    std::uint8_t key;
    for (;;) {
        key = UpCase(ConsoleReadKeyCode());
        if (key == 'Y' || key == 'N' || key == KeyEsc) break;
        InstallBeep();
    }
    ConsoleWriteChar(key);
    ConsoleWriteLn();
    if (key == KeyEsc) {
        InstallAborted = true;
        return;
    }
    if (key == 'N') return;

    int rc;
    if (AutoexecFound()) {
        DestinationDir = WithoutTrailingBackslash(DestinationDir.View());
        std::string existing;
        rc = DosReadWholeFile(AutoexecPath, existing);
        // A failed read skips the write, so the old file is not replaced by the block alone, and
        // the read's code reaches the test below.
        if (rc == DosOk)
            rc = WriteAutoexec(AppendToBatchText(existing, AutoexecAddedLines(DestinationDir.View())), true);
    } else {
        rc = WriteAutoexec(AutoexecNewFile(DestinationDir.View()), false);
    }
    if (rc != DosOk) {
        ShowInstallError("Unable to modify AUTOEXEC.BAT!");
        return;
    }
    ConsoleClrScr();
    ConsoleWriteLn("The menu has been added to your AUTOEXEC.BAT file. If this file contains");
    ConsoleWriteLn("another menu or other auto-loading program it may need to be removed");
    ConsoleWriteLn("to prevent it from interfering with the menu.");
    ConsoleWriteLn();
    ConsoleWrite("Press any key to continue...");
    ConsoleReadKeyCode();
}
