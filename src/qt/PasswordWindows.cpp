/*
 * Builds the two password dialogs from their layouts, then gives both the padlock picture, a
 * length validator on every line edit and 按钮1 as the default button. The authentication dialog
 * passes the typed text to the console, shows each message it returns, may clear the box, and
 * accepts only when the console takes the password; its 按钮2 and Esc call endProgram. The startup
 * password dialog passes both boxes to the console and hands the result to the main window's
 * Apply.
 */
#include "PasswordWindows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <functional>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Padlock.h"
#include "WindowBuilder.h"
#include "console/Console.h"
#include "console/TextRules.h"

namespace vardex {
namespace {

// Refuses input beyond 16 bytes counted in GBK, where a Chinese character counts two.
class PasswordLimit : public QValidator {
public:
    using QValidator::QValidator;
    // Returning Invalid, never Intermediate, makes the line edit refuse the keystroke or paste
    // that would overflow, so the text never exceeds the limit.
    State validate(QString& input, int&) const override {
        return FitsPasswordBox(input.toStdString()) ? Acceptable : Invalid;
    }
};

// The padlock in its picture box, and the 16-byte limit on every password box.
void FinishPasswordWindow(QDialog& window) {
    Control<QLabel>(window, "图片框1")->setPixmap(PadlockPixmap());
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        // Each validator is parented to its edit, so it is deleted with it.
        edit->setValidator(new PasswordLimit(edit));
    }
    Control<QPushButton>(window, "按钮1")->setDefault(true);
}

}  // namespace

AuthenticationWindow::AuthenticationWindow(Console& console, MessageBoxes& messages,
                                           std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), console_(console), messages_(messages), endProgram_(std::move(endProgram)) {
    setObjectName(QStringLiteral("AuthenticationWindow"));
    BuildWindow(*this, AuthenticationWindowLayout(), messages_);
    FinishPasswordWindow(*this);
    connect(Control<QPushButton>(*this, "按钮1"), &QPushButton::clicked, this,
            &AuthenticationWindow::Check);
    connect(Control<QPushButton>(*this, "按钮2"), &QPushButton::clicked, this,
            [this] { endProgram_(); });
}

void AuthenticationWindow::keyPressEvent(QKeyEvent* event) {
    // Esc acts on the cancel button; only the close box merely closes the window.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handling of Esc would only reject the dialog, so the key is taken here
        // before it reaches the base class.
        endProgram_();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AuthenticationWindow::Check() {
    auto* input = Control<QLineEdit>(*this, "编辑框1");
    const Effects effects = console_.CheckStartupPassword(input->text().toStdString());
    // Each message from the console is shown in turn, before the box is cleared or the dialog
    // accepted.
    for (const Message& message : effects.messages) {
        messages_.Show(message);
    }
    if (effects.clearPasswordInput) {
        input->clear();
    }
    if (effects.passwordAccepted) {
        accept();
    }
}

StartupPasswordWindow::StartupPasswordWindow(Console& console, MainWindow& window,
                                             MessageBoxes& messages, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("StartupPasswordWindow"));
    BuildWindow(*this, StartupPasswordWindowLayout(), messages);
    FinishPasswordWindow(*this);
    connect(Control<QPushButton>(*this, "按钮1"), &QPushButton::clicked, this,
            [this, &console, &window] {
                // This button never closes the dialog itself; here only 按钮2 rejects it, and what
                // follows depends on the effects given to Apply.
                window.Apply(console.SetStartupPassword(
                    Control<QLineEdit>(*this, "编辑框1")->text().toStdString(),
                    Control<QLineEdit>(*this, "编辑框2")->text().toStdString()));
            });
    connect(Control<QPushButton>(*this, "按钮2"), &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace vardex
