// The export operation on the wizard's worker over a real catalog: a compressed copy lands in
// the target whole, with no folder of its own left beside it; a text export writes the
// exchange file; an export that cannot run or fails leaves no copy an import would take for a
// catalog; a volume without the room keeps the user on the progress page.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "catalog/client/db_entry_points.h"
#include "maintenance/tools/export_catalog_worker.h"
#include "maintenance_fixture.h"
#include "resources/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::MaintenanceFixture;

// Runs the export worker against a catalog made by the fixture and judges it by the events it
// posts, the status it leaves and the files in the target. EventLog stands in for the progress
// page: it collects the events under a lock until one arrives that ends the run. ExportWorker
// fills in the wizard's data, starts the worker and waits on that log, so a test sees the finished
// state when Export returns. The tests go from a good copy and a text export to a catalog held by
// someone else and a volume that is too small.
class EventLog : public MaintenanceProgressTarget {
 public:
  // Called by the worker while the test waits below; the lock keeps the list whole and the notice
  // wakes the waiting side.
  void Post(ProgressEvent event) override {
    std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // The condition looks at the last event in the list, so an end already posted before the wait
  // began is found too. The wait has a limit, which turns a worker that hangs into a failed test,
  // and the list is copied while the lock is held.
  std::vector<ProgressEvent> WaitForEnd() {
    std::unique_lock guard(lock_);
    EXPECT_TRUE(changed_.wait_for(guard, std::chrono::minutes(2), [&] {
      return !events_.empty() && (events_.back().kind == ProgressEvent::kOperationEnded ||
                                  events_.back().kind == ProgressEvent::kStayWithBack);
    }));
    return events_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<ProgressEvent> events_;
};

class ExportWorker : public MaintenanceFixture {
 protected:
  // Runs the export on the wizard's worker; its events.
  std::vector<ProgressEvent> Export(MaintenanceWizardData& data) {
    // The data is the caller's own object, so the status the worker writes into it can be read
    // after this returns.
    data.operation = kOperationExport;
    data.catalogFolder = catalogFolder;
    data.registryKey = "Software\\PicoraTest\\DBMaint";
    // Declared before the worker and therefore destroyed after it, so the worker has a valid
    // target for its whole life.
    EventLog log;
    DBMaintenanceWorkerThread worker(data, log, &ExportCatalogWorker);
    worker.Start();
    return log.WaitForEnd();
  }
  // The folders beside `target` an export made for its copy.
  static int StagingFoldersBeside(const fs::path& target) {
    int count = 0;
    // The parent folder is searched, not the target: for a target named "exported" a name starting
    // with "exported.export-" counts.
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
      if (entry.path().filename().string().starts_with(target.filename().string() + ".export-"))
        ++count;
    return count;
  }
};

TEST_F(ExportWorker, ACompressedCopyLandsWholeInTheTarget) {
  Catalogue(MakePictures(root / "pictures", 8));
  const fs::path target = root / "exported";
  fs::create_directories(target);
  { std::ofstream(target / "notes.txt") << "the user's"; }
  for (int run = 0; run < 2; ++run) {  // the second overwrites the first
    MaintenanceWizardData data;
    data.path = target.string();
    const auto events = Export(data);
    EXPECT_EQ(events.back().kind, ProgressEvent::kOperationEnded);
    EXPECT_EQ(data.status, kMaintenanceSucceeded) << run;
    EXPECT_TRUE(fs::exists(target / "Config.dbf")) << run;
    EXPECT_TRUE(fs::exists(target / "Asset.dbf")) << run;
    // A file that is not part of the catalog has to survive both the first copy and the
    // overwriting one.
    EXPECT_TRUE(fs::exists(target / "notes.txt"));
    EXPECT_EQ(StagingFoldersBeside(target), 0);
  }
}

TEST_F(ExportWorker, ATextExportWritesTheExchangeFileOfTheSelectedItems) {
  const auto ids = Catalogue(MakePictures(root / "pictures", 5));
  MaintenanceWizardData data;
  // The first two ids stand for img000.jpg and img001.jpg. These must appear in the text, while
  // names from the rest of the five must not.
  data.selection.assign(ids.begin(), ids.begin() + 2);
  data.hasSelection = true;
  data.selectedItems = data.includeItemInformation = 1;
  data.path = (root / "text").string();
  fs::create_directories(data.path);
  data.textFormat = 1;
  data.textFileName = "catalog.txt";
  data.includeKeywords = data.includeCategories = 1;
  const auto events = Export(data);
  EXPECT_EQ(events.back().kind, ProgressEvent::kOperationEnded);
  EXPECT_EQ(data.status, kMaintenanceSucceeded);
  const std::string written = maintenance_test::Bytes(root / "text" / "catalog.txt");
  for (const char* name : {"img000.jpg", "img001.jpg"})
    EXPECT_NE(written.find(name), std::string::npos) << name << "\n" << written.substr(0, 400);
  for (const char* name : {"img002.jpg", "img004.jpg"})
    EXPECT_EQ(written.find(name), std::string::npos) << name;
}

TEST_F(ExportWorker, AnExportThatFailsLeavesNoCopyAndTheEarlierCopyWhole) {
  Catalogue(MakePictures(root / "pictures", 4));
  const fs::path target = root / "exported";
  // This first export has to succeed, because it makes the earlier copy that the failures below
  // must leave alone.
  MaintenanceWizardData first;
  first.path = target.string();
  Export(first);
  ASSERT_EQ(first.status, kMaintenanceSucceeded);
  const std::string earlierAssets = maintenance_test::Bytes(target / "Asset.dbf");
  const fs::path fresh = root / "fresh";

  // Another holder of the catalog: the export cannot have it.
  catalog::CLocalDatabase other(catalogFolder);
  std::int32_t ticket = 0;
  // The exclusive connection is held under a ticket, which the database object has to carry until
  // the connection is closed below.
  ASSERT_EQ(catalog::DBOpenExclusiveConnection(&other, &ticket), catalog::kClientOk);
  other.SetTicket(ticket);
  // One target already holds a copy and the other does not exist yet, so both the kept copy and
  // the absent one are covered.
  for (const fs::path& to : {target, fresh}) {
    MaintenanceWizardData data;
    data.path = to.string();
    const auto events = Export(data);
    EXPECT_EQ(events.back().kind, ProgressEvent::kOperationEnded);
    EXPECT_EQ(data.status, kMaintenanceFailed) << to;
    // The end is the last event, so the row that failed is the one before it.
    const ProgressEvent& row = events[events.size() - 2];
    EXPECT_EQ(row.row, 1);
    EXPECT_EQ(row.state, StepState::kFailed);
    EXPECT_EQ(StagingFoldersBeside(to), 0);
  }
  catalog::DBCloseExclusiveConnection(&other);
  EXPECT_FALSE(fs::exists(fresh / "Config.dbf"));
  EXPECT_EQ(maintenance_test::Bytes(target / "Asset.dbf"), earlierAssets);
}

TEST_F(ExportWorker, AVolumeWithoutRoomKeepsTheUserOnTheProgressPage) {
  Catalogue(MakePictures(root / "pictures", 4));
  const fs::path small = root / "small";
  fs::create_directories(small);
  // Mounting needs rights that a test run may lack, so a refusal skips the test. The 4 KB volume
  // is too small for the copy.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  MaintenanceWizardData data;
  data.path = (small / "copy").string();
  const auto events = Export(data);
  // Unmounted before the first assertion that can leave the test, so that a failure does not keep
  // the volume mounted below the test folder.
  EXPECT_EQ(::umount(small.c_str()), 0);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back().kind, ProgressEvent::kStayWithBack);
  EXPECT_EQ(events[events.size() - 2].kind, ProgressEvent::kMessage);
  EXPECT_EQ(events[events.size() - 2].text, resources::LoadString(6123));
  // The status does not show the lack of room; the kind of the last event does.
  EXPECT_EQ(data.status, kMaintenanceSucceeded);
}

}  // namespace
