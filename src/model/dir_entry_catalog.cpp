// How an item finds its catalog row, fetches and writes its columns and keeps its scan marks.
#include <algorithm>
#include <cctype>

#include "catalog/services/asset_interface.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "plugins/image/image.h"

using namespace model_detail;
using catalog::CDBAssetRec;
namespace mask = catalog;

namespace {

// Gives null when there is no hub, so callers test the result before use and treat a missing
// session as "nothing loaded" or "nothing written".
CDatabaseSession* Session(ItemHub* hub) {
  return hub ? hub->GetDatabase() : nullptr;
}

// The text from the last '.' of the name, or empty.
std::string DotExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // The dot stays in the result: "a.jpg" gives ".jpg", "a." gives "." and "a" gives an empty
  // string, so adding or dropping a bare full stop also counts as a change of type in
  // RenameLocked.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// A mode of zero or less only reports the ID already held. Other modes look it up while it is
// still 0, and of these only kModeReload may add a missing row.
std::int64_t CDirEntry::GetAssetId(int mode) {
  if (IsExcluded()) return 0;
  // The calls below take recordLock_ again on the same thread (LookupAssetId reaches GetFolderId,
  // which locks), so the mutex has to be a recursive one.
  std::lock_guard lock(recordLock_);
  if (mode <= 0) return asset_->id;
  if (asset_->id == 0 && parentFolder_) LookupAssetId(mode);
  return asset_->id;
}

// A folder gets its ID from its own folder object, a file from its folder ID plus name. Runs under
// the lock that GetAssetId holds; 0 means no row was found or made.
std::int64_t CDirEntry::LookupAssetId(int mode) {
  GetFolderId();
  const bool create = mode == kModeReload;
  // A stamp that is already loaded, or was set in memory by MarkScanComplete or MarkForRescan, is
  // kept and not fetched over.
  auto fetchLastScan = [&] {
    if (!(asset_->columnMask & mask::kAssetMaskLastScanComplete))
      LoadColumns(mask::kAssetMaskLastScanComplete);
  };
  if (asset_->folderId != 0 && IsFolder()) {
    FolderPtr own = GetFolder();
    if (!own) return 0;
    std::int64_t folderId = 0, assetId = 0;
    // The folder ID returned here is dropped on purpose: asset_->folderId must go on naming the
    // folder that holds this item, and only the asset ID is its own.
    own->GetFolderRecord(folderId, assetId, hub_, create);
    asset_->id = assetId;
    asset_->fileTypeId = kFolderFileTypeId;
    MarkColumns(mask::kAssetMaskFileTypeId);
    if (asset_->id != 0) fetchLastScan();
    return asset_->id;
  }
  if (asset_->folderId == 0) return 0;  // names of network shares have no place here
  CDatabaseSession* session = Session(hub_);
  if (!session) return 0;
  bool found = false;
  std::int64_t id = 0;
  session->GetAssetID(asset_->folderId, asset_->name, id, found);
  if (found) {
    asset_->id = id;
    fetchLastScan();
    return id;
  }
  // A type ID of 0 means the type could not be resolved, for instance without a type table; no row
  // is added for such a file.
  if (!create || GetFileTypeId() == 0) return 0;
  // Asked for before the row is added, so that the new row can carry the image type.
  if (!(asset_->columnMask & mask::kAssetMaskImageType)) EnsureImageType(kModeFileOnly);
  UpdateAssetRecord(true);
  if (asset_->id == 0) {
    // Another window added the same row in the meantime and the catalog refused ours: the
    // row is there now, so take its ID rather than stay without one.
    found = false;
    session->GetAssetID(asset_->folderId, asset_->name, id, found);
    if (found) asset_->id = id;
  }
  if (asset_->id != 0) fetchLastScan();
  return asset_->id;
}

// Changes the record in memory only; no row is written here. A shortcut hands the flag to its
// target and keeps none itself, and an excluded item ignores it.
void CDirEntry::SetCategorizedFlag(std::int32_t value) {
  if (IsShortcut()) {
    if (DirEntryRefCountPtr target = GetShortcutTarget()) target->SetCategorizedFlag(value);
    return;
  }
  if (IsExcluded()) return;
  std::lock_guard lock(recordLock_);
  asset_->categorised = value != 0;
  asset_->MarkLoaded(mask::kAssetMaskCategorised);
  // The item's categories changed: their names are asked of the catalog again.
  if (held_) held_->categoryIds.reset();
}

std::int64_t CDirEntry::GetFolderId(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    // A shortcut whose target cannot be resolved has folder ID 0, which callers read as "no place
    // in the catalog".
    return target ? target->GetFolderId() : 0;
  }
  std::lock_guard lock(recordLock_);
  return EnsureFolderId()->folderId;
}

