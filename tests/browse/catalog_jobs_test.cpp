// Cataloguing on a real catalog with files made by ImageMagick: the visiting order the
// window steers, four workers giving the catalog one worker gives, seven workers storing
// every record's size and thumbnail, a cancel inside a tall TIFF, the window going away mid-scan,
// and the main road: a browsed folder of JPEGs catalogued with thumbnails, announced item by item,
// and a rescan that decodes nothing.
#include "browse/catalog_jobs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../model/catalog_hub.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "browse/thumbnail_cache_impl.h"
#include "bundled_plugins.h"
#include "catalog/client/client_codes.h"
#include "model/browse_messages.h"
#include "model/database_session.h"
#include "model/image_metadata_io.h"
#include "model/metadata_value.h"
#include "plugins/image/image.h"
#include "test_view_filter.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// JPEGs made once per run by ImageMagick (three pictures, copied under many names).
fs::path JpegSource(int variant) {
  static const fs::path folder = picora::test::MakeTempDir("catalog-jpegs");
  const fs::path file = folder / ("v" + std::to_string(variant % 3) + ".jpg");
  if (!fs::exists(file)) {
    static const char* kinds[] = {"plasma:fractal", "gradient:red-blue", "xc:orange"};
    const std::string command = "convert -seed 7 -size 320x240 " + std::string(kinds[variant % 3]) +
                                " -quality 85 '" + file.string() + "' 2>/dev/null";
    EXPECT_EQ(Shell(command), 0) << command;
  }
  return file;
}

void MakeJpegs(const fs::path& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d.jpg", i);
    fs::copy_file(JpegSource(i % 3), folder / name, fs::copy_options::overwrite_existing);
  }
}

// The owner window: records the scan's messages and takes what they carry.
class ScanWindow : public ui::Wnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg < platform::WM_APP + 2 || msg > platform::WM_APP + 10)
      return ui::Wnd::WindowProc(msg, wParam, lParam);
    if (msg == kScanThumbnailReady) ready.push_back(std::int32_t(lParam));
    if (msg == WM_JOB_FINISHED) ++finished;
    if (msg == WM_JOB_PROGRESS) progress.emplace_back(int(wParam), int(lParam));
    if (msg == WM_SCAN_ITEM_ADDED) {
      std::unique_ptr<DirEntryRefCountPtr> item(reinterpret_cast<DirEntryRefCountPtr*>(lParam));
      added.push_back((*item)->GetName());
      return 1;
    }
    if (msg == WM_BROWSE_COMPLETED) {
      std::unique_ptr<std::shared_ptr<ScanJob>> job(
          reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam));
      if (onCompleted) onCompleted(*job);
    }
    return 0;
  }
  std::vector<std::int32_t> ready;
  std::vector<std::string> added;
  std::vector<std::pair<int, int>> progress;  // (done, total) of each progress message
  int finished = 0;
  std::function<void(const std::shared_ptr<ScanJob>&)> onCompleted;
};

// A catalog hub with a thumbnail cache, as a browser window's hub has.
struct ScanHub : model_test::CatalogHub {
  using CatalogHub::CatalogHub;
  CThumbnailCache* GetThumbnailCache() override { return &cache; }
  // The window's metadata manager over the same catalog, joined on first use.
  CMetadataManager* GetMetadataManager() override {
    if (!withMetadata) return nullptr;
    std::call_once(metadataOnce, [this] {
      metadata = std::make_unique<CMetadataManager>(this, session.GetHandle());
      metadata->Init();
    });
    return metadata.get();
  }
  CThumbnailCacheImpl cache{this};
  bool withMetadata = false;
  std::once_flag metadataOnce;
  std::unique_ptr<CMetadataManager> metadata;
};

