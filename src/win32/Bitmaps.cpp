/*
 * Turns a Pixels picture into GDI objects: a top-down 32-bit DIB section holding a copy of the
 * ARGB words, a 1-bit mask with a bit set for each fully transparent pixel, and an icon made from
 * the two. IconOf deletes both bitmaps once CreateIconIndirect has copied them into the icon.
 */
#include "Bitmaps.h"

#include <cstring>

namespace vardex {

HBITMAP ColourBitmap(const Pixels& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        // A 32-bit row needs no padding, so the vector's words fill the section row for row.
        std::memcpy(bits, pixels.argb.data(), pixels.argb.size() * sizeof(uint32_t));
    }
    return bitmap;
}

HBITMAP MaskBitmap(const Pixels& pixels) {
    // Rows of a monochrome bitmap are padded to 16 bits.
    const int stride = (pixels.width + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<size_t>(stride * pixels.height), 0);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if ((pixels.argb[static_cast<size_t>(y * pixels.width + x)] >> 24) == 0) {
                // Most significant bit first: x = 10 sets 0x20 in the row's byte 1.
                bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    }
    return CreateBitmap(pixels.width, pixels.height, 1, 1, bits.data());
}

HICON IconOf(const Pixels& pixels) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = ColourBitmap(pixels);
    info.hbmMask = MaskBitmap(pixels);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

}  // namespace vardex