// Fills in the folder ID on first need and returns the item's own record, never null-checked by
// GetFolderId. The caller holds recordLock_. Both lookups pass true for creation, so merely asking
// for the ID may add the folder's row.
CDBAssetRec* CDirEntry::EnsureFolderId() {
  if (asset_->folderId != 0 || !parentFolder_) return asset_.get();
  std::int64_t folderId = 0, assetId = 0;
  const std::string& path = asset_->fullPath;
  const std::string documents = DocumentsPath();
  // With documents at "/home/u/Documents", the item of that path is looked up under "/home/u",
  // whatever its parent in the tree is. The root is left out because no folder holds it.
  if (!documents.empty() && path == documents && path != "/" && hub_) {
    // The documents folder's row lies in the folder that holds it on disk.
    if (FolderPtr holder = hub_->GetFolder(FolderPart(path), nullptr, {}))
      holder->GetFolderRecord(folderId, assetId, hub_, true);
  }
  if (folderId == 0) parentFolder_->GetFolderRecord(folderId, assetId, hub_, true);
  // This may still be 0. Only a nonzero ID counts as settled, so the next call tries again.
  asset_->folderId = folderId;
  return asset_.get();
}

std::int64_t CDirEntry::GetFileTypeId(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target ? target->GetFileTypeId() : 0;
  }
  std::lock_guard lock(recordLock_);
  if (asset_->fileTypeId != 0) return asset_->fileTypeId;
  if (IsFolder()) {
    asset_->fileTypeId = kFolderFileTypeId;
  } else {
    // Unlike SiblingAudioPath, a leading dot does start an extension here: ".jpg" has type "JPG".
    // A name ending in a full stop has an empty extension, which is looked up in the table and
    // does not count as having none.
    const std::size_t dot = asset_->name.rfind('.');
    if (dot == std::string::npos) {
      asset_->fileTypeId = kNoExtensionFileTypeId;
    } else {
      std::string extension = asset_->name.substr(dot + 1);
      // "photo.jpg" and "photo.JPG" both look up "JPG" and share one type ID. The lambda takes an
      // unsigned char because toupper is undefined for negative values, which bytes above 127 may
      // be in a plain char.
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return char(std::toupper(c)); });
      FileTypeTable* types = hub_ ? hub_->GetFileTypeTable() : nullptr;
      // Without a table the ID stays 0, and as 0 is never returned from the held value above, a
      // later call looks again.
      asset_->fileTypeId = types ? types->GetFileTypeId(extension) : 0;
    }
  }
  MarkColumns(mask::kAssetMaskFileTypeId);
  return asset_->fileTypeId;
}

// The one place here where columns and field values are read from the catalog. True needs both a
// successful query and a row that was found.
bool CDirEntry::LoadDatabaseFields(const std::int64_t* fieldIds, int count, std::uint32_t& mask) {
  std::lock_guard lock(recordLock_);
  // Without a session nothing can load: the folder is not asked for its link (which may
  // look for drives and volumes) only to find no catalog behind it.
  CDatabaseSession* session = Session(hub_);
  if (!session) return false;
  EnsureFolderId();
  catalog::RecordPtrVector<CDBAssetRec> records;
  // The vector only borrows the record; owning it would delete what asset_ still holds.
  records.ownsRecords = false;
  records.Add(asset_.get());
  std::vector<std::int64_t> ids;
  if (fieldIds && count > 0) ids.assign(fieldIds, fieldIds + count);
  const bool ok = session->GetAssetInfo(records, mask, ids);
  // Published whatever the query returned, before the result is judged.
  PublishLastScan();
  return ok && asset_->found == 1;
}

// False does not mean that nothing was loaded: a row with an empty scan stamp may have filled the
// wanted columns, yet it counts as not scanned, which sends RunFileModes on to the file.
bool CDirEntry::LoadColumns(std::uint32_t wanted) {
  std::lock_guard lock(recordLock_);
  std::uint32_t m = wanted;
  if (!(asset_->columnMask & mask::kAssetMaskLastScanComplete))
    m |= mask::kAssetMaskLastScanComplete;
  if (!LoadDatabaseFields(nullptr, 0, m)) return false;
  return !asset_->lastScanComplete.IsEmpty();
}

