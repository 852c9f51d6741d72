// Items for the installed programs, and a menu built from them.
#include "overlay_services/installed_programs.h"

#include "desktop/icon_theme.h"
#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "lists/list_box.h"
#include "lists/list_input.h"
#include "menu/icons.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "overlay_services/program_updates.h"
#include "overlay_services/services.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace ovl {

namespace {

// The limit counts the leading "@" of a direct run too. The same number bounds the titles and the
// DOS directories made here.
constexpr std::size_t CommandMax = 70;

// The length is compared first, because s.size() - tail.size() would wrap round for a tail longer
// than s.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && UpperText(s.substr(s.size() - tail.size())) == UpperText(tail);
}

// A DOS path of at most 70 characters for an existing host folder, or "".
std::string DosFolder(const std::string& host) {
    PathString dos;
    // Each failure gives the same "", so that FieldsOfProgram can simply try its next candidate
    // directory.
    if (host.empty() || !HostIsDirectory(host) || !HostToDosPath(host, dos) || dos.size() > CommandMax) return "";
    return dos.Str();
}

// Characters that the menu reads in a command as something else than the command: command
// variables, the "@" of direct runs, batch variables of the launch batch, and the markers.
bool NeedsBatch(const std::string& line) {
    if (line.find_first_of("[]@%") != std::string::npos) return true;
    // The markers are sought in an upper-case copy, so "!bye" in any mix of cases counts, also in
    // the middle of an argument.
    std::string upper = UpperText(line);
    return upper.find("!BYE") != std::string::npos || upper.find("!NOSHELL") != std::string::npos;
}

// Quotes go only around arguments that need them; an empty one gets "" or it would vanish from the
// line. Quotes inside the argument are not escaped, so the caller must have refused them before.
std::string Quoted(const std::string& arg) {
    bool quote = arg.empty() || arg.find_first_of(" \t|<>") != std::string::npos;
    return quote ? "\"" + arg + "\"" : arg;
}

// Icons of the stock icon file for each category, used when a program's own icon is not found.
// A stock icon: the first of the numbers that the icon file holds (an older file holds fewer
// icons), 0 when it holds none of them.
std::int16_t FirstIconHeld(const std::array<int, 2>& numbers) {
    // -1 stands for no second choice and is passed over. For {40, 14}, a file of 50 icons gives 40
    // and a file of 30 icons gives 14.
    for (int number : numbers)
        if (number >= 0 && number < IconCount) return static_cast<std::int16_t>(number);
    return 0;
}

// The categories in the order their pages come.
const char* const CategoryOrder[] = {"Office", "Development", "Graphics", "Internet",  "Games",   "Multimedia",
                                     "System", "Utilities",   "Settings", "Education", "Science", "Other"};

}  // namespace

std::int16_t StockIconOf(const DesktopEntry& entry) {
    // The desktop's finer categories first, in this order (a program that is a terminal and a
    // system tool shows the terminal); the numbers after the first are for older icon files.
    struct Stock {
        const char* Category;
        std::array<int, 2> Icons;
    };
    static const Stock finer[] = {
        {"TerminalEmulator", {1, -1}},
        {"WebBrowser", {5, -1}},
        {"Email", {6, -1}},
        {"Calculator", {4, -1}},
        {"Chat", {40, 14}},
        {"InstantMessaging", {40, 14}},
        {"IRCClient", {40, 14}},
        {"Telephony", {14, -1}},
        {"Calendar", {19, -1}},
        {"Clock", {9, -1}},
        {"ContactManagement", {41, 16}},
        {"FileManager", {3, -1}},
        {"Archiving", {46, 12}},
        {"Compression", {46, 12}},
        {"TextEditor", {2, -1}},
        {"WordProcessor", {22, 2}},
        {"Spreadsheet", {23, 2}},
        {"Presentation", {24, 2}},
        {"Database", {25, 2}},
        {"Debugger", {78, 1}},
        {"IDE", {28, 1}},
        {"Photography", {31, 8}},
        {"RasterGraphics", {29, 8}},
        {"VectorGraphics", {30, 8}},
        {"Viewer", {8, -1}},
        {"Scanning", {31, 8}},
        {"Recorder", {36, 7}},
        {"Music", {7, -1}},
        {"Audio", {34, 7}},
        {"Video", {33, 7}},
        {"TV", {39, 7}},
        {"DiskBurning", {56, 12}},
        {"Security", {43, 11}},
        {"PackageManager", {47, 11}},
        {"Monitor", {20, -1}},
        {"Printing", {13, -1}},
        {"FileTransfer", {50, 5}},
        {"Network", {52, 5}},
        {"Maps", {63, 5}},
        {"News", {82, 5}},
        {"Finance", {90, 4}},
        {"Dictionary", {16, -1}},
        {"BoardGame", {65, 10}},
        {"CardGame", {66, 10}},
        {"LogicGame", {68, 10}},
        {"ArcadeGame", {69, 10}},
        {"SportsGame", {70, 10}},
    };
    for (const Stock& stock : finer)
        for (const std::string& category : entry.Categories)
            if (category == stock.Category) return FirstIconHeld(stock.Icons);
    return CategoryIcon(MainCategoryTitle(entry));
}

