/*
 * Shows a Message as an application-modal QMessageBox and turns the button pressed into a
 * MessageAnswer. Certificate questions get three buttons of their own and are answered by which
 * button was clicked; the other kinds use standard buttons and are answered by exec's result, with
 * Esc or the close box mapped to No, Ok or Cancel by kind.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace vardex {

MessageAnswer QtMessageBoxes::Show(const Message& message) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(message.title));
    box.setText(QString::fromStdString(message.text));
    // Blocks every window of the program until the box is answered.
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(message.icon == MessageIcon::Stop          ? QMessageBox::Critical
                : message.icon == MessageIcon::Information ? QMessageBox::Information
                : message.icon == MessageIcon::Warning     ? QMessageBox::Warning
                                                           : QMessageBox::NoIcon);
    if (message.buttons == MessageButtons::TrustCertificate) {
        QPushButton* always = box.addButton(QStringLiteral("永久信任"), QMessageBox::AcceptRole);
        QPushButton* once = box.addButton(QStringLiteral("仅此一次"), QMessageBox::AcceptRole);
        QPushButton* refuse = box.addButton(QStringLiteral("拒绝"), QMessageBox::RejectRole);
        // Refuse is both default and escape button, so Enter, Esc and the close box all refuse;
        // any click other than the two trust buttons gives Refuse.
        box.setDefaultButton(refuse);
        box.setEscapeButton(refuse);
        box.exec();
        return box.clickedButton() == always ? MessageAnswer::TrustAlways
               : box.clickedButton() == once ? MessageAnswer::TrustOnce
                                             : MessageAnswer::Refuse;
    }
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
        case MessageButtons::TrustCertificate:
            break;  // its own buttons, above
    }
    // exec returns the standard button pressed; Cancel and closing the box fall to the default
    // case.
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
