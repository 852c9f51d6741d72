#include "platform/display/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
    double R, G, B;
};

// Inside a rectangle with rounded corners (all in units of the icon's width).
bool InRoundedBox(double x, double y, double x0, double y0, double x1, double y1, double radius) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The colour at a point of the picture and whether anything is drawn there.
bool ColourAt(double x, double y, Rgb& c) {
    if (!InRoundedBox(x, y, 0.04, 0.06, 0.96, 0.94, 0.14)) return false;
    // The window's frame, a light edge around a deep blue work area.
    c = {0.78, 0.82, 0.92};
    if (!InRoundedBox(x, y, 0.08, 0.10, 0.92, 0.90, 0.10)) return true;
    // Title bar: cyan, as the menu's own.
    if (y < 0.27) {
        c = {0.0, 0.67, 0.67};
        if (x > 0.74 && x < 0.84 && y > 0.14 && y < 0.23) c = {1.0, 1.0, 1.0};
        return true;
    }
    c = {0.05, 0.10, 0.45 + 0.25 * (0.9 - y)};
    struct Tile {
        double X0, Y0;
        Rgb Colour;
    };
    const Tile tiles[] = {
        {0.17, 0.35, {1.0, 1.0, 0.33}},   // yellow
        {0.54, 0.35, {1.0, 0.33, 0.33}},  // light red
        {0.17, 0.61, {0.33, 1.0, 0.33}},  // light green
        {0.54, 0.61, {1.0, 1.0, 1.0}},    // white
    };
    for (const Tile& t : tiles)
        if (InRoundedBox(x, y, t.X0, t.Y0, t.X0 + 0.29, t.Y0 + 0.21, 0.045)) c = t.Colour;
    return true;
}

}  // namespace

std::vector<std::uint32_t> AppIconPixels(int size) {
    if (size <= 0) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    constexpr int Samples = 4;  // 4 × 4 samples a pixel smooth the edges
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const double x = (px + (sx + 0.5) / Samples) / size;
                    const double y = (py + (sy + 0.5) / Samples) / size;
                    Rgb c;
                    if (!ColourAt(x, y, c)) continue;
                    r += c.R;
                    g += c.G;
                    b += c.B;
                    ++covered;
                }
            }
            std::uint32_t value = 0;
            if (covered > 0) {
                auto channel = [covered](double sum) {
                    return static_cast<std::uint32_t>(std::lround(std::clamp(sum / covered, 0.0, 1.0) * 255.0));
                };
                const std::uint32_t alpha = static_cast<std::uint32_t>(covered * 255 / (Samples * Samples));
                value = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
            pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)] =
                value;
        }
    }
    return pixels;
}
