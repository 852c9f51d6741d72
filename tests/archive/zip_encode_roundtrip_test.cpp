// Round trips of the ZIP encoders through small reference decoders written here from the format
// alone, and a check of those decoders against archives made by an independent encoder (the
// shared fixtures), so that a wrong idea of the format in both halves cannot pass unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/decode.h"
#include "archive/zip_encode.h"
#include "archive/zip_writer.h"
#include "tests/support/encode_test_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes bits from the low end of each byte first, so a value that crosses a byte boundary has its
// high bits in the later byte. It keeps a reference to the data, so the vector must outlive the
// reader.
class BitReader {
public:
    // start lets RefExplode begin reading bits right after the byte-aligned tree tables.
    BitReader(const Bytes& data, std::size_t start = 0) : data_(data), pos_(start) {}
    // Reads count bits; false when the data runs out.
    bool Get(unsigned count, std::uint32_t& value) {
        // Whole bytes are added above the bits still held. For bytes 05 01, Get(9) loads both,
        // returns 0x105 and keeps 7 zero bits for the next call. When the data runs out, value is
        // left unchanged.
        while (fill_ < count) {
            if (pos_ >= data_.size()) return false;
            acc_ |= static_cast<std::uint64_t>(data_[pos_++]) << fill_;
            fill_ += 8;
        }
        value = static_cast<std::uint32_t>(acc_ & ((1ull << count) - 1));
        acc_ >>= count;
        fill_ -= count;
        return true;
    }

private:
    const Bytes& data_;
    std::size_t pos_;
    std::uint64_t acc_ = 0;
    unsigned fill_ = 0;
};

// LZW with partial clearing, strict: it fails on every step a careless encoder could get wrong
// (a code not yet defined, a string added with a freed parent, no free slot, widening past 13).
std::optional<Bytes> RefUnshrink(const Bytes& in) {
    // -1 marks a code without a parent. Literals have none either, which is why isFree also asks
    // for c >= 257.
    std::vector<int> parent(8192, -1);
    std::vector<std::uint8_t> byte(8192, 0);
    for (int c = 0; c < 256; ++c) byte[c] = static_cast<std::uint8_t>(c);
    unsigned bits = 9;
    // prev is -1 until the first code has been read. lastFree is the slot filled last, and the
    // search for the next one starts just above it.
    int prev = -1, lastFree = 256;
    Bytes out;
    auto isFree = [&](int c) { return c >= 257 && parent[c] < 0; };
    // Follows the parents from a code down to its literal, which yields the bytes last to first,
    // hence the reverse. A slot reused after a clear can end up among its own ancestors, and the
    // guard turns such a loop into a failure.
    auto stringOf = [&](int c, Bytes& s) {
        s.clear();
        for (int guard = 0; guard < 8192; ++guard) {
            s.push_back(byte[c]);
            if (c < 256) {
                std::reverse(s.begin(), s.end());
                return true;
            }
            c = parent[c];
            if (c < 0 || c == 256) return false;
        }
        return false;
    };
    BitReader reader(in);
    std::uint32_t code;
    Bytes s;
    // The loop ends when fewer bits remain than one code needs, so the zero to seven padding bits
    // of the last byte are dropped.
    while (reader.Get(bits, code)) {
        if (code == 256) {
            std::uint32_t what;
            // The value after the escape code 256 is read at the current width; a widening applies
            // from the next code on.
            if (!reader.Get(bits, what)) return std::nullopt;
            if (what == 1) {
                // From 9 bits the width can grow four times, to 13; a fifth widening is an error.
                if (++bits > 13) return std::nullopt;
            } else if (what == 2) {
                // Parents are marked in a full pass before anything is freed, so only the codes
                // that are leaves now go. With 258 built on 257, this clear frees 258 alone, and
                // 257 can go at the next clear. Freeing within one pass would remove a different
                // set and lose step with the encoder.
                std::vector<bool> hasChild(8192, false);
                for (int c = 257; c < 8192; ++c)
                    if (parent[c] >= 257) hasChild[parent[c]] = true;
                for (int c = 257; c < 8192; ++c)
                    if (!hasChild[c]) parent[c] = -1;
                // The search for a slot starts again at 257, the lowest code that can be free.
                lastFree = 256;
            } else {
                return std::nullopt;
            }
            // prev is kept across control codes, so the next code still adds a string. If the
            // clear has just freed prev, that step is refused below.
            continue;
        }
        // The slot is chosen before the code is decoded, because the code may name the very string
        // this step is about to add.
        int slot = -1;
        if (prev >= 0) {
            for (int c = lastFree + 1; c < 8192 && slot < 0; ++c)
                if (parent[c] < 0) slot = c;
            if (slot < 0 || isFree(prev)) return std::nullopt;
        }
        // A free code is valid only if it is the slot about to be filled, and its string is then
        // the previous one plus that string's first byte. For AAA the codes are 65 and 257: prev
        // is 65, slot is 257, and the second code yields AA. At the first code slot is -1, so a
        // free code fails there.
        if (isFree(static_cast<int>(code))) {
            if (static_cast<int>(code) != slot) return std::nullopt;
            if (!stringOf(prev, s)) return std::nullopt;
            s.push_back(s[0]);
        } else if (!stringOf(static_cast<int>(code), s)) {
            return std::nullopt;
        }
        // The first code has no predecessor and adds nothing. Later ones add the previous string
        // extended by the first byte of the current one.
        if (prev >= 0) {
            parent[slot] = prev;
            byte[slot] = s[0];
            lastFree = slot;
        }
        out.insert(out.end(), s.begin(), s.end());
        prev = static_cast<int>(code);
    }
    return out;
}

