// The settings record ZK.INF: every user setting and the little state that must survive from one
// run of the menu to the next (current page, macro position, menu file name). One fixed block of
// 479 bytes, read and written whole; numbers little-endian, texts length-prefixed.
#pragma once

#include "platform/common/pstring.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Screen elements of the colour scheme, in record order (element number - 1).
enum ColorElement : std::uint8_t {
    ClrMenuBackground,
    ClrIconText,
    ClrTitleBar,
    ClrTitleText,
    ClrMenuBar,
    ClrMenuText,
    ClrStatusBar,
    ClrStatusText,
    ClrCommandButtons,
    ClrDialogInterior,
    ClrDialogBorder,
    ClrDialogText,
    ClrDialogEditBox,
    ClrDialogEditText,
    ClrListBoxTitleBar,
    ClrListBoxTitleText,
    ClrListBoxInterior,
    ClrListBoxText,
    ClrListBoxScrollBar,
    ClrHelpBackground,
    ClrHelpText,
    ClrHelpScrollBar,
    ClrHelpHighlight,
    ClrHelpHighlightText,
    ClrViewerBackground,
    ClrViewerText,
    ClrViewerScrollBar,
    ClrEditorBackground,
    ClrEditorText,
    ClrEditorCursor,
    ClrEditorCursorText,
    ClrEditorScrollBar,
    ClrTimeLogTitleBar,
    ClrTimeLogTitleText,
    ClrTimeLogBackground,
    ClrTimeLogText,
    ClrTimeLogScrollBar,
    ColorElementCount
};
static_assert(ColorElementCount == 37);

// The names of the 37 elements as the colour setup shows them.
extern const PString<19> ColorElementNames[ColorElementCount];

// A 32-bit little-endian number inside the packed record. It is read and written through a copy,
// so that no reference or pointer to a misaligned int ever exists.
struct PackedInt32 {
    std::uint8_t Bytes[4];
    operator std::int32_t() const {
        std::int32_t v;
        std::memcpy(&v, Bytes, 4);
        return v;
    }
    PackedInt32& operator=(std::int32_t v) {
        std::memcpy(Bytes, &v, 4);
        return *this;
    }
    PackedInt32& operator++() { return *this = static_cast<std::int32_t>(*this) + 1; }
};
static_assert(sizeof(PackedInt32) == 4 && alignof(PackedInt32) == 1);

