#include "menu/launch.h"

#include "dialogs/dialogs.h"
#include "dialogs/file_chooser.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "menu/main_loop.h"
#include "menu/overlay.h"
#include "menu/startup.h"
#include "menu/text_file.h"
#include "platform/bios/bios.h"
#include "platform/common/result_codes.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/paths.h"

#include <string>

std::uint8_t LaunchMode = LaunchNormal;
int LaunchError = 0;

namespace {

constexpr int ErrCloseMissing = 1;  // "]" expected
constexpr int ErrOpenMissing = 2;   // "[" expected
constexpr int ErrCancelled = 100;   // a variable's dialog was cancelled

bool Has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Strips blanks only, so tabs stay; text made of nothing but blanks becomes empty.
std::string Trimmed(std::string_view s) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The expansion of one command: the command text, the reading position, the first error.
struct Expansion {
    std::string_view command;
    std::size_t pos = 0;
    int error = 0;
    std::string_view directory;
    bool fileFlag = true;

    // Gives '\0' at the end of the command and on every later call, so a missing "]" is noticed at
    // whatever nesting depth the text runs out.
    char Next() { return pos < command.size() ? command[pos++] : '\0'; }
};

// An item's directory in the form the menu works with: a host directory that a mapped drive
// holds becomes its DOS path; one on no drive, or whose DOS path would be longer than a DOS path
// can be, stays a host path ("~" expanded), which the start batch's CD takes as such.
std::string DosFormOfDirectory(std::string_view directory) {
    // The trimmed copy serves the host path test; a DOS directory goes back exactly as it came in,
    // blanks included.
    std::string s = Trimmed(directory);
    if (!IsHostPath(s)) return std::string(directory);
    std::string host = ExpandHostPath(s);
    PathString dos;
    if (HostIsDirectory(host) && HostToDosPath(host, dos)) return dos.Str();
    return host;
}

void ExpandVariable(Expansion& ex, PString<255>& out) {
    PString<255> v;
    for (;;) {
        char c = ex.Next();
        if (c == '\0') {
            ex.error = ErrCloseMissing;
            return;
        }
        if (c == '[') {
            ExpandVariable(ex, v);
            if (ex.error) return;
            continue;
        }
        if (c == ']') break;
        v += c;
    }
    std::string_view text = v.View();
    if (!Has(text, '=')) {
        PString<80> answer;
        if (AskText(text, answer))
            AppendTrimmed(out, answer.View());
        else
            ex.error = ErrCancelled;
        return;
    }
    std::string_view op = text.find("===") != std::string_view::npos  ? "==="
                          : text.find("==") != std::string_view::npos ? "=="
                                                                      : "=";
    PathString upper = UpperCase(text).View();
    std::size_t at = upper.View().find(op);
    std::string defaultText(upper.View().substr(at + op.size()));
    // The prompt: the text before the operator and whatever follows the default.
    std::string prompt(text.substr(0, at));
    std::size_t after = at + op.size() + defaultText.size();
    if (after < text.size()) prompt += text.substr(after);
    std::string cleaned;
    for (char c : defaultText)
        if (c != ' ') cleaned += c;
    PathString dir, name;
    SplitPath(cleaned, dir, name);
    if (dir.empty()) {
        // The dialogs list DOS directories: a host directory with no DOS form is left as it is.
        std::string dos = DosFormOfDirectory(ex.directory);
        dir = IsHostPath(dos) ? std::string(ex.directory) : dos;
    }
    if (op == "===") {
        if (AcceptFileVariable(prompt, "Accept", KeyAltA, dir))
            AppendTrimmed(out, dir.View());
        else
            ex.error = ErrCancelled;
        return;
    }
    // "=" and "==": the file chooser, starting in the directory with the name as its mask; "=="
    // searches the whole drive, and a command that takes a file offers "< NEW >" (which adds
    // nothing to the command).
    PathString mask = name, chosen;
    if (ChooseFile(prompt, mask, dir, chosen, op == "==", ex.fileFlag))
        AppendTrimmed(out, JoinPath(dir, chosen).View());
    else
        ex.error = ErrCancelled;
}

}  // namespace

