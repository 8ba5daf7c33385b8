/*
 * Reads, writes, imports and rebuilds the rows of one thumbnail table, in which the asset ID finds
 * a row and THUMB_ID counts only within the table. SeekAsset leaves the table on the live row it
 * finds; ReadRecord and WriteImage then work on whatever row is current, so positioning comes
 * first. definitionId_ ties the object to its definition and is copied into the records read or
 * added. Opening by definition takes the folder lock and finishes a swap found begun. Rebuild
 * fills a temporary table, syncs it and swaps the files under the same lock, where the order of
 * renames and directory syncs is what makes a crash recoverable.
 */
#include "catalog/storage/tables/thumb_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/codes.h"
#include "xbase/context.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kAssetColumn = "ASSET_ID";
constexpr const char* kImageColumn = "THUMBNAIL";
// Holds deleted rows too, which is why CheckEmpty uses it; the lookups by asset use the live tag
// below.
constexpr const char* kAssetTag = "ASS_ID_TAG";
constexpr const char* kAssetLiveTag = "AID_ND_TAG";
// A tag of the Asset table, not of this one: RebuildInto selects it to walk the assets.
constexpr const char* kAssetFolderTag = "F_ID_TAG";
// The files that make up one table. SwapFiles moves them in this order and undoes a failed move by
// counting from the front.
constexpr const char* kExtensions[] = {".dbf", ".cdx", ".fpt"};

// One list for CreateSchema and GetIdColumn, so a table is created with the same tags that are
// reported for it.
xbase::TagList ThumbTags() {
  return {
      {kAssetTag, kAssetColumn, "", false, false},
      {kAssetLiveTag, kAssetColumn, ".NOT. DELETED()", false, false},
  };
}

// lstat looks at the name itself, so a symbolic link counts as existing even when its target is
// gone. A failure of any kind counts as absent.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Takes a full path without extension. Files that are not there are passed over, so it can be
// called after a partial create or a partial removal.
void RemoveFiles(const std::string& base) {
  for (const char* ext : kExtensions) ::unlink((base + ext).c_str());
}

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that does not exist has nothing to sync and passes; any other failed open is an error.
  if (fd < 0) return errno == ENOENT;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A lock of the whole catalog folder between processes (and between the connections of one
// process: flock belongs to the open file, not to the process). Thumbnail opens take it
// shared, the swap of a rebuild exclusively, so no open ever meets a swap under way.
class FolderLock {
 public:
  // When the folder cannot be opened, fd_ stays negative and Lock reports false.
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  // A copy would close the same descriptor a second time, and the first close would already drop
  // the lock.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Waits until the lock is granted. A second call on the same object converts the lock it holds,
  // but flock does not convert atomically: another process may get the lock in between, so what
  // was checked under the shared lock has to be checked again.
  bool Lock(bool exclusive) {
    if (fd_ < 0) return false;
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0)
      if (errno != EINTR) return false;
    return true;
  }

 private:
  int fd_;
};

std::string OldName(const std::string& name) {
  return "Old" + name;
}
std::string TempName(const std::string& name) {
  return "Temp" + name;
}

// An "Old" file exists only between the first move of a swap and its end, and the swap
// starts only once the new files are complete and synced.
bool SwapBegun(const std::string& folder, const std::string& name) {
  // One file of the three is enough, since a crash can fall between any two moves or removals.
  for (const char* ext : kExtensions)
    if (FileExists(folder + OldName(name) + ext)) return true;
  return false;
}

// Carries a begun swap through: every new file still waiting is moved in (its old one
// aside first), then the old files go.
void FinishSwap(const std::string& folder, const std::string& name) {
  for (const char* ext : kExtensions) {
    const std::string own = folder + name + ext, old = folder + OldName(name) + ext,
                      fresh = folder + TempName(name) + ext;
    // No new file under this extension means it was moved in before the crash. With "Temp" left
    // only for .cdx and .fpt, the .dbf is skipped and the other two are moved.
    if (!FileExists(fresh)) continue;
    // The old file is still in place when the crash came during the first moves. An "Old" file
    // already there is not overwritten, as it is the one set aside earlier.
    if (FileExists(own) && !FileExists(old)) ::rename(own.c_str(), old.c_str());
    ::rename(fresh.c_str(), own.c_str());
  }
  // The new names must be on disk before the old files go; otherwise a crash could keep the
  // removal and lose the move.
  xbase::SyncParentDirectory(folder + name + ".dbf");
  RemoveFiles(folder + OldName(name));
  xbase::SyncParentDirectory(folder + name + ".dbf");
}

