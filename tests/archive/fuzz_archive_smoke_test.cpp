// A short, deterministic replay of the fuzzing step on mutated fixture archives: whole archives
// through the reader and raw bytes through the decoders, with seeded random byte changes. It
// asserts that nothing crashes or hangs (the sanitizer build turns any bad access into a failure)
// and that the unchanged archives still test as sound.
#include "tests/support/archive_test_support.h"

#include "fuzz/archive/fuzz_archive_body.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void Mutate(Bytes& b, std::mt19937& rng) {
    if (b.empty()) return;
    std::uniform_int_distribution<int> count(1, 4), kind(0, 3), byte(0, 255);
    std::uniform_int_distribution<std::size_t> at(0, b.size() - 1);
    for (int n = count(rng); n > 0; --n) {
        std::size_t i = at(rng);
        switch (kind(rng)) {
            case 0: b[i] ^= static_cast<std::uint8_t>(1u << (byte(rng) & 7)); break;  // one bit
            case 1: b[i] = static_cast<std::uint8_t>(byte(rng)); break;               // any byte
            case 2: b[i] = 0xFF; break;                                               // large values
            default:
                b.resize(i);
                if (b.empty()) return;
                break;  // cut short
        }
    }
}

TEST(fuzz_archive_smoke, MutatedFixturesDecodeSafely) {
    struct Set {
        const char* Dir;
        std::vector<const char*> Files;
        int Rounds;
    };
    const Set sets[] = {
        {"zip-legacy", {"shrink.zip", "reduce.zip", "implode.zip"}, 20000},
        {"zip-generated",
         {"shrink.zip", "reduce1.zip", "reduce2.zip", "reduce3.zip", "reduce4.zip", "implode-8k-3trees.zip",
          "implode-8k-2trees.zip", "implode-4k-3trees.zip", "implode-4k-2trees.zip"},
         100},
        {"zip-shrink-clear", {"shrink-clear.zip"}, 60},
    };
    int archives = 0;
    for (const Set& set : sets) {
        std::string dir = FixtureDir(set.Dir);
        if (dir.empty()) continue;
        for (const char* file : set.Files) {
            Bytes original;
            ASSERT_TRUE(ReadHostFile(dir + "/" + file, original)) << file;
            fuzz_archive::RunOnce(original.data(), original.size());
            EXPECT_EQ(ArchiveStatus, 0) << file << ": the unchanged archive must test as sound";
            std::mt19937 rng(12345u + static_cast<unsigned>(original.size()));
            for (int round = 0; round < set.Rounds; ++round) {
                Bytes b = original;
                Mutate(b, rng);
                fuzz_archive::RunOnce(b.data(), b.size());
            }
            ++archives;
        }
    }
    if (archives == 0) GTEST_SKIP() << "no fixture archives beside the project to mutate";
    EXPECT_FALSE(ArchiveIsOpen());
}

}  // namespace

namespace {

TEST(fuzz_archive_smoke, RandomBytesThroughEveryDecoder) {
    struct Combo {
        int Method;
        std::uint16_t Flags;
    };
    const Combo combos[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 2}, {6, 4}, {6, 6}};
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> len(0, 600), byte(0, 255);
    for (const Combo& c : combos) {
        int errors = 0;
        for (int round = 0; round < 10000; ++round) {
            Bytes in(static_cast<std::size_t>(len(rng)));
            // Mostly small values early on, so that trees and follower sets often parse.
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<std::uint8_t>(i < 40 && round % 2 ? byte(rng) & 0x1F : byte(rng));
            std::vector<std::uint8_t> out;
            std::uint32_t crc = 0;
            int status = DecodeMemory(c.Method, c.Flags, in.data(), in.size(), 1u << 16, &out, crc);
            ASSERT_LE(out.size(), 1u << 16);
            if (status != 0) ++errors;
        }
        // Random bytes almost never give exactly the declared size.
        EXPECT_GT(errors, 9500) << "method " << c.Method << " flags " << c.Flags;
    }
}

}  // namespace
