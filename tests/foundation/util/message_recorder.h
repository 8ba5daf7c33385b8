#pragma once
// Records the message boxes the helpers ask for and answers each with a chosen button.
#include <vector>

#include "foundation/util/message_box.h"

namespace foundation::test {

class MessageRecorder {
 public:
  explicit MessageRecorder(int answer = IDOK) {
    previous_ = SetMessageBoxHook([this, answer](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~MessageRecorder() { SetMessageBoxHook(previous_); }
  std::vector<MessageBoxRequest> boxes;

 private:
  MessageBoxHook previous_;
};

}  // namespace foundation::test
