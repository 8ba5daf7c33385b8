// The client entry points used by many threads at once on several catalogs: every request
// answers, every connection goes back, and each catalog ends with exactly the assets its
// threads left.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../service_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

TEST(ClientThreads, EightThreadsOnThreeCatalogs) {
  EnsureThreadLib();
  ASSERT_EQ(DBClientStartup(nullptr), 1);
  struct Target {
    std::string folder;
    std::int64_t photos = 0;
  };
  std::vector<Target> targets(3);
  for (Target& t : targets) {
    t.folder = NewCatalog("threads");
    ServiceCatalog setup(t.folder);
    t.photos = setup.Folder(setup.Root(), "\\p\\");
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 12;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      const Target& t = targets[std::size_t(n % 3)];
      CLocalDatabase db(t.folder);
      for (int round = 0; round < kRounds; ++round) {
        CDBAssetRec rec;
        rec.folderId = t.photos;
        rec.fileTypeId = kUnknownFileType;
        rec.name = std::to_string(n) + "-" + std::to_string(round) + ".jpg";
        if (const int rc = DBAddAsset(&db, &rec); rc != kClientOk) {
          ++failures;
          ADD_FAILURE() << "add " << rec.name << ": " << rc;
          continue;
        }
        CDBAssetRec* rows = nullptr;
        std::int32_t count = 0;
        const int rc = DBGetAssetListByFolder(&db, &rec.id, 1, nullptr, 0, &rows, &count, 0);
        if (rc != kClientOk || count != 1 || rows[0].name != rec.name) {
          ++failures;
          ADD_FAILURE() << "list " << rec.name << ": " << rc << ", " << count << " rows";
        }
        delete[] rows;
        // Every other asset goes again; the rest stays.
        if (round % 2 == 1) {
          if (const int del = DBDeleteAsset(&db, rec.id); del != kClientOk) {
            ++failures;
            ADD_FAILURE() << "delete " << rec.name << ": " << del;
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(CConnectionManager::Instance().LiveCount(), CConnectionManager::Instance().IdleCount());
  for (const Target& t : targets) {
    ServiceCatalog check(t.folder);
    AssetCollection left;
    ASSERT_EQ(check.AssetRows()->GetAssetsInFolder(t.photos, false, left), kDbOk);
    // Three threads on the first catalog, three on the second, two on the third.
    const int threadsHere = &t == &targets[2] ? 2 : 3;
    EXPECT_EQ(left.GetCount(), threadsHere * kRounds / 2) << t.folder;
  }
  DBClientStop();
  DBClientShutdown();
}

}  // namespace
