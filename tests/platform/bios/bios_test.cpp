/*
 * Checks the emulated BIOS services from the outside: keys, waiting, status values, speaker tones
 * and the clock. The services keep their state between calls, so the fixture resets keys, hooks
 * and clock before and after each test. Tests install their own pump or speaker function and judge
 * a service by what that function was handed as well as by what the service returns.
 */
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class BiosTest : public ::testing::Test {
protected:
    void SetUp() override {
        BiosFlushKeys();
        SetPumpHook(nullptr);
        SetSpeakerHook(nullptr);
        ClearClockOverride();
        PumpCalls = 0;
        PumpWaits.clear();
        // Minus one matches no call, because the count is raised from zero before it is compared.
        KeyAfterCalls = -1;
    }
    void TearDown() override {
        SetPumpHook(nullptr);
        SetSpeakerHook(nullptr);
        ClearClockOverride();
        BiosFlushKeys();
    }
    // Static, because the hooks are static functions with no fixture object to reach; SetUp has to
    // reset them for each test.
    static inline int PumpCalls = 0;
    static inline std::vector<int> PumpWaits;
    static inline int KeyAfterCalls = -1;  // the pump delivers a key on this call
    static void CountingPump(int waitMs) {
        ++PumpCalls;
        PumpWaits.push_back(waitMs);
        if (PumpCalls == KeyAfterCalls) BiosPushKey(0x1C0D);
    }
    // Sleeps as asked, but at most 15 ms, as if an event woke it.
    static void EarlyPump(int waitMs) {
        PumpWaits.push_back(waitMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs < 15 ? waitMs : 15));
    }
};

TEST_F(BiosTest, KeyBufferKeepsSixteenKeysInOrder) {
    // The keys run from 0x1E00 to 0x1E13, so the four from 0x1E10 on are the ones to be lost.
    for (int i = 0; i < 20; ++i) BiosPushKey(static_cast<std::uint16_t>(0x1E00 + i));
    std::vector<std::uint16_t> got;
    while (BiosKeyPressed()) got.push_back(BiosReadKey());
    ASSERT_EQ(got.size(), 16u) << "keys that come while the buffer is full are dropped";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], 0x1E00 + i);

    // The ring wraps around.
    for (int round = 0; round < 3; ++round) {
        // Ten keys never fill the sixteen places, yet thirty in all must pass the end of the ring.
        for (int i = 0; i < 10; ++i) BiosPushKey(static_cast<std::uint16_t>(round * 100 + i));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(BiosReadKey(), round * 100 + i);
    }
    BiosPushKey(1);
    BiosFlushKeys();
    EXPECT_FALSE(BiosKeyPressed());
}

TEST_F(BiosTest, PollingAndWaitingGoThroughThePump) {
    SetPumpHook(CountingPump);
    KeyAfterCalls = 1;
    EXPECT_TRUE(BiosKeyPressed()) << "a key the pump delivers is seen by the same poll";
    // A poll pumps just once and with a wait of 0, so it does not block when no key is there.
    EXPECT_EQ(PumpWaits, std::vector<int>{0});
    EXPECT_EQ(BiosReadKey(), 0x1C0D);

    // Counting starts afresh, so the key comes on the fifth pump of this read alone.
    PumpCalls = 0;
    KeyAfterCalls = 5;
    EXPECT_EQ(BiosReadKey(), 0x1C0D) << "reading waits, pumping, until a key comes";
    EXPECT_EQ(PumpCalls, 5);

    // A delay hands the pump the whole wait that is left; a pump that comes back early (a host
    // event came after 15 ms) is called again for the rest, until the time is up.
    SetPumpHook(EarlyPump);
    PumpWaits.clear();
    auto start = std::chrono::steady_clock::now();
    Delay(40);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Only the lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    ASSERT_GE(PumpWaits.size(), 4u) << "a pump first, then 40, 25 and 10 ms or so";
    EXPECT_EQ(PumpWaits[0], 0);
    EXPECT_EQ(PumpWaits[1], 40) << "the whole delay in one wait";
    for (std::size_t i = 2; i < PumpWaits.size(); ++i) {
        EXPECT_LT(PumpWaits[i], PumpWaits[i - 1]) << "each wait is what is left";
        // A wait of 0 in here would make the delay spin instead of sleep.
        EXPECT_GT(PumpWaits[i], 0);
    }
}