struct CatalogJobs : model_test::CatalogHubTest<ScanHub> {
  static void SetUpTestSuite() { picora::test::BundledPlugInsSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { picora::test::BundledPlugInsSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
    browse::BrowseScanSettings() = [](DataManager&) {
      browse::ScanSettings settings;
      settings.thumbWidth = 100;
      settings.thumbHeight = 75;
      settings.maxDisplayThumbSize = 160;
      return settings;
    };
    manager = std::make_unique<CBrowseAndScanManager>(hub.get());
  }
  void TearDown() override {
    manager.reset();
    browse::BrowseScanSettings() = {};
    CatalogHubTest::TearDown();
  }
  static CScanParam Thumbnails(int workers) {
    CScanParam scan;
    scan.makeThumbnails = true;
    scan.readMetadata = true;
    scan.dateMode = 2;
    scan.workerThreads = workers;
    return scan;
  }
  CDirRefTable Items(const std::vector<fs::path>& paths) {
    CDirRefTable items;
    for (const fs::path& p : paths) items.push_back(hub->LookupItem(p.string()));
    return items;
  }
  // The catalog's record of a file, read afresh by folder and name.
  bool Record(ScanHub& on, const fs::path& file, catalog::CDBAssetRec& out) {
    DirEntryRefCountPtr folder = on.LookupItem(file.parent_path().string());
    FolderPtr f = folder ? folder->GetFolder() : nullptr;
    std::int64_t folderId = 0, assetId = 0;
    if (!f || !f->GetFolderRecord(folderId, assetId, &on, false)) return false;
    out = catalog::CDBAssetRec();
    out.folderId = folderId;
    out.name = file.filename().string();
    catalog::RecordPtrVector<catalog::CDBAssetRec> records;
    records.Add(&out);
    std::uint32_t mask = catalog::kAssetMaskAllColumns;
    // A name without a row answers too, as missing (3): only a row read counts.
    return on.session.GetAssetInfo(records, mask, {}) && out.found == 1;
  }
  // The stored small thumbnail's pixels, or empty.
  std::vector<std::uint8_t> SmallThumbnail(ScanHub& on, std::int64_t assetId) {
    imaging::SharedDib* dib = nullptr;
    if (!on.session.ReadStoredThumbnail(assetId, dib, 2) || !dib) return {};
    std::vector<std::uint8_t> bytes(dib->dib.bits, dib->dib.bits + dib->dib.GetImageSize());
    bytes.push_back(std::uint8_t(dib->dib.GetWidth()));
    bytes.push_back(std::uint8_t(dib->dib.GetHeight()));
    dib->Release();
    return bytes;
  }

  ScanWindow window;
  std::unique_ptr<CBrowseAndScanManager> manager;
};

// ---------------------------------------------------------------- the visiting order

TEST_F(CatalogJobs, TheWindowSteersTheOrderAndFilesComeBeforeFolders) {
  const fs::path folder = t / "order";
  MakeJpegs(folder, 10);
  fs::create_directories(folder / "sub1");
  fs::create_directories(folder / "sub2");
  std::vector<fs::path> paths;
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d.jpg", i);
    paths.push_back(folder / name);
  }
  paths.push_back(folder / "sub1");
  paths.push_back(folder / "sub2");

  struct Case {
    int answer;
    std::vector<int> order;
  };
  const Case cases[] = {
      {5, {0, 5, 6, 7, 8, 9, 1, 2, 3, 4, 10, 11}},
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      // An answer not below the item count ends the scan after the first item.
      {12, {0}},
  };
  for (const Case& c : cases) {
    window.added.clear();
    CScanParam scan;
    scan.workerThreads = 1;
    int answer = c.answer;
    scan.priorityCallback = [](void* context) { return *static_cast<int*>(context); };
    scan.callbackContext = &answer;
    manager->StartScan(scan, window.GetSafeHwnd(), Items(paths), true);
    std::vector<std::string> expected;
    for (int i : c.order) expected.push_back(paths[std::size_t(i)].filename().string());
    EXPECT_EQ(window.added, expected) << "answer " << c.answer;
  }
}

// A long listing tells the window its progress once per whole percent, not once per item: a
// message per item flooded the window's queue and the indicator stayed at 0 % to the end.
TEST_F(CatalogJobs, ALongScanPostsItsProgressOncePerPercentUpToTheEnd) {
  const fs::path folder = t / "long";
  fs::create_directories(folder);
  std::vector<fs::path> paths;
  for (int i = 0; i < 450; ++i) {
    paths.push_back(folder / ("f" + std::to_string(i) + ".txt"));
    picora::test::WriteFile(paths.back(), "x");
  }
  CScanParam scan;
  scan.workerThreads = 2;
  ASSERT_TRUE(manager->StartScan(scan, window.GetSafeHwnd(), Items(paths), false));
  ASSERT_TRUE(
      PumpUntil([&] { return !window.progress.empty() && window.progress.back().first == 450; }));
  EXPECT_LE(window.progress.size(), 101u);
  EXPECT_GE(window.progress.size(), 90u);
  int previous = -1;
  for (const auto& [done, total] : window.progress) {
    EXPECT_EQ(total, 450);
    const int percent = done * 100 / total;
    EXPECT_GT(percent, previous) << done;
    previous = percent;
  }
}

// ---------------------------------------------------------------- workers

