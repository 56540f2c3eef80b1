#include "StatePictures.h"

#include <QGuiApplication>
#include <QPainter>

namespace vardex {
namespace {

// Drawn for the screen's pixel ratio, so that a scaled window shows it sharp.
QPixmap DrawMonitor(const QColor& screen, qreal ratio) {
    QPixmap pixmap(qRound(12 * ratio), qRound(13 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor frame(64, 64, 72);
    p.fillRect(0, 0, 12, 9, frame);               // bezel
    p.fillRect(1, 1, 10, 7, screen);              // screen
    p.fillRect(2, 2, 3, 1, screen.lighter(160));  // a glint
    p.fillRect(5, 9, 2, 2, frame);                // neck
    p.fillRect(2, 11, 8, 2, frame);               // foot
    return pixmap;
}

}  // namespace

const QPixmap& StatePixmap(int picture) {
    const qreal ratio = qApp->devicePixelRatio();
    static const QPixmap pictures[] = {
        DrawMonitor(QColor(40, 190, 60), ratio),   // online
        DrawMonitor(QColor(220, 40, 40), ratio),   // offline
        DrawMonitor(QColor(240, 200, 30), ratio),  // not yet pinged
    };
    return pictures[picture >= 0 && picture <= 2 ? picture : kPictureNotPinged];
}

}  // namespace vardex
