// The window's catalog session: each operation calls one or a few client entry points with
// the session's catalog handle and answers true exactly when the client answered success,
// or passes the client's code on where callers want it.
#include <algorithm>
#include <cctype>
#include <memory>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "model/data_manager_host.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/function_time.h"
#include "model/item_hub.h"
#include "platform/text_case.h"

using namespace catalog;

namespace {

constexpr const char* kPhotoDiscRootType = "PhotoDisc";
constexpr const char* kFolderAssetType = "Folder";

bool Ok(int code) {
  return code == kClientOk;
}

// Extensions and the names of types and discs: without case, by the one rule the engine's
// UPPER follows (letters beyond ASCII included).
bool EqualNoCase(const std::string& a, const std::string& b) {
  return platform::EqualsNoCase(a, b);
}

// Moves the row array a list entry handed over into `out` and frees it.
template <class Row>
void TakeRows(Row* rows, std::int32_t count, std::vector<Row>& out) {
  // Takes ownership before any check, so the array is freed on each way out, even with a count of
  // 0. It is freed with delete[] and so must come from new[]. The rows are copied into `out`,
  // which is emptied first: a failed list leaves no old rows behind.
  std::unique_ptr<Row[]> owned(rows);
  out.clear();
  if (!rows || count <= 0) return;
  out.assign(rows, rows + count);
}

}  // namespace