std::int16_t CategoryIcon(std::string_view category) {
    struct Stock {
        const char* Category;
        std::array<int, 2> Icons;
    };
    static const Stock main[] = {
        {"Office", {22, 2}},    {"Development", {28, 1}}, {"Graphics", {29, 8}}, {"Internet", {5, -1}},
        {"Games", {10, -1}},    {"Multimedia", {33, 7}},  {"System", {20, -1}},  {"Utilities", {75, 11}},
        {"Settings", {11, -1}}, {"Education", {80, 16}},  {"Science", {79, 4}},
    };
    for (const Stock& stock : main)
        if (category == stock.Category) return FirstIconHeld(stock.Icons);
    return 0;
}

bool FieldsOfProgram(const DesktopEntry& entry, const DesktopEnvironment& env, std::string_view batchPath,
                     ProgramFields& out) {
    out = ProgramFields{};
    std::vector<std::string> args;
    if (!ExecArguments(entry.Exec, args) || args.empty()) return false;
    // A program named by its host path is named by its DOS path, which the command processor
    // finds, where a drive holds it; on no drive its host path stays, which the menu runs as it
    // stands. A bare name is found along PATH as it is.
    if (args[0].find('/') != std::string::npos) {
        PathString dos;
        if (HostToDosPath(args[0], dos)) args[0] = dos.Str();
    }
    // A double quote inside an argument cannot be written on a command line of the menu, nor a
    // line end in a line of its files.
    std::string line;
    for (const std::string& a : args) {
        if (a.find('"') != std::string::npos) return false;
        if (std::any_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return false;
        line += (line.empty() ? "" : " ") + Quoted(a);
    }

    out.Title = ScreenText(entry.Name).substr(0, CommandMax);
    std::string dir = DosFolder(entry.Path);
    const bool ownDirectory = !dir.empty();
    if (dir.empty()) dir = DosFolder(env.Home);
    if (dir.empty()) dir = ProgramDirectory.Str();
    out.Directory = dir;

    const bool direct = !entry.Terminal;
    const std::string shown = (direct ? "@" : "") + line;
    // A direct run starts where the menu is, so a program with a directory of its own needs the
    // batch file's change of directory.
    if (shown.size() <= CommandMax && !NeedsBatch(line) && !(direct && ownDirectory)) {
        out.Command = shown;
        return true;
    }
    if (batchPath.empty()) return false;
    out.BatchLine = line;
    out.Command = (direct ? "@" : "") + std::string(batchPath);
    return out.Command.size() <= CommandMax;
}

std::string ProgramBatchText(const ProgramFields& fields, bool directRun) {
    std::string text;
    // "%" doubled on both lines: the batch reads "%%" as one "%", never as a variable.
    auto literal = [](const std::string& t) {
        std::string out;
        for (char c : t) {
            out += c;
            if (c == '%') out += '%';
        }
        return out;
    };
    if (directRun && fields.Directory.size() >= 2 && fields.Directory[1] == ':')
        text += fields.Directory.substr(0, 2) + "\r\nCD " + literal(fields.Directory) + "\r\n";
    return text + literal(fields.BatchLine) + "\r\n";
}

std::string ClaimProgramBatchPath() {
    for (int n = 1; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "ZKRUN%03d.BAT", n);
        PathString path = JoinPath(ProgramDirectory.View(), name);
        DosHandle h = -1;
        const int rc = DosCreateNew(path.View(), h);
        if (rc == DosFileAlreadyExists) continue;  // taken, perhaps a moment ago by another menu
        if (rc != DosOk) return "";
        DosClose(h);
        return path.Str();
    }
    return "";
}

