// ZIP archive writer: local headers and data in the order given, then the central directory
// and the end record. "Version made by" says Unix (3) so that the mode in the high half of the
// external attributes is honoured; "version needed" is 1.0 for every method written here, 4.5
// for an entry with Zip64 fields (sizes beyond 4 GB, an offset past 4 GB).
#include "archive/zip_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "archive/crc32.h"
#include "archive/zip_encode.h"
#include "platform/common/host_files.h"

namespace {

constexpr std::uint16_t kVersionMadeBy = (3u << 8) | 10u;  // Unix, format 1.0
constexpr std::uint16_t kVersionNeeded = 10;

// Low byte first, as ZIP stores its numbers. Bits above the sixteenth are dropped without notice,
// so a caller must have checked the range first; NameIsSafe does so for name lengths.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Built on Put16, low half first: 0x04034B50 comes out as the bytes 50 4B 03 04, which is "PK" and
// then 3, 4.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void Put64(std::vector<std::uint8_t>& b, std::uint64_t v) {
    Put32(b, static_cast<std::uint32_t>(v));
    Put32(b, static_cast<std::uint32_t>(v >> 32));
}

// The largest value a 32-bit header field can hold. Sizes and offsets above it move the entry to
// Zip64 fields.
constexpr std::uint64_t Max32 = 0xFFFFFFFFu;

// Copies a host file of the given size into the archive in pieces, counting its CRC-32 on the
// way. False, with a message, when it cannot be read or is not of that size (it changed while
// it was archived), or when the archive cannot be written.
bool CopyHostFile(const std::string& path, std::uint64_t size, HostFileReplacement& out, const std::string& outPath,
                  std::uint32_t& crc, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> block(1024 * 1024);
    // The CRC-32 register starts as all ones and is inverted after the last block; between blocks
    // it is carried on uninverted, so the block size has no effect on the result.
    std::uint32_t reg = 0xFFFFFFFFu;
    std::uint64_t done = 0;
    bool ok = true;
    std::size_t got;
    while (ok && (got = std::fread(block.data(), 1, block.size(), in)) > 0) {
        // Checked before the block is written, so the archive never gets more than the size
        // already put in the local header. It also keeps done at or below size, so the subtraction
        // cannot wrap.
        if (got > size - done) {
            error = path + ": the file grew while it was archived";
            ok = false;
            break;
        }
        reg = Crc32Update(reg, block.data(), got);
        if (!out.Write(block.data(), got)) {
            error = outPath + ": write error";
            ok = false;
        }
        // Also counted after a failed write, which does no harm: ok is then false, and the
        // comparison with size below is skipped.
        done += got;
    }
    // A read error also ends the loop early, so it is tested first; otherwise it would be reported
    // as a file that shrank.
    if (ok && std::ferror(in)) {
        error = path + ": read error";
        ok = false;
    } else if (ok && done != size) {
        error = path + ": the file shrank while it was archived";
        ok = false;
    }
    std::fclose(in);
    crc = ~reg;
    return ok;
}

// Reads a whole file into data, replacing what was there. Reading stops soon after 4 GB is passed
// and still returns true; WriteZipArchive then refuses the entry by its data size, so a file that
// grows without end cannot fill memory.
bool ReadHostFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    data.clear();
    std::array<std::uint8_t, 65536> block;
    std::size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) {
        data.insert(data.end(), block.begin(), block.begin() + got);
        if (data.size() > 0xFFFFFFFFull) break;
    }
    // Taken before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    return true;
}

// Whole seconds since the epoch, rounded down as the host's own file times are.
std::int64_t FloorSeconds(long long ns) { return ns >= 0 ? ns / 1000000000LL : -((-ns + 999999999LL) / 1000000000LL); }

