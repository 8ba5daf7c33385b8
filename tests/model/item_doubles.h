#pragma once
// Doubles of the item's neighbours over real parts: a hub keyed by the normalised path, a
// folder of the real file system, and a catalog session that keeps its rows in memory and
// refuses a second add of the same name as the catalog does.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/thumbnail_cache.h"
#include "plugins/image/image.h"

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
  bool IsFolderItem(const std::string& path, const PidlHolder&, ItemHub*) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool CanDelete(const std::string&, const PidlHolder&) override { return true; }
  bool IsExcluded(ItemHub*) override { return excluded; }
  bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub*,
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

// An archive whose members are held in memory: they are not on disk, so only the folder
// opens their images.
class MemoryArchive : public FsFolder {
 public:
  explicit MemoryArchive(std::string path) : FsFolder(std::move(path), kArchiveFolder) {}
  bool IsArchiveFolder() const override { return true; }
  plugins::Image* OpenImage(const std::string& path, int) override {
    std::lock_guard lock(lock_);
    ++opens;
    return Open(path);
  }
  // An item of the archive: the handle it was given is kept, weakly (the item holds its
  // folder: a strong one would keep both alive past the test).
  plugins::Image* OpenItemImage(std::shared_ptr<CDirEntry> item, int) override {
    std::lock_guard lock(lock_);
    ++itemOpens;
    lastItem = item;
    return item ? Open(item->GetPath()) : nullptr;
  }
  std::map<std::string, std::string> members;  // full member path -> bytes
  int opens = 0, itemOpens = 0;
  std::weak_ptr<CDirEntry> lastItem;

 private:
  plugins::Image* Open(const std::string& path) {
    auto it = members.find(path);
    if (it == members.end()) return nullptr;
    return new plugins::Image(path.c_str(), it->second.data(), it->second.size());
  }
  std::mutex lock_;
};

// The window's thumbnail cache: remembers which items it holds and the modes it was asked.
class MemoryThumbnailCache : public CThumbnailCache {
 public:
  bool GetThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib& out, int,
                    int mode) override {
    std::lock_guard lock(lock_);
    modes.push_back(mode);
    auto it = held_.find(item->GetSerial());
    if (it == held_.end()) return false;
    out.dib.Copy(it->second->dib);
    return true;
  }
  bool Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib, int,
           int) override {
    std::lock_guard lock(lock_);
    auto* copy = new imaging::SharedDib(dib.dib);
    auto [it, added] = held_.emplace(item->GetSerial(), copy);
    if (!added) {
      it->second->Release();
      it->second = copy;
    }
    return true;
  }
  void Remove(const std::shared_ptr<CDirEntry>& item) override {
    std::lock_guard lock(lock_);
    auto it = held_.find(item->GetSerial());
    if (it == held_.end()) return;
    it->second->Release();
    held_.erase(it);
  }
  bool Holds(const DirEntryRefCountPtr& item) {
    std::lock_guard lock(lock_);
    return held_.count(item->GetSerial()) != 0;
  }
  ~MemoryThumbnailCache() override {
    for (auto& [serial, dib] : held_) dib->Release();
  }
  std::vector<int> modes;

 private:
  std::mutex lock_;
  std::map<std::int32_t, imaging::SharedDib*> held_;
};

// A ".lnk" link with only a relative target, written after the published link format.
inline void WriteLink(const std::filesystem::path& link, const std::u16string& relative) {
  std::string bytes;
  auto u16 = [&](unsigned v) { bytes += char(v & 0xFF), bytes += char(v >> 8); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  bytes.append(reinterpret_cast<const char*>(clsid), 16);
  u32(0x08 | 0x80);                    // a relative path, Unicode texts
  u32(0x10);                           // a folder
  for (int i = 0; i < 6; ++i) u32(0);  // three file times
  u32(0), u32(0), u32(1), u16(0), u16(0), u32(0), u32(0);
  u16(unsigned(relative.size()));
  for (char16_t c : relative) u16(c);
  u32(0);  // the closing block
  std::ofstream(link, std::ios::binary) << bytes;
}

// The hub: one item per normalised path, one folder per path; the catalog parts are in
// memory unless a test hands it others.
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
    if (!folder && makeFolder) folder = makeFolder(path);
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
  // Enters a folder of the test's own kind for a path.
  void SetFolder(const std::string& path, std::shared_ptr<FsFolder> folder) {
    std::lock_guard lock(folderLock_);
    folders_[path] = std::move(folder);
  }
  CDatabaseSession* GetDatabase() override { return database ? database : &session; }
  FileTypeTable* GetFileTypeTable() override { return fileTypes ? fileTypes : &types; }
  CThumbnailCache* GetThumbnailCache() override { return &thumbnails; }
  CMetadataManager* GetMetadataManager() override { return metadata; }
  int GetExtensionIconIndex(const std::string& extension,
                            const std::function<int()>& make) override {
    std::lock_guard lock(iconLock_);
    ++iconMapAsks;
    auto it = iconMap_.find(extension);
    if (it != iconMap_.end()) return it->second;
    ++iconMapEntries;
    return iconMap_[extension] = make();
  }

  MemorySession session;
  MemoryFileTypes types;
  MemoryThumbnailCache thumbnails;
  // Set by tests that work on a real catalog.
  CDatabaseSession* database = nullptr;
  FileTypeTable* fileTypes = nullptr;
  CMetadataManager* metadata = nullptr;
  std::function<std::shared_ptr<FsFolder>(const std::string&)> makeFolder;
  int iconMapAsks = 0, iconMapEntries = 0;

 private:
  std::mutex iconLock_;
  std::map<std::string, int> iconMap_;
  std::map<std::string, DirEntryRefCountPtr> items_;
  std::mutex folderLock_;
  std::map<std::string, std::shared_ptr<FsFolder>> folders_;
};

}  // namespace model_test