ClaimedProgramBatch::~ClaimedProgramBatch() {
    if (!Kept && !Path.empty()) DosDelete(Path);
}

// Both files are read into memory once. open_ serves the search for equal icons, and other_ is
// changed in memory until Finish writes it.
IconAppender::IconAppender() {
    std::string open = UpperText(IconFileName.Str());
    // Any open file not named ZK_MONO.DEF counts as a colour file, including one with a name of
    // its own.
    openIsColour_ = !EndsWithNoCase(open, "ZK_MONO.DEF");
    if (IconFileOpen && DosReadWholeFile(IconFileName.View(), open_) == DosOk)
        open_.resize(std::min<std::size_t>(open_.size(), static_cast<std::size_t>(IconCount) * IconRecordSize));
    else
        open_.clear();
    PathString dir, name;
    SplitPath(IconFileName.View(), dir, name);
    // Only the two standard names have a partner file. For other names otherPath_ stays empty, and
    // then the open file is used alone.
    if (UpperText(name.Str()) != "ZK_COLOR.DEF" && UpperText(name.Str()) != "ZK_MONO.DEF") return;
    otherPath_ = JoinPath(dir.View(), openIsColour_ ? "ZK_MONO.DEF" : "ZK_COLOR.DEF").Str();
    if (!DosFileExists(otherPath_) || DosReadWholeFile(otherPath_, other_) != DosOk) {
        // A missing or unreadable partner is treated like none: an empty otherPath_ is the sign
        // for that throughout the class.
        otherPath_.clear();
        return;
    }
    // A broken record at the end is dropped, so that each record appended later starts at a
    // multiple of IconRecordSize.
    other_.resize(other_.size() / IconRecordSize * IconRecordSize);
}

std::int16_t IconAppender::Append(const PictureIcon& icon) {
    if (!IconFileOpen || !IconCacheFront) return -1;
    const std::int32_t otherCount = static_cast<std::int32_t>(other_.size() / IconRecordSize);
    const std::int32_t number = otherPath_.empty() ? IconCount : std::max(IconCount, otherCount);
    if (number > 32767) return -1;
    const IconRecord& forOpen = openIsColour_ ? icon.Colour : icon.Mono;
    const IconRecord& forOther = openIsColour_ ? icon.Mono : icon.Colour;
    const std::string_view openRecord(reinterpret_cast<const char*>(&forOpen), IconRecordSize);
    const std::string_view otherRecord(reinterpret_cast<const char*>(&forOther), IconRecordSize);
    // The same icon under one number in both files already (a program added again).
    if (static_cast<std::int32_t>(open_.size() / IconRecordSize) == IconCount)
        for (std::int32_t i = 1; i < IconCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * IconRecordSize;
            if (std::string_view(open_).substr(at, IconRecordSize) != openRecord) continue;
            if (!otherPath_.empty() &&
                (i >= otherCount || std::string_view(other_).substr(at, IconRecordSize) != otherRecord))
                continue;
            return static_cast<std::int16_t>(i);
        }
    // The open file: filled up with its record 0, then the new record, through the cache.
    auto write = [&](std::int32_t at, const IconRecord& record) {
        FetchIcon(static_cast<std::int16_t>(at));
        if (IconCacheFront->Number != at) return false;
        IconCacheFront->Record = record;
        WriteIcon(*IconCacheFront);
        if (IconCount != at + 1) return false;
        open_.append(reinterpret_cast<const char*>(&record), IconRecordSize);
        return true;
    };
    while (IconCount < number) {
        FetchIcon(0);
        const IconRecord first = IconCacheFront->Record;
        if (!write(IconCount, first)) return -1;
    }
    if (!write(number, forOpen)) return -1;
    if (!otherPath_.empty() && otherCount > 0) {
        const std::string first = other_.substr(0, IconRecordSize);
        while (static_cast<std::int32_t>(other_.size() / IconRecordSize) < number) other_ += first;
        other_.append(otherRecord);
        otherChanged_ = true;
    }
    return static_cast<std::int16_t>(number);
}

