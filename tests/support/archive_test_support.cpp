/*
 * Builds test inputs in memory and gives each test a disposable place to put them. The hash pads
 * its message and feeds it block by block through one compression step. The archive builder writes
 * each entry's local part straight to the output while gathering the directory in a second buffer,
 * then appends that buffer and the end record. Its header fields go through small little-endian
 * writers, whereas the hash works big-endian. The scratch drive is set up on construction and torn
 * down on destruction, so its lifetime must span the DOS calls of a test.
 */
#include "tests/support/archive_test_support.h"
#include "tests/support/test_scratch.h"

#include "archive/crc32.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// SHA-256 round constants, used in order, one for each of the 64 rounds in Block.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n from 1 to 31, because shifting a 32-bit value by 32 is undefined; the calls here pass 2
// to 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds exactly 64 bytes at p into the running state h. All sums rely on unsigned wraparound
// modulo 2^32.
void Block(std::uint32_t h[8], const std::uint8_t* p) {
    std::uint32_t w[64];
    // Words are read big-endian whatever the host's order: bytes 01 02 03 04 give 0x01020304.
    // Widening before the shift keeps a high top byte out of the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{p[4 * i]} << 24 | std::uint32_t{p[4 * i + 1]} << 16 | std::uint32_t{p[4 * i + 2]} << 8 |
               p[4 * i + 3];
    // Each new word needs those 2, 7, 15 and 16 places back, so the schedule must be filled in
    // ascending order.
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move down one place, last one first, so that each copy still reads the old
        // value; e must take d before d is overwritten.
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
}

// Low byte first; bits above 16 are dropped, so 0x12345 is stored as 45 23.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The source must not lie inside b, since the insert may move b's storage.
void PutBytes(Bytes& b, const void* p, std::size_t n) {
    const auto* q = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), q, q + n);
}

}  // namespace

std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // Whole blocks are hashed in place; 150 bytes give full = 128 and leave 22 for the tail.
    std::size_t full = size / 64 * 64;
    for (std::size_t i = 0; i < full; i += 64) Block(h, data + i);
    std::uint8_t tail[128] = {};
    std::size_t rest = size - full;
    // Skipped for an empty rest, as data may be null for empty input and memcpy must not get a
    // null pointer.
    if (rest) std::memcpy(tail, data + full, rest);
    tail[rest] = 0x80;
    // The 0x80 marker and the 8-byte length need 9 bytes after the rest: 55 bytes just fit in one
    // block, 56 need a second.
    std::size_t tailLen = rest < 56 ? 64 : 128;
    std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    // The message length in bits goes big-endian into the last eight bytes; a 3-byte message ends
    // in 0x18.
    for (int i = 0; i < 8; ++i) tail[tailLen - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Block(h, tail);
    if (tailLen == 128) Block(h, tail + 64);
    char out[65];
    // Each call writes 8 digits and a terminator that the next call overwrites; the last
    // terminator lands in out[64].
    for (int i = 0; i < 8; ++i) std::snprintf(out + 8 * i, 9, "%08x", h[i]);
    return out;
}

