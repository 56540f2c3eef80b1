/*
 * Checks typed text and the address and port of a server, and words the refusal messages. Each
 * function returns an empty string or nullopt when the text is accepted.
 */
#include "TextRules.h"

#include "platform/CodePage.h"
#include "store/GbkText.h"
#include "store/StoreFormat.h"

namespace vardex {

std::string NonGbkRefusal(std::string_view text) {
    const std::string bad = FirstNonGbkCharacter(text);
    if (bad.empty()) {
        return std::string();
    }
    return "不能输入“" + bad + "”：这个字符无法以 GBK 编码保存。";
}

std::string UnstorableRefusal(std::string_view field, std::string_view found) {
    // A lone lead byte from UnstorableTextIn gets the "cannot end with" wording; anything else
    // gets the "cannot contain" wording.
    if (found.size() == 1 && IsLeadByte(found.front())) {
        return std::string(field) + "不能以“" + GbkToShown(found) + "”结尾";
    }
    std::string what = "“" + GbkToShown(found) + "”";
    if (found == "\r") {
        what = "回车符";
    } else if (found == "\n") {
        what = "换行符";
    } else if (found == std::string_view("\0", 1)) {
        what = "空字符";
    }
    return std::string(field) + "中不能包含" + what;
}

std::optional<Message> RefuseTypedText(TypedTextRule rule, std::string_view text) {
    std::string refusal = NonGbkRefusal(text);
    // The store check runs only after the GBK check has passed, so ShownToGbk is expected to
    // succeed. If it fails, bad stays empty and nothing is refused.
    if (refusal.empty() && rule == TypedTextRule::StoredSetting) {
        const std::optional<std::string> gbk = ShownToGbk(text);
        const std::string_view bad = gbk ? UnstorableTextIn(*gbk) : std::string_view();
        if (!bad.empty()) {
            refusal = UnstorableRefusal("自定义分辨率", bad) + "。";
        }
    }
    if (refusal.empty()) {
        return std::nullopt;
    }
    return Message{refusal, "输入出错", MessageButtons::Ok, MessageIcon::Stop};
}

bool FitsPasswordBox(std::string_view text) {
    const std::optional<std::u16string> units = Utf8ToUtf16(text);
    // Counts GBK bytes, not characters: "ab中" is 4 bytes. Text that is not UTF-8 never fits.
    return units && Utf16ToGbkLossy(*units).size() <= 16;
}

std::optional<std::string> AddressOrPortRefusal(std::string_view address, std::string_view port) {
    if (address.empty()) {
        return "请输入服务器的 IP 或域名。";
    }
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return "IP/域名中不能包含空格或控制字符。";
        }
    }
    // The limit of five digits keeps number well within a long. "65536" passes the length check
    // but fails the range, "0" falls below the range, and "123456" fails on length.
    bool digits = !port.empty() && port.size() <= 5;
    long number = 0;
    for (const char c : port) {
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
    }
    if (!digits || number < 1 || number > 65535) {
        return "端口必须是 1 到 65535 之间的数字。";
    }
    return std::nullopt;
}

}  // namespace vardex
