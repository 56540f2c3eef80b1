#include "MessageBoxes.h"

#include <windows.h>

#include "ControlLog.h"
#include "WideText.h"

namespace vardex {

MessageAnswer SystemMessageBoxes::Show(const Message& message) {
    UINT flags = MB_TASKMODAL;
    switch (message.buttons) {
        case MessageButtons::Ok:
            flags |= MB_OK;
            break;
        case MessageButtons::OkCancel:
            flags |= MB_OKCANCEL;
            break;
        case MessageButtons::YesNo:
            flags |= MB_YESNO;
            break;
        case MessageButtons::TrustCertificate:
            // Asked only by a FreeRDP client; mstsc asks about certificates itself. Should it
            // come: Yes trusts for good, No this once, Cancel (the default) refuses.
            flags |= MB_YESNOCANCEL | MB_DEFBUTTON3;
            break;
    }
    if (message.icon == MessageIcon::Stop) {
        flags |= MB_ICONERROR;
    } else if (message.icon == MessageIcon::Information) {
        flags |= MB_ICONINFORMATION;
    } else if (message.icon == MessageIcon::Warning) {
        flags |= MB_ICONWARNING;
    }
    LogMessage(message);
    const int pressed =
        MessageBoxW(nullptr, Wide(message.text).c_str(), Wide(message.title).c_str(), flags);
    if (message.buttons == MessageButtons::TrustCertificate) {
        return pressed == IDYES  ? MessageAnswer::TrustAlways
               : pressed == IDNO ? MessageAnswer::TrustOnce
                                 : MessageAnswer::Refuse;
    }
    switch (pressed) {
        case IDOK:
            return MessageAnswer::Ok;
        case IDYES:
            return MessageAnswer::Yes;
        case IDNO:
            return MessageAnswer::No;
        default:
            // Esc or the close box on a box with Cancel means Cancel; a box with OK alone has
            // only one answer.
            return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok
                                                         : MessageAnswer::Cancel;
    }
}

}  // namespace vardex
