// The dialer: the Dialer setup (the serial port, its line settings, tone or pulse dialling and the
// modem's command strings) and dialing a Dialer item through the serial port text device: the
// dial command goes to the modem, the user picks up the phone, and the modem hangs up, leaving
// the call to the phone.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/serial_text.h"
#include "dialogs/text_entry.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/common/text.h"
#include "screen/paths.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ovl {

namespace {

// Where the dialer keeps its settings in the record.
constexpr int StoredMark = 0, StoredPort = 1, StoredLine = 2, StoredPulse = 3;  // in Services59
constexpr int PrefixAt = 0, HangUpAt = PString<39>::RecordSize;                 // in Services155
static_assert(HangUpAt + PString<39>::RecordSize <= sizeof(SettingsRecord::Services155));

constexpr int BaudRates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

// The fields of the INT 14h initialisation byte: bits 7..5 baud rate, 4..3 parity (00 and 10
// none, 01 odd, 11 even), 2 stop bits (0 one, 1 two), 1..0 word length (5 + the value).
int BaudIndex(std::uint8_t line) { return line >> 5 & 7; }
int ParityBits(std::uint8_t line) { return line >> 3 & 3; }
int StopBits(std::uint8_t line) { return (line >> 2 & 1) + 1; }
int WordLength(std::uint8_t line) { return (line & 3) + 5; }

std::uint8_t WithField(std::uint8_t line, int shift, int mask, int value) {
    return static_cast<std::uint8_t>((line & ~(mask << shift)) | (value & mask) << shift);
}

std::string_view ParityName(std::uint8_t line) {
    switch (ParityBits(line)) {
        case 1: return "Odd";
        case 3: return "Even";
        default: return "None";
    }
}

// One step forward (or back) through the parities: none, odd, even.
std::uint8_t StepParity(std::uint8_t line, int step) {
    static const int order[3] = {0, 1, 3};
    int at = ParityBits(line) == 1 ? 1 : ParityBits(line) == 3 ? 2 : 0;
    return WithField(line, 3, 3, order[(at + step + 3) % 3]);
}

std::string PortName(int port) { return "COM" + std::to_string(port + 1); }

// The control numbers of the Dialer setup as it was built last.
struct DialerControls {
    int port = 0, mode = 0, speed = 0, parity = 0, stop = 0, data = 0;
    int prefix = 0, hangUp = 0, ok = 0, cancel = 0;
};

constexpr int SetupCols = 68;

// Builds the Dialer setup; without its heading where the WorkArea is too short for the whole dialog
// (screens of 200 lines).
DialerControls BuildDialerSetup(const DialerSettings& s, const PString<80>& prefix, const PString<80>& hangUp,
                                std::uint8_t focus) {
    DialerControls c;
    const std::uint8_t line = s.LineParameters;
    const bool compact = 21 * CharHeight + 16 > WorkArea.height;
    const int top = compact ? 1 : 4;  // the row of the first group's label
    BeginDialog(focus, SetupCols, top + 17);
    if (!compact) AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 1, .Rows = 2, .Text = "Dialer"});
    AddControl({.Kind = Label,
                .Col = 2,
                .Row = top,
                .Text = compact ? "Dialer - serial port and dialling:" : "Serial port and dialling:"});
    c.port = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = 2,
                         .Row = top + 1,
                         .Cols = 14,
                         .Rows = 2,
                         .Text = "Port: " + PortName(s.Port),
                         .HotKey = KeyAltP,
                         .HotLetter = 'P'});
    c.mode = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = 17,
                         .Row = top + 1,
                         .Cols = 18,
                         .Rows = 2,
                         .Text = s.Pulse ? "Dialling: Pulse" : "Dialling: Tone",
                         .HotKey = KeyAltL,
                         .HotLetter = 'l'});
    AddControl({.Kind = Label, .Col = 2, .Row = top + 5, .Text = "Line settings:"});
    c.speed = AddControl({.Kind = PushButton,
                          .Data = 15,
                          .Col = 2,
                          .Row = top + 6,
                          .Cols = 18,
                          .Rows = 2,
                          .Text = "Speed: " + std::to_string(BaudRates[BaudIndex(line)]) + " baud",
                          .HotKey = KeyAltS,
                          .HotLetter = 'S'});
    c.parity = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = 21,
                           .Row = top + 6,
                           .Cols = 14,
                           .Rows = 2,
                           .Text = "Parity: " + std::string(ParityName(line)),
                           .HotKey = KeyAltY,
                           .HotLetter = 'y'});
    c.stop = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = 36,
                         .Row = top + 6,
                         .Cols = 14,
                         .Rows = 2,
                         .Text = "Stop bits: " + std::to_string(StopBits(line)),
                         .HotKey = KeyAltO,
                         .HotLetter = 'o'});
    c.data = AddControl({.Kind = PushButton,
                         .Data = 15,
                         .Col = 51,
                         .Row = top + 6,
                         .Cols = 15,
                         .Rows = 2,
                         .Text = "Data bits: " + std::to_string(WordLength(line)),
                         .HotKey = KeyAltD,
                         .HotLetter = 'D'});
    AddControl({.Kind = Label, .Col = 2, .Row = top + 10, .Text = "Dial prefix:"});
    c.prefix = AddControl(
        {.Kind = EditField, .Style = AnyText, .Col = 2, .Row = top + 11, .Cols = 31, .Rows = 2, .Text = prefix});
    AddControl({.Kind = Label, .Col = 35, .Row = top + 10, .Text = "Hang-up command:"});
    c.hangUp = AddControl(
        {.Kind = EditField, .Style = AnyText, .Col = 35, .Row = top + 11, .Cols = 31, .Rows = 2, .Text = hangUp});
    const OkCancel buttons = AddOkCancelButtons(SetupCols, top + 14);
    c.ok = buttons.Ok;
    c.cancel = buttons.Cancel;
    if (focus == 0) FocusField = static_cast<std::uint8_t>(c.prefix);
    return c;
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text, " ")); }

