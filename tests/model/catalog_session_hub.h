#pragma once
// A hub whose catalog session is the real one working through the client and whose folders
// come from the folder factory: what the catalog tests and the file-operation benchmark run
// on. Free of the test framework, so benchmarks can use it too.
#include <memory>
#include <string>

#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/folder_factory.h"

namespace model_test {

// A hub whose catalog session works on a real catalog and whose folders come from the
// factory.
class CatalogHub : public DataManager {
 public:
  explicit CatalogHub(const std::string& catalog)
      : session(this, nullptr, catalog, nullptr, false) {}
  CDatabaseSession* GetDatabase() override { return &session; }
  FileTypeTable* GetFileTypeTable() override { return &types; }
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override {
    PidlHolder copy;
    if (list) copy = *list;
    return FolderFactory::GetFolder(path, &copy, this, parent);
  }
  // Every file is of the type "unknown" that a new catalog holds.
  struct UnknownTypes : FileTypeTable {
    std::int64_t GetFileTypeId(const std::string&) override { return 2; }
  } types;
  CDatabaseSession session;
};

}  // namespace model_test
