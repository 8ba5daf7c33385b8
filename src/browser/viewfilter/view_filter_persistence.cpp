// The scope a browser window leaves behind for the next one: written when the view filter
// goes, read back in its creation when the window is to start where the last one ended.
#include <memory>

#include "app/settings/options.h"
#include "browser/viewfilter/saved_scope.h"
#include "browser/viewfilter/view_filter.h"
#include "browser/viewfilter/view_filter_items.h"
#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/folder_factory.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kModeValue = "ViewFilterMode";
// Each count is stored apart from its data. A count of 0 makes RestoreScope ignore the data value,
// so older data may stay in the registry.
constexpr const char* kDiscCount = "ViewFilterSavedPhotoDiscFolderCount";
constexpr const char* kDiscs = "ViewFilterSavedPhotoDiscFolder";
constexpr const char* kArchiveCount = "ViewFilterSavedArchiveFolderCount";
constexpr const char* kArchives = "ViewFilterSavedArchiveFolder";
constexpr const char* kFolderCount = "ViewFilterSavedFolderCount";
constexpr const char* kFolderBytes = "ViewFilterSavedFolderPIDLArraySize";
constexpr const char* kFolders = "ViewFilterSavedFolder";
constexpr const char* kCategoryFlags = "CatBrowsingType";
constexpr const char* kCategoryCount = "ViewFilterSavedCatCount";
constexpr const char* kCategories = "ViewFilterSavedCat";
constexpr const char* kRatingCount = "ViewFilterSavedRatingsCount";
constexpr const char* kRatings = "ViewFilterSavedRatings";
constexpr const char* kRangeCount = "ViewFilterSavedCalDateRangesCount";
constexpr const char* kRanges = "ViewFilterSavedCalDateRanges";
// Windows does not allow this character in file names, so it cannot occur inside a file-system
// path.
constexpr char kArchiveSeparator = '|';

void OpenRoot(foundation::RegKey& key, app::COptions* options) {
  key.Open(platform::HKEY_CURRENT_USER,
           options ? options->GetKeyPath().c_str() : app::kRegistryRoot);
}

void SetBytes(foundation::RegKey& key, const char* name, const saved_scope::Bytes& bytes) {
  key.SetBinary(name, bytes.data(), DWORD(bytes.size()));
}

// A binary value's bytes, empty when it cannot be read.
saved_scope::Bytes GetBytes(const foundation::RegKey& key, const char* name) {
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = key.GetData(name, &size);
  if (!data) return {};
  return saved_scope::Bytes(data.get(), data.get() + size);
}

// Cuts the value at its first NUL, so the terminator of a stored string does not end up in the
// last archive path.
std::string GetText(const foundation::RegKey& key, const char* name) {
  saved_scope::Bytes bytes = GetBytes(key, name);
  std::string text(bytes.begin(), bytes.end());
  if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}

// A saved folder of the ordinary kind comes back while its path is there (or when it is one
// of the user's special folders). Every such folder here is a path, so a missing path is a
// folder gone, on whatever volume it lay; a path on a volume not mounted now is missing too.
bool FolderStillThere(const DirEntryRefCountPtr& item, const std::string& path) {
  if (platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES) return true;
  FolderPtr folder = item->GetFolder(false, true);
  return folder && folder->IsSpecialShellFolder();
}

}  // namespace