// The word of a modem's answer that says the call did not go through; empty when none does.
std::string FailureInAnswer(std::string_view answer) {
    std::string upper(answer);
    for (char& c : upper) c = UpperAscii(c);
    for (std::string_view word : {"NO DIALTONE", "NO DIAL TONE", "BUSY", "NO ANSWER", "ERROR"})
        if (upper.find(word) != std::string::npos) return std::string(word);
    return "";
}

// The dialing box: who is called and with what, until the user has picked up the phone.
void ShowDialing(std::string_view title, std::string_view number) {
    constexpr std::size_t widest = 62;
    std::string first = "Dialing " + std::string(title.substr(0, widest - 11)) + "...";
    std::string second = "Number: " + std::string(number.substr(0, widest - 8));
    const std::string third = "Pick up the phone, then press ENTER.";
    const int n = static_cast<int>(std::max({first.size(), second.size(), third.size()}));
    const int cols = std::max(n + 10, 36);
    BeginDialog(0, cols, 13);
    AddControl({.Kind = SymbolPanel, .Col = 2, .Row = 2, .Cols = 4, .Rows = 3, .Text = "#"});
    AddControl({.Kind = Label, .Col = 8, .Row = 2, .Rows = 1, .Text = first});
    AddControl({.Kind = Label, .Col = 8, .Row = 4, .Rows = 1, .Text = second});
    AddControl({.Kind = Label, .Col = 8, .Row = 6, .Rows = 1, .Text = third});
    AddOkCancelButtons(cols, 9);
    RunDialog("Pick up the phone and press ENTER: the modem hangs up, the call goes on", true);
}

}  // namespace

DialerSettings DialerSettingsOf(const SettingsRecord& record) {
    DialerSettings s;
    const std::uint8_t* bytes = record.Services59;
    if (bytes[StoredMark] != 1) return s;
    if (bytes[StoredPort] <= 3) s.Port = bytes[StoredPort];
    s.LineParameters = bytes[StoredLine];
    s.Pulse = bytes[StoredPulse] == 1;
    s.DialPrefix.FromRecord(record.Services155 + PrefixAt);
    s.HangUp.FromRecord(record.Services155 + HangUpAt);
    return s;
}

void StoreDialerSettings(SettingsRecord& record, const DialerSettings& dialer) {
    std::uint8_t* bytes = record.Services59;
    bytes[StoredMark] = 1;
    bytes[StoredPort] = static_cast<std::uint8_t>(std::clamp(dialer.Port, 0, 3));
    bytes[StoredLine] = dialer.LineParameters;
    bytes[StoredPulse] = dialer.Pulse ? 1 : 0;
    dialer.DialPrefix.ToRecord(record.Services155 + PrefixAt);
    dialer.HangUp.ToRecord(record.Services155 + HangUpAt);
}

// A dial text comes from the menu file, so only what a modem takes as part of a number goes to
// it: the digits, the tone signs * and #, +, the dial modifiers T P (tone, pulse) W (wait for the
// dial tone) , (pause) ! (flash) @ (wait for quiet) in either case, and the blanks ( ) - . with
// which numbers are written. A ; (back to command mode after dialing) ends the dial string, since
// further commands could follow it on the same line; every other character is left out. The
// result is empty when no digit, * or # is left.
std::string DialString(std::string_view text) {
    constexpr std::string_view allowed = "0123456789*#+TtPpWw,!@ ()-.";
    std::string out;
    for (char c : text) {
        if (c == ';') {
            out += c;
            break;
        }
        if (allowed.find(c) != std::string_view::npos) out += c;
    }
    TrimSpaces(out);
    if (out.find_first_of("0123456789*#") == std::string::npos) return "";
    return out;
}

