#include "InputGuard.h"

#include "MessageBoxes.h"
#include "WideText.h"

namespace vardex {
namespace {

bool IsMultiLine(HWND edit) {
    return (GetWindowLongPtrW(edit, GWL_STYLE) & ES_MULTILINE) != 0;
}

// A box of several lines breaks its lines with CR LF; the console's texts with LF.
std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

}  // namespace

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

InputGuard::InputGuard(HWND edit, MessageBoxes& messages, TypedTextRule rule)
    : edit_(edit), messages_(messages), rule_(rule), accepted_(WindowText(edit)) {
    // A box cuts what is typed beyond its limit; the program keeps every text whole. (Texts
    // set by the program are never cut.)
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
}

bool InputGuard::Changed() {
    if (restoring_) {
        return false;
    }
    const std::wstring text = WindowText(edit_);
    const std::string utf8 = Utf8(Replace(text, L"\r\n", L"\n"));
    std::optional<Message> refusal;
    const bool fits = !passwordBox_ || FitsPasswordBox(utf8);
    if (fits) {
        refusal = RefuseTypedText(rule_, utf8);
        if (!refusal) {
            accepted_ = text;
            return true;
        }
    }
    DWORD caret = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    // The caret stays where it was before the refused input.
    const auto added =
        static_cast<DWORD>(text.size() > accepted_.size() ? text.size() - accepted_.size() : 0);
    const DWORD back = caret >= added ? caret - added : 0;
    restoring_ = true;
    SetWindowTextW(edit_, accepted_.c_str());
    SendMessageW(edit_, EM_SETSEL, back, back);
    restoring_ = false;
    if (refusal) {
        messages_.Show(*refusal);
    }
    return false;
}

void InputGuard::SetText(std::string_view utf8) {
    std::wstring text = Wide(utf8);
    if (IsMultiLine(edit_)) {
        text = Replace(Replace(std::move(text), L"\r\n", L"\n"), L"\n", L"\r\n");
    }
    accepted_ = text;
    restoring_ = true;
    SetWindowTextW(edit_, text.c_str());
    restoring_ = false;
}

std::string InputGuard::Text() const {
    return Utf8(Replace(WindowText(edit_), L"\r\n", L"\n"));
}

}  // namespace vardex
