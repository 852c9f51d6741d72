// Shared set-up of the graphics tests: a headless mode per test, and pixel helpers.
#pragma once

#include "platform/graphics/graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

class GraphTest : public ::testing::Test {
protected:
    // Opens driver/mode headless; fails the test when the mode cannot be set.
    void Open(int driver, int mode) {
        setenv("ZK_VIDEO", "headless", 1);
        int d = driver, m = mode;
        InitGraph(d, m, "");
        ASSERT_EQ(GraphResult(), grOk) << "driver " << driver << " mode " << mode;
    }
    void SetUp() override { Open(VGA, VGAHi); }
    void TearDown() override { CloseGraph(); }

    static int At(int x, int y) {  // absolute pixel, ignoring the viewport
        const FrameBuffer& fb = ActiveFrameBuffer();
        return fb.Pixels[static_cast<size_t>(y) * fb.Width + x];
    }
    static std::vector<std::uint8_t> Snapshot() { return ActiveFrameBuffer().Pixels; }
    // Number of pixels of the given colour in the absolute rectangle (inclusive).
    static int Count(int x1, int y1, int x2, int y2, int color) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += At(x, y) == color;
        return n;
    }
    static int CountAll(int color) {
        const FrameBuffer& fb = ActiveFrameBuffer();
        return Count(0, 0, fb.Width - 1, fb.Height - 1, color);
    }
    // Fills the screen with a deterministic jumble of colours, to show what XOR leaves behind.
    static void Scribble() {
        FrameBuffer& fb = ActiveFrameBuffer();
        unsigned v = 12345;
        const unsigned mask = static_cast<unsigned>(GetMaxColor());
        for (auto& p : fb.Pixels) {
            v = v * 1103515245u + 12345u;
            p = static_cast<std::uint8_t>((v >> 16) & mask);
        }
    }
};
