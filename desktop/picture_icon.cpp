// Picture files to icon records: reading (libpng; gdk-pixbuf for XPM and SVG where built with
// it), fitting into 32x32 by area averaging, the 16 colours with or without error diffusion, the
// mono picture, and the image format of the icon files.
#include "desktop/picture_icon.h"

#include <png.h>
#if defined(ZK_HAVE_GDK_PIXBUF)
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ovl {

namespace {

constexpr int Size = 32;
constexpr int MaxSide = 4096;
// Colour error (per channel, 0..255) that error diffusion leaves where it is.
constexpr double DeadZone = 16.0;

// The EGA/VGA default palette.
constexpr std::uint8_t Palette[16][3] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// A distance between two colours that follows the eye better than plain RGB: the red and blue
// weights shift with the mean red level.
double Distance(const double a[3], const std::uint8_t b[3]) {
    double rmean = (a[0] + b[0]) / 2.0;
    double dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return std::sqrt((2.0 + rmean / 256.0) * dr * dr + 4.0 * dg * dg + (2.0 + (255.0 - rmean) / 256.0) * db * db);
}

int Nearest(const double c[3], double* distance = nullptr) {
    int best = 0;
    double bestD = 1e30;
    for (int i = 0; i < 16; ++i) {
        double d = Distance(c, Palette[i]);
        if (d < bestD) bestD = d, best = i;
    }
    if (distance) *distance = bestD;
    return best;
}

int ReadPng(const std::string& path, Picture& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 2;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, f)) {
        std::fclose(f);
        return 106;
    }
    if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide) {
        png_image_free(&image);
        std::fclose(f);
        return 106;
    }
    image.format = PNG_FORMAT_RGBA;
    out.Width = static_cast<int>(image.width);
    out.Height = static_cast<int>(image.height);
    out.Rgba.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    std::fclose(f);
    if (!ok) {
        out = Picture{};
        return 106;
    }
    return 0;
}

bool HasExtension(const std::string& path, const char* ext) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

#if defined(ZK_HAVE_GDK_PIXBUF)
int ReadWithPixbuf(const std::string& path, Picture& out) {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        return 2;
    }
    GError* error = nullptr;
    // A scalable picture is drawn at the icon's size; any other is read as it is.
    GdkPixbuf* pixbuf = HasExtension(path, "svg") ? gdk_pixbuf_new_from_file_at_scale(path.c_str(), 64, 64, TRUE, &error)
                                                  : gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!pixbuf) return 106;
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        channels < (alpha ? 4 : 3)) {
        g_object_unref(pixbuf);
        return 106;
    }
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    out.Width = w, out.Height = h;
    out.Rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const guchar* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
            std::uint8_t* q = &out.Rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = alpha ? p[3] : 255;
        }
    g_object_unref(pixbuf);
    return 0;
}
#endif

// Writes one 516-byte image: header 31, 31, then per row `planes` plane rows of 4 bytes.
template <class PixelFn>
void WriteImage(std::uint8_t* out, int planes, PixelFn colour) {
    std::memset(out, 0, IconImageSize);
    out[0] = Size - 1;
    out[2] = Size - 1;
    for (int y = 0; y < Size; ++y) {
        std::uint8_t* row = out + 4 + y * planes * 4;
        for (int x = 0; x < Size; ++x) {
            unsigned c = colour(x, y);
            for (int k = 0; k < planes; ++k)
                if ((c >> k) & 1) row[k * 4 + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
}

}  // namespace

std::vector<std::string> ReadablePictureFormats() {
#if defined(ZK_HAVE_GDK_PIXBUF)
    return {"png", "svg", "xpm"};
#else
    return {"png"};
#endif
}

int ReadPicture(const std::string& hostPath, Picture& out) {
    out = Picture{};
    if (HasExtension(hostPath, "png")) return ReadPng(hostPath, out);
#if defined(ZK_HAVE_GDK_PIXBUF)
    if (HasExtension(hostPath, "svg") || HasExtension(hostPath, "xpm")) return ReadWithPixbuf(hostPath, out);
#endif
    // No known extension: a PNG by its content, or nothing.
    return ReadPng(hostPath, out);
}

Picture ScaleToIcon(const Picture& in) {
    Picture out;
    out.Width = out.Height = Size;
    out.Rgba.assign(Size * Size * 4, 0);
    if (in.Width <= 0 || in.Height <= 0) return out;
    // The picture's longer side fills the 32 pixels; the other is centred.
    const double scale = static_cast<double>(Size) / std::max(in.Width, in.Height);
    const double w = in.Width * scale, h = in.Height * scale;
    const double left = (Size - w) / 2.0, top = (Size - h) / 2.0;
    for (int ty = 0; ty < Size; ++ty)
        for (int tx = 0; tx < Size; ++tx) {
            // The source area under this target pixel, in source pixels.
            double x0 = (tx - left) / scale, x1 = (tx + 1 - left) / scale;
            double y0 = (ty - top) / scale, y1 = (ty + 1 - top) / scale;
            x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
            x1 = std::min(x1, static_cast<double>(in.Width)), y1 = std::min(y1, static_cast<double>(in.Height));
            if (x1 <= x0 || y1 <= y0) continue;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = static_cast<int>(y0); sy < y1 && sy < in.Height; ++sy) {
                double fy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
                for (int sx = static_cast<int>(x0); sx < x1 && sx < in.Width; ++sx) {
                    double fx = std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx));
                    double wgt = fx * fy;
                    const std::uint8_t* p = &in.Rgba[(static_cast<std::size_t>(sy) * in.Width + sx) * 4];
                    double a = p[3] / 255.0;
                    // Colours are averaged weighted by their alpha, so that a transparent
                    // pixel's colour never bleeds into its neighbours.
                    sum[0] += p[0] * a * wgt, sum[1] += p[1] * a * wgt, sum[2] += p[2] * a * wgt;
                    sum[3] += a * wgt;
                    area += wgt;
                }
            }
            std::uint8_t* q = &out.Rgba[(static_cast<std::size_t>(ty) * Size + tx) * 4];
            // The share of the target pixel that the picture covers; the rest counts as transparent.
            double coverage = area * scale * scale;
            double alpha = area > 0 ? sum[3] / area : 0;
            if (sum[3] > 0)
                for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[k] / sum[3], 0.0, 255.0)));
            q[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha * std::min(coverage, 1.0) * 255.0, 0.0, 255.0)));
        }
    return out;
}

