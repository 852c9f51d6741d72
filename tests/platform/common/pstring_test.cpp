#include "platform/common/pstring.h"

#include <gtest/gtest.h>

TEST(PString, AssignmentAndAppendCutAtCapacity) {
    PString<5> s = "abcdefgh";
    EXPECT_EQ(s.View(), "abcde");
    s = "ab";
    s += "cdefg";
    EXPECT_EQ(s.View(), "abcde");
    s += 'x';
    EXPECT_EQ(s.size(), 5u);
    PString<3> t = s;  // from a longer capacity
    EXPECT_EQ(t.View(), "abc");
}

TEST(PString, RecordRoundTripKeepsUnusedBytesAndCutsBadLengths) {
    std::uint8_t rec[PString<4>::RecordSize] = {9, 'w', 'x', 'y', 'z'};
    PString<4> s;
    s.FromRecord(rec);  // a stored length above the capacity is cut to it
    EXPECT_EQ(s.View(), "wxyz");
    rec[0] = 2;
    s.FromRecord(rec);
    EXPECT_EQ(s.View(), "wx");
    std::uint8_t out[PString<4>::RecordSize] = {};
    s.ToRecord(out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[3], 'y');  // bytes behind the text survive a round trip
}

TEST(PString, NulIsAnOrdinaryCharacter) {
    PString<8> s(std::string_view("a\0b", 3));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1], '\0');
}

TEST(PString, AssigningAPartOfItselfKeepsTheText) {
    PString<16> s = "abcdefgh";
    s = s.View().substr(2);
    EXPECT_EQ(s.View(), "cdefgh");
    s += s.View();
    EXPECT_EQ(s.View(), "cdefghcdefgh");
}
