// A menu directory of its own on drive C (C:\ZK is the program directory and holds the menu
// file), on a headless screen with scripted input, with an empty menu and no protection.
#pragma once

#include "menu/pages.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

class MenuDirScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::string pattern = zk_test::TempRoot() + "/zk_services_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "ZK");
        DosMapDrives("C=" + root.string());
        ASSERT_EQ(DosChDir("C:\\ZK"), DosOk);
        ClearDosFaults();
        ResetPages();
        ProgramDirectory = "C:\\ZK";
        Settings.MenuFileName = "C:\\ZK\\MENU.TXT";
        unsetenv("ZK");
    }
    void TearDown() override {
        ClearDosFaults();
        ResetPages();
        std::filesystem::remove_all(root);
        ScreenTest::TearDown();
    }
    std::filesystem::path root;
};
