// The item's images, thumbnails and icons: images opened through the item's folder (an
// archive member from its archive), thumbnails through the window's cache, stored thumbnails
// in a real catalog reached through the client, and icons shared through the hub's map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "item_fixture.h"
#include "model/item_images_icons.h"
#include "plugins/image/decode_params.h"

namespace {

namespace fs = std::filesystem;
using model_test::ClientSession;
using model_test::Hub;
using model_test::WritePicture;

struct Images : model_test::PlugInSuite {
  void SetUp() override {
    root = picora::test::MakeTempDir("images");
    fs::create_directories(root / "sub");
    WritePicture(root / "a.jpg", 320, 200);
    WritePicture(root / "b.jpg", 64, 48);
    WritePicture(root / "c.png", 40, 30);
  }
  std::string P(const std::string& name) const { return (root / name).string(); }
  DirEntryRefCountPtr Item(const std::string& name) { return hub.GetItem(P(name)); }
  // Decodes the item's image and stores its page as the item's thumbnail.
  bool StoreFromFile(const DirEntryRefCountPtr& item, bool addToCache) {
    std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
    if (!image) return false;
    plugins::DecodeParams params;
    if (!image->DecodePage(params)) return false;
    return item->StoreThumbnailFromImage(item, image.get(), addToCache, 0, 0);
  }

  fs::path root;
  Hub hub;
};

TEST_F(Images, FreshImagesAreNewAndKeptOnesShared) {
  DirEntryRefCountPtr item = Item("a.jpg");
  std::unique_ptr<plugins::Image> first(item->GetImage(true, 0));
  std::unique_ptr<plugins::Image> second(item->GetImage(true, 0));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetWidth(0), 320);
  plugins::Image* kept = item->GetImage(false, 2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(item->GetImage(false, 2), kept);
  EXPECT_FALSE(item->HasColorProfile());

  // Neither a folder nor a file opens an item that is nowhere.
  DirEntryRefCountPtr lost = hub.GetItem("lost-and-gone.jpg");
  EXPECT_EQ(lost->GetImage(false, 2), nullptr) << "an offline item opens through its folder only";
  EXPECT_EQ(std::make_shared<CDirEntry>("", nullptr)->GetImage(true, 0), nullptr);
}

TEST_F(Images, ArchiveMemberOpensThroughItsArchive) {
  const std::string zip = P("pics.zip");
  auto archive = std::make_shared<model_test::MemoryArchive>(zip);
  archive->members[zip + "/in.jpg"] = picora::test::ReadFile(root / "b.jpg");
  hub.SetFolder(zip, archive);
  DirEntryRefCountPtr member = hub.GetItem(zip + "/in.jpg");
  std::unique_ptr<plugins::Image> image(member->GetImage(true, 0));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(0), 64);
  // A member is no file: the archive reads the item itself, given the hub's handle of it.
  EXPECT_EQ(archive->itemOpens, 1);
  EXPECT_EQ(archive->opens, 0);
  EXPECT_EQ(archive->lastItem.lock(), member);
  EXPECT_EQ(hub.GetItem(zip + "/none.jpg")->GetImage(true, 0), nullptr)
      << "a member the archive does not hold is never opened as a plain file";
}