TEST_F(CatalogJobs, FourWorkersGiveTheCatalogOneWorkerGives) {
  // Two folders of the same files with the same times: one catalogued by one worker, the
  // other by four.
  const fs::path one = t / "one", four = t / "four";
  MakeJpegs(one, 24);
  fs::create_directories(four);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(one)) {
    names.push_back(entry.path().filename().string());
    fs::copy_file(entry.path(), four / names.back());
    fs::last_write_time(four / names.back(), fs::last_write_time(entry.path()));
  }
  std::sort(names.begin(), names.end());
  std::vector<fs::path> ones, fours;
  for (const std::string& name : names) {
    ones.push_back(one / name);
    fours.push_back(four / name);
  }
  ASSERT_TRUE(manager->StartScan(Thumbnails(1), nullptr, Items(ones), false));
  ASSERT_TRUE(manager->StartScan(Thumbnails(4), nullptr, Items(fours), false));

  for (std::size_t i = 0; i < names.size(); ++i) {
    catalog::CDBAssetRec a, b;
    ASSERT_TRUE(Record(*hub, ones[i], a)) << ones[i];
    ASSERT_TRUE(Record(*hub, fours[i], b)) << fours[i];
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 240);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.bpp, b.bpp);
    EXPECT_EQ(a.imageType, b.imageType);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.ftModified.Value(), b.ftModified.Value());
    EXPECT_EQ(a.lastScanComplete.Value(), a.ftModified.Value());
    EXPECT_EQ(a.lastScanComplete.Value(), b.lastScanComplete.Value());
    EXPECT_EQ(a.zavDate.Value(), a.ftModified.Value()) << "date mode 2";
    EXPECT_EQ(a.zavDate.Value(), b.zavDate.Value());
    const auto thumbA = SmallThumbnail(*hub, a.id);
    EXPECT_FALSE(thumbA.empty()) << names[i];
    EXPECT_EQ(thumbA, SmallThumbnail(*hub, b.id)) << names[i];
  }
}

TEST_F(CatalogJobs, ManyWorkersStoreEverySizeAndThumbnail) {
  // Seven workers over 300 new files, by both the folder catalogue (records added as new)
  // and the update scan, a few times over: a record that lost its size or thumbnail to a
  // neighbouring worker shows up as a width of 0 or no stored picture.
  struct Case {
    const char* name;
    bool folderCatalogue;
  };
  const Case cases[] = {{"catalogue", true}, {"update", false}};
  constexpr int kRounds = 2;
  for (int round = 0; round < kRounds; ++round) {
    for (const Case& c : cases) {
      const fs::path folder = t / (std::string(c.name) + std::to_string(round));
      MakeJpegs(folder, 300);
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
      ASSERT_EQ(files.size(), 300u);
      if (c.folderCatalogue) {
        CBrowseParam request;
        request.items.push_back(hub->LookupItem(folder.string()));
        ASSERT_TRUE(manager->CatalogFoldersNow(request, Thumbnails(7), nullptr));
      } else {
        ASSERT_TRUE(manager->StartScan(Thumbnails(7), nullptr, Items(files), false));
      }
      int missing = 0;
      for (const fs::path& file : files) {
        catalog::CDBAssetRec record;
        const bool found = Record(*hub, file, record);
        const bool whole = found && record.width == 320 && record.height == 240 && record.id != 0 &&
                           !SmallThumbnail(*hub, record.id).empty();
        if (!whole && ++missing <= 5)
          ADD_FAILURE() << c.name << " round " << round << ": " << file.filename() << " found "
                        << found << " width " << record.width << " id " << record.id;
      }
      EXPECT_EQ(missing, 0) << c.name << " round " << round;
    }
  }
}

// ---------------------------------------------------------------- cancelling

TEST_F(CatalogJobs, ACancelStopsATallTiffWithinABand) {
  // ImageMagick's pixel cache refuses 20,000 rows; libtiff's own converter makes the file
  // from a grey ramp in strips of 16 rows.
  const fs::path ramp = t / "tall.pgm", file = t / "tall.tif";
  {
    std::string pgm = "P5 64 20000 255\n";
    for (int y = 0; y < 20000; ++y) pgm.append(64, char(y * 255 / 20000));
    picora::test::WriteFile(ramp, pgm);
  }
  ASSERT_EQ(Shell("ppm2tiff -r 16 '" + ramp.string() + "' '" + file.string() + "'"), 0);
  struct Case {
    int cancelAfter;  // checks answered "go on" before the cancel
    int checks;
  };
  const Case cases[] = {{3, 4}, {0, 1}, {150, 151}};
  for (const Case& c : cases) {
    plugins::Image image(file.string().c_str());
    plugins::DecodeParams params;
    params.width = params.height = 160;
    int checks = 0;
    bool threw = false;
    const bool ok = browse::DecodeForThumbnail(
        image, params, [&] { return checks++ >= c.cancelAfter; }, threw);
    EXPECT_FALSE(ok) << c.cancelAfter;
    EXPECT_FALSE(threw);
    EXPECT_EQ(checks, c.checks) << c.cancelAfter;
    EXPECT_FALSE(image.IsDecoding());
  }
  // The whole decode asks once per band of 100 rows.
  plugins::Image image(file.string().c_str());
  plugins::DecodeParams params;
  params.width = params.height = 160;
  int bands = 0;
  bool threw = false;
  EXPECT_TRUE(browse::DecodeForThumbnail(
      image, params, [&] { return ++bands < 0; }, threw));
  EXPECT_EQ(bands, 200);

  // A scan stopped by its quit flag writes no record for the file.
  std::atomic<bool> quit{true};
  EXPECT_FALSE(manager->StartScan(Thumbnails(1), nullptr, Items({file}), false, &quit));
  catalog::CDBAssetRec record;
  EXPECT_FALSE(Record(*hub, file, record) && record.lastScanComplete.Value() != 0);
}

