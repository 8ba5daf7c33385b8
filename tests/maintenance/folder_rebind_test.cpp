// The folder rebind over a real catalog: a catalogued folder moved away on the disk is bound
// to its new place, and the browser window finds its pictures there with the records they
// had; the dialog shows the folder's root, its volume and the recorded place, and a cancelled
// folder picker leaves it open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/shell_helpers.h"
#include "maintenance/tools/folder_rebind_dialog.h"
#include "maintenance/tools/volume_text.h"
#include "maintenance_fixture.h"
#include "model/catalog_ids.h"
#include "model/dir_entry.h"
#include "platform/mounts.h"
#include "qt_environment.h"

namespace {

namespace fs = std::filesystem;
using maintenance::CDBFolderRebindDlg;
using picora::test::PumpUntil;

// Fixture for both tests. It holds the window and the settings the window points to, and offers
// helpers that read a folder's record from the catalog and the asset ids from the browser's list.
class FolderRebind : public maintenance_test::MaintenanceFixture {
 protected:
  // The picker hook goes first because the tests' lambdas capture their locals by reference, and
  // those are gone by now. The window closes before the base fixture is torn down, since it was
  // given the raw hub pointer.
  void TearDown() override {
    foundation::SetFolderPickerHook(nullptr);
    CloseWindow(browser);
    MaintenanceFixture::TearDown();
  }
  // Looks the folder up by its root's id plus its path below the volume, through a database object
  // of its own. Failures are only EXPECTed, so the record comes back even then; callers that
  // depend on it must check the id.
  catalog::CDBFolderRec FolderRecord(const fs::path& folder) {
    const std::int64_t rootId = catalog_ids::CatalogIdForPath(folder.string(), hub.get());
    catalog_ids::Volume volume;
    EXPECT_TRUE(catalog_ids::VolumeForPath(folder.string(), volume));
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFolderRec record;
    std::int32_t created = 0;
    EXPECT_EQ(catalog::DBGetFolderInfoByPath(
                  &db, rootId, catalog_ids::CatalogPathBelowRoot(folder.string(), volume).c_str(),
                  0, 0, &created, &record),
              catalog::kClientOk);
    return record;
  }
  // Keyed by bare file name, so two items of the same name would collapse into one entry; that
  // suits a single folder's listing. Null items are skipped.
  std::map<std::string, std::int64_t> AssetsShown() {
    std::map<std::string, std::int64_t> out;
    for (const DirEntryRefCountPtr& item : browser->GetFileListController()->GetItems())
      if (item) out[fs::path(item->GetPath(true)).filename().string()] = item->GetAssetId(2);
    return out;
  }
  // Declared before the browser, which keeps pointers to options and colors: members are destroyed
  // in reverse order, so the window goes first.
  app::COptions options{"Software\\PicoraTest\\RebindWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(FolderRebind, AMovedFolderIsBoundToItsNewPlaceAndTheBrowserFindsItsPictures) {
  const fs::path trip = root / "Album" / "Trip";
  const std::vector<fs::path> pictures = MakePictures(trip, 4);
  const std::vector<std::int64_t> ids = Catalogue(pictures);
  const catalog::CDBFolderRec record = FolderRecord(trip);
  ASSERT_GT(record.id, 0);
  const fs::path moved = root / "Elsewhere" / "Trip2";
  // The rename needs the target's parent to exist, but not the target itself.
  fs::create_directories(moved.parent_path());
  fs::rename(trip, moved);

  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->ShowFirstTime();

  std::vector<std::string> starts;
  int picks = 0;
  // The post-increment makes the first call see 0 and cancel, and the second see 1 and return the
  // new folder.
  foundation::SetFolderPickerHook([&](const std::string& start) -> std::optional<std::string> {
    starts.push_back(start);
    if (picks++ == 0) return std::nullopt;  // the first pick is cancelled
    return moved.string();
  });
  bool openAfterCancel = false;
  // DoModal blocks the test, so a zero-interval timer, started beforehand, does the clicking from
  // inside the dialog's event loop.
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // Null until the dialog is up, and also while some other modal widget is on top, so such ticks
    // do nothing.
    auto* dialog = dynamic_cast<CDBFolderRebindDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* change =
        static_cast<QAbstractButton*>(dialog->GetDlgItem(CDBFolderRebindDlg::kChangeBinding));
    change->click();
    // True only after the cancelled pick; the second click leaves picks at 2 and the result
    // untouched.
    if (picks == 1) openAfterCancel = dialog->isVisible();
  });
  driver.start();
  // Declared before the dialog, which holds its address.
  catalog::CLocalDatabase db(catalogFolder);
  CDBFolderRebindDlg dialog(&db, record, hub.get(), browser.get());
  const int ended = dialog.DoModal();
  driver.stop();
  EXPECT_EQ(ended, ui::IDOK);
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(picks, 2);
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0], trip.parent_path().string())
      << "the picker starts at what is left of the recorded place";
  // Name and path are still the recorded ones, "Trip" and not "Trip2", even after the rebind.
  EXPECT_EQ(dialog.FolderName(), "Trip");
  EXPECT_EQ(dialog.TargetPath(), trip.string());
  const std::optional<platform::MountPoint> mount = platform::FindMountPoint(root.string());
  // Stops here without a mount, as the optional is dereferenced below.
  ASSERT_TRUE(mount);
  EXPECT_EQ(dialog.RootPath(), mount->mountPoint);
  EXPECT_EQ(dialog.VolumeSerial(), maintenance::VolumeSerialText(mount->serial));
  EXPECT_EQ(dialog.VolumeLabel(), mount->label);
  EXPECT_TRUE(Boxed(CDBFolderRebindDlg::kStringRebound));

  // The folder's record is the moved folder's now, and its pictures keep their records.
  EXPECT_EQ(FolderRecord(moved).id, record.id);
  browser->BrowsePath(moved.string());
  // Waits up to 30 seconds for the list to fill, because the ids can only be compared once all
  // four pictures are there.
  ASSERT_TRUE(
      PumpUntil([&] { return browser->GetFileListController()->GetItemCount(true) == 4; }, 30000));
  const std::map<std::string, std::int64_t> shown = AssetsShown();
  // The paths in pictures are the old ones, but the move kept the file names, so name i must still
  // carry ids[i].
  for (std::size_t i = 0; i < pictures.size(); ++i)
    EXPECT_EQ(shown.at(pictures[i].filename().string()), ids[i]) << pictures[i];
}