// The mode is saved whenever there is a browser; the scope itself only if the window is to start
// where the last one ended. LoadScope tests the same option.
void CViewFilter::StoreScope() {
  if (!browser_) return;
  app::COptions* options = browser_->GetOptions();
  foundation::RegKey key;
  OpenRoot(key, options);
  key.SetDWORD(kModeValue, GetMode());
  if (!options || !options->GetBrowserOptions().Access()->startInLastDir) return;

  std::vector<std::int64_t> discIds;
  // Scope folders are sorted into three kinds, each with its own value, so their mixed order is
  // lost: folder A, archive B, folder C come back as B, A, C.
  std::string archives;
  std::vector<std::string> paths;
  DWORD archiveCount = 0;
  for (const DirEntryRefCountPtr& item : scopeFolders_) {
    FolderPtr folder = item ? item->GetFolder(false, true) : nullptr;
    // Entries that yield no folder are left out, as are discs without a catalog record. The counts
    // are therefore taken from the collected entries, not from scopeFolders_.
    if (!folder) continue;
    if (folder->IsOfflineMedia()) {
      // The offline-media folder itself is saved as id 0; a disc by its catalog record.
      FolderRecord record;
      if (!folder->IsPhotoDisc())
        discIds.push_back(0);
      else if (folder->GetFolderRecord(record))
        discIds.push_back(record.value);
    } else if (folder->IsArchiveFolder()) {
      // The separator goes before each archive but the first, so two archives give "a.zip|b.zip"
      // with no trailing separator.
      if (archiveCount++ > 0) archives += kArchiveSeparator;
      archives += item->GetPath();
    } else {
      paths.push_back(item->GetPath());
    }
  }
  const saved_scope::Bytes folderBytes = saved_scope::EncodeFolderPaths(paths);
  key.SetDWORD(kDiscCount, DWORD(discIds.size()));
  key.SetDWORD(kArchiveCount, archiveCount);
  key.SetDWORD(kFolderCount, DWORD(paths.size()));
  // The size is written even when it is 0; RestoreScope tests it for nonzero before reading the
  // folder bytes.
  key.SetDWORD(kFolderBytes, DWORD(folderBytes.size()));
  if (!scopeFolders_.empty()) {
    key.SetString(kArchives, archives);
    if (!paths.empty()) SetBytes(key, kFolders, folderBytes);
    if (!discIds.empty()) SetBytes(key, kDiscs, saved_scope::EncodeIds(discIds));
  }

  key.SetDWORD(kCategoryFlags, categoryFlags_);
  // Categories are saved by id alone; FindCategoryById looks them up again in the category tree of
  // the next window.
  std::vector<std::int64_t> categoryIds;
  for (const CCategory& category : scopeCategories_)
    categoryIds.push_back(category.GetCategoryID());
  key.SetDWORD(kCategoryCount, DWORD(categoryIds.size()));
  if (!categoryIds.empty()) SetBytes(key, kCategories, saved_scope::EncodeIds(categoryIds));
  key.SetDWORD(kRatingCount, DWORD(scopeRatings_.size()));
  if (!scopeRatings_.empty()) SetBytes(key, kRatings, saved_scope::EncodeRatings(scopeRatings_));
  key.SetDWORD(kRangeCount, DWORD(scopeDateRanges_.size()));
  if (!scopeDateRanges_.empty())
    SetBytes(key, kRanges, saved_scope::EncodeDateRanges(scopeDateRanges_));
}

// The mode is set in any case, falling back to kModeFolders when no value is stored. The scope
// follows only with options present and the start-in-last-folder option on.
void CViewFilter::LoadScope() {
  app::COptions* options = browser_ ? browser_->GetOptions() : nullptr;
  foundation::RegKey key;
  OpenRoot(key, options);
  SetMode(key.GetDWORD(kModeValue, kModeFolders));
  if (options && options->GetBrowserOptions().Access()->startInLastDir) RestoreScope(key);
}