// Undoes two layers in one loop: follower sets turn bits into bytes, then a small state machine
// expands the repeats in those bytes. Decoding stops at size. If the data ends earlier, the short
// output is returned and the caller's comparison has to notice it.
std::optional<Bytes> RefUnreduce(const Bytes& in, int factor, std::size_t size) {
    BitReader reader(in);
    std::uint32_t v;
    std::vector<std::vector<std::uint8_t>> sets(256);
    // The sets are stored from byte 255 down to byte 0, each as a 6-bit count of at most 32
    // followed by its members.
    for (int j = 255; j >= 0; --j) {
        if (!reader.Get(6, v) || v > 32) return std::nullopt;
        // The count is copied to n because the reads in the loop overwrite v.
        for (std::uint32_t k = 0, n = v; k < n; ++k) {
            if (!reader.Get(8, v)) return std::nullopt;
            sets[j].push_back(static_cast<std::uint8_t>(v));
        }
    }
    // Bits needed for an index below n, at least one: 1 for one or two members, 2 for three, 5 for
    // 32.
    auto indexBits = [](std::size_t n) {
        unsigned b = 1;
        while ((1u << b) < n) ++b;
        return b;
    };
    // A higher factor moves bits from length to distance. Factor 1 leaves 7 length bits and 1 high
    // distance bit; factor 4 leaves 4 of each.
    const unsigned lengthBits = 8 - factor;
    const unsigned mask = (1u << lengthBits) - 1;
    Bytes out;
    std::uint8_t last = 0;
    int state = 0;
    unsigned len = 0, vbyte = 0;
    while (out.size() < size) {
        std::uint32_t c;
        // After a byte with an empty set there is no flag bit, and the next byte follows as 8
        // plain bits.
        if (sets[last].empty()) {
            if (!reader.Get(8, c)) break;
        } else {
            if (!reader.Get(1, v)) break;
            // A set flag means 8 plain bits; a clear one means an index into the set of the last
            // byte.
            if (v) {
                if (!reader.Get(8, c)) break;
            } else {
                if (!reader.Get(indexBits(sets[last].size()), v) || v >= sets[last].size()) return std::nullopt;
                c = sets[last][v];
            }
        }
        // The context is the last byte of the inner stream, including markers, lengths and
        // distances, not the last byte written to out.
        last = static_cast<std::uint8_t>(c);
        switch (state) {
            case 0:
                if (c == 144)
                    state = 1;
                else
                    out.push_back(static_cast<std::uint8_t>(c));
                break;
            case 1:
                // 144 introduces a repeat, so a real 144 in the data is written as 144 followed by
                // 0.
                if (c == 0) {
                    out.push_back(144);
                    state = 0;
                } else {
                    // This byte holds the length in its low bits and the high part of the distance
                    // above them. A length field of all ones means that another length byte
                    // follows, added in state 2.
                    vbyte = c;
                    len = c & mask;
                    state = (len == mask) ? 2 : 3;
                }
                break;
            case 2:
                len += c;
                state = 3;
                break;
            case 3: {
                // With factor 1, vbyte 0x83 and c 4, the high part is 1 and the length field 3, so
                // the distance is 256 + 4 + 1 = 261 and 6 bytes are copied.
                std::size_t dist = ((vbyte >> lengthBits) << 8) + c + 1;
                // Copying byte by byte lets a repeat read bytes it has just written, so distance 1
                // repeats the last byte. Positions before the start of the output read as zero.
                for (unsigned k = 0; k < len + 3 && out.size() < size; ++k)
                    out.push_back(out.size() >= dist ? out[out.size() - dist] : 0);
                state = 0;
                break;
            }
        }
    }
    return out;
}

