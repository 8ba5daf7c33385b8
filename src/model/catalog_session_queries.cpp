// Catalog queries that give items: views of catalog content (a category, a search, a
// selection) ask for the matching assets, and every found record becomes the item of its
// path, made through the hub inside the folder object of its folder.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/util/path_helpers.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_ref_table.h"
#include "model/item_hub.h"
#include "model/virtual_folder.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

using namespace catalog;

namespace {

bool Ok(int code) {
  return code == kClientOk;
}

// The query in the array form of the client's asset-list request. The arrays live as long
// as this object; absent lists give a null array and a count of 0.
struct QueryArrays {
  std::vector<std::int64_t> folderIds;
  std::vector<CDBDateRangeRec> ranges;
  std::vector<const char*> words;
  // False when scope folders were given and none of them is a catalog folder: such a query
  // can find nothing, and passing no folder would search the whole catalog instead.
  bool canMatch = true;

  QueryArrays(const CatalogQuery& query, ItemHub* hub) {
    if (query.folders && !query.folders->empty()) {
      for (const DirEntryRefCountPtr& item : *query.folders) {
        FolderPtr folder = item ? item->GetFolder() : nullptr;
        std::int64_t folderId = 0, assetId = 0;
        if (folder && folder->GetFolderRecord(folderId, assetId, hub, false) && folderId != 0)
          folderIds.push_back(folderId);
      }
      canMatch = !folderIds.empty();
    }
    for (const CCalendarDateRange& span : query.dateRanges) {
      CDBDateRangeRec range;
      range.from = span.GetStart();
      range.to = span.GetEnd();
      ranges.push_back(range);
    }
    for (const std::string& word : query.searchWords) words.push_back(word.c_str());
  }

  template <class T>
  static const T* Data(const std::vector<T>& list) {
    return list.empty() ? nullptr : list.data();
  }
  static std::int32_t Count(std::size_t size) { return std::int32_t(size); }

  // DBGetAssetList with these arrays; `out` receives the records.
  int Run(CLocalDatabase* db, const CatalogQuery& query, std::uint16_t flags,
          const std::vector<std::int64_t>& fieldIds, std::int32_t* mask,
          CollectionClass<CDBAssetRec>& out) const {
    return DBGetAssetList(db, query.namePatterns.c_str(), Data(folderIds), Count(folderIds.size()),
                          Data(query.categoryIds), Count(query.categoryIds.size()), Data(ranges),
                          Count(ranges.size()), query.dateFieldId, Data(query.phrases),
                          Count(query.phrases.size()), Data(words), Count(words.size()),
                          Data(query.textFieldIds), Count(query.textFieldIds.size()),
                          query.lookupFieldId, std::int16_t(flags), Data(fieldIds),
                          Count(fieldIds.size()), mask, &out);
  }
};

}  // namespace

bool CDatabaseSession::QueryItems(const CatalogQuery& query,
                                  std::vector<std::shared_ptr<CDirEntry>>& result) {
  const QueryArrays arrays(query, hub_);
  if (!arrays.canMatch) return handle_ != nullptr;
  CollectionClass<CDBAssetRec> found;
  std::int32_t mask = kQueryColumnMask;
  if (!Ok(arrays.Run(handle_.get(), query, query.flags | kQueryLeaveOutUnknownTypes, {}, &mask,
                     found)))
    return false;

  // Records of one folder share its folder object: each folder is opened once per query.
  std::unordered_map<std::string, FolderPtr> folders;
  for (CDBAssetRec* raw : found.DetachAll()) {
    std::unique_ptr<CDBAssetRec> record(raw);
    std::string folderPath = record->fullPath;
    if (folderPath.size() > 1 && folderPath.back() == foundation::kPathSeparator)
      folderPath.pop_back();
    record->fullPath = foundation::CombinePath(folderPath, record->name);
    record->columnMask |= kAssetMaskFullPath;

    FolderPtr folder;
    if (auto it = folders.find(folderPath); it != folders.end()) {
      folder = it->second;
    } else if (hub_) {
      folder = hub_->GetFolder(folderPath, nullptr, GetArchiveParentFolder(folderPath));
      if (folder) folders.emplace(folderPath, folder);
    }
    // A record whose folder cannot be opened is dropped with its record.
    if (folder) DirRefTableAdd(result, hub_->GetItemForAsset(std::move(record), nullptr, folder));
  }
  return true;
}

