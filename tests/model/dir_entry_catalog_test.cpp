// The item record over a real catalog reached through the client: binding to rows by folder
// and name, two windows binding the same files at once, the image-type answers from the
// catalog's "ImageType" list, archives, type colours, and file times that stay UTC whatever
// the time zone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "item_fixture.h"

namespace {

namespace fs = std::filesystem;
using model_test::Hub;

// An empty zip archive: only its end-of-directory record, as the format defines it.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

struct CatalogItems : model_test::PlugInSuite {
  void SetUp() override {
    root = picora::test::MakeTempDir("catitems");
    fs::create_directories(root / "sub");
    model_test::WritePicture(root / "a.jpg", 64, 48);
    model_test::WritePicture(root / "b.png", 40, 30);
    picora::test::WriteFile(root / "pics.zip", kEmptyZip);
    picora::test::WriteFile(root / "plain.txt", "text");
    store = std::make_unique<model_test::ClientCatalog>(root.string());
    store->Bind(hub);
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
    store.reset();
  }
  std::string P(const std::string& name) const { return (root / name).string(); }
  DirEntryRefCountPtr Item(const std::string& name) { return hub.GetItem(P(name)); }
  // A second window's hub over the same catalog.
  std::unique_ptr<Hub> OtherHub() {
    auto other = std::make_unique<Hub>();
    store->Bind(*other);
    return other;
  }

  fs::path root;
  Hub hub;
  std::unique_ptr<model_test::ClientCatalog> store;
};

TEST_F(CatalogItems, AssetIdModesFindAndMakeRows) {
  DirEntryRefCountPtr item = Item("a.jpg");
  EXPECT_EQ(item->GetAssetId(0), 0);
  EXPECT_EQ(item->GetAssetId(1), 0) << "not catalogued: mode 1 makes nothing";
  ASSERT_TRUE(item->ReadFileData());
  const std::int64_t id = item->GetAssetId(2);
  ASSERT_NE(id, 0);
  EXPECT_NE(item->GetFolderId(), 0) << "the folder's row was made on the way";

  // A change written by one window is read by another that finds the row by name.
  catalog::CDBAssetRec* rec = item->LockRecord();
  rec->rating = 4;
  rec->caption = "harbour";
  rec->columnMask |= catalog::kAssetMaskRating | catalog::kAssetMaskCaption;
  rec->changedMask |= catalog::kAssetMaskRating | catalog::kAssetMaskCaption;
  item->UnlockRecord();
  item->MarkScanComplete();
  item->WriteAssetRecord(false);

  std::unique_ptr<Hub> other = OtherHub();
  DirEntryRefCountPtr again = other->GetItem(P("a.jpg"));
  EXPECT_TRUE(again->LoadColumns(catalog::kAssetMaskRating | catalog::kAssetMaskCaption))
      << "catalogued: the scan mark came along";
  catalog::CDBAssetRec copy = *again->LockRecord();
  again->UnlockRecord();
  EXPECT_EQ(copy.rating, 4);
  EXPECT_EQ(copy.caption, "harbour");
  EXPECT_EQ(again->GetAssetId(1), id) << "found by folder and name";
  EXPECT_TRUE(again->IsCatalogued());
  EXPECT_FALSE(other->GetItem(P("b.png"))->IsCatalogued());

  // An uncatalogued file in mode 1 reads nothing from disk.
  DirEntryRefCountPtr png = other->GetItem(P("b.png"));
  EXPECT_FALSE(png->EnsureFileColumns(catalog::kAssetMaskSize, 1));
  EXPECT_FALSE(png->LockRecord()->columnMask & catalog::kAssetMaskSize);
  png->UnlockRecord();
}

TEST_F(CatalogItems, TwoWindowsBindTheSameFilesAtOnce) {
  constexpr int kFiles = 500;
  fs::create_directories(root / "many");
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("many/f" + std::to_string(i) + ".jpg");
    picora::test::WriteFile(root / names.back(), "x");
  }
  std::unique_ptr<Hub> other = OtherHub();
  std::vector<DirEntryRefCountPtr> mine, theirs;
  for (const std::string& name : names) {
    mine.push_back(hub.GetItem(P(name)));
    theirs.push_back(other->GetItem(P(name)));
  }
  auto bind = [](std::vector<DirEntryRefCountPtr>& items) {
    for (auto& item : items) item->GetAssetId(2);
  };
  std::thread first(bind, std::ref(mine));
  std::thread second(bind, std::ref(theirs));
  first.join();
  second.join();

