#pragma once
// Catalogs made in a fresh folder of the test process, and the notifications they post.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "catalog/services/connection.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "test_env.h"

namespace catalog::test {

// A new folder holding a new catalog (created and left disconnected).
inline std::string NewCatalog(const std::string& hint = "cat") {
  const std::string folder = picora::test::MakeTempDir(hint).string() + "/";
  CDBConnectionCore core(nullptr);
  const int rc = core.CreateCatalog(folder, false, false);
  if (rc != kDbOk) return "create failed: " + std::to_string(rc);
  return folder;
}

inline std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.insert(e.path().filename().string());
  return out;
}

// Every notification of `folder` waiting in the process's queue, merged into one mask;
// notifications of other folders are left alone.
struct Delivered {
  int count = 0;
  std::uint32_t mask = 0;
};
inline Delivered TakeNotifications(const std::string& folder) {
  Delivered d;
  auto& q = ChangeNotificationQueue::Instance();
  std::vector<std::unique_ptr<ClientMessage>> others;
  while (auto m = q.Take()) {
    auto* c = dynamic_cast<ChangeNotification*>(m.get());
    if (c && c->Folder() == folder) {
      ++d.count;
      d.mask |= c->Mask();
    } else {
      others.push_back(std::move(m));
    }
  }
  for (auto& m : others) q.Post(std::move(m));
  return d;
}

// The change mask `op` notifies (0 for none), gathered in an optimisation bracket that locks
// no table: the process's queue merges the messages of every folder and holds back repeats,
// so it cannot tell one catalog's notifications apart.
template <class F>
std::uint32_t NotifiedMask(CDBCatalog* catalog, F op) {
  EXPECT_EQ(catalog->StartOptimization(kOptimizeNoLock), kDbOk);
  op();
  const ChangeNotification* n = catalog->PendingNotification();
  const std::uint32_t mask = n ? n->Mask() : 0;
  catalog->EndOptimization(kOptimizeNoLock);
  return mask;
}

}  // namespace catalog::test
