#include "model/data_manager.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "model/db_notification_handlers.h"
#include "model/excluded_folders.h"
#include "model/file_folder.h"
#include "model/file_operation_request.h"
#include "model/folder_factory.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/message_box.h"

// The hub's map keeps no item alive: it holds the item's address and a weak handle, and the
// item's last handle removes the entry as it goes. A lookup that finds an entry whose item
// is already going makes a new item; the going item then finds another item under its key
// and leaves that entry alone. So each path has at most one live item, and an item lives
// exactly as long as someone outside the hub holds it.
//
// A key is kept split after its last '/': the folder part ("/a/" of "/a/b"; empty for a name
// without one) once for all the keys that name it, counted by them, and the name, which a
// short one keeps inside the string itself. A listing of a million files keeps its folder's
// path once instead of in each of a million keys.
struct DataManager::ItemMap {
 public:
  struct Entry {
    CDirEntry* item = nullptr;
    std::weak_ptr<CDirEntry> handle;
  };

  // The entry under `key`; null when there is none.
  Entry* Find(std::string_view key) {
    const auto found = Locate(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  // Puts `entry` under `key`, in place of the entry there.
  void Set(std::string_view key, Entry entry) {
    const auto [folder, name] = Split(key);
    auto interned = folders_.find(folder);
    if (interned == folders_.end()) interned = folders_.emplace(std::string(folder), 0).first;
    const auto [at, added] =
        entries_.insert_or_assign(Key{&interned->first, std::string(name)}, std::move(entry));
    (void)at;
    if (added) ++interned->second;
  }
  // Removes the entry under `key` when it is the one of `item` (of any item when null).
  bool Erase(std::string_view key, const CDirEntry* item) {
    const auto found = Locate(key);
    if (found == entries_.end() || (item && found->second.item != item)) return false;
    EraseAt(found);
    return true;
  }
  // Removes the entry of `item` wherever it stands.
  void EraseItem(const CDirEntry* item) {
    for (auto at = entries_.begin(); at != entries_.end(); ++at)
      if (at->second.item == item) {
        EraseAt(at);
        return;
      }
  }
  // Removes every entry whose key `drop` answers true for; calls it with the whole key.
  template <class Drop>
  void EraseIf(Drop drop) {
    for (auto at = entries_.begin(); at != entries_.end();) {
      if (drop(KeyText(at->first), at->second))
        at = EraseAt(at);
      else
        ++at;
    }
  }
  // Calls `visit` with each whole key and its entry.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [key, entry] : entries_) visit(KeyText(key), entry);
  }
  void Clear() {
    entries_.clear();
    folders_.clear();
  }

 private:
  struct Key {
    const std::string* folder;
    std::string name;
  };
  struct KeyView {
    const std::string* folder;
    std::string_view name;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const { return Mix(k.folder, k.name); }
    std::size_t operator()(const KeyView& k) const { return Mix(k.folder, k.name); }
    static std::size_t Mix(const std::string* folder, std::string_view name) {
      return std::hash<std::string_view>{}(name) ^
             (std::hash<const void*>{}(folder)*0x9e3779b97f4a7c15ull);
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.folder == b.folder && std::string_view(a.name) == std::string_view(b.name);
    }
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Entries = std::unordered_map<Key, Entry, KeyHash, KeyEqual>;

  static std::pair<std::string_view, std::string_view> Split(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    if (slash == std::string_view::npos) return {{}, key};
    return {key.substr(0, slash + 1), key.substr(slash + 1)};
  }
  static std::string KeyText(const Key& key) { return *key.folder + key.name; }
  Entries::iterator Locate(std::string_view key) {
    const auto [folder, name] = Split(key);
    const auto interned = folders_.find(folder);
    if (interned == folders_.end()) return entries_.end();
    return entries_.find(KeyView{&interned->first, name});
  }
  Entries::iterator EraseAt(Entries::iterator at) {
    const std::string* folder = at->first.folder;
    at = entries_.erase(at);
    const auto interned = folders_.find(std::string_view(*folder));
    if (interned != folders_.end() && --interned->second == 0) folders_.erase(interned);
    return at;
  }

  // Node-based, so the interned strings the keys point at never move.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> folders_;
  Entries entries_;
};

namespace {

constexpr UINT kStringFileNameTooLong = 1372;
constexpr const char* kMessageCaption = "Picora";

// True when `path` is `base` or lies below it: a prefix that ends at a separator, so that
// /a never selects /ab and /x/a/b never counts as below /a.
bool IsAtOrBelow(const std::string& path, const std::string& base) {
  if (!path.starts_with(base)) return false;
  if (path.size() == base.size()) return true;
  return base.ends_with('/') || path[base.size()] == '/';
}

bool UsableKey(const std::string& key) {
  return !key.empty() && key.size() < DataManager::kMaxItemPath;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

DataManagerHost*& DataManagerHostSlot() {
  static DataManagerHost* host = nullptr;
  return host;
}

DataManagerServiceTable& DataManagerServices() {
  static DataManagerServiceTable table;
  return table;
}

std::function<std::unique_ptr<CFileOperationProgressDlg>()>& FileOperationProgressDlgFactory() {
  static std::function<std::unique_ptr<CFileOperationProgressDlg>()> factory;
  return factory;
}

std::recursive_mutex& DataManager::ItemLock() {
  // Never destroyed: items may be released while static objects go away at exit.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

DataManager::DataManager() : items_(std::make_shared<ItemMap>()) {}

DataManager::DataManager(std::string catalogPath)
    : catalogPath_(std::move(catalogPath)),
      items_(std::make_shared<ItemMap>()),
      rootChildren_(std::make_unique<CDirRefTable>()) {
  rootItem_ = LookupItem(kRootItemPath, nullptr, {}, false, nullptr);
  if (rootItem_) {
    // Made before any window shows: a root that cannot be listed yet says nothing.
    EnumerateFolderArgs args;
    args.quiet = true;
    EnumerateFolder(kRootItemPath, &rootItem_->GetIDList(), *rootChildren_, args);
  }
}

DataManager::~DataManager() {
  iconIndexes_.clear();
  folderTree_.reset();
  thumbnails_.reset();
  browseManager_.reset();
  categories_.reset();
  dates_.reset();
  fileTypes_.reset();
  session_.reset();
  {
    // Items still held outside keep living; their last release finds no map.
    std::lock_guard lock(ItemLock());
    items_->Clear();
  }
  rootChildren_.reset();
  metadata_.reset();
  rootItem_.reset();
}

// ---------------------------------------------------------------- the item map

DirEntryRefCountPtr DataManager::FindLocked(const std::string& key) const {
  const ItemMap::Entry* entry = items_->Find(key);
  return entry ? entry->handle.lock() : DirEntryRefCountPtr{};
}

DirEntryRefCountPtr DataManager::EnterItem(const std::string& key, CDirEntry* item) {
  std::weak_ptr<ItemMap> map = items_;
  DirEntryRefCountPtr handle(item, [map](CDirEntry* going) {
    if (std::shared_ptr<ItemMap> live = map.lock()) {
      const std::string key = NormalizeItemPath(going->GetPath());
      std::lock_guard lock(ItemLock());
      if (!live->Erase(key, going)) live->EraseItem(going);
    }
    delete going;
  });
  items_->Set(key, {item, handle});
  return handle;
}

void DataManager::RekeyLocked(const std::string& oldKey, const std::string& newKey) {
  const ItemMap::Entry* found = items_->Find(oldKey);
  if (!found) return;
  ItemMap::Entry entry = *found;
  items_->Erase(oldKey, nullptr);
  // An item already under the new key (a file replaced by the rename) is forgotten first:
  // it lives on for its holders, and its last release leaves the moved item's entry alone.
  if (!newKey.empty()) items_->Set(newKey, std::move(entry));
}

void DataManager::OnItemUnreferenced(CDirEntry* item) {
  if (!item) return;
  const std::string key = NormalizeItemPath(item->GetPath());
  std::lock_guard lock(ItemLock());
  items_->Erase(key, item);
}

std::size_t DataManager::CachedItemCount() const {
  std::lock_guard lock(ItemLock());
  std::size_t live = 0;
  items_->ForEach([&](const std::string&, const ItemMap::Entry& entry) {
    if (!entry.handle.expired()) ++live;
  });
  return live;
}

bool DataManager::IsItemCached(const std::string& path) {
  const std::string key = NormalizeItemPath(path);
  std::lock_guard lock(ItemLock());
  return FindLocked(key) != nullptr;
}

std::vector<std::pair<std::string, DirEntryRefCountPtr>> DataManager::ItemsAtOrBelow(
    const std::string& path) {
  std::vector<std::pair<std::string, DirEntryRefCountPtr>> found;
  std::lock_guard lock(ItemLock());
  items_->ForEach([&](const std::string& key, const ItemMap::Entry& entry) {
    if (IsAtOrBelow(key, path))
      if (DirEntryRefCountPtr item = entry.handle.lock()) found.emplace_back(key, std::move(item));
  });
  return found;
}

// ---------------------------------------------------------------- items

DirEntryRefCountPtr DataManager::LookupItem(const std::string& path) {
  return LookupItem(path, nullptr, {}, false, nullptr);
}

DirEntryRefCountPtr DataManager::LookupItem(const std::string& path, PidlHolder* list,
                                            const FolderPtr& parent, bool checkExistence,
                                            const FILETIME* modified) {
  std::string key = NormalizeItemPath(path);
  if (!UsableKey(key)) return {};
  {
    std::lock_guard lock(ItemLock());
    if (DirEntryRefCountPtr found = FindLocked(key)) return found;
  }
  if (checkExistence) {
    // The address-bar name of a special folder (the desktop, the computer, the documents)
    // stands for that folder's path.
    std::string resolved;
    if (CFileFolder::ResolveSpecialFolderName(key, resolved, list)) {
      key = NormalizeItemPath(resolved);
      if (!UsableKey(key)) return {};
      std::lock_guard lock(ItemLock());
      if (DirEntryRefCountPtr found = FindLocked(key)) return found;
    } else if (key.front() == '/' &&
               platform::GetFileAttributes(key) == platform::INVALID_FILE_ATTRIBUTES) {
      // Only absolute paths name files; the root, the offline folder and virtual paths are
      // never tested.
      return {};
    }
  }
  // The item is made outside the lock: its constructor asks the folder factory, whose lock
  // is never taken while the item lock is held.
  auto made = std::make_unique<CDirEntry>(key, this, parent, list, modified);
  std::lock_guard lock(ItemLock());
  if (DirEntryRefCountPtr found = FindLocked(key)) return found;
  return EnterItem(key, made.release());
}

bool DataManager::GetItem(DirEntryRefCountPtr& out, const std::string& path, const PidlHolder* list,
                          const FolderPtr& parent, bool checkExistence, const FILETIME* modified) {
  out.reset();
  const std::string key = NormalizeItemPath(path);
  if (!UsableKey(key)) return false;
  if (!list && !parent && !checkExistence && !modified) {
    out = LookupItem(key);
  } else {
    PidlHolder copy;
    if (list) copy = *list;
    out = LookupItem(key, list ? &copy : nullptr, parent, checkExistence, modified);
  }
  return out != nullptr;
}

DirEntryRefCountPtr DataManager::GetItemForFindData(const platform::FindData& data,
                                                    PidlHolder* list, const FolderPtr& folder) {
  if (!folder) return {};
  const std::string key = NormalizeItemPath(JoinPath(folder->GetPath(), data.name));
  if (!UsableKey(key)) return {};
  DirEntryRefCountPtr found;
  {
    std::lock_guard lock(ItemLock());
    found = FindLocked(key);
  }
  if (found) {
    // File times stay UTC, as the catalog keeps them.
    found->FillFromFindData(data);
    return found;
  }
  auto made = std::make_unique<CDirEntry>(data, this, folder, list);
  std::lock_guard lock(ItemLock());
  if (DirEntryRefCountPtr raced = FindLocked(key)) return raced;
  return EnterItem(key, made.release());
}

DirEntryRefCountPtr DataManager::GetItemForAsset(std::unique_ptr<catalog::CDBAssetRec> record,
                                                 PidlHolder* list, const FolderPtr& folder) {
  // A refused record goes with the unique_ptr: callers hand it over and never free it.
  if (!record) return {};
  const std::string key = NormalizeItemPath(record->fullPath);
  if (!UsableKey(key)) return {};
  record->fullPath = key;
  DirEntryRefCountPtr found;
  {
    std::lock_guard lock(ItemLock());
    found = FindLocked(key);
  }
  if (found) {
    found->MergeAssetRecord(*record);
    return found;
  }
  auto made = std::make_unique<CDirEntry>(std::move(record), this, folder, list);
  std::lock_guard lock(ItemLock());
  if (DirEntryRefCountPtr raced = FindLocked(key)) return raced;
  return EnterItem(key, made.release());
}

int DataManager::UpdateItemPath(const DirEntryRefCountPtr& item, const std::string& oldPath,
                                const std::string& newPath, const PidlHolder* /*newList*/) {
  if (!item) return 1;
  // The item's id list follows its path: ours are made from paths.
  item->UpdatePath(newPath);
  const std::string oldKey = NormalizeItemPath(oldPath);
  std::lock_guard lock(ItemLock());
  if (const ItemMap::Entry* entry = items_->Find(oldKey); entry && entry->item == item.get())
    RekeyLocked(oldKey, NormalizeItemPath(newPath));
  return 1;
}

int DataManager::OnItemRenamed(const DirEntryRefCountPtr& item, const std::string& oldPath,
                               const std::string& newName, const std::string& newPath,
                               const PidlHolder* newList, bool notifyWindow, bool skipCatalog) {
  if (!item) return 1;
  CDirRefTable changed;
  // An open archive is opened again under its new name.
  if (item->IsArchive())
    if (FolderPtr archive = item->GetFolder(false, true)) archive->Close();
  changed.push_back(item);
  UpdateItemPath(item, oldPath, newPath, newList);
  if (item->IsFolder(true)) {
    const std::string oldKey = NormalizeItemPath(oldPath);
    const std::string newKey = NormalizeItemPath(newPath);
    FolderPtr folder = item->GetFolder(false, true);
    if (folder) FolderFactory::RenameFolder(folder, newKey);
    // The items below move whether or not the folder could be opened: left behind, they
    // would keep paths that no longer exist.
    for (auto& [path, below] : ItemsAtOrBelow(oldKey)) {
      if (below == item) continue;
      const std::string moved = newKey + path.substr(oldKey.size());
      changed.push_back(below);
      UpdateItemPath(below, path, moved, nullptr);
    }
    if (folder && !skipCatalog) {
      std::int64_t folderId = 0, assetId = 0;
      if (folder->GetFolderRecord(folderId, assetId, this, false) && folderId != 0)
        if (CDatabaseSession* session = GetDatabase()) session->RenameFolder(folderId, newName);
    }
  }
  if (HubWindow* window = GetHostWindow(); window && notifyWindow) window->ItemsChanged(changed);
  return 1;
}

int DataManager::RemoveItem(const DirEntryRefCountPtr& item, bool deleteFromCatalog,
                            bool notifyWindow) {
  if (!item) return 1;
  const std::string key = NormalizeItemPath(item->GetPath());
  if (deleteFromCatalog && !item->IsExcluded()) {
    const std::int64_t assetId = item->GetAssetId(1);
    if (assetId > 0)
      if (CDatabaseSession* session = GetDatabase()) session->DeleteAsset(assetId);
  }
  std::vector<std::string> removed;
  if (item->IsFolder(true)) {
    FolderPtr folder = item->GetFolder(false, true);
    if (deleteFromCatalog && folder) {
      std::int64_t folderId = 0, assetId = 0;
      if (folder->GetFolderRecord(folderId, assetId, this, false) && folderId != 0)
        if (CDatabaseSession* session = GetDatabase()) session->DeleteFolder(folderId, true);
    }
    if (folder) FolderFactory::RemoveFolder(folder);
    std::lock_guard lock(ItemLock());
    items_->EraseIf([&](const std::string& entryKey, const ItemMap::Entry&) {
      if (!IsAtOrBelow(entryKey, key)) return false;
      removed.push_back(entryKey);
      return true;
    });
    std::sort(removed.begin(), removed.end());
  } else {
    std::lock_guard lock(ItemLock());
    items_->Erase(key, item.get());
    removed.push_back(key);
  }
  if (HubWindow* window = GetHostWindow(); window && notifyWindow && !removed.empty())
    window->RemoveFoldersFromScope(removed);
  return 1;
}

void DataManager::DiffFolderContents(const DirEntryRefCountPtr& folderItem,
                                     const CDirRefTable& current, CDirRefTable& added,
                                     std::vector<std::string>& removed, bool onlyRemovals) {
  if (!folderItem) return;
  const std::string folderPath = folderItem->GetPath();
  CDirRefTable oldList = current;
  CDirRefTable newList;
  if (EnumerateFolder(folderPath, &folderItem->GetIDList(), newList, EnumerateFolderArgs{}) != 0)
    return;
  const auto byPath = [](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
    return a->GetPath() < b->GetPath();
  };
  std::erase(oldList, nullptr);
  std::erase(newList, nullptr);
  std::sort(oldList.begin(), oldList.end(), byPath);
  std::sort(newList.begin(), newList.end(), byPath);
  // With only removals wanted, an item that is not the folder's own child is not told.
  const auto isChild = [&](const DirEntryRefCountPtr& item) {
    FolderPtr parent = item->GetParentFolder();
    return parent && parent->GetPath() == folderPath;
  };
  std::size_t o = 0, n = 0;
  while (o < oldList.size() && n < newList.size()) {
    if (onlyRemovals && !isChild(oldList[o])) {
      ++o;
      continue;
    }
    const std::string oldPath = oldList[o]->GetPath();
    const std::string newPath = newList[n]->GetPath();
    if (oldPath == newPath) {
      ++o, ++n;
    } else if (oldPath < newPath) {
      removed.push_back(oldPath);
      ++o;
    } else {
      if (!onlyRemovals) added.push_back(newList[n]);
      ++n;
    }
  }
  for (; o < oldList.size(); ++o)
    if (!onlyRemovals || isChild(oldList[o])) removed.push_back(oldList[o]->GetPath());
  if (!onlyRemovals)
    for (; n < newList.size(); ++n) added.push_back(newList[n]);
}

// ---------------------------------------------------------------- folders and operations

FolderPtr DataManager::GetFolder(const std::string& path, const PidlHolder* list,
                                 const FolderPtr& parent) {
  PidlHolder copy;
  if (list) copy = *list;
  return FolderFactory::GetFolder(path, &copy, this, parent);
}

void DataManager::EnumerateFolder(const std::string& path, const PidlHolder* list,
                                  CDirRefTable& table, const FolderPtr& parent, int flags) {
  EnumerateFolderArgs args;
  args.parentHint = parent;
  args.includeArchives = (flags & 1) != 0;
  EnumerateFolder(path, list, table, args);
}

int DataManager::EnumerateFolder(const std::string& path, const PidlHolder* list, CDirRefTable& out,
                                 const EnumerateFolderArgs& args) {
  const auto& enumerate = DataManagerServices().enumerateFolder;
  if (!enumerate) return -1;
  return enumerate(*this, GetBrowseAndScanManager(), path, list, out, args) == 0 ? 0 : -1;
}

bool DataManager::ExecuteFileOperation(FileOperationRequest* request, app::COptions* options,
                                       bool showProgress, int* result) {
  if (result) *result = -1;
  if (!request) return false;
  std::unique_ptr<CFileOperationProgressDlg> dialog;
  const bool copyOrMove = request->operation == FileOperationKind::Copy ||
                          request->operation == FileOperationKind::Move;
  if (showProgress && copyOrMove && FileOperationProgressDlgFactory()) {
    dialog = FileOperationProgressDlgFactory()();
    if (dialog && !dialog->Create(request->ownerWindow, int(request->operation), this, options))
      dialog.reset();
  }
  // The progress window pumps events with this operation on the stack: the program must
  // not end under it.
  std::optional<ui::QuitBlocker> noQuit;
  if (dialog) noQuit.emplace();
  request->callback = dialog ? dialog->GetCallback() : nullptr;
  request->callbackData = dialog.get();
  int answer = -1;
  const bool ran = request->targetFolder != nullptr;
  if (ran) {
    answer = request->targetFolder->DoFileOperation(request, this);
    if (result) *result = answer;
  }
  if (dialog) {
    dialog->Destroy();
    // The callback must not outlive its dialog.
    request->callback = nullptr;
    request->callbackData = nullptr;
  }
  if (answer == kFileOperationNoLocalFile || answer == kFileOperationPathTooLong) {
    ui::MessageBoxByHandle(request->ownerWindow, resources::LoadString(kStringFileNameTooLong),
                           kMessageCaption, ui::MB_ICONINFORMATION);
    return false;
  }
  return ran && answer == kFileOperationDone;
}

void DataManager::GetDefaultExcludedFolders(std::vector<DirEntryRefCountPtr>& items) {
  ::GetDefaultExcludedFolders(this, items);
}

void DataManager::PropagateFolderExclusion(const FolderPtr& folder, int state) {
  FolderFactory::PropagateExclusion(folder, state != 0);
}

// ---------------------------------------------------------------- services

template <class T, class Make>
T* DataManager::LazyService(std::shared_ptr<T>& slot, Make&& make) {
  std::lock_guard lock(servicesLock_);
  if (!slot) slot = make();
  return slot.get();
}

CDatabaseSession* DataManager::GetDatabase() {
  std::lock_guard lock(servicesLock_);
  if (!session_) {
    DataManagerHost* host = DataManagerHostSlot();
    app::COptions* options = nullptr;
    bool owned = false;
    if (HubWindow* window = GetHostWindow()) {
      options = window->GetOptions();
    } else if (host) {
      options = host->NewOptions();
      owned = options != nullptr;
    }
    session_ = std::make_unique<CDatabaseSession>(this, &timing_, catalogPath_, options, owned);
  }
  return session_.get();
}

CCategoryManager* DataManager::GetCategoryManager() {
  return LazyService(categories_, [&] {
    const auto& make = DataManagerServices().categoryManager;
    return make ? make(*this, timing_, catalogPath_) : nullptr;
  });
}

CDateManager* DataManager::GetDateManager() {
  return LazyService(dates_, [&] {
    const auto& make = DataManagerServices().dateManager;
    return make ? make(*this, timing_, catalogPath_) : nullptr;
  });
}

CThumbnailCache* DataManager::GetThumbnailCache() {
  return LazyService(thumbnails_, [&] {
    const auto& make = DataManagerServices().thumbnailCache;
    return make ? make(*this) : nullptr;
  });
}

CBrowseAndScanManager* DataManager::GetBrowseAndScanManager() {
  return LazyService(browseManager_, [&] {
    const auto& make = DataManagerServices().browseAndScanManager;
    return make ? make(*this) : nullptr;
  });
}

void DataManager::GetFieldsToLoad(std::uint32_t& mask, std::vector<std::int64_t>& fieldIds) {
  if (const auto& fieldsToLoad = DataManagerServices().fieldsToLoad)
    fieldsToLoad(*this, mask, fieldIds);
}

FileTypeTable* DataManager::GetFileTypeTable() {
  return LazyService(fileTypes_, [&] {
    const auto& make = DataManagerServices().fileTypeRegistry;
    return make ? make(*this) : nullptr;
  });
}

ItemMetadata* DataManager::GetMetadataManager() {
  std::lock_guard lock(servicesLock_);
  if (metadata_) return metadata_.get();
  bool loadFields = true;
  DataManagerHost* host = DataManagerHostSlot();
  if (host && !host->IsDatabaseLayerLoaded()) {
    // The first window to need the catalog opens it; it then hears the catalog's changes.
    CDBNotificationHandlers* handlers = host->OpenDatabaseLayer(*this);
    HubWindow* window = GetHostWindow();
    if (window) window->SetNotificationHandlers(handlers);
    if (handlers) {
      if (window) handlers->AddHandler(window);
    } else {
      platform::PostMessage(host->GetMainWindow(), platform::WM_CLOSE, 0, 0);
      loadFields = false;
    }
  }
  const auto& make = DataManagerServices().metadataManager;
  if (make) metadata_ = make(*this, GetDatabase(), loadFields);
  return metadata_.get();
}

CFolderTree* DataManager::GetFolderTree() {
  std::call_once(folderTreeOnce_, [&] {
    const auto& make = DataManagerServices().folderTree;
    if (!make) return;
    const HubDisplaySettings settings = DisplaySettings();
    folderTree_ = make(*this, LookupItem(kRootItemPath), settings.showArchivesInTree,
                       settings.showHiddenFiles);
  });
  return folderTree_.get();
}

// ---------------------------------------------------------------- settings and icons

HubDisplaySettings DataManager::DisplaySettings() {
  DataManagerHost* host = DataManagerHostSlot();
  HubWindow* window = GetHostWindow();
  if (!host || !window) return {};
  return host->ReadDisplaySettings(window->GetOptions());
}

bool DataManager::IsCustomDateFormatSelected() {
  return DisplaySettings().customDateFormatSelected;
}

void DataManager::GetCustomDateFormat(std::string& out) {
  out = DisplaySettings().customDateFormat;
}

void DataManager::GetCustomTimeFormat(std::string& out) {
  out = DisplaySettings().customTimeFormat;
}

bool DataManager::GetIconIndexForExtension(const std::string& extension, int& index) {
  std::lock_guard lock(iconLock_);
  auto it = iconIndexes_.find(extension);
  if (it == iconIndexes_.end()) return false;
  index = it->second;
  return true;
}

void DataManager::SetIconIndexForExtension(const std::string& extension, int index) {
  std::lock_guard lock(iconLock_);
  iconIndexes_[extension] = index;
}