// Walks the comma-separated entries and compares each one whole, after trimming the spaces around
// it. For "jpg, jpeg ,png" and "JPEG", the second pass has start 4 and end 10, trims that to 5 and
// 9, and matches "jpeg". The extension itself is not trimmed.
bool ExtensionListHas(const std::string& list, const std::string& extension) {
  // Without this check an empty extension would match an empty entry, such as the one between the
  // commas of "jpg,,png".
  if (extension.empty()) return false;
  std::size_t start = 0;
  // The last entry sets end to list.size(), so start becomes size + 1 and the loop ends. With <=
  // an empty list or a trailing comma gives one more pass over an empty entry, which cannot match
  // because the extension is not empty.
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::size_t first = start, last = end;
    while (first < last && std::isspace(static_cast<unsigned char>(list[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(list[last - 1]))) --last;
    if (EqualNoCase(list.substr(first, last - first), extension)) return true;
    start = end + 1;
  }
  return false;
}

// An empty catalog path makes a session without a handle: handle_ stays null, and the methods
// below hand that null to the client. The timing table and the hub are borrowed pointers that the
// destructor leaves alone; the options are deleted there only when ownsOptions is set.
CDatabaseSession::CDatabaseSession(ItemHub* hub, FunctionTimeTable* timing,
                                   const std::string& catalogPath, app::COptions* options,
                                   bool ownsOptions)
    : timing_(timing),
      hub_(hub),
      handle_(catalogPath.empty() ? nullptr : std::make_unique<CLocalDatabase>(catalogPath)),
      catalogPath_(catalogPath),
      options_(options),
      ownsOptions_(ownsOptions) {}

CDatabaseSession::~CDatabaseSession() {
  // Has to come before the reset, because the client call needs the handle that the reset
  // destroys.
  if (handle_) DBCloseIdleConnections(handle_.get());
  handle_.reset();
  if (ownsOptions_ && options_)
    if (DataManagerHost* host = DataManagerHostSlot()) host->DeleteOptions(options_);
}

// Sets all four ids at once, so it also replaces a folder id that GetAssetTypeList found earlier.
void CDatabaseSession::SetAssetTypeIds(std::int64_t image, std::int64_t media, std::int64_t archive,
                                       std::int64_t folder) {
  imageAssetTypeId_ = image;
  mediaAssetTypeId_ = media;
  archiveAssetTypeId_ = archive;
  folderAssetTypeId_ = folder;
}

// ---------------------------------------------------------------- connections and backup

bool CDatabaseSession::CloseIdleConnections() {
  return Ok(DBCloseIdleConnections(handle_.get()));
}

bool CDatabaseSession::OpenOptimizedConnection(std::uint32_t flags) {
  std::int32_t ticket = 0;
  if (!Ok(DBOpenOptimizedConnection(handle_.get(), flags, &ticket))) return false;
  // A ticket of 0 with a success code leaves the handle's ticket as it was; only a non-zero one is
  // put on the handle.
  if (ticket != 0) handle_->SetTicket(ticket);
  return true;
}

// The ticket is cleared only after the client has accepted the close. A refused close leaves it on
// the handle, so the call can be made again with the same ticket.
bool CDatabaseSession::CloseOptimizedConnection() {
  if (!Ok(DBCloseOptimizedConnection(handle_.get()))) return false;
  handle_->SetTicket(0);
  return true;
}

// Puts the backup's ticket on the handle, where the calls that follow carry it until EndBackup. It
// goes through the same SetTicket as the ticket of an optimized connection, and EndBackup sets 0
// rather than bringing back an earlier one.
bool CDatabaseSession::BeginBackup() {
  std::int32_t ticket = 0;
  if (!Ok(DBBackupInit(handle_.get(), &ticket))) return false;
  handle_->SetTicket(ticket);
  return true;
}

bool CDatabaseSession::EndBackup() {
  const int code = DBBackupUninit(handle_.get(), 1);
  // Cleared whatever the client answered, unlike in CloseOptimizedConnection, so a failed end does
  // not leave the session working under the backup's ticket. It must follow the call above, which
  // still runs with the ticket in place; the kept code then tells the caller how the end went.
  if (handle_) handle_->SetTicket(0);
  return Ok(code);
}

// The low half goes first: a category id of 4294967301 (2^32 + 5) is passed as 5 and then 1. A low
// half of 2^31 or more arrives as a negative number with the same bits.
bool CDatabaseSession::BackupCatalog(const std::string& targetPath, std::int64_t categoryId) {
  // The category id travels as its two 32-bit halves.
  return Ok(DBBackupCatalog(handle_.get(), targetPath.c_str(), 1, std::int32_t(categoryId),
                            std::int32_t(categoryId >> 32)));
}

bool CDatabaseSession::AddBackupRecord(std::int64_t assetId, const std::string& path) {
  CDBBackupAssetRec record;
  record.assetId = assetId;
  // The path is where the backup will hold the file: the backup files the asset under it.
  record.sourceLocation = path;
  record.targetLocation = path;
  return Ok(DBBackupAddAssetBackupRecs(handle_.get(), &record, 1));
}

// ---------------------------------------------------------------- assets

bool CDatabaseSession::GetAssetInfo(RecordPtrVector<CDBAssetRec>& records, std::uint32_t& mask,
                                    const std::vector<std::int64_t>& fieldIds) {
  CDBIDVector ids;
  for (std::int64_t id : fieldIds) ids.Add(id);
  return Ok(DBGetAssetInfo(handle_.get(), &records, &mask, &ids));
}

// Hands the client's code back beside `found`, so a caller can tell one kind of failure from
// another; `found` is true for the success code alone.
int CDatabaseSession::GetAssetID(std::int64_t folderId, const std::string& name,
                                 std::int64_t& assetId, bool& found) {
  const int code = DBGetAssetID(handle_.get(), folderId, name.c_str(), &assetId);
  found = Ok(code);
  return code;
}

// Updates a single record and returns the raw code. What the client writes to `missing` is dropped
// here, so the code is all the caller learns.
int CDatabaseSession::UpdateAsset(CDBAssetRec& record, bool add) {
  std::int32_t missing = 0;
  return DBUpdateAssets(handle_.get(), &record, 1, &missing, add ? 1 : 0);
}

bool CDatabaseSession::AddAsset(const std::string& name, std::int64_t folderId,
                                std::int64_t& assetId, std::int64_t fileTypeId) {
  CDBAssetRec record;
  record.name = name;
  record.folderId = folderId;
  record.fileTypeId = fileTypeId;
  const int code = DBAddAsset(handle_.get(), &record);
  // Copied from the record whatever the code was, so the caller's earlier value is lost on failure
  // too; the id means something only when the method returns true.
  assetId = record.id;
  return Ok(code);
}

bool CDatabaseSession::GetAssetInfoListByFields(const std::vector<std::int64_t>& assetIds,
                                                const std::vector<std::int64_t>& fieldIds,
                                                std::uint32_t* mask,
                                                CollectionClass<CDBAssetRec>& out) {
  return Ok(DBGetAssetInfoListByFields(handle_.get(), assetIds.data(),
                                       std::int32_t(assetIds.size()), fieldIds.data(),
                                       std::int32_t(fieldIds.size()), mask, &out));
}

bool CDatabaseSession::DeleteAsset(std::int64_t assetId) {
  return Ok(DBDeleteAsset(handle_.get(), assetId));
}

// assetId works both ways: it goes in as the asset to copy and comes out as the id of the copy. On
// failure it still names the source.
bool CDatabaseSession::CopyAsset(std::int64_t& assetId, std::int64_t folderId,
                                 const std::string& name) {
  CDBAssetRec copy;
  if (!Ok(DBCopyAsset(handle_.get(), assetId, folderId, name.c_str(), &copy))) return false;
  assetId = copy.id;
  return true;
}

bool CDatabaseSession::SetAssetFolder(std::int64_t assetId, std::int64_t folderId) {
  return Ok(DBSetAssetFolder(handle_.get(), assetId, folderId));
}

// Reads the stored row first, changes the name in it and sends that row back, with the column mask
// set to the name alone. An empty answer counts as failure, and only the first row is edited.
bool CDatabaseSession::RenameAsset(std::int64_t assetId, const std::string& name) {
  CDBAssetRec* rows = nullptr;
  std::int32_t count = 0;
  const int code = DBGetAssetListByFolder(handle_.get(), &assetId, 1, nullptr, 0, &rows, &count, 0);
  // Owns the rows before the first check, so both returns below free them; rows[0] must not be
  // used after this goes out of scope.
  std::unique_ptr<CDBAssetRec[]> owned(rows);
  if (!Ok(code) || !rows || count <= 0) return false;
  rows[0].name = name;
  rows[0].columnMask = kAssetMaskName;
  // A rename the catalog refused is a failure: the caller keeps the old name in view.
  return Ok(DBEditAsset(handle_.get(), &rows[0]));
}

// fieldsToLoad is a copy, so whatever the client writes through its address stays here;
// GetAssetInfo, by contrast, passes the caller's own mask.
bool CDatabaseSession::GetScanInfo(CDBAssetRec& record, std::uint32_t fieldsToLoad,
                                   const std::vector<std::int64_t>& fieldIds, int checkThumbnail,
                                   int thumbnailSize, int thumbnailMark, int thumbnailWidth,
                                   int thumbnailHeight) {
  // The record is the caller's: the vector only lends it to the call.
  RecordPtrVector<CDBAssetRec> records;
  records.Add(&record);
  CDBIDVector ids;
  for (std::int64_t id : fieldIds) ids.Add(id);
  const int code = DBGetScanInfo(handle_.get(), &records, &fieldsToLoad, &ids, checkThumbnail,
                                 thumbnailSize, thumbnailMark, thumbnailWidth, thumbnailHeight);
  return Ok(code);
}

bool CDatabaseSession::AreAssetsInCategories(const std::vector<std::shared_ptr<CDirEntry>>& items,
                                             std::vector<std::int32_t>& flags,
                                             const std::vector<std::int64_t>& categoryIds,
                                             int matchMode) {
  CDBIDVector assets;
  // A null item is sent as id 0 instead of being skipped. Skipping it would shift the later
  // assets, and flags[i] would no longer belong to items[i].
  for (const auto& item : items) assets.Add(item ? item->GetAssetId(0) : 0);
  CDBIDVector categories;
  for (std::int64_t id : categoryIds) categories.Add(id);
  // The client writes through the bare pointer from data(), so the vector must have its full size,
  // one flag per item, before the call.
  flags.assign(items.size(), 0);
  return Ok(DBAreAssetsInCategories(handle_.get(), &assets, flags.data(), &categories, matchMode));
}

bool CDatabaseSession::GetLookupListItem(std::int64_t itemId, CDBLookupListItemRec& out) {
  return Ok(GetLookupListItemInfo(itemId, out));
}

// Asks for the category status of this one asset and keeps only the category ids. The result is
// emptied first, so it is empty after a failure, and it ends up in ascending order.
bool CDatabaseSession::GetAssetCategoryIds(std::int64_t assetId, std::vector<std::int64_t>& ids) {
  ids.clear();
  std::vector<CategoryStatusEntry> entries;
  if (!GetCategoryStatusList(0, {assetId}, entries)) return false;
  for (const CategoryStatusEntry& entry : entries) ids.push_back(entry.categoryId);
  // In the order the categories were made, whatever order the catalog lists them in.
  std::sort(ids.begin(), ids.end());
  return true;
}

// ---------------------------------------------------------------- folders and folder roots

bool CDatabaseSession::GetFolderInfo(std::int64_t folderId, CDBFolderRec& record) {
  // Id 0 stands for no folder and is refused without a call. RenameFolder and SetFolderAttributes
  // go to the client directly and do not pass through this check.
  if (folderId == 0) return false;
  return Ok(DBGetFolderInfo(handle_.get(), folderId, &record));
}

bool CDatabaseSession::EditFolder(CDBFolderRec& record) {
  return Ok(DBEditFolder(handle_.get(), &record));
}

// Reads the folder's record before editing because the edit sends a whole record: one filled with
// the name alone would carry default values in its other fields.
bool CDatabaseSession::RenameFolder(std::int64_t folderId, const std::string& name) {
  CDBFolderRec record;
  if (!Ok(DBGetFolderInfo(handle_.get(), folderId, &record))) return false;
  record.name = name;
  return Ok(DBEditFolder(handle_.get(), &record));
}

bool CDatabaseSession::SetFolderAttributes(std::int64_t folderId, const std::int32_t* attributes) {
  CDBFolderRec record;
  if (!Ok(DBGetFolderInfo(handle_.get(), folderId, &record))) return false;
  // With null attributes the record goes back just as it was read, and the edit call is still
  // made.
  if (attributes) record.attrs = *attributes;
  return Ok(DBEditFolder(handle_.get(), &record));
}

bool CDatabaseSession::DeleteFolder(std::int64_t folderId, bool recursive) {
  return Ok(DBDeleteFolder(handle_.get(), folderId, recursive ? 1 : 0));
}

bool CDatabaseSession::SetFolderExclusionState(std::int64_t folderId, bool excluded) {
  return Ok(DBSetFolderExclusionState(handle_.get(), folderId, excluded ? 1 : 0));
}

bool CDatabaseSession::GetExclusionPaths(std::int64_t rootId, std::vector<std::string>& paths) {
  return Ok(DBGetExclusionPaths(handle_.get(), rootId, &paths));
}

bool CDatabaseSession::MoveFolderTree(std::int64_t folderId, std::int64_t newRootId,
                                      std::int64_t newParentId) {
  return Ok(DBMoveFolderTree(handle_.get(), folderId, newRootId, newParentId));
}

// What the client reports in `created` is dropped, so a caller that asks for creation cannot tell
// a new folder from one that was there. The same holds for the two lookups that follow.
bool CDatabaseSession::GetFolderIDByPath(std::int64_t rootId, const std::string& path,
                                         std::int64_t& folderId, bool create, bool excluded) {
  std::int32_t created = 0;
  return Ok(DBGetFolderIDByPath(handle_.get(), rootId, path.c_str(), create ? 1 : 0,
                                excluded ? 1 : 0, &created, &folderId));
}

bool CDatabaseSession::GetFolderInfoByPath(std::int64_t rootId, const std::string& path,
                                           bool create, bool excluded, CDBFolderRec& record) {
  std::int32_t created = 0;
  return Ok(DBGetFolderInfoByPath(handle_.get(), rootId, path.c_str(), create ? 1 : 0,
                                  excluded ? 1 : 0, &created, &record));
}

bool CDatabaseSession::GetFolderInfoByName(std::int64_t rootId, std::int64_t parentId,
                                           const std::string& name, bool create, bool excluded,
                                           CDBFolderRec& record) {
  std::int32_t created = 0;
  return Ok(DBGetFolderInfoByName(handle_.get(), rootId, parentId, name.c_str(), create ? 1 : 0,
                                  excluded ? 1 : 0, &created, &record));
}

// The path is received in a local string and handed over only on success, so the caller's string
// survives a failed lookup unchanged.
bool CDatabaseSession::GetFolderPath(std::int64_t folderId, std::string& path) {
  std::string found;
  if (!Ok(DBGetFolderPath(handle_.get(), folderId, &found))) return false;
  path = found;
  return true;
}

bool CDatabaseSession::GetFolderRootList(std::vector<CDBFolderRootRec>& rows) {
  CDBFolderRootRec* array = nullptr;
  std::int32_t count = 0;
  const int code = DBGetFolderRootList(handle_.get(), &array, &count);
  // Called on failure as well, with a count of 0: any array the client did hand over is still
  // freed, and the caller's rows are emptied. The other list methods built on TakeRows work the
  // same way.
  TakeRows(array, Ok(code) ? count : 0, rows);
  return Ok(code);
}

// The system path doubles as the root's name. rootId is written even when the client fails, so use
// it only after true, as CatalogIdForPath does; secondId may be null when the caller has no use
// for it.
bool CDatabaseSession::AddFolderRoot(const std::string& catalogRootPath,
                                     const std::string& systemPath, const std::string& discId,
                                     const std::string& rootType, std::int64_t& rootId,
                                     std::int64_t* secondId) {
  CDBFolderRootRec record;
  record.catalogRootPath = catalogRootPath;
  record.systemPath = systemPath;
  record.name = systemPath;
  record.discId = discId;
  record.rootType = rootType;
  std::int64_t second = 0;
  const int code = DBAddFolderRoot(handle_.get(), &record, &second);
  rootId = record.id;
  if (secondId) *secondId = second;
  return Ok(code);
}

bool CDatabaseSession::DeleteFolderRoot(std::int64_t rootId) {
  return Ok(DBDeleteFolderRoot(handle_.get(), rootId));
}

// The root type must match exactly, the name without case, and the first match wins. False means
// either no such disc or a list that could not be read; rootId is untouched in both cases.
bool CDatabaseSession::FindPhotoDiscRoot(const std::string& name, std::int64_t& rootId) {
  std::vector<CDBFolderRootRec> rows;
  if (!GetFolderRootList(rows)) return false;
  for (const CDBFolderRootRec& row : rows)
    if (row.rootType == kPhotoDiscRootType && EqualNoCase(row.name, name)) {
      rootId = row.id;
      return true;
    }
  return false;
}

// Appends to the caller's vectors and does not empty them. Entry i of the names, disc ids and root
// ids describes the same root only if the vectors had equal lengths at the start.
bool CDatabaseSession::ListFolderRoots(const std::string& rootType, std::vector<std::string>& names,
                                       std::vector<std::string>* discIds,
                                       std::vector<std::int64_t>* rootIds) {
  std::vector<CDBFolderRootRec> rows;
  if (!GetFolderRootList(rows)) return false;
  for (const CDBFolderRootRec& row : rows) {
    if (row.rootType != rootType) continue;
    names.push_back(row.name);
    if (discIds) discIds->push_back(row.discId);
    if (rootIds) rootIds->push_back(row.id);
  }
  return true;
}

bool CDatabaseSession::RenamePhotoDisc(const std::string& oldName, const std::string& newName) {
  std::vector<CDBFolderRootRec> rows;
  if (!GetFolderRootList(rows)) return false;
  for (CDBFolderRootRec& row : rows) {
    if (row.rootType != kPhotoDiscRootType || !EqualNoCase(row.name, oldName)) continue;
    // Path, name and system path all hold the disc's name and have to change together: for "Alps"
    // the catalog path becomes "PhotoDisc\Alps" and the other two "Alps". Only the first disc that
    // matches is edited.
    row.catalogRootPath = std::string(kPhotoDiscRootType) + "\\" + newName;
    row.name = newName;
    row.systemPath = newName;
    return Ok(DBEditFolderRoot(handle_.get(), &row));
  }
  return false;
}

// ---------------------------------------------------------------- file types, asset types, field
// sets

std::int64_t CDatabaseSession::GetFileTypeIdForExtension(const std::string& extension) {
  // Works in two steps: the client narrows the rows with a loose pattern, then ExtensionListHas
  // decides on whole entries. The answer is 0 for an empty extension, a failed call and no match
  // alike.
  if (extension.empty()) return 0;
  CDBFileTypeRec* array = nullptr;
  std::int32_t count = 0;
  const std::string pattern = "*" + extension + "*";
  const int code = DBGetFileTypeList(handle_.get(), pattern.c_str(), &array, &count);
  std::vector<CDBFileTypeRec> rows;
  TakeRows(array, Ok(code) ? count : 0, rows);
  // A whole entry of the list, without case: "PS" is not found in "EPS,PSD".
  for (const CDBFileTypeRec& row : rows)
    if (ExtensionListHas(row.extensions, extension)) return row.id;
  return 0;
}

std::int64_t CDatabaseSession::AddAssetType(const std::string& name,
                                            const std::string& description) {
  CDBAssetTypeRec record;
  record.name = name;
  record.description = description;
  DBAddAssetType(handle_.get(), &record);
  return record.id;
}

// Besides listing, this refreshes folderAssetTypeId_ from the first type named "Folder" in any
// case. If the call fails or there is no such type, the id set before stays.
bool CDatabaseSession::GetAssetTypeList(std::vector<CDBAssetTypeRec>& rows) {
  CDBAssetTypeRec* array = nullptr;
  std::int32_t count = 0;
  const int code = DBGetAssetTypeList(handle_.get(), &array, &count);
  TakeRows(array, Ok(code) ? count : 0, rows);
  for (const CDBAssetTypeRec& row : rows)
    if (EqualNoCase(row.name, kFolderAssetType)) {
      folderAssetTypeId_ = row.id;
      break;
    }
  return Ok(code);
}

int CDatabaseSession::GetFieldSetDefnListForFileType(std::int64_t fileTypeId,
                                                     std::vector<std::int64_t>& rows) {
  std::int64_t* array = nullptr;
  std::int32_t count = 0;
  const int code = DBGetFieldSetDefnListForFileType(handle_.get(), fileTypeId, &array, &count);
  TakeRows(array, Ok(code) ? count : 0, rows);
  return code;
}

int CDatabaseSession::GetFieldSetDefnIDsOrderByClientID(CDBIDVector& out) {
  return DBGetFieldSetDefnIDsOrderByClientID(handle_.get(), &out);
}

int CDatabaseSession::GetFieldSetFieldIDsOrderByClientID(ClientFieldMap& fields,
                                                         ClientListPairs& lookupLists) {
  return DBGetFieldSetFieldIDsOrderByClientID(handle_.get(), &fields, &lookupLists);
}

// ---------------------------------------------------------------- lookup lists

bool CDatabaseSession::GetLookupListItemArray(std::int64_t listId,
                                              std::vector<CDBLookupListItemRec>& out) {
  // List id 0 counts as success without a call and leaves `out` as it was, whereas a real lookup
  // replaces its contents. Pass an empty vector if the id may be 0.
  if (listId == 0) return true;
  CDBLookupListItemRec* array = nullptr;
  std::int32_t count = 0;
  const int code = DBGetLookupListItemArray(handle_.get(), listId, &array, &count);
  TakeRows(array, Ok(code) ? count : 0, out);
  return Ok(code);
}

bool CDatabaseSession::GetLookupListItemList(std::int64_t listId,
                                             CollectionClass<CDBLookupListItemRec>& out) {
  return Ok(DBGetLookupListItemList(handle_.get(), listId, &out));
}

bool CDatabaseSession::AddLookupListItem(CDBLookupListItemRec& record) {
  return Ok(DBAddLookupListItem(handle_.get(), &record));
}

bool CDatabaseSession::EditLookupListItem(CDBLookupListItemRec& record) {
  return Ok(DBEditLookupListItem(handle_.get(), &record));
}

bool CDatabaseSession::DeleteLookupListItem(std::int64_t itemId) {
  return Ok(DBDeleteLookupListItem(handle_.get(), itemId));
}

int CDatabaseSession::GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec& out) {
  return DBGetLookupListItemInfo(handle_.get(), itemId, &out);
}

