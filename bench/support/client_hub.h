#pragma once
// What the model benchmarks work on: a new catalog reached through the started client, with
// a local root over a folder of the disk, and a hub of the model tests' doubles bound to it
// (a session over the client, folders whose rows the client finds or makes); and folders of
// empty files to list.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/model/item_catalog_doubles.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/notifications.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "foundation/threads/thread_lib.h"

namespace bench {

// Empty files named by `name` (0 .. count-1) in a new folder.
inline void MakeEmptyFiles(const std::string& folder, int count,
                           const std::function<std::string(int)>& name) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    FILE* f = std::fopen((folder + "/" + name(i)).c_str(), "w");
    if (!f) abort();
    std::fclose(f);
  }
}

// The files (no folders) of a folder's listing.
inline std::vector<platform::FindData> ListFiles(const std::string& folder) {
  std::vector<platform::FindData> out;
  platform::FileFinder finder;
  for (bool more = finder.FindFirst(folder + "/*"); more; more = finder.FindNext())
    if (!finder.Data().IsDirectory()) out.push_back(finder.Data());
  return out;
}

class ClientHub {
 public:
  struct NoHandlers : catalog::CNotificationHandlers {
    int Notify(catalog::CDBNotification&) override { return 1; }
  };

  // Starts the client and makes the catalog in `catalogFolder` with a local root over `top`.
  ClientHub(const std::string& catalogFolder, const std::string& top) : top_(top) {
    std::filesystem::create_directories(top);
    foundation::ThreadLib::Init();
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    db = std::make_unique<catalog::CLocalDatabase>(catalogFolder);
    if (catalog::DBCreateCatalog(db.get()) != catalog::kClientOk) abort();
    catalog::CDBFolderRootRec root;
    root.name = root.systemPath = top;
    root.rootType = catalog::kRootTypeLocal;
    std::int64_t rootFolder = 0;
    if (catalog::DBAddFolderRoot(db.get(), &root, &rootFolder) != catalog::kClientOk) abort();
    rootId = root.id;
    session = std::make_unique<model_test::ClientSession>(db.get());
    types = std::make_unique<model_test::ClientFileTypes>(db.get());
    hub.database = session.get();
    hub.fileTypes = types.get();
    catalog::CLocalDatabase* client = db.get();
    const std::int64_t id = rootId;
    hub.makeFolder = [client, id, top](const std::string& path) {
      return std::make_shared<model_test::CatalogFolder>(path, client, id, top);
    };
  }
  // The catalog ID of a folder below the root ("\a\b\"), made when missing.
  std::int64_t FolderId(const std::string& stored) {
    std::int32_t created = 0;
    std::int64_t id = 0;
    if (catalog::DBGetFolderIDByPath(db.get(), rootId, stored.c_str(), 1, 0, &created, &id) !=
        catalog::kClientOk)
      abort();
    return id;
  }
  const std::string& Top() const { return top_; }

  NoHandlers handlers;
  std::unique_ptr<catalog::CLocalDatabase> db;
  std::int64_t rootId = 0;
  std::unique_ptr<model_test::ClientSession> session;
  std::unique_ptr<model_test::ClientFileTypes> types;
  model_test::Hub hub;

 private:
  std::string top_;
};

}  // namespace bench