TEST_F(CatalogJobs, TheWindowGoesAwayMidScan) {
  const fs::path folder = t / "gone";
  MakeJpegs(folder, 80);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  auto owner = std::make_unique<ScanWindow>();
  ASSERT_TRUE(manager->StartRescan(Thumbnails(3), owner->GetSafeHwnd(), Items(files), true));
  ASSERT_TRUE(PumpUntil([&] { return !owner->ready.empty(); }));
  owner.reset();    // the window goes while the scan runs
  manager.reset();  // cancels and waits for the scanner
  SUCCEED();
}

// ---------------------------------------------------------------- the main road

TEST_F(CatalogJobs, ABrowsedFolderIsCataloguedWithThumbnailsAndARescanDecodesNothing) {
  const fs::path folder = t / "road";
  MakeJpegs(folder, 300);
  TestViewFilter filter{hub.get()};
  const CScanParam scan = Thumbnails(1);
  window.onCompleted = [&](const std::shared_ptr<ScanJob>& job) {
    manager->StartScanForJob(&scan, job);
  };
  CBrowseParam request;
  request.kind = CBrowseParam::kFolders;
  request.viewFilter = &filter;
  request.items.push_back(hub->LookupItem(folder.string()));
  ASSERT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
  ASSERT_TRUE(PumpUntil([&] { return window.finished > 0; }, 120000));

  CDirRefTable shown;
  filter.GetItems(shown);
  ASSERT_EQ(shown.size(), 300u);
  // One WM_THUMBNAIL_READY per item, each naming a shown item.
  std::vector<std::int32_t> serials;
  for (const DirEntryRefCountPtr& item : shown) serials.push_back(item->GetSerial());
  std::vector<std::int32_t> ready = window.ready;
  std::sort(ready.begin(), ready.end());
  std::sort(serials.begin(), serials.end());
  EXPECT_EQ(ready, serials);
  for (const DirEntryRefCountPtr& item : shown) {
    catalog::CDBAssetRec record;
    ASSERT_TRUE(Record(*hub, item->GetPath(), record)) << item->GetPath();
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
    EXPECT_FALSE(SmallThumbnail(*hub, record.id).empty()) << item->GetPath();
  }
  EXPECT_GT(hub->cache.GetCount(), 0u);

  // The same folder again: every record is up to date, so nothing is decoded and no
  // thumbnail reaches the (emptied) cache.
  hub->cache.Clear();
  window.finished = 0;
  window.ready.clear();
  request.resetMasterList = true;
  ASSERT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
  ASSERT_TRUE(PumpUntil([&] { return window.finished > 0; }, 60000));
  EXPECT_EQ(window.ready.size(), 300u);
  EXPECT_EQ(hub->cache.GetCount(), 0u);
}

// ---------------------------------------------------------------- names with case

