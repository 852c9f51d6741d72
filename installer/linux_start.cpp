/*
 * Maps the installer's DOS destination to its Linux folder, and from that folder builds the shell
 * command for the summary and, after a Yes, the desktop entry. An empty folder name means that
 * there is no Linux path: the offer is then skipped and the summary leaves out the command. The
 * outcome of the offer is kept in DesktopEntryAdded, which FinishInstall reads, so the offer has
 * to come before the summary.
 */
#include "installer/linux_start.h"

#include "installer/install.h"
#include "platform/common/desktop_text.h"
#include "platform/common/host_files.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdlib>

bool DesktopEntryAdded = false;

namespace {

// A variable that is set but empty counts as not set.
bool HaveDesktop() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Accepts only listed characters, so a blank, a quote, a tilde or any byte above 127 makes the
// caller quote the path.
bool ShellSafe(const std::string& text) {
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

std::string DestinationHostDir() {
    std::string dos = DestinationDir.Str();
    if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
    std::string host;
    if (DosToHostPath(dos, host) != DosOk) return "";
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

std::string StartCommandText(const std::string& hostDir, const std::string& home) {
    // The root folder is left out so that the command is /zk and not //zk.
    const std::string command = (hostDir == "/" ? "" : hostDir) + "/zk";
    // Comparing with the slash included keeps /home/me from matching /home/me2. With home
    // /home/me, the folder /home/me/ZK gives ~/ZK/zk.
    if (!home.empty() && home != "/" && command.rfind(home + "/", 0) == 0) {
        const std::string rest = command.substr(home.size() + 1);
        // A shell does not expand a tilde inside quotes, so a rest that needs quoting falls
        // through to the full path.
        if (ShellSafe(rest)) return "~/" + rest;
    }
    if (ShellSafe(command)) return command;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string UserApplicationsDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, and HOME is tried instead.
    if (data && data[0] == '/') return std::string(data) + "/applications";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/applications";
    return "";
}

void OfferDesktopEntry() {
    DesktopEntryAdded = false;
    const std::string dir = DestinationHostDir();
    const std::string apps = UserApplicationsDir();
    if (!HaveDesktop() || dir.empty() || apps.empty()) return;
    ConsoleClrScr();
    ConsoleWriteLn("Do you want INSTALL to add the menu to your desktop's applications? You");
    ConsoleWriteLn("can then start it from the desktop's application list, where it shows");
    ConsoleWriteLn("as Iconara.");
    ConsoleWriteLn();
    ConsoleWrite("Type 'Y' for Yes, or 'N' for No -->");
    std::uint8_t key;
    for (;;) {
        key = static_cast<std::uint8_t>(ConsoleReadKeyCode());
        if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
        if (key == 'Y' || key == 'N' || key == KeyEsc) break;
        InstallBeep();
    }
    if (key != KeyEsc) ConsoleWriteChar(key);
    ConsoleWriteLn();
    if (key != 'Y') return;
    const std::string file = apps + "/" + FolderMenuEntryName;
    // The folder may not exist yet, so it is made first; if that fails, no write is tried.
    if (!MakeHostFolders(apps) || !WriteWholeHostFile(file, FolderMenuDesktopEntry(dir))) {
        ShowInstallError("Unable to add the menu to the desktop's applications!");
        return;
    }
    DesktopEntryAdded = true;
}