// Splits the name at each "/" and refuses it when a part is empty, "." or "..". The limit of
// 65,535 bytes is that of the 16-bit name length in the headers.
bool NameIsSafe(const std::string& name) {
    if (name.empty() || name.size() > 0xFFFF || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The "<=" lets a trailing "/" be seen: for "a/" the second round starts at 2, the size, finds
    // an empty part and refuses the name. For "a" start becomes 2, past the size of 1, and the
    // loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::uint32_t ZipWriterCrc32(const std::uint8_t* data, std::size_t size) { return Crc32Of(data, size); }

std::uint32_t ZipDosDateTime(std::int64_t unixTime) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    // A time that cannot be converted gives 1980-01-01 00:00, the same value as for years before
    // 1980.
    if (!localtime_r(&t, &tm)) return (0u << 25) | (1u << 21) | (1u << 16);
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00
    // The year has seven bits counted from 1980, so 1980 + 127 = 2107 is the last one. Later times
    // become the last moment that can be stored, 2107-12-31 23:59:58.
    if (year > 2107) {
        year = 2107;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    // Year from bit 9, month from bit 5, day in the low five bits; tm_mon counts from 0, hence the
    // + 1. For 2024-03-15 this is 44 * 512 + 3 * 32 + 15 = 22639, or 586Fh.
    std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                         (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5) | static_cast<std::uint32_t>(tm.tm_mday);
    // Seconds are kept in units of two, so odd ones are rounded down: 13:45:31 gives 13 * 2048 +
    // 45 * 32 + 15 = 28079. A leap second, 60, is taken as 59 and stored as 58, since 30 units
    // would be read as second 60.
    std::uint32_t time = (static_cast<std::uint32_t>(tm.tm_hour) << 11) | (static_cast<std::uint32_t>(tm.tm_min) << 5) |
                         static_cast<std::uint32_t>(std::min(tm.tm_sec, 59) / 2);
    return (date << 16) | time;
}

// Works on a local choice and copies it out only on success, so the caller's choice is unchanged
// when 1 is returned. The text is first brought to its numeric form, then matched as "auto", one
// digit, or "6:" with its options.
int ParseZipMethod(const std::string& given, ZipMethodChoice& choice, std::string& error) {
    ZipMethodChoice c;
    // Names stand for the numbers: store, shrink, reduce1..reduce4, implode[:4k|:8k[:2|:3]].
    std::string text = given;
    // The "!" is cut off before matching, so it works after every numeric or named form, but
    // "auto!" is refused below: there is no single method to force.
    const bool forced = !text.empty() && text.back() == '!';
    if (forced) text.pop_back();
    c.StoreIfLarger = !forced;
    static const std::pair<const char*, const char*> names[] = {{"store", "0"},   {"shrink", "1"},  {"reduce1", "2"},
                                                                {"reduce2", "3"}, {"reduce3", "4"}, {"reduce4", "5"},
                                                                {"implode", "6"}};
    for (const auto& [name, number] : names) {
        std::size_t n = std::strlen(name);
        // Only implode, number "6", may be followed by ":" and options, so "implode:8k:3" becomes
        // "6:8k:3" while "shrink:8k" stays as it is and ends in the error. An equal comparison
        // means that text has at least n characters, so text[n] can be read.
        if (text.compare(0, n, name) == 0 && (text.size() == n || (text[n] == ':' && number[0] == '6'))) {
            text = number + text.substr(n);
            break;
        }
    }
    if (text == "auto" && !forced) {
        choice = c;
        return 0;
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '6') {
        c.Method = text[0] - '0';
        choice = c;
        return 0;
    }
    // The shortest valid form is "6:4k", four characters. In "6:8k:3" rest is "8k:3", dict "8k"
    // and trees "3".
    if (text.size() >= 4 && text.compare(0, 2, "6:") == 0) {
        c.Method = 6;
        std::string rest = text.substr(2);
        std::size_t colon = rest.find(':');
        std::string dict = rest.substr(0, colon);
        // An absent tree count and an empty one both give "" here; the test of colon below tells
        // them apart, so "6:8k" leaves Trees at 0 and "6:8k:" is an error.
        std::string trees = colon == std::string::npos ? "" : rest.substr(colon + 1);
        bool ok = true;
        if (dict == "4k" || dict == "4K")
            c.Dictionary8K = false;
        else if (dict == "8k" || dict == "8K")
            c.Dictionary8K = true;
        else
            ok = false;
        if (trees == "2" || trees == "3")
            c.Trees = trees[0] - '0';
        else if (colon != std::string::npos)
            ok = false;
        if (ok) {
            choice = c;
            return 0;
        }
    }
    error = "unknown method \"" + given +
            "\" (use auto, 0/store, 1/shrink, 2..5/reduce1..reduce4, "
            "6/implode, 6:4k, 6:8k, 6:4k:2, implode:8k:3 ...; a \"!\" after it forces it)";
    return 1;
}

namespace {

int CompressAsChosen(const std::uint8_t* data, std::size_t size, const ZipMethodChoice& choice, ZipCompressed& result);

}  // namespace

int CompressZipEntry(const std::uint8_t* data, std::size_t size, const ZipMethodChoice& choice, ZipCompressed& result) {
    int rc = CompressAsChosen(data, size, choice, result);
    // A result of equal size is replaced too, as storing costs the same and needs no decoding. An
    // empty file therefore always ends up stored unless the method was forced. Assigning a fresh
    // ZipCompressed also clears the implode flags, which have no place in a stored entry.
    if (rc == 0 && choice.StoreIfLarger && result.Method != ZipMethodStored && result.Data.size() >= size) {
        result = ZipCompressed{};
        result.Data.assign(data, data + size);
    }
    return rc;
}

namespace {

// Fills result by the method asked for, without regard to whether the data got smaller;
// CompressZipEntry makes that check afterwards. Only the automatic choice compares with the stored
// form here.
int CompressAsChosen(const std::uint8_t* data, std::size_t size, const ZipMethodChoice& choice, ZipCompressed& result) {
    result = ZipCompressed{};
    auto implode = [&](bool dict8K, int trees, ZipCompressed& r) {
        r.Method = ZipMethodImploded;
        // A decoder learns the dictionary size and the number of trees from these flag bits, so
        // they must be set from the same values that are passed to ImplodeEncode.
        r.Flags = static_cast<std::uint16_t>((dict8K ? ImplodeFlag8K : 0) | (trees == 3 ? ImplodeFlagLiteralTree : 0));
        ImplodeEncode(data, size, dict8K, trees == 3, r.Data);
    };
    auto keepSmaller = [&](ZipCompressed& candidate) {
        // Strictly smaller, so on a tie the earlier candidate stays: in the automatic choice that
        // means stored before shrunk, and shrunk before imploded.
        if (candidate.Data.size() < result.Data.size()) result = std::move(candidate);
    };
    if (choice.Method == ZipMethodStored || (choice.Method < 0 && size == 0)) {
        result.Data.assign(data, data + size);
        return 0;
    }
    if (choice.Method == ZipMethodShrunk) {
        result.Method = ZipMethodShrunk;
        ShrinkEncode(data, size, result.Data);
        return 0;
    }
    if (choice.Method >= ZipMethodReduced1 && choice.Method <= ZipMethodReduced1 + 3) {
        result.Method = choice.Method;
        // The reduce factor is the method number less one: method 2 is factor 1 and method 5 is
        // factor 4.
        ReduceEncode(data, size, choice.Method - 1, result.Data);
        return 0;
    }
    if (choice.Method == ZipMethodImploded) {
        if (choice.Trees == 2 || choice.Trees == 3) {
            implode(choice.Dictionary8K, choice.Trees, result);
            return 0;
        }
        // With Trees at 0 both forms are encoded in full and the smaller kept; on a tie it is the
        // one with three trees.
        implode(choice.Dictionary8K, 3, result);
        ZipCompressed other;
        implode(choice.Dictionary8K, 2, other);
        keepSmaller(other);
        return 0;
    }
    // Automatic: the smallest of shrinking and imploding, stored when nothing is gained.
    result.Data.assign(data, data + size);
    // At this point result holds the plain data under method 0, its default, and that is what each
    // candidate has to beat.
    ZipCompressed candidate;
    candidate.Method = ZipMethodShrunk;
    ShrinkEncode(data, size, candidate.Data);
    keepSmaller(candidate);
    // The automatic choice takes the 8 KB dictionary whatever Dictionary8K says.
    for (int trees : {3, 2}) {
        ZipCompressed imploded;
        implode(true, trees, imploded);
        keepSmaller(imploded);
    }
    return 0;
}

}  // namespace

int WriteZipArchive(const std::string& hostArchivePath, const std::vector<ZipInputFile>& files,
                    const ZipWriteOptions& opts, std::string& error) {
    HostFileReplacement out(HostSync::Synced);  // it may replace an archive the user made
    if (!out.Begin(hostArchivePath)) {
        error = hostArchivePath + ": " + out.ErrorText();
        return 1;
    }
    // Used for every failure between Begin and Finish, so that the unfinished replacement is
    // abandoned each time. Passing error itself is fine, as assigning a string to itself leaves it
    // unchanged.
    auto fail = [&](const std::string& message) {
        error = message;
        out.Abandon();
        return 1;
    };
    std::vector<std::uint8_t> central;
    // The archive position of the current entry's local header, kept by adding up what is written.
    // It goes into the central directory and serves to patch a streamed entry's CRC-32, so it must
    // match the bytes written exactly.
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> content;
    for (const ZipInputFile& file : files) {
        if (!NameIsSafe(file.Name)) return fail("unsafe or empty name in archive: \"" + file.Name + "\"");
        std::int64_t modTime = file.ModTime;
        const ZipMethodChoice& choice =
            file.ChoiceIndex >= 0 && static_cast<std::size_t>(file.ChoiceIndex) < opts.FileChoices.size()
                ? opts.FileChoices[static_cast<std::size_t>(file.ChoiceIndex)]
                : opts.Choice;
        // A file to be stored is copied from the host in pieces (any size, little memory); one
        // beyond 4 GB is stored whatever the method, as the encoders take a file whole into
        // memory, unless the method was forced on it.
        bool streamed = false;
        // Stays 0 when the host file's stamp cannot be had; the entry is then not streamed, and
        // ReadHostFile either reads the file or supplies the error message.
        std::uint64_t hostSize = 0;
        if (!file.HasData) {
            HostFileStamp st;
            if (HostPathStamp(file.HostPath, st)) {
                if (modTime < 0) modTime = FloorSeconds(st.ModifiedNs);
                hostSize = st.Size;
                const bool large = hostSize > Max32;
                // Only a forced method stops here. The automatic choice, -1, and methods with
                // StoreIfLarger go on, and the large file is stored by streaming.
                if (large && choice.Method > ZipMethodStored && !choice.StoreIfLarger)
                    return fail(file.Name +
                                ": larger than 4 GB, which zkzip stores only (its encoders take a file "
                                "whole into memory)");
                streamed = choice.Method == ZipMethodStored || large;
            }
            if (!streamed && !ReadHostFile(file.HostPath, content, error)) return fail(error);
        }
        const std::vector<std::uint8_t>& data = file.HasData ? file.Data : content;
        if (!streamed && data.size() > Max32) return fail(file.Name + ": larger than 4 GB");
        // Last resort for the time: the entry's own comes first, then the host file's, then this
        // default.
        if (modTime < 0) modTime = opts.DefaultTime;

        // Left at its defaults for a streamed file: method 0 and no flags, which is just what a
        // stored entry's headers need.
        ZipCompressed packed;
        std::uint32_t crc = 0;
        // For a streamed file both sizes are the one from the stamp. They go into the header
        // before the data is read, which is why CopyHostFile fails unless it copies exactly that
        // many bytes.
        std::uint64_t original = hostSize, stored = hostSize;
        if (!streamed) {
            CompressZipEntry(data.data(), data.size(), choice, packed);
            // A forced method may make the data larger, so input within the limit does not
            // guarantee output within it.
            if (packed.Data.size() > Max32) return fail(file.Name + ": compressed data too large");
            crc = ZipWriterCrc32(data.data(), data.size());
            original = data.size();
            stored = packed.Data.size();
        }
        std::uint32_t stamp = ZipDosDateTime(modTime);
        // Sizes beyond 4 GB go into a Zip64 extended information field in both headers (the
        // local one always holds both sizes), an offset past 4 GB into the central one's.
        const bool largeSizes = original > Max32 || stored > Max32;
        const bool farOffset = offset > Max32;
        const bool zip64 = largeSizes || farOffset;
        const std::uint16_t needed = zip64 ? 45 : kVersionNeeded;

        // A name beyond ASCII is stored as UTF-8 and flagged so (bit 11).
        const bool utf8 = std::any_of(file.Name.begin(), file.Name.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const std::uint16_t flags = static_cast<std::uint16_t>(packed.Flags | (utf8 ? 0x0800u : 0u));
        // When either size is too large, both fields say FFFFFFFFh, because the Zip64 field then
        // always carries both, original size first.
        const std::uint32_t size32 = largeSizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(stored);
        const std::uint32_t original32 = largeSizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(original);
        std::vector<std::uint8_t> local;
        Put32(local, 0x04034B50);
        Put16(local, needed);
        Put16(local, flags);
        Put16(local, static_cast<std::uint32_t>(packed.Method));
        Put32(local, stamp);  // time, then date
        Put32(local, crc);    // a streamed file's is put here once its data is written
        Put32(local, size32);
        Put32(local, original32);
        Put16(local, static_cast<std::uint32_t>(file.Name.size()));
        // Length of the extra field: 2 bytes of tag, 2 of length and two sizes of 8 make 20. A far
        // offset alone adds nothing here, as the local header holds no offset.
        Put16(local, largeSizes ? 20 : 0);
        local.insert(local.end(), file.Name.begin(), file.Name.end());
        if (largeSizes) {
            Put16(local, 0x0001);
            Put16(local, 16);
            Put64(local, original);
            Put64(local, stored);
        }
        if (!out.Write(local.data(), local.size())) return fail(hostArchivePath + ": write error");
        if (streamed) {
            if (!CopyHostFile(file.HostPath, hostSize, out, hostArchivePath, crc, error)) return fail(error);
            // The CRC-32 into the local header, 14 bytes after its start.
            std::uint8_t le[4] = {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                                  static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
            // The CRC-32 follows the signature (4), version (2), flags (2), method (2) and time
            // and date (4), together 14 bytes. The offset still points at this entry's start,
            // since it is advanced only at the end of the loop.
            if (!out.Overwrite(offset + 14, le, sizeof le)) return fail(hostArchivePath + ": write error");
        } else if (!out.Write(packed.Data.data(), packed.Data.size())) {
            return fail(hostArchivePath + ": write error");
        }

        // The central directory is gathered in memory, one record for each entry in the same
        // order, and written after the last entry's data.
        Put32(central, 0x02014B50);
        Put16(central, zip64 ? (3u << 8) | 45u : kVersionMadeBy);
        Put16(central, needed);
        Put16(central, flags);
        Put16(central, static_cast<std::uint32_t>(packed.Method));
        Put32(central, stamp);
        Put32(central, crc);
        Put32(central, size32);
        Put32(central, original32);
        Put16(central, static_cast<std::uint32_t>(file.Name.size()));
        // Must equal the bytes added after the name below, or a reader loses its place in the
        // directory: 20 for large sizes only, 12 for a far offset only, 28 for both.
        Put16(central, zip64 ? 4u + (largeSizes ? 16u : 0u) + (farOffset ? 8u : 0u) : 0u);  // extra field
        Put16(central, 0);                                                                  // comment
        Put16(central, 0);                                                                  // disk
        Put16(central, 0);                                                                  // internal attributes
        const std::uint32_t type = file.IsLink ? 0120000u : 0100000u;
        // The high half is the Unix file type and permissions, and bit 0 is the DOS read-only
        // attribute, set when the owner may not write. A regular file with mode 0644 gives
        // 81A40000h, one with 0444 gives 81240001h.
        Put32(central, ((type | (file.Mode & 07777u)) << 16) | ((file.Mode & 0200u) ? 0u : 1u));
        Put32(central, farOffset ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset));
        central.insert(central.end(), file.Name.begin(), file.Name.end());
        if (zip64) {
            // The values whose fields say FFFFFFFFh, in the order of those fields.
            Put16(central, 0x0001);
            Put16(central, (largeSizes ? 16u : 0u) + (farOffset ? 8u : 0u));
            if (largeSizes) {
                Put64(central, original);
                Put64(central, stored);
            }
            if (farOffset) Put64(central, offset);
        }
        // Here stored is the number of data bytes that follow the header, streamed or not, so the
        // sum is where the next local header starts, or the central directory after the last
        // entry.
        offset += local.size() + stored;
    }
    // More than 65,535 entries, or a central directory past 4 GB: the Zip64 end record and its
    // locator come first, and the end record's fields that cannot hold the values say so.
    const bool zip64End = files.size() > 0xFFFF || offset > 0xFFFFFFFFull || central.size() > 0xFFFFFFFFull;
    std::vector<std::uint8_t> end;
    auto put64 = [&](std::uint64_t v) {
        Put32(end, static_cast<std::uint32_t>(v));
        Put32(end, static_cast<std::uint32_t>(v >> 32));
    };
    if (zip64End) {
        // The Zip64 end record comes right after the central directory. Its position is kept for
        // the locator, through which a reader finds it.
        const std::uint64_t at = offset + central.size();
        Put32(end, 0x06064B50);
        // The size of the rest of this record, without the signature and this field: 2 + 2 + 4 + 4
        // and four values of 8 bytes make 44.
        put64(44);
        Put16(end, (3u << 8) | 45u);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        put64(files.size());
        put64(files.size());
        put64(central.size());
        put64(offset);
        // The locator: the disk holding the Zip64 end record, that record's position, and the
        // number of disks, 1. It has to stand directly before the ordinary end record, where
        // readers look for it.
        Put32(end, 0x07064B50);
        Put32(end, 0);
        put64(at);
        Put32(end, 1);
    }
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    // A count that does not fit is given as FFFFh, which sends a reader to the Zip64 end record
    // for the real one. With 70,000 files that record holds 70000 and both count fields here hold
    // 65535.
    const std::uint32_t count = files.size() > 0xFFFF ? 0xFFFFu : static_cast<std::uint32_t>(files.size());
    Put16(end, count);
    Put16(end, count);
    Put32(end, central.size() > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(central.size()));
    Put32(end, offset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset));
    Put16(end, 0);
    if (!out.Write(central.data(), central.size()) || !out.Write(end.data(), end.size()))
        return fail(hostArchivePath + ": write error");
    // Only a successful Finish makes the new archive count. The error text of the host is used
    // when putting the file in its place failed; a failure at another step is reported as a write
    // error.
    if (!out.Finish()) {
        error = hostArchivePath + ": " +
                (out.FailedAt() == HostFileReplacement::Step::Placing ? out.ErrorText() : std::string("write error"));
        return 1;
    }
    return 0;
}
