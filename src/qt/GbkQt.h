// The edge between GBK texts and Qt's UTF-16 strings.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace vardex {

// A stored text for a widget. A byte that is no character here shows as a code point of its own
// that ToGbk turns back into the same byte, so a stored text comes back from a widget unchanged.
QString ToQString(std::string_view gbk);

// A widget's text for storing; nullopt when a character has no GBK form.
std::optional<std::string> ToGbk(const QString& text);

// The first character of text that GBK cannot hold; empty when there is none.
QString FirstNonGbkCharacter(const QString& text);

}  // namespace vardex