bool IconAppender::Replace(std::int16_t number, const PictureIcon& icon, bool both) {
    if (!IconFileOpen || !IconCacheFront || number < 0 || number >= IconCount) return false;
    FetchIcon(number);
    if (IconCacheFront->Number != number) return false;
    IconCacheFront->Record = openIsColour_ ? icon.Colour : icon.Mono;
    WriteIcon(*IconCacheFront);
    // The file is tested again because the write may have ended with it closed, and then the icon
    // was not stored.
    if (!IconFileOpen) return false;
    const std::size_t at = static_cast<std::size_t>(number) * IconRecordSize;
    // The partner is changed only where it holds this record whole; unlike Append, this does not
    // fill up a shorter file.
    if (both && !otherPath_.empty() && at + IconRecordSize <= other_.size()) {
        const IconRecord& rec = openIsColour_ ? icon.Mono : icon.Colour;
        other_.replace(at, IconRecordSize, reinterpret_cast<const char*>(&rec), IconRecordSize);
        otherChanged_ = true;
    }
    return true;
}

// The mark is taken off before the write, so a second call does nothing and returns 0. No
// destructor calls this, so changes to the other file are lost unless the caller does.
int IconAppender::Finish() {
    if (!otherChanged_) return 0;
    otherChanged_ = false;
    return DosReplaceFile(otherPath_, other_.data(), other_.size());
}

std::int16_t IconForProgram(const DesktopEntry& entry, const IconThemeSearch& search, IconAppender& icons,
                            std::map<std::string, std::int16_t>& made) {
    std::string file = FindIconFile(entry.Icon, search);
    if (!file.empty()) {
        // The key is the picture file and not the program, so programs that share a picture share
        // one record and the picture is read once.
        auto it = made.find(file);
        if (it != made.end()) return it->second;
        Picture picture;
        if (ReadPicture(file, picture) == 0) {
            std::int16_t number = icons.Append(IconOfPicture(picture));
            // A picture that fails to be read or appended is not remembered in made; the program
            // gets its stock icon, and a later program with the same file tries again.
            if (number >= 0) {
                made[file] = number;
                return number;
            }
        }
    }
    return StockIconOf(entry);
}

int BuildProgramPages(const std::vector<DesktopEntry>& programs, const DesktopEnvironment& env, int firstPage,
                      std::vector<std::pair<MenuItem*, std::string>>* madeIds) {
    IconAppender icons;
    std::map<std::string, std::int16_t> made;
    const IconThemeSearch search = IconThemeSearch::For(env, ReadablePictureFormats());
    int page = firstPage, madeItems = 0;
    // The page grid: columns of 96 pixels (wider labels take more than one) inside a margin of
    // 8, rows of 56.
    constexpr int Column = 96, Row = 56, Top = 8, Margin = 8;
    const int columns = std::max(1, (WorkArea.width - 2 * Margin) / Column);
    for (const char* category : CategoryOrder) {
        std::vector<const DesktopEntry*> members;
        for (const DesktopEntry& e : programs)
            if (MainCategoryTitle(e) == category) members.push_back(&e);
        if (members.empty()) continue;
        int part = 1, column = 0, rowTop = Top;
        bool pageOpen = false;
        for (const DesktopEntry* e : members) {
            ClaimedProgramBatch claim;
            claim.Path = ClaimProgramBatchPath();
            const std::string& batch = claim.Path;
            ProgramFields fields;
            if (!FieldsOfProgram(*e, env, batch, fields)) continue;
            for (;;) {
                if (page > PageCount) break;
                if (!pageOpen) {
                    PageTitles[page] =
                        part == 1 ? std::string(category) : std::string(category) + " (" + std::to_string(part) + ")";
                    column = 0;
                    rowTop = Top;
                    pageOpen = true;
                }
                MenuItem probe;
                probe.Title = fields.Title;
                probe.SpeedKey = FreeSpeedKey(page);
                FitItemToLabel(probe);
                const int span = std::min(columns, (probe.Width + Column - 1) / Column);
                if (column + span > columns) column = 0, rowTop += Row;
                if (probe.SpeedKey == 0 || rowTop + probe.Height > WorkArea.height) {
                    ++page, ++part;
                    pageOpen = false;
                    continue;
                }
                // The icon's centre on the 8-pixel grid of the screen, in the middle of its cells.
                int cx = WorkArea.x + Margin + column * Column + span * Column / 2;
                cx -= cx % 8;
                MenuItem* item = nullptr;
                if (!NewItem(item)) return madeItems;
                item->Kind = KindSoftware;
                item->SpeedKey = probe.SpeedKey;
                item->PasswordOnRun = 1;
                item->Title = fields.Title;
                item->Target = fields.Directory;
                item->Command = fields.Command;
                item->IconNumber = IconForProgram(*e, search, icons, made);
                FitItemToLabel(*item);
                item->X = static_cast<std::int16_t>(cx - WorkArea.x - item->Width / 2);
                int cy = WorkArea.y + rowTop + 15;
                item->Y = static_cast<std::int16_t>(rowTop + (8 - cy % 8) % 8);
                item->Visible = 1;
                InsertItem(PageItems[page], item, LastItem(PageItems[page]), nullptr);
                column += span;
                ++madeItems;
                if (madeIds) madeIds->emplace_back(item, e->Id);
                if (!fields.BatchLine.empty()) {
                    std::string text = ProgramBatchText(fields, !e->Terminal);
                    DosReplaceFile(batch, text.data(), text.size());
                    claim.Kept = true;
                }
                break;
            }
            if (page > PageCount) break;
        }
        if (pageOpen) ++page;
        if (page > PageCount) break;
    }
    icons.Finish();
    if (madeItems > 0) MenuChanged = 1;
    return madeItems;
}

