// The BIOS stand-in: the keyboard ring buffer, the shift-state, equipment and video-mode bytes of
// the BIOS data area, the speaker, the clock, and the waiting every polling loop goes through.
#include "platform/bios/bios.h"

#include "platform/dos/dos.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

// The PC keeps 16 keys in its type-ahead buffer; a key that comes when it is full is refused.
constexpr int KeyBufferSize = 16;

struct BiosState {
    std::uint16_t Keys[KeyBufferSize] = {};
    int Head = 0;
    int Count = 0;
    std::uint8_t Shift = 0;
    bool EquipmentSet = false;
    std::uint16_t Equipment = 0;
    std::uint8_t VideoMode = 3;  // 80x25 colour text, what DOS starts in
    PumpHook Pump = nullptr;
    bool DelaysSkipped = false;
    SpeakerHook Speaker = nullptr;
    int Tone = 0;
    bool ClockOverridden = false;
    bool ClockAdvances = true;
    std::time_t ClockBase = 0;  // the overriding time, whole seconds
    int ClockBaseHundredths = 0;
    std::chrono::steady_clock::time_point ClockSetAt;
};

BiosState Bios;

}  // namespace

// ---- keyboard ----

bool BiosKeyPressed() {
    // Keys arrive while events are pumped, so a loop that only polls here still sees new ones. The
    // zero wait keeps the poll from sleeping.
    PumpEvents(0);
    return Bios.Count > 0;
}

// Takes the oldest key out of the buffer, waiting in steps of 10 ms while it is empty. There is no
// timeout: it returns only once something run by the pump, or another thread, has pushed a key.
std::uint16_t BiosReadKey() {
    while (Bios.Count == 0) PumpEvents(10);
    std::uint16_t key = Bios.Keys[Bios.Head];
    Bios.Head = (Bios.Head + 1) % KeyBufferSize;
    --Bios.Count;
    return key;
}

bool BiosPushKey(std::uint16_t entry) {
    if (Bios.Count >= KeyBufferSize) return false;
    // The first free slot lies Count places after Head: with Head 14 and Count 3 the slots 14, 15
    // and 0 are taken, and the key goes to 1.
    Bios.Keys[(Bios.Head + Bios.Count) % KeyBufferSize] = entry;
    ++Bios.Count;
    return true;
}

void BiosFlushKeys() {
    Bios.Head = 0;
    Bios.Count = 0;
}

int BiosKeysWaiting() { return Bios.Count; }

std::uint8_t BiosShiftState() { return Bios.Shift; }
void BiosSetShiftState(std::uint8_t state) { Bios.Shift = state; }

// ---- BIOS data area ----

std::uint16_t BiosEquipmentWord() {
    // The flag, not the value, tells whether a word was set, so a set word of 0 still overrides
    // the drive count.
    if (Bios.EquipmentSet) return Bios.Equipment;
    int floppies = DosFloppyCount();
    if (floppies == 0) return 0;
    // Bit 0 says there are floppy drives, and bits 6 and up hold their number less one: two drives
    // give 0x0041.
    return static_cast<std::uint16_t>(0x0001 | (floppies - 1) << 6);
}

void BiosSetEquipmentWord(std::uint16_t word) {
    Bios.EquipmentSet = true;
    Bios.Equipment = word;
}

void BiosClearEquipmentWord() { Bios.EquipmentSet = false; }

std::uint8_t BiosVideoModeByte() { return Bios.VideoMode; }
void BiosSetVideoModeByte(std::uint8_t mode) { Bios.VideoMode = mode; }

// ---- waiting ----

void SetPumpHook(PumpHook hook) { Bios.Pump = hook; }

// Lets pending events be handled for about waitMs, a negative wait counting as 0. An installed
// hook takes over the wait entirely; without one the thread just sleeps.
void PumpEvents(int waitMs) {
    if (waitMs < 0) waitMs = 0;
    if (Bios.Pump) {
        Bios.Pump(waitMs);
        return;
    }
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

void SetDelaysSkipped(bool skipped) { Bios.DelaysSkipped = skipped; }

void Delay(int ms) {
    using clock = std::chrono::steady_clock;
    auto end = clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    PumpEvents(0);
    if (Bios.DelaysSkipped) return;
    for (auto now = clock::now(); now < end; now = clock::now()) {
        // Whole milliseconds, rounded up, so the wait never ends early. The pump comes back early
        // for a host event and is called again for the rest.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        PumpEvents(static_cast<int>(left));
    }
}

// ---- speaker ----

void SetSpeakerHook(SpeakerHook hook) { Bios.Speaker = hook; }

void Sound(int hz) {
    // A tone of 0 means silence, and negative values become 0. The tone is recorded even when no
    // hook is there to play it.
    Bios.Tone = hz > 0 ? hz : 0;
    if (Bios.Speaker) Bios.Speaker(Bios.Tone);
}

void NoSound() { Sound(0); }

// ---- clock ----

namespace {

// The clock's present moment: seconds since the epoch and hundredths.
void Now(std::time_t& seconds, int& hundredths) {
    if (!Bios.ClockOverridden) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        seconds = static_cast<std::time_t>(ms / 1000);
        hundredths = static_cast<int>(ms % 1000 / 10);
        return;
    }
    long long centis = Bios.ClockBaseHundredths;
    if (Bios.ClockAdvances)
        centis +=
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Bios.ClockSetAt)
                .count() /
            10;
    seconds = Bios.ClockBase + static_cast<std::time_t>(centis / 100);
    hundredths = static_cast<int>(centis % 100);
}

std::tm LocalNow(int& hundredths) {
    std::time_t seconds = 0;
    Now(seconds, hundredths);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

}  // namespace

DosTime GetTime() {
    int hundredths = 0;
    std::tm tm = LocalNow(hundredths);
    return DosTime{tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

DosDate GetDate() {
    int hundredths = 0;
    std::tm tm = LocalNow(hundredths);
    return DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

void SetClockOverride(const DosDate& date, const DosTime& time, bool advance) {
    std::tm tm{};
    tm.tm_year = date.Year - 1900;
    tm.tm_mon = date.Month - 1;
    tm.tm_mday = date.Day;
    tm.tm_hour = time.Hour;
    tm.tm_min = time.Minute;
    tm.tm_sec = time.Second;
    // Lets mktime work out whether daylight saving applies on that date, so that localtime_r gives
    // the same hour back.
    tm.tm_isdst = -1;
    Bios.ClockBase = mktime(&tm);
    Bios.ClockBaseHundredths = time.Hundredths >= 0 && time.Hundredths < 100 ? time.Hundredths : 0;
    Bios.ClockAdvances = advance;
    // The steady clock measures the time elapsed since, so a change of the system clock does not
    // move an overridden one.
    Bios.ClockSetAt = std::chrono::steady_clock::now();
    Bios.ClockOverridden = true;
}

void ClearClockOverride() { Bios.ClockOverridden = false; }
