#pragma once
// The process's catalog client started with a handler that records what it is handed (the
// folder, the mask and the thread), for the tests of one request family on real catalogs.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/request_frame.h"
#include "client_fixture.h"

namespace catalog::test {

struct RecordingHandlers : CNotificationHandlers {
  struct Seen {
    std::string folder;
    std::int32_t mask = 0;
    std::thread::id thread;
  };
  int Notify(CDBNotification& n) override {
    std::lock_guard g(lock);
    seen.push_back({n.GetPath(), n.GetMask(), std::this_thread::get_id()});
    return 1;
  }
  std::vector<Seen> Of(const std::string& folder) {
    std::lock_guard g(lock);
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.folder == folder) out.push_back(s);
    return out;
  }
  std::mutex lock;
  std::vector<Seen> seen;
};

struct RequestFamilyTest : ::testing::Test {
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
  RecordingHandlers handlers;
};

}  // namespace catalog::test
