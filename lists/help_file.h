// The two list box kinds that show text: a help topic of ZK.HLP with links to other topics, and
// any text file word-wrapped to the width of the list. Both read into the one page buffer
// TextPage of 60 rows, so only one of them shows its right contents at a time.
//
// Help file format: plain text lines. A topic starts at a line that, upper-cased, reads "{" and
// the topic key; the next line lists the link targets, comma-separated; then up to 60 body lines
// until a line "}". In a body line the text between the marks 174 and 175 is a link, at most 15
// links to a topic. The links take the targets in order; the last target serves every further
// link; an empty target means "INDEX".
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

constexpr int TextPageRows = 60;
constexpr int HelpLinkCapacity = 15;
constexpr char LinkOpenMark = static_cast<char>(174);
constexpr char LinkCloseMark = static_cast<char>(175);

struct HelpLink {
    std::uint8_t column = 0;  // 0-based column of the link's first character in its row
    std::uint8_t row = 0;     // 0-based row of the topic
    PString<32> text;
    PString<32> target;
};

extern PString<255> TextPage[TextPageRows + 1];   // used from 1 to 60
extern HelpLink HelpLinks[HelpLinkCapacity + 1];  // used from 1 to HelpLinkCount
extern std::uint8_t HelpLinkCount;

// Loads the topic into TextPage and HelpLinks and sets the slot's count; the DOS result of
// reading the file (the topic stays empty when it cannot be read or is not there).
int LoadHelpTopic(int slot, std::string_view key);
// Takes the links out of one body line (row is the 1-based row of the topic).
void ParseHelpLinks(PString<255>& line, PString<255>& targets, int row);
// Follows the link at a character column and topic row of the active list box, if there is one.
void FollowHelpLink(int column, int row);
// Loads the page that starts at display row first (1-based) of the slot's text file; when the
// file ends on the way, the slot's count becomes its number of display rows.
int LoadTextPage(int slot, std::int32_t first);
// The first argument FillListBox gives LoadTextPage: beyond every file, so that it counts all rows.
constexpr std::int32_t CountAllRows = 0x7FFFFFFF;

// Interior drawing of the two kinds (list_box calls these).
void DrawHelpInterior(int slot);
void DrawTextViewerInterior(int slot);
// The dotted frame around the selected link, where it is visible.
void ToggleHelpLinkFrame(int slot);

// Back to the start-up state: no text page read, no links.
void ResetHelpFile();
