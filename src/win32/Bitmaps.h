// Pictures drawn in code become GDI bitmaps here: 32-bit colour with alpha, and the mask
// that goes with it for the calls that want one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace vardex {

// width * height pixels, rows from the top, each 0xAARRGGBB with straight alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    Pixels(int w, int h) : width(w), height(h), argb(static_cast<size_t>(w * h), 0) {}
    uint32_t& At(int x, int y) { return argb[static_cast<size_t>(y * width + x)]; }
};

// A top-down 32-bit DIB section of the pixels.
HBITMAP ColourBitmap(const Pixels& pixels);
// A monochrome bitmap: 1 where a pixel is fully transparent.
HBITMAP MaskBitmap(const Pixels& pixels);
// An icon of the pixels.
HICON IconOf(const Pixels& pixels);

}  // namespace vardex
