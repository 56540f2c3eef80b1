// Message boxes for window tests: every box is recorded and answered at once, without blocking.
#pragma once

#include <deque>
#include <vector>

#include "console/MessageBoxes.h"

namespace vardex::testing {

class FakeMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        if (!answers.empty()) {
            const MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    std::vector<Message> shown;
    std::deque<MessageAnswer> answers;  // the next answers; Ok or Yes once they run out
};

}  // namespace vardex::testing
