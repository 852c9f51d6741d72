// Imploding: LZ77 over a 4 KB or 8 KB window; the copy lengths, the high six bits of the copy
// distances and (with three trees) the literal bytes are sent with prefix codes.
//
// Each code is sent as a list of bit lengths, one per symbol (64 or 256 symbols, every one of
// them with a length of 1 to 16), packed into runs: a count byte (number of run bytes - 1), then
// per run one byte, high nibble = run length - 1, low nibble = bit length - 1. The decoder makes
// the codes from the lengths alone: symbols ordered by (bit length, symbol) and numbered from the
// last one down, the longest code being all zeros, as a 16-bit value whose top bits are the code,
// sent first bit first. The lengths must therefore form a complete prefix code.
//
// Stream: the trees (literal, length, distance), then per step one bit: 1 and a literal (its code,
// or 8 plain bits with two trees); 0 and a copy: the low 6 (4 KB) or 7 (8 KB) bits of
// distance - 1 plain, its high bits coded, then length - minimum coded (63 meaning "63 + the next
// 8 plain bits"). The minimum copy is 3 bytes with three trees, 2 with two.
#include <algorithm>
#include <array>

#include "archive/zip_encode.h"
#include "archive/zip_encode_bits.h"
#include "archive/zip_encode_match.h"

namespace {

constexpr unsigned kMaxCodeBits = 16;

// Prefix code lengths for every symbol (unused ones too), none longer than 16 bits.
std::vector<unsigned> CodeLengths(const std::vector<std::uint64_t>& counts) {
    const std::size_t n = counts.size();
    std::vector<std::uint64_t> weight(n);
    for (std::size_t i = 0; i < n; ++i) weight[i] = counts[i] * 64 + 1;
    std::vector<unsigned> lengths(n);
    std::vector<std::size_t> order(n), parent(2 * n, 0);
    std::vector<std::uint64_t> nodeWeight(2 * n);
    std::vector<unsigned> depth(2 * n, 0);
    for (;;) {
        // Huffman with two queues: the leaves in order of weight, and the inner nodes, which
        // are made in order of weight; parent links give each leaf its depth.
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return weight[a] < weight[b]; });
        for (std::size_t i = 0; i < n; ++i) nodeWeight[i] = weight[i];
        std::size_t leaf = 0, inner = n, next = n;
        auto take = [&] {
            if (leaf < n && (inner == next || nodeWeight[order[leaf]] <= nodeWeight[inner])) return order[leaf++];
            return inner++;
        };
        while (next < 2 * n - 1) {
            std::size_t a = take(), b = take();
            parent[a] = next;
            parent[b] = next;
            nodeWeight[next] = nodeWeight[a] + nodeWeight[b];
            ++next;
        }
        std::size_t root = next - 1;
        depth[root] = 0;
        for (std::size_t node = root; node-- > 0;) depth[node] = depth[parent[node]] + 1;
        unsigned longest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            lengths[i] = depth[i];
            longest = std::max(longest, depth[i]);
        }
        if (longest <= kMaxCodeBits) return lengths;
        for (auto& w : weight) w = (w + 1) / 2;  // flatten until the limit holds
    }
}

// The codes the decoder derives from the lengths, as the bits go out (first bit lowest).
std::vector<std::uint32_t> WireCodes(const std::vector<unsigned>& lengths) {
    const std::size_t n = lengths.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
    std::vector<std::uint32_t> wire(n);
    std::uint32_t code = 0, increment = 0;
    unsigned last = 0;
    for (std::size_t k = n; k-- > 0;) {
        std::size_t sym = order[k];
        code += increment;
        if (lengths[sym] != last) {
            last = lengths[sym];
            increment = 1u << (16 - last);
        }
        std::uint32_t bits = 0;
        for (unsigned b = 0; b < lengths[sym]; ++b)
            if (code & (0x8000u >> b)) bits |= 1u << b;
        wire[sym] = bits;
    }
    return wire;
}

void PutTree(std::vector<std::uint8_t>& out, const std::vector<unsigned>& lengths) {
    std::vector<std::uint8_t> runs;
    for (std::size_t i = 0; i < lengths.size();) {
        std::size_t j = i;
        while (j < lengths.size() && j - i < 16 && lengths[j] == lengths[i]) ++j;
        runs.push_back(static_cast<std::uint8_t>(((j - i - 1) << 4) | (lengths[i] - 1)));
        i = j;
    }
    out.push_back(static_cast<std::uint8_t>(runs.size() - 1));
    out.insert(out.end(), runs.begin(), runs.end());
}

}  // namespace

