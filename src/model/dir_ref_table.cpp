#include "model/dir_ref_table.h"

#include <memory>

#include "model/database_session.h"
#include "model/item_hub.h"

namespace mask = catalog;
using catalog::CDBAssetRec;

void DirRefTableAdd(CDirRefTable& table, DirEntryRefCountPtr item) {
  if (!item) return;
  if (table.size() == table.capacity()) {
    table.reserve(table.capacity() < kDirRefTableFirstCapacity
                      ? kDirRefTableFirstCapacity
                      : table.capacity() + kDirRefTableGrowStep);
  }
  table.push_back(std::move(item));
}

void DirRefTableRemoveAt(CDirRefTable& table, std::ptrdiff_t index) {
  if (index < 0 || std::size_t(index) >= table.size()) return;
  table.erase(table.begin() + index);
}

DirEntryRefCountPtr DirRefTableGetAt(const CDirRefTable& table, std::ptrdiff_t index) {
  if (index < 0 || std::size_t(index) >= table.size()) return {};
  return table[std::size_t(index)];
}

namespace {

// Copies the columns of `bits` from a catalog answer into an item's record, replacing what
// the record held: the caller asked for a fresh read of exactly these columns.
void CopyColumns(CDBAssetRec& to, const CDBAssetRec& from, std::uint32_t bits) {
  auto has = [&](std::uint32_t bit) { return (bits & bit) != 0; };
  if (has(mask::kAssetMaskFileTypeId)) to.fileTypeId = from.fileTypeId;
  if (has(mask::kAssetMaskCrc)) to.crc = from.crc;
  if (has(mask::kAssetMaskSortOrder)) to.sortOrder = from.sortOrder;
  if (has(mask::kAssetMaskReadOnly)) to.isReadOnly = from.isReadOnly;
  if (has(mask::kAssetMaskHidden)) to.isHidden = from.isHidden;
  if (has(mask::kAssetMaskHasAudio)) to.hasAudio = from.hasAudio;
  if (has(mask::kAssetMaskHasColourProfile)) to.hasColourProfile = from.hasColourProfile;
  if (has(mask::kAssetMaskAttrs)) to.attrs = from.attrs;
  if (has(mask::kAssetMaskFtModified)) to.ftModified = from.ftModified;
  if (has(mask::kAssetMaskFtCreated)) to.ftCreated = from.ftCreated;
  if (has(mask::kAssetMaskFtAccessed)) to.ftAccessed = from.ftAccessed;
  if (has(mask::kAssetMaskZavDate)) to.zavDate = from.zavDate;
  if (has(mask::kAssetMaskExifDate)) to.exifDate = from.exifDate;
  if (has(mask::kAssetMaskLastScanComplete)) to.lastScanComplete = from.lastScanComplete;
  if (has(mask::kAssetMaskSize)) to.size = from.size;
  if (has(mask::kAssetMaskWidth)) to.width = from.width;
  if (has(mask::kAssetMaskHeight)) to.height = from.height;
  if (has(mask::kAssetMaskBpp)) to.bpp = from.bpp;
  if (has(mask::kAssetMaskNumPages)) to.numPages = from.numPages;
  if (has(mask::kAssetMaskImageType)) to.imageType = from.imageType;
  if (has(mask::kAssetMaskCaption)) to.caption = from.caption;
  if (has(mask::kAssetMaskAuthor)) to.author = from.author;
  if (has(mask::kAssetMaskNotes)) to.notes = from.notes;
  if (has(mask::kAssetMaskRating)) to.rating = from.rating;
  if (has(mask::kAssetMaskHasExifScan)) to.hasExifScan = from.hasExifScan;
  if (has(mask::kAssetMaskCategorised)) to.categorised = from.categorised;
  if (has(mask::kAssetMaskAnnotated)) to.hasAnnotation = from.hasAnnotation;
  if (has(mask::kAssetMaskRemovable)) to.removable = from.removable;
  if (has(mask::kAssetMaskRecordCreated)) to.recordCreated = from.recordCreated;
  to.MarkLoaded(bits);
}

}  // namespace

bool LoadAssetColumns(ItemHub* hub, const std::vector<CDirEntry*>& items, std::uint32_t bits) {
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session) return false;
  // The copies the catalog fills, and the items they belong to.
  std::vector<std::unique_ptr<CDBAssetRec>> copies;
  std::vector<CDirEntry*> owners;
  copies.reserve(items.size());
  owners.reserve(items.size());
  for (CDirEntry* item : items) {
    if (!item || item->IsExcluded()) continue;
    auto copy = std::make_unique<CDBAssetRec>();
    {
      const CDBAssetRec* rec = item->LockRecord();
      if (!rec) continue;
      copy->id = rec->id;
      copy->folderId = rec->folderId;
      copy->name = rec->name;
      copy->fullPath = rec->fullPath;
      item->UnlockRecord();
    }
    copies.push_back(std::move(copy));
    owners.push_back(item);
  }
  if (copies.empty()) return true;
  catalog::RecordPtrVector<CDBAssetRec> request;
  request.ownsRecords = false;
  for (auto& copy : copies) request.Add(copy.get());
  std::uint32_t asked = bits;
  if (!session->GetAssetInfo(request, asked, {})) return false;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const CDBAssetRec& answer = *copies[i];
    if (answer.found != 1) continue;
    CDBAssetRec* rec = owners[i]->LockRecord();
    if (!rec) continue;
    if (rec->id == 0) rec->id = answer.id;
    CopyColumns(
        *rec, answer,
        bits & ~(mask::kAssetMaskFolderId | mask::kAssetMaskName | mask::kAssetMaskFullPath));
    owners[i]->UnlockRecord();
  }
  return true;
}
