#pragma once
// A catalog's exclusion list in memory, with the item model and browser doubles the
// excluded-folders dialog talks to: folders are excluded with everything below them, and a
// folder the test marks "removable" is one the list never shows.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frames/browser.h"
#include "model/data_manager.h"

namespace app::test {

class FakeCatalog;

class FakeFolder : public CVirtualFolder {
 public:
  explicit FakeFolder(bool ordinary) : ordinary_(ordinary) {}
  int GetKind() const override { return 0; }
  int GetDriveType() const override { return ordinary_ ? 3 : kDriveRemovable; }
  bool GetFolderRecord(FolderRecord&) const override { return false; }
  bool IsFolderValueUnset() const override { return ordinary_; }

 private:
  bool ordinary_;
};

class FakeFolderItem : public CDirEntry {
 public:
  FakeFolderItem(FakeCatalog* catalog, std::string path)
      : CDirEntry(path, nullptr), catalog_(catalog), path_(std::move(path)) {}
  std::shared_ptr<CVirtualFolder> GetFolder(bool, bool) override;
  bool IsFolder(bool, bool) override { return true; }
  bool GetParentItem(std::shared_ptr<CDirEntry>& out, bool) override;
  bool IsExcluded() override;

 private:
  FakeCatalog* catalog_;
  std::string path_;
};

// The catalog, the data hub and the browser at once.
class FakeCatalog : public DataManager, public IBrowser {
 public:
  std::vector<std::string> excluded;  // in the catalog's order
  std::set<std::string> removable;    // folders on removable volumes
  std::set<std::string> missing;      // paths no item can be made for
  std::vector<std::string> defaults;  // the default excluded folders
  bool failExclude = false, failInclude = false;
  std::vector<std::string> calls;  // "+path" excluded, "-path" included

  // Back to a fresh catalog (a window is not copied, so the double is reset in place).
  void Reset() {
    excluded.clear();
    removable.clear();
    missing.clear();
    defaults.clear();
    failExclude = failInclude = false;
    calls.clear();
  }

  // ---- DataManager
  DirEntryRefCountPtr LookupItem(const std::string& text) override {
    std::string path = text;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || missing.count(path)) return {};
    return std::make_shared<FakeFolderItem>(this, path);
  }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  bool GetExcludedFolders(std::vector<std::int64_t>& ids) override {
    ids.clear();
    for (std::size_t i = 0; i < excluded.size(); ++i) ids.push_back(static_cast<std::int64_t>(i));
    return true;
  }
  bool GetFolderPaths(std::int64_t id, std::vector<std::string>& paths) override {
    paths.clear();
    if (id < 0 || static_cast<std::size_t>(id) >= excluded.size()) return false;
    paths.push_back(excluded[static_cast<std::size_t>(id)] + "/");
    return true;
  }
  void GetDefaultExcludedFolders(std::vector<DirEntryRefCountPtr>& items) override {
    for (const std::string& path : defaults) items.push_back(LookupItem(path));
  }

  // ---- IBrowser
  DataManager* GetDataManager() override { return this; }
  COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  bool SetFolderExcluded(QWidget*, bool exclude, DirEntryRefCountPtr item, int) override {
    if (!item) return false;
    if (exclude ? failExclude : failInclude) return false;
    Apply(exclude, item->GetPath());
    return true;
  }
  bool SetFoldersExcluded(QWidget*, bool exclude, const CDirRefTable& items, int) override {
    if (exclude ? failExclude : failInclude) return false;
    for (const auto& item : items)
      if (item) Apply(exclude, item->GetPath());
    return true;
  }

  bool Covers(const std::string& path) const {
    for (const std::string& e : excluded)
      if (path == e || path.starts_with(e + "/")) return true;
    return false;
  }

 private:
  void Apply(bool exclude, const std::string& path) {
    calls.push_back((exclude ? "+" : "-") + path);
    auto at = std::find(excluded.begin(), excluded.end(), path);
    if (exclude && at == excluded.end()) excluded.push_back(path);
    if (!exclude && at != excluded.end()) excluded.erase(at);
  }
};

inline std::shared_ptr<CVirtualFolder> FakeFolderItem::GetFolder(bool, bool) {
  return std::make_shared<FakeFolder>(!catalog_->removable.count(path_));
}

inline bool FakeFolderItem::GetParentItem(std::shared_ptr<CDirEntry>& out, bool) {
  const auto slash = path_.find_last_of('/');
  out = slash == std::string::npos || slash == 0 ? nullptr
                                                 : catalog_->LookupItem(path_.substr(0, slash));
  return out != nullptr;
}

inline bool FakeFolderItem::IsExcluded() {
  return catalog_->Covers(path_);
}

}  // namespace app::test
