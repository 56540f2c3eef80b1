#include "InputGuard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

#include "MessageBoxes.h"

namespace vardex {

InputGuard::InputGuard(QLineEdit* edit, MessageBoxes& messages, TypedTextRule rule)
    : QObject(edit), messages_(messages), rule_(rule), accepted_(edit->text()) {
    // A box would cut what is set or typed beyond 32767 characters, and the cut text would be
    // saved; the program keeps every text whole.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // textEdited fires for typing and pasting, not for texts the program sets itself.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        const std::optional<Message> refusal = Refusal(text);
        if (!refusal) {
            accepted_ = text;
            return;
        }
        edit->setText(accepted_);
        messages_.Show(*refusal);
    });
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
        // A refused edit still reports its text here after the box went back; it is stale.
        if (text != edit->text()) {
            return;
        }
        if (!edit->isModified() || !Refusal(text)) {
            accepted_ = text;
        }
    });
}

InputGuard::InputGuard(QPlainTextEdit* edit, MessageBoxes& messages)
    : QObject(edit),
      messages_(messages),
      rule_(TypedTextRule::Gbk),
      accepted_(edit->toPlainText()) {
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        if (restoring_) {
            return;
        }
        const QString text = edit->toPlainText();
        const std::optional<Message> refusal = Refusal(text);
        if (!refusal) {
            accepted_ = text;
            return;
        }
        restoring_ = true;
        edit->setPlainText(accepted_);
        edit->moveCursor(QTextCursor::End);
        restoring_ = false;
        messages_.Show(*refusal);
    });
}

std::optional<Message> InputGuard::Refusal(const QString& text) const {
    return RefuseTypedText(rule_, text.toStdString());
}

}  // namespace vardex