// The column mask is 0: just this one field is asked for.
bool CDirEntry::LoadFieldValue(std::int64_t fieldId) {
  std::uint32_t m = 0;
  return LoadDatabaseFields(&fieldId, 1, m);
}

// Being catalogued means having a scan stamp, not merely a row. After MarkForRescan the stamp is
// loaded but empty, so the answer is false without asking the catalog.
bool CDirEntry::IsCatalogued() {
  std::lock_guard lock(recordLock_);
  if (asset_->columnMask & mask::kAssetMaskLastScanComplete)
    return !asset_->lastScanComplete.IsEmpty();
  std::uint32_t m = mask::kAssetMaskLastScanComplete;
  if (!LoadDatabaseFields(nullptr, 0, m)) return false;
  return !asset_->lastScanComplete.IsEmpty();
}

bool CDirEntry::RunFileModes(std::uint32_t wanted, int mode, bool image) {
  if (mode < 0 || mode > kModeFileOnly) return false;
  std::lock_guard lock(recordLock_);
  // Answers true without checking that the wanted columns are loaded: the caller takes what is
  // held.
  if (mode == kModeHeld) return true;
  if (image && !IsImage()) return false;
  // Asks the catalog even when the columns are held, and never falls back to the file.
  if (mode == kModeReload) return !IsExcluded() && LoadColumns(wanted);
  if (mode == kModeCatalogOrFile || mode == kModeCatalogOnly) {
    bool have;
    // All wanted bits must be present: with 0b011 held and 0b110 wanted, only 0b010 matches and
    // the catalog is asked.
    if ((asset_->columnMask & wanted) == wanted)
      have = IsCatalogued();
    else
      have = !IsExcluded() && LoadColumns(wanted);
    if (have) return true;
    if (mode == kModeCatalogOnly) return false;
    mode = kModeFileOnly;
  }
  const bool read = image ? ReadImageAttributes() : ReadFileData();
  // Passing false adds no row, so an item without an ID stays out of the catalog.
  if (mode == kModeFileAndWrite && !IsExcluded()) WriteAssetRecord(false);
  return read;
}

bool CDirEntry::EnsureFileColumns(std::uint32_t wanted, int mode) {
  return RunFileModes(wanted, mode, false);
}

bool CDirEntry::EnsureImageColumns(std::uint32_t wanted, int mode) {
  return RunFileModes(wanted, mode, true);
}

bool CDirEntry::ReadFileData() {
  platform::FindData data;
  std::string path;
  {
    std::lock_guard lock(recordLock_);
    // Copied under the lock, so a rename on another thread cannot change the string while the file
    // is queried. Called through RunFileModes, the outer lock is still held during the query.
    path = asset_->fullPath;
  }
  if (!platform::GetFileData(path, &data)) return false;
  FillFromFindData(data);
  return true;
}

void CDirEntry::FillFromFindData(const platform::FindData& data) {
  std::lock_guard lock(recordLock_);
  // File times stay in UTC as the catalog keeps its dates; only what shows them converts to
  // local time, so a change of time zone or daylight saving never makes a file look new.
  if (data.lastWriteTime.Value() != 0) asset_->ftModified = data.lastWriteTime;
  if (data.creationTime.Value() != 0) asset_->ftCreated = data.creationTime;
  if (data.lastAccessTime.Value() != 0) asset_->ftAccessed = data.lastAccessTime;
  // All three are marked as loaded even if a time came as zero; in that case the earlier value was
  // kept.
  MarkColumns(mask::kAssetMaskFtModified | mask::kAssetMaskFtCreated | mask::kAssetMaskFtAccessed);
  asset_->isReadOnly =
      (data.attributes & platform::FILE_ATTRIBUTE_READONLY) ? 1 : catalog::kFlagUnset;
  asset_->isHidden = (data.attributes & platform::FILE_ATTRIBUTE_HIDDEN) ? 1 : catalog::kFlagUnset;
  MarkColumns(mask::kAssetMaskReadOnly | mask::kAssetMaskHidden);
  asset_->size = double(data.size);
  MarkColumns(mask::kAssetMaskSize);
  ClearFileSizeText();
  // Only an undecided state is settled here; an earlier answer stands.
  if (folderState_ == TriState::kUnknown)
    folderState_ = data.IsDirectory() ? TriState::kYes : TriState::kNo;
}

