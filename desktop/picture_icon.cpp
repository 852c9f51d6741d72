// Picture files to icon records: reading (libpng; gdk-pixbuf for XPM and SVG where built with
// it), fitting into 32x32 by area averaging, the 16 colours with or without error diffusion, the
// mono picture, and the image format of the icon files.
#include "desktop/picture_icon.h"

#include "platform/common/host_files.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/planar_image.h"
#include "platform/graphics/png_codec.h"

#if defined(ZK_HAVE_GDK_PIXBUF)
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ovl {

namespace {

constexpr int Size = 32;
constexpr int MaxSide = 4096;
// Colour error (per channel, 0..255) that error diffusion leaves where it is.
constexpr double DeadZone = 16.0;

// Channel k (0 red, 1 green, 2 blue) of a palette colour.
double Channel(const PaletteColor& c, int k) { return k == 0 ? c.R : k == 1 ? c.G : c.B; }

// A distance between two colours that follows the eye better than plain RGB: the red and blue
// weights shift with the mean red level.
double Distance(const double a[3], const PaletteColor& b) {
    double rmean = (a[0] + b.R) / 2.0;
    double dr = a[0] - b.R, dg = a[1] - b.G, db = a[2] - b.B;
    return std::sqrt((2.0 + rmean / 256.0) * dr * dr + 4.0 * dg * dg + (2.0 + (255.0 - rmean) / 256.0) * db * db);
}

int Nearest(const double c[3], double* distance = nullptr) {
    int best = 0;
    double bestD = 1e30;
    for (int i = 0; i < 16; ++i) {
        double d = Distance(c, EgaColors[i]);
        if (d < bestD) bestD = d, best = i;
    }
    if (distance) *distance = bestD;
    return best;
}

// A picture file is read whole before it is decoded; one longer than this is no icon.
constexpr std::size_t PictureFileLimit = 16u << 20;

bool TooLarge(long long w, long long h) { return w > MaxSide || h > MaxSide; }

// A PNG through the platform's codec, its size checked before any pixel is decoded.
int DecodePngPicture(std::string_view bytes, Picture& out) {
    RgbaImage image;
    if (DecodePng(bytes, MaxSide, image) != PngRead::Read) return 106;
    out.Width = image.Width;
    out.Height = image.Height;
    out.Rgba = std::move(image.Rgba);
    return 0;
}

std::string Extension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// The width and height an XPM picture declares: the first four numbers of its values string
// ("w h colours chars"), in the C form (the first string literal) or the XPM2 form (the line
// after "! XPM2"). False when there is none.
bool XpmSize(std::string_view bytes, long long& w, long long& h) {
    std::size_t at = 0;
    if (bytes.substr(0, 6) == "! XPM2") {
        at = bytes.find('\n');
        if (at == std::string_view::npos) return false;
        ++at;
    } else {
        // The first '"' outside a comment.
        for (;;) {
            std::size_t quote = bytes.find('"', at), comment = bytes.find("/*", at);
            if (quote == std::string_view::npos) return false;
            if (comment != std::string_view::npos && comment < quote) {
                at = bytes.find("*/", comment + 2);
                if (at == std::string_view::npos) return false;
                at += 2;
                continue;
            }
            at = quote + 1;
            break;
        }
    }
    long long values[2] = {0, 0};
    for (long long& v : values) {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
        if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return false;
        for (; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])); ++at)
            v = std::min<long long>(v * 10 + (bytes[at] - '0'), 1LL << 40);
    }
    w = values[0], h = values[1];
    return true;
}

#if defined(ZK_HAVE_GDK_PIXBUF)
struct PixbufLoad {
    bool Scalable = false;  // drawn at the icon's size
    bool Refused = false;   // larger than a picture this program reads
};