// Each round searches again from the start, in an upper-case copy, and replaces in the original,
// so the rest of the text keeps its case. A marker formed by a removal is removed too: "!B!BYEYE"
// becomes "!BYE", then nothing. The replacement must not contain the marker in any letter case, or
// the loop would not end. An empty marker is refused because it would match everywhere.
bool ReplaceAllNoCase(PString<255>& text, std::string_view marker, std::string_view replacement) {
    if (marker.empty()) return false;
    PString<255> upperMarker = UpperCase(marker);
    bool replaced = false;
    for (;;) {
        std::size_t at = UpperCase(text.View()).View().find(upperMarker.View());
        if (at == std::string_view::npos) return replaced;
        std::string s(text.View());
        s.replace(at, marker.size(), replacement);
        text = s;
        replaced = true;
    }
}

void AppendTrimmed(PString<255>& text, std::string_view value) {
    std::string t = Trimmed(value);
    if (!t.empty()) text += t;
}

bool ExpandCommandVariables(std::string_view directory, std::string_view command, PString<255>& text, bool fileFlag) {
    SetHelpTopic("MAIN");
    text.clear();
    Expansion ex{command, 0, 0, directory, fileFlag};
    for (;;) {
        char c = ex.Next();
        if (c == '\0') break;
        if (c == '[')
            ExpandVariable(ex, text);
        else if (c == ']')
            ex.error = ErrOpenMissing;
        else
            text += c;
        if (ex.error != 0) break;
    }
    if (ex.error == ErrCloseMissing) ShowMessage("Error in command variable - \"]\" expected!");
    if (ex.error == ErrOpenMissing) ShowMessage("Error in command variable - \"[\" expected!");
    return ex.error == 0;
}

bool PrepareCommand(const MenuItem& item, std::string_view directory, std::string_view command, bool ask,
                    bool usePassword, bool zoomAllowed, const PString<12>& password, PString<255>& expanded) {
    bool brackets = ContainsBrackets(command);
    AnimateMoveThenZoom(WorkArea.x + item.X - 3, WorkArea.y + item.Y + 37, item.Width + 4, item.Height - 29, WorkArea.x,
                        WorkArea.y, WorkArea.width, WorkArea.height, zoomAllowed && !brackets && !ask);
    PString<255> cmd = command;
    LaunchMode = LaunchNormal;
    if (ReplaceAllNoCase(cmd, "!BYE", "")) LaunchMode = LaunchNoReturn;
    if (ReplaceAllNoCase(cmd, "!NOSHELL", "")) LaunchMode = LaunchNoShell;
    bool go = true;
    if (ask) {
        if (!password.empty() && usePassword)
            go = CheckAccess("Activate this Item?", 1, password, 0, 0);
        else if (!brackets)
            go = AskYesNo(item.IconNumber, "Activate this Item?");
    }
    if (!go) return false;
    if (brackets) {
        bool fileFlag = !Has(cmd.View(), '@') && item.Kind != KindMacro && item.Kind != KindDialer;
        return ExpandCommandVariables(directory, cmd.View(), expanded, fileFlag);
    }
    expanded = cmd;
    return true;
}

void HighlightItem(const MenuItem& item) {
    MouseHide();
    SetViewPort(WorkArea.x, WorkArea.y, WorkArea.x + WorkArea.width - 1, WorkArea.y + WorkArea.height - 1, ClipOn);
    SetFillStyle(SolidFill, Black);
    // Both edges belong to the bar, so it is Width + 5 columns wide. With Width 60 and letters 35
    // columns wide, the label starts (65 - 35) / 2 = 15 columns from the left edge. The viewport
    // set above makes these coordinates relative to the work area.
    const int left = item.X - 2, top = item.Y + 33, right = item.X + item.Width + 2, bottom = item.Y + item.Height;
    Bar(left, top, right, bottom);
    // The letters are placed in the middle of the bar (descenders hang below them): centred on
    // the label's own line, the small font's cell would touch the top of the bar with the spare
    // rows all below it, and its trailing blank column would leave more bar to the right of the
    // letters than to the left.
    UseSmallFont();
    const std::string label = ItemLabel(item).Str();
    const int inkWidth = TextWidth(label.c_str()) - gfx::SmallFontSpacing;
    SetColor(White);
    SetTextJustify(LeftText, TopText);
    OutTextXY(left + (right - left + 1 - inkWidth) / 2, top + (bottom - top + 1 - gfx::SmallFontCapRows) / 2,
              label.c_str());
    UseDefaultFont();
    SetTextJustify(LeftText, CenterText);
    SetViewPort(0, 0, MaxX, MaxY, ClipOn);
    SetHelpTopic("MAIN");
    MouseShow();
}

