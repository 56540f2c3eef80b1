/*
 * Describes the program's windows as fixed tables of controls and places those controls when a
 * window is resized. Each layout function builds its table once, in a function-local static, and
 * returns a reference that stays valid for the rest of the program. Find looks controls up by
 * name. Arrange turns the stored rectangles into one rectangle per control, in table order, for a
 * given client size. The shortcut and menu tables refer to main-window controls by the same names,
 * so a renamed control must be renamed there too.
 */
#include "WindowLayout.h"

#include <cstring>

namespace vardex {

// Searches the list in order with strcmp and returns the first control with that name. It returns
// nullptr when no control matches, so callers must check the result.
const ControlLayout* WindowLayout::Find(const char* name) const {
    for (const ControlLayout& control : controls) {
        if (std::strcmp(control.name, name) == 0) {
            return &control;
        }
    }
    return nullptr;
}

std::vector<Rect> WindowLayout::Arrange(int clientWidth, int clientHeight) const {
    // Growth is how far the client area exceeds the layout's own size, and it is never negative.
    // At 816 by 678 against 716 by 578, both values are 100; a smaller window leaves every control
    // at its stored place.
    const int grownWidth = clientWidth > ClientWidth() ? clientWidth - ClientWidth() : 0;
    const int grownHeight = clientHeight > ClientHeight() ? clientHeight - ClientHeight() : 0;
    std::vector<Rect> places;
    places.reserve(controls.size());
    for (const ControlLayout& c : controls) {
        Rect place{c.x, c.y, c.width, c.height};
        // Only Grow and BottomLeft change a rectangle, and neither changes x. Grow adds the growth
        // to width and height, and BottomLeft moves the control down by it. The returned
        // rectangles carry no parent offset.
        switch (c.anchor) {
            case Anchor::TopLeft:
                break;
            case Anchor::Grow:
                place.width += grownWidth;
                place.height += grownHeight;
                break;
            case Anchor::BottomLeft:
                place.y += grownHeight;
                break;
        }
        places.push_back(place);
    }
    return places;
}

const WindowLayout& MainWindowLayout() {
    using K = ControlKind;
    // The upper group box and its list both grow by the same amount, so the list keeps its 8-pixel
    // right margin inside the 696-wide box. The lower box starts at 363, just under the upper
    // box's bottom at 360, and moves down by the same growth, so the gap stays. Controls that list
    // no anchor take ControlLayout's default.
    static const WindowLayout layout{
        "Vardex",
        716,
        578,
        {
            {K::GroupBox, "分组框2", "服务器控制", "", 8, 5, 696, 355, Anchor::Grow},
            {K::ServerList, "超级列表框1", "", "分组框2", 8, 15, 680, 329, Anchor::Grow},
            {K::GroupBox, "分组框4", "", "", 8, 363, 696, 184, Anchor::BottomLeft},
            {K::Button, "按钮_连接服务器", "连接", "分组框4", 584, 16, 100, 30},
            {K::Button, "按钮_添加服务器", "添加", "分组框4", 584, 48, 100, 30},
            {K::Button, "按钮_删除服务器", "删除", "分组框4", 584, 80, 100, 30},
            {K::Button, "按钮_设置服务器", "修改", "分组框4", 584, 112, 100, 30},
            {K::Button, "按钮_启动密码", "启动密码", "分组框4", 584, 145, 100, 30},
            {K::Edit, "编辑框2", "", "分组框4", 20, 14, 168, 24},
            {K::Button, "按钮5", "搜索", "分组框4", 200, 15, 56, 24},
            {K::Button, "按钮6", "返回", "分组框4", 264, 15, 56, 24},
            {K::Button, "按钮7", "上调↑", "分组框4", 349, 13, 54, 28},
            {K::Button, "按钮8", "下调↓", "分组框4", 419, 13, 54, 28},
            {K::Label, "透明标签2", "显示分组", "分组框4", 11, 133, 56, 16},
            {K::DropDownList, "组合框1", "", "分组框4", 75, 131, 104, 20},
            {K::Edit, "编辑框1", "", "分组框4", 195, 130, 88, 20},
            {K::Button, "按钮2", "加入分组", "分组框4", 307, 131, 72, 24},
            {K::Button, "按钮3", "修改分组", "分组框4", 395, 131, 72, 24},
            {K::Button, "按钮4", "删除分组", "分组框4", 483, 131, 72, 24},
            {K::Link, "超级链接框1", "Vardex 使用说明（README）", "分组框4", 16, 156, 544, 24},
            {K::GroupBox, "分组框3", "分辨率", "分组框4", 479, 12, 92, 112},
            {K::RadioButton, "单选框_分辨1", "800*600", "分组框3", 9, 15, 72, 16},
            {K::RadioButton, "单选框_分辨2", "1024*768", "分组框3", 9, 34, 72, 16},
            {K::RadioButton, "单选框_分辨3", "全屏幕", "分组框3", 9, 53, 72, 16},
            {K::RadioButton, "单选框_分辨4", "自定义", "分组框3", 9, 73, 72, 16},
            {K::Edit, "编辑框3", "", "分组框3", 7, 90, 32, 16},
            {K::Label, "透明标签1", "*", "分组框3", 41, 88, 8, 16},
            {K::Edit, "编辑框4", "", "分组框3", 50, 90, 32, 16},
            {K::GroupBox, "分组框1", "连接方式", "分组框4", 359, 45, 115, 79},
            {K::CheckBox, "磁盘", "连接本地磁盘", "分组框1", 8, 18, 95, 24},
            {K::CheckBox, "选择框_admin", "强制登陆模式", "分组框1", 8, 50, 95, 16},
            {K::GroupBox, "分组框5", "临时远程登陆", "分组框4", 8, 44, 344, 80},
            {K::Label, "标签1", "IP", "分组框5", 8, 18, 24, 16},
            {K::Edit, "临时IP", "", "分组框5", 32, 16, 136, 24},
            {K::Label, "标签3", "账号", "分组框5", 176, 16, 24, 24},
            {K::Edit, "临时账号", "administrator", "分组框5", 208, 16, 80, 24},
            {K::Label, "标签2", "密码", "分组框5", 4, 48, 28, 24},
            {K::PasswordEdit, "临时密码", "", "分组框5", 32, 47, 136, 24},
            {K::Label, "标签4", "端口", "分组框5", 176, 48, 24, 24},
            {K::Edit, "临时端口", "3389", "分组框5", 208, 47, 80, 24},
            {K::Button, "临时登陆", "登陆", "分组框5", 294, 16, 40, 56},
        }};
    return layout;
}

const WindowLayout& ServerEditorLayout() {
    using K = ControlKind;
    // 分组框1 is the only control naming no parent; every other control names it. The cancel button's
    // text holds a line break between its two parts.
    static const WindowLayout layout{
        "添加服务器列表",
        262,
        331,
        {
            {K::GroupBox, "分组框1", "服务器信息", "", 8, 4, 240, 296},
            {K::Label, "标签1", "IP/域名：", "分组框1", 8, 25, 72, 16},
            {K::Edit, "编辑框_域名", "127.0.0.1", "分组框1", 80, 22, 150, 22},
            {K::Label, "标签2", "端口：", "分组框1", 8, 53, 72, 16},
            {K::Edit, "编辑框_端口", "3389", "分组框1", 80, 50, 64, 22},
            {K::Label, "标签3", "登陆账号：", "分组框1", 8, 81, 72, 16},
            {K::Edit, "编辑框_账号", "Administrator", "分组框1", 80, 78, 150, 22},
            {K::Label, "标签4", "登陆密码：", "分组框1", 8, 109, 72, 16},
            {K::PasswordEdit, "编辑框_密码", "", "分组框1", 80, 106, 150, 22},
            {K::Label, "标签5", "备注：", "分组框1", 8, 137, 72, 16},
            {K::MultiLineEdit, "编辑框_备注", "", "分组框1", 80, 134, 150, 54},
            {K::DropDownList, "组合框1", "", "分组框1", 80, 194, 150, 22},
            {K::Button, "按钮1", "添 加 列 表(ADDLIST)", "分组框1", 8, 240, 150, 44},
            {K::Button, "按钮2", "取 消\n(Close)", "分组框1", 164, 240, 66, 44},
        }};
    return layout;
}

const WindowLayout& AuthenticationWindowLayout() {
    using K = ControlKind;
    // None of these five controls names a parent.
    static const WindowLayout layout{
        "身份验证 (Authentication)",
        250,
        123,
        {
            {K::Picture, "图片框1", "", "", 12, 20, 38, 38},
            {K::Label, "标签1", "请输入密码(Input Password):", "", 57, 7, 175, 16},
            {K::PasswordEdit, "编辑框1", "", "", 64, 26, 152, 24},
            {K::Button, "按钮1", "确定(OK)", "", 64, 59, 72, 24},
            {K::Button, "按钮2", "取消(NO)", "", 144, 59, 72, 24},
        }};
    return layout;
}

const WindowLayout& StartupPasswordWindowLayout() {
    using K = ControlKind;
    // The two password boxes share x 120, one above the other, and the two buttons sit below them
    // at y 65.
    static const WindowLayout layout{"启动密码设置(Set LoginPass)",
                                     290,
                                     130,
                                     {
                                         {K::Picture, "图片框1", "", "", 16, 15, 40, 32},
                                         {K::Label, "标签1", "新的密码:", "", 64, 9, 56, 16},
                                         {K::PasswordEdit, "编辑框1", "", "", 120, 8, 152, 24},
                                         {K::Label, "标签2", "重复密码:", "", 64, 36, 56, 16},
                                         {K::PasswordEdit, "编辑框2", "", "", 120, 33, 152, 24},
                                         {K::Button, "按钮1", "确定(OK)", "", 120, 65, 70, 26},
                                         {K::Button, "按钮2", "取消(NO)", "", 205, 65, 70, 26},
                                     }};
    return layout;
}

const std::vector<ListColumn>& ServerListColumns() {
    // The five columns follow the order of RowView's text fields: address, port, account, status,
    // remark. Their widths add up to 670, within the list's stored width of 680.
    static const std::vector<ListColumn> columns = {
        {"主机IP地址", 180, ColumnAlignment::Left}, {"端口", 50, ColumnAlignment::Left},
        {"登陆账号", 150, ColumnAlignment::Centre}, {"网络状态", 80, ColumnAlignment::Centre},
        {"备注", 210, ColumnAlignment::Left},
    };
    return columns;
}

const std::vector<Shortcut>& MainWindowShortcuts() {
    // Each entry names either a button to press (fourth field) or a control to focus (fifth), with
    // the other null. Ctrl+F focuses the edit box 编辑框2 beside the 搜索 button instead of pressing
    // anything. F2 and Ctrl+E lead to the same button.
    static const std::vector<Shortcut> shortcuts = {
        {Key::Enter, false, KeyPlace::ServerList, "按钮_连接服务器", nullptr},
        {Key::Delete, false, KeyPlace::ServerList, "按钮_删除服务器", nullptr},
        {Key::Enter, false, KeyPlace::SearchBox, "按钮5", nullptr},
        {Key::Escape, false, KeyPlace::SearchBox, "按钮6", nullptr},
        {Key::LetterF, true, KeyPlace::Anywhere, nullptr, "编辑框2"},
        {Key::F2, false, KeyPlace::Anywhere, "按钮_设置服务器", nullptr},
        {Key::LetterE, true, KeyPlace::Anywhere, "按钮_设置服务器", nullptr},
        {Key::LetterN, true, KeyPlace::Anywhere, "按钮_添加服务器", nullptr},
    };
    return shortcuts;
}

const Shortcut* ShortcutFor(Key key, bool control, KeyPlace where) {
    // The first entry in table order wins, and an Anywhere entry matches every place. Enter in the
    // search box skips the two ServerList entries and returns the 按钮5 entry, while Ctrl+Enter
    // matches no entry and gives nullptr.
    for (const Shortcut& shortcut : MainWindowShortcuts()) {
        if (shortcut.key == key && shortcut.control == control &&
            (shortcut.where == where || shortcut.where == KeyPlace::Anywhere)) {
            return &shortcut;
        }
    }
    return nullptr;
}

const std::vector<MenuItem>& ServerListMenu() {
    // Each item names a button of the main layout; 复制地址 is the only item that names none.
    static const std::vector<MenuItem> items = {
        {"连接", "按钮_连接服务器"}, {"修改", "按钮_设置服务器"}, {"删除", "按钮_删除服务器"},
        {"上调", "按钮7"},           {"下调", "按钮8"},           {"复制地址", nullptr},
    };
    return items;
}

}  // namespace vardex
