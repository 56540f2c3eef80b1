// The console's texts are UTF-8; the W calls take UTF-16. The two meet here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace vardex {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace vardex
