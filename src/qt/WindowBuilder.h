// Builds a window's controls from its layout table: each a Qt widget of its kind, named, with
// its caption and place, inside its group box.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include "console/WindowLayout.h"

namespace vardex {

class MessageBoxes;

// Sets the window's title, font and client size, and makes every control of layout. Text boxes
// refuse what GBK cannot hold as it is typed. A window that is not resizable has a fixed size;
// one that is cannot be made smaller than its layout (see PlaceControls).
void BuildWindow(QWidget& window, const WindowLayout& layout, MessageBoxes& messages,
                 bool resizable = false);

// Puts every control of layout where the layout has it in the window's present size.
void PlaceControls(QWidget& window, const WindowLayout& layout);

// The control named so; the layout guarantees it is there and of its kind.
template <typename T>
T* Control(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromUtf8(name));
    Q_ASSERT(control);
    return control;
}

// The font of the program's windows: 12 pixels, a Chinese face.
QFont WindowFont(const QFont& base);

// The program's icon, in every size made from its SVG.
QIcon ProgramIcon();

}  // namespace vardex