// The length is part of the key because codes of different lengths can have the same value: 0 and
// 00 become 0x10000 and 0x20000.
struct RefTree {
    std::unordered_map<std::uint32_t, int> symbolOf;  // (length << 16) | code, code read first bit high
};

// Reads one run-length coded table of code lengths and leaves pos just after it, so that the next
// tree or the bit stream can follow. The table must describe exactly the given number of symbols.
bool ReadRefTree(const Bytes& in, std::size_t& pos, std::size_t symbols, RefTree& tree) {
    if (pos >= in.size()) return false;
    std::size_t count = in[pos++] + 1u;
    std::vector<unsigned> lengths;
    for (std::size_t k = 0; k < count; ++k) {
        if (pos >= in.size()) return false;
        std::uint8_t b = in[pos++];
        // The high half of the byte is the repeat count less one, the low half the length less
        // one: 0x35 gives four symbols of length 6.
        for (unsigned r = 0; r <= (b >> 4u); ++r) lengths.push_back((b & 15u) + 1);
    }
    if (lengths.size() != symbols) return false;
    // Codes from the lengths: ordered by (length, symbol), numbered from the last one down.
    std::vector<std::size_t> order(symbols);
    for (std::size_t i = 0; i < symbols; ++i) order[i] = i;
    // The sort must be stable, since symbols of equal length are numbered in symbol order.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return lengths[a] < lengths[b]; });
    // code is kept left-aligned in 16 bits, and step is the share of the code space the previous
    // symbol took. Lengths 1, 2, 2 are numbered from the last symbol: 00 at 0, 01 at 0x4000, then
    // 1 at 0x8000. The closing sum is 0x10000, so no code space is left over.
    std::uint32_t code = 0, step = 0, last = 0;
    for (std::size_t k = symbols; k-- > 0;) {
        code += step;
        std::size_t s = order[k];
        if (lengths[s] != last) {
            last = lengths[s];
            step = 1u << (16 - last);
        }
        // Lengths that claim more than the whole code space would run past 16 bits here.
        if (code > 0xFFFF) return false;
        tree.symbolOf[(lengths[s] << 16) | (code >> (16 - lengths[s]))] = static_cast<int>(s);
    }
    return code + step == 0x10000;  // complete
}

// Lengthens the code by one bit at a time, the first bit read being the highest, and looks it up
// at each length. It fails when the data ends or when 16 bits match no symbol.
bool DecodeRefSymbol(BitReader& reader, const RefTree& tree, int& symbol) {
    std::uint32_t code = 0, bit;
    for (unsigned len = 1; len <= 16; ++len) {
        if (!reader.Get(1, bit)) return false;
        code = (code << 1) | bit;
        auto it = tree.symbolOf.find((len << 16) | code);
        if (it != tree.symbolOf.end()) {
            symbol = it->second;
            return true;
        }
    }
    return false;
}

