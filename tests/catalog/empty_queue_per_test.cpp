// The change-notification queue is the process's: a test whose catalog changed and that read
// nothing back leaves its changes waiting, and a change held back at the head of the queue
// stops everything behind it. Every test of this program starts with the queue empty, as a
// test that ran alone would.
#include <gtest/gtest.h>

#include "catalog/storage/change_notification_queue.h"

namespace {

class EmptyQueuePerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    catalog::ChangeNotificationQueue::Instance().Clear();
  }
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new EmptyQueuePerTest);
  return true;
}();

}  // namespace
