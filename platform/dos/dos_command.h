// Host commands for DOS command lines: how the command processor stand-in finds a program on the
// DOS drives or along PATH and hands it DOS paths as host paths, quoted so that no character of a
// file name can change the command.
#pragma once

#include <string>
#include <vector>

// The host directory commands run in: the one SetHostDirectory set, else that of the DOS layer's
// current directory (the host working directory when it cannot be mapped).
std::string DosCurrentHostDirectory();

// An entry of a host directory whose name equals `name` ignoring case ("" when none); the exact
// spelling wins over other spellings.
std::string FindHostNameNoCase(const std::string& dir, const std::string& name);
bool HostIsDirectory(const std::string& host);
bool HostIsRegularFile(const std::string& host);
bool HostIsExecutableFile(const std::string& host);

// The directories of the host PATH.
std::vector<std::string> HostPathDirectories();
// Sets PATH from a DOS value: each entry on a mapped drive becomes its host directory; the
// host's own PATH directories follow, so that its programs are still found.
void DosSetPath(const std::string& dosValue);

// True for a word that names a DOS path: a drive letter and colon, or a backslash.
bool LooksLikeDosPath(const std::string& word);
// True for a word written as a host path: absolute ("/usr/bin/x"), or "~" or "~/..." for the
// user's home directory.
bool IsHostPath(const std::string& word);
// A host path with a leading "~" replaced by HOME; any other word as it stands.
std::string ExpandHostPath(const std::string& word);
// A host directory that CD made current although no mapped drive holds it: the host directory
// commands run in until SetHostDirectory("") hands the current directory back to the DOS layer.
void SetHostDirectory(const std::string& hostDir);
// The directory SetHostDirectory set ("" when the DOS layer's current directory applies).
const std::string& HostDirectory();
// The host file for a word: a host path, a DOS path, or a name found case-insensitively in the current DOS
// directory, then along PATH, that `accept` takes. "" when there is none.
std::string ResolveHostFile(const std::string& word, bool (*accept)(const std::string& host));
// The host program for a command word: a host path, a DOS path, or a name found case-insensitively in the
// current DOS directory, then along PATH. "" when there is none.
std::string ResolveHostProgram(const std::string& word);

// What a command word names, the DOS way: in each directory (the one a DOS path names, else the
// current DOS directory, then each along PATH) NAME.COM, NAME.EXE, NAME.BAT and then a host program
// NAME are tried in this order; the first directory with any of them decides. A word with an
// extension names that file only.
enum class DosCommandKind {
    None,         // nothing of that name
    HostProgram,  // an executable host file (also an .EXE without the DOS header)
    Batch,        // a .BAT file
    DosProgram,   // a .COM file, or an .EXE that starts with the DOS "MZ" header
};
struct DosCommandTarget {
    DosCommandKind Kind = DosCommandKind::None;
    std::string HostPath;
};
DosCommandTarget ResolveDosCommand(const std::string& word);
// True for a host file that DOS would run as a program: a .COM, or an .EXE with the MZ header.
bool IsDosExecutable(const std::string& host);
// The host path of the DOSBox program: ZK_DOSBOX when set (nothing when that names no executable),
// else "dosbox" along the host's PATH; "" when it is not installed.
std::string FindDosbox();

// Quotes a word for /bin/sh.
std::string ShellQuote(const std::string& word);

// Builds the host command for a DOS command line: the program resolved as above; every argument
// that is a DOS path on a mapped drive becomes its host path, one that is a host path stays as
// written ("~" expanded); every word is quoted; only pipes
// and redirections written as such stay operators. False (with a message) when the program is
// not found.
bool TranslateDosCommand(const std::string& dosCommand, std::string& hostCommand, std::string& error);
