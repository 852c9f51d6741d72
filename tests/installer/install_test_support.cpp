/*
 * Gives the installer tests a scratch DOS machine: host folders mapped as drives, ZIP archives
 * built byte by byte, and a keyboard played from a script. A KeyScript fills state at file scope
 * and installs FeedOnWait as the pump hook, which saves the screen and pushes one key whenever a
 * key read waits with nothing buffered. As that state is shared, only one KeyScript can be live at
 * a time.
 */
#include "install_test_support.h"
#include "tests/support/test_scratch.h"

#include "archive/crc32.h"
#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Low byte first, as ZIP fields are stored: 0x1234 appends 34 then 12. Higher bits are dropped.
void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<std::uint16_t> Script;
std::size_t ScriptAt = 0;

std::size_t OverrunCount = 0;
std::vector<std::string> ScreensSeen;
bool Feeding = false;

void FeedOnWait(int waitMs) {
    // Feeding turns away a nested call, so one wait cannot take two keys from the script.
    if (waitMs <= 0 || Feeding || !ConsoleReadingKey()) return;
    Feeding = true;
    if (!BiosKeyPressed()) {
        // Past the end of the script Esc comes, so that a test that waits for more keys than it
        // gave ends instead of hanging (and sees the overrun).
        ScreensSeen.push_back(ScreenText());
        if (ScriptAt < Script.size())
            BiosPushKey(Script[ScriptAt++]);
        else {
            // Scan code 01 in the high byte, ASCII 1B (Esc) in the low one.
            BiosPushKey(0x011B);
            ++OverrunCount;
        }
    }
    Feeding = false;
}

}  // namespace

ScratchDrives::ScratchDrives(const std::string& letters) {
    // mkdtemp writes the chosen name over the X's, so it needs a modifiable buffer.
    std::string tmpl = zk_test::TempRoot() + "/zk-install-XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    Base = made ? made : zk_test::TempRoot();
    std::string spec;
    for (char letter : letters) {
        std::filesystem::create_directories(Base + "/" + letter);
        if (!spec.empty()) spec += ";";
        // Letters "AC" give "A=<Base>/A;C=<Base>/C".
        spec += std::string(1, letter) + "=" + Base + "/" + letter;
    }
    DosMapDrives(spec);
    if (letters.find('C') != std::string::npos) DosChDir("C:\\");
    ClearDosFaults();
}

ScratchDrives::~ScratchDrives() {
    ClearDosFaults();
    std::error_code ec;
    // The error_code form reports a failure in ec instead of throwing from the destructor.
    std::filesystem::remove_all(Base, ec);
}

std::string ScratchDrives::Host(char drive, const std::string& relative) const {
    std::string path = Base + "/" + drive;
    if (!relative.empty()) path += "/" + relative;
    return path;
}

std::string BuildStoredZip(const std::vector<StoredEntry>& entries) {
    std::string out, central;
    for (const StoredEntry& e : entries) {
        // A negative Crc means compute it; 0x1234 is written as given, so a test can make a CRC
        // mismatch.
        std::uint32_t crc = e.Crc >= 0 ? static_cast<std::uint32_t>(e.Crc) : Crc32Of(e.Data.data(), e.Data.size());
        // Taken before the local header is appended: after a first entry GOOD.TXT holding "good",
        // the second starts at 30 + 8 + 4 = 42.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Only the size fields change; Data is still written whole.
        std::uint32_t size =
            e.Size >= 0 ? static_cast<std::uint32_t>(e.Size) : static_cast<std::uint32_t>(e.Data.size());
        out += "PK\x03\x04";
        Put16(out, 10);
        Put16(out, 0);
        Put16(out, 0);  // version, flags, method
        Put16(out, 0x6000);
        Put16(out, 0x5A2F);  // 12:00, 2025-01-15
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, e.Name.size());
        Put16(out, 0);
        out += e.Name;
        out += e.Data;
        central += "PK\x01\x02";
        Put16(central, 10);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x6000);
        Put16(central, 0x5A2F);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, e.Name.size());
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.Name;
    }
    // Must be read before the central directory is appended, or it would point past it.
    std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, entries.size());
    Put16(out, entries.size());
    Put32(out, central.size());
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

bool WriteHostFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    return static_cast<bool>(f);
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool HostExists(const std::string& path) { return std::filesystem::exists(path); }

KeyScript::KeyScript(std::vector<std::uint16_t> entries) {
    Script = std::move(entries);
    ScriptAt = 0;
    OverrunCount = 0;
    ScreensSeen.clear();
    BiosFlushKeys();
    SetPumpHook(FeedOnWait);
}

KeyScript::~KeyScript() {
    // Unhooked first, so no key is fed while the script is being cleared.
    SetPumpHook(nullptr);
    Script.clear();
    ScriptAt = 0;
    BiosFlushKeys();
}

std::size_t KeyScript::Left() const { return Script.size() - ScriptAt; }
std::size_t KeyScript::Overrun() const { return OverrunCount; }
const std::vector<std::string>& KeyScript::Screens() const { return ScreensSeen; }

std::string ScreenText() {
    std::string text;
    for (int y = 1; y <= ConsoleRows; ++y) text += ConsoleRowText(y) + "\n";
    return text;
}

// Going through uint8_t stops a negative char from sign-extending into the scan code byte: '\xFC'
// gives 0x00FC.
std::uint16_t CharKey(char c) { return static_cast<std::uint8_t>(c); }
std::uint16_t ScanKey(int scan) { return static_cast<std::uint16_t>(scan << 8); }
