// The two windows of the startup password: the one that asks for it before the main window
// opens, and the one that sets, changes or clears it.
#pragma once

#include <QDialog>

namespace vardex {

class Console;
class MainWindow;
class MessageBoxes;

// Asks for the startup password; accepted only when the console takes it. The cancel button and
// Esc end the program at once through endProgram; the close box just closes the window.
class AuthenticationWindow : public QDialog {
    Q_OBJECT
public:
    AuthenticationWindow(Console& console, MessageBoxes& messages, std::function<void()> endProgram,
                         QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Check();

    Console& console_;
    MessageBoxes& messages_;
    std::function<void()> endProgram_;
};

// Hands both boxes to the console, which sets the password and closes the window, or says why
// not.
class StartupPasswordWindow : public QDialog {
    Q_OBJECT
public:
    StartupPasswordWindow(Console& console, MainWindow& window, MessageBoxes& messages,
                          QWidget* parent = nullptr);
};

}  // namespace vardex