// Reads the tree tables in the order literal, length, distance, then the bit stream. Flag value 2
// selects the 8K window and 4 the literal tree.
std::optional<Bytes> RefExplode(const Bytes& in, std::uint16_t flags, std::size_t size) {
    const bool big = flags & 2, literals = flags & 4;
    std::size_t pos = 0;
    RefTree lit, len, dist;
    if (literals && !ReadRefTree(in, pos, 256, lit)) return std::nullopt;
    if (!ReadRefTree(in, pos, 64, len) || !ReadRefTree(in, pos, 64, dist)) return std::nullopt;
    BitReader reader(in, pos);
    const unsigned lowBits = big ? 7 : 6;
    // With a literal tree the shortest match is 3 bytes, otherwise 2, so the same length symbol
    // means different lengths.
    const unsigned minimum = literals ? 3 : 2;
    Bytes out;
    std::uint32_t v;
    while (out.size() < size) {
        // Unlike RefUnreduce, running out of data before size is reached is a failure here.
        if (!reader.Get(1, v)) return std::nullopt;
        int sym;
        if (v) {
            if (literals) {
                if (!DecodeRefSymbol(reader, lit, sym)) return std::nullopt;
                out.push_back(static_cast<std::uint8_t>(sym));
            } else {
                if (!reader.Get(8, v)) return std::nullopt;
                out.push_back(static_cast<std::uint8_t>(v));
            }
            continue;
        }
        std::uint32_t low;
        if (!reader.Get(lowBits, low) || !DecodeRefSymbol(reader, dist, sym)) return std::nullopt;
        // With the 8K window, symbol 2 and low bits 5 give 2 * 128 + 5 + 1 = 262. The largest
        // distance is 63 * 128 + 127 + 1 = 8192, or 4096 with 6 low bits.
        std::size_t d = ((static_cast<std::size_t>(sym) << lowBits) | low) + 1;
        if (!DecodeRefSymbol(reader, len, sym)) return std::nullopt;
        std::size_t n = sym + minimum;
        // Symbol 63 is open-ended: a further 8 bits are added, so the longest match with a literal
        // tree is 63 + 3 + 255 = 321.
        if (sym == 63) {
            if (!reader.Get(8, v)) return std::nullopt;
            n += v;
        }
        // An overlapping match reads its own output, and bytes before the start count as zero, as
        // in RefUnreduce.
        for (std::size_t k = 0; k < n && out.size() < size; ++k)
            out.push_back(out.size() >= d ? out[out.size() - d] : 0);
    }
    return out;
}

// Methods 2 to 5 are the reduce factors 1 to 4. Stored and shrunk data ignore size, so callers
// must compare the length or the content themselves.
std::optional<Bytes> RefDecode(int method, std::uint16_t flags, const Bytes& in, std::size_t size) {
    if (method == 0) return in;
    if (method == 1) return RefUnshrink(in);
    if (method >= 2 && method <= 5) return RefUnreduce(in, method - 1, size);
    if (method == 6) return RefExplode(in, flags, size);
    return std::nullopt;
}

struct Variant {
    const char* name;
    int method;
    bool dict8K;
    int trees;
};

const Variant kVariants[] = {
    {"shrink", 1, true, 0},        {"reduce1", 2, true, 0},      {"reduce2", 3, true, 0},
    {"reduce3", 4, true, 0},       {"reduce4", 5, true, 0},      {"implode-4k-2", 6, false, 2},
    {"implode-4k-3", 6, false, 3}, {"implode-8k-2", 6, true, 2}, {"implode-8k-3", 6, true, 3},
};

// A failure is recorded with EXPECT because the ASSERT macros cannot be used in a function that
// returns a value. The caller then goes on with whatever packed holds.
ZipCompressed Encode(const Variant& v, const Bytes& data) {
    ZipMethodChoice choice;
    choice.Method = v.method;
    choice.Dictionary8K = v.dict8K;
    choice.Trees = v.trees;
    ZipCompressed packed;
    EXPECT_EQ(CompressZipEntry(data.data(), data.size(), choice, packed), 0);
    return packed;
}

TEST(ZipEncodeRoundTrip, EveryMethodOnEveryKindAndSize) {
    // The sizes cover empty input, inputs around the shortest matches, both sides of the 4K window
    // and one byte more than the 8K window.
    const std::size_t sizes[] = {0, 1, 2, 3, 100, 4095, 4096, 4097, 8193, 65536, 300 * 1024};
    for (const Variant& v : kVariants) {
        for (EncodeTestKind kind : AllEncodeTestKinds()) {
            for (std::size_t size : sizes) {
                Bytes data = MakeEncodeTestData(kind, size, static_cast<std::uint32_t>(size) + 7);
                ZipCompressed packed = Encode(v, data);
                // The method must come back as asked. If the encoder fell back to storing,
                // RefDecode would merely return its input and the comparison would prove nothing
                // about the method.
                ASSERT_EQ(packed.Method, v.method);
                auto back = RefDecode(packed.Method, packed.Flags, packed.Data, data.size());
                ASSERT_TRUE(back.has_value()) << v.name << " " << EncodeTestKindName(kind) << " " << size;
                ASSERT_TRUE(*back == data) << v.name << " " << EncodeTestKindName(kind) << " " << size;
            }
        }
    }
}