int BuildIndexPage(int indexPage, int firstPage, int lastPage) {
    if (indexPage < 1 || indexPage > PageCount) return 0;
    PageTitles[indexPage] = "Programs";
    constexpr int Column = 96, Row = 56, Top = 8, Margin = 8;
    const int columns = std::max(1, (WorkArea.width - 2 * Margin) / Column);
    int column = 0, rowTop = Top, made = 0;
    for (int page = std::max(1, firstPage); page <= std::min(lastPage, PageCount); ++page) {
        if (page == indexPage || !PageItems[page]) continue;
        MenuItem probe;
        probe.Title = PageTitles[page];
        // The first letter of the page's title that is free (O for Office, G for Games, then R
        // for Graphics), else the first free key.
        probe.SpeedKey = 0;
        for (char c : PageTitles[page].View()) {
            const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (key < 'A' || key > 'Z') continue;
            bool taken = false;
            for (const MenuItem* it = PageItems[indexPage]; it && !taken; it = it->Next) taken = it->SpeedKey == key;
            if (!taken) {
                probe.SpeedKey = key;
                break;
            }
        }
        if (probe.SpeedKey == 0) probe.SpeedKey = FreeSpeedKey(indexPage);
        FitItemToLabel(probe);
        const int span = std::min(columns, (probe.Width + Column - 1) / Column);
        if (column + span > columns) column = 0, rowTop += Row;
        if (probe.SpeedKey == 0 || rowTop + probe.Height > WorkArea.height) break;
        int cx = WorkArea.x + Margin + column * Column + span * Column / 2;
        cx -= cx % 8;
        MenuItem* item = nullptr;
        if (!NewItem(item)) break;
        item->Kind = KindPage;
        item->SpeedKey = probe.SpeedKey;
        item->Option = static_cast<std::int16_t>(page);
        item->Title = PageTitles[page];
        // A continued page, "Games (2)", shows the icon of its category too.
        std::string category(PageTitles[page].View());
        if (std::size_t cut = category.find(" ("); cut != std::string::npos) category.resize(cut);
        item->IconNumber = CategoryIcon(category);
        FitItemToLabel(*item);
        item->X = static_cast<std::int16_t>(cx - WorkArea.x - item->Width / 2);
        const int cy = WorkArea.y + rowTop + 15;
        item->Y = static_cast<std::int16_t>(rowTop + (8 - cy % 8) % 8);
        item->Visible = 1;
        InsertItem(PageItems[indexPage], item, LastItem(PageItems[indexPage]), nullptr);
        column += span;
        ++made;
    }
    if (made > 0) MenuChanged = 1;
    return made;
}

