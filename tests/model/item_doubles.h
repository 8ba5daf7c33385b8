#pragma once
// Doubles of the item's neighbours over real parts: a hub keyed by the normalised path, a
// folder of the real file system, and a catalog session that keeps its rows in memory and
// refuses a second add of the same name as the catalog does.
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "model/data_manager.h"

namespace model_test {

class FsFolder : public CVirtualFolder {
 public:
  FsFolder(std::string path, int kind = kFileSystemFolder) : path_(std::move(path)), kind_(kind) {}
  int GetKind() const override { return kind_; }
  int GetDriveType() const override { return kDriveFixed; }
  bool GetFolderRecord(FolderRecord&) const override { return false; }
  std::string GetPath() const override { return path_; }
  std::string GetShellFolder() const override {
    return kind_ == kFileSystemFolder && path_.starts_with("/") ? path_ : std::string();
  }
  bool IsOfflineMedia() const override { return kind_ == kOfflineMediaFolder; }
  bool IsFolderItem(const std::string& path, const PidlHolder&, DataManager*) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool CanDelete(const std::string&, const PidlHolder&) override { return true; }
  bool IsExcluded(DataManager*) override { return excluded; }
  bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, DataManager*,
                       bool create) override {
    std::lock_guard lock(lock_);
    if (id_ == 0 && create) id_ = NextFolderId();
    folderId = id_;
    assetId = id_ ? id_ + 100000 : 0;
    ++recordCalls;
    return id_ != 0;
  }
  static std::int64_t NextFolderId() {
    static std::atomic<std::int64_t> next{0};
    return ++next;
  }

  bool excluded = false;
  int recordCalls = 0;

 private:
  std::string path_;
  int kind_;
  std::mutex lock_;
  std::int64_t id_ = 0;
};

// A catalog session with rows in memory keyed by folder ID and name.
class MemorySession : public CDatabaseSession {
 public:
  bool GetAssetInfo(catalog::RecordPtrVector<catalog::CDBAssetRec>& records, std::uint32_t& mask,
                    const std::vector<std::int64_t>&) override {
    std::lock_guard lock(lock_);
    ++infoCalls;
    for (int i = 0; i < records.GetCount(); ++i) {
      catalog::CDBAssetRec* rec = records.GetAt(i);
      const catalog::CDBAssetRec* row = Find(*rec);
      rec->found = row ? 1 : 0;
      if (!row) continue;
      const std::string name = rec->name, path = rec->fullPath;
      const std::uint32_t loaded = rec->columnMask, changed = rec->changedMask;
      const std::int64_t folder = rec->folderId;
      static_cast<catalog::CDBAssetFields&>(*rec) = *row;
      rec->name = name, rec->fullPath = path, rec->folderId = folder;
      rec->columnMask = loaded | mask;
      rec->changedMask = changed;
      rec->found = 1;
    }
    return !fail;
  }
  int GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t& id,
                 bool& found) override {
    std::lock_guard lock(lock_);
    ++idCalls;
    auto it = rows_.find({folderId, name});
    found = it != rows_.end();
    id = found ? it->second.id : 0;
    return found ? 513 : 1013;
  }
  int UpdateAsset(catalog::CDBAssetRec& rec, bool add) override {
    std::lock_guard lock(lock_);
    ++writes;
    const auto key = std::make_pair(rec.folderId, rec.name);
    auto it = rows_.find(key);
    if (it != rows_.end() && rec.id == it->second.id) {
      it->second = rec;
      rec.found = 1;
      return 513;
    }
    if (!add) {
      rec.found = 3;
      return 513;
    }
    if (it != rows_.end() || refuseNextAdd) {
      // Another window added the row first: the catalog refuses the duplicate.
      refuseNextAdd = false;
      if (it == rows_.end()) rows_[key] = MakeRow(rec);
      return 1016;
    }
    rows_[key] = MakeRow(rec);
    rec.id = rows_[key].id;
    rec.found = 5;
    return 513;
  }
  // A catalogued row as a complete scan leaves it.
  std::int64_t AddRow(std::int64_t folderId, const std::string& name, std::uint64_t scanned) {
    std::lock_guard lock(lock_);
    catalog::CDBAssetRec rec;
    rec.folderId = folderId;
    rec.name = name;
    rec.lastScanComplete = catalog::DBDateTime::FromValue(scanned);
    rows_[{folderId, name}] = MakeRow(rec);
    return rows_[{folderId, name}].id;
  }
  std::size_t RowCount() {
    std::lock_guard lock(lock_);
    return rows_.size();
  }

  bool fail = false;
  bool refuseNextAdd = false;
  int infoCalls = 0, idCalls = 0, writes = 0;

 private:
  catalog::CDBAssetRec MakeRow(const catalog::CDBAssetRec& rec) {
    catalog::CDBAssetRec row = rec;
    row.id = ++nextId_;
    row.fieldValues.reset();
    return row;
  }
  const catalog::CDBAssetRec* Find(const catalog::CDBAssetRec& rec) const {
    for (const auto& [key, row] : rows_)
      if ((rec.id != 0 && row.id == rec.id) ||
          (rec.id == 0 && key.first == rec.folderId && key.second == rec.name))
        return &row;
    return nullptr;
  }
  std::mutex lock_;
  std::map<std::pair<std::int64_t, std::string>, catalog::CDBAssetRec> rows_;
  std::int64_t nextId_ = 0;
};

class MemoryFileTypes : public FileTypeTable {
 public:
  std::int64_t GetFileTypeId(const std::string& extension) override {
    std::lock_guard lock(lock_);
    asked.insert(extension);
    auto [it, added] = ids_.emplace(extension, std::int64_t(ids_.size()) + 10);
    return it->second;
  }
  std::set<std::string> asked;

 private:
  std::mutex lock_;
  std::map<std::string, std::int64_t> ids_;
};

// The hub: one item per normalised path, one folder per path.
class Hub : public DataManager {
 public:
  using DataManager::GetItem;
  DirEntryRefCountPtr LookupItem(const std::string& path) override {
    std::lock_guard lock(ItemLock());
    DirEntryRefCountPtr& item = items_[NormalizeItemPath(path)];
    if (!item) item = std::make_shared<CDirEntry>(NormalizeItemPath(path), this);
    return item;
  }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  FolderPtr GetFolder(const std::string& path, const PidlHolder*, const FolderPtr&) override {
    std::lock_guard lock(folderLock_);
    std::shared_ptr<FsFolder>& folder = folders_[path];
    if (!folder)
      folder = std::make_shared<FsFolder>(
          path, path == kOfflineMediaPath ? CVirtualFolder::kOfflineMediaFolder
                : path == kRootItemPath   ? CVirtualFolder::kRootFolder
                                          : CVirtualFolder::kFileSystemFolder);
    return folder;
  }
  std::shared_ptr<FsFolder> Folder(const std::string& path) {
    return std::static_pointer_cast<FsFolder>(GetFolder(path, nullptr, {}));
  }
  CDatabaseSession* GetDatabase() override { return &session; }
  FileTypeTable* GetFileTypeTable() override { return &types; }

  MemorySession session;
  MemoryFileTypes types;

 private:
  std::map<std::string, DirEntryRefCountPtr> items_;
  std::mutex folderLock_;
  std::map<std::string, std::shared_ptr<FsFolder>> folders_;
};

}  // namespace model_test
