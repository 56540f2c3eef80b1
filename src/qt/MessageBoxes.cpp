#include "MessageBoxes.h"

#include <QMessageBox>

namespace vardex {

MessageAnswer QtMessageBoxes::Show(const Message& message) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(message.title));
    box.setText(QString::fromStdString(message.text));
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(message.icon == MessageIcon::Stop          ? QMessageBox::Critical
                : message.icon == MessageIcon::Information ? QMessageBox::Information
                                                           : QMessageBox::NoIcon);
    switch (message.buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            // Esc or the close box on a box with Cancel or No means that answer.
            return message.buttons == MessageButtons::YesNo ? MessageAnswer::No
                   : message.buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                                            : MessageAnswer::Cancel;
    }
}

}  // namespace vardex