int ImplodeEncode(const std::uint8_t* data, std::size_t size, bool dictionary8K, bool literalTree,
                  std::vector<std::uint8_t>& out) {
    out.clear();
    const std::size_t window = dictionary8K ? 8192 : 4096;
    const unsigned lowBits = dictionary8K ? 7 : 6;
    const std::size_t minMatch = literalTree ? 3 : 2;
    const std::size_t maxMatch = minMatch + 63 + 255;

    // First parse: a three-byte copy from far back costs about as much as three coded literals.
    auto roughReject = [&](std::size_t, std::size_t length, std::size_t distance) {
        return length == 3 && distance > (literalTree ? 2048u : 4096u);
    };
    EncodeMatchMemo memo;
    std::vector<EncodeToken> tokens = EncodeParse(data, size, window, maxMatch, 3, roughReject, &memo);

    // The trees from the counts of a parse; then its size in bits, or the stream itself.
    struct Trees {
        std::vector<unsigned> lit, len, dist;
    };
    auto treesOf = [&](const std::vector<EncodeToken>& parse, Trees& t) {
        std::vector<std::uint64_t> litCount(256, 0), lenCount(64, 0), distCount(64, 0);
        for (const EncodeToken& tok : parse) {
            if (tok.length == 0) {
                ++litCount[tok.value];
            } else {
                ++lenCount[std::min<std::size_t>(tok.length - minMatch, 63)];
                ++distCount[(tok.value - 1u) >> lowBits];
            }
        }
        if (literalTree) t.lit = CodeLengths(litCount);
        t.len = CodeLengths(lenCount);
        t.dist = CodeLengths(distCount);
    };
    auto bitsOf = [&](const std::vector<EncodeToken>& parse, const Trees& t) {
        std::uint64_t bits = 0;
        for (const EncodeToken& tok : parse) {
            if (tok.length == 0) {
                bits += 1 + (literalTree ? t.lit[tok.value] : 8u);
                continue;
            }
            std::size_t l = tok.length - minMatch;
            bits += 1 + lowBits + t.dist[(tok.value - 1u) >> lowBits] + t.len[std::min<std::size_t>(l, 63)] +
                    (l >= 63 ? 8 : 0);
        }
        return bits;
    };
    auto emit = [&](const std::vector<EncodeToken>& parse, const Trees& t, std::vector<std::uint8_t>& stream) {
        stream.clear();
        std::vector<std::uint32_t> litCode;
        if (literalTree) {
            litCode = WireCodes(t.lit);
            PutTree(stream, t.lit);
        }
        PutTree(stream, t.len);
        PutTree(stream, t.dist);
        std::vector<std::uint32_t> lenCode = WireCodes(t.len), distCode = WireCodes(t.dist);

        EncodeBitWriter bits(stream);
        for (const EncodeToken& tok : parse) {
            if (tok.length == 0) {
                if (literalTree)
                    bits.Put(1u | litCode[tok.value] << 1, 1 + t.lit[tok.value]);
                else
                    bits.Put(1u | static_cast<std::uint32_t>(tok.value) << 1, 9);
                continue;
            }
            std::uint32_t d = tok.value - 1u;
            bits.Put((d & ((1u << lowBits) - 1)) << 1, 1 + lowBits);
            std::uint32_t high = d >> lowBits;
            bits.Put(distCode[high], t.dist[high]);
            std::size_t l = tok.length - minMatch;
            std::size_t sym = std::min<std::size_t>(l, 63);
            bits.Put(lenCode[sym], t.len[sym]);
            if (sym == 63) bits.Put(static_cast<std::uint32_t>(l - 63), 8);
        }
        bits.Flush();
    };
    Trees first;
    treesOf(tokens, first);
    const std::uint64_t firstBits = bitsOf(tokens, first);

    // Second parse with the bit costs of the first one's codes: a copy is refused when its
    // bytes would cost no more as literals. Whichever parse comes out smaller is kept (new
    // codes shift the costs again, so the second one is not always better); only that one is
    // written out. The trees' own bytes are left out of the comparison: they differ little.
    // What the bytes before each position cost as literals, so that any run of them is priced
    // at once.
    std::vector<std::uint32_t> literalsBefore(size + 1, 0);
    for (std::size_t i = 0; i < size; ++i)
        literalsBefore[i + 1] = literalsBefore[i] + 1u + (literalTree ? first.lit[data[i]] : 8u);
    auto costReject = [&](std::size_t pos, std::size_t length, std::size_t distance) {
        std::size_t l = length - minMatch;
        unsigned copy = 1 + lowBits + first.dist[(distance - 1) >> lowBits] + first.len[std::min<std::size_t>(l, 63)] +
                        (l >= 63 ? 8 : 0);
        return literalsBefore[pos + length] - literalsBefore[pos] <= copy;
    };
    std::vector<EncodeToken> second = EncodeParse(data, size, window, maxMatch, 3, costReject, &memo);
    Trees secondTrees;
    treesOf(second, secondTrees);
    if (bitsOf(second, secondTrees) < firstBits)
        emit(second, secondTrees, out);
    else
        emit(tokens, first, out);
    return 0;
}