void ActivateItem(MenuItem* item) {
    if (!item) {
        AttentionBeep();
        return;
    }
    HighlightItem(*item);

    int pageBefore = CurrentPage;
    bool hasPassword = item->PasswordOnRun == 1 && !item->Password.empty();
    PString<255> expanded;
    switch (item->Kind) {
        case KindSoftware: {
            bool noAt = !Has(item->Command.View(), '@');
            bool ask = (Settings.ConfirmActions && noAt) || hasPassword;
            if (PrepareCommand(*item, item->Target.View(), item->Command.View(), ask, item->PasswordOnRun == 1, noAt,
                               item->Password, expanded)) {
                if (Has(expanded.View(), '@'))
                    RunDirect(item->Title.View(), expanded.View());
                else
                    WriteLaunchBatch(LaunchMode, item->Title.View(), item->Target.View(), expanded.View(),
                                     item->Option == 1);
                if (LeaveMenu && DialogShown)
                    AnimateZoom(DialogRect.x, DialogRect.y, DialogRect.width, DialogRect.height, WorkArea.x, WorkArea.y,
                                WorkArea.width, WorkArea.height);
            }
            break;
        }
        case KindMacro:
        case KindDialer: {
            bool ask = Settings.ConfirmActions || hasPassword;
            if (PrepareCommand(*item, ProgramDirectory.View(), item->Target.View(), ask, item->PasswordOnRun == 1,
                               false, item->Password, expanded) &&
                !expanded.empty()) {
                if (item->Kind == KindMacro)
                    StartPlayback(expanded.View(), 0, static_cast<std::uint8_t>(item->Option));
                else
                    DialItem(item->Title.View(), expanded.View());
            }
            break;
        }
        case KindPage:
            if (item->Option == CurrentPage) {
                AttentionBeep();
                Delay(100);
            } else {
                PrepareCommand(*item, "", "", false, false, true, PString<12>(), expanded);
                GoToPage(item->Option, false);
            }
            break;
        default: break;  // an item of an unknown kind does nothing
    }
    if (!LeaveMenu && CurrentPage == pageBefore) {
        RepaintWorkArea(WorkArea.x + item->X - 3, WorkArea.y + item->Y, item->Width + 5, item->Height);
        if (DialogShown) EndDialog();
    }
}

// Asks only for A: and B:, and not for the drive the menu itself runs from. False when the user
// declines or when LaunchError already held a code on entry.
bool CheckDiskette(char drive) {
    if (LaunchError == 0 && (drive == 'A' || drive == 'B') &&
        (ProgramDirectory.empty() || Upper(ProgramDirectory[0]) != drive)) {
        std::string question = "Is there a diskette in drive ";
        question += drive;
        question += "?";
        if (!AskYesNo(-1, question)) {
            LaunchError = ResultDeclined;
            EndDialog();
        }
    }
    return LaunchError == 0;
}

int ChangeDirChecked(std::string_view directory) {
    std::string s = Trimmed(directory);
    // A host directory is only tested: the CD line of the batch takes it there.
    if (IsHostPath(s)) {
        LaunchError = HostIsDirectory(ExpandHostPath(s)) ? 0 : DosPathNotFound;
        return LaunchError;
    }
    // The drive is tested before the directory, so the diskette question comes before the first
    // access to it. A path such as "A:\GAMES" first tests "A:", then the whole path.
    if (s.size() >= 2 && s[1] == ':') {
        if (!CheckDiskette(Upper(s[0]))) return LaunchError;
        LaunchError = DosChDir(s.substr(0, 2));
        if (LaunchError != 0) return LaunchError;
    }
    // A closing backslash is removed, "C:\GAMES\" becoming "C:\GAMES", except from a root: "C:\"
    // and a lone "\" stay, since without it they would no longer name the root.
    if (s.size() > 1 && s.back() == '\\' && s[s.size() - 2] != ':') s.pop_back();
    // A root-relative directory (\GAMES) is tested as it stands, as the CD line of the batch uses it.
    if (!s.empty()) LaunchError = DosChDir(s);
    return LaunchError;
}

