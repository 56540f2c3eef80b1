#include "Padlock.h"

#include <algorithm>
#include <cmath>

#include "Bitmaps.h"

namespace vardex {
namespace {

struct Colour {
    double r, g, b, a;
};

// Signed distance to a rounded rectangle (centre cx,cy; half sizes hw,hh; corner radius).
double RoundedRect(double x, double y, double cx, double cy, double hw, double hh, double radius) {
    const double qx = std::abs(x - cx) - (hw - radius);
    const double qy = std::abs(y - cy) - (hh - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// The colour of one point of the 32 by 32 drawing, painted from the back to the front.
Colour Sample(double x, double y) {
    Colour c{0, 0, 0, 0};
    // The shackle: an arc over centre 16,10 of radius 7 and its two legs down to y 16, 4 wide.
    double shackle = 0;
    if (y < 10) {
        shackle = std::abs(std::hypot(x - 16, y - 10) - 7);
    } else {
        const double leg = std::min(y, 16.0);
        shackle = std::min(std::hypot(x - 9, y - leg), std::hypot(x - 23, y - leg));
    }
    if (shackle <= 2) {
        c = {120, 124, 132, 1};
    }
    // The body: gold from top to bottom, with a darker edge.
    const double body = RoundedRect(x, y, 16, 22.5, 11.5, 8, 3);
    if (body <= 0) {
        const double t = std::clamp((y - 14) / 16, 0.0, 1.0);
        c = body > -1 ? Colour{150, 100, 10, 1}
                      : Colour{250 - 45 * t, 205 - 60 * t, 70 - 50 * t, 1};
    }
    // The keyhole.
    if (std::hypot(x - 16, y - 21) <= 2.5 || (x >= 15 && x <= 17 && y >= 22 && y <= 27)) {
        c = {70, 45, 5, 1};
    }
    return c;
}

}  // namespace

HICON MakePadlockIcon(int size) {
    Pixels pixels(size, size);
    constexpr int kSamples = 4;  // per side of a pixel, for smooth edges
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) * 32.0 / size;
                    const double y = (py + (sy + 0.5) / kSamples) * 32.0 / size;
                    const Colour c = Sample(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            if (a > 0) {
                const auto channel = [a](double v) {
                    return static_cast<uint32_t>(std::lround(v / a)) & 0xFF;
                };
                const auto alpha =
                    static_cast<uint32_t>(std::lround(a * 255 / (kSamples * kSamples)));
                pixels.At(px, py) = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
        }
    }
    return IconOf(pixels);
}

}  // namespace vardex
