// The main loop: reads one input event at a time and turns it into an action — run an item,
// switch pages, run one of the ten commands of the command bar, or in MODIFY mode pick up an item.
// Also the page switch with its password check, the Setup dialog and the confirmations before the
// DOS shell and before leaving the menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The characters that can select an item.
constexpr std::string_view SpeedKeyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@#$%&*()+{}[]:;<>?!/|\\\"^-_~.,=`'";

void MainLoop();

// Boxes of the start-up that wait for a playing macro to end, so that they never take its events:
// the last launch's report (its text) and the menu's offer at its start (to build an empty menu,
// or to update a built one). The main loop shows them as soon as no macro plays.
extern std::string LaunchReportAfterMacro;
extern bool StartOfferAfterMacro;
void ShowStartupBoxesAfterMacro();
void DispatchKey();
void RunCommand(int number);
void ClickWorkArea();
// Switches pages after the page checks: stepwise (keys, triangle buttons) through ResolvePage,
// otherwise (a Page item) with the target page's password when it differs from the current one.
void GoToPage(int page, bool stepwise);
void SetBarMode(std::uint8_t mode);
void SetupScreen();
void ConfirmDosShell();
void ConfirmQuit();