  std::set<std::int64_t> ids;
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(names[std::size_t(i)]);
    const std::int64_t id = mine[std::size_t(i)]->GetAssetId(0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(theirs[std::size_t(i)]->GetAssetId(0), id) << "both windows hold the one row";
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), std::size_t(kFiles));
  // The catalog finds each name's one row under the ID both items hold.
  const std::int64_t folder = mine[0]->GetFolderId();
  for (int i = 0; i < kFiles; i += 50) {
    std::int64_t id = 0;
    ASSERT_EQ(catalog::DBGetAssetID(store->db.get(), folder,
                                    fs::path(names[std::size_t(i)]).filename().c_str(), &id),
              catalog::kClientOk);
    EXPECT_EQ(id, mine[std::size_t(i)]->GetAssetId(0));
  }
}

TEST_F(CatalogItems, ImageTypesFromTheCatalogsList) {
  struct Case {
    const char* name;
    bool exif;
  } cases[] = {{"a.jpg", true}, {"b.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool exif = !c.exif;
    EXPECT_TRUE(Item(c.name)->IsExifFormat(exif, 5));
    EXPECT_EQ(exif, c.exif);
    EXPECT_TRUE(Item(c.name)->IsImage());
  }
  // Records from the catalog: the unknown format (key 1) is no image.
  struct Record {
    const char* type;
    bool image;
  } records[] = {{"JPG", true}, {"unknown", false}};
  for (const Record& r : records) {
    SCOPED_TRACE(r.type);
    auto rec = std::make_unique<catalog::CDBAssetRec>();
    rec->fullPath = P("a.jpg");
    rec->name = "a.jpg";
    rec->imageType = store->imageTypeIds[r.type];
    rec->lastScanComplete = catalog::DBDateTime::FromValue(134000000000000000ull);
    rec->columnMask = catalog::kAssetMaskImageType | catalog::kAssetMaskLastScanComplete |
                      catalog::kAssetMaskName | catalog::kAssetMaskFullPath;
    auto item = std::make_shared<CDirEntry>(std::move(rec), &hub);
    EXPECT_EQ(item->IsImage(), r.image);
  }
  // Negative and unknown modes fetch nothing.
  model_test::WritePicture(root / "c.png", 8, 8);
  DirEntryRefCountPtr fresh = Item("c.png");
  for (int mode : {-1, 6}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(fresh->EnsureImageType(mode));
    EXPECT_FALSE(fresh->EnsureFileColumns(catalog::kAssetMaskSize, mode));
    EXPECT_FALSE(fresh->EnsureImageColumns(catalog::kAssetMaskWidth, mode));
    EXPECT_EQ(
        fresh->LockRecord()->columnMask &
            (catalog::kAssetMaskImageType | catalog::kAssetMaskSize | catalog::kAssetMaskWidth),
        0u);
    fresh->UnlockRecord();
  }
  EXPECT_EQ(fresh->GetAssetId(1), 0);
}

TEST_F(CatalogItems, ArchivesAreFoldersOnlyWhenAsked) {
  DirEntryRefCountPtr zip = Item("pics.zip");
  EXPECT_TRUE(zip->IsArchive());
  EXPECT_FALSE(zip->IsFolder(false));
  EXPECT_TRUE(zip->IsFolder(true));
  EXPECT_FALSE(zip->GetFolder(false, false));
  EXPECT_TRUE(zip->GetFolder(false, true));
  EXPECT_FALSE(Item("plain.txt")->IsFolder(true));
}

TEST_F(CatalogItems, TypeColoursMixWithTheWindow) {
  const COLORREF saved = CDirEntry::GetWindowColor();
  CDirEntry::SetWindowColor(RGB(255, 255, 255));
  const std::uint32_t key = manager->GetDecoderFormatForFile("a.jpg");
  ASSERT_NE(key, 0u);
  COLORREF colour = 0;
  ASSERT_TRUE(Item("a.jpg")->GetTypeColor(colour));
  std::int64_t own = manager->GetDecoderFormatColor(key);
  if (own == -1) own = 0x00FFFF;  // a format without a colour of its own shows yellow
  const COLORREF expected =
      RGB((GetRValue(own) + 255) / 2, (GetGValue(own) + 255) / 2, (GetBValue(own) + 255) / 2);
  EXPECT_EQ(colour, expected);
  if (manager->GetDecoderFormatColor(key) == -1) {
    EXPECT_EQ(colour, COLORREF(0x7FFFFF)) << "yellow on white";
  }
  COLORREF none = 0;
  EXPECT_FALSE(Item("plain.txt")->GetTypeColor(none)) << "no decoder, no colour";
  CDirEntry::SetWindowColor(saved);
}

// File times stay UTC: the same file gives the same stored dates in any time zone, on both
// sides of a daylight-saving change, and items read after the zone changed agree with what
// the catalog holds.
TEST_F(CatalogItems, FileTimesStayUtcAcrossZonesAndDaylightSaving) {
  // 2026-03-08 06:30 and 07:30 UTC lie either side of New York's change to summer time;
  // 2026-07-01 12:00 UTC is deep in it.
  const std::time_t times[] = {1772951400, 1772955000, 1782907200};
  std::vector<std::string> names;
  for (std::time_t t : times) {
    names.push_back("t" + std::to_string(t) + ".jpg");
    picora::test::WriteFile(root / names.back(), "x");
    const timespec both[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P(names.back()).c_str(), both, 0), 0);
  }
  auto fileTime = [](std::time_t t) { return std::uint64_t(t) * 10000000 + 116444736000000000ull; };
  auto modified = [](const DirEntryRefCountPtr& item) {
    const std::uint64_t v = item->LockRecord()->ftModified.Value();
    item->UnlockRecord();
    return v;
  };

  for (const char* zone : {"Asia/Taipei", "America/New_York"}) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    std::unique_ptr<Hub> window = OtherHub();
    for (std::size_t i = 0; i < names.size(); ++i) {
      DirEntryRefCountPtr item = window->GetItem(P(names[i]));
      ASSERT_TRUE(item->ReadFileData());
      EXPECT_EQ(modified(item), fileTime(times[i])) << names[i];
    }
  }

  // Catalogued under New York time, read again under Taipei time: the same dates, and the
  // scan mark still matches the file.
  for (const std::string& name : names) {
    DirEntryRefCountPtr item = Item(name);
    ASSERT_TRUE(item->ReadFileData());
    ASSERT_NE(item->GetAssetId(2), 0);
    item->MarkScanComplete();
    item->WriteAssetRecord(false);
  }
  ::setenv("TZ", "Asia/Taipei", 1);
  ::tzset();
  std::unique_ptr<Hub> later = OtherHub();
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    DirEntryRefCountPtr fromCatalog = later->GetItem(P(names[i]));
    ASSERT_TRUE(fromCatalog->LoadColumns(catalog::kAssetMaskFtModified));
    std::unique_ptr<Hub> disk = OtherHub();
    DirEntryRefCountPtr fromDisk = disk->GetItem(P(names[i]));
    ASSERT_TRUE(fromDisk->ReadFileData());
    EXPECT_EQ(modified(fromCatalog), fileTime(times[i]));
    EXPECT_EQ(modified(fromDisk), modified(fromCatalog));
    EXPECT_EQ(fromCatalog->GetLastScanValue(), modified(fromDisk)) << "not seen as changed";
  }
}

}  // namespace
