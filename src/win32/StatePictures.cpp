/*
 * Draws three monitor pictures from one 12 by 13 design scaled by dpi / 96, turns each into a
 * colour bitmap and a mask, and adds them to one image list. The screens are added green, red,
 * yellow, so indices 0, 1 and 2 are the picture numbers shown for online, offline and not yet
 * pinged.
 */
#include "StatePictures.h"

#include <cmath>

#include "Bitmaps.h"

namespace vardex {
namespace {

constexpr uint32_t kFrame = 0xFF404048;

// A rectangle of the 12 by 13 drawing, scaled.
void Fill(Pixels& p, double scale, int x, int y, int w, int h, uint32_t colour) {
    // Each edge is rounded on its own, so rectangles that touch in the design still touch: at
    // scale 1.5, x 1 and width 10 give left 2 and right lround(16.5) = 17.
    const int left = static_cast<int>(std::lround(x * scale));
    const int top = static_cast<int>(std::lround(y * scale));
    const int right = static_cast<int>(std::lround((x + w) * scale));
    const int bottom = static_cast<int>(std::lround((y + h) * scale));
    // Clamped to the buffer in case a rounded edge passes its size.
    for (int row = top; row < bottom && row < p.height; ++row) {
        for (int column = left; column < right && column < p.width; ++column) {
            p.At(column, row) = colour;
        }
    }
}

// Halfway to white.
uint32_t Lighter(uint32_t colour) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF;
        // 0x28 becomes (40 + 255) / 2 = 147; the top byte stays 0xFF.
        out |= ((c + 255) / 2) << shift;
    }
    return out;
}

Pixels Monitor(uint32_t screen, double scale) {
    // At 144 DPI this is 18 by 20, as 13 × 1.5 = 19.5 rounds up.
    Pixels p(static_cast<int>(std::lround(12 * scale)), static_cast<int>(std::lround(13 * scale)));
    Fill(p, scale, 0, 0, 12, 9, kFrame);          // bezel
    Fill(p, scale, 1, 1, 10, 7, screen);          // screen
    Fill(p, scale, 2, 2, 3, 1, Lighter(screen));  // a glint
    Fill(p, scale, 5, 9, 2, 2, kFrame);           // neck
    Fill(p, scale, 2, 11, 8, 2, kFrame);          // foot
    return p;
}

}  // namespace

HIMAGELIST MakeStatePictures(int dpi) {
    const double scale = dpi / 96.0;
    const uint32_t screens[] = {
        0xFF28BE3C,  // online: green
        0xFFDC2828,  // offline: red
        0xFFF0C81E,  // not yet pinged: yellow
    };
    // Built only to size the list; all three share one scale and so one size.
    const Pixels first = Monitor(screens[0], scale);
    HIMAGELIST list = ImageList_Create(first.width, first.height, ILC_COLOR32 | ILC_MASK, 3, 0);
    for (const uint32_t screen : screens) {
        const Pixels picture = Monitor(screen, scale);
        HBITMAP colour = ColourBitmap(picture);
        HBITMAP mask = MaskBitmap(picture);
        ImageList_Add(list, colour, mask);
        // ImageList_Add keeps its own copy, so these can be freed at once.
        DeleteObject(colour);
        DeleteObject(mask);
    }
    return list;
}

}  // namespace vardex
