/*
 * Tells whether the start batch runs from an installed prefix and, if so, sets up a menu directory
 * for the user. FindInstalledLayout works back from the batch's own directory to the program and
 * data folders, UserMenuDirectory picks the directory from the environment, and PrepareUserMenu
 * takes both results and fills that directory. The programs and help text are linked there, while
 * settings and samples are copied and an existing copy is never overwritten.
 */
#include "zk/menu_home.h"

#include "platform/common/host_files.h"

#include <cstdlib>

#ifndef ZK_INSTALL_BIN_DIR
#define ZK_INSTALL_BIN_DIR "bin"
#endif
#ifndef ZK_INSTALL_PROGRAM_DIR
#define ZK_INSTALL_PROGRAM_DIR "libexec/iconara"
#endif
#ifndef ZK_INSTALL_DATA_DIR
#define ZK_INSTALL_DATA_DIR "share/iconara"
#endif

namespace {

bool IsFile(const std::string& path) {
    HostEntryKind kind;
    return HostPathKind(path, kind) && kind == HostEntryKind::File;
}

// The prefix of a start batch in PREFIX/<bin dir>; "" when its directory is not such a folder.
std::string PrefixOf(const std::string& ownDirectory) {
    std::string dir = ownDirectory;
    std::string bin = ZK_INSTALL_BIN_DIR;
    // Compares both paths from their ends, one component a turn: /opt/lib/bin against lib/bin
    // loses bin, then lib, and leaves /opt. A trailing slash in ownDirectory gives an empty last
    // component, which matches nothing.
    while (!bin.empty()) {
        const std::size_t slash = bin.rfind('/');
        const std::string last = slash == std::string::npos ? bin : bin.substr(slash + 1);
        const std::size_t own = dir.rfind('/');
        if (own == std::string::npos || dir.substr(own + 1) != last) return "";
        dir = dir.substr(0, own);
        bin = slash == std::string::npos ? "" : bin.substr(0, slash);
    }
    // /bin against bin leaves an empty string, which here means the root; "" itself is kept for no
    // match.
    return dir.empty() ? "/" : dir;
}

std::string Join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

// Copies a shipped file into the menu directory when it is not there yet.
bool CopyWhenMissing(const std::string& from, const std::string& to) {
    HostEntryKind kind;
    // An entry of any kind under that name counts as present.
    if (HostPathKind(to, kind)) return true;
    std::string text;
    if (ReadWholeHostFile(from, text, 64u << 20) != HostRead::Read) return false;
    return WriteWholeHostFile(to, text);
}

}  // namespace

bool FindInstalledLayout(const std::string& ownDirectory, InstalledLayout& layout) {
    if (IsFile(Join(ownDirectory, "zk_prog"))) return false;  // a menu folder of its own
    const std::string prefix = PrefixOf(ownDirectory);
    if (prefix.empty()) return false;
    InstalledLayout found{Join(prefix, ZK_INSTALL_PROGRAM_DIR), Join(prefix, ZK_INSTALL_DATA_DIR)};
    // Only the program is probed, not the data folder; layout is written only on success.
    if (!IsFile(Join(found.ProgramFiles, "zk_prog"))) return false;
    layout = found;
    return true;
}

std::string UserMenuDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is not valid and is ignored, as the base-directory rules say.
    if (data && data[0] == '/') return Join(data, "iconara");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return Join(home, ".local/share/iconara");
    return "";
}

bool PrepareUserMenu(const InstalledLayout& layout, const std::string& directory, std::string& error) {
    if (directory.empty()) {
        error = "neither XDG_DATA_HOME nor HOME names a folder for the menu";
        return false;
    }
    HostEntryKind kind;
    // Must be asked before the folders are made, since afterwards the directory exists either way.
    const bool fresh = !HostPathKind(directory, kind);
    if (!MakeHostFolders(directory)) {
        error = "the menu directory " + directory + " cannot be made";
        return false;
    }
    struct Link {
        const std::string& From;
        const char* Name;
    };
    for (const Link& link : {Link{layout.ProgramFiles, "zk_prog"}, Link{layout.ProgramFiles, "ZK_PROG.OVR"},
                             Link{layout.DataFiles, "ZK.HLP"}}) {
        if (PlaceHostLink(Join(link.From, link.Name), Join(directory, link.Name)) == HostLink::Failed) {
            error = "the link to " + Join(link.From, link.Name) + " cannot be made in " + directory;
            return false;
        }
    }
    // The results are ignored, so a missing settings file does not stop the menu. A deleted one
    // comes back at the next call.
    for (const char* name : {"ZK_COLOR.DEF", "ZK_MONO.DEF"})
        CopyWhenMissing(Join(layout.DataFiles, name), Join(directory, name));
    // The samples go only into a new directory, so one the user deletes stays deleted.
    if (fresh)
        for (const char* name : {"MENU.TXT", "DEMO.MAC"})
            CopyWhenMissing(Join(layout.DataFiles, name), Join(directory, name));
    return true;
}
