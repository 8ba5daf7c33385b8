// The catalog client from start-up to shut-down on a real catalog, with the program's own
// notification handlers and two browser frames: every change a request makes reaches both
// frames as WM_DATABASE_CHANGED on the user-interface thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>
#include <vector>

#include "../catalog/service_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/db_notification_handlers.h"
#include "ui/frame/frame_wnd.h"

namespace {

using namespace catalog;
using catalog::test::ServiceCatalog;

class Frame : public ui::FrameWnd, public IBrowser {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Frame>(ui::FrameWnd::BaseMap())
                                .Message(WM_DATABASE_CHANGED, &Frame::OnDatabaseChanged);
    return map;
  }
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  LRESULT OnDatabaseChanged(WPARAM mask, LPARAM) {
    masks.push_back(int(mask));
    return 0;
  }
  std::vector<int> masks;
};

void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Road : ::testing::Test {
  void SetUp() override {
    foundation::ThreadLib::Init();
    handlers.AddHandler(&first);
    handlers.AddHandler(&second);
    ASSERT_EQ(DBClientStartup(&handlers), 1);
  }
  void TearDown() override {
    DBClientStop();
    DBClientShutdown();
  }
  // The masks both frames received since the last call; they must agree.
  std::vector<int> Delivered() {
    PumpFor(30);
    EXPECT_EQ(first.masks, second.masks);
    std::vector<int> out = first.masks;
    first.masks.clear();
    second.masks.clear();
    return out;
  }
  CDBNotificationHandlers handlers;
  Frame first, second;
};

TEST_F(Road, RequestsFromStartUpToShutDown) {
  const std::string folder = picora::test::MakeTempDir("road").string() + "/catalog/";
  CLocalDatabase db(folder);
  EXPECT_EQ(DBCreateCatalog(&db), kClientOk);
  EXPECT_EQ(DBCreateCatalog(&db), kClientCatalogExists);
  std::int64_t photos = 0;
  std::int64_t keyword = 0;
  {
    ServiceCatalog setup(folder);
    photos = setup.Folder(setup.Root(), "\\photos\\");
    keyword = setup.KeywordField().id;
  }
  Delivered();

  // Adding.
  CDBAssetRec a;
  a.folderId = photos;
  a.fileTypeId = catalog::test::kUnknownFileType;
  a.name = "a.jpg";
  a.rating = 2;
  ASSERT_EQ(DBAddAsset(&db, &a), kClientOk);
  EXPECT_NE(a.id, 0);
  const std::vector<int> added = Delivered();
  ASSERT_FALSE(added.empty());

  // Updating: found, missing, and added when missing.
  CDBAssetRec batch[2];
  batch[0].id = a.id;
  batch[0].rating = 4;
  batch[0].columnMask = kAssetMaskRating;
  batch[1].id = 987654;
  batch[1].rating = 1;
  batch[1].columnMask = kAssetMaskRating;
  std::int32_t missing = -1;
  EXPECT_EQ(DBUpdateAssets(&db, batch, 2, &missing, 0), kClientOk);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(batch[0].found, 1);
  EXPECT_EQ(batch[1].found, 3);
  CDBAssetRec b;
  b.folderId = photos;
  b.fileTypeId = catalog::test::kUnknownFileType;
  b.name = "b.jpg";
  b.columnMask = kAssetMaskFolderId | kAssetMaskName | kAssetMaskFileTypeId;
  EXPECT_EQ(DBUpdateAssets(&db, &b, 1, &missing, 1), kClientOk);
  EXPECT_EQ(b.found, 5);
  EXPECT_NE(b.id, 0);
  Delivered();

  // Reading by ID and by folder and name, with the full path.
  {
    RecordPtrVector<CDBAssetRec> records;
    CDBAssetRec byId, byName;
    byId.id = a.id;
    byName.folderId = photos;
    byName.name = "b.jpg";
    records.Add(&byId);
    records.Add(&byName);
    std::uint32_t mask = kAssetMaskName | kAssetMaskRating | kAssetMaskFullPath;
    ASSERT_EQ(DBGetAssetInfo(&db, &records, &mask, nullptr), kClientOk);
    EXPECT_EQ(byId.name, "a.jpg");
    EXPECT_EQ(byId.rating, 4);
    EXPECT_EQ(byName.id, b.id);
    EXPECT_NE(byId.fullPath.find("photos"), std::string::npos) << byId.fullPath;
  }

  // The file list's read: rows with their own field sets, none without field IDs.
  {
    const std::int64_t ids[] = {a.id, b.id};
    CDBAssetRec* rows = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(DBGetAssetListByFolder(&db, ids, 2, &keyword, 1, &rows, &count, 0), kClientOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rows[0].id, a.id);
    EXPECT_EQ(rows[1].name, "b.jpg");
    EXPECT_EQ(rows[0].folderId, photos);
    ASSERT_NE(rows[0].fieldValues, nullptr);
    EXPECT_NE(rows[0].fieldValues->Lookup(keyword), nullptr);
    EXPECT_EQ(rows[0].rating, 0);  // not a list column
    delete[] rows;
    rows = nullptr;
    ASSERT_EQ(DBGetAssetListByFolder(&db, ids, 1, nullptr, 0, &rows, &count, 0), kClientOk);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rows[0].fieldValues, nullptr);
    delete[] rows;
  }
  EXPECT_TRUE(Delivered().empty());  // reads change nothing

  // Copying and deleting.
  CDBAssetRec copy;
  ASSERT_EQ(DBCopyAsset(&db, a.id, photos, "c.jpg", &copy), kClientOk);
  EXPECT_NE(copy.id, 0);
  Delivered();
  EXPECT_EQ(DBDeleteAsset(&db, copy.id), kClientOk);
  const std::vector<int> deleted = Delivered();
  ASSERT_FALSE(deleted.empty());

  // The same change again within half a second waits for a drain after that time.
  EXPECT_EQ(DBDeleteAsset(&db, b.id), kClientOk);
  EXPECT_TRUE(Delivered().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  CLocalDatabase none("");
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestProtocol().NoOp(&none, 0, 0), kClientOk);
  EXPECT_EQ(Delivered(), deleted);

  DBClientStop();
  DBClientShutdown();
  EXPECT_EQ(DBAddAsset(&db, &b), kClientShuttingDown);
  EXPECT_EQ(DBGetAssetInfo(&db, nullptr, nullptr, nullptr), kClientShuttingDown);
}

