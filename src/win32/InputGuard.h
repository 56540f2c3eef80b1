// Refuses, with a message, what is typed or pasted into a text box that the program could not
// keep; the box goes back to its last accepted text. Password boxes take at most 16 bytes in
// GBK and refuse more without a word, as a full box does.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "console/TextRules.h"

namespace vardex {

class MessageBoxes;

class InputGuard {
public:
    InputGuard(HWND edit, MessageBoxes& messages, TypedTextRule rule = TypedTextRule::Gbk);

    void SetRule(TypedTextRule rule) { rule_ = rule; }
    // The box of a password window.
    void LimitToPasswordBox() { passwordBox_ = true; }

    // EN_CHANGE: false when the edit was refused and the box went back.
    bool Changed();
    // Sets the box's text, which counts as accepted.
    void SetText(std::string_view utf8);
    // The box's text, UTF-8; a line break of a box of several lines as "\n".
    std::string Text() const;

private:
    HWND edit_;
    MessageBoxes& messages_;
    TypedTextRule rule_;
    bool passwordBox_ = false;
    std::wstring accepted_;
    bool restoring_ = false;
};

// The text of a window or control, as the system holds it.
std::wstring WindowText(HWND window);

}  // namespace vardex