// The swap of a rebuild. Until the first new file is in, a failure moves the old files back;
// after that the new table is complete and a failure is finished as the next open would.
int SwapFiles(const std::string& folder, const std::string& name, QueueProgress* progress) {
  const std::string own = folder + name, old = folder + OldName(name),
                    fresh = folder + TempName(name);
  // Counts the files already set aside. If .cdx fails after .dbf was moved, it is 1 and only .dbf
  // is moved back.
  int moved = 0;
  for (const char* ext : kExtensions) {
    if (::rename((own + ext).c_str(), (old + ext).c_str()) != 0) {
      // The moves back and the sync can overwrite errno, so the cause of the failure is kept and
      // put back for the caller's error report.
      const int err = errno;
      for (int i = 0; i < moved; ++i)
        ::rename((old + kExtensions[i]).c_str(), (own + kExtensions[i]).c_str());
      xbase::SyncParentDirectory(own + ".dbf");
      errno = err;
      return kDbSystemError;
    }
    ++moved;
    progress->Step(1);  // once moving, a cancel is too late: the swap goes on
  }
  // Makes the moves aside durable before the first new file takes an old name. Up to here nothing
  // new is in, so all three can still go back.
  if (!xbase::SyncParentDirectory(own + ".dbf")) {
    for (const char* ext : kExtensions) ::rename((old + ext).c_str(), (own + ext).c_str());
    return kDbSystemError;
  }
  // A rename that fails here is not undone: its "Temp" file stays, and FinishSwap tries it once
  // more.
  for (const char* ext : kExtensions) {
    ::rename((fresh + ext).c_str(), (own + ext).c_str());
    progress->Step(1);
  }
  FinishSwap(folder, name);
  progress->Step(1);
  // The renames above are not checked one by one; the presence of all three files under the
  // table's name decides the result.
  for (const char* ext : kExtensions)
    if (!FileExists(own + ext)) return kDbSystemError;
  return kDbOk;
}

}  // namespace

std::string CDBThumbTable::TableNameOf(std::int64_t definitionId) {
  // "Thumb" takes 5 characters, a 64-bit number at most 20 with its sign and the end mark 1, so 26
  // of the 32 bytes are the most used. ID 12 gives "Thumb12".
  char name[32];
  std::snprintf(name, sizeof name, "Thumb%lld", static_cast<long long>(definitionId));
  return name;
}

// SIZE holds the number of image bytes in the memo, and ReadRecord relies on it to cut the memo to
// length.
int CDBThumbTable::CreateSchema(const char* name, int flags) {
  const xbase::FieldList fields = {
      {kAssetColumn, xbase::kTypeDouble, 8}, {kImageColumn, xbase::kTypeBinaryMemo, 4},
      {"CRC", xbase::kTypeInteger, 10},      {"SIZE", xbase::kTypeInteger, 10},
      {"WIDTH", xbase::kTypeInteger, 10},    {"HEIGHT", xbase::kTypeInteger, 10},
      {"QUALITY", xbase::kTypeInteger, 10},
  };
  const xbase::TagList tags = ThumbTags();
  return CreateTable(kIdColumn, &fields, &tags, name, flags);
}

int CDBThumbTable::GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string&) {
  // The tags are added behind those the caller's list already holds.
  for (xbase::TagInfo& t : ThumbTags()) tags.push_back(std::move(t));
  idColumn = kIdColumn;
  return kDbOk;
}

int CDBThumbTable::CreateForDefinition(std::int64_t definitionId) {
  definitionId_ = definitionId;
  return CreateSchema(TableNameOf(definitionId).c_str(), 0);
}

int CDBThumbTable::OpenTable(const std::string& name, bool rebuildRequest) {
  // Cleared before the open, so an object used for a definition earlier does not stamp its old ID
  // on the rows of a table opened by name.
  definitionId_ = 0;
  return CDBTableBase::OpenTable(name, rebuildRequest);
}

// Calls the base class directly, for callers that deal with the folder lock and definitionId_
// themselves. The override above would set the definition to 0, and a table would lose its
// definition in a rebuild.
int CDBThumbTable::OpenLocked(const std::string& name, bool rebuildRequest) {
  return CDBTableBase::OpenTable(name, rebuildRequest);
}

