/*
 * Paints the icon pages and list boxes in the WorkArea and runs the screen saver. RepaintWorkArea
 * chooses by BarMode between the active list box and the icons of CurrentPage, so both must be set
 * before it is called; ShowPage and RepaintScreen go through it, and ScreenSaver ends with
 * RepaintScreen. Colour, font, justification and viewport are shared drawing state: the painters
 * set what they need and put the justification back to LeftText, CenterText when done.
 */
#include "dialogs/work_area.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "lists/list_box.h"
#include "menu/icons.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "screen/clock.h"
#include "screen/drawing.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/paths.h"

#include <algorithm>
#include <random>

const std::uint8_t ModifyPattern[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void DrawItem(const MenuItem& item, int x, int y) {
    DrawIcon(item.IconNumber, x + item.Width / 2 - 15, y, SchemeColor(ClrMenuBackground) != White);
    OutTextView(x + item.Width / 2, y + 37, ItemLabel(item));
}

void RepaintWorkArea(int x, int y, int width, int height) {
    MouseHide();
    x = std::max(x, WorkArea.x);
    y = std::max(y, WorkArea.y);
    // A rectangle that starts beyond the right edge gets a negative width here: an area from 0
    // with width 600 and x = 620 give -20.
    if (x + width > WorkArea.x + WorkArea.width) width = WorkArea.x + WorkArea.width - x;
    if (y + height > WorkArea.y + WorkArea.height) height = WorkArea.y + WorkArea.height - y;
    // The dots are the holes of the pattern, in the background colour 0, on every screen: a
    // pattern in colour 0 on a two-colour screen would leave no dot and no ground to read on.
    if (BarMode == BarModify && Settings.ModifyPattern)
        SetFillPattern(ModifyPattern, SchemeColor(ClrMenuBackground));
    else
        SetFillColor(SchemeColor(ClrMenuBackground));
    switch (BarMode) {
        case BarBanner:
        case BarViewer:
        case BarSearch:
        case BarEditor:
            // The rectangle is not passed on here; the list box is drawn by its number alone.
            if (ActiveListBox != 0) DrawListBox(ActiveListBox, true);
            break;
        case BarMain:
        case BarModify: {
            // A rectangle wholly outside the WorkArea leaves nothing to paint.
            if (width < 0 || height < 0) break;
            SetViewPort(x, y, x + width, y + height, ClipOn);
            Bar(0, 0, width, height);
            SetColor(SchemeColor(ClrIconText));
            UseSmallFont();
            SetTextJustify(CenterText, CenterText);
            const int page = (CurrentPage >= 1 && CurrentPage <= PageCount) ? CurrentPage : 1;
            for (const MenuItem* item = PageItems[page]; item; item = item->Next) {
                const int ix = item->X - x;
                // Item X counts from the screen edge but Y from the top of the WorkArea: with
                // WorkArea.y 40, y 100 and item Y 75, iy is 75 - 60 = 15.
                const int iy = item->Y - (y - WorkArea.y);
                if (item->Visible && RectsOverlap(0, 0, width, height, ix, iy, item->Width + 3, item->Height + 3))
                    DrawItem(*item, ix, iy);
            }
            SetTextJustify(LeftText, CenterText);
            UseDefaultFont();
            SetWorkViewport(false);
            break;
        }
        default: break;
    }
    MouseShow();
}

void ShowPage(int page, bool animate) {
    if (page < 1 || page > PageCount) return;
    MouseHide();
    if (animate) {
        if (Settings.SoundEnabled) {
            Sound(200);
            Delay(30);
            NoSound();
        }
        AnimateExplode(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height, false);
    }
    CurrentPage = static_cast<std::uint8_t>(page);
    DrawTitleBar();
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
    DialogShown = false;
    MouseShow();
}

void RepaintScreen() {
    // Also drops the key that ended the screen saver, so it does not act as a command.
    FlushKeyboard();
    IdleDeadline = 100.0;
    DrawScreenBars();
    RepaintWorkArea(WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height);
}

namespace {

struct Particle {
    std::int16_t X, Y, Dx, Dy;
};

constexpr int MaxParticles = 200;
// Pause between drawing the particles and moving them on, so that each step is seen.
constexpr int ParticleStepMs = 10;

struct Saver {
    std::minstd_rand Random;
    int Color = 14;
    int Bw = 0, Bh = 0, Bx = 0, By = 0;
    Particle Particles[MaxParticles];
    int Count = 0;

    int Between(int low, int high) {
        // The distribution needs low <= high; a box wider than the screen would make high
        // negative, and low is used instead.
        if (high <= low) return low;
        return std::uniform_int_distribution<int>(low, high)(Random);
    }

    // Sets half of the drawn pixels moving, picked like the squares of one colour on a chessboard:
    // offset (3, 4) has sum 7 and belongs to parity 1. They are collected before the first one
    // moves, since moving ones would change what GetPixel reads.
    void Disintegrate(int parity, int steps) {
        Count = 0;
        // Scans column by column from the left and stops at MaxParticles; matching pixels further
        // right are not set moving.
        for (int i = 0; i <= Bw && Count < MaxParticles; ++i) {
            for (int j = 0; j <= Bh && Count < MaxParticles; ++j) {
                if ((i + j) % 2 != parity) continue;
                if (GetPixel(Bx + i, By + j) != Color) continue;
                Particle& p = Particles[Count++];
                p.X = static_cast<std::int16_t>(Bx + i);
                p.Y = static_cast<std::int16_t>(By + j);
                // Dy is at least 1 before its sign is chosen, so a particle whose Dx is 0 still
                // moves.
                p.Dx = static_cast<std::int16_t>(Between(0, 4));
                p.Dy = static_cast<std::int16_t>(Between(1, 4));
                if (Between(0, 1)) p.Dx = static_cast<std::int16_t>(-p.Dx);
                if (Between(0, 1)) p.Dy = static_cast<std::int16_t>(-p.Dy);
            }
        }
        for (int s = 0; s < steps && !InputPending(); ++s) {
            for (int k = 0; k < Count; ++k) PutPixel(Particles[k].X, Particles[k].Y, Color);
            Delay(ParticleStepMs);
            for (int k = 0; k < Count; ++k) {
                Particle& p = Particles[k];
                PutPixel(p.X, p.Y, 0);
                p.X = static_cast<std::int16_t>(p.X + p.Dx);
                p.Y = static_cast<std::int16_t>(p.Y + p.Dy);
            }
        }
    }
};

}  // namespace

void ScreenSaver() {
    MouseHide();
    // What was in the mailbox before the saver started is not new input.
    MouseEventMask = 0;
    const DosTime now = GetTime();
    Saver s;
    // Hundredths of a second since midnight, plus 1 so that midnight does not give 0: 1:02:03.04
    // gives 372305.
    s.Random.seed(static_cast<unsigned>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 100 + now.Hundredths + 1));
    s.Color = ColorDisplay ? Yellow : 1;
    SetTextJustify(CenterText, CenterText);
    s.Bw = 10 * CharWidth;
    s.Bh = 2 * CharHeight;
    do {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, MaxX, MaxY);
        SetColor(s.Color);
        // Keeps the whole box on the screen: at the largest Bx its right edge is MaxX - 1.
        s.Bx = s.Between(0, MaxX - s.Bw - 1);
        s.By = s.Between(0, MaxY - s.Bh - 1);
        const DosTime t = GetTime();
        Rectangle(s.Bx, s.By, s.Bx + s.Bw, s.By + s.Bh);
        OutTextView(s.Bx + s.Bw / 2, s.By + s.Bh / 2 + 1, FormatTime(t.Hour, t.Minute, true));
        // Headless, only a macro gives input: one that still plays ends the saver with its next
        // line; without one the run ends here, with the saver on the screen.
        if (EndWaitWithoutInput()) break;
        // About 1.1 seconds, in steps of 10 ms so that input is noticed soon.
        for (int i = 0; i < 110 && !InputPending(); ++i) Delay(10);
        if (!InputPending()) s.Disintegrate(0, 45);
        if (!InputPending()) s.Disintegrate(1, 100);
    } while (!InputPending());
    SetTextJustify(LeftText, CenterText);
    RepaintScreen();
    MouseShow();
}
