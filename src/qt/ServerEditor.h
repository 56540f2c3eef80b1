// The modal window in which one server is typed in (add) or changed (modify). Confirm hands its
// fields to the console; the console says whether it closes.
#pragma once

#include <QDialog>

#include "console/Effects.h"

namespace vardex {

class Console;
class MainWindow;
class MessageBoxes;

class ServerEditor : public QDialog {
    Q_OBJECT
public:
    ServerEditor(const EditorForm& form, Console& console, MainWindow& window,
                 MessageBoxes& messages, QWidget* parent = nullptr);

private:
    void Confirm();

    Console& console_;
    MainWindow& window_;
};

}  // namespace vardex