// Linux file systems tell "IMG_1.JPG" from "img_1.jpg": each is its own item and its own
// catalog row, with its own thumbnail, rating and deletion.
struct CaseNames : CatalogJobs {
  // Browses the folder as a window does and catalogues what it lists; the names shown.
  std::vector<std::string> BrowseAndScan(const fs::path& folder) {
    TestViewFilter filter{hub.get()};
    const CScanParam scan = Thumbnails(1);
    window.onCompleted = [&](const std::shared_ptr<ScanJob>& job) {
      manager->StartScanForJob(&scan, job);
    };
    window.finished = 0;
    CBrowseParam request;
    request.kind = CBrowseParam::kFolders;
    request.viewFilter = &filter;
    request.resetMasterList = true;
    request.items.push_back(hub->LookupItem(folder.string()));
    EXPECT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
    EXPECT_TRUE(PumpUntil([&] { return window.finished > 0; }, 60000));
    window.onCompleted = nullptr;
    CDirRefTable shown;
    filter.GetItems(shown);
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : shown) names.push_back(item->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  catalog::CDBAssetRec Row(const fs::path& file) {
    catalog::CDBAssetRec record;
    EXPECT_TRUE(Record(*hub, file, record)) << file;
    EXPECT_EQ(record.found, 1) << file << " has a row";
    return record;
  }
};

TEST_F(CaseNames, TwoFilesOfOneNameButCaseAreBrowsedRatedAndDeletedApart) {
  const fs::path folder = t / "cases";
  fs::create_directories(folder);
  const fs::path upper = folder / "IMG_1.JPG", lower = folder / "img_1.jpg";
  fs::copy_file(JpegSource(0), upper);
  fs::copy_file(JpegSource(1), lower);
  EXPECT_EQ(BrowseAndScan(folder), (std::vector<std::string>{"IMG_1.JPG", "img_1.jpg"}));
  EXPECT_NE(hub->LookupItem(upper.string()), hub->LookupItem(lower.string()));

  catalog::CDBAssetRec a = Row(upper), b = Row(lower);
  ASSERT_NE(a.id, 0);
  ASSERT_NE(b.id, 0);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.name, "IMG_1.JPG");
  EXPECT_EQ(b.name, "img_1.jpg");
  EXPECT_NE(a.size, b.size);
  const auto thumbA = SmallThumbnail(*hub, a.id), thumbB = SmallThumbnail(*hub, b.id);
  EXPECT_FALSE(thumbA.empty());
  EXPECT_FALSE(thumbB.empty());
  EXPECT_NE(thumbA, thumbB) << "each file shows its own picture";

  // A rating given to one stays with it.
  a.rating = 4;
  a.columnMask = catalog::kAssetMaskRating;
  ASSERT_EQ(hub->session.UpdateAsset(a, false), catalog::kClientOk);
  EXPECT_EQ(Row(upper).rating, 4);
  EXPECT_EQ(Row(lower).rating, 0);

  // Deleting one leaves the other's row.
  DirEntryRefCountPtr deleted = hub->LookupItem(lower.string());
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->GetAssetId(1), b.id);
  hub->RemoveItem(deleted, true, false);
  fs::remove(lower);
  catalog::CDBAssetRec gone;
  Record(*hub, lower, gone);
  EXPECT_EQ(gone.found, 3) << "no row by that name";
  const catalog::CDBAssetRec kept = Row(upper);
  EXPECT_EQ(kept.id, a.id);
  EXPECT_EQ(kept.rating, 4);
}

// File names written in another encoding than UTF-8 (a Latin-1 "é" is the lone byte E9): the
// folder lists, each picture opens for its thumbnail and is catalogued under its own bytes,
// a second scan finds the same rows, and the asset table stays UTF-8 text a strict reader
// reads, the odd names in an escape form. A plain name with '%' is stored as it is.
TEST_F(CaseNames, NamesInAnotherEncodingAreListedCataloguedAndFoundAgain) {
  const fs::path folder = t / "latin";
  fs::create_directories(folder);
  const std::string latin = "caf\xE9.jpg", percent = "100%.jpg", marked = "\xEF\xBF\xBDmark.jpg";
  for (const std::string& name : {latin, percent, marked})
    fs::copy_file(JpegSource(0), folder / name);
  std::vector<std::string> expected{percent, latin, marked};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(BrowseAndScan(folder), expected);
  std::map<std::string, std::int64_t> ids;
  for (const std::string& name : expected) {
    const catalog::CDBAssetRec row = Row(folder / name);
    EXPECT_EQ(row.name, name);
    EXPECT_FALSE(SmallThumbnail(*hub, row.id).empty()) << "the picture was opened";
    ids[name] = row.id;
  }
  EXPECT_EQ(BrowseAndScan(folder), expected);
  for (const std::string& name : expected) EXPECT_EQ(Row(folder / name).id, ids[name]) << name;

  const std::string assets = picora::test::ReadTableIndependently(catalogFolder + "Asset.dbf");
  EXPECT_EQ(assets.find("Traceback"), std::string::npos) << assets;
  EXPECT_NE(assets.find("NAME=\xEF\xBF\xBD"
                        "caf%E9.jpg|"),
            std::string::npos)
      << assets;
  EXPECT_NE(assets.find("NAME=100%.jpg|"), std::string::npos) << assets;
  EXPECT_NE(assets.find("NAME=\xEF\xBF\xBD\xEF\xBF\xBDmark.jpg|"), std::string::npos) << assets;
}

