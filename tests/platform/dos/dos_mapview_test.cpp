/*
 * Maps ranges of a 20000-byte file through a DOS handle and compares each view with the bytes
 * written, then checks that an injected fault makes mapping fail.
 */
#include "platform/dos/dos.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

TEST(DosMapView, MapsAnyRangeWhereTheBytesLieAndStopsAtTheEnd) {
    std::string pattern = zk_test::TempRoot() + "/zk_mapview_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::filesystem::path root = pattern;
    std::string data(20000, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 4096 is 16 while
    // byte 0 is 0, so a view off by 4096 bytes fails the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    std::ofstream(root / "DATA.BIN", std::ios::binary) << data;
    DosMapDrives("C=" + root.string());
    DosHandle h = -1;
    ASSERT_EQ(DosOpen("C:\\DATA.BIN", DosOpenMode::Read, h), DosOk);
    // From 19990 only 20000 - 19990 = 10 of the 100 bytes asked for remain; a start at or past the
    // end succeeds with 0.
    struct Case {
        std::int64_t position;
        std::size_t count, expected;
    } cases[] = {{0, 100, 100}, {4095, 2, 2}, {5003, 9000, 9000}, {19990, 100, 10}, {20000, 10, 0}, {30000, 10, 0}};
    for (const Case& c : cases) {
        const std::uint8_t* view = nullptr;
        // No case expects 99, so a count left unwritten is noticed.
        std::size_t got = 99;
        ASSERT_EQ(DosMapView(h, c.position, c.count, view, got), DosOk) << c.position;
        EXPECT_EQ(got, c.expected) << c.position;
        if (got > 0) { EXPECT_EQ(std::memcmp(view, data.data() + c.position, got), 0) << c.position; }
        DosUnmapView(view, got);
    }
    // An unreadable file (fault injected) is not mapped either.
    DosFaults faults;
    faults.Unreadable = true;
    SetDosFaults(faults);
    const std::uint8_t* view = nullptr;
    std::size_t got = 0;
    EXPECT_EQ(DosMapView(h, 0, 10, view, got), DosAccessDenied);
    ClearDosFaults();
    DosClose(h);
    std::filesystem::remove_all(root);
}
