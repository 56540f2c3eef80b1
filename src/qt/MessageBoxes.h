// Message boxes on Linux: QMessageBox with the buttons and icon the message names.
#pragma once

#include "console/MessageBoxes.h"

namespace vardex {

class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const Message& message) override;
};

}  // namespace vardex