// Takes no lock itself; its callers hold recordLock_. Returns 0 without a session, otherwise the
// session's own result.
int CDirEntry::SessionUpdate(bool add, bool withFieldValues) {
  CDatabaseSession* session = Session(hub_);
  if (!session) return 0;
  EnsureFolderId();
  std::unique_ptr<catalog::FieldValueSet> values;
  // The field values are moved out so that UpdateAsset does not see them, and must be moved back
  // afterwards or the item would lose them.
  if (!withFieldValues) values = std::move(asset_->fieldValues);
  const int rc = session->UpdateAsset(*asset_, add);
  if (!withFieldValues) asset_->fieldValues = std::move(values);
  return rc;
}

void CDirEntry::WriteAssetRecord(bool create) {
  std::lock_guard lock(recordLock_);
  // Asking for the ID with kModeReload is what adds the missing row; the update below then works
  // on a row that exists.
  if (create && asset_->id == 0 && !IsExcluded() && !IsShortcut()) GetAssetId(kModeReload);
  if (asset_->id == 0) return;
  SessionUpdate(false, false);
}

// Unlike WriteAssetRecord, this sends the field values too and does not check for an ID, since
// LookupAssetId uses it to add the row.
int CDirEntry::UpdateAssetRecord(bool add) {
  std::lock_guard lock(recordLock_);
  return SessionUpdate(add, true);
}

bool CDirEntry::WriteAssetRecordLocked(bool add) {
  std::lock_guard lock(recordLock_);
  if (!IsExcluded()) UpdateAssetRecord(add);
  return true;
}

// Fills gaps in this record from another one of the same item; values already loaded here win.
void CDirEntry::MergeAssetRecord(const CDBAssetRec& source) {
  std::lock_guard lock(recordLock_);
  CDBAssetRec& rec = *asset_;
  constexpr std::uint32_t kIdentity = mask::kAssetMaskFileTypeId | mask::kAssetMaskFolderId |
                                      mask::kAssetMaskName | mask::kAssetMaskFullPath;
  // The exclusive or leaves the columns that just one side has. If only identity columns differ
  // there is nothing to take, as those are never merged.
  if (((rec.columnMask ^ source.columnMask) & ~kIdentity) != 0) {
    // With 0b0110 in the source and 0b0011 here, only 0b0100 is taken.
    auto take = [&](std::uint32_t bit) {
      return (source.columnMask & bit) && !(rec.columnMask & bit);
    };
    if (take(mask::kAssetMaskCrc)) rec.crc = source.crc;
    if (take(mask::kAssetMaskSortOrder)) rec.sortOrder = source.sortOrder;
    if (take(mask::kAssetMaskReadOnly)) rec.isReadOnly = source.isReadOnly;
    if (take(mask::kAssetMaskHidden)) rec.isHidden = source.isHidden;
    if (take(mask::kAssetMaskHasAudio)) rec.hasAudio = source.hasAudio;
    if (take(mask::kAssetMaskHasColourProfile)) rec.hasColourProfile = source.hasColourProfile;
    if (take(mask::kAssetMaskAttrs)) rec.attrs = source.attrs;
    if (take(mask::kAssetMaskFtModified)) rec.ftModified = source.ftModified;
    if (take(mask::kAssetMaskFtCreated)) rec.ftCreated = source.ftCreated;
    if (take(mask::kAssetMaskFtAccessed)) rec.ftAccessed = source.ftAccessed;
    if (take(mask::kAssetMaskZavDate)) rec.zavDate = source.zavDate;
    if (take(mask::kAssetMaskExifDate)) rec.exifDate = source.exifDate;
    if (take(mask::kAssetMaskSize)) rec.size = source.size;
    if (take(mask::kAssetMaskWidth)) rec.width = source.width;
    if (take(mask::kAssetMaskHeight)) rec.height = source.height;
    if (take(mask::kAssetMaskBpp)) rec.bpp = source.bpp;
    if (take(mask::kAssetMaskNumPages)) rec.numPages = source.numPages;
    const bool imageType = take(mask::kAssetMaskImageType);
    if (imageType) rec.imageType = source.imageType;
    if (take(mask::kAssetMaskCaption)) rec.caption = source.caption;
    if (take(mask::kAssetMaskAuthor)) rec.author = source.author;
    if (take(mask::kAssetMaskNotes)) rec.notes = source.notes;
    if (take(mask::kAssetMaskRating)) rec.rating = source.rating;
    if (take(mask::kAssetMaskCategorised)) rec.categorised = source.categorised;
    if (take(mask::kAssetMaskAnnotated)) rec.hasAnnotation = source.hasAnnotation;
    if (take(mask::kAssetMaskRemovable)) rec.removable = source.removable;
    if (imageType) ComputeImageTypeFlags();
  }
  // Outside the mask test above, because field values can differ while the column masks are equal.
  if (source.fieldValues && source.fieldValues->GetCount() > 0) {
    if (!rec.fieldValues) rec.fieldValues = std::make_unique<catalog::FieldValueSet>();
    for (const catalog::FieldValue* value : source.fieldValues->Values()) {
      // Kind 7 values hold data the set cannot copy safely; the others are copied whole.
      if (!value || value->GetKind() == 7) continue;
      if (rec.fieldValues->Lookup(value->GetFieldID())) continue;
      // Each set holds its own copy, so the source keeps its values.
      rec.fieldValues->Add(value->Clone());
    }
  }
}