// Replaces the contents of out, but leaves them alone when the file can't be opened. An empty file
// is a success.
bool ReadHostFile(const std::string& path, Bytes& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// A failed open needs no test of its own: the stream stays failed, the write does nothing and the
// result is false.
bool WriteHostFile(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

std::string FixtureDir(const std::string& name) {
    std::string dir = std::string(ZK_SHARED_DIR) + "/fixtures/" + name;
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

// Fields are written as given, without checking them against each other, so an entry may
// contradict its own data.
Bytes ZipBuilder::Build() const {
    Bytes out, central;
    std::vector<std::uint32_t> offsets;
    for (const ZipItem& e : Entries) {
        // The fields are 64 bits wide so that -1 can mean "compute it" while every 32-bit value, 0
        // and 0xFFFFFFFF included, can still be forced.
        std::uint32_t crc = e.Crc >= 0 ? static_cast<std::uint32_t>(e.Crc) : Crc32Of(e.Data.data(), e.Data.size());
        std::uint32_t usize = e.UncompressedSize >= 0 ? static_cast<std::uint32_t>(e.UncompressedSize)
                                                      : static_cast<std::uint32_t>(e.Data.size());
        std::uint32_t csize = e.CompressedSize >= 0 ? static_cast<std::uint32_t>(e.CompressedSize)
                                                    : static_cast<std::uint32_t>(e.Data.size());
        // Only earlier entries have an offset yet; pointing at itself or a later one makes at()
        // throw std::out_of_range.
        std::uint32_t offset =
            e.PointsAt >= 0 ? offsets.at(static_cast<std::size_t>(e.PointsAt)) : static_cast<std::uint32_t>(out.size());
        // Pointing entries are recorded too, which keeps the indexes equal to those in Entries and
        // lets one point at another.
        offsets.push_back(offset);
        if (e.PointsAt < 0) {
            PutBytes(out, "PK\x03\x04", 4);
            Put16(out, e.VersionNeeded);
            Put16(out, e.Flags);
            Put16(out, e.Method);
            Put16(out, e.ModTime);
            Put16(out, e.ModDate);
            Put32(out, crc);
            Put32(out, csize);
            Put32(out, usize);
            Put16(out, static_cast<std::uint32_t>(e.Name.size()));
            Put16(out, static_cast<std::uint32_t>(e.LocalExtra.size()));
            PutBytes(out, e.Name.data(), e.Name.size());
            PutBytes(out, e.LocalExtra.data(), e.LocalExtra.size());
            PutBytes(out, e.Data.data(), e.Data.size());
        }

        PutBytes(central, "PK\x01\x02", 4);
        Put16(central, e.VersionMadeBy);
        Put16(central, e.VersionNeeded);
        Put16(central, e.Flags);
        Put16(central, e.Method);
        Put16(central, e.ModTime);
        Put16(central, e.ModDate);
        Put32(central, crc);
        Put32(central, csize);
        Put32(central, usize);
        Put16(central, static_cast<std::uint32_t>(e.Name.size()));
        Put16(central, static_cast<std::uint32_t>(e.CentralExtra.size()));
        // Entry comment length, starting disk and internal attributes, all zero.
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.ExternalAttr);
        Put32(central, offset);
        PutBytes(central, e.Name.data(), e.Name.size());
        PutBytes(central, e.CentralExtra.data(), e.CentralExtra.size());
    }
    // Must be taken before the directory is appended, while out.size() is still where it will
    // start.
    std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    PutBytes(out, central.data(), central.size());
    // Not counted in the directory size below: with 60 bytes of headers and 5 inserted, the record
    // says 60 but starts 65 bytes after cdOffset.
    PutBytes(out, CentralInsert.data(), CentralInsert.size());
    PutBytes(out, "PK\x05\x06", 4);
    Put16(out, 0);
    Put16(out, 0);
    // The format wants the count twice, for this disk and for the whole archive.
    Put16(out, static_cast<std::uint32_t>(Entries.size()));
    Put16(out, static_cast<std::uint32_t>(Entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, static_cast<std::uint32_t>(Comment.size()));
    PutBytes(out, Comment.data(), Comment.size());
    return out;
}

ScratchDrive::ScratchDrive() {
    std::string tmpl = zk_test::TempRoot() + "/zk-archive-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs a writable string.
    const char* made = mkdtemp(tmpl.data());
    Root = made ? made : zk_test::TempRoot();
    DosMapDrives("C=" + Root);
    DosChDir("C:\\");
    ClearDosFaults();
}

ScratchDrive::~ScratchDrive() {
    ClearDosFaults();
    std::error_code ec;
    // Gives the owner access to the top folder again, in case a test took it away, since its
    // contents can't be removed without it. The error code keeps the destructor from throwing.
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Root, ec);
}