// A folder named in another encoding (the Latin-1 byte E9), and one below it: they list,
// their pictures are catalogued and found again under the same rows, and the folder table
// (and the asset table's folder entries) hold the names as UTF-8 text a strict reader reads,
// in the escape form of file names.
TEST_F(CaseNames, FoldersNamedInAnotherEncodingAreListedCataloguedAndFoundAgain) {
  const fs::path outer = t / "lat\xE9n", inner = outer / "sub\xFF";
  fs::create_directories(inner);
  fs::copy_file(JpegSource(0), outer / "a.jpg");
  fs::copy_file(JpegSource(1), inner / "b.jpg");
  std::map<std::string, catalog::CDBAssetRec> rows;
  EXPECT_EQ(BrowseAndScan(outer), (std::vector<std::string>{"a.jpg", "sub\xFF"}));
  EXPECT_EQ(BrowseAndScan(inner), (std::vector<std::string>{"b.jpg"}));
  for (const fs::path& file : {outer / "a.jpg", inner / "b.jpg"}) {
    rows[file.string()] = Row(file);
    EXPECT_FALSE(SmallThumbnail(*hub, rows[file.string()].id).empty()) << "the picture was opened";
  }
  EXPECT_NE(rows[(outer / "a.jpg").string()].folderId, rows[(inner / "b.jpg").string()].folderId);
  for (const fs::path& file : {outer / "a.jpg", inner / "b.jpg"}) {
    BrowseAndScan(file.parent_path());
    const catalog::CDBAssetRec again = Row(file);
    EXPECT_EQ(again.id, rows[file.string()].id) << file;
    EXPECT_EQ(again.folderId, rows[file.string()].folderId) << file;
  }
  for (const char* table : {"Folder.dbf", "Asset.dbf"}) {
    const std::string read = picora::test::ReadTableIndependently(catalogFolder + table);
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << table << read;
    EXPECT_NE(read.find("NAME=\xEF\xBF\xBDlat%E9n|"), std::string::npos) << table << read;
    EXPECT_NE(read.find("NAME=\xEF\xBF\xBDsub%FF|"), std::string::npos) << table << read;
  }
}

TEST_F(CaseNames, TwoFoldersOfOneNameButCaseHaveTheirOwnRows) {
  const fs::path upper = t / "Photos", lower = t / "photos";
  fs::create_directories(upper);
  fs::create_directories(lower);
  fs::copy_file(JpegSource(0), upper / "a.jpg");
  fs::copy_file(JpegSource(2), lower / "a.jpg");
  CBrowseParam request;
  request.items.push_back(hub->LookupItem(upper.string()));
  request.items.push_back(hub->LookupItem(lower.string()));
  ASSERT_TRUE(manager->CatalogFoldersNow(request, Thumbnails(1), nullptr));
  const catalog::CDBAssetRec a = Row(upper / "a.jpg"), b = Row(lower / "a.jpg");
  EXPECT_NE(a.folderId, b.folderId);
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a.size, b.size);
  EXPECT_NE(SmallThumbnail(*hub, a.id), SmallThumbnail(*hub, b.id));
}

// A folder holding a link to itself ("selfdir -> .") and, beside it, a folder holding a link
// to the first: browsed, and catalogued with their tree, every picture has one row under its
// folder's own id, and no folder row is made for a path through a link.
TEST_F(CaseNames, AFolderReachedAgainThroughALinkIsNotCataloguedAgain) {
  const fs::path top = t / "linked", folder = top / "pictures", other = top / "other";
  fs::create_directories(folder);
  fs::create_directories(other);
  for (int i = 0; i < 3; ++i)
    fs::copy_file(JpegSource(i), folder / ("p" + std::to_string(i) + ".jpg"));
  fs::copy_file(JpegSource(0), other / "o.jpg");
  fs::create_directory_symlink(".", folder / "selfdir");
  fs::create_directory_symlink("../pictures", other / "again");
  BrowseAndScan(folder);
  CBrowseParam request;
  request.recurse = true;
  request.items.push_back(hub->LookupItem(top.string()));
  ASSERT_TRUE(manager->CatalogFoldersNow(request, Thumbnails(2), nullptr));

  const std::string assets = picora::test::ReadTableIndependently(catalogFolder + "Asset.dbf");
  for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "o.jpg"}) {
    const std::string row = std::string("NAME=") + name + "|";
    std::size_t rows = 0;
    for (std::size_t at = assets.find(row); at != std::string::npos; at = assets.find(row, at + 1))
      ++rows;
    EXPECT_EQ(rows, 1u) << name << " has one row\n" << assets;
  }
  const catalog::CDBAssetRec p0 = Row(folder / "p0.jpg");
  EXPECT_EQ(Row(folder / "p1.jpg").folderId, p0.folderId);
  const std::string folders = picora::test::ReadTableIndependently(catalogFolder + "Folder.dbf");
  EXPECT_EQ(folders.find("selfdir"), std::string::npos) << folders;
  EXPECT_EQ(folders.find("again"), std::string::npos) << folders;
}

