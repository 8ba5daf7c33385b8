#pragma once
// What the item tests on real files and a real catalog share: the bundled decoder and archive
// plug-ins, pictures written by Qt's encoders, and a new catalog reached through the client
// with a root over the test's folder, whose session, file types, folders and metadata manager
// (its image types) a hub uses.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "../catalog/service_fixture.h"
#include "browse/metadata_manager.h"
#include "bundled_plugins.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/notifications.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "foundation/threads/thread_lib.h"
#include "item_catalog_doubles.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace model_test {

namespace fs = std::filesystem;

// A photograph-like picture written by Qt's own encoders (the suffix chooses the format).
inline void WritePicture(const fs::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// The bundled plug-ins beside the test program, registered for every image of the process
// while the suite runs.
struct PlugInSuite : picora::test::BundledPlugInsSuite {};

struct NoHandlers : catalog::CNotificationHandlers {
  int Notify(catalog::CDBNotification&) override { return 1; }
};

// A new catalog through the started client, with a local root at `top` and the image types
// of JPEG, PNG and the unknown format (key 1).
class ClientCatalog {
 public:
  explicit ClientCatalog(const std::string& top) : top_(top) {
    foundation::ThreadLib::Init();
    EXPECT_EQ(catalog::DBClientStartup(&handlers_), 1);
    db = std::make_unique<catalog::CLocalDatabase>(picora::test::MakeTempDir("itemcat").string() +
                                                   "/catalog/");
    EXPECT_EQ(catalog::DBCreateCatalog(db.get()), catalog::kClientOk);
    catalog::CDBFolderRootRec rootRec;
    rootRec.name = top;
    rootRec.rootType = catalog::kRootTypeLocal;
    rootRec.systemPath = top;
    std::int64_t rootFolder = 0;
    EXPECT_EQ(catalog::DBAddFolderRoot(db.get(), &rootRec, &rootFolder), catalog::kClientOk);
    rootId_ = rootRec.id;
    {
      catalog::test::ServiceCatalog direct(db->GetPath());
      catalog::CDBLookupListRec list;
      EXPECT_EQ(direct.Table<catalog::CDBLookupListTable>(catalog::TableSlot::kLookupList)
                    ->FindByName("ImageType", list),
                catalog::kDbOk);
      imageTypeList = list.id;
    }
    session = std::make_unique<ClientSession>(db.get());
    types = std::make_unique<ClientFileTypes>(db.get());
    for (const char* key : {"JPG", "PNG"}) imageTypeIds[key] = ImageType(FormatKey(key), key);
    imageTypeIds["unknown"] = ImageType(1, "Unknown");
    // The window's own metadata manager, joined with this catalog after its image types.
    imageTypes = std::make_unique<CMetadataManager>(nullptr, db.get());
    imageTypes->Init();
  }
  ~ClientCatalog() {
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  ClientCatalog(const ClientCatalog&) = delete;
  ClientCatalog& operator=(const ClientCatalog&) = delete;

  // Points the hub's catalog parts here; folders below the root find their rows here.
  void Bind(Hub& hub) {
    hub.database = session.get();
    hub.fileTypes = types.get();
    hub.metadata = imageTypes.get();
    catalog::CLocalDatabase* client = db.get();
    const std::int64_t rootId = rootId_;
    const std::string top = top_;
    hub.makeFolder = [client, rootId, top](const std::string& path) -> std::shared_ptr<FsFolder> {
      if (!path.starts_with(top)) return nullptr;
      return std::make_shared<CatalogFolder>(path, client, rootId, top);
    };
  }
  // The image-type item of a format key, added when the catalog has none.
  std::int64_t ImageType(std::uint32_t key, const std::string& value) {
    catalog::CollectionClass<catalog::CDBLookupListItemRec> items;
    if (catalog::DBGetLookupListItemList(db.get(), imageTypeList, &items) == catalog::kClientOk)
      for (auto* known = items.GetFirst(); known; known = items.GetNext())
        if (known->key == std::to_string(key)) return known->id;
    catalog::CDBLookupListItemRec item;
    item.lookupListId = imageTypeList;
    item.key = std::to_string(key);
    item.value = value;
    EXPECT_EQ(catalog::DBAddLookupListItem(db.get(), &item), catalog::kClientOk);
    return item.id;
  }

  std::unique_ptr<catalog::CLocalDatabase> db;
  std::unique_ptr<ClientSession> session;
  std::unique_ptr<ClientFileTypes> types;
  std::unique_ptr<CMetadataManager> imageTypes;
  std::int64_t imageTypeList = 0;
  std::map<std::string, std::int64_t> imageTypeIds;

 private:
  NoHandlers handlers_;
  std::string top_;
  std::int64_t rootId_ = 0;
};

}  // namespace model_test
