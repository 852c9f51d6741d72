// The BIOS stand-in: keyboard buffer and shift state, equipment word, video-mode byte, speaker,
// clock and the waiting that every polling loop does.
#pragma once

#include <cstdint>

// ---- keyboard buffer: entries are (scan code << 8) | character code, as INT 16h gives them ----
bool BiosKeyPressed();        // a key is waiting (pumps host events first, never blocks)
std::uint16_t BiosReadKey();  // waits for a key and takes it
// The display (or a test) puts a key into the buffer. Like the PC's, the buffer holds 16 keys: when
// it is full the key is not taken (false), and a caller that must not lose it keeps it waiting.
bool BiosPushKey(std::uint16_t entry);
void BiosFlushKeys();
int BiosKeysWaiting();  // how many keys the buffer holds (never pumps)

// Shift-state byte of 0040:0017: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt.
std::uint8_t BiosShiftState();
void BiosSetShiftState(std::uint8_t state);

// Equipment word of 0040:0010 (bit 0: floppies present; bits 6-7: count - 1). Unless a word was
// set, it follows the drive mapping: how many of A: and B: are mapped (DosFloppyCount).
std::uint16_t BiosEquipmentWord();
void BiosSetEquipmentWord(std::uint16_t word);  // fixed from now on (tests)
void BiosClearEquipmentWord();                  // back to following the drive mapping
// Video-mode byte of 0040:0049.
std::uint8_t BiosVideoModeByte();
void BiosSetVideoModeByte(std::uint8_t mode);

// ---- waiting: every wait goes through the pump, which the display or console installs ----
using PumpHook = void (*)(int waitMs);
void SetPumpHook(PumpHook hook);  // nullptr: plain sleeping
void PumpEvents(int waitMs);      // host events, then up to waitMs of sleep when nothing came
void Delay(int ms);               // waits ms milliseconds, pumping host events meanwhile
// For the fuzz targets, which run the program's pauses thousands of times: Delay only pumps once.
void SetDelaysSkipped(bool skipped);

// ---- speaker ----
using SpeakerHook = void (*)(int hz);  // hz 0: silence
void SetSpeakerHook(SpeakerHook hook);
void Sound(int hz);
void NoSound();

// ---- clock: the host clock, or a fixed time for tests ----
struct DosTime {
    int Hour, Minute, Second, Hundredths;
};
struct DosDate {
    int Year, Month, Day, DayOfWeek;
};  // DayOfWeek 0 = Sunday
DosTime GetTime();
DosDate GetDate();
// Tests: from now on the clock reads this date and time and advances with real time elapsed
// (advance false: stands still). ClearClockOverride returns to the host clock.
void SetClockOverride(const DosDate& date, const DosTime& time, bool advance);
void ClearClockOverride();

// ---- serial ports (INT 14h): port 0 is COM1 ... 3 is COM4 ----
// Each port is the host device or file named by ZK_COM1..ZK_COM4 (for example a /dev/ttyUSB0
// modem or a pseudo-terminal), opened when the port is initialised; a terminal gets the baud
// rate, parity, stop bits and word length of the parameter byte. A port without a device reports
// a time-out and never has data. Results: the line status in the high byte (bit 7 time-out,
// bit 6 transmitter empty, bit 5 holding register empty, bit 0 data ready) and the modem status
// (init, status) or the character (send, receive) in the low byte.
enum SerialLineStatus : std::uint8_t {
    SerialDataReady = 0x01,
    SerialHoldingEmpty = 0x20,
    SerialTransmitterEmpty = 0x40,
    SerialTimeOut = 0x80,
};
std::uint16_t BiosSerialInit(int port, std::uint8_t parameters);  // AH = 0
std::uint16_t BiosSerialSend(int port, std::uint8_t character);   // AH = 1: waits for the port (time-out)
std::uint16_t BiosSerialReceive(int port);                        // AH = 2: waits for a character (time-out)
std::uint16_t BiosSerialStatus(int port);                         // AH = 3: never waits
void BiosSerialClose(int port);                                   // lets the host device go (tests, shut-down)