TEST(ZipEncodeRoundTrip, TheInstallersDecoderReadsEveryMethod) {
    const std::size_t sizes[] = {0, 1, 2, 100, 4095, 4096, 4097, 8193, 65536, 300 * 1024};
    for (const Variant& v : kVariants) {
        for (EncodeTestKind kind : AllEncodeTestKinds()) {
            for (std::size_t size : sizes) {
                Bytes data = MakeEncodeTestData(kind, size, static_cast<std::uint32_t>(size) + 11);
                ZipCompressed packed = Encode(v, data);
                Bytes back;
                // The decoder reports a CRC of its own, checked below against the writer's
                // function, so the two must agree on the checksum as well as on the bytes.
                std::uint32_t crc = 0;
                int rc = DecodeMemory(packed.Method, packed.Flags, packed.Data.data(), packed.Data.size(),
                                      static_cast<std::uint32_t>(data.size()), &back, crc);
                ASSERT_EQ(rc, 0) << v.name << " " << EncodeTestKindName(kind) << " " << size;
                ASSERT_TRUE(back == data) << v.name << " " << EncodeTestKindName(kind) << " " << size;
                EXPECT_EQ(crc, ZipWriterCrc32(data.data(), data.size()));
            }
        }
    }
}

TEST(ZipEncodeRoundTrip, CompressesWhatIsCompressible) {
    // Compressed sizes of 300 KB of text must be well below the data; the runs far below.
    Bytes text = MakeEncodeTestData(EncodeTestKind::Text, 300 * 1024, 1);
    Bytes runs = MakeEncodeTestData(EncodeTestKind::Runs, 300 * 1024, 1);
    for (const Variant& v : kVariants) {
        // For 307,200 bytes the limits are 184,320 for text and 30,720 for runs.
        EXPECT_LT(Encode(v, text).Data.size(), text.size() * 6 / 10) << v.name;
        EXPECT_LT(Encode(v, runs).Data.size(), runs.size() / 10) << v.name;
    }
}

TEST(ZipEncodeRoundTrip, ShrinkSurvivesManyPartialClears) {
    // Several megabytes of varied data fill the dictionary again and again; a long run of one
    // byte makes every string a leaf, the case where the encoder must clear after a parent.
    for (EncodeTestKind kind : {EncodeTestKind::Text, EncodeTestKind::Binary, EncodeTestKind::Random}) {
        Bytes data = MakeEncodeTestData(kind, 3 * 1024 * 1024, 99);
        Bytes packed;
        // Calls the encoder directly, without the method choice of CompressZipEntry, so the result
        // is shrunk data whatever its size.
        ShrinkEncode(data.data(), data.size(), packed);
        auto back = RefUnshrink(packed);
        ASSERT_TRUE(back.has_value()) << EncodeTestKindName(kind);
        EXPECT_TRUE(*back == data) << EncodeTestKindName(kind);
    }
    // In a run, each new string is one byte longer than the last. With the longest match taken
    // each time, the 7,935 slots from 257 to 8191 are used up after 7936 * 7937 / 2 = 31,494,016
    // bytes, so 40 MiB goes well past a full dictionary.
    Bytes run(40 * 1024 * 1024, 'A');
    Bytes packed;
    ShrinkEncode(run.data(), run.size(), packed);
    auto back = RefUnshrink(packed);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == run);
}

// --- The fixtures of an independent encoder ---

struct FixtureEntry {
    std::string name;
    int method;
    std::uint16_t flags;
    std::uint32_t crc;
    std::uint32_t size;
    // The bytes as they stand in the archive, still compressed; crc and size describe the content
    // after decoding.
    Bytes data;
};

std::optional<Bytes> ReadWhole(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Reads n bytes, at most 4, as a little-endian number: 50 4B 01 02 gives 0x02014B50. at() throws
// beyond the end, so a truncated archive fails the test instead of reading stray memory.
std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | b.at(at + k);
    return v;
}

