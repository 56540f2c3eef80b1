// Qt's own texts (the buttons of message boxes, the menus of text boxes) in Chinese, like the
// program's own, from the translations Debian ships (qt6-translations-l10n).
#pragma once

namespace vardex {

// False when the translation is not installed: Qt then speaks English.
bool InstallQtChinese();

}  // namespace vardex
