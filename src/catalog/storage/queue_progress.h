#pragma once
// Progress of a long catalog operation as the operations see it. The form that posts to a
// query result queue comes with that queue; every answer false means the client cancelled,
// which the operations turn into kDbCancelled.
#include <string>

namespace catalog {

class QueueProgress {
 public:
  virtual ~QueueProgress() = default;
  virtual void Start(int first, int offset, int last, int step) = 0;
  virtual bool SetText(const std::string& text) = 0;
  virtual bool SetTextAndStep(const std::string& text, int steps) = 0;
  virtual bool Step(int amount) = 0;
  virtual void Finish() = 0;
};

}  // namespace catalog