#pragma pack(push, 1)
struct SettingsRecord {
    std::uint8_t ColorScheme[ColorElementCount];  //   0: colour 0..15 of each element
    std::uint8_t DefaultIcon;                     //  37: IconNumber of new items
    std::uint8_t MouseSpeed;                      //  38: 0 slow, 1 normal, 2 fast
    std::uint8_t Services39;                      //  39: kept for the overlay services
    std::uint8_t CurrentPage;                     //  40: page shown, 1..50
    std::uint8_t Services41[2];                   //  41
    std::uint8_t ScreenSaverMinutes;              //  43: 0 = never
    std::uint8_t MacroMode;                       //  44: see dialogs/macros.h
    std::uint8_t MacroSpeed;                      //  45: 0, 1, 2
    std::uint8_t HideExit;                        //  46
    std::uint8_t HideDos;                         //  47
    std::uint8_t HideModify;                      //  48
    std::uint8_t HideLog;                         //  49
    std::uint8_t HideFiles;                       //  50
    std::uint8_t SoundEnabled;                    //  51
    std::uint8_t ConfirmActions;                  //  52
    std::uint8_t ThreeDStyle;                     //  53
    std::uint8_t ShowSpeedKeys;                   //  54
    std::uint8_t Services55;                      //  55
    std::uint8_t ModifyPattern;                   //  56: dotted background in MODIFY mode
    std::uint8_t SnapToGrid;                      //  57
    std::uint8_t TimeLog;                         //  58: launches and returns are logged
    std::uint8_t Services59[12];                  //  59: the dialer (overlay_services/dialer.cpp):
                                                  //      59 = 1 once it holds settings (0: the
                                                  //      defaults apply), 60 the port 0..3 (COM1..
                                                  //      COM4), 61 the INT 14h initialisation byte,
                                                  //      62 = 1 for pulse dialling; 63..70 unused
    PackedInt32 MacroLine;                        //  71: macro lines already consumed
    PString<79> MenuFileName;                     //  75
    std::uint8_t Services155[80];                 // 155: the dialer: string[39] dial prefix at
                                                  //      155, string[39] hang-up command at 195
    PString<79> MacroFileName;                    // 235
    std::uint8_t Services315[87];                 // 315
    PString<34> SecondTitleText;                  // 402
    PString<40> FirstTitleText;                   // 437
    std::uint8_t TwentyFourHourClock;             // 478
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the record is stored little-endian as it sits in memory");
static_assert(sizeof(SettingsRecord) == 479);
static_assert(offsetof(SettingsRecord, DefaultIcon) == 37);
static_assert(offsetof(SettingsRecord, CurrentPage) == 40);
static_assert(offsetof(SettingsRecord, ScreenSaverMinutes) == 43);
static_assert(offsetof(SettingsRecord, MacroMode) == 44);
static_assert(offsetof(SettingsRecord, HideExit) == 46);
static_assert(offsetof(SettingsRecord, SoundEnabled) == 51);
static_assert(offsetof(SettingsRecord, ShowSpeedKeys) == 54);
static_assert(offsetof(SettingsRecord, TimeLog) == 58);
static_assert(offsetof(SettingsRecord, MacroLine) == 71);
static_assert(offsetof(SettingsRecord, MenuFileName) == 75);
static_assert(offsetof(SettingsRecord, MacroFileName) == 235);
static_assert(offsetof(SettingsRecord, SecondTitleText) == 402);
static_assert(offsetof(SettingsRecord, FirstTitleText) == 437);
static_assert(offsetof(SettingsRecord, TwentyFourHourClock) == 478);

constexpr std::size_t SettingsRecordSize = sizeof(SettingsRecord);

// The one record of the program; every Part reads its fields directly.
extern SettingsRecord Settings;
// Empties the record (every field 0), as before start-up reads ZK.INF.
void ResetSettings();

// The default schemes. Colour: icons on a cyan desk, a blue title bar, light grey bars and
// dialogs. Two colours: black on white, with the title bar, the buttons and the cursors inverted.
inline constexpr std::uint8_t DefaultColorScheme[ColorElementCount] = {
    3,  0, 1, 15, 7,  0, 7,  0, 7, 7,  0,  0, 15, 0, 1,  15, 15, 0, 7,
    15, 0, 7, 1,  15, 1, 15, 7, 1, 14, 15, 0, 7,  1, 15, 15, 0,  7,
};
inline constexpr std::uint8_t DefaultMonoScheme[ColorElementCount] = {
    15, 0, 0,  15, 15, 0,  15, 0,  0,  15, 0, 0,  15, 0, 0,  15, 15, 0,  15,
    15, 0, 15, 0,  15, 15, 0,  15, 15, 0,  0, 15, 15, 0, 15, 15, 0,  15,
};

// The colour of a screen element as it is drawn. On a screen of 16 colours it is the one of the
// record. On a two-colour screen a colour shows black or white by its lowest bit alone: a scheme
// made there (only 0, 1 and 15) is drawn so, as it was chosen. A scheme made on a colour screen
// would put texts on grounds of their own colour: there each ground is black or white by how
// light its colour is, each text takes the other one. The command buttons always take the face
// their fixed black and white labels are read on.
std::uint8_t SchemeColor(ColorElement element);

// The largest MacroMode (recording; the modes are named in dialogs/macros.h).
constexpr std::uint8_t MacroModeLargest = 3;

// Brings every field the menu reads into its range: a colour above 15, a switch above 1, a mouse
// or macro speed above 2, a macro mode above 3 take the value of `defaults` (0 where that is out
// of range too); a page outside 1..50 becomes 1, a negative macro line 0, and a text whose stored
// length is above its capacity is cut to it. The bytes kept for the services are left alone.
void BringSettingsIntoRange(SettingsRecord& record, const SettingsRecord& defaults);

// Reads ZK.INF (SettingsPath) whole; a missing, short or unreadable file gives DefaultSettings.
// A longer file gives its first 479 bytes. A record read is brought into range (with the values
// of DefaultSettings for the fields outside it). Returns true when the file was read.
bool LoadSettings();
// Writes the record to ZK.INF whole, replacing the old file atomically; errors are not shown.
// Returns the DOS result (0 = written).
int SaveSettings();
