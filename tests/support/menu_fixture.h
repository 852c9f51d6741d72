// A menu directory of its own for each test: drive C: is mapped onto a fresh host directory that
// is both the program directory and the menu directory, and the menu core's state is reset.
#pragma once

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "dialogs/macros.h"
#include "dialogs/text_entry.h"
#include "dialogs/work_area.h"
#include "menu/heap.h"
#include "menu/icons.h"
#include "menu/overlay.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "menu/startup.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "screen/drawing.h"
#include "screen/main_screen.h"
#include "screen/paths.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class MenuDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = zk_test::TempRoot() + "/zk_menu_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        DosMapDrives("C=" + root_);
        DosChDir("C:\\");
        ClearDosFaults();
        SetHeapLimit(NoHeapLimit);
        CloseIconFile();
        ResetPages();
        ResetSettings();
        ResetStartupState();
        CurrentPage = 1;
        ProgramDirectory = "C:\\";
        SettingsPath = "C:\\ZK.INF";
        AppBatchPath = "C:\\ZK_APP.BAT";
        Settings.MenuFileName = "C:\\MENU.TXT";
        IconCount = 1000;
        BiosFlushKeys();
    }
    void TearDown() override {
        ClearDosFaults();
        SetHeapLimit(NoHeapLimit);
        if (MacroOpen) StopMacro();
        CloseIconFile();
        ResetPages();
        BiosFlushKeys();
        std::error_code ec;
        if (!std::getenv("ZK_KEEP_TEST_DIRS")) std::filesystem::remove_all(root_, ec);
    }

    std::string HostPath(const std::string& name) const { return root_ + "/" + name; }
    void WriteHost(const std::string& name, const std::string& bytes) const {
        std::ofstream out(HostPath(name), std::ios::binary);
        out << bytes;
    }
    std::string ReadHost(const std::string& name) const {
        std::ifstream in(HostPath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool HostExists(const std::string& name) const { return std::filesystem::exists(HostPath(name)); }
    // Lines joined with CR LF, each one ended.
    static std::string DosLines(std::initializer_list<std::string> lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\r\n";
        return s;
    }
    // Pushes keys as the keyboard would deliver them (character codes; extended keys as 0 + scan).
    static void PushKeys(std::string_view chars) {
        for (char c : chars) BiosPushKey(static_cast<std::uint8_t>(c));
    }
    static void PushExtended(std::uint8_t scan) { BiosPushKey(static_cast<std::uint16_t>(scan << 8)); }

    std::string root_;
};