namespace {

// What the build left out and why: the entries that are not shown (hidden, for other desktops,
// without their TryExec program, unusable) and the programs that could not be put on the menu (a
// command that cannot be written, no room left), as the lines of a message box. None when
// nothing was left out.
std::vector<std::string> LeftOutLines(const ProgramsLeftOut& left, int notPut) {
    struct Part {
        int Count;
        const char* Why;
    };
    const Part parts[] = {{left.Hidden, "hidden"},
                          {left.NotThisDesktop, "not for this desktop"},
                          {left.TryExecMissing, "TryExec missing"},
                          {left.Unusable, "unusable"},
                          {notPut, "not put on the menu"}};
    const int total = left.Hidden + left.NotThisDesktop + left.TryExecMissing + left.Unusable + notPut;
    if (total == 0) return {};
    std::vector<std::string> lines{std::to_string(total) + (total == 1 ? " entry was" : " entries were") +
                                   " left out:"};
    std::string line;
    for (const Part& p : parts) {
        if (p.Count == 0) continue;
        const std::string piece = std::to_string(p.Count) + " " + p.Why;
        if (!line.empty() && line.size() + 2 + piece.size() > 40) {
            lines.push_back(line + ",");
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + piece;
    }
    lines.push_back(line + ".");
    return lines;
}

// A message box of several lines, as ShowMessage shows one.
void ShowMessageLines(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines) n = std::max(n, static_cast<int>(l.size()));
    const int more = static_cast<int>(lines.size()) - 1;
    BeginDialog(0, n + 10, 13 + more);
    AddControl({.Kind = SymbolPanel, .Col = 2, .Row = 2, .Cols = 4, .Rows = 3, .Text = "*"});
    for (std::size_t i = 0; i < lines.size(); ++i)
        AddControl({.Kind = Label, .Col = 8, .Row = static_cast<int>(3 + i), .Rows = 1, .Text = lines[i]});
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = (n + 10) / 2 - 5,
                .Row = 8 + more,
                .Cols = 10,
                .Rows = 2,
                .Text = "ENTER=Ok",
                .HotKey = KeyEnter});
    AttentionBeep();
    RunDialog("Press ENTER after you have read the message", true);
    EndDialog();
}

}  // namespace

void BuildMenuFromInstalledPrograms() {
    SetMouseCursor(BusyCursor);
    ShowPleaseWait("Building the menu from the installed programs...");
    DesktopEnvironment env = DesktopEnvironment::FromHost();
    ProgramsLeftOut leftOut;
    const std::vector<DesktopEntry> programs = InstalledPrograms(env, &leftOut);
    // The first page leads to the category pages that follow it.
    std::vector<std::pair<MenuItem*, std::string>> madeIds;
    int made = BuildProgramPages(programs, env, 2, &madeIds);
    if (made > 0) BuildIndexPage(1, 2, PageCount);
    EndDialog();
    SetMouseCursor(ArrowCursor);
    if (made == 0) {
        ShowMessage("No installed programs were found.");
        EndDialog();
        const std::vector<std::string> lines = LeftOutLines(leftOut, static_cast<int>(programs.size()));
        if (!lines.empty()) ShowMessageLines(lines);
        return;
    }
    SaveMenuFile();
    // What ties the items to their entries, for the updates to come; only with the menu saved.
    if (MenuChanged == 0) WriteProgramTies(Settings.MenuFileName.View(), TiesOfBuild(madeIds, programs, env));
    CurrentPage = 1;
    ShowPage(1, false);
    // The entries not shown, and the programs whose command could not be written as a command of
    // the menu or for which the pages had no room.
    const std::vector<std::string> lines = LeftOutLines(leftOut, static_cast<int>(programs.size()) - made);
    if (!lines.empty()) ShowMessageLines(lines);
}

