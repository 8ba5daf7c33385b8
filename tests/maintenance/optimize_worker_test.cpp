// The optimise operation on the wizard's worker over a real catalog: the records of files
// deleted from their folders go (a deleted folder with its files), while files of a volume that
// is not mounted or inside an archive stay; the orphan steps' rows run in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "catalog/client/db_entry_points.h"
#include "maintenance/exclusive_catalog.h"
#include "maintenance/tools/optimize_catalog_worker.h"
#include "maintenance_fixture.h"
#include "model/catalog_ids.h"
#include "platform/mounts.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::MaintenanceFixture;

// Waits for kOperationEnded alone. A worker that posted kStayWithBack would run out the two
// minutes and fail, so the runs here also show that the operation counts as run even when it
// fails.
class EndWaiter : public MaintenanceProgressTarget {
 public:
  void Post(ProgressEvent event) override {
    std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  std::vector<ProgressEvent> WaitForEnd() {
    std::unique_lock guard(lock_);
    EXPECT_TRUE(changed_.wait_for(guard, std::chrono::minutes(2), [&] {
      return !events_.empty() && events_.back().kind == ProgressEvent::kOperationEnded;
    }));
    return events_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<ProgressEvent> events_;
};

struct PathCollector {
  std::mutex lock;
  std::set<std::string> paths;
  // Starts at 0, so acquire blocks until the request's last call releases it.
  std::binary_semaphore ended{0};
};

// The row array is this callback's to free, on each call. payload may be null: the loop is then
// skipped and delete[] does nothing.
std::int32_t CollectPaths(void* context, const catalog::AsyncQueryStatus*, void* payload,
                          std::int32_t count, const char*, std::int32_t done) {
  auto& c = *static_cast<PathCollector*>(context);
  auto* rows = static_cast<catalog::CDBOrphanAssetCheckRec*>(payload);
  {
    std::lock_guard guard(c.lock);
    for (std::int32_t i = 0; rows && i < count; ++i) c.paths.insert(rows[i].fullPath);
  }
  delete[] rows;
  // The last use of c. The collector lives on the stack of CatalogPaths, which may return as soon
  // as this is released, so nothing may touch c afterwards, the lock included.
  if (done) c.ended.release();
  return 0;
}

// The full paths of the catalog's local records, as the orphan check lists them.
std::set<std::string> CatalogPaths(const std::string& folder) {
  PathCollector c;
  // A request refused at once gives an empty set without waiting, as no last call is expected to
  // release the semaphore.
  if (catalog::DBAsyncGetOrphanAssetCheckRecMap(new catalog::CLocalDatabase(folder), &CollectPaths,
                                                &c) != catalog::kClientOk)
    return {};
  c.ended.acquire();
  return c.paths;
}

// The system's mounts with one more local volume mounted at `at`.
std::vector<platform::MountPoint> MountsWith(const fs::path& at) {
  // The real mounts stay in the list, so the other test folders still belong to a mounted volume.
  std::vector<platform::MountPoint> mounts = platform::ListMountPoints();
  platform::MountPoint extra;
  extra.mountPoint = at.string();
  extra.source = "/dev/picora-test";
  extra.fsType = "ext4";
  extra.root = "/";
  extra.driveType = platform::DRIVE_FIXED;
  mounts.push_back(extra);
  return mounts;
}

class OptimizeWorker : public MaintenanceFixture {
 protected:
  // The mount source and the cached IDs outlive a single test. They are put back here so that a
  // pretended volume does not reach the next one, even after a failed assertion.
  void TearDown() override {
    catalog_ids::SetMountTableSource({});
    catalog_ids::ClearCatalogIds();
    MaintenanceFixture::TearDown();
  }
  // page is declared before the worker and so outlives it. data belongs to the caller, who reads
  // the status from it afterwards.
  std::vector<ProgressEvent> Run(MaintenanceWizardData& data) {
    EndWaiter page;
    DBMaintenanceWorkerThread worker(data, page, &OptimizeCatalogWorker);
    worker.Start();
    return page.WaitForEnd();
  }
};

TEST_F(OptimizeWorker, DeletedFilesGoAndFilesOfAnUnmountedVolumeStay) {
  std::vector<fs::path> kept = MakePictures(root / "pictures", 8);
  Catalogue(kept);
  const std::vector<fs::path> inGoneFolder = MakePictures(root / "pictures" / "sub", 2);
  Catalogue(inGoneFolder);
  // A volume of its own while its pictures are catalogued, then away: its root names a
  // volume that is no longer mounted.
  const fs::path away = root / "away";
  fs::create_directories(away);
  // The folder is captured by value, since the source is called later, whenever the mounts are
  // looked up.
  catalog_ids::SetMountTableSource([away] { return MountsWith(away); });
  const std::vector<fs::path> offline = MakePictures(away, 3);
  Catalogue(offline);
  catalog_ids::SetMountTableSource({});

  const std::set<std::string> before = CatalogPaths(catalogFolder);
  // Makes sure the away files were catalogued at all; otherwise their absence from the result
  // could not be told from a removal.
  for (const auto& f : offline) ASSERT_TRUE(before.count(f.string())) << f;
  std::set<std::string> deleted;
  // Removes files 0, 2, 4 and 6 and leaves the other four as records that must stay.
  for (int i = 0; i < 8; i += 2) {
    fs::remove(kept[i]);
    deleted.insert(kept[i].string());
  }
  // A folder deleted with its files goes whole through its own record.
  fs::remove_all(root / "pictures" / "sub");
  deleted.insert((root / "pictures" / "sub").string());
  for (const auto& f : inGoneFolder) deleted.insert(f.string());
  // Unmounted, the volume leaves its empty mount point behind.
  for (const auto& f : offline) fs::remove(f);

  MaintenanceWizardData data;
  data.operation = kOperationOptimize;
  data.catalogFolder = catalogFolder;
  data.hub = hub.get();
  data.removeOrphans = 1;
  data.stepRows = {{6152, 0}, {6147, 1}, {6148, 2}};
  const std::vector<ProgressEvent> events = Run(data);
  EXPECT_EQ(data.status, kMaintenanceSucceeded);

  std::set<std::string> expected;
  // Both sets are sorted, as set_difference needs. A path in deleted that the catalog did not list
  // has no effect.
  std::set_difference(before.begin(), before.end(), deleted.begin(), deleted.end(),
                      std::inserter(expected, expected.end()));
  EXPECT_EQ(CatalogPaths(catalogFolder), expected);

  // Each row runs, then is done, one after the other.
  std::vector<std::pair<int, StepState>> steps;
  for (const ProgressEvent& e : events)
    if (e.kind == ProgressEvent::kStep) steps.emplace_back(e.row, e.state);
  const std::vector<std::pair<int, StepState>> inOrder = {
      {0, StepState::kRunning}, {0, StepState::kDone},    {1, StepState::kRunning},
      {1, StepState::kDone},    {2, StepState::kRunning}, {2, StepState::kDone}};
  EXPECT_EQ(steps, inOrder);
}

// Asks the check about one record at a time, without a worker or a catalog. Of the seven paths
// only the first is an orphan: its root is known, its volume is mounted and its folder is there,
// but the file is not. Each other path breaks one of these conditions.
TEST_F(OptimizeWorker, OnlyAFileGoneFromAFolderOfAMountedRootIsOrphaned) {
  const fs::path volume = root / "vol";
  fs::create_directories(volume / "folder");
  { std::ofstream(volume / "folder" / "here.jpg") << "x"; }
  { std::ofstream(volume / "folder" / "pack.zip") << "PK"; }
  catalog::CDBFolderRootRec rootRec;
  rootRec.rootType = catalog_ids::kRootTypeLocal;
  rootRec.name = rootRec.systemPath = volume.string();
  EndWaiter page;
  RequestMeeting meeting(page);
  // The check knows a single root, the pretended volume, so a path elsewhere under the test folder
  // belongs to none.
  OrphanCheck check{meeting, nullptr, {rootRec}, {}, {}};

  const std::string v = volume.string();
  struct Case {
    std::string path;
    bool mounted;
    bool orphaned;
  };
  for (const Case& c : {Case{v + "/folder/gone.jpg", true, true},
                        {v + "/folder/here.jpg", true, false},
                        {v + "/folder/gone.jpg", false, false},                // its volume is away
                        {v + "/missing/gone.jpg", true, false},                // its folder is gone
                        {v + "/folder/pack.zip/in.jpg", true, false},          // inside an archive
                        {root.string() + "/elsewhere/gone.jpg", true, false},  // no root
                        {"folder/gone.jpg", true, false}}) {
    SCOPED_TRACE(c.path + (c.mounted ? " mounted" : " away"));
    // Set anew for each case, since the same path is asked about once with its volume mounted and
    // once without.
    if (c.mounted)
      catalog_ids::SetMountTableSource([volume] { return MountsWith(volume); });
    else
      catalog_ids::SetMountTableSource({});
    catalog::CDBOrphanAssetCheckRec record;
    record.assetId = 1;
    record.fullPath = c.path;
    EXPECT_EQ(IsOrphanedRecord(check, record), c.orphaned);
  }
}

// A row's number is its place in the returned list, with the removal rows first. 6150 is therefore
// row 0 when optimising alone and row 3 when both are chosen.
TEST(OptimizeStepRows, EachChoiceBringsItsThreeRowsInOrder) {
  struct Case {
    int removeOrphans, optimize;
    std::vector<unsigned> rows;
  };
  for (const Case& c : {Case{1, 0, {6152, 6147, 6148}},
                        {0, 1, {6150, 6151, 6321}},
                        {1, 1, {6152, 6147, 6148, 6150, 6151, 6321}}}) {
    MaintenanceWizardData data;
    data.stepRows = {{6087, 9}};  // a row of an earlier run goes
    data.removeOrphans = c.removeOrphans;
    data.optimize = c.optimize;
    EXPECT_EQ(OptimizeStepRows(data), c.rows);
    // The stale 6087 would make the map one larger than the list and is caught here.
    ASSERT_EQ(data.stepRows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(data.stepRows[c.rows[i]], int(i));
  }
}

TEST_F(OptimizeWorker, RemovalThenOptimiseRunsAllSixRows) {
  std::vector<fs::path> files = MakePictures(root / "pictures", 4);
  Catalogue(files);
  fs::remove(files[0]);
  // Taken after the file is deleted but before the worker runs, so its record is still listed and
  // has to be erased by hand.
  std::set<std::string> expected = CatalogPaths(catalogFolder);
  expected.erase(files[0].string());

  MaintenanceWizardData data;
  data.operation = kOperationOptimize;
  data.catalogFolder = catalogFolder;
  data.hub = hub.get();
  data.removeOrphans = data.optimize = 1;
  // Fills data.stepRows for both choices, so it must come after they are set and before the run.
  OptimizeStepRows(data);
  const std::vector<ProgressEvent> events = Run(data);
  EXPECT_EQ(data.status, kMaintenanceSucceeded);
  EXPECT_EQ(CatalogPaths(catalogFolder), expected);
  // A set, because this test asks that each of the six rows gets done and none fails; the order is
  // checked in the tests above.
  std::set<int> done;
  for (const ProgressEvent& e : events) {
    EXPECT_FALSE(e.kind == ProgressEvent::kStep && e.state == StepState::kFailed) << e.row;
    if (e.kind == ProgressEvent::kStep && e.state == StepState::kDone) done.insert(e.row);
  }
  EXPECT_EQ(done, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(OptimizeWorker, ACatalogHeldByAnotherConnectionFailsAndRemovesNothing) {
  std::vector<fs::path> files = MakePictures(root / "pictures", 3);
  Catalogue(files);
  const std::set<std::string> before = CatalogPaths(catalogFolder);
  fs::remove(files[1]);
  MaintenanceWizardData data;
  data.operation = kOperationOptimize;
  data.catalogFolder = catalogFolder;
  data.removeOrphans = 1;
  {
    // The hub's last writes may still hold a connection for a moment: the exclusive one is
    // taken once they are done.
    std::optional<ExclusiveCatalog> held;
    // Each try's emplace destroys the previous attempt before it opens again. The last one stays
    // in held and keeps the catalog closed to others.
    ASSERT_TRUE(picora::test::WaitUntil([&] {
      held.emplace(catalogFolder);
      return held->open();
    }));
    // Runs while held has the catalog. The block then gives it back, because CatalogPaths below
    // has to open the catalog itself.
    Run(data);
  }
  EXPECT_EQ(data.status, kMaintenanceFailed);
  // files[1] is gone from the disk, yet its record is still here: the failed run removed nothing.
  EXPECT_EQ(CatalogPaths(catalogFolder), before);
}

}  // namespace
