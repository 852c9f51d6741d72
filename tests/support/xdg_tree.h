// A fake XDG tree in a scratch folder: data folders with applications/, icon themes and pixmaps,
// desktop files and PNG icons written by the test, and the environment that points at them.
#pragma once

#include "desktop/desktop_entry.h"
#include "tests/support/test_scratch.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xdg_test {

namespace fs = std::filesystem;

struct Rgba {
    std::uint8_t r, g, b, a;
};

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Writes a w x h RGBA PNG whose pixels come from pixel(x, y).
inline void WritePng(const fs::path& p, int w, int h, const std::function<Rgba(int, int)>& pixel) {
    fs::create_directories(p.parent_path());
    std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            std::uint8_t* q = &data[(static_cast<std::size_t>(y) * w + x) * 4];
            q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = c.a;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, p.c_str(), 0, data.data(), 0, nullptr);
}

inline void SolidPng(const fs::path& p, int size, Rgba c) {
    WritePng(p, size, size, [c](int, int) { return c; });
}

// The tree: <root>/home (HOME, with .local/share as XDG_DATA_HOME), <root>/usr/share and
// <root>/opt/share as the XDG_DATA_DIRS.
class Tree {
public:
    explicit Tree(const fs::path& root) : root_(root) {
        fs::create_directories(Home());
        fs::create_directories(DataHome());
        fs::create_directories(System());
        fs::create_directories(Extra());
    }
    fs::path Home() const { return root_ / "home"; }
    fs::path DataHome() const { return root_ / "home" / ".local" / "share"; }
    fs::path System() const { return root_ / "usr" / "share"; }
    fs::path Extra() const { return root_ / "opt" / "share"; }

    // A desktop file of an application: the lines given after "[Desktop Entry]" and "Type=Application".
    void App(const fs::path& dataDir, const std::string& id, const std::string& lines) const {
        WriteText(dataDir / "applications" / id, "[Desktop Entry]\nType=Application\n" + lines);
    }
    // A theme's index.theme with directories "NxN/apps" of the given sizes (Threshold type).
    void Theme(const fs::path& dataDir, const std::string& name, const std::vector<int>& sizes,
               const std::string& extraHead = "") const {
        std::string dirs, groups;
        for (int s : sizes) {
            std::string d = std::to_string(s) + "x" + std::to_string(s) + "/apps";
            dirs += (dirs.empty() ? "" : ",") + d;
            groups += "\n[" + d + "]\nSize=" + std::to_string(s) + "\nType=Threshold\n";
        }
        WriteText(dataDir / "icons" / name / "index.theme",
                  "[Icon Theme]\nName=" + name + "\n" + extraHead + "Directories=" + dirs + "\n" + groups);
    }
    fs::path ThemeIcon(const fs::path& dataDir, const std::string& theme, int size, const std::string& file) const {
        return dataDir / "icons" / theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / file;
    }

    ovl::DesktopEnvironment Environment() const {
        ovl::DesktopEnvironment env;
        env.Home = Home().string();
        env.DataHome = DataHome().string();
        env.DataDirs = {System().string(), Extra().string()};
        env.ConfigHome = (Home() / ".config").string();
        env.SearchPath = {(root_ / "bin").string()};
        return env;
    }
    // The same in the process environment, for code that reads it from there.
    void Export() const {
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_DATA_DIRS", (System().string() + ":" + Extra().string()).c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home() / ".config").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    // An executable file in <root>/bin, for TryExec.
    void Program(const std::string& name) const {
        fs::path p = root_ / "bin" / name;
        WriteText(p, "#!/bin/sh\n");
        fs::permissions(p, fs::perms::owner_all);
    }

private:
    fs::path root_;
};

// A test with a scratch folder of its own (root), and a fake XDG tree in it (tree).
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = zk_test::MakeTempDir("zk_xdg_");
        ASSERT_FALSE(root.empty());
        tree = std::make_unique<Tree>(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    std::unique_ptr<Tree> tree;
};

}  // namespace xdg_test