TEST_F(FolderRebind, ARebindTheCatalogRefusesEndsWithTheFailureAndChangesNothing) {
  // A folder bound into its own tree would hang it below itself.
  const fs::path trip = root / "Album" / "Trip";
  Catalogue(MakePictures(trip, 2));
  const catalog::CDBFolderRec record = FolderRecord(trip);
  // Created after cataloguing, so it exists on disk as a valid pick inside the folder being
  // rebound.
  const fs::path inside = trip / "Deeper";
  fs::create_directories(inside);
  foundation::SetFolderPickerHook(
      [&](const std::string&) -> std::optional<std::string> { return inside.string(); });
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* dialog = dynamic_cast<CDBFolderRebindDlg*>(QApplication::activeModalWidget()))
      static_cast<QAbstractButton*>(dialog->GetDlgItem(CDBFolderRebindDlg::kChangeBinding))
          ->click();
  });
  driver.start();
  catalog::CLocalDatabase db(catalogFolder);
  // No browser window is involved here, so the dialog gets null for it.
  CDBFolderRebindDlg dialog(&db, record, hub.get(), nullptr);
  EXPECT_EQ(dialog.DoModal(), 0);
  driver.stop();
  EXPECT_TRUE(Boxed(CDBFolderRebindDlg::kStringFailed));
  // The old path must still lead to the same record.
  EXPECT_EQ(FolderRecord(trip).id, record.id);
}

}  // namespace