// The folder browsed through each link that leads back to it: its pictures keep their one
// row under the folder's own id, and no folder row is made for the link's path.
TEST_F(CaseNames, AFolderBrowsedThroughALinkBackToItKeepsItsRows) {
  const fs::path folder = t / "back" / "pictures";
  fs::create_directories(folder / "sub");
  for (int i = 0; i < 2; ++i)
    fs::copy_file(JpegSource(i), folder / ("b" + std::to_string(i) + ".jpg"));
  fs::create_directory_symlink(".", folder / "selfdir");
  fs::create_directory_symlink("..", folder / "sub" / "up");
  BrowseAndScan(folder);
  const std::int64_t own = Row(folder / "b0.jpg").folderId;
  for (const fs::path& through :
       {folder / "selfdir", folder / "sub" / "up", folder / "selfdir" / "sub" / "up" / "selfdir"}) {
    SCOPED_TRACE(through.string());
    EXPECT_EQ(BrowseAndScan(through),
              (std::vector<std::string>{"b0.jpg", "b1.jpg", "selfdir", "sub"}));
    EXPECT_EQ(Row(through / "b0.jpg").folderId, own);
    EXPECT_EQ(Row(through / "b1.jpg").folderId, own);
  }
  const std::string assets = picora::test::ReadTableIndependently(catalogFolder + "Asset.dbf");
  for (const char* name : {"b0.jpg", "b1.jpg"}) {
    const std::string row = std::string("NAME=") + name + "|";
    EXPECT_EQ(assets.find(row), assets.rfind(row)) << name << " has one row\n" << assets;
  }
  const std::string folders = picora::test::ReadTableIndependently(catalogFolder + "Folder.dbf");
  EXPECT_EQ(folders.find("NAME=selfdir|"), std::string::npos) << folders;
  EXPECT_EQ(folders.find("NAME=up|"), std::string::npos) << folders;
}

TEST_F(CaseNames, ACatalogThatFoldedTwoFilesIntoOneRowIsMendedByTheNextScan) {
  // The catalog holds one row for the folder's "IMG_1.JPG"; "img_1.jpg" is there too, as
  // when an earlier version took both for one file.
  const fs::path folder = t / "folded";
  fs::create_directories(folder);
  const fs::path upper = folder / "IMG_1.JPG", lower = folder / "img_1.jpg";
  fs::copy_file(JpegSource(0), upper);
  EXPECT_EQ(BrowseAndScan(folder), (std::vector<std::string>{"IMG_1.JPG"}));
  const catalog::CDBAssetRec before = Row(upper);
  fs::copy_file(JpegSource(1), lower);

  EXPECT_EQ(BrowseAndScan(folder), (std::vector<std::string>{"IMG_1.JPG", "img_1.jpg"}));
  const catalog::CDBAssetRec a = Row(upper), b = Row(lower);
  EXPECT_EQ(a.id, before.id);
  EXPECT_EQ(a.size, before.size);
  EXPECT_NE(b.id, a.id) << "the second file has its own row";
  EXPECT_EQ(b.name, "img_1.jpg");
  EXPECT_NE(SmallThumbnail(*hub, b.id), SmallThumbnail(*hub, a.id));
}

// A sound file put beside a catalogued picture is its annotation after the next scan.
TEST_F(CaseNames, ARescanFindsASoundFileAddedBesideAPicture) {
  const fs::path folder = t / "sounds";
  fs::create_directories(folder);
  fs::copy_file(JpegSource(0), folder / "quay.jpg");
  fs::copy_file(JpegSource(1), folder / "pier.jpg");
  EXPECT_EQ(BrowseAndScan(folder), (std::vector<std::string>{"pier.jpg", "quay.jpg"}));
  const DirEntryRefCountPtr quay = hub->LookupItem((folder / "quay.jpg").string());
  ASSERT_TRUE(quay);
  EXPECT_FALSE(quay->HasAudio(false));
  picora::test::WriteFile(folder / "quay.wav", "RIFF");

  BrowseAndScan(folder);
  EXPECT_TRUE(quay->HasAudio(false));
  EXPECT_FALSE(hub->LookupItem((folder / "pier.jpg").string())->HasAudio(false));
  fs::remove(folder / "quay.wav");
  BrowseAndScan(folder);
  EXPECT_FALSE(quay->HasAudio(false)) << "a sound file taken away goes with the next scan";
}

