// The import operation on the wizard's worker over real catalogs: a compressed copy made by
// the export worker merged into a second catalog gives its rows, with and without the
// optimise after it; a source that is no catalog fails with the state's status.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "catalog/client/db_entry_points.h"
#include "maintenance/tools/export_catalog_worker.h"
#include "maintenance/tools/import_catalog_worker.h"
#include "maintenance_fixture.h"
#include "resources/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::MaintenanceFixture;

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

// The full paths of a catalog's local assets, as its orphan check lists them.
struct PathCollector {
  std::mutex lock;
  std::set<std::string> paths;
  std::binary_semaphore ended{0};
  int code = catalog::kClientOk;
};

std::int32_t CollectPaths(void* context, const catalog::AsyncQueryStatus* status, void* payload,
                          std::int32_t count, const char*, std::int32_t done) {
  auto& c = *static_cast<PathCollector*>(context);
  auto* rows = static_cast<catalog::CDBOrphanAssetCheckRec*>(payload);
  {
    std::lock_guard guard(c.lock);
    for (std::int32_t i = 0; rows && i < count; ++i) c.paths.insert(rows[i].fullPath);
    if (status->code != catalog::kClientOk) c.code = status->code;
  }
  delete[] rows;
  if (done) c.ended.release();
  return 0;
}

std::set<std::string> CatalogPaths(const std::string& folder) {
  PathCollector c;
  if (catalog::DBAsyncGetOrphanAssetCheckRecMap(new catalog::CLocalDatabase(folder), &CollectPaths,
                                                &c) != catalog::kClientOk)
    return {};
  c.ended.acquire();
  EXPECT_EQ(c.code, catalog::kClientOk);
  return c.paths;
}

class ImportWorker : public MaintenanceFixture {
 protected:
  int Run(MaintenanceWizardData& data, MaintenanceOperationRun run) {
    data.registryKey = "Software\\PicoraTest\\DBMaint";
    EndWaiter page;
    DBMaintenanceWorkerThread worker(data, page, std::move(run));
    worker.Start();
    page.WaitForEnd();
    return data.status;
  }
};

TEST_F(ImportWorker, ACompressedCopyImportedIntoASecondCatalogGivesItsRows) {
  Catalogue(MakePictures(root / "pictures", 30));
  const fs::path copy = root / "copy";
  MaintenanceWizardData exported;
  exported.catalogFolder = catalogFolder;
  exported.path = copy.string();
  ASSERT_EQ(Run(exported, &ExportCatalogWorker), kMaintenanceSucceeded);
  const std::set<std::string> rows = CatalogPaths(catalogFolder);
  ASSERT_GE(rows.size(), 30u);  // the pictures and the folders above them

  for (const int optimize : {0, 1}) {
    SCOPED_TRACE(optimize);
    const std::string second = picora::test::MakeTempDir("second-catalog").string() + "/";
    catalog::CLocalDatabase db(second);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    MaintenanceWizardData imported;
    imported.operation = kOperationImport;
    imported.catalogFolder = second;
    imported.path = copy.string();
    imported.optimize = optimize;
    EXPECT_EQ(Run(imported, &ImportCatalogWorker), kMaintenanceSucceeded);
    EXPECT_EQ(CatalogPaths(second), rows);
    fs::remove_all(second);
  }
}

TEST_F(ImportWorker, ASourceThatIsNoCatalogFails) {
  const fs::path empty = root / "empty";
  fs::create_directories(empty);
  { std::ofstream(root / "broken.txt") << "<not the exchange"; }
  for (const auto& [path, text] :
       {std::pair{empty.string(), 0}, {(root / "broken.txt").string(), 1}}) {
    MaintenanceWizardData data;
    data.operation = kOperationImport;
    data.catalogFolder = catalogFolder;
    data.path = path;
    data.textFormat = text;
    EXPECT_EQ(Run(data, &ImportCatalogWorker), kMaintenanceFailed) << path;
    // A damaged exchange file is named as such; a folder without a copy gets the generic text.
    EXPECT_EQ(data.errorText, text ? resources::LoadString(6281) : std::string()) << path;
  }
  EXPECT_TRUE(CatalogPaths(catalogFolder).empty());
}

}  // namespace
