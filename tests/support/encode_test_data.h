// Deterministic test data for the encoders: text, binary records, random bytes and runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Selects the branch of MakeEncodeTestData that generates the bytes. A new kind has to be added to
// the list, the name switch and the generator below as well.
enum class EncodeTestKind { Text, Binary, Random, Runs };

// Kept by hand: a kind left out here is silently skipped by tests that loop over this list.
inline std::vector<EncodeTestKind> AllEncodeTestKinds() {
    return {EncodeTestKind::Text, EncodeTestKind::Binary, EncodeTestKind::Random, EncodeTestKind::Runs};
}

// The switch has no default label, so compilers can warn about an unhandled kind; "?" is returned
// just for values outside the enumeration.
inline const char* EncodeTestKindName(EncodeTestKind kind) {
    switch (kind) {
        case EncodeTestKind::Text: return "text";
        case EncodeTestKind::Binary: return "binary";
        case EncodeTestKind::Random: return "random";
        case EncodeTestKind::Runs: return "runs";
    }
    return "?";
}

// A 32-bit xorshift generator. It uses nothing but fixed-width unsigned arithmetic, so a seed
// gives the same sequence on every platform.
class EncodeTestRandom {
public:
    // A zero state would yield zeros for ever; the added constant gives seed 0 a nonzero start.
    explicit EncodeTestRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    // Each step works on the result of the one before, so their order and the shift counts fix the
    // sequence.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to n - 1; n must not be 0.
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint32_t state_;
};

// The same arguments give the same bytes. Adding, removing or reordering a draw from rng changes
// the data that follows it.
inline std::vector<std::uint8_t> MakeEncodeTestData(EncodeTestKind kind, std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {"the",
                                        "menu",
                                        "program",
                                        "icon",
                                        "page",
                                        "file",
                                        "directory",
                                        "archive",
                                        "install",
                                        "drive",
                                        "command",
                                        "batch",
                                        "mouse",
                                        "screen",
                                        "window",
                                        "help",
                                        "password",
                                        "macro",
                                        "dialer",
                                        "setup",
                                        "of",
                                        "and",
                                        "a",
                                        "to",
                                        "is",
                                        "in",
                                        "for",
                                        "with",
                                        "on",
                                        "when",
                                        "each",
                                        "every",
                                        "item",
                                        "C:\\ZK\\ZK_PROG.EXE",
                                        "AUTOEXEC.BAT",
                                        "1234",
                                        "1989",
                                        "EGA",
                                        "VGA",
                                        "Hercules"};
    const std::size_t wordCount = sizeof(words) / sizeof(words[0]);
    EncodeTestRandom rng(seed);
    std::vector<std::uint8_t> out;
    // The extra room covers the last word or record running past size; a long run may exceed it
    // and simply makes the vector grow.
    out.reserve(size + 64);
    switch (kind) {
        case EncodeTestKind::Text: {
            std::size_t column = 0;
            while (out.size() < size) {
                // A skewed pick: frequent short words, rarer long ones.
                std::uint32_t r = rng.Below(wordCount * wordCount);
                // Evaluated left to right with 40 words: r = 85 gives 2 * 85 = 170, and 170 % 40
                // picks index 10, "command". Every r below 40 gives index 0, "the".
                std::string w = words[(r / wordCount) * r % wordCount];
                // Changes the copy in w, not the shared table; words starting with a digit stay as
                // they are.
                if (rng.Below(12) == 0) w[0] = static_cast<char>(std::toupper(w[0]));
                out.insert(out.end(), w.begin(), w.end());
                column += w.size() + 1;
                // The limit is drawn anew after each word, from 60 to 74, so line lengths vary. At
                // column 66 the line ends if the draw is 5 or less.
                if (column > 60 + rng.Below(15)) {
                    out.push_back('\r');
                    out.push_back('\n');
                    column = 0;
                } else {
                    out.push_back(rng.Below(20) == 0 ? ',' : ' ');
                }
            }
            break;
        }
        case EncodeTestKind::Binary: {
            std::uint32_t counter = seed;
            while (out.size() < size) {
                // 32-byte records: a counter, small fields, a name, some noise.
                ++counter;
                // Low byte first, and already incremented: with seed 7 the first record starts 08
                // 00 00 00.
                for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(counter >> (8 * k)));
                out.push_back(static_cast<std::uint8_t>(rng.Below(4)));
                out.push_back(static_cast<std::uint8_t>(rng.Below(256)));
                out.push_back(0);
                out.push_back(0xFF);
                const char* name = words[rng.Below(wordCount)];
                // The pointer stops at the terminator, so short names are padded with zeros. A
                // name of 16 or more characters gets no terminator; the 17-character path loses
                // its last letter.
                for (int k = 0; k < 16; ++k) out.push_back(static_cast<std::uint8_t>(*name ? *name++ : 0));
                // About two in three of these bytes are spaces; Next is drawn only for the others.
                for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(rng.Below(3) ? 0x20 : rng.Next()));
            }
            break;
        }
        // Takes bits 11 to 18 of each draw, one draw per byte.
        case EncodeTestKind::Random:
            while (out.size() < size) out.push_back(static_cast<std::uint8_t>(rng.Next() >> 11));
            break;
        case EncodeTestKind::Runs:
            while (out.size() < size) {
                // About a third of the runs are forced to 144, which makes that value far more
                // frequent than the others.
                std::uint8_t b = static_cast<std::uint8_t>(rng.Below(3) == 0 ? 144 : rng.Below(256));
                // The inner draw picks the limit first: about one run in four may reach 2000
                // bytes, the rest at most 40. Adding 1 rules out empty runs, so the loop always
                // advances.
                std::size_t n = 1 + rng.Below(rng.Below(4) == 0 ? 2000 : 40);
                // About a third become alternating pairs instead: n = 5 gives c b c b c.
                if (rng.Below(3) == 0) {
                    std::uint8_t c = static_cast<std::uint8_t>(rng.Next());
                    for (std::size_t k = 0; k < n; ++k) out.push_back(k % 2 ? b : c);
                } else {
                    out.insert(out.end(), n, b);
                }
            }
            break;
    }
    // Only ever cuts, as each loop ends with at least size bytes; the last word, record or run may
    // be left incomplete.
    out.resize(size);
    return out;
}