// ---------------------------------------------------------------- categories, devices, shares

bool CDatabaseSession::GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec& out) {
  return Ok(DBGetCategoryInfo(handle_.get(), categoryId, &out));
}

bool CDatabaseSession::EditCategory(CDBCategoryRec& record) {
  return Ok(DBEditCategory(handle_.get(), &record));
}

bool CDatabaseSession::GetCategoryStatusList(std::int64_t value,
                                             const std::vector<std::int64_t>& assetIds,
                                             std::vector<CategoryStatusEntry>& out) {
  CategoryStatusEntry* array = nullptr;
  std::int32_t count = 0;
  const int code = DBGetCategoryStatusList(handle_.get(), value, assetIds.data(),
                                           std::int32_t(assetIds.size()), &array, &count);
  TakeRows(array, Ok(code) ? count : 0, out);
  return Ok(code);
}

// One record serves as the pattern for all the assets: the mask names the rating as its only
// column, so the default values in its other fields are not meant for them. An empty list is a
// success without a call, and the rating is passed on without a range check.
bool CDatabaseSession::SetAssetsRating(const std::vector<std::int64_t>& assetIds,
                                       std::int32_t rating) {
  if (assetIds.empty()) return true;
  CDBAssetRec pattern;
  pattern.rating = rating;
  pattern.columnMask = kAssetMaskRating;
  return Ok(DBUpdateAssetsAndNotify(handle_.get(), assetIds.data(), std::int32_t(assetIds.size()),
                                    &pattern));
}

