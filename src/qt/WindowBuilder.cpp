/*
 * Turns a window's layout table into Qt widgets. BuildWindow creates the controls in table order
 * through Make, names them and sets their first geometry. PlaceControls later finds them by name
 * and moves them to the rectangles the layout computes for the window's present size. Group boxes
 * are remembered by name while building, so that later controls can be created inside them; Qt
 * takes a child's geometry relative to the widget it is created in.
 */
#include "WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <map>
#include <string>

#include "InputGuard.h"
#include "ServerListView.h"

namespace vardex {
namespace {

// Each control becomes a new widget parented to parent. Link and Picture have no widget of their
// own and end in a plain label.
QWidget* Make(const ControlLayout& control, QWidget* parent, MessageBoxes& messages) {
    const QString caption = QString::fromUtf8(control.caption);
    switch (control.kind) {
        case ControlKind::GroupBox:
            return new QGroupBox(caption, parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            // Without this, a focused button in a dialog becomes the default and Enter presses it.
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::Edit:
        case ControlKind::PasswordEdit: {
            auto* edit = new QLineEdit(caption, parent);
            new InputGuard(edit, messages);
            if (control.kind == ControlKind::PasswordEdit) {
                edit->setEchoMode(QLineEdit::Password);
                edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
            }
            return edit;
        }
        case ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(caption, parent);
            new InputGuard(edit, messages);
            return edit;
        }
        case ControlKind::Label:
            return new QLabel(caption, parent);
        case ControlKind::RadioButton:
            return new QRadioButton(caption, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::DropDownList:
            return new QComboBox(parent);
        case ControlKind::ServerList:
            return new ServerListView(parent);
        case ControlKind::Link:
        case ControlKind::Picture:
            break;
    }
    auto* label = new QLabel(parent);
    if (control.kind == ControlKind::Picture) {
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

}  // namespace

QFont WindowFont(const QFont& base) {
    QFont font = base;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    return font;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/vardex.png").arg(size), QSize(size, size));
    }
    return icon;
}

void BuildWindow(QWidget& window, const WindowLayout& layout, MessageBoxes& messages,
                 bool resizable) {
    window.setWindowTitle(QString::fromUtf8(layout.title));
    window.setFont(WindowFont(window.font()));
    if (resizable) {
        // The layout's size is both the starting size and the smallest allowed, so the window is
        // never shrunk below what the layout was drawn for.
        window.setMinimumSize(layout.ClientWidth(), layout.ClientHeight());
        window.resize(layout.ClientWidth(), layout.ClientHeight());
    } else {
        window.setFixedSize(layout.ClientWidth(), layout.ClientHeight());
    }
    std::map<std::string, QWidget*> boxes;
    for (const ControlLayout& control : layout.controls) {
        // An empty parent name puts the control on the window. Any other name must be a group box
        // that came earlier in the table, or at throws std::out_of_range.
        QWidget* parent = *control.parent ? boxes.at(control.parent) : &window;
        QWidget* widget = Make(control, parent, messages);
        widget->setObjectName(QString::fromUtf8(control.name));
        widget->setGeometry(control.x, control.y, control.width, control.height);
        if (control.kind == ControlKind::GroupBox) {
            boxes[control.name] = widget;
        }
    }
}

void PlaceControls(QWidget& window, const WindowLayout& layout) {
    const std::vector<Rect> places = layout.Arrange(window.width(), window.height());
    for (size_t i = 0; i < places.size(); ++i) {
        if (auto* control =
                window.findChild<QWidget*>(QString::fromUtf8(layout.controls[i].name))) {
            control->setGeometry(places[i].x, places[i].y, places[i].width, places[i].height);
        }
    }
}

}  // namespace vardex