int CDBThumbTable::OpenForDefinition(std::int64_t definitionId, bool rebuildRequest) {
  if (!Core() || !GetCodeBase()) return kDbNotOpen;
  definitionId_ = definitionId;
  const std::string name = TableNameOf(definitionId);
  const std::string& folder = Core()->GetFolder();
  // Lives to the end of the method, so the shared lock covers the open itself and no swap can
  // start halfway through it.
  FolderLock lock(folder);
  lock.Lock(false);
  // The second SwapBegun is needed because the lock can change hands on the way from shared to
  // exclusive: another process may have finished the swap by then.
  if (SwapBegun(folder, name) && lock.Lock(true) && SwapBegun(folder, name))
    FinishSwap(folder, name);
  return OpenLocked(name, rebuildRequest);
}

int CDBThumbTable::OpenExclusive(const std::string& name) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx) return kDbNotOpen;
  // The sharing mode belongs to the context, which other tables may use as well, so it is changed
  // for this one open and restored whether or not the open succeeds.
  const xbase::Sharing saved = ctx->settings.sharing;
  ctx->settings.sharing = xbase::Sharing::kExclusive;
  const int rc = OpenLocked(name, false);
  ctx->settings.sharing = saved;
  return rc;
}

int CDBThumbTable::CheckEmpty() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kAssetTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  rc = t->Top();
  // The end of the table may come as a result code or as success with Eof set; both mean there is
  // no row.
  if (rc == xbase::kEof || (rc == 0 && t->Eof())) return kDbOk;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  return kDbReferenced;
}

// ---------------------------------------------------------------- rows

void CDBThumbTable::ReadRecord(CDBThumbnailRec& out) const {
  out.id = GetInt64(kIdColumn);
  // The definition is not a column: it comes from the object, and is 0 for a table opened by name.
  out.thumbDefnId = definitionId_;
  out.assetId = GetInt64(kAssetColumn);
  GetDateTime(out.ts);
  out.width = GetInt("WIDTH");
  out.height = GetInt("HEIGHT");
  out.quality = GetInt("QUALITY");
  out.crc = GetInt("CRC");
  // The bytes are never more than the memo holds, whatever "SIZE" claims.
  const std::string bytes = GetMemo(kImageColumn);
  // With 500 bytes in the memo, a SIZE of 300 gives 300, 800 gives 500 and -1 gives 0.
  const std::size_t size = std::min<std::size_t>(bytes.size(), std::max(0, GetInt("SIZE")));
  out.SetData(bytes.data(), std::uint32_t(size));
}

// Fills the current row's columns and stops at the first failure. The asset ID is left alone, and
// the caller follows with WriteRecord.
int CDBThumbTable::WriteImage(const CDBThumbnailRec& rec) {
  int rc = SetInt("CRC", rec.crc);
  if (rc == kDbOk) rc = SetInt("WIDTH", rec.width);
  if (rc == kDbOk) rc = SetInt("HEIGHT", rec.height);
  if (rc == kDbOk) rc = SetInt("QUALITY", rec.quality);
  if (rc == kDbOk) rc = SetInt("SIZE", rec.GetSize());
  if (rc == kDbOk) rc = SetMemo(kImageColumn, rec.GetData());
  return rc;
}

int CDBThumbTable::FindByAssetID(std::int64_t assetId, bool& exists) {
  exists = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const int rc = t->Lookup(kAssetLiveTag, std::to_string(assetId));
  if (rc == xbase::kNoTag) return kDbNoTag;
  // A miss is a normal answer: kDbOk with exists false. On a failure exists is false too, so the
  // result has to be looked at first.
  exists = SeekFound(rc);
  return SeekFound(rc) || SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBThumbTable::SeekAsset(std::int64_t assetId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kAssetLiveTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  // The key is passed as a double because ASSET_ID is a double column. On success the row found
  // stays current for the caller to read or write.
  rc = t->Seek(double(assetId));
  if (SeekFound(rc)) return kDbOk;
  return SeekMissed(rc) ? kDbNotFound : MapResult(rc);
}

int CDBThumbTable::AddRecord(CDBThumbnailRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // The test for a thumbnail of the asset and the append are one step for every process
  // sharing the catalog: the table lock holds between processes.
  if (!t->HoldsTableLock())
    if (const int rc = MapResult(t->LockAll()); rc != kDbOk) return rc;
  bool exists = false;
  int rc = FindByAssetID(rec.assetId, exists);
  if (rc == kDbOk && exists) rc = kDbExists;
  if (rc == kDbOk) rc = AppendFilled([&] { return WriteNewRow(rec); });
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk) {
    // Read back from the written row; after a failure the caller's record keeps its old ID and
    // time stamp.
    rec.id = GetInt64(kIdColumn);
    rec.thumbDefnId = definitionId_;
    GetDateTime(rec.ts);
  }
  return UnlockAll(rc);
}