unsigned IconImagePixel(const std::uint8_t* image, int planes, int x, int y) {
    const std::uint8_t* row = image + 4 + y * planes * 4;
    unsigned c = 0;
    for (int k = 0; k < planes; ++k) c |= static_cast<unsigned>((row[k * 4 + (x >> 3)] >> (7 - (x & 7))) & 1) << k;
    return c;
}

PictureIcon IconOfPicture(const Picture& picture) {
    const Picture icon = ScaleToIcon(picture);
    bool opaque[Size][Size];
    double rgb[Size][Size][3];
    int opaqueCount = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const std::uint8_t* p = &icon.Rgba[(y * Size + x) * 4];
            opaque[y][x] = p[3] >= 128;
            opaqueCount += opaque[y][x];
            for (int k = 0; k < 3; ++k) rgb[y][x][k] = p[k];
        }

    // Colour: plain nearest colours when they come close on average; otherwise the shading is
    // finer than the 16 colours and error diffusion (serpentine, at 3/4 strength so that flat
    // areas stay calm) keeps its tones.
    double total = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            if (opaque[y][x]) {
                double d = 0;
                Nearest(rgb[y][x], &d);
                total += d;
            }
    const bool dither = opaqueCount > 0 && total / opaqueCount > 60.0;
    std::uint8_t colour[Size][Size] = {};
    {
        double work[Size][Size][3];
        std::memcpy(work, rgb, sizeof work);
        for (int y = 0; y < Size; ++y) {
            const bool rightward = (y % 2) == 0;
            for (int i = 0; i < Size; ++i) {
                const int x = rightward ? i : Size - 1 - i;
                if (!opaque[y][x]) continue;
                double c[3];
                for (int k = 0; k < 3; ++k) c[k] = std::clamp(work[y][x][k], 0.0, 255.0);
                const int n = Nearest(c);
                colour[y][x] = static_cast<std::uint8_t>(n);
                if (!dither) continue;
                const int dir = rightward ? 1 : -1;
                // Only the part of the error beyond a small dead zone travels on: a colour close to
                // one of the 16 stays a flat area of it instead of a stipple.
                double error[3];
                for (int k = 0; k < 3; ++k) {
                    double e = c[k] - Palette[n][k];
                    error[k] = e > DeadZone ? e - DeadZone : e < -DeadZone ? e + DeadZone : 0.0;
                }
                auto spread = [&](int dx, int dy, double share) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= Size || ny >= Size || !opaque[ny][nx]) return;
                    for (int k = 0; k < 3; ++k) work[ny][nx][k] += error[k] * share * 0.75;
                };
                spread(dir, 0, 7.0 / 16), spread(-dir, 1, 3.0 / 16), spread(0, 1, 5.0 / 16), spread(dir, 1, 1.0 / 16);
            }
        }
    }

    // Mono: brightness dithered to black and white, the mask's edge black.
    std::uint8_t mono[Size][Size] = {};
    {
        double work[Size][Size];
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                work[y][x] = 0.299 * rgb[y][x][0] + 0.587 * rgb[y][x][1] + 0.114 * rgb[y][x][2];
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                if (!opaque[y][x]) continue;
                bool edge = x == 0 || y == 0 || x == Size - 1 || y == Size - 1 || !opaque[y][x - 1] ||
                            !opaque[y][x + 1] || !opaque[y - 1][x] || !opaque[y + 1][x];
                double v = std::clamp(work[y][x], 0.0, 255.0);
                std::uint8_t white = !edge && v >= 128 ? 1 : 0;
                mono[y][x] = white;
                double err = edge ? 0 : v - (white ? 255 : 0);
                auto spread = [&](int dx, int dy, double share) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= Size || ny >= Size || !opaque[ny][nx]) return;
                    work[ny][nx] += err * share;
                };
                spread(1, 0, 7.0 / 16), spread(-1, 1, 3.0 / 16), spread(0, 1, 5.0 / 16), spread(1, 1, 1.0 / 16);
            }
    }

    PictureIcon out;
    WriteImage(out.Colour.Picture, 4, [&](int x, int y) { return opaque[y][x] ? colour[y][x] : 15u; });
    WriteImage(out.Colour.Mask, 4, [&](int x, int y) { return opaque[y][x] ? 15u : 0u; });
    WriteImage(out.Mono.Picture, 1, [&](int x, int y) { return opaque[y][x] ? mono[y][x] : 1u; });
    WriteImage(out.Mono.Mask, 1, [&](int x, int y) { return opaque[y][x] ? 1u : 0u; });
    return out;
}

}  // namespace ovl
