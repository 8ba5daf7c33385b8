// The thumbnail requests through the client entry points and the protocol: JPEG thumbnails
// stored and read back, the batch of a file-list page, the definition requests that change
// nothing, and the answers given without a connection.
#include <gtest/gtest.h>

#include <vector>

#include "../service_fixture.h"
#include "../thumbnail_fixture.h"
#include "request_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

constexpr std::int64_t kLarge = 1;

}  // namespace

using ThumbnailRequests = RequestTest;

TEST_F(ThumbnailRequests, StoreReadTestAndDeleteThroughTheEntryPoints) {
  const std::string folder = NewCatalog("threq");
  std::int64_t root = 0, asset = 0;
  {
    ServiceCatalog c(folder);
    root = c.Root();
    asset = c.NewAsset(root, "beach.jpg");
  }
  CLocalDatabase db(folder);
  const std::string jpeg = MakeJpeg(160, 120, 11);
  CDBThumbnailRec rec = ThumbnailOf(kLarge, asset, jpeg, 160, 120);
  ASSERT_EQ(DBSetThumbnailInfo(&db, &rec), kClientOk);
  CDBThumbnailRec twice = rec;
  EXPECT_EQ(Protocol(db).AddThumbnail(&db, &twice), kDbExists);

  CDBThumbnailRec byAsset, byFolder;
  ASSERT_EQ(DBGetThumbnailInfo(&db, kLarge, asset, &byAsset), kClientOk);
  ASSERT_EQ(DBGetThumbnailInfoByFolder(&db, kLarge, root, "beach.jpg", &byFolder), kClientOk);
  EXPECT_EQ(byAsset.GetData(), jpeg);
  EXPECT_EQ(byFolder.GetData(), jpeg);
  EXPECT_EQ(IdentifySize(byFolder.GetData()), "160x120");

  std::int32_t flag = -1;
  EXPECT_EQ(Protocol(db).DoesThumbnailExist(&db, kLarge, asset, &flag), kClientOk);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DBDoAnyThumbnailsExistInFolder(&db, root, &flag, 0), kClientOk);
  EXPECT_EQ(flag, 1);
  std::int32_t count = -1;
  EXPECT_EQ(DBGetThumbnailCount(&db, &count, 0), kClientOk);
  EXPECT_EQ(count, 1);

  // An edit from a stale record is refused; the fresh one goes through.
  CDBThumbnailRec stale = byAsset;
  ASSERT_EQ(Protocol(db).EditThumbnail(&db, &byAsset), kClientOk);
  EXPECT_EQ(Protocol(db).EditThumbnail(&db, &stale), kDbChanged);

  EXPECT_EQ(DBDeleteThumbnailsInFolder(&db, root, 0), kClientOk);
  EXPECT_EQ(DBGetThumbnailInfo(&db, kLarge, asset, &byAsset), kDbNotFound);
  EXPECT_EQ(DBGetThumbnailCount(&db, &count, 1), kClientOk);
  EXPECT_EQ(count, 1);  // the deleted row still counts among all rows
  EXPECT_EQ(DBDeleteThumbnail(&db, kLarge, rec.id), kDbNotFound);
  EXPECT_EQ(DBGetThumbnailInfo(&db, 77, asset, &byAsset), kDbNoTable);
}

TEST_F(ThumbnailRequests, BatchServesAPageAndAnEmptyPageNeedsNoConnection) {
  const std::string folder = NewCatalog("batch");
  std::vector<std::int64_t> assets;
  {
    ServiceCatalog c(folder);
    const std::int64_t root = c.Root();
    for (int i = 0; i < 4; ++i) assets.push_back(c.NewAsset(root, "p" + std::to_string(i)));
  }
  CLocalDatabase db(folder);
  const std::string jpeg = MakeJpeg(160, 120, 12);
  for (std::size_t i = 0; i < assets.size(); i += 2) {
    CDBThumbnailRec rec = ThumbnailOf(kLarge, assets[i], jpeg, 160, 120);
    ASSERT_EQ(DBSetThumbnailInfo(&db, &rec), kClientOk);
  }
  std::vector<CDBThumbnailRec> page(assets.size());
  for (std::size_t i = 0; i < assets.size(); ++i) page[i].assetId = assets[i];
  ASSERT_EQ(Protocol(db).GetThumbnailBatch(&db, kLarge, page.data(), std::int32_t(page.size())),
            kClientOk);
  for (std::size_t i = 0; i < page.size(); ++i)
    EXPECT_EQ(page[i].GetData(), i % 2 == 0 ? jpeg : "") << i;

  // No connection for an empty page, even to a folder that holds no catalog.
  const std::int64_t connects = CConnectionManager::Instance().ConnectCount();
  CLocalDatabase nowhere(picora::test::MakeTempDir("none").string() + "/");
  EXPECT_EQ(Protocol(nowhere).GetThumbnailBatch(&nowhere, kLarge, page.data(), 0), kClientNoHandle);
  EXPECT_EQ(CConnectionManager::Instance().ConnectCount(), connects);
  // A negative count is refused before any record is touched.
  EXPECT_EQ(Protocol(db).GetThumbnailBatch(&db, kLarge, page.data(), -1), kDbInvalidArg);
  EXPECT_EQ(page[0].GetData(), jpeg);
}

TEST_F(ThumbnailRequests, DefinitionsAreListedAndNeverChanged) {
  const std::string folder = NewCatalog("defs");
  CLocalDatabase db(folder);
  CDBProtocolsBase& p = Protocol(db);
  CDBThumbDefnRec* rows = nullptr;
  std::uint32_t count = 0;
  ASSERT_EQ(p.GetThumbDefnList(&db, &rows, &count), kClientOk);
  ASSERT_EQ(count, 2u);
  foundation::CollectionClass<CDBThumbDefnRec> expected;
  {
    ServiceCatalog c(folder);
    ASSERT_EQ(c.conn.GetThumbnailInterface()->GetThumbDefnList(&expected), kDbOk);
  }
  int i = 0;
  for (auto* d = expected.GetFirst(); d; d = expected.GetNext(), ++i) {
    EXPECT_EQ(rows[i].id, d->id);
    EXPECT_EQ(rows[i].width, d->width);
    EXPECT_EQ(rows[i].height, d->height);
    EXPECT_EQ(rows[i].quality, d->quality);
    EXPECT_EQ(rows[i].ts, d->ts);
  }
  delete[] rows;

  const auto before = CatalogBytes(folder);
  CDBThumbDefnRec defn;
  defn.width = defn.height = 640;
  EXPECT_EQ(p.AddThumbDefn(&db, &defn), kDbNotSupported);
  EXPECT_EQ(p.EditThumbDefn(&db, &defn), kDbNotSupported);
  EXPECT_EQ(p.DeleteThumbDefn(&db, kLarge), kDbNotSupported);
  CDBThumbnailRec rec;
  EXPECT_EQ(p.GetThumbnailInfoUnsupported(&db, 4242, &rec), kDbNotSupported);
  EXPECT_EQ(rec.id, 4242);
  EXPECT_EQ(CatalogBytes(folder), before);

  // A row array that cannot be made: 615, count 0 and no rows.
  FrameFaults::FailNextRowArray() = true;
  rows = Untouched<CDBThumbDefnRec>();
  EXPECT_EQ(p.GetThumbDefnList(&db, &rows, &count), kClientNoResultMemory);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(rows, nullptr);
}
