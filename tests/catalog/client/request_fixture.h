#pragma once
// The process's client started for a test of a request family, and taken down again.
#include <gtest/gtest.h>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "catalog/client/request_frame.h"
#include "client_fixture.h"

namespace catalog::test {

struct QuietHandlers : CNotificationHandlers {
  int Notify(CDBNotification&) override { return 1; }
};

struct RequestTest : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    ASSERT_EQ(DBClientStartup(&handlers), 1);
  }
  void TearDown() override {
    DBClientStop();
    DBClientShutdown();
    FrameFaults::NextServiceCode() = 0;
    FrameFaults::FailNextRowArray() = false;
  }
  static CDBProtocolsBase& Protocol(const CLocalDatabase& db) { return ProtocolOf(db); }
  QuietHandlers handlers;
};

// A row pointer no request may write: the tests see whether it was left alone.
template <class Row>
Row* Untouched() {
  static Row sentinel;
  return &sentinel;
}

}  // namespace catalog::test