namespace {

// The list of programs in a dialog, with type-to-find: the letters typed so far choose the first
// program whose name begins with them. The index of the chosen program, or -1.
int ChooseFromList(const std::vector<DesktopEntry>& programs) {
    const int cols = 60;
    const int rows = std::clamp(WorkArea.height / CharHeight, 12, 22);
    const int listRows = rows - 8;
    BeginDialog(0, cols, rows);
    AddControl({.Kind = Label, .Style = 1, .Row = 1, .Rows = 1, .Text = "Which installed program?"});
    const int first = static_cast<int>(std::min<std::size_t>(programs.size(), 255));
    const int list = AddControl({.Kind = ListField,
                                 .Data = static_cast<std::int16_t>(first),
                                 .Style = 1,
                                 .Col = 3,
                                 .Row = 3,
                                 .Cols = cols - 6,
                                 .Rows = listRows});
    const int cancel = AddOkCancelButtons(cols, rows - 4).Cancel;
    DialogDone = false;
    DialogResult = 0;
    DialogStatusText = "Type the name to find a program  ENTER=Ok  ESC=Cancel";
    DrawDialog(DialogStatusText.View(), true);
    const int slot = Controls[list].Option;
    if (!ListBoxOpen(slot)) {
        EndDialog();
        return -1;
    }
    // The box holds as many entries as its field asked for; the rest are added here.
    ListBox& box = ListBoxes[slot];
    ListEntry* e = box.head;
    ListEntry* last = nullptr;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (!e) {
            e = NewListEntry();
            if (!e) break;
            LinkEntry(box.head, e, last, nullptr);
            ++box.count;
        }
        e->text = ScreenText(programs[i].Name);
        e->attribute = EntryOwn;
        last = e;
        e = e->next;
    }
    InvalidateListIndexes();
    DrawListBox(slot, true);
    std::string typed;
    while (!DialogDone) {
        std::uint8_t target = 0;
        const std::uint8_t kind = ReadInputEvent(false, target);
        // The list takes a blank first (as a press on its title bar, which marks nothing here):
        // after a letter it belongs to the name typed.
        const bool blank = kind == EvListBox && target == TitleBar && KeyCode == KeySpace && !typed.empty();
        if (blank || (kind == EvKey && (KeyCode == KeyBackspace || (KeyCode > 32 && KeyCode < 127)))) {
            if (KeyCode == KeyBackspace) {
                if (!typed.empty()) typed.pop_back();
            } else {
                typed += static_cast<char>(KeyCode);
            }
            const std::string wanted = FoldedName(typed);
            bool found = false;
            for (std::int32_t i = 0; i < box.count && !found; ++i)
                if (FoldedName(programs[static_cast<std::size_t>(i)].Name).rfind(wanted, 0) == 0) {
                    SelectListItem(slot, i);
                    found = true;
                }
            // No name begins so: the letter is not taken.
            if (!found) {
                typed.pop_back();
                AttentionBeep();
            }
            continue;
        }
        HandleDialogEvent(kind);
    }
    const int chosen = DialogResult == cancel ? -1 : static_cast<int>(box.current);
    EndDialog();
    return chosen;
}

}  // namespace

bool FillFromInstalledProgram(MenuItem& item, std::string& batchWritten) {
    batchWritten.clear();
    // A built menu is offered its update first; the pages it changes end this Add.
    if (OfferProgramUpdateNow()) return false;
    SetMouseCursor(BusyCursor);
    DesktopEnvironment env = DesktopEnvironment::FromHost();
    std::vector<DesktopEntry> programs = InstalledPrograms(env);
    SetMouseCursor(ArrowCursor);
    if (programs.empty()) {
        ShowMessage("No installed programs were found.");
        EndDialog();
        return false;
    }
    const int chosen = ChooseFromList(programs);
    if (chosen < 0 || chosen >= static_cast<int>(programs.size())) return false;
    const DesktopEntry& program = programs[static_cast<std::size_t>(chosen)];
    ClaimedProgramBatch claim;
    claim.Path = ClaimProgramBatchPath();
    const std::string& batch = claim.Path;
    ProgramFields fields;
    if (!FieldsOfProgram(program, env, batch, fields)) {
        ShowMessage("The command of that program cannot be used here.");
        EndDialog();
        return false;
    }
    if (!fields.BatchLine.empty()) {
        const std::string text = ProgramBatchText(fields, !program.Terminal);
        const int rc = DosReplaceFile(batch, text.data(), text.size());
        if (rc != DosOk) {
            ShowFileError(static_cast<std::int16_t>(rc), true);
            return false;
        }
        claim.Kept = true;
        batchWritten = batch;
    }
    SetMouseCursor(BusyCursor);
    IconAppender icons;
    std::map<std::string, std::int16_t> made;
    item.IconNumber = IconForProgram(program, IconThemeSearch::For(env, ReadablePictureFormats()), icons, made);
    icons.Finish();
    SetMouseCursor(ArrowCursor);
    UpdateItem(item, 0, item.SpeedKey, fields.Title, fields.Directory, fields.Command, 0);
    return true;
}

}  // namespace ovl
