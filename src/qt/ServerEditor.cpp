/*
 * A modal dialog filled from an EditorForm: its title, the five field texts, the group names with
 * one chosen, and the confirm button's caption. Confirm reads the boxes back and passes them to
 * the console, with the group as text rather than as an index, then hands the console's result to
 * the main window's Apply. 按钮2 rejects the dialog.
 */
#include "ServerEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "MainWindow.h"
#include "WindowBuilder.h"

namespace vardex {

ServerEditor::ServerEditor(const EditorForm& form, Console& console, MainWindow& window,
                           MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), console_(console), window_(window) {
    setObjectName(QStringLiteral("ServerEditor"));
    BuildWindow(*this, ServerEditorLayout(), messages);
    setWindowTitle(QString::fromStdString(form.title));
    // fromStdString reads the form's strings as UTF-8, and Confirm reads them back with
    // toStdString, so the console gets UTF-8 in both directions.
    const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };
    Control<QLineEdit>(*this, "编辑框_域名")->setText(text(form.address));
    Control<QLineEdit>(*this, "编辑框_端口")->setText(text(form.port));
    Control<QLineEdit>(*this, "编辑框_账号")->setText(text(form.account));
    Control<QLineEdit>(*this, "编辑框_密码")->setText(text(form.password));
    Control<QPlainTextEdit>(*this, "编辑框_备注")->setPlainText(text(form.remark));
    auto* group = Control<QComboBox>(*this, "组合框1");
    for (const std::string& name : form.groups) {
        group->addItem(text(name));
    }
    group->setCurrentIndex(form.group);
    auto* confirm = Control<QPushButton>(*this, "按钮1");
    confirm->setText(text(form.confirmCaption));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &ServerEditor::Confirm);
    connect(Control<QPushButton>(*this, "按钮2"), &QPushButton::clicked, this, &QDialog::reject);
}

void ServerEditor::Confirm() {
    const auto line = [this](const char* name) {
        return Control<QLineEdit>(*this, name)->text().toStdString();
    };
    // The braces list the six values in the order the console's type takes them; swapping two
    // lines would swap the values without any error.
    window_.Apply(console_.ConfirmEditor(
        {line("编辑框_域名"), line("编辑框_端口"), line("编辑框_账号"), line("编辑框_密码"),
         Control<QPlainTextEdit>(*this, "编辑框_备注")->toPlainText().toStdString(),
         Control<QComboBox>(*this, "组合框1")->currentText().toStdString()}));
}

}  // namespace vardex