void OnSizePrepared(GdkPixbufLoader* loader, int w, int h, gpointer data) {
    auto* load = static_cast<PixbufLoad*>(data);
    if (w <= 0 || h <= 0) return;
    if (load->Scalable) {
        // Fitted into 64x64 with its shape kept.
        const double k = std::min(64.0 / w, 64.0 / h);
        gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(w * k + 0.5)),
                                   std::max(1, static_cast<int>(h * k + 0.5)));
    } else if (TooLarge(w, h)) {
        load->Refused = true;
        // No pixbuf of that size is made: the loader stops with an error.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The picture through gdk-pixbuf's loader of the named type (never one picked from the
// content), fed in pieces so that a picture refused at its header is read no further.
int DecodeWithPixbuf(std::string_view bytes, const char* type, Picture& out) {
    // (The SVG loader closed on no data at all keeps a piece of its state.)
    if (bytes.empty()) return 106;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
    if (!loader) return 106;
    PixbufLoad load;
    load.Scalable = std::strcmp(type, "svg") == 0;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &load);
    bool ok = true;
    constexpr std::size_t Piece = 64 * 1024;
    for (std::size_t at = 0; ok && !load.Refused && at < bytes.size(); at += Piece) {
        const std::size_t n = std::min(Piece, bytes.size() - at);
        ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, nullptr);
    }
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok && !load.Refused;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    int rc = 106;
    if (pixbuf) {
        const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        if (w > 0 && h > 0 && !TooLarge(w, h) && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
            channels >= (alpha ? 4 : 3)) {
            const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
            out.Width = w, out.Height = h;
            out.Rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const guchar* p =
                        pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
                    std::uint8_t* q = &out.Rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = alpha ? p[3] : 255;
                }
            rc = 0;
        }
    }
    g_object_unref(loader);
    return rc;
}
#endif

}  // namespace

std::vector<std::string> ReadablePictureFormats() {
#if defined(ZK_HAVE_GDK_PIXBUF)
    return {"png", "svg", "xpm"};
#else
    return {"png"};
#endif
}

int DecodePicture(std::string_view bytes, const std::string& extension, Picture& out) {
    out = Picture{};
    // A PNG is read as one whatever its name says; any other format only by its name, with
    // its size checked before it is decoded.
    if (LooksLikePng(bytes)) return DecodePngPicture(bytes, out);
#if defined(ZK_HAVE_GDK_PIXBUF)
    if (extension == "svg") return DecodeWithPixbuf(bytes, "svg", out);
    if (extension == "xpm") {
        long long w = 0, h = 0;
        if (!XpmSize(bytes, w, h) || w <= 0 || h <= 0 || TooLarge(w, h)) return 106;
        return DecodeWithPixbuf(bytes, "xpm", out);
    }
#endif
    return 106;
}

int ReadPicture(const std::string& hostPath, Picture& out) {
    out = Picture{};
    std::string bytes;
    switch (ReadWholeHostFile(hostPath, bytes, PictureFileLimit)) {
        case HostRead::Read: return DecodePicture(bytes, Extension(hostPath), out);
        case HostRead::Missing:
        case HostRead::Unreadable: return 2;
        case HostRead::NotAFile:
        case HostRead::TooLarge: break;
    }
    return 106;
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
                for (int k = 0; k < 3; ++k)
                    q[k] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[k] / sum[3], 0.0, 255.0)));
            q[3] =
                static_cast<std::uint8_t>(std::lround(std::clamp(alpha * std::min(coverage, 1.0) * 255.0, 0.0, 255.0)));
        }
    return out;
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
                    double e = c[k] - Channel(EgaColors[n], k);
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
    planar::EncodeIcon(out.Colour.Picture, 4, [&](int x, int y) { return opaque[y][x] ? colour[y][x] : 15u; });
    planar::EncodeIcon(out.Colour.Mask, 4, [&](int x, int y) { return opaque[y][x] ? 15u : 0u; });
    planar::EncodeIcon(out.Mono.Picture, 1, [&](int x, int y) { return opaque[y][x] ? mono[y][x] : 1u; });
    planar::EncodeIcon(out.Mono.Mask, 1, [&](int x, int y) { return opaque[y][x] ? 1u : 0u; });
    return out;
}

}  // namespace ovl
