// The item record's construction, destruction, locks and parent.
#include "model/dir_entry.h"

#include "model/dir_entry_internal.h"
#include "model/item_hub.h"
#include "plugins/image/image.h"

using catalog::CDBAssetRec;

// Constructors add 1 to the value they fetch, so the first item gets serial 1. Relaxed order is
// enough because the number only has to be unique.
std::atomic<std::int32_t> CDirEntry::nextSerial_{0};

std::string NormalizeItemPath(const std::string& path) {
  // The temporary selects the rvalue overload; passing `path` itself would make this function call
  // itself without end.
  return NormalizeItemPath(std::string(path));
}

std::string NormalizeItemPath(std::string&& path) {
  std::string out = std::move(path);
  // Removes a single slash: "/a/b/" becomes "/a/b", but "/a/b//" keeps one. The size test keeps
  // "/" whole.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

namespace model_detail {

std::string LastComponent(const std::string& path) {
  if (path == "/") return path;
  // "/a/b.jpg" gives "b.jpg", and a name without a slash comes back whole. A path ending in a
  // slash would give an empty name.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path: "/" for a top-level name, empty without a separator.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace model_detail

using namespace model_detail;

CDirEntry::CDirEntry(const std::string& path, ItemHub* hub, FolderPtr parent, PidlHolder* pidl,
                     const FILETIME* modified)
    : serial_(nextSerial_.fetch_add(1, std::memory_order_relaxed) + 1),
      hub_(hub),
      parentFolder_(std::move(parent)),
      asset_(std::make_unique<CDBAssetRec>()) {
  CommonInit();
  asset_->name = LastComponent(path);
  asset_->columnMask |= catalog::kAssetMaskName;
  asset_->changedMask |= catalog::kAssetMaskName;
  SetFullPath(path);
  // Runs after CommonInit, which would set pidlPending_ back to 1, and before DeriveParentFolder,
  // which prefers the list to the path.
  if (pidl && pidl->IsValid()) {
    pidl_.TakeFrom(*pidl);
    pidlPending_ = 255;
  }
  if (modified) {
    asset_->ftModified = *modified;
    MarkColumns(catalog::kAssetMaskFtModified);
  }
  if (!parentFolder_) DeriveParentFolder();
}

CDirEntry::CDirEntry(const platform::FindData& data, ItemHub* hub, FolderPtr parent,
                     PidlHolder* pidl)
    : serial_(nextSerial_.fetch_add(1, std::memory_order_relaxed) + 1),
      hub_(hub),
      parentFolder_(std::move(parent)),
      asset_(std::make_unique<CDBAssetRec>()) {
  CommonInit();
  asset_->name = data.name;
  asset_->columnMask |= catalog::kAssetMaskName;
  asset_->changedMask |= catalog::kAssetMaskName;
  std::string full = parentFolder_ ? parentFolder_->GetPath() : std::string();
  // The test avoids a double slash under "/": parent "/" and name "a" give "/a". Without a parent
  // the path is the bare name.
  if (!full.empty() && full.back() != '/') full += '/';
  full += data.name;
  SetFullPath(NormalizeItemPath(std::move(full)));
  if (pidl && pidl->IsValid()) {
    pidl_.TakeFrom(*pidl);
    pidlPending_ = 255;
  }
  if (!parentFolder_) DeriveParentFolder();
  FillFromFindData(data);
}

// Name and path come from the record as it stands. A null record is replaced by an empty one, so
// asset_ is set in each constructor.
CDirEntry::CDirEntry(std::unique_ptr<CDBAssetRec> record, ItemHub* hub, FolderPtr parent,
                     PidlHolder* pidl)
    : serial_(nextSerial_.fetch_add(1, std::memory_order_relaxed) + 1),
      hub_(hub),
      parentFolder_(std::move(parent)),
      asset_(record ? std::move(record) : std::make_unique<CDBAssetRec>()) {
  CommonInit();
  if (asset_->columnMask & catalog::kAssetMaskImageType) ComputeImageTypeFlags();
  if (pidl && pidl->IsValid()) {
    pidl_.TakeFrom(*pidl);
    pidlPending_ = 255;
  }
  if (!parentFolder_) DeriveParentFolder();
  // A file type ID of 0 says nothing about the kind, so folderState_ stays unknown instead of
  // becoming "no".
  if (asset_->fileTypeId != 0)
    folderState_ = asset_->fileTypeId == kFolderFileTypeId ? TriState::kYes : TriState::kNo;
  PublishLastScan();
}

// Defined here, where plugins::Image is complete; the header only declares it, and the unique_ptr
// member cannot delete an incomplete type.
CDirEntry::~CDirEntry() = default;

CDirEntry::HeldTexts& CDirEntry::Held() {
  if (!held_) held_ = std::make_unique<HeldTexts>();
  return *held_;
}

void CDirEntry::CommonInit() {
  typeColor_ = -1;
  iconIndex_ = -1;
  pidlPending_ = 1;
  targetPending_ = 1;
}

void CDirEntry::SetFullPath(std::string path) {
  asset_->fullPath = std::move(path);
  // Only columnMask is set, so the path counts as loaded but not as changed, unlike the name in
  // the constructors above.
  asset_->columnMask |= catalog::kAssetMaskFullPath;
}

// A valid ID list decides before the path does. By path, "/a/b.jpg" gets "/a", "/a" gets "/", "/"
// gets the root item, and a bare "b.jpg" gets the offline media folder. The root item, and an item
// without a hub, keep an empty parent.
void CDirEntry::DeriveParentFolder() {
  if (!hub_) return;
  const std::string& path = asset_->fullPath;
  if (pidl_.IsValid()) {
    PidlHolder up;
    pidl_.GetParent(up);
    if (up == pidl_) {  // the top of the name space
      parentFolder_ = hub_->GetFolder(kRootItemPath, nullptr, {});
      return;
    }
    std::string parentPath = foundation::PidlToPath(up.Get()).value_or("");
    parentFolder_ = hub_->GetFolder(parentPath, &up, {});
    return;
  }
  if (path == kRootItemPath) return;
  if (path == "/") {
    parentFolder_ = hub_->GetFolder(kRootItemPath, nullptr, {});
    return;
  }
  const std::string folder = FolderPart(path);
  parentFolder_ =
      hub_->GetFolder(folder.empty() ? std::string(kOfflineMediaPath) : folder, nullptr, {});
}

CDBAssetRec* CDirEntry::LockRecord() {
  if (!asset_) return nullptr;
  // The lock stays held on return, so the same thread must call UnlockRecord once for each call.
  // Both test asset_ first, so without a record neither touches the lock.
  recordLock_.lock();
  return EnsureFolderId();
}

void CDirEntry::UnlockRecord() {
  if (asset_) recordLock_.unlock();
}

void CDirEntry::MarkColumns(std::uint32_t mask) {
  std::lock_guard lock(recordLock_);
  asset_->columnMask |= mask;
  asset_->changedMask |= mask;
}

void CDirEntry::PublishLastScan() {
  // This store pairs with the acquire load in GetLastScanValue, which reads without the lock;
  // after the record's date changes, that copy is stale until this runs.
  lastScanValue_.store(asset_->lastScanComplete.Value(), std::memory_order_release);
}

// The index lock is released before the icon lock is taken, so the two are never nested here.
void CDirEntry::ResetIconCaches() {
  {
    std::lock_guard lock(iconIndexLock_);
    iconIndex_ = -1;
  }
  std::lock_guard lock(iconLock_);
  smallIcon_.reset();
  largeIcon_.reset();
}
