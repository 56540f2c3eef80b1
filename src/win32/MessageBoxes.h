// Message boxes on Windows: MessageBoxW with the buttons and icon the message names.
#pragma once

#include "console/MessageBoxes.h"

namespace vardex {

class SystemMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const Message& message) override;
};

}  // namespace vardex
