/*
 * Loads one help topic, or one page of a word-wrapped text file, into a shared page array and
 * draws it in a list box. Both loaders clear the page and then read the slot's path through one
 * reader object, so a load must finish before the next begins. DrawHelpInterior paints what the
 * last topic load left in TextPage and HelpLinks, while DrawTextViewerInterior reads its file
 * again on each call. Following a link stores its target in the slot's mask and refills the slot.
 * The selected link's frame is drawn in XOR mode, so a second identical call removes it.
 */
#include "lists/help_file.h"

#include "dialogs/input.h"
#include "lists/dir_lists.h"
#include "lists/list_box.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"
#include "screen/paths.h"

#include <algorithm>
#include <string>

PString<255> TextPage[TextPageRows + 1];
HelpLink HelpLinks[HelpLinkCapacity + 1];
std::uint8_t HelpLinkCount = 0;

namespace {

// ListTextFile: a text file read line by line through a small buffer, so that a file of any size
// costs no more memory than its buffer. Lines end with CR LF, a lone LF or a lone CR; a line
// longer than 255 characters is cut and the rest of it skipped; Ctrl+Z ends the file.
class ListTextReader {
public:
    // Closes any file still open and resets position, end flag and error, so the one reader can
    // serve file after file. After a failed open the handle is -1, and Eof then reports the end at
    // once.
    int Open(std::string_view path) {
        Close();
        pos_ = len_ = 0;
        ended_ = false;
        error_ = 0;
        const int r = DosOpen(path, DosOpenMode::Read, handle_);
        if (r != 0) handle_ = -1;
        return r;
    }
    // May read from disk, because only the next character can tell whether the file has ended.
    bool Eof() {
        if (!Fill()) return true;
        return buffer_[pos_] == 0x1A;
    }
    void ReadLine(PString<255>& line) {
        line.clear();
        while (Fill()) {
            const char c = buffer_[pos_];
            // Ctrl+Z is left unread, so Eof goes on reporting the end however often it is asked.
            if (c == 0x1A) return;
            if (c == '\r') {
                ++pos_;
                // Fill may load the next buffer here, so a CR LF pair split between two reads
                // still counts as one line end.
                if (Fill() && buffer_[pos_] == '\n') ++pos_;
                return;
            }
            if (c == '\n') {
                ++pos_;
                return;
            }
            line += c;  // beyond 255 characters the line is cut
            ++pos_;
        }
    }
    // Returns the error kept from reading if there was one, otherwise the result of closing. The
    // handle is closed in either case.
    int Close() {
        int r = error_;
        if (handle_ >= 0) {
            const int c = DosClose(handle_);
            if (r == 0) r = c;
        }
        handle_ = -1;
        return r;
    }

private:
    // True when a character is available at pos_.
    bool Fill() {
        if (pos_ < len_) return true;
        if (ended_ || handle_ < 0) return false;
        std::size_t got = 0;
        const int r = DosRead(handle_, buffer_, sizeof buffer_, got);
        // DosReadError is not kept, so it does not appear in the result of Close.
        if (r != 0 && r != DosReadError) error_ = r;
        pos_ = 0;
        len_ = got;
        // A read that brings nothing ends the file even when it failed, so loops that wait for Eof
        // always finish.
        if (got == 0) ended_ = true;
        return got > 0;
    }