bool CDatabaseSession::StartQuery(AssetListCallback callback, void* context,
                                  const CatalogQuery& query,
                                  const std::vector<std::int64_t>& fieldIds,
                                  const std::int32_t* columnMask) {
  if (catalogPath_.empty()) return false;
  const QueryArrays arrays(query, hub_);
  // Nothing could match: no query is posted, and the caller ends its browse empty as for any
  // query that did not start.
  if (!arrays.canMatch) return false;
  // The request owns its handle from the call on, also when the post is refused.
  auto* db = new CLocalDatabase(catalogPath_);
  return Ok(DBAsyncGetAssetList(
      db, callback, context, query.namePatterns.c_str(), QueryArrays::Data(arrays.folderIds),
      QueryArrays::Count(arrays.folderIds.size()), QueryArrays::Data(query.categoryIds),
      QueryArrays::Count(query.categoryIds.size()), QueryArrays::Data(arrays.ranges),
      QueryArrays::Count(arrays.ranges.size()), query.dateFieldId, QueryArrays::Data(query.phrases),
      QueryArrays::Count(query.phrases.size()), QueryArrays::Data(arrays.words),
      QueryArrays::Count(arrays.words.size()), QueryArrays::Data(query.textFieldIds),
      QueryArrays::Count(query.textFieldIds.size()), query.lookupFieldId, std::int16_t(query.flags),
      QueryArrays::Data(fieldIds), QueryArrays::Count(fieldIds.size()), columnMask));
}

bool CDatabaseSession::CountQueryResults(const CatalogQuery& query, int& count) {
  const QueryArrays arrays(query, hub_);
  if (!arrays.canMatch) {
    if (!handle_) return false;
    count = 0;
    return true;
  }
  CollectionClass<CDBAssetRec> found;
  std::int32_t mask = kQueryColumnMask;
  if (!Ok(arrays.Run(handle_.get(), query, query.flags, {}, &mask, found))) return false;
  count = found.GetCount();
  return true;
}

bool CDatabaseSession::GetFolderAssetRecords(std::int64_t folderId,
                                             CollectionClass<CDBAssetRec>& out) {
  std::uint32_t columns = std::uint32_t(kFolderRecordsColumnMask);
  std::vector<std::int64_t> fieldIds;
  if (hub_) hub_->GetFieldsToLoad(columns, fieldIds);
  std::int32_t mask = std::int32_t(columns);
  return Ok(DBGetAssetList(handle_.get(), "", &folderId, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                           nullptr, 0, nullptr, 0, 0, 0,
                           fieldIds.empty() ? nullptr : fieldIds.data(),
                           std::int32_t(fieldIds.size()), &mask, &out));
}

std::shared_ptr<CVirtualFolder> CDatabaseSession::GetArchiveParentFolder(
    const std::string& folderPath) {
  if (!hub_) return {};
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (!manager) return {};
  // The folders above the path, nearest first, up to the first that is an archive file.
  std::vector<std::string> parents;
  std::string current = folderPath;
  bool archiveFound = false;
  while (!archiveFound) {
    std::string parent, name;
    if (!foundation::SplitPathString(current, parent, name) || parent.empty() ||
        parent.size() >= current.size())
      return {};
    parents.push_back(parent);
    archiveFound = manager->IsArchiveFile(parent);
    current = parent;
  }
  // The archive opens without a parent; each folder below it opens inside the one above.
  FolderPtr folder = hub_->GetFolder(parents.back(), nullptr, {});
  for (auto it = parents.rbegin() + 1; folder && it != parents.rend(); ++it)
    folder = hub_->GetFolder(*it, nullptr, folder);
  return folder;
}
