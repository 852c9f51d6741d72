// What the archive engine may read beyond the installer's methods 0 to 6: a table of further
// decoders by method number, a higher "version needed" that they come with, and a password for
// the traditional PKWARE encryption. Only the zkzip tool sets one; the installer never does, so
// its engine keeps refusing those entries with 19960 and 19961.
#pragma once

#include "archive/decode.h"

#include <string>

// Decodes a whole entry like DecodeEntryData (the same callbacks, sizes, results and codes).
using ExtraDecodeProc = int (*)(DecodeJob& job);

struct ZipExtras {
    static constexpr int MaxMethod = 99;
    ExtraDecodeProc Decoders[MaxMethod + 1] = {};  // by method; 0..6 are always the engine's own
    unsigned MaxVersionNeeded = 10;                // low byte of "version needed" accepted
    bool HasPassword = false;
    std::string Password;
    bool ExactHostNames = false;  // an entry's name is a host name as it stands (no DOS aliases)
};

// Makes the engine use extras (kept by pointer; null: the installer's engine as it stands).
void SetZipExtras(const ZipExtras* extras);
const ZipExtras* GetZipExtras();

// The traditional PKWARE stream cipher (decryption side).
struct ZipCryptKeys {
    std::uint32_t K0 = 0x12345678u, K1 = 0x23456789u, K2 = 0x34567890u;
    void Init(const std::string& password);
    void Update(std::uint8_t plain);
    std::uint8_t Decrypt(std::uint8_t cipher) {
        std::uint32_t t = (K2 | 2u) & 0xFFFFu;  // unsigned: the product needs 32 bits
        std::uint8_t plain = cipher ^ static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8);
        Update(plain);
        return plain;
    }
};
