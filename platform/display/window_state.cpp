/*
 * Keeps the window's placement as text: LoadWindowPlacement reads and parses the file,
 * SaveWindowPlacement formats and writes it. In between, WindowSizeFor looks up the size for a
 * graphics mode and SetWindowSize records a new one. The latest size lives in the placement's own
 * fields and the rest in OtherSizes, so code that needs all of them has to join the two.
 */
#include "platform/display/window_state.h"

#include "platform/common/host_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A variable that is set but empty counts as unset.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

bool PlausibleSize(int w, int h) { return w >= 64 && h >= 64 && w <= 32768 && h <= 32768; }

bool Plausible(const WindowPlacement& p) {
    return PlausibleSize(p.Width, p.Height) && p.X > -100000 && p.X < 100000 && p.Y > -100000 && p.Y < 100000;
}

bool SamePicture(const WindowSize& s, int pw, int ph) { return s.PictureWidth == pw && s.PictureHeight == ph; }

}  // namespace

std::string WindowStatePath() {
    if (const char* state = Env("XDG_STATE_HOME")) return std::string(state) + "/iconara/window";
    if (const char* home = Env("HOME")) return std::string(home) + "/.local/state/iconara/window";
    return "";
}

// An exact match for the picture wins over a size kept for any picture (0 by 0), wherever each
// stands in the list. When neither is found, size is left as it was.
bool WindowSizeFor(const WindowPlacement& p, int pictureWidth, int pictureHeight, WindowSize& size) {
    if (!p.Valid) return false;
    std::vector<WindowSize> all{{p.Width, p.Height, p.PictureWidth, p.PictureHeight}};
    all.insert(all.end(), p.OtherSizes.begin(), p.OtherSizes.end());
    for (const WindowSize& s : all)
        if (SamePicture(s, pictureWidth, pictureHeight)) {
            size = s;
            return true;
        }
    for (const WindowSize& s : all)
        if (SamePicture(s, 0, 0)) {
            size = s;
            return true;
        }
    return false;
}

// The former latest size moves to the front of the others, and any older entry for the new picture
// is dropped, so each mode keeps one size. With 800 by 600 latest for 320 by 200, setting a size
// for 640 by 480 puts the 800 by 600 entry first in OtherSizes. Sizes for any picture are dropped
// too. Past 16 entries the oldest fall off. Valid and the position are not touched.
void SetWindowSize(WindowPlacement& p, int pictureWidth, int pictureHeight, int width, int height) {
    std::vector<WindowSize> others;
    if (p.Width > 0 &&
        !SamePicture({p.Width, p.Height, p.PictureWidth, p.PictureHeight}, pictureWidth, pictureHeight) &&
        !SamePicture({p.Width, p.Height, p.PictureWidth, p.PictureHeight}, 0, 0))
        others.push_back({p.Width, p.Height, p.PictureWidth, p.PictureHeight});
    for (const WindowSize& s : p.OtherSizes)
        if (!SamePicture(s, pictureWidth, pictureHeight) && !SamePicture(s, 0, 0) && others.size() < 16)
            others.push_back(s);
    p.OtherSizes = others;
    p.Width = width;
    p.Height = height;
    p.PictureWidth = pictureWidth;
    p.PictureHeight = pictureHeight;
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
            // A word left over after the two numbers also makes the line damaged.
            havePosition = static_cast<bool>(words >> p.X >> p.Y) && !(words >> extra);
            damaged |= !havePosition;
        } else if (name == "size") {
            WindowSize s;
            bool ok = static_cast<bool>(words >> s.Width >> s.Height);
            // The picture's size is there in files of this version, not in earlier ones.
            if (ok && (words >> s.PictureWidth)) ok = static_cast<bool>(words >> s.PictureHeight) && !(words >> extra);
            ok = ok && PlausibleSize(s.Width, s.Height) && s.PictureWidth >= 0 && s.PictureHeight >= 0;
            damaged |= !ok;
            if (!ok) continue;
            // The first size line is the latest one, in the order FormatWindowPlacement writes
            // them; good lines beyond the 16 others are ignored without counting as damage.
            if (!haveSize) {
                p.Width = s.Width;
                p.Height = s.Height;
                p.PictureWidth = s.PictureWidth;
                p.PictureHeight = s.PictureHeight;
            } else if (p.OtherSizes.size() < 16) {
                p.OtherSizes.push_back(s);
            }
            haveSize = true;
        } else if (name == "fullscreen") {
            int on = 0;
            if (!(words >> on) || (on != 0 && on != 1)) damaged = true;
            p.Fullscreen = on == 1;
        }
    }
    // One damaged line rejects the whole text, while a missing fullscreen line does not. The reset
    // below keeps half-read values from reaching the caller.
    p.Valid = havePosition && haveSize && !damaged && Plausible(p);
    if (!p.Valid) p = WindowPlacement{};
    return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
    auto sizeLine = [](const WindowSize& s) {
        return "size " + std::to_string(s.Width) + " " + std::to_string(s.Height) + " " +
               std::to_string(s.PictureWidth) + " " + std::to_string(s.PictureHeight) + "\n";
    };
    std::string text = "position " + std::to_string(p.X) + " " + std::to_string(p.Y) + "\n" +
                       sizeLine({p.Width, p.Height, p.PictureWidth, p.PictureHeight});
    for (const WindowSize& s : p.OtherSizes) text += sizeLine(s);
    return text + "fullscreen " + (p.Fullscreen ? "1" : "0") + "\n";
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
    // A placement that is not valid is never written, so the file from an earlier run stays.
    if (path.empty() || !placement.Valid) return false;
    // Both forms of the path contain a slash, so rfind finds one and the part before it is the
    // folder.
    MakeHostFolders(path.substr(0, path.rfind('/')));
    return WriteWholeHostFile(path, FormatWindowPlacement(placement));
}
