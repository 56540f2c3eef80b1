// Builds a window's controls from its layout table: each a Qt widget of its kind, named, with
// its caption and place, inside its group box.
#pragma once

#include <QString>
#include <QWidget>

#include "console/WindowLayout.h"

namespace vardex {

class MessageBoxes;

// Sets the window's title, font and fixed client size, and makes every control of spec. Text
// boxes refuse what GBK cannot hold, the password boxes more than 16 bytes.
void BuildWindow(QWidget& window, const WindowSpec& spec, MessageBoxes& messages);

// The control named so; the layout guarantees it is there and of its kind.
template <typename T>
T* Control(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromUtf8(name));
    Q_ASSERT(control);
    return control;
}

// The font of the program's windows: 12 pixels, a Chinese face.
QFont WindowFont(const QFont& base);

}  // namespace vardex