    DosHandle handle_ = -1;
    char buffer_[16384];
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

ListTextReader ListTextFile;

void ClearTextPage() {
    for (auto& row : TextPage) row.clear();
}

template <std::size_t N>
void TrimTrailingBlanks(PString<N>& text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    text.Truncate(n);
}

// The word wrap of the text viewer: the next display row of the file, at most width characters.
PString<255> Remainder;

// Remainder is checked first: the file may already be read to its end while its last long line
// still has rows to give.
bool TextExhausted() { return Remainder.empty() && ListTextFile.Eof(); }

// Takes one row off Remainder and reads a new line only when that is empty. With width 8, "hello
// big world" gives "hello ", then "big ", then "world": each cut falls just after the last blank
// within the width. A word longer than the width is cut at the width. An empty line gives an empty
// row.
PString<255> NextDisplayRow(int width) {
    if (Remainder.empty()) ListTextFile.ReadLine(Remainder);
    TrimTrailingBlanks(Remainder);
    PString<255> row;
    if (static_cast<int>(Remainder.size()) > width) {
        int cut = width;
        const std::string_view head = Remainder.View().substr(0, width);
        const std::size_t blank = head.find_last_of(' ');
        if (blank != std::string_view::npos) cut = static_cast<int>(blank) + 1;
        row = Remainder.View().substr(0, cut);
        // The view points into Remainder itself, so the rest is copied to a separate string before
        // it is assigned back.
        Remainder = std::string(Remainder.View().substr(cut));
    } else {
        row = Remainder;
        Remainder.clear();
    }
    TrimTrailingBlanks(Remainder);
    return row;
}

// Line style and write mode go back to solid and copy at the end, since later drawing would
// otherwise come out dotted or inverted.
void XorDottedRectangle(int x1, int y1, int x2, int y2) {
    SetColor(White);
    SetWriteMode(XORPut);
    SetLineStyle(UserBitLn, 0xAAAA, NormWidth);
    MouseHide();
    Rectangle(x1, y1, x2, y2);
    MouseShow();
    SetLineStyle(SolidLn, 0, NormWidth);
    SetWriteMode(CopyPut);
}

}  // namespace

// Each turn removes one opening mark, so the loop ends. With the marks written as [ and ], row 3
// reading "  See [Files] now" and targets "FILES,KEYS" give column 6, row 2, text "Files" and
// target "FILES"; the line becomes "  See Files now" and "KEYS" is left for the next link.
void ParseHelpLinks(PString<255>& line, PString<255>& targets, int row) {
    for (;;) {
        const std::size_t p = line.View().find(LinkOpenMark);
        if (p == std::string_view::npos || HelpLinkCount >= HelpLinkCapacity) return;
        HelpLink& link = HelpLinks[++HelpLinkCount];
        link = HelpLink{};
        // Marks of earlier links are already gone from the line, so this column fits the text as
        // it is drawn.
        link.column = static_cast<std::uint8_t>(p);
        link.row = static_cast<std::uint8_t>(row - 1);
        const std::size_t comma = targets.View().find(',');
        if (comma != std::string_view::npos) {
            link.target = targets.View().substr(0, comma);
            targets = std::string(targets.View().substr(comma + 1));
        } else {
            link.target = targets;
        }
        if (link.target.empty()) link.target = "INDEX";
        std::string text = line.Str();
        text.erase(p, 1);
        // The closing mark that ends this link is the first one after its opening mark; without
        // one the link runs to the end of the line.
        const std::size_t q = text.find(LinkCloseMark, p);
        if (q != std::string::npos) {
            link.text = std::string_view(text).substr(p, q - p);
            text.erase(q, 1);
        } else {
            link.text = std::string_view(text).substr(p);
        }
        line = text;
    }
}

int LoadHelpTopic(int slot, std::string_view key) {
    HelpLinkCount = 0;
    ClearTextPage();
    if (!ListBoxOpen(slot)) return DosInvalidHandle;
    ListBox& b = ListBoxes[slot];
    const int r = ListTextFile.Open(b.path);
    if (r != 0) return r;
    // Only the file's line is upper-cased for the comparison, so the key must arrive in upper case
    // to be found.
    const std::string header = "{" + std::string(key);
    PString<255> line;
    bool found = false;
    while (!ListTextFile.Eof()) {
        ListTextFile.ReadLine(line);
        if (UpperCase(line) == header) {
            found = true;
            break;
        }
    }
    PString<255> targets;
    int row = 0;
    if (found && !ListTextFile.Eof()) {
        ListTextFile.ReadLine(targets);
        while (!ListTextFile.Eof()) {
            ListTextFile.ReadLine(line);
            if (line == "}" || row == TextPageRows) break;
            ++row;
            // The indent is added before the links are parsed, so that their columns include it.
            PString<255> shown = "  ";
            shown += line.View();
            if (shown.View().find(LinkOpenMark) != std::string_view::npos) ParseHelpLinks(shown, targets, row);
            TextPage[row] = shown;
        }
    }
    b.count = row;
    return ListTextFile.Close();
}

void FollowHelpLink(int column, int row) {
    const int slot = ActiveListBox;
    if (!ListBoxOpen(slot) || ListBoxes[slot].kind != HelpList) return;
    ListBox& b = ListBoxes[slot];
    PString<32> target;
    bool hit = false;
    for (int i = 1; i <= HelpLinkCount; ++i) {
        const HelpLink& link = HelpLinks[i];
        // The right bound is inclusive: a link of 5 characters at column 6 answers to columns 6 to
        // 11.
        if (link.row == row && link.column <= column && column <= link.column + static_cast<int>(link.text.size())) {
            // The frame is taken off the old link before current changes; toggling only afterwards
            // would leave the old frame on the screen.
            ToggleCursorFrame(slot);
            b.current = i - 1;
            ToggleCursorFrame(slot);
            target = link.target;
            hit = true;
        }
    }
    if (!hit) return;
    b.mask = target;
    FillListBox(slot);
    PlaceThumb(slot, true);
    DrawListPart(slot, Interior, true);
}

// There is no seeking to a display row: the file is wrapped from its start and the first - 1 rows
// are thrown away, so later pages take longer to load.
int LoadTextPage(int slot, std::int32_t first) {
    ClearTextPage();
    if (!ListBoxOpen(slot)) return DosInvalidHandle;
    ListBox& b = ListBoxes[slot];
    // A list too narrow for one character still shows one per row.
    const int width = std::max(1, (b.parts[Interior].w - 8) / std::max(1, CharWidth));
    const int r = ListTextFile.Open(b.path);
    if (r != 0) return r;
    Remainder.clear();
    std::int32_t n = 1;
    while (!TextExhausted() && n < first) {
        NextDisplayRow(width);
        ++n;
    }
    const int rows = std::min<int>(b.rows, TextPageRows);
    for (int j = 1; !TextExhausted() && j <= rows; ++j) {
        TextPage[j] = NextDisplayRow(width);
        ++n;
    }
    // Only a page that reached the last display row knows how many there are.
    if (TextExhausted()) b.count = n - 1;
    return ListTextFile.Close();
}

void DrawHelpInterior(int slot) {
    if (!ListBoxOpen(slot)) return;
    const ListBox& b = ListBoxes[slot];
    const ListPart& in = b.parts[Interior];
    const int rh = b.rowHeight;
    MouseHide();
    SetFillColor(b.interiorColour);
    Bar(in.x + 1, in.y + 1, in.x + in.w - 1, in.y + in.h - 1);
    SetColor(b.textColour);
    for (int r = b.top; r < b.top + b.rows; ++r)
        if (r >= 0 && r < TextPageRows) OutListText(in.x + 4, in.y + 8 + rh * (r - b.top), TextPage[r + 1]);
    SetFillColor(SchemeColor(ClrHelpHighlight));
    for (int i = 1; i <= HelpLinkCount; ++i) {
        const HelpLink& link = HelpLinks[i];
        if (link.row < b.top || link.row >= b.top + b.rows) continue;
        const int y = in.y + rh * (link.row - b.top);
        const int len = static_cast<int>(link.text.size());
        Bar(in.x + 3 + link.column * CharWidth, y + 3, in.x + 4 + (link.column + len) * CharWidth, y + 4 + CharHeight);
        SetColor(SchemeColor(ClrHelpHighlightText));
        OutListText(in.x + 4 + link.column * CharWidth, y + 8, link.text);
    }
    // The frame comes last because the link bars would paint over it.
    ToggleCursorFrame(slot);
    MouseShow();
}

void ToggleHelpLinkFrame(int slot) {
    if (!ListBoxOpen(slot)) return;
    const ListBox& b = ListBoxes[slot];
    // current counts links from 0, while HelpLinks is used from 1.
    if (HelpLinkCount == 0 || b.current < 0 || b.current >= HelpLinkCount) return;
    const HelpLink& link = HelpLinks[b.current + 1];
    if (link.row < b.top || link.row >= b.top + b.rows) return;
    const ListPart& in = b.parts[Interior];
    const int y = in.y + b.rowHeight * (link.row - b.top);
    const int len = static_cast<int>(link.text.size());
    XorDottedRectangle(in.x + 1 + link.column * CharWidth, y + 1, in.x + 6 + (link.column + len) * CharWidth,
                       y + 6 + CharHeight);
}

void DrawTextViewerInterior(int slot) {
    if (!ListBoxOpen(slot)) return;
    // top counts from 0 and the loader from 1. When loading fails the page is already cleared, so
    // the interior is drawn blank.
    LoadTextPage(slot, ListBoxes[slot].top + 1);
    const ListBox& b = ListBoxes[slot];
    const ListPart& in = b.parts[Interior];
    MouseHide();
    SetFillColor(b.interiorColour);
    Bar(in.x + 1, in.y + 1, in.x + in.w - 1, in.y + in.h - 1);
    SetColor(b.textColour);
    for (int r = 0; r < b.rows && r < TextPageRows; ++r)
        OutListText(in.x + 4, in.y + 8 + r * b.rowHeight, TextPage[r + 1]);
    MouseShow();
}

void ResetHelpFile() {
    for (auto& row : TextPage) row = "";
    for (auto& link : HelpLinks) link = HelpLink{};
    HelpLinkCount = 0;
}
