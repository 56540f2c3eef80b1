// What the program refuses to take from a text box, and the message that says why. Texts are
// UTF-8 as windows hold them; stored texts are GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Effects.h"

namespace vardex {

enum class TypedTextRule {
    Gbk,            // any text that GBK can hold
    StoredSetting,  // and what the store can carry back as a setting (the custom size)
};

// Checked on every edit of a box: the box goes back to its last accepted text when a message
// comes back.
std::optional<Message> RefuseTypedText(TypedTextRule rule, std::string_view text);

// The password boxes take at most 16 bytes in GBK, where a Chinese character counts two.
bool FitsPasswordBox(std::string_view text);

// "<field>中不能包含“|”" for what UnstorableTextIn found (a line end or zero byte named as
// such), or "<field>不能以“€”结尾" for a last character the store cannot end a field with.
std::string UnstorableRefusal(std::string_view field, std::string_view found);

// The message for a character that GBK cannot hold; empty when every character is fine.
std::string NonGbkRefusal(std::string_view text);

// A server's address and port as the editor and the temporary login take them: an address that
// is not empty and holds no blank or control character, a port of digits from 1 to 65535.
// The message that says what is wrong; nullopt when both are fine.
std::optional<std::string> AddressOrPortRefusal(std::string_view address, std::string_view port);

}  // namespace vardex
