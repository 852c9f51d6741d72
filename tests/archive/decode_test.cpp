// The decoders on memory: CRC-32, status texts, and damaged input of every kind ending in an
// error status (never a hang, a crash or a write past a buffer: the ASan build checks the last).
#include "tests/support/archive_test_support.h"

#include "archive/crc32.h"
#include "archive/decode.h"
#include "archive/status.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs values least significant bit first, as the compressed methods read them.
struct BitWriter {
    Bytes Out;
    std::uint32_t Acc = 0;
    unsigned Count = 0;
    BitWriter& Put(std::uint32_t value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i) {
            Acc |= ((value >> i) & 1u) << Count;
            if (++Count == 8) {
                Out.push_back(static_cast<std::uint8_t>(Acc));
                Acc = 0;
                Count = 0;
            }
        }
        return *this;
    }
    Bytes Done() {
        Bytes b = Out;
        if (Count) b.push_back(static_cast<std::uint8_t>(Acc));
        return b;
    }
};

int Decode(int method, std::uint16_t flags, const Bytes& in, std::uint32_t size, Bytes* out = nullptr,
           const char** reason = nullptr) {
    std::uint32_t crc = 0;
    return DecodeMemory(method, flags, in.data(), in.size(), size, out, crc, reason);
}

TEST(Crc32, KnownValuesAndPieceByPiece) {
    const char* check = "123456789";
    EXPECT_EQ(Crc32Of(check, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Of("", 0), 0u);
    Bytes big(100003);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    std::uint32_t whole = Crc32Of(big.data(), big.size());
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t pos = 0, step = 1; pos < big.size(); pos += step, step = step * 3 % 17 + 1)
        c = Crc32Update(c, big.data() + pos, std::min(step, big.size() - pos));
    EXPECT_EQ(~c, whole);
}

TEST(Crc32, TheFastPathAgreesWithTheTableOnEveryLengthAndOffset) {
    Bytes data(9000);
    std::uint32_t seed = 12345;
    for (auto& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t n : {0u, 1u, 15u, 16u, 63u, 64u, 65u, 79u, 127u, 128u, 129u, 200u, 1000u, 4096u, 8191u})
            for (std::uint32_t start : {0xFFFFFFFFu, 0u, 0x12345678u})
                ASSERT_EQ(Crc32Update(start, data.data() + offset, n), Crc32UpdateTable(start, data.data() + offset, n))
                    << "offset " << offset << " length " << n;
}