TEST_F(Images, ThumbnailsAskTheCacheWithTheRightMode) {
  imaging::Dib small;
  small.Create(8, 8, 24);
  auto out = std::unique_ptr<imaging::SharedDib, void (*)(imaging::SharedDib*)>(
      new imaging::SharedDib(small), [](imaging::SharedDib* d) { d->Release(); });
  struct Case {
    const char* name;
    bool foldersToo;
    bool excluded;
    int mode;
    bool asked;
    int modeAsked;
  } cases[] = {
      {"a.jpg", false, false, 1, true, 1}, {"a.jpg", false, false, 2, true, 2},
      {"a.jpg", false, true, 1, true, 0},  // excluded: always made from the file
      {"sub", false, false, 1, false, 0},  // a folder without the flag
      {"sub", true, false, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    hub.Folder(root.string())->excluded = c.excluded;
    hub.thumbnails.modes.clear();
    DirEntryRefCountPtr item = Item(c.name);
    item->GetThumbnail(item, *out, 0, c.mode, c.foldersToo);
    ASSERT_EQ(hub.thumbnails.modes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(hub.thumbnails.modes[0], c.modeAsked);
    }
  }
  hub.Folder(root.string())->excluded = false;

  // A shortcut asks for its target's thumbnail; a broken one for none.
  std::ofstream(root / "to-a.url") << "[InternetShortcut]\nURL=" << P("a.jpg") << "\n";
  std::ofstream(root / "broken.url") << "[InternetShortcut]\n";
  DirEntryRefCountPtr link = Item("to-a.url");
  hub.thumbnails.Put(Item("a.jpg"), *out, 1, 0);
  EXPECT_TRUE(link->GetThumbnail(link, *out, 0, 1, false));
  EXPECT_FALSE(Item("broken.url")->GetThumbnail(Item("broken.url"), *out, 0, 1, false));
}

TEST_F(Images, IconsShareTheHubsMapByExtension) {
  fs::copy_file(root / "b.jpg", root / "e.JPG");
  picora::test::WriteFile(root / "one.exe", "MZ");
  picora::test::WriteFile(root / "two.exe", "MZ");
  picora::test::WriteFile(root / "noext", "x");
  struct Case {
    const char* name;
    bool shared;
  } cases[] = {{"a.jpg", true},    {"b.jpg", true}, {"c.png", true}, {"one.exe", false},
               {"two.exe", false}, {"sub", false},  {"noext", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int asks = hub.iconMapAsks;
    const int index = Item(c.name)->GetIconIndex(false);
    EXPECT_GE(index, 0);
    EXPECT_EQ(hub.iconMapAsks, asks + (c.shared ? 1 : 0));
    EXPECT_EQ(Item(c.name)->GetIconIndex(true), index) << "kept by the item";
    EXPECT_EQ(hub.iconMapAsks, asks + (c.shared ? 1 : 0));
  }
  EXPECT_EQ(hub.iconMapEntries, 2) << "one entry for .jpg, one for .png";
  EXPECT_EQ(Item("a.jpg")->GetIconIndex(false), Item("b.jpg")->GetIconIndex(false));
  EXPECT_NE(Item("a.jpg")->GetIconIndex(false), Item("sub")->GetIconIndex(false));
  EXPECT_EQ(ItemIconList::Instance().NamesAt(Item("sub")->GetIconIndex(false))[0], "folder");

  // An archive member is not on disk: its name alone gives the icon.
  const std::string zip = P("pics.zip");
  hub.SetFolder(zip, std::make_shared<model_test::MemoryArchive>(zip));
  EXPECT_EQ(hub.GetItem(zip + "/x.png")->GetIconIndex(false), Item("c.png")->GetIconIndex(false));
  // The icon comes from the same list (null when the test's theme has none).
  const QIcon icon = Item("a.jpg")->GetIcon(false);
  EXPECT_EQ(icon.isNull(),
            ItemIconList::Instance().IconAt(Item("a.jpg")->GetIconIndex(false)).isNull());
}

// Stored thumbnails in a real catalog through the client.
struct StoredThumbnails : Images {
  void SetUp() override {
    Images::SetUp();
    store = std::make_unique<model_test::ClientCatalog>(root.string());
    store->Bind(hub);
    session = store->session.get();
    db = store->db.get();
  }
  void TearDown() override { store.reset(); }
  std::unique_ptr<model_test::ClientCatalog> store;
  ClientSession* session = nullptr;
  catalog::CLocalDatabase* db = nullptr;
};

TEST_F(StoredThumbnails, StoreReadAndInvalidate) {
  DirEntryRefCountPtr item = Item("a.jpg");
  EXPECT_EQ(item->GetAssetId(1), 0) << "not catalogued yet";
  ASSERT_TRUE(StoreFromFile(item, true));
  const std::int64_t id = item->GetAssetId(0);
  ASSERT_NE(id, 0) << "storing made the catalog row";
  EXPECT_EQ(session->StoredRows(id, 1), 1);
  EXPECT_TRUE(hub.thumbnails.Holds(item)) << "the stored picture went into the cache";

  imaging::SharedDib* stored = nullptr;
  ASSERT_TRUE(item->GetStoredThumbnail(item, stored));
  EXPECT_EQ(stored->dib.GetWidth(), 320);
  EXPECT_EQ(stored->dib.GetHeight(), 200);
  BYTE bgr[3];
  stored->dib.GetPixelColor(319, 0, bgr);
  EXPECT_GT(bgr[2], 230) << "red grows to the right: the pixels came back";
  stored->Release();

  // Another hub's item (no ID held yet) finds the thumbnail by folder and name.
  Hub other;
  store->Bind(other);
  DirEntryRefCountPtr again = other.GetItem(P("a.jpg"));
  stored = nullptr;
  ASSERT_TRUE(again->GetStoredThumbnail(again, stored));
  EXPECT_EQ(again->GetAssetId(0), 0) << "read by name, no ID looked up";
  stored->Release();

  // Invalidation removes both definitions, the cache entry and the kept image.
  imaging::Dib small;
  small.Create(8, 8, 24);
  ASSERT_TRUE(session->StoreBytes(id, 2, model_test::EncodeJpeg(small)));
  plugins::Image* kept = item->GetImage(false, 2);
  ASSERT_NE(kept, nullptr);
  item->InvalidateThumbnail(item);
  EXPECT_EQ(session->StoredRows(id, 1), 0);
  EXPECT_EQ(session->StoredRows(id, 2), 0);
  EXPECT_FALSE(hub.thumbnails.Holds(item));
  EXPECT_FALSE(item->GetStoredThumbnail(item, stored));
  std::unique_ptr<plugins::Image> fresh(item->GetImage(true, 0));
  EXPECT_NE(item->GetImage(false, 2), nullptr) << "opens anew";
}

TEST_F(StoredThumbnails, ExcludedAndUncataloguedItemsStoreNothing) {
  hub.Folder(root.string())->excluded = true;
  DirEntryRefCountPtr item = Item("b.jpg");
  EXPECT_TRUE(StoreFromFile(item, true)) << "nothing to store counts as done";
  EXPECT_EQ(item->GetAssetId(0), 0);
  EXPECT_FALSE(hub.thumbnails.Holds(item)) << "no stored picture, nothing cached";
  hub.Folder(root.string())->excluded = false;
  std::int32_t count = -1;
  ASSERT_EQ(catalog::DBGetThumbnailCount(db, &count, 0), catalog::kClientOk);
  EXPECT_EQ(count, 0);

  // An uncatalogued file: invalidation touches no catalog row but drops the cache entry.
  DirEntryRefCountPtr png = Item("c.png");
  auto* picture = new imaging::SharedDib(imaging::Dib());
  picture->dib.Create(4, 4, 24);
  hub.thumbnails.Put(png, *picture, 1, 0);
  png->InvalidateThumbnail(png);
  EXPECT_FALSE(hub.thumbnails.Holds(png));
  EXPECT_EQ(png->GetAssetId(1), 0) << "no row was made";
  EXPECT_FALSE(png->StoreThumbnail(png, nullptr, true, 0, 0)) << "no picture";
  picture->Release();

  // Bytes in the catalog that are no JPEG read as no thumbnail.
  DirEntryRefCountPtr stored = Item("a.jpg");
  const std::int64_t id = stored->GetAssetId(2);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(session->StoreBytes(id, 1, std::string("\xFF\xD8 not really", 14)));
  imaging::SharedDib* out = nullptr;
  EXPECT_FALSE(stored->GetStoredThumbnail(stored, out));
  EXPECT_EQ(out, nullptr);
}

}  // namespace
