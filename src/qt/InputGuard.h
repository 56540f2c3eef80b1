// Refuses, with a message, what is typed or pasted into a text box that the program could not
// keep; the box goes back to its last accepted text.
#pragma once

#include <QObject>
#include <QString>

#include "console/TextRules.h"

class QLineEdit;
class QPlainTextEdit;

namespace vardex {

class MessageBoxes;

// Watches one box. A line box takes texts of any length.
class InputGuard : public QObject {
    Q_OBJECT
public:
    InputGuard(QLineEdit* edit, MessageBoxes& messages, TypedTextRule rule = TypedTextRule::Gbk);
    InputGuard(QPlainTextEdit* edit, MessageBoxes& messages);

    void SetRule(TypedTextRule rule) { rule_ = rule; }

private:
    std::optional<Message> Refusal(const QString& text) const;

    MessageBoxes& messages_;
    TypedTextRule rule_;
    QString accepted_;
    bool restoring_ = false;
};

}  // namespace vardex