TEST_F(Road, AssetRequestsDepartingFromTheFrame) {
  const std::string folder = catalog::test::NewCatalog("depart");
  CLocalDatabase db(folder);
  std::int64_t photos = 0;
  std::vector<std::int64_t> ids;
  {
    ServiceCatalog setup(folder);
    photos = setup.Folder(setup.Root(), "\\p\\");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
      ids.push_back(setup.NewAsset(photos, name));
  }
  CLocalProtocols& protocol = CDBCommunicationLayer::Instance().RequestProtocol();

  // Sort orders are written, not only filled in.
  const std::int32_t orders[] = {30, 10, 20};
  ASSERT_EQ(protocol.UpdateAssetsByIDs(&db, 0, 0, ids.data(), orders, 3), kClientOk);
  CDBAssetRec* rows = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(DBGetAssetListByFolder(&db, ids.data(), 3, nullptr, 0, &rows, &count, 0), kClientOk);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(rows[0].sortOrder, 30);
  EXPECT_EQ(rows[1].sortOrder, 10);
  delete[] rows;

  // Outputs the list requests leave alone, or clear, when the service fails.
  CDBAssetRec sentinel;
  rows = &sentinel;
  count = 77;
  const std::int64_t absent[] = {ids[0], 424242};
  EXPECT_EQ(DBGetAssetListByFolder(&db, absent, 2, nullptr, 0, &rows, &count, 0), kDbNotFound);
  EXPECT_EQ(rows, &sentinel);
  EXPECT_EQ(count, 77);
  CDBAssetBasicRec* basic = reinterpret_cast<CDBAssetBasicRec*>(&sentinel);
  EXPECT_EQ(protocol.GetAssetBasicInfo(&db, absent, 2, nullptr, 0, &basic, &count), kDbNotFound);
  EXPECT_EQ(basic, nullptr);
  EXPECT_EQ(count, 0);

  // One notification for a batch, whatever its outcome.
  Delivered();
  CDBAssetRec pattern;
  pattern.rating = 5;
  pattern.columnMask = kAssetMaskRating;
  EXPECT_EQ(protocol.UpdateAssetsAndNotify(&db, nullptr, 0, &pattern), kClientOk);
  EXPECT_TRUE(Delivered().empty());
  const std::int64_t withMissing[] = {ids[0], 555555, ids[2]};
  EXPECT_EQ(protocol.UpdateAssetsAndNotify(&db, withMissing, 3, &pattern), kClientOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(protocol.NoOp(&db, 0, 0), kClientOk);
  const std::vector<int> batch = Delivered();
  EXPECT_NE(std::count(batch.begin(), batch.end(), 255), 0);
  RecordPtrVector<CDBAssetRec> check;
  CDBAssetRec firstRec, third;
  firstRec.id = ids[0];
  third.id = ids[2];
  check.Add(&firstRec);
  check.Add(&third);
  std::uint32_t mask = kAssetMaskRating | kAssetMaskFolderId;
  ASSERT_EQ(DBGetAssetInfo(&db, &check, &mask, nullptr), kClientOk);
  EXPECT_EQ(firstRec.rating, 5);
  EXPECT_EQ(third.rating, 5);
  EXPECT_EQ(third.folderId, photos);

  // The scan information lands in the caller's own records.
  CDBAssetRec known, unknown;
  known.folderId = unknown.folderId = photos;
  known.name = "1.jpg";
  unknown.name = "9.jpg";
  RecordPtrVector<CDBAssetRec> scan;
  scan.Add(&known);
  scan.Add(&unknown);
  std::uint32_t scanMask = kAssetMaskName;
  ASSERT_EQ(DBGetScanInfo(&db, &scan, &scanMask, nullptr, 0, 0, 0, 0, 0), kClientOk);
  EXPECT_NE(known.scanStatus, CDBAssetTable::kScanNotCatalogued);
  EXPECT_EQ(unknown.scanStatus, CDBAssetTable::kScanNotCatalogued);
  EXPECT_EQ(DBGetScanInfo(&db, nullptr, &scanMask, nullptr, 0, 0, 0, 0, 0), kDbInvalidArg);
}

}  // namespace
