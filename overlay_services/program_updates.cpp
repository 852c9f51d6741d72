// Keeping a built menu up with the installed programs: the ties file beside the menu file, what
// changed since, and the update of the category pages.
#include "overlay_services/program_updates.h"

#include "overlay_services/installed_programs.h"
#include "overlay_services/services.h"

#include "desktop/icon_theme.h"
#include "desktop/picture_icon.h"
#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/work_area.h"
#include "menu/main_loop.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "screen/layout.h"
#include "screen/paths.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <sstream>

namespace ovl {

namespace {

constexpr std::string_view TiesSignature = "Iconara installed programs";
constexpr std::size_t TiesLimit = 4u << 20;
// The grid of the built pages (see BuildProgramPages).
constexpr int Column = 96, Row = 56, Top = 8, Margin = 8;
constexpr std::string_view IndexTitle = "Programs";

std::uint64_t Fnv(std::uint64_t h, std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return (h ^ 0xFF) * 1099511628211ULL;  // a separator, so that "ab","c" differs from "a","bc"
}

std::string Hex(std::uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

bool ParseHex(std::string_view text, std::uint64_t& v) {
    if (text.empty() || text.size() > 16) return false;
    v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
}

// A page of the category: its title is the category's, or that with " (n)".
bool PageOfCategory(int page, const std::string& category) {
    std::string_view title = PageTitles[page].View();
    if (title == category) return true;
    return title.size() > category.size() + 2 && title.substr(0, category.size()) == category &&
           title.substr(category.size(), 2) == " (";
}

bool Overlaps(int page, int x, int y, int w, int h) {
    for (const MenuItem* it = PageItems[page]; it; it = it->Next)
        if (!(x + w + 4 <= it->X || it->X + it->Width + 4 <= x || y + h + 4 <= it->Y || it->Y + it->Height + 4 <= y))
            return true;
    return false;
}

// Puts a fitted item into the first free cell of the page's grid (the icon's centre on the
// screen's 8-pixel grid, as the build places it) and appends it; false when the page has none.
bool PlaceInFreeCell(int page, MenuItem* item) {
    const int columns = std::max(1, (WorkArea.width - 2 * Margin) / Column);
    const int span = std::min(columns, (item->Width + Column - 1) / Column);
    for (int rowTop = Top; rowTop + item->Height <= WorkArea.height; rowTop += Row) {
        for (int column = 0; column + span <= columns; ++column) {
            int cx = WorkArea.x + Margin + column * Column + span * Column / 2;
            cx -= cx % 8;
            const int x = cx - WorkArea.x - item->Width / 2;
            const int cy = WorkArea.y + rowTop + 15;
            const int y = rowTop + (8 - cy % 8) % 8;
            if (Overlaps(page, x, y, item->Width, item->Height)) continue;
            item->X = static_cast<std::int16_t>(x);
            item->Y = static_cast<std::int16_t>(y);
            item->Visible = 1;
            InsertItem(PageItems[page], item, LastItem(PageItems[page]), nullptr);
            return true;
        }
    }
    return false;
}

char IndexKey(std::string_view title) {
    for (char c : title) {
        const char key = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (key < 'A' || key > 'Z') continue;
        bool taken = false;
        for (const MenuItem* it = PageItems[1]; it && !taken; it = it->Next) taken = it->SpeedKey == key;
        if (!taken) return key;
    }
    return FreeSpeedKey(1);
}

bool IsIndexPage() {
    if (PageTitles[1].View() != IndexTitle || !PageItems[1]) return false;
    for (const MenuItem* it = PageItems[1]; it; it = it->Next)
        if (it->Kind != KindPage) return false;
    return true;
}

// A Page item on the index page for a new category page.
void AddToIndex(int page) {
    if (!IsIndexPage()) return;
    MenuItem* item = nullptr;
    const char key = IndexKey(PageTitles[page].View());
    if (key == 0 || !NewItem(item)) return;
    item->Kind = KindPage;
    item->SpeedKey = key;
    item->Option = static_cast<std::int16_t>(page);
    item->Title = PageTitles[page];
    std::string category(PageTitles[page].View());
    if (std::size_t cut = category.find(" ("); cut != std::string::npos) category.resize(cut);
    item->IconNumber = CategoryIcon(category);
    FitItemToLabel(*item);
    if (!PlaceInFreeCell(1, item)) DeleteItem(0, item);
}

// The index page's item for a page that the update emptied, unless the user changed it.
void DropFromIndex(int page) {
    if (!IsIndexPage()) return;
    for (MenuItem* it = PageItems[1]; it; it = it->Next)
        if (it->Option == page && it->Title.View() == PageTitles[page].View()) {
            DeleteItem(1, it);
            return;
        }
}

// The import's batch file of an item's command ("@C:\ZK\ZKRUN001.BAT"), or "".
std::string ImportBatchOf(const MenuItem& item) {
    std::string command(item.Command.View());
    if (!command.empty() && command[0] == '@') command.erase(0, 1);
    PathString dir, name;
    SplitPath(command, dir, name);
    const std::string upper = UpperText(name.Str());
    if (upper.size() != 12 || upper.rfind("ZKRUN", 0) != 0 || upper.substr(8) != ".BAT") return "";
    if (UpperText(JoinPath(ProgramDirectory.View(), name.View()).Str()) != UpperText(command)) return "";
    return command;
}

// One new program onto its category's last page with room, else a new page of the category.
bool AddProgram(const DesktopEntry& entry, const DesktopEnvironment& env, const IconThemeSearch& search,
                IconAppender& icons, std::map<std::string, std::int16_t>& made, ProgramTies& ties) {
    ClaimedProgramBatch claim;
    claim.Path = ClaimProgramBatchPath();
    const std::string& batch = claim.Path;
    ProgramFields fields;
    if (!FieldsOfProgram(entry, env, batch, fields)) return false;
    const std::string category = MainCategoryTitle(entry);
    MenuItem* item = nullptr;
    if (!NewItem(item)) return false;
    item->Kind = KindSoftware;
    item->PasswordOnRun = 1;
    item->Title = fields.Title;
    item->Target = fields.Directory;
    item->Command = fields.Command;
    item->IconNumber = IconForProgram(entry, search, icons, made);
    int placed = 0;
    for (int page = PageCount; page >= 2 && !placed; --page) {
        if (!PageOfCategory(page, category) || !PageItems[page]) continue;
        item->SpeedKey = FreeSpeedKey(page);
        if (item->SpeedKey == 0) continue;
        FitItemToLabel(*item);
        if (PlaceInFreeCell(page, item)) placed = page;
    }
    if (!placed) {
        int fresh = 0;
        for (int page = 2; page <= PageCount && !fresh; ++page)
            if (!PageItems[page]) fresh = page;
        if (!fresh) {
            DeleteItem(0, item);
            return false;
        }
        int count = 0;
        for (int page = 2; page <= PageCount; ++page) count += PageOfCategory(page, category) && PageItems[page];
        PageTitles[fresh] = count == 0 ? category : category + " (" + std::to_string(count + 1) + ")";
        item->SpeedKey = FreeSpeedKey(fresh);
        FitItemToLabel(*item);
        if (!PlaceInFreeCell(fresh, item)) {
            DeleteItem(0, item);
            return false;
        }
        placed = fresh;
        AddToIndex(fresh);
    }
    if (!fields.BatchLine.empty()) {
        const std::string text = ProgramBatchText(fields, !entry.Terminal);
        DosReplaceFile(batch, text.data(), text.size());
        claim.Kept = true;
    }
    ties.Items[ProgramItemHash(*item)] = entry.Id;
    return true;
}

std::string ChangesQuestion(const ProgramChanges& changes) {
    std::string parts;
    if (!changes.Added.empty()) parts = std::to_string(changes.Added.size()) + " new";
    if (!changes.Removed.empty())
        parts += (parts.empty() ? "" : ", ") + std::to_string(changes.Removed.size()) + " removed";
    // Short enough for the question box on a 640-pixel screen.
    return "Programs since the menu was built: " + parts + ". Update it?";
}

bool Offer(ProgramTies& ties, const DesktopEnvironment& env, std::uint64_t signature) {
    const std::string menuFile = Settings.MenuFileName.Str();
    SetMouseCursor(BusyCursor);
    const std::vector<DesktopEntry> installed = InstalledPrograms(env);
    const ProgramChanges changes = ChangesSince(ties, installed);
    SetMouseCursor(ArrowCursor);
    ties.Signature = signature;
    if (changes.Empty()) {
        for (const std::string& id : changes.Forgotten) ties.Known.erase(id);
        WriteProgramTies(menuFile, ties);
        return false;
    }
    const bool yes = AskYesNo(-1, ChangesQuestion(changes));
    EndDialog();
    if (!yes) {
        // Not asked again at start until the folders change again; "Installed..." still offers it.
        WriteProgramTies(menuFile, ties);
        return false;
    }
    SetMouseCursor(BusyCursor);
    UpdateProgramPages(ties, changes, env);
    SetMouseCursor(ArrowCursor);
    SaveMenuFile();
    // Ties that do not match the menu on disk would lose programs: written only with it.
    if (MenuChanged == 0) WriteProgramTies(menuFile, ties);
    if (!PageItems[CurrentPage]) CurrentPage = 1;
    ShowPage(CurrentPage, false);
    return true;
}

// An id the ties file can hold on one line: a file name may hold a line end, which would split it.
bool TieableId(const std::string& id) {
    return !id.empty() &&
           std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string ProgramTiesPath(std::string_view menuFile) { return ForceExtension(menuFile, ".XDG").Str(); }

std::uint64_t ProgramItemHash(const MenuItem& item) {
    std::uint64_t h = 1469598103934665603ULL;
    h = Fnv(h, std::string_view(reinterpret_cast<const char*>(&item.Kind), 1));
    h = Fnv(h, item.Title.View());
    h = Fnv(h, item.Target.View());
    return Fnv(h, item.Command.View());
}

bool ReadProgramTies(std::string_view menuFile, ProgramTies& ties) {
    ties = ProgramTies{};
    const std::string path = ProgramTiesPath(menuFile);
    std::string text;
    if (!DosFileExists(path) || DosReadWholeFile(path, text, TiesLimit) != DosOk) return false;
    std::istringstream in(text);
    std::string line;
    bool first = true, signed_ = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line != TiesSignature) return false;
            first = false;
            continue;
        }
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string_view rest = std::string_view(line).substr(2);
        if (line[0] == 'S') {
            signed_ = ParseHex(rest, ties.Signature);
        } else if (line[0] == 'K') {
            ties.Known.insert(std::string(rest));
        } else if (line[0] == 'I') {
            const std::size_t blank = rest.find(' ');
            std::uint64_t hash = 0;
            if (blank == std::string_view::npos || !ParseHex(rest.substr(0, blank), hash)) continue;
            ties.Items[hash] = std::string(rest.substr(blank + 1));
        }
    }
    return !first && signed_;
}

int WriteProgramTies(std::string_view menuFile, const ProgramTies& ties) {
    std::string text = std::string(TiesSignature) + "\r\nS " + Hex(ties.Signature) + "\r\n";
    for (const auto& [hash, id] : ties.Items) text += "I " + Hex(hash) + " " + id + "\r\n";
    for (const std::string& id : ties.Known) text += "K " + id + "\r\n";
    const std::string path = ProgramTiesPath(menuFile);
    return DosReplaceFile(path, text.data(), text.size());
}

ProgramChanges ChangesSince(const ProgramTies& ties, const std::vector<DesktopEntry>& installed) {
    ProgramChanges changes;
    std::set<std::string> present;
    for (const DesktopEntry& e : installed) {
        if (!TieableId(e.Id)) continue;  // never tied, so never offered nor taken off
        present.insert(e.Id);
        if (!ties.Known.count(e.Id)) changes.Added.push_back(&e);
    }
    // Only ties of items still on the menu as the import wrote them: a removed program whose item
    // the user changed or deleted leaves nothing to take off.
    std::set<std::uint64_t> onMenu;
    for (int page = 1; page <= PageCount; ++page)
        for (const MenuItem* item = PageItems[page]; item; item = item->Next) onMenu.insert(ProgramItemHash(*item));
    std::set<std::string> gone;
    for (const auto& [hash, id] : ties.Items)
        if (!present.count(id) && onMenu.count(hash)) gone.insert(id);
    changes.Removed.assign(gone.begin(), gone.end());
    for (const std::string& id : ties.Known)
        if (!present.count(id)) changes.Forgotten.push_back(id);
    return changes;
}

int UpdateProgramPages(ProgramTies& ties, const ProgramChanges& changes, const DesktopEnvironment& env) {
    int count = 0;
    const std::set<std::string> removed(changes.Removed.begin(), changes.Removed.end());
    for (int page = 1; page <= PageCount; ++page) {
        bool emptied = false;
        for (MenuItem* item = PageItems[page]; item;) {
            MenuItem* next = item->Next;
            auto tie = ties.Items.find(ProgramItemHash(*item));
            if (tie != ties.Items.end() && removed.count(tie->second)) {
                const std::string batch = ImportBatchOf(*item);
                if (!batch.empty()) DosDelete(batch);
                DeleteItem(page, item);
                ++count;
                emptied = PageItems[page] == nullptr;
            }
            item = next;
        }
        if (emptied) DropFromIndex(page);
    }
    // Ties of items that are no longer on the menu as the import wrote them go: such an item is
    // the user's now, or gone.
    std::set<std::uint64_t> onMenu;
    for (int page = 1; page <= PageCount; ++page)
        for (const MenuItem* item = PageItems[page]; item; item = item->Next) onMenu.insert(ProgramItemHash(*item));
    for (auto it = ties.Items.begin(); it != ties.Items.end();)
        it = onMenu.count(it->first) ? std::next(it) : ties.Items.erase(it);
    // So that a program installed again later is offered again.
    for (const std::string& id : changes.Forgotten) ties.Known.erase(id);

    if (!changes.Added.empty()) {
        IconAppender icons;
        std::map<std::string, std::int16_t> made;
        const IconThemeSearch search = IconThemeSearch::For(env, ReadablePictureFormats());
        for (const DesktopEntry* e : changes.Added) {
            // Known also when it could not be put on the menu, so that it is not offered again.
            ties.Known.insert(e->Id);
            if (AddProgram(*e, env, search, icons, made, ties)) ++count;
        }
        icons.Finish();
    }
    if (count > 0) MenuChanged = 1;
    return count;
}

ProgramTies TiesOfBuild(const std::vector<std::pair<MenuItem*, std::string>>& made,
                        const std::vector<DesktopEntry>& installed, const DesktopEnvironment& env) {
    ProgramTies ties;
    ties.Signature = ApplicationsSignature(env);
    for (const auto& [item, id] : made)
        if (TieableId(id)) ties.Items[ProgramItemHash(*item)] = id;
    for (const DesktopEntry& e : installed)
        if (TieableId(e.Id)) ties.Known.insert(e.Id);
    return ties;
}

void OfferProgramUpdate() {
    if (!FreshStart) return;
    ProgramTies ties;
    if (!ReadProgramTies(Settings.MenuFileName.View(), ties)) return;
    const DesktopEnvironment env = DesktopEnvironment::FromHost();
    const std::uint64_t signature = ApplicationsSignature(env);
    if (signature == ties.Signature) return;
    Offer(ties, env, signature);
}

bool OfferProgramUpdateNow() {
    ProgramTies ties;
    if (!ReadProgramTies(Settings.MenuFileName.View(), ties)) return false;
    const DesktopEnvironment env = DesktopEnvironment::FromHost();
    return Offer(ties, env, ApplicationsSignature(env));
}

}  // namespace ovl
