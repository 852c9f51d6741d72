/*
 * Turns DOS command lines and command words into something the host can run. TranslateDosCommand
 * splits a line into tokens, resolves program words with ResolveHostProgram, rewrites the rest
 * with TranslateArgument and quotes them for the shell. ResolveDosCommand instead classifies one
 * word as DOS program, batch file or host program. For plain names both search
 * DosCurrentHostDirectory first, then PATH, through FindHostNameNoCase. Two pieces of process-wide
 * state steer the searches: the PATH variable, which DosSetPath rewrites, and the directory given
 * to SetHostDirectory, which overrides the DOS layer's current directory while it is not empty.
 */
#include "platform/dos/dos_command.h"
#include "platform/dos/dos_internal.h"

#include "platform/common/text.h"
#include "platform/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Tokens of a command line: blanks separate words, double quotes group them (and are removed);
// redirections and pipes are tokens of their own, marked as operators.
struct Token {
    std::string Text;
    bool Operator = false;
};

// Quotes may start or end inside a word: copy "a b"c >>x gives the tokens copy, a bc, the operator
// >> and x. Inside quotes blanks and operator characters are plain text. A quote left open runs to
// the end of the line, and the final flush still delivers the word.
std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> out;
    std::string current;
    // "has" is kept apart from "current" being non-empty so that a pair of quotes with nothing
    // between them still yields an empty argument.
    bool inQuotes = false, has = false;
    auto flush = [&] {
        if (has) out.push_back({current, false});
        current.clear();
        has = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuotes) {
            if (c == '"')
                inQuotes = false;
            else
                current += c;
            continue;
        }
        if (c == '"') {
            inQuotes = true;
            has = true;
            continue;
        }
        if (c == ' ' || c == '\t') {
            flush();
            continue;
        }
        if (c == '|' || c == '<' || c == '>') {
            flush();
            std::string op(1, c);
            // Looks one character ahead and skips it, so >> becomes one operator and not two
            // single ones.
            if (c == '>' && i + 1 < line.size() && line[i + 1] == '>') {
                op += '>';
                ++i;
            }
            out.push_back({op, true});
            continue;
        }
        current += c;
        has = true;
    }
    flush();
    return out;
}

// The host PATH the process started with: programs of the host stay reachable whatever a batch
// sets as its DOS PATH.
const std::string& OriginalHostPath() {
    // Read once, on the first call, and kept. DosSetPath calls this before it overwrites PATH, so
    // the value is captured in time; a new caller that changes PATH must keep that order.
    static const std::string path = [] {
        const char* p = std::getenv("PATH");
        return std::string(p ? p : "/usr/local/bin:/usr/bin:/bin");
    }();
    return path;
}

std::vector<std::string> SplitList(const std::string& s, char sep) {
    std::vector<std::string> out;
    for (std::string_view part : dosimpl::SplitParts(s, std::string_view(&sep, 1))) out.emplace_back(part);
    return out;
}

// The host form of one argument: DOS paths on mapped drives become host paths; a plain name
// that exists in the current directory in another letter case gets the spelling it has there.
std::string TranslateArgument(const std::string& word) {
    // Switches pass through unchanged in either style. An absolute host path also leaves here, so
    // the next test matters only for the "~" forms.
    if (word.empty() || word[0] == '-' || word[0] == '/') return word;
    if (IsHostPath(word)) return ExpandHostPath(word);
    if (LooksLikeDosPath(word)) {
        std::string host;
        if (DosToHostPath(word, host) == DosOk) return host;
        return word;
    }
    // Only the last part of the match is returned, because the command runs in that same
    // directory. A relative name with a "/" in it finds nothing here and stays as written.
    std::string found = FindHostNameNoCase(DosCurrentHostDirectory(), word);
    if (!found.empty()) return found.substr(found.rfind('/') + 1);
    return word;
}

}  // namespace