TEST_F(BiosTest, ShiftVideoAndEquipmentBytes) {
    BiosSetShiftState(0x0C);
    EXPECT_EQ(BiosShiftState(), 0x0C);
    BiosSetVideoModeByte(7);
    EXPECT_EQ(BiosVideoModeByte(), 7);

    // Only A and B count. Either one sets bit 0, and both together add 0x0040, the number of
    // drives less one held from bit 6 up; B alone is still one drive.
    struct {
        const char* drives;
        std::uint16_t word;
    } cases[] = {
        {"C=/tmp", 0x0000},
        {"A=/tmp;C=/tmp", 0x0001},
        {"A=/tmp;B=/tmp;C=/tmp", 0x0041},
        {"B=/tmp;D=/", 0x0001},
    };
    for (const auto& c : cases) {
        DosMapDrives(c.drives);
        EXPECT_EQ(BiosEquipmentWord(), c.word) << c.drives;
    }
    BiosSetEquipmentWord(0x0041);
    DosMapDrives("C=/tmp");
    EXPECT_EQ(BiosEquipmentWord(), 0x0041) << "a word set by a test stays";
    // From here the word follows the mapped drives again, and C alone gives 0.
    BiosClearEquipmentWord();
    EXPECT_EQ(BiosEquipmentWord(), 0x0000);
}

TEST_F(BiosTest, SpeakerHookHearsTones) {
    // Static, so that a lambda without captures can reach it; it outlives the test and is
    // therefore cleared first.
    static std::vector<int> tones;
    tones.clear();
    SetSpeakerHook([](int hz) { tones.push_back(hz); });
    Sound(440);
    Sound(-5);
    NoSound();
    // A negative pitch reaches the hook as 0, just as NoSound does.
    EXPECT_EQ(tones, (std::vector<int>{440, 0, 0}));
}

TEST_F(BiosTest, ClockOverrideStandsStillOrAdvances) {
    // The weekday goes in as 0 and must come out worked out from the date. Had the clock moved,
    // the delay would have taken the hundredths from 50 to at least 52.
    SetClockOverride(DosDate{2024, 2, 29, 0}, DosTime{23, 59, 59, 50}, false);
    Delay(20);
    DosTime t = GetTime();
    DosDate d = GetDate();
    EXPECT_EQ(t.Hour, 23);
    EXPECT_EQ(t.Minute, 59);
    EXPECT_EQ(t.Second, 59);
    EXPECT_EQ(t.Hundredths, 50);
    EXPECT_EQ(d.Year, 2024);
    EXPECT_EQ(d.Month, 2);
    EXPECT_EQ(d.Day, 29);
    EXPECT_EQ(d.DayOfWeek, 4) << "29 February 2024 was a Thursday";

    // 150 ms after 23:59:59.90 is 00:00:00.05 on the next day, which is 1 March because 29
    // February ends the month.
    SetClockOverride(DosDate{2024, 2, 29, 0}, DosTime{23, 59, 59, 90}, true);
    Delay(150);
    t = GetTime();
    d = GetDate();
    EXPECT_EQ(t.Hour, 0) << "the clock runs on past midnight";
    EXPECT_EQ(d.Month, 3);
    EXPECT_EQ(d.Day, 1);
    EXPECT_EQ(d.DayOfWeek, 5);

    ClearClockOverride();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    d = GetDate();
    EXPECT_EQ(d.Year, tm.tm_year + 1900);
}

}  // namespace