int CDBThumbTable::WriteNewRow(const CDBThumbnailRec& rec) {
  const int rc = SetInt64(kAssetColumn, rec.assetId);
  return rc == kDbOk ? WriteImage(rec) : rc;
}

// The record is const, so the new row's ID and time stamp are not handed back as AddRecord does.
int CDBThumbTable::AppendRecord(const CDBThumbnailRec& rec) {
  return AppendRow([&] { return WriteNewRow(rec); }, [this] { return WriteRecord(); });
}

int CDBThumbTable::EditRecord(CDBThumbnailRec& rec) {
  bool found = false;
  if (const int rc = FindByID(rec.id, found, true); rc != kDbOk) return rc;
  if (!found) return kDbNotFound;
  if (const int rc = CheckReference(Catalogued(TableSlot::kAsset), rec.assetId); rc != kDbOk)
    return rc;
  xbase::Table* t = GetDataHandle();
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  // Compared only once the row is locked, so no other writer can come between the comparison and
  // the write.
  if (CompareDateTime(rec.ts) != 0) return UnlockAll(kDbChanged);
  int rc = WriteImage(rec);
  if (rc == kDbOk) rc = WriteRecord();
  // The record takes the new time stamp, so the same object can be edited again without
  // kDbChanged.
  if (rc == kDbOk) GetDateTime(rec.ts);
  return UnlockAll(rc);
}

int CDBThumbTable::UpdateRecord(CDBThumbnailRec& rec) {
  // IDs are per table: a record carried over from another definition, or from another
  // asset, may name a row of some other asset here. Such a row is never rewritten; the
  // record's asset decides.
  auto seek = [&] {
    bool found = false;
    if (rec.id == 0) return SeekAsset(rec.assetId);
    const int rc = FindByID(rec.id, found, true);
    if (rc != kDbOk) return rc;
    if (!found) return kDbNotFound;
    // If the record has ID 7 and asset 42 but row 7 holds asset 99, the row of asset 42 is sought
    // instead.
    return GetInt64(kAssetColumn) == rec.assetId ? kDbOk : SeekAsset(rec.assetId);
  };
  if (const int rc = seek(); rc != kDbOk) return rc;
  if (const int rc = CheckReference(Catalogued(TableSlot::kAsset), rec.assetId); rc != kDbOk)
    return rc;
  xbase::Table* t = GetDataHandle();
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  int rc = WriteImage(rec);
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk) {
    // The row written may not be the one the record named, so its real ID is handed back.
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
  }
  return UnlockAll(rc);
}

int CDBThumbTable::GetByAssetID(std::int64_t assetId, CDBThumbnailRec& out) {
  if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  ReadRecord(out);
  return kDbOk;
}

int CDBThumbTable::GetBatch(CDBThumbnailRec* records, std::uint16_t count) {
  if (count > 0 && !records) return kDbInvalidArg;
  for (std::uint16_t i = 0; i < count; ++i) {
    const int rc = SeekAsset(records[i].assetId);
    if (rc == kDbOk) {
      ReadRecord(records[i]);
    } else if (rc == kDbNotFound) {
      // Only the bytes are dropped; the other fields stay as passed in and the batch goes on. Any
      // other failure ends it, with the earlier records already filled.
      records[i].FreeData();
    } else {
      return rc;
    }
  }
  return kDbOk;
}

int CDBThumbTable::DeleteByAsset(std::int64_t assetId) {
  std::vector<std::int64_t> rows;
  // The rows are collected before the first delete, since a deleted row drops out of the tag being
  // read. There can be several, as AppendRecord does not test for duplicates.
  if (const int rc = RowsOfKey(kAssetLiveTag, double(assetId), rows, false); rc != kDbOk) return rc;
  if (rows.empty()) return kDbNotFound;
  return DeleteRecNos(rows, false);
}