// A minimal reading of a ZIP file for the tests: end record, central directory, data.
std::vector<FixtureEntry> ReadZip(const Bytes& zip) {
    std::vector<FixtureEntry> entries;
    // The end record is 22 bytes long without a comment, so the search starts there and moves back
    // over a possible archive comment.
    std::size_t end = zip.size() >= 22 ? zip.size() - 22 : 0;
    while (end > 0 && Le(zip, end, 4) != 0x06054B50) --end;
    std::size_t at = Le(zip, end + 16, 4);
    // The walk ends at the first record without the central directory signature, normally the end
    // record itself.
    while (Le(zip, at, 4) == 0x02014B50) {
        FixtureEntry e;
        e.flags = static_cast<std::uint16_t>(Le(zip, at + 8, 2));
        e.method = static_cast<int>(Le(zip, at + 10, 2));
        e.crc = Le(zip, at + 16, 4);
        std::uint32_t csize = Le(zip, at + 20, 4);
        e.size = Le(zip, at + 24, 4);
        std::size_t nameLen = Le(zip, at + 28, 2), extra = Le(zip, at + 30, 2), comment = Le(zip, at + 32, 2);
        std::size_t local = Le(zip, at + 42, 4);
        e.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + nameLen);
        // The name and extra lengths are taken again from the local header, because its extra
        // field may differ in length from the central one. The compressed size comes from the
        // central directory, as the local header may leave it zero.
        std::size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
        e.data.assign(zip.begin() + data, zip.begin() + data + csize);
        entries.push_back(std::move(e));
        at += 46 + nameLen + extra + comment;
    }
    return entries;
}

const char* kFixtureArchives[] = {
    "zip-legacy/shrink.zip",
    "zip-legacy/reduce.zip",
    "zip-legacy/implode.zip",
    "zip-generated/shrink.zip",
    "zip-generated/reduce1.zip",
    "zip-generated/reduce2.zip",
    "zip-generated/reduce3.zip",
    "zip-generated/reduce4.zip",
    "zip-generated/implode-4k-2trees.zip",
    "zip-generated/implode-4k-3trees.zip",
    "zip-generated/implode-8k-2trees.zip",
    "zip-generated/implode-8k-3trees.zip",
};

TEST(ZipEncodeFixtures, ReferenceDecodersReadTheFixturesAndReencodingRoundTrips) {
    const std::string root = std::string(ZK_SHARED_DIR) + "/fixtures/";
    // Only the first archive decides whether the fixtures are there. Once it is found, a missing
    // one further down is a failure, not a skip.
    if (!ReadWhole(root + kFixtureArchives[0])) GTEST_SKIP() << "fixtures not found under " << root;
    int compressed = 0;
    for (const char* archive : kFixtureArchives) {
        auto zip = ReadWhole(root + archive);
        ASSERT_TRUE(zip.has_value()) << archive;
        for (const FixtureEntry& e : ReadZip(*zip)) {
            auto content = RefDecode(e.method, e.flags, e.data, e.size);
            ASSERT_TRUE(content.has_value()) << archive << " " << e.name;
            // Checked separately because RefUnreduce may return less than size, and stored or
            // shrunk data are decoded without regard to it.
            ASSERT_EQ(content->size(), e.size) << archive << " " << e.name;
            EXPECT_EQ(ZipWriterCrc32(content->data(), content->size()), e.crc) << archive << " " << e.name;
            // Stored entries test only the reading of the archive and do not count towards the
            // minimum at the end.
            if (e.method == 0) continue;
            ++compressed;
            // The same content through our encoder with the fixture's method and flags.
            Variant v{"same", e.method, (e.flags & 2) != 0, (e.flags & 4) ? 3 : 2};
            ZipCompressed ours = Encode(v, *content);
            // Only the window and tree bits may be set, and only for method 6; other flag bits of
            // the fixture are not expected back.
            EXPECT_EQ(ours.Flags, e.method == 6 ? (e.flags & 6) : 0);
            auto back = RefDecode(ours.Method, ours.Flags, ours.Data, content->size());
            ASSERT_TRUE(back.has_value()) << archive << " " << e.name;
            EXPECT_TRUE(*back == *content) << archive << " " << e.name;
            // Within a fair margin of the other encoder's size.
            EXPECT_LT(ours.Data.size(), e.data.size() * 115 / 100 + 64) << archive << " " << e.name;
            std::printf("%-40s %-10s theirs %7zu ours %7zu\n", archive, e.name.c_str(), e.data.size(),
                        ours.Data.size());
        }
    }
    // Guards against an empty success: if ReadZip found no entries, the loops above would check
    // nothing and still pass.
    EXPECT_GE(compressed, 30);
}

}  // namespace