// What the plug-in hosts ask of an item: a new image of its file and a copy of its
// thumbnail, the cached one or, on a miss, the stored one; a folder has neither.
TEST_F(CatalogJobs, AnItemGivesThePlugInHostsItsImageAndThumbnail) {
  const fs::path folder = t / "hosted";
  MakeJpegs(folder, 1);
  const fs::path file = folder / "img0000.jpg";
  ASSERT_TRUE(manager->StartScan(Thumbnails(1), nullptr, Items({file}), false));
  DirEntryRefCountPtr item = hub->LookupItem(file.string());
  ASSERT_TRUE(item);
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached);
    if (!cached) hub->cache.Clear();
    imaging::Dib thumbnail;
    ASSERT_TRUE(item->GetThumbnail(thumbnail));
    EXPECT_GT(thumbnail.GetWidth(), 0);
    EXPECT_LT(thumbnail.GetWidth(), 320);
    EXPECT_EQ(thumbnail.GetWidth() * 3, thumbnail.GetHeight() * 4);
  }
  std::shared_ptr<plugins::Image> image = item->GetImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 320);
  EXPECT_EQ(image->GetHeight(), 240);
  EXPECT_NE(item->GetImage(), image) << "each call reads the file anew";

  DirEntryRefCountPtr folderItem = hub->LookupItem(folder.string());
  imaging::Dib none;
  EXPECT_FALSE(folderItem->GetImage());
  EXPECT_FALSE(folderItem->GetThumbnail(none));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- writing into the file

// An edited field of a group kept in the image file goes through the installed writer
// before the record changes; a refused write changes nothing, and memory-only edits and
// catalog-only groups never touch the file.
TEST_F(CatalogJobs, AFieldKeptInTheFileIsWrittenThereFirst) {
  const fs::path folder = t / "edit";
  MakeJpegs(folder, 1);
  const fs::path file = folder / "img0000.jpg";
  DirEntryRefCountPtr item = hub->LookupItem(file.string());
  ASSERT_TRUE(item);
  ASSERT_TRUE(manager->StartScan(Thumbnails(1), nullptr, {item}, false));
  hub->withMetadata = true;
  CMetadataManager* metadata = hub->GetMetadataManager();
  ASSERT_NE(metadata, nullptr);
  const ClientFieldRow* rows = nullptr;
  int count = 0;
  ASSERT_TRUE(metadata->GetRows(rows, count));
  // A text field of a group kept in the file, and one of a group that is not.
  int fileCode = -1, fileGroup = -1, catalogCode = -1, catalogGroup = -1;
  for (int code = 0; code < count; ++code) {
    const ClientFieldRow& row = rows[code];
    if (!row.field || row.fieldSetFieldId <= 0 || row.field->type != kMetaText) continue;
    const bool kept = CMetadataManager::IsFixedField(row.group);
    if (kept && fileCode < 0) fileCode = code, fileGroup = row.group;
    if (!kept && catalogCode < 0) catalogCode = code, catalogGroup = row.group;
  }
  ASSERT_GE(fileCode, 0);

  struct Call {
    std::string path;
    int code;
  };
  std::vector<Call> calls;
  bool accept = true;
  ImageMetadataWriterSlot() = [&](const std::string& path, int code, const MetadataValue&,
                                  ItemMetadata*) {
    calls.push_back({path, code});
    return accept;
  };
  struct Case {
    int group, code, mode;
    bool accept, result;
    std::size_t writes;
  };
  const Case cases[] = {
      {fileGroup, fileCode, 0, true, true, 1},
      {fileGroup, fileCode, 0, false, false, 1},  // refused: the record keeps its value
      {fileGroup, fileCode, 2, false, true, 0},   // memory only: the file is left alone
      {catalogGroup, catalogCode, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    if (c.code < 0) continue;
    calls.clear();
    accept = c.accept;
    const MetadataValue value(std::string("edited"), metadata->GetField(c.group, c.code));
    EXPECT_EQ(item->SetFieldValue(c.group, c.code, value, c.mode), c.result) << c.code;
    ASSERT_EQ(calls.size(), c.writes) << c.code << " mode " << c.mode;
    if (c.writes) {
      EXPECT_EQ(calls[0].path, file.string());
      EXPECT_EQ(calls[0].code, c.code);
    }
  }
  ImageMetadataWriterSlot() = {};
}

}  // namespace