// Rebuilds the scope as discs, archives, then plain folders, dropping what no longer resolves, and
// then reads categories, ratings and date ranges. The folder scope is emptied first, while the
// other lists are replaced only if their saved bytes can be read.
void CViewFilter::RestoreScope(const foundation::RegKey& key) {
  scopeFolders_.clear();
  const DWORD discCount = key.GetDWORD(kDiscCount, 0);
  const DWORD archiveCount = key.GetDWORD(kArchiveCount, 0);
  const DWORD folderCount = key.GetDWORD(kFolderCount, 0);
  // Empty paths and paths without an item are skipped silently, so the callers below need no
  // checks of their own.
  const auto join = [&](const std::string& path) {
    DirEntryRefCountPtr item =
        dataManager_ && !path.empty() ? dataManager_->GetItem(path) : nullptr;
    if (item) scopeFolders_.push_back(item);
  };

  if (discCount > 0) {
    const saved_scope::Bytes bytes = GetBytes(key, kDiscs);
    CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
    for (std::int64_t id : saved_scope::DecodeIds(bytes.data(), bytes.size(), discCount)) {
      std::string path;
      if (id == 0) {
        // Id 0 is the mark StoreScope writes for the offline-media folder. Other ids need a
        // database session; without one the path stays empty and join drops it.
        if (FolderPtr offline = FolderFactory::GetOfflineMediaFolder()) path = offline->GetPath();
      } else if (session) {
        session->GetFolderPath(id, path);
      }
      join(path);
    }
  }
  if (archiveCount > 0) {
    const std::string archives = GetText(key, kArchives);
    std::size_t from = 0;
    // For "a.zip|b.zip" (11 characters) the first piece ends at 5 and the next starts at 6; it
    // ends at 11, `from` becomes 12 and the loop stops. The stored count only decides whether to
    // read the value and does not limit the pieces.
    while (from <= archives.size()) {
      std::size_t to = archives.find(kArchiveSeparator, from);
      if (to == std::string::npos) to = archives.size();
      join(archives.substr(from, to - from));
      from = to + 1;
    }
  }
  if (folderCount > 0 && key.GetDWORD(kFolderBytes, 0) != 0) {
    const saved_scope::Bytes bytes = GetBytes(key, kFolders);
    for (const std::string& path :
         saved_scope::DecodeFolderPaths(bytes.data(), bytes.size(), folderCount)) {
      DirEntryRefCountPtr item = dataManager_ ? dataManager_->GetItem(path) : nullptr;
      // Plain folders do not go through join, because having an item is not enough: the path must
      // still exist or be a special folder.
      if (item && FolderStillThere(item, path)) scopeFolders_.push_back(item);
    }
  }
  // The message and the Pictures fallback apply only when folders had been saved and none came
  // back; a scope saved empty stays empty. The 64-bit sum keeps large counts from wrapping to 0,
  // as 0xFFFFFFFF + 1 would in 32 bits.
  if (std::uint64_t(discCount) + archiveCount + folderCount > 0 && scopeFolders_.empty()) {
    ui::MessageBox(frameWnd_, resources::LoadString(29), resources::LoadString(2),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    join(platform::GetUserFolder(platform::UserFolder::kPictures));
  }

  categoryFlags_ = key.GetDWORD(kCategoryFlags, 0);
  if (const DWORD count = key.GetDWORD(kCategoryCount, 0); count > 0) {
    const saved_scope::Bytes bytes = GetBytes(key, kCategories);
    if (!bytes.empty()) {
      scopeCategories_.clear();
      // Ids that are no longer in the tree are passed over, so fewer categories may come back than
      // were saved.
      for (std::int64_t id : saved_scope::DecodeIds(bytes.data(), bytes.size(), count))
        if (const CCategory* category = FindCategoryById(id)) scopeCategories_.push_back(*category);
    }
  }
  if (const DWORD count = key.GetDWORD(kRatingCount, 0); count > 0) {
    const saved_scope::Bytes bytes = GetBytes(key, kRatings);
    if (!bytes.empty())
      scopeRatings_ = saved_scope::DecodeRatings(bytes.data(), bytes.size(), count);
  }
  if (const DWORD count = key.GetDWORD(kRangeCount, 0); count > 0) {
    const saved_scope::Bytes bytes = GetBytes(key, kRanges);
    if (!bytes.empty()) {
      scopeDateRanges_ = saved_scope::DecodeDateRanges(bytes.data(), bytes.size(), count);
      // ApplyFileFilters reads this atomic copy of the count for its calendar rule, so it has to
      // follow each change of scopeDateRanges_. It takes the number of ranges decoded, not the
      // stored count.
      items_->dateRangeCount.store(int(scopeDateRanges_.size()));
    }
  }
}

// Answers null without a category manager or when the search ends at the root. RestoreScope copies
// the category at once instead of keeping the pointer into the tree.
const CCategory* CViewFilter::FindCategoryById(std::int64_t id) const {
  CCategoryManager* manager = dataManager_ ? dataManager_->GetCategoryManager() : nullptr;
  if (!manager) return nullptr;
  CCategoryTree* tree = manager->BuildCategoryTree();
  CCategoryTreeNode* node = tree->FindNode(tree->GetRootNode(), id, true);
  // The root's placeholder carries id 0; it is no category of the catalog.
  return node == tree->GetRootNode() ? nullptr : CCategoryTreeNode::GetCategory(node);
}