namespace {

// A text as a batch line must hold it to pass it on unchanged: "%" doubled, which the batch
// reads as one "%" instead of the start of a variable.
std::string BatchLiteral(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

// "/X" is dropped from the parameters and added once at the end, so repeated restarts do not pile
// it up: parameters "FOO /N /X" give "ZK FOO /X", and that line gives itself again.
std::string RestartLine() {
    std::string line = "ZK ";
    for (int i = 1; i <= ParameterCount(); ++i) {
        std::string_view p = Parameter(i);
        if (p == "/X" || p == "/N") continue;
        // A line end inside a parameter would start another batch line.
        if (p.find_first_of("\r\n") != std::string_view::npos) continue;
        line += p;
        line += ' ';
    }
    line += "/X";
    return line;
}

void WriteLaunchBatch(std::uint8_t mode, std::string_view title, std::string_view directory, std::string_view command,
                      bool pause) {
    SetMouseCursor(BusyCursor);
    LaunchError = 0;
    ChangeDirChecked(ProgramDirectory.View());
    std::string dir = DosFormOfDirectory(directory);
    std::string cmd(command);
    int error = MenuTextFile.Create(AppBatchPath.View());
    LaunchError = error;
    if (error == 0) {
        TextFile& bat = MenuTextFile;
        if (!cmd.empty()) {
            if (ChangeDirChecked(dir) == 0) {
                std::string comspec = DosGetEnv("COMSPEC");
                std::string shell = comspec.substr(0, comspec.find('.'));
                std::string prompt = DosGetEnv("PROMPT");
                // The item's title, for the terminal window the start batch may open for it.
                std::string named;
                for (char c : title)
                    if (static_cast<unsigned char>(c) >= 32 && c != 127) named += c;
                if (!named.empty()) bat.WriteLine("@REM " + named);
                if (mode == LaunchDosShell) {
                    if (FileExists(JoinPath(ProgramDirectory.View(), "ZKDOS.BAT").View())) {
                        cmd = "ZKDOS";
                        dir = ProgramDirectory.Str();
                        mode = LaunchNoReturn;
                    } else {
                        cmd = shell;
                        bat.WriteLine("PROMPT Type EXIT to return to the menu...$_" + prompt);
                    }
                }
                if (dir.size() >= 2 && dir[1] == ':') bat.WriteLine(dir.substr(0, 2));
                bat.WriteLine("CD " + BatchLiteral(dir));
                if (mode == LaunchNoReturn) {
                    bat.WriteLine(cmd);
                } else {
                    bat.WriteLine(mode == LaunchNoShell ? cmd : shell + " /C " + cmd);
                    if (mode == LaunchDosShell) bat.WriteLine("PROMPT " + prompt);
                    if (pause) bat.WriteLine(shell + " /C PAUSE");
                    if (!ProgramDirectory.empty()) bat.WriteLine(std::string(1, ProgramDirectory[0]) + ":");
                    bat.WriteLine("CD " + BatchLiteral(ProgramDirectory.View()));
                    bat.WriteLine(RestartLine());
                }
            }
            error = LaunchError;
        } else if (mode == LaunchExit) {
            bat.WriteLine(FileExists(JoinPath(ProgramDirectory.View(), "ZKEXIT.BAT").View()) ? "ZKEXIT" : "CD \\");
        } else {
            error = ResultNoFileName;
        }
        int closeRc = MenuTextFile.Close();
        if (error == 0) error = closeRc;
    }
    if (error != 0 && error != ResultDeclined) {
        ShowFileError(static_cast<std::int16_t>(error), true);
        LeaveMenu = mode == LaunchExit ? 1 : 0;
    } else {
        LeaveMenu = error == 0 ? 1 : 0;
    }
    LaunchError = 0;
    ChangeDirChecked(ProgramDirectory.View());
    if (LeaveMenu) {
        if (Settings.TimeLog && mode != LaunchExit) LogEvent(1, title);
    } else {
        SetMouseCursor(ArrowCursor);
    }
}

// The command "X" is never run: it only makes the command non-empty, and the writer replaces it by
// ZKDOS or the command processor. The shell opens in the root of the program's drive, or of C:
// when the program directory is unknown.
void StartDosShell() {
    std::string root = ProgramDirectory.empty() ? std::string("C") : std::string(1, ProgramDirectory[0]);
    WriteLaunchBatch(LaunchDosShell, "DOS Shell", root + ":\\", "X", false);
}

// The empty command leads the writer to its exit branch.
void QuitMenu() { WriteLaunchBatch(LaunchExit, "", "", "", false); }
