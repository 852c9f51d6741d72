// The programs installed on the host, as its desktop files describe them: the applications/
// folders under the XDG data directories, the [Desktop Entry] group of each file, which entries
// this desktop shows, the program's name in the user's language and its command line.
//
// These are host files (the XDG folders are host paths by their nature), so they are read here
// with the host's own calls, not through the DOS drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// What decides which desktop files are read and how: taken from the environment by FromHost, or
// set by a caller (tests).
struct DesktopEnvironment {
    std::string DataHome;                      // $XDG_DATA_HOME, else $HOME/.local/share
    std::vector<std::string> DataDirs;         // $XDG_DATA_DIRS, else /usr/local/share, /usr/share
    std::vector<std::string> CurrentDesktops;  // $XDG_CURRENT_DESKTOP, split at ':'
    std::string Locale;                        // $LC_ALL, else $LC_MESSAGES, else $LANG
    std::string Home;                          // $HOME
    std::string ConfigHome;                    // $XDG_CONFIG_HOME, else $HOME/.config
    std::vector<std::string> SearchPath;       // $PATH, for TryExec and bare program names

    static DesktopEnvironment FromHost();
    // The data directories in the order of precedence: DataHome first.
    std::vector<std::string> AllDataDirs() const;
};

struct DesktopEntry {
    std::string Id;    // the desktop-file id: the path below applications/, '/' turned to '-'
    std::string File;  // the host file it was read from
    std::string Name;  // in the user's language where the file gives it
    std::string Exec;  // as written (string escapes undone)
    std::string Path;  // the working directory, or empty
    std::string Icon;  // a theme icon name or an absolute path, or empty
    std::string TryExec;
    bool Terminal = false;
    std::vector<std::string> Categories;
};

enum class EntryVerdict {
    Shown,
    NotApplication,  // no [Desktop Entry] group, or Type is not Application
    NoDisplay,
    Hidden,
    NotThisDesktop,  // OnlyShowIn / NotShowIn leave the current desktop out
    TryExecMissing,
    Unusable,  // no Name or no Exec, or an Exec that does not parse
};

// Reads one desktop file's text into the entry and says whether it is a program to show.
EntryVerdict ReadDesktopEntry(std::string_view text, const DesktopEnvironment& env, DesktopEntry& out);

// The arguments of an Exec value (its quoting undone) with the field codes removed: an argument
// that is only a field code goes, a code inside an argument is dropped from it, "%%" is "%".
// False when the value does not parse (an open quote).
bool ExecArguments(std::string_view exec, std::vector<std::string>& args);
// The Exec value as one line with the field codes removed: arguments that hold a blank or a
// character the command line reads as an operator are put in double quotes.
std::string RemoveFieldCodes(std::string_view exec);

// The programs InstalledPrograms left out, by why (files that are no program, links and folders,
// are not counted).
struct ProgramsLeftOut {
    int Hidden = 0;          // NoDisplay or Hidden
    int NotThisDesktop = 0;  // OnlyShowIn / NotShowIn
    int TryExecMissing = 0;
    int Unusable = 0;  // no Name or no Exec, or an Exec that does not parse
};

// Every program to show, from every applications/ folder in order of precedence (the first file
// of an id wins, also when it hides the id), sorted by name without regard to case. What it left
// out is counted in `leftOut` when given.
std::vector<DesktopEntry> InstalledPrograms(const DesktopEnvironment& env, ProgramsLeftOut* leftOut = nullptr);

// A signature of the applications/ folders as InstalledPrograms would read them: the id, size
// and modification time of every desktop file, taken from the folders alone (no file is read),
// so that a change of what is installed is noticed cheaply.
std::uint64_t ApplicationsSignature(const DesktopEnvironment& env);

// The main category of an entry as a page title ("Office", "Games", ...), "Other" when it names none.
std::string MainCategoryTitle(const DesktopEntry& entry);

// A name in the screen's code page (437): characters it holds are mapped to it, Latin letters it
// lacks to their letter without the accent, typographic quotes and dashes to their plain forms,
// anything else (and bytes that are not UTF-8) to '?'.
std::string ScreenText(std::string_view utf8);
// A name as it is sorted and found by typing: accents dropped, lower case.
std::string FoldedName(std::string_view utf8);

// The host program for a word: itself when it holds a '/', else the first executable of that
// name along the search path; "" when there is none.
std::string FindProgramOnPath(const std::string& word, const std::vector<std::string>& searchPath);

}  // namespace ovl