std::string PrefixForDialMode(std::string_view prefix, bool pulse) {
    std::string p(prefix);
    const char mode = pulse ? 'P' : 'T';
    const std::size_t n = p.size();
    if (n >= 1 && UpperAscii(p[n - 1]) == 'D') {
        p += mode;
    } else if (n >= 2 && UpperAscii(p[n - 2]) == 'D' && (UpperAscii(p[n - 1]) == 'T' || UpperAscii(p[n - 1]) == 'P')) {
        p[n - 1] = std::islower(static_cast<unsigned char>(p[n - 1])) ? static_cast<char>(std::tolower(mode)) : mode;
    }
    return p;
}

void SetupDialer() {
    SetHelpTopic("DIALER");
    DialerSettings s = DialerSettingsOf(Settings);
    PString<80> prefix = s.DialPrefix, hangUp = s.HangUp;
    std::uint8_t focus = 0;
    bool full = true;
    for (;;) {
        DialerControls c = BuildDialerSetup(s, prefix, hangUp, focus);
        const int result = RunDialog("ALT+letter=Change a setting  TAB=Next field  ENTER=Ok  ESC=Cancel", full);
        full = false;
        focus = FocusField ? FocusField : focus;
        prefix = Controls[c.prefix].Text;
        hangUp = Controls[c.hangUp].Text;
        // A setting button steps to the next value, with Shift held to the one before.
        const int step = ShiftDown ? -1 : 1;
        std::uint8_t& line = s.LineParameters;
        if (result == c.port) {
            s.Port = (s.Port + step + 4) % 4;
        } else if (result == c.mode) {
            s.Pulse = !s.Pulse;
            prefix = PrefixForDialMode(Trimmed(prefix.View()), s.Pulse);
        } else if (result == c.speed) {
            line = WithField(line, 5, 7, (BaudIndex(line) + step + 8) % 8);
        } else if (result == c.parity) {
            line = StepParity(line, step);
        } else if (result == c.stop) {
            line = WithField(line, 2, 1, StopBits(line) == 1 ? 1 : 0);
        } else if (result == c.data) {
            line = WithField(line, 0, 3, (WordLength(line) - 5 + step + 4) % 4);
        } else if (result == c.ok) {
            s.DialPrefix = Trimmed(prefix.View());
            s.HangUp = Trimmed(hangUp.View());
            // A prefix typed with its own dial mode letter decides the mode.
            std::string upper = s.DialPrefix.Str();
            for (char& ch : upper) ch = UpperAscii(ch);
            if (upper.ends_with("DT")) s.Pulse = false;
            if (upper.ends_with("DP")) s.Pulse = true;
            StoreDialerSettings(Settings, s);
            EndDialog();
            return;
        } else {
            EndDialog();
            return;
        }
    }
}

void DialItem(std::string_view title, std::string_view dialText) {
    SetHelpTopic("DIAL");
    const DialerSettings s = DialerSettingsOf(Settings);
    const std::string number = DialString(dialText);
    if (number.empty()) {
        ShowMessage("This item holds no telephone number to dial.");
        EndDialog();
        return;
    }
    // One stream sends the commands, one takes the modem's answers.
    TextStream modem, answers;
    AssignSerial(modem, static_cast<std::uint16_t>(s.Port), s.LineParameters);
    AssignSerial(answers, static_cast<std::uint16_t>(s.Port), s.LineParameters);
    TextRewrite(modem);
    TextReset(answers);
    if (BiosSerialStatus(s.Port) >> 8 & SerialTimeOut) {
        TextClose(modem);
        TextClose(answers);
        const std::string port = PortName(s.Port);
        ShowMessage(port + " is not connected: ZK_" + port + " must name its device.");
        EndDialog();
        return;
    }
    // What the modem said before this call is not an answer to it.
    std::string answer;
    TextRead(answers, answer, 4096);
    answer.clear();
    TextWrite(modem, s.DialPrefix.Str() + number + "\r");
    ShowDialing(title, number);
    TextRead(answers, answer, 4096);
    if (!s.HangUp.empty()) TextWrite(modem, s.HangUp.Str() + "\r");
    TextClose(modem);
    TextClose(answers);
    EndDialog();
    if (std::string failure = FailureInAnswer(answer); !failure.empty()) {
        ShowMessage("The modem answered: " + failure);
        EndDialog();
    }
}

}  // namespace ovl