// The stamp is the file's modification time, not the present time, so ftModified has to be filled
// first. Only memory changes; writing the row is left to the caller.
void CDirEntry::MarkScanComplete() {
  std::lock_guard lock(recordLock_);
  asset_->lastScanComplete = asset_->ftModified;
  MarkColumns(mask::kAssetMaskLastScanComplete);
  PublishLastScan();
}

bool CDirEntry::MarkForRescan() {
  std::lock_guard lock(recordLock_);
  asset_->lastScanComplete.Clear();
  // An empty stamp marked as loaded is not the same as one not loaded: the mark stops IsCatalogued
  // from fetching the old stamp again.
  MarkColumns(mask::kAssetMaskLastScanComplete);
  PublishLastScan();
  if (!IsExcluded()) SessionUpdate(false, true);
  return true;
}

void CDirEntry::SetExifScanned(std::int32_t value) {
  std::lock_guard lock(recordLock_);
  asset_->hasExifScan = std::uint8_t(value);
  MarkColumns(mask::kAssetMaskHasExifScan);
}

std::int32_t CDirEntry::GetSortOrder(int mode) {
  std::lock_guard lock(recordLock_);
  const bool loaded = asset_->columnMask & mask::kAssetMaskSortOrder;
  // kModeReload always asks the catalog, modes 0 and 1 only when the column is not loaded, and
  // other modes not at all. A failed load is ignored and the held value returned.
  if ((mode == kModeReload || ((mode == 0 || mode == 1) && !loaded)) && !IsExcluded()) {
    std::uint32_t m = mask::kAssetMaskSortOrder;
    LoadDatabaseFields(nullptr, 0, m);
  }
  return asset_->sortOrder;
}

void CDirEntry::SetSortOrder(std::int32_t value, bool write) {
  if (IsExcluded()) return;
  std::lock_guard lock(recordLock_);
  asset_->sortOrder = value;
  MarkColumns(mask::kAssetMaskSortOrder);
  // Only an existing row is updated; a sort order alone does not add the item to the catalog.
  if (write && asset_->id != 0) SessionUpdate(false, false);
}

void CDirEntry::UpdatePath(const std::string& newPath) {
  bool typeChanged = false;
  {
    std::lock_guard lock(recordLock_);
    typeChanged = RenameLocked(newPath);
  }
  // Runs after the block has released the lock, which is why the result is carried out in a
  // variable.
  if (typeChanged) ResetIconCaches();
}

bool CDirEntry::RenameLocked(const std::string& newPath) {
  // Has to be read before the name is replaced below, or there would be nothing to compare with.
  const std::string oldExtension = DotExtension(asset_->name);
  SetFullPath(newPath);
  asset_->name = LastComponent(newPath);
  // The id list names the entry by its path: kept, it would name the old one, which is gone,
  // and the item would no longer count as renamable, movable or deletable.
  if (pidl_.IsValid()) pidl_.Set(foundation::PathToPidl(newPath), true);
  MarkColumns(mask::kAssetMaskName);
  // A change of case counts: the file may now open with another decoder.
  const bool typeChanged = DotExtension(asset_->name) != oldExtension;
  // "a.jpg" to "b.jpg" keeps the decoder and the states; "a.jpg" to "a.JPG" or "a.png" drops all
  // that was derived from the old type.
  if (typeChanged) {
    cachedImage_.reset();
    ReadImageTypeFromFile();
    archiveState_ = mediaState_ = videoState_ = audioState_ = imageState_ = TriState::kUnknown;
    // GetFileTypeId returns a nonzero ID as it stands, so it is zeroed to force a new lookup.
    asset_->fileTypeId = 0;
    GetFileTypeId();
  }
  // Comes after the type is settled, so that the row gets the new name and type in one update and
  // keeps its ID.
  if (!IsExcluded() && asset_->id != 0) SessionUpdate(false, false);
  Held().displayName = LastComponent(newPath);
  return typeChanged;
}