TEST(StatusText, EveryTextAndTheUnknownCodes) {
    const std::pair<std::uint16_t, const char*> table[] = {
        {0, "Ok"},
        {2, "File not found"},
        {3, "Path not found"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {8, "Insufficient memory"},
        {15, "Invalid drive"},
        {100, "Attempt to read beyond end of file"},
        {101, "Disk is full"},
        {150, "Disk is write-protected"},
        {151, "Unknown disk unit"},
        {152, "Drive is not ready"},
        {153, "Unknown command"},
        {154, "Data error"},
        {155, "Bad request structure length"},
        {156, "Seek error"},
        {157, "Unknown media type"},
        {158, "Disk sector not found"},
        {160, "Device write error"},
        {161, "Device read error"},
        {162, "General failure"},
        {2926, "User aborted while waiting"},
        {9964, "Bad LZH file format"},
        {9966, "Not a ZIP file"},
        {19906, "No matching files in protocol transmit"},
        {19960, "Unknown compression method"},
        {19961, "Cannot extract, file is encrypted"},
        {19962, "Bad CRC, file is probably corrupted"},
        {19963, "Unable to create output file"},
    };
    for (const auto& [code, text] : table) EXPECT_EQ(StatusText(code), text) << code;
    EXPECT_EQ(StatusText(9962), StatusText(19962));
    EXPECT_EQ(StatusText(StatusBadData), StatusText(19962));
    EXPECT_EQ(StatusText(12), "Unknown error code 12");
    EXPECT_EQ(StatusText(10012), "Unknown error code 10012");
    EXPECT_EQ(StatusText(32), "Unknown error code 32");
    EXPECT_EQ(StatusText(159), "Unknown error code 159");
    EXPECT_EQ(StatusText(65535), "Unknown error code 65535");
}

// An imploded stream: trees in which every code has length 8 (length tree 6 bits, distance tree
// 6 bits), followed by the given body.
void PutFlatTree(BitWriter& w, unsigned symbols, unsigned length) {
    // Runs of at most 16 codes per byte.
    unsigned bytes = symbols / 16;
    w.Put(bytes - 1, 8);
    for (unsigned i = 0; i < bytes; ++i) w.Put(15u << 4 | (length - 1), 8);
}

TEST(Explode, HandBuiltStreamWithLiteralsAndACopy) {
    // No literal tree, 4 KB: literal = 1 + 8 raw bits; copy = 0, 6 low distance bits, distance
    // code (6 bits, flat tree), length code (6 bits).
    BitWriter w;
    PutFlatTree(w, 64, 6);
    PutFlatTree(w, 64, 6);
    auto code6 = [](unsigned sym) {  // flat tree: codes from the highest symbol down, reversed
        unsigned v = 63 - sym, r = 0;
        for (int i = 0; i < 6; ++i) r |= ((v >> i) & 1u) << (5 - i);
        return r;
    };
    for (char c : std::string("abc")) w.Put(1, 1).Put(static_cast<std::uint8_t>(c), 8);
    w.Put(0, 1).Put(2, 6).Put(code6(0), 6).Put(code6(4), 6);  // distance 3, length 4 + 2
    Bytes out;
    EXPECT_EQ(Decode(6, 0, w.Done(), 9, &out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabc");
}

TEST(Decoders, DamagedStreamsEndInAnErrorStatus) {
    struct Case {
        const char* What;
        int Method;
        std::uint16_t Flags;
        Bytes In;
        std::uint32_t Size;
        int Status;
    };
    std::vector<Case> cases;

    {  // reduce: a follower set longer than 32
        BitWriter w;
        w.Put(33, 6);
        cases.push_back({"follower set of 33", 2, 0, w.Done(), 100, StatusBadData});
    }
    {  // reduce: an index beyond the follower set of byte 0 (3 followers, index 3)
        BitWriter w;
        for (int c = 255; c >= 1; --c) w.Put(0, 6);
        w.Put(3, 6).Put('a', 8).Put('b', 8).Put('c', 8);
        w.Put(0, 1).Put(3, 2);
        cases.push_back({"follower index out of range", 5, 0, w.Done(), 100, StatusBadData});
    }
    {  // explode: a tree describing more codes than it has
        BitWriter w;
        w.Put(4, 8);
        for (int i = 0; i < 5; ++i) w.Put(15u << 4 | 5, 8);  // 80 lengths for 64 codes
        cases.push_back({"tree too long", 6, 0, w.Done(), 100, StatusBadData});
    }
    {  // explode: an over-full tree (64 codes of length 1)
        BitWriter w;
        PutFlatTree(w, 64, 1);
        PutFlatTree(w, 64, 6);
        cases.push_back({"over-full tree", 6, 0, w.Done(), 100, StatusBadData});
    }
    {  // explode: a tree with too few codes
        BitWriter w;
        w.Put(0, 8).Put(15u << 4 | 5, 8);
        cases.push_back({"tree too short", 6, 0, w.Done(), 100, StatusBadData});
    }
    {  // shrink: the first code is no literal
        BitWriter w;
        w.Put(300, 9);
        cases.push_back({"first code not a literal", 1, 0, w.Done(), 100, StatusBadData});
    }
    {  // shrink: an unknown control code
        BitWriter w;
        w.Put('a', 9).Put(256, 9).Put(7, 9);
        cases.push_back({"control code 7", 1, 0, w.Done(), 100, StatusBadData});
    }
    {  // shrink: a code that is not defined yet
        BitWriter w;
        w.Put('a', 9).Put(400, 9);
        cases.push_back({"undefined code", 1, 0, w.Done(), 100, StatusBadData});
    }
    {  // shrink: widening past 13 bits
        BitWriter w;
        w.Put('a', 9);
        for (unsigned bits = 9; bits <= 13; ++bits) w.Put(256, bits).Put(1, bits);
        cases.push_back({"codes wider than 13 bits", 1, 0, w.Done(), 100, StatusBadData});
    }
    {  // any method: a declared size far beyond what the data gives
        BitWriter w;
        w.Put('a', 9).Put('b', 9);
        cases.push_back({"shrink, 4 GB declared", 1, 0, w.Done(), 0xFFFFFFF0u, StatusBadData});
        cases.push_back({"method 7", 7, 0, Bytes{1}, 1, StatusUnknownMethod});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const char* reason = nullptr;
        EXPECT_EQ(Decode(c.Method, c.Flags, c.In, c.Size, nullptr, &reason), c.Status);
        // Undecodable data always says why, and in words of its own method.
        if (c.Status == StatusBadData) {
            ASSERT_NE(reason, nullptr);
            std::string why = reason;
            if (c.Size < 0x10000)
                EXPECT_NE(why.find(c.Method == 1   ? "shrunk"
                                   : c.Method == 6 ? "imploded"
                                                   : "reduced"),
                          std::string::npos)
                    << why;
            else
                EXPECT_EQ(why, ReasonTooShort);
        } else {
            EXPECT_EQ(reason, nullptr);
        }
    }
}

TEST(Decoders, StoredDataOfAnotherSizeThanDeclaredIsLeftToTheCrc) {
    Bytes out;
    std::uint32_t crc = 0;
    const Bytes data{1, 2, 3};
    for (std::uint32_t declared : {0u, 2u, 4u, 0xFFFFFFFFu}) {
        out.clear();
        EXPECT_EQ(DecodeMemory(0, 0, data.data(), data.size(), declared, &out, crc), 0) << declared;
        EXPECT_EQ(out, data);
        EXPECT_EQ(crc, Crc32Of(data.data(), data.size()));
    }
}

// After a partial clear the code read just before it (here 259, "abx") is freed, and the next
// new code (258) still extends it. 258's string is only known once 259 is defined again ("qr"),
// which here is the very next code added: 258 then reads "qrq", not "abxq". The last code is
// the one being defined (261 = 258 + its own first byte).
TEST(Unshrink, ACodeExtendingAFreedCodeFollowsItsNewDefinition) {
    BitWriter w;
    for (unsigned code : {97u, 98u, 257u, 120u, 121u, 259u, 256u, 2u, 113u, 114u, 258u, 261u}) w.Put(code, 9);
    Bytes out;
    const char* reason = "unset";
    ASSERT_EQ(Decode(1, 0, w.Done(), 18, &out, &reason), 0) << (reason ? reason : "");
    EXPECT_EQ(reason, nullptr);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababxyabxqrqrqqrqq");

    // Spelling a code whose prefix is still free is refused, with a reason.
    BitWriter early;
    for (unsigned code : {97u, 98u, 257u, 120u, 121u, 259u, 256u, 2u, 113u, 258u}) early.Put(code, 9);
    EXPECT_EQ(Decode(1, 0, early.Done(), 30, nullptr, &reason), StatusBadData);
    ASSERT_NE(reason, nullptr);
    EXPECT_STREQ(reason, "shrunk data uses a code whose string is not defined");
}

TEST(Decoders, FixtureDataWithWrongSizesOrCutShort) {
    std::string dir = FixtureDir("zip-generated");
    if (dir.empty()) GTEST_SKIP() << "fixtures/zip-generated is absent beside the project";
    struct Arc {
        const char* File;
        int Method;
        std::uint16_t Flags;
    };
    const Arc arcs[] = {{"shrink.zip", 1, 0},
                        {"reduce1.zip", 2, 0},
                        {"reduce4.zip", 5, 0},
                        {"implode-8k-3trees.zip", 6, 6},
                        {"implode-4k-2trees.zip", 6, 0}};
    for (const Arc& a : arcs) {
        SCOPED_TRACE(a.File);
        Bytes zip;
        ASSERT_TRUE(ReadHostFile(dir + "/" + a.File, zip));
        // The first entry is TEXT.TXT: its local header starts the archive.
        ASSERT_EQ(std::memcmp(zip.data(), "PK\x03\x04", 4), 0);
        auto le = [&](std::size_t at, int n) {
            std::uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | zip[at + i];
            return v;
        };
        ASSERT_EQ(le(8, 2), static_cast<std::uint32_t>(a.Method));
        std::uint32_t csize = le(18, 4), usize = le(22, 4), crc = le(14, 4);
        std::size_t start = 30 + le(26, 2) + le(28, 2);
        Bytes data(zip.begin() + start, zip.begin() + start + csize);

        Bytes out;
        std::uint32_t gotCrc = 0;
        ASSERT_EQ(DecodeMemory(a.Method, a.Flags, data.data(), data.size(), usize, &out, gotCrc), 0);
        EXPECT_EQ(gotCrc, crc);
        EXPECT_EQ(out.size(), usize);
        // Declared far larger than the data gives: an error, soon.
        EXPECT_EQ(Decode(a.Method, a.Flags, data, 0xFFFFFF00u), StatusBadData);
        // Data cut in half: an error, never the declared size of garbage.
        Bytes half(data.begin(), data.begin() + data.size() / 2);
        out.clear();
        EXPECT_NE(Decode(a.Method, a.Flags, half, usize, &out), 0);
        EXPECT_LT(out.size(), usize);
    }
}

// A source that ends before the compressed size it was announced with.
struct ShortSource {
    std::size_t Left;
};
int ReadShort(void* ctx, std::uint8_t* buf, std::size_t max, std::size_t& got) {
    auto* s = static_cast<ShortSource*>(ctx);
    got = std::min(max, s->Left);
    std::memset(buf, 0x5A, got);
    s->Left -= got;
    return 0;
}
int Discard(void*, const std::uint8_t*, std::size_t, std::uint64_t) { return 0; }
int FailingWrite(void*, const std::uint8_t*, std::size_t, std::uint64_t) { return 101; }
int FailingRead(void*, std::uint8_t*, std::size_t, std::size_t& got) {
    got = 0;
    return 154;
}

TEST(Decoders, SourceAndSinkFailuresBecomeTheStatus) {
    for (int method = 0; method <= 6; ++method) {
        SCOPED_TRACE(method);
        ShortSource src{5000};
        DecodeJob job;
        job.Method = method;
        job.CompressedSize = 20000;
        job.UncompressedSize = 1000000;
        job.Read = ReadShort;
        job.ReadContext = &src;
        job.Write = Discard;
        int status = DecodeEntryData(job);
        // Cut short: 100, unless the decoder found the filler bytes undecodable first.
        EXPECT_TRUE(status == StatusReadPastEnd || status == StatusBadData) << status;
        if (method == 0) { EXPECT_EQ(status, StatusReadPastEnd); }

        job.Read = FailingRead;
        EXPECT_EQ(DecodeEntryData(job), 154);
    }
    ShortSource src{20000};
    DecodeJob job;
    job.CompressedSize = 20000;
    job.UncompressedSize = 20000;
    job.Read = ReadShort;
    job.ReadContext = &src;
    job.Write = FailingWrite;
    EXPECT_EQ(DecodeEntryData(job), 101);
    EXPECT_EQ(job.BytesWritten, 4096u);  // nothing more is read after the failed write
}

// Reduced data (factor 4) of more than 4 GB, made as it is read: empty follower sets, two
// literals, then copies of 273 bytes from 4096 back, so that the output repeats every 4096
// bytes. The decoders' counts are of 64 bits: the whole entry comes out, its CRC-32 over all of it.
struct ReducedRepeat {
    static constexpr std::size_t Header = 192;  // 256 follower sets of length 0, 6 bits each
    std::uint64_t Pos = 0;
    static std::uint8_t At(std::uint64_t i) {
        if (i < Header) return 0;
        if (i == Header) return 'A';
        if (i == Header + 1) return 'B';
        // Escape, then length 15 + 255 and the high bits of the distance, then its low byte.
        static const std::uint8_t copy[4] = {0x90, 0xFF, 0xFF, 0xFF};
        return copy[(i - Header - 2) % 4];
    }
};
int ReadReducedRepeat(void* ctx, std::uint8_t* buf, std::size_t max, std::size_t& got) {
    auto* s = static_cast<ReducedRepeat*>(ctx);
    for (std::size_t i = 0; i < max; ++i) buf[i] = ReducedRepeat::At(s->Pos + i);
    s->Pos += max;
    got = max;
    return 0;
}

TEST(Decoders, ReducedDataBeyond4GBComesOutWhole) {
    const std::uint64_t size = (std::uint64_t{1} << 32) + 3 * 4096 + 100;
    ReducedRepeat src;
    DecodeJob job;
    job.Method = 5;
    job.UncompressedSize = size;
    job.CompressedSize = ReducedRepeat::Header + 2 + 4 * (size / 273 + 1);
    job.Read = ReadReducedRepeat;
    job.ReadContext = &src;
    job.Write = Discard;
    ASSERT_EQ(DecodeEntryData(job), 0) << (job.Reason ? job.Reason : "");
    EXPECT_EQ(job.BytesWritten, size);
    Bytes period(4096);
    period[0] = 'A';
    period[1] = 'B';
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint64_t at = 0; at < size; at += period.size())
        reg = Crc32Update(reg, period.data(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(period.size(), size - at)));
    EXPECT_EQ(job.Crc, ~reg);
}

}  // namespace
