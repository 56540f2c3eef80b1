// The windows' layouts give each window's outer size; Qt sizes a window by its client area.
#pragma once

#include <QSize>

namespace vardex {

// The layouts were drawn for the classic Windows frame of a window that cannot be resized: a
// border of 3 pixels on every side and a caption of 19 pixels above the client area.
inline QSize ClientSizeForOuterSize(int outerWidth, int outerHeight) {
    constexpr int kBorder = 3;
    constexpr int kCaption = 19;
    return QSize(outerWidth - 2 * kBorder, outerHeight - 2 * kBorder - kCaption);
}

}  // namespace vardex
