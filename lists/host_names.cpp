#include "lists/host_names.h"

#include "platform/common/cp437.h"
#include "platform/common/text.h"

#include "lists/list_box.h"
#include "platform/dos/dos.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <cctype>

void (*ListCursorMoved)(int slot) = nullptr;

namespace {

constexpr char DrivePrefix = 5, DirectoryPrefix = 6;  // as the directory lists mark their entries

// The status text that was there before a host name was shown over it.
struct Shown {
    bool Active = false;
    std::string Saved;
    std::string Text;
};
Shown& State() {
    static Shown shown;
    return shown;
}

}  // namespace

std::string CursorHostName(int slot) {
    if (!ListBoxOpen(slot)) return "";
    const ListBox& b = ListBoxes[slot];
    if (b.kind != DirectoryList && b.kind != FileList && b.kind != SearchList && b.kind != ProgramList) return "";
    const ListEntry* e = EntryAt(slot, b.current);
    if (!e || e->attribute == EntryDrive || e->text.View() == NewEntryText) return "";
    std::string shown = e->text.Str();
    if (!shown.empty() && (shown[0] == DirectoryPrefix || shown[0] == DrivePrefix)) shown.erase(0, 1);
    if (shown.empty() || shown == "." || shown == "..") return "";
    std::string host;
    if (DosToHostPath(JoinPath(b.path.View(), shown).View(), host) != DosOk) return "";
    const std::size_t slash = host.find_last_of('/');
    const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    // The last part of what is shown (a search list shows a path below its directory).
    const std::size_t back = shown.find_last_of('\\');
    const std::string last = back == std::string::npos ? shown : shown.substr(back + 1);
    return UpperText(name) == UpperText(last) ? "" : name;
}

std::string HostNameHint(const std::string& hostName) {
    if (hostName.empty()) return "";
    const std::size_t room = CharWidth > 0 ? static_cast<std::size_t>((MaxX + 1) / CharWidth) - 2 : 78;
    std::string text = "Host name: ";
    // The host's UTF-8 in the screen's code page; what it lacks (and control characters) as "?".
    std::string name;
    for (std::size_t i = 0; i < hostName.size();) {
        const char32_t c = NextUtf8(hostName, i);
        const int ch = c < 0x20 ? -1 : Cp437FromUnicode(c);
        name += ch < 0 ? '?' : static_cast<char>(ch);
    }
    if (text.size() + name.size() > room)
        name = name.substr(0, room > text.size() + 3 ? room - text.size() - 3 : 0) + "...";
    return text + name;
}

void ListCursorChanged(int slot) {
    Shown& s = State();
    const std::string hint = HostNameHint(CursorHostName(slot));
    if (!hint.empty()) {
        // Someone else may have written the status line since: that is what goes back later.
        if (!s.Active || StatusMessage.View() != s.Text) s.Saved = StatusMessage.Str();
        s.Active = true;
        s.Text = PString<255>(hint).Str();
        if (StatusMessage.View() != s.Text) ShowHint(s.Text, true);
    } else if (s.Active) {
        s.Active = false;
        if (StatusMessage.View() == s.Text) ShowHint(s.Saved, true);
    }
    if (ListCursorMoved) ListCursorMoved(slot);
}