int CDBThumbTable::CheckThumbnailMatch(std::int64_t assetId, std::uint32_t width,
                                       std::uint32_t height, bool& exists, bool& fits,
                                       std::int32_t format) {
  exists = false;
  const int rc = SeekAsset(assetId);
  if (rc == kDbNoTag) return rc;
  // Only a missing tag is passed on as an error. Otherwise exists stays false and fits is not
  // written, so fits has a meaning only when exists is true.
  if (rc != kDbOk) return kDbOk;
  if (format != 0 && GetInt("QUALITY") != format) return kDbOk;
  exists = true;
  // One equal side is enough: a stored 200 x 150 fits a request for 200 x 200. A zero side in the
  // request accepts any size.
  fits = width == 0 || height == 0 || std::uint32_t(GetInt("WIDTH")) == width ||
         std::uint32_t(GetInt("HEIGHT")) == height;
  return kDbOk;
}

int CDBThumbTable::CheckThumbnailLargeEnough(std::int64_t assetId, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t maxWidth,
                                             std::uint32_t maxHeight, bool& exists, bool& fits) {
  exists = false;
  const int rc = SeekAsset(assetId);
  if (rc == kDbNoTag) return rc;
  if (rc != kDbOk) return kDbOk;
  exists = true;
  const std::uint32_t storedWidth = std::uint32_t(GetInt("WIDTH"));
  const std::uint32_t storedHeight = std::uint32_t(GetInt("HEIGHT"));
  // Too small only when a larger one is asked for and the image itself is larger still.
  fits = width == 0 || height == 0 ||
         !(width > storedWidth && height > storedHeight && width < maxWidth && height < maxHeight);
  return kDbOk;
}

// ---------------------------------------------------------------- import

int CDBThumbTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  CDBTableBase* assets = Catalogued(TableSlot::kAsset);
  if (!assets) return kDbNoTable;
  // The source row carries the asset ID of its own catalog; the Asset table translates it to the
  // ID used here.
  const std::int64_t assetId = assets->RemappedID(source->GetInt64(kAssetColumn));
  // The thumbnail of an asset left out of the import is left out with it.
  if (assetId == -1) return kDbRemapExcluded;
  const int rc = SeekAsset(assetId);
  if (rc == kDbOk) matchedId = GetInt64(kIdColumn);
  // No thumbnail yet is no error: kDbOk with matchedId 0 means there is no match.
  return rc == kDbNotFound ? kDbOk : rc;
}

int CDBThumbTable::ImportUpdate(CDBTableBase* source, std::int64_t id) {
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // The row keeps its THUMB_ID and asset; only the image columns are taken from the source.
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  const std::string bytes = source->GetMemo(kImageColumn);
  const std::size_t size = std::min<std::size_t>(bytes.size(), std::max(0, source->GetInt("SIZE")));
  CDBThumbnailRec rec;
  rec.crc = source->GetInt("CRC");
  rec.width = source->GetInt("WIDTH");
  rec.height = source->GetInt("HEIGHT");
  rec.quality = source->GetInt("QUALITY");
  rec.SetData(bytes.data(), std::uint32_t(size));
  int rc = WriteImage(rec);
  if (rc == kDbOk) rc = WriteRecord();
  return UnlockAll(rc);
}

int CDBThumbTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  CDBTableBase* assets = Catalogued(TableSlot::kAsset);
  if (!assets) return kDbNoTable;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  const std::int64_t assetId = assets->RemappedID(source->GetInt64(kAssetColumn));
  if (assetId == -1) return kDbRemapExcluded;
  int rc = AppendCopy(source);
  // The copied row still has the source's asset ID, so it is replaced before the row is written.
  if (rc == kDbOk) rc = SetInt64(kAssetColumn, assetId);
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk) newId = GetInt64(kIdColumn);
  return UnlockAll(rc);
}

// Unlike ImportAdd, it does not translate the asset ID.
int CDBThumbTable::AppendFromRecord(CDBTableBase* source, std::int64_t& newId) {
  const int rc = AppendCopy(source);
  if (rc == kDbOk) newId = GetInt64(kIdColumn);
  return UnlockAll(rc);
}

// ---------------------------------------------------------------- rebuild

