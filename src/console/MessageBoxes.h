// How a window program shows the console's messages: task-modal, with no owner window. Behind an
// interface so that tests answer them.
#pragma once

#include "Effects.h"

namespace vardex {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer Show(const Message& message) = 0;
};

}  // namespace vardex
