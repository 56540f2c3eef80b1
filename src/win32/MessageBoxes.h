// Message boxes: task-modal, with no owner window. Behind an interface so tests answer them.
#pragma once

#include "console/Effects.h"

namespace vardex {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer Show(const Message& message) = 0;
};

// MessageBoxW with the buttons and icon the message names.
class SystemMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const Message& message) override;
};

}  // namespace vardex
