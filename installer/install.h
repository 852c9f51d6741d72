// INSTALL: the menu's text-mode installer. It asks where the archive lies (SOURCE) and where the
// menu shall live (DESTINATION), makes and enters that directory, extracts ZK.ZIP into it with a
// progress gauge, puts the icon files in place without touching icon files already there, offers
// to add the menu to AUTOEXEC.BAT (installer/autoexec.h) and ends with a summary screen.
//
// The screen is the console of platform/console; every file goes through the DOS layer.
#pragma once

#include "platform/common/key_codes.h"
#include "platform/common/pstring.h"

#include <cstdint>
#include <string_view>

// ---- state of the installation ----
extern PathString SourceDir;         // after SOURCE: ends with a backslash
extern PathString DestinationDir;    // after DESTINATION: "D:\...\" (drive, colon, backslash)
extern bool ColorScreen;             // the video mode is not 7
extern std::uint8_t StartAttribute;  // restored before the program ends
extern bool InstallFailed;
extern bool InstallAborted;
extern std::uint32_t TotalBytes;      // uncompressed bytes of every entry
extern std::uint32_t CompletedBytes;  // of the entries already finished

// Text attributes of the installer's screen.
constexpr std::uint8_t AttrHeading = 0x1E;   // yellow on blue
constexpr std::uint8_t AttrText = 0x1F;      // white on blue
constexpr std::uint8_t AttrField = 0x70;     // black on light gray
constexpr std::uint8_t AttrGaugeBar = 0x4F;  // white on red

// The work window, where every step writes (73 columns by 15 rows).
constexpr int WorkX1 = 5, WorkY1 = 6, WorkX2 = 77, WorkY2 = 20;
constexpr int GaugeWidth = 70;

// ---- the steps, in their order ----
// Start-up: the video mode and start attribute, the flags, SourceDir from the DOS path of the
// installer's own program file (e.g. A:\INSTALL gives A:\), the screen, DestinationDir C:\ZK.
void InstallStartUp(std::string_view programDosPath);
void AskSource();
void AskDestination();
void ExtractMenuFiles(std::string_view label, std::string_view archiveName);
void PlaceIconFile(std::string_view stagedName, std::string_view finalName);
// After the extraction: the staged icon files take their places as PlaceIconFile says; after a
// failed or stopped installation they are deleted.
void PlaceIconFiles();
// The summary screen of the three outcomes (failure, Esc, success). The caller then ends the
// program with exit code 0.
void FinishInstall();
// Every step in order, from start-up to the summary screen.
void RunInstall(std::string_view programDosPath);

// ---- screen routines ----
void SetInstallAttr(std::uint8_t attr);  // on a monochrome screen the start attribute stays
void DrawDoubleFrame(int x1, int y1, int x2, int y2);
void DrawInstallScreen();
void ShowInstallError(std::string_view text);
void InstallBeep();
// Edits text on a row of the window in the field attribute, at most maximum characters, all in
// capitals. True when Enter ended it; Esc sets InstallAborted and gives false.
bool EditLine(int row, int maximum, PathString& text);
// The length of the gauge bar: (CompletedBytes + done) / TotalBytes of the 70 columns, rounded to
// the nearest column (halves up). With no bytes at all the gauge is full.
int GaugeLength(std::uint32_t completed, std::uint32_t done, std::uint32_t total);
