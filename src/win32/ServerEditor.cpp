#include "ServerEditor.h"

#include <cstring>

#include "MainWindow.h"
#include "WideText.h"

namespace vardex {

ServerEditor::ServerEditor(const EditorForm& form, Console& console, MainWindow& window,
                           MessageBoxes& messages)
    : LayoutWindow(ServerEditorLayout(), "ServerEditor", messages),
      form_(form),
      console_(console),
      window_(window) {}

void ServerEditor::OnCreated() {
    SetWindowTextW(Handle(), Wide(form_.title).c_str());
    SetText("编辑框_域名", form_.address);
    SetText("编辑框_端口", form_.port);
    SetText("编辑框_账号", form_.account);
    SetText("编辑框_密码", form_.password);
    SetText("编辑框_备注", form_.remark);
    HWND group = Control("组合框1");
    for (const std::string& name : form_.groups) {
        SendMessageW(group, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    }
    SendMessageW(group, CB_SETCURSEL, static_cast<WPARAM>(form_.group), 0);
    SetText("按钮1", form_.confirmCaption);
    SetDefaultButton("按钮1");
}

void ServerEditor::OnCommand(const char* name, int code) {
    if (code != BN_CLICKED) {
        return;
    }
    if (std::strcmp(name, "按钮1") == 0) {
        Confirm();
    } else if (std::strcmp(name, "按钮2") == 0) {
        End(0);
    }
}

void ServerEditor::Confirm() {
    HWND group = Control("组合框1");
    const auto item = SendMessageW(group, CB_GETCURSEL, 0, 0);
    std::wstring groupText;
    if (item >= 0) {
        groupText.resize(static_cast<size_t>(SendMessageW(group, CB_GETLBTEXTLEN, item, 0)) + 1);
        groupText.resize(static_cast<size_t>(
            SendMessageW(group, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(groupText.data()))));
    }
    window_.Apply(
        console_.ConfirmEditor({Text("编辑框_域名"), Text("编辑框_端口"), Text("编辑框_账号"),
                                Text("编辑框_密码"), Text("编辑框_备注"), Utf8(groupText)}));
}

}  // namespace vardex