bool HostIsDirectory(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostIsExecutableFile(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

bool HostIsRegularFile(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindHostNameNoCase(const std::string& dir, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return "";
    std::string exact = dir + "/" + name;
    // The exact spelling is tried first: it must win over other spellings, and a hit spares the
    // directory listing.
    if (access(exact.c_str(), F_OK) == 0) return exact;
    // The DOS layer's kept names of the directory: looking commands up along PATH lists each
    // directory once, not once per command.
    dosimpl::DirNames* names = dosimpl::DirectoryNames(dir);
    const dosimpl::DirEntry* e = names ? names->HostNoCase(name) : nullptr;
    return e ? dir + "/" + e->HostName : "";
}

std::vector<std::string> HostPathDirectories() {
    const char* p = std::getenv("PATH");
    return SplitList(p ? p : OriginalHostPath(), ':');
}

// Builds the new PATH from the original host PATH, not the present one, so a second call replaces
// the first one's entries instead of adding to them. If C:\BIN maps to /dos/bin, Q: is unmapped
// and the host PATH is /usr/bin:/bin, then C:\BIN;Q:\X gives /dos/bin:/usr/bin:/bin.
void DosSetPath(const std::string& dosValue) {
    std::vector<std::string> dirs;
    for (const std::string& entry : SplitList(dosValue, ';')) {
        std::string host;
        if (DosToHostPath(TrimLine(entry), host) == DosOk) dirs.push_back(host);
    }
    for (const std::string& hostDir : SplitList(OriginalHostPath(), ':')) {
        // A host directory that the DOS value already named keeps its earlier place and is not
        // added again.
        if (std::find(dirs.begin(), dirs.end(), hostDir) == dirs.end()) dirs.push_back(hostDir);
    }
    std::string joined;
    for (const std::string& d : dirs) joined += (joined.empty() ? "" : ":") + d;
    setenv("PATH", joined.c_str(), 1);
}

// Within single quotes the shell takes every character literally except the single quote itself,
// which therefore closes the quoting, is written escaped and opens it again: it's becomes
// 'it'\''s'. An empty word becomes '' and so remains an argument.
std::string ShellQuote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool LooksLikeDosPath(const std::string& word) {
    if (word.size() >= 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':') return true;
    return word.find('\\') != std::string::npos;
}

bool IsHostPath(const std::string& word) {
    return !word.empty() && (word[0] == '/' || word == "~" || word.rfind("~/", 0) == 0);
}

std::string ExpandHostPath(const std::string& word) {
    // Only "~" alone or before a slash is expanded; a word such as ~name is returned unchanged.
    if (word.empty() || word[0] != '~' || !IsHostPath(word)) return word;
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : "/";
    // Avoids a double slash when the rest is appended: HOME=/home/u/ turns ~/x into /home/u/x. A
    // HOME of "/" is kept here for the bare "~" and dropped in the last line, so ~/x becomes /x.
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    if (word.size() == 1) return base;
    return (base == "/" ? "" : base) + word.substr(1);
}

namespace {
std::string OutsideHostDirectory;  // see SetHostDirectory
}

void SetHostDirectory(const std::string& hostDir) { OutsideHostDirectory = hostDir; }

const std::string& HostDirectory() { return OutsideHostDirectory; }

// A host path or DOS path is tested once and never searched for along PATH; only a plain name is.
// A file that exists but that "accept" refuses does not end the search, so a later directory can
// still supply the name.
std::string ResolveHostFile(const std::string& word, bool (*accept)(const std::string& host)) {
    if (IsHostPath(word)) {
        std::string host = ExpandHostPath(word);
        return accept(host) ? host : "";
    }
    if (LooksLikeDosPath(word)) {
        std::string host;
        if (DosToHostPath(word, host) == DosOk && accept(host)) return host;
        return "";
    }
    std::string here = FindHostNameNoCase(DosCurrentHostDirectory(), word);
    if (!here.empty() && accept(here)) return here;
    for (const std::string& dir : HostPathDirectories()) {
        std::string hit = FindHostNameNoCase(dir, word);
        if (!hit.empty() && accept(hit)) return hit;
    }
    return "";
}

std::string ResolveHostProgram(const std::string& word) { return ResolveHostFile(word, HostIsExecutableFile); }

namespace {

// The result includes the dot, and only a dot after the last separator counts: X.TAR.gz gives .GZ,
// while DIR.1\PROG gives an empty string.
std::string UpperExtension(const std::string& name) {
    std::size_t start = name.find_last_of("\\:/");
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < start) return "";
    return UpperText(name.substr(dot));
}

bool StartsWithMz(const std::string& host) {
    char head[2] = {0, 0};
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    std::size_t got = std::fread(head, 1, 2, f);
    std::fclose(f);
    return got == 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
}

// The kind of one existing host file named by a command word with this extension.
DosCommandKind ClassifyCommandFile(const std::string& host, const std::string& ext) {
    // A .COM or .BAT needs no execute permission on the host. An .EXE without the header falls
    // through to the last test and counts as a host program only if it is executable.
    if (!HostIsRegularFile(host)) return DosCommandKind::None;
    if (ext == ".COM") return DosCommandKind::DosProgram;
    if (ext == ".EXE" && StartsWithMz(host)) return DosCommandKind::DosProgram;
    if (ext == ".BAT") return DosCommandKind::Batch;
    return HostIsExecutableFile(host) ? DosCommandKind::HostProgram : DosCommandKind::None;
}

}  // namespace

bool IsDosExecutable(const std::string& host) {
    return ClassifyCommandFile(host, UpperExtension(host)) == DosCommandKind::DosProgram;
}

DosCommandTarget ResolveDosCommand(const std::string& word) {
    DosCommandTarget none;
    if (word.empty()) return none;
    std::vector<std::string> names;
    if (UpperExtension(word).empty())
        names = {word + ".COM", word + ".EXE", word + ".BAT", word};
    else
        names = {word};
    auto tryName = [](const std::string& host, const std::string& name) {
        DosCommandTarget t;
        t.Kind = host.empty() ? DosCommandKind::None : ClassifyCommandFile(host, UpperExtension(name));
        if (t.Kind != DosCommandKind::None) t.HostPath = host;
        return t;
    };
    if (LooksLikeDosPath(word)) {
        for (const std::string& name : names) {
            std::string host;
            if (DosToHostPath(name, host) != DosOk) continue;
            if (DosCommandTarget t = tryName(host, name); t.Kind != DosCommandKind::None) return t;
        }
        return none;
    }
    std::vector<std::string> dirs = {DosCurrentHostDirectory()};
    for (const std::string& dir : HostPathDirectories()) dirs.push_back(dir);
    for (const std::string& dir : dirs) {
        // Names are the inner loop, so the directory outranks the extension: a PROG.BAT in the
        // first directory wins over a PROG.COM in the second.
        for (const std::string& name : names) {
            if (DosCommandTarget t = tryName(FindHostNameNoCase(dir, name), name); t.Kind != DosCommandKind::None)
                return t;
        }
    }
    return none;
}

std::string FindDosbox() {
    // ZK_DOSBOX names another build of DOSBox (or, naming nothing runnable, none at all).
    const char* chosen = std::getenv("ZK_DOSBOX");
    if (chosen && *chosen) return HostIsExecutableFile(chosen) ? std::string(chosen) : "";
    // The PATH of now first (a batch's PATH, or a test's), then the host's own.
    const char* now = std::getenv("PATH");
    for (const std::string& dir : SplitList(std::string(now ? now : "") + ":" + OriginalHostPath(), ':')) {
        std::string p = dir + "/dosbox";
        if (HostIsExecutableFile(p)) return p;
    }
    return "";
}

std::string DosCurrentHostDirectory() {
    if (!OutsideHostDirectory.empty()) return OutsideHostDirectory;
    PathString cwd;
    std::string host;
    // The DOS directory is used only if it maps to a host directory that exists. Otherwise the
    // working directory of the process serves, and "/" if even that cannot be read.
    if (DosGetCurDir(0, cwd) == DosOk && DosToHostPath(cwd.View(), host) == DosOk && HostIsDirectory(host)) return host;
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// If sort is found in /usr/bin, the line sort "a b" > out becomes '/usr/bin/sort' 'a b' > 'out',
// provided the arguments need no translation. On failure hostCommand may hold the part built so
// far, so callers must go by the return value.
bool TranslateDosCommand(const std::string& dosCommand, std::string& hostCommand, std::string& error) {
    std::vector<Token> tokens = Tokenize(dosCommand);
    hostCommand.clear();
    bool expectProgram = true;
    for (const Token& t : tokens) {
        if (t.Operator) {
            hostCommand += (hostCommand.empty() ? "" : " ") + t.Text;
            // Only a pipe makes the next word a program. After a redirection the flag stays as it
            // was, so the file name that follows a program's > is translated as an argument.
            if (t.Text == "|") expectProgram = true;
            continue;
        }
        std::string piece;
        if (expectProgram) {
            std::string program = ResolveHostProgram(t.Text);
            if (program.empty()) {
                error = "Bad command or file name: " + t.Text;
                return false;
            }
            piece = ShellQuote(program);
            expectProgram = false;
        } else {
            piece = ShellQuote(TranslateArgument(t.Text));
        }
        hostCommand += (hostCommand.empty() ? "" : " ") + piece;
    }
    if (hostCommand.empty()) {
        error = "Bad command or file name";
        return false;
    }
    return true;
}
