/*
 * Keeps a window's position, size and fullscreen flag in a small text file. Loading reads the
 * whole file and hands its text to the parser, which gives either a fully checked placement or a
 * default one with Valid false. Saving formats a valid placement into a temporary file and renames
 * that over the old one. The path is worked out from the environment on each load and save, and an
 * empty path means nothing is read or written.
 */
#include "platform/display/window_state.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

bool Plausible(const WindowPlacement& p) {
    return p.Width >= 64 && p.Height >= 64 && p.Width <= 32768 && p.Height <= 32768 && p.X > -100000 &&
           p.X < 100000 && p.Y > -100000 && p.Y < 100000;
}

}  // namespace

std::string WindowStatePath() {
    if (const char* state = Env("XDG_STATE_HOME")) return std::string(state) + "/iconara/window";
    if (const char* home = Env("HOME")) return std::string(home) + "/.local/state/iconara/window";
    return "";
}

WindowPlacement ParseWindowPlacement(const std::string& text) {
    WindowPlacement p;
    bool havePosition = false, haveSize = false, damaged = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        std::string extra;
        if (name == "position") {
            havePosition = static_cast<bool>(words >> p.X >> p.Y) && !(words >> extra);
            // Damage sticks: a later good line of the same name does not undo an earlier bad one.
            damaged |= !havePosition;
        } else if (name == "size") {
            haveSize = static_cast<bool>(words >> p.Width >> p.Height) && !(words >> extra);
            damaged |= !haveSize;
        } else if (name == "fullscreen") {
            int on = 0;
            if (!(words >> on) || (on != 0 && on != 1)) damaged = true;
            p.Fullscreen = on == 1;
        }
    }
    p.Valid = havePosition && haveSize && !damaged && Plausible(p);
    // A rejected text leaves no half-read values behind; the caller gets plain defaults.
    if (!p.Valid) p = WindowPlacement{};
    return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
    return "position " + std::to_string(p.X) + " " + std::to_string(p.Y) + "\nsize " + std::to_string(p.Width) +
           " " + std::to_string(p.Height) + "\nfullscreen " + (p.Fullscreen ? "1" : "0") + "\n";
}

WindowPlacement LoadWindowPlacement() {
    const std::string path = WindowStatePath();
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseWindowPlacement(text.str());
}

bool SaveWindowPlacement(const WindowPlacement& placement) {
    const std::string path = WindowStatePath();
    if (path.empty() || !placement.Valid) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The process id gives two running programs different temporary files, and staying in the
    // target's folder lets the rename replace the file in one step.
    const std::string temp = path + "." + std::to_string(getpid()) + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << FormatWindowPlacement(placement);
        // Flushed before the test, so that a full disk shows in the stream state while the old
        // file is still in place.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