bool CDatabaseSession::GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>& out) {
  return Ok(DBGetSyncDeviceList(handle_.get(), &out));
}

// The caller's own record goes to the client, so whatever the client writes back is in it after
// the call; AddAsset, by contrast, fills a record of its own and returns just the id.
bool CDatabaseSession::AddSyncDevice(CDBSyncDeviceRec& record) {
  return Ok(DBAddSyncDevice(handle_.get(), &record));
}

bool CDatabaseSession::EditSyncDevice(CDBSyncDeviceRec& record) {
  return Ok(DBEditSyncDevice(handle_.get(), &record));
}

bool CDatabaseSession::DeleteSyncDevice(std::int64_t deviceId) {
  return Ok(DBDeleteSyncDevice(handle_.get(), deviceId));
}

bool CDatabaseSession::GetJoinSyncDeviceAssetListBySyncDevice(
    std::int64_t deviceId, int value, CollectionClass<CDBJoinSyncDeviceAssetRec>& out) {
  return Ok(DBGetJoinSyncDeviceAssetListBySyncDevice(handle_.get(), deviceId, value, &out));
}

bool CDatabaseSession::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec& record) {
  return Ok(DBAddJoinSyncDeviceAsset(handle_.get(), &record));
}

bool CDatabaseSession::DeleteJoinSyncDeviceAsset(std::int64_t rowId) {
  return Ok(DBDeleteJoinSyncDeviceAsset(handle_.get(), rowId));
}

bool CDatabaseSession::AddShareDefinition(CDBShareDefinitionRec& record) {
  return Ok(DBAddShareDefinition(handle_.get(), &record));
}

bool CDatabaseSession::DeleteShareDefinition(std::int64_t shareId) {
  return Ok(DBDeleteShareDefinition(handle_.get(), shareId));
}

// The client gets the address of the caller's variable, with no local in between as in
// GetFolderPath, so rely on the id only when the method returns true. GetShareDefinitionCategoryID
// works the same way.
bool CDatabaseSession::GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t& folderId) {
  return Ok(DBGetShareDefinitionFolderID(handle_.get(), shareId, &folderId));
}

bool CDatabaseSession::GetShareDefinitionCategoryID(std::int64_t shareId,
                                                    std::int64_t& categoryId) {
  return Ok(DBGetShareDefinitionCategoryID(handle_.get(), shareId, &categoryId));
}