int CDBThumbTable::RebuildInto(CDBThumbTable& fresh, QueueProgress* progress) {
  CDBTableBase* assets = Catalogued(TableSlot::kAsset);
  xbase::Table* a = assets ? assets->GetDataHandle() : nullptr;
  if (!a) return kDbNoTable;
  int r = a->SelectTag(kAssetFolderTag);
  if (r == xbase::kNoTag) return kDbNoTag;
  // The walk goes over the assets, not the thumbnails, so rows whose asset is gone are left behind
  // along with the deleted ones.
  for (r = a->Top(); r == 0 && !a->Eof(); r = a->Skip()) {
    if (a->Deleted()) continue;
    CDBThumbnailRec rec;
    int rc = GetByAssetID(assets->GetInt64("ASSET_ID"), rec);
    if (rc == kDbNotFound) continue;
    // A thumbnail that cannot be carried over stops the rebuild: the old table stays.
    if (rc == kDbOk) rc = fresh.AddRecord(rec);
    if (rc != kDbOk) return rc;
    if (!progress->Step(1)) return kDbCancelled;
  }
  // Both ways of reaching the end are a normal finish; any other code is a read failure in the
  // Asset table.
  if (r != 0 && r != xbase::kEof) return assets->MapResult(r);
  if (!progress->Step(1)) return kDbCancelled;
  if (const int rc = fresh.Reindex(); rc != kDbOk) return rc;
  if (!progress->Step(1)) return kDbCancelled;
  return kDbOk;
}

int CDBThumbTable::Rebuild(int, QueueProgress* progress) {
  if (!progress) return kDbInvalidArg;
  if (!IsOpen()) return kDbNotOpen;
  const std::string name = TableName();
  const std::string& folder = Core()->GetFolder();
  const std::string temp = TempName(name);

  // The table to itself: the files are replaced under every other handle, so none may
  // have it open, and none may open it until the swap is done.
  Close();
  if (const int rc = OpenExclusive(name); rc != kDbOk) {
    // The table was open when Rebuild was called, so it is opened again in the normal mode before
    // the failure is reported.
    const int reopen = OpenLocked(name, false);
    if (rc == kDbBusy || rc == kDbLocked) return kDbLocked;
    return reopen != kDbOk ? reopen : rc;
  }
  RemoveFiles(folder + temp);  // of a rebuild killed before its swap

  int rc = kDbOk;
  {
    CDBThumbTable fresh(Core());
    rc = fresh.CreateSchema(temp.c_str(), 0);
    if (rc == kDbOk) rc = fresh.OpenExclusive(temp);
    // Nobody else sees the new table before the swap: its rows and keys are held back and
    // written in large runs, not row by row.
    if (rc == kDbOk) rc = fresh.StartOptimization(false);
    if (rc == kDbOk) rc = RebuildInto(fresh, progress);
    // Ended and closed even after a failure, but the first error is the one kept.
    if (const int ended = fresh.EndOptimization(); rc == kDbOk) rc = ended;
    if (rc == kDbOk) rc = fresh.Flush();
    const int closed = fresh.Close();
    if (rc == kDbOk) rc = closed;
  }
  // The new files must be on disk before the first old one is moved, because an "Old" file tells
  // the next open that the new ones are complete.
  for (const char* ext : kExtensions)
    if (rc == kDbOk && !SyncFile(folder + temp + ext)) rc = Core()->ReportSystemError();
  // The last point at which a cancel is heeded; later Step results are ignored.
  if (rc == kDbOk && !progress->Step(1)) rc = kDbCancelled;
  if (rc != kDbOk) {
    RemoveFiles(folder + temp);
    Close();
    const int reopen = OpenLocked(name, false);
    return rc != kDbOk ? rc : reopen;
  }

  // Taken while the exclusive handle is still open, so no open by definition can slip in between
  // the Close below and the swap.
  FolderLock lock(folder);
  if (!lock.Lock(true)) {
    RemoveFiles(folder + temp);
    return Core()->ReportSystemError();
  }
  Close();
  rc = SwapFiles(folder, name, progress);
  if (rc != kDbOk) {
    rc = Core()->ReportSystemError();
    // With no "Old" file left, the swap was rolled back and the new files are of no use. Otherwise
    // they stay, since the next open needs them to finish.
    if (!SwapBegun(folder, name)) RemoveFiles(folder + temp);
  }
  // OpenForDefinition would not do here: it locks the folder through a descriptor of its own and
  // would wait for the lock this method holds.
  const int reopen = OpenLocked(name, false);
  if (rc == kDbOk) rc = reopen;
  if (rc == kDbOk) progress->Step(1);
  return rc;
}

}  // namespace catalog
