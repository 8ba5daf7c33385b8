/*
 * Owns the table objects of one connection and creates, opens and closes them as a set. A fixed
 * array holds one object per TableSlot, and a map holds the thumbnail tables, whose number is
 * known only after the definitions table has been read; opening therefore runs in three stages.
 * Creating a catalog makes the fixed tables, opens everything, then adds the first records and the
 * version file. Between StartOptimization and EndOptimization, change masks gather in `pending_`
 * and are posted as one notification. Two further functions inspect a catalog in another folder
 * through an engine context of their own.
 */
#include "catalog/storage/catalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/error_log.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using S = TableSlot;

// The thumbnail tables are not listed, because OpenThumbTables makes them from the definitions. A
// slot added here also belongs in kOpenFirst or kOpenLast, or OpenAllTables will not open its
// table.
constexpr S kCreateOrder[] = {
    S::kCategory,
    S::kCategoryRoot,
    S::kFolder,
    S::kFolderRoot,
    S::kThumbDefn,
    S::kJoinCategoryAsset,
    S::kFileType,
    S::kAssetType,
    S::kJoinAssetTypeFileType,
    S::kLookupValueItem,
    S::kFieldSetField,
    S::kLookupList,
    S::kLookupListItem,
    S::kFieldSetTable,
    S::kJoinFieldDefn,
    S::kFieldSetDefn,
    S::kJoinFieldSetFileType,
    S::kSyncDevice,
    S::kShareDefinition,
    S::kJoinSyncDeviceAsset,
    S::kConfig,
    S::kAsset,
    S::kBackupRoot,
    S::kBackupUnit,
    S::kJoinBackupAsset,
};

// Opened before the thumbnail tables.
constexpr S kOpenFirst[] = {S::kConfig, S::kCategory,   S::kCategoryRoot,
                            S::kFolder, S::kFolderRoot, S::kThumbDefn};
// Opened after them.
constexpr S kOpenLast[] = {
    S::kJoinCategoryAsset, S::kSyncDevice,   S::kJoinSyncDeviceAsset,   S::kShareDefinition,
    S::kFileType,          S::kAssetType,    S::kJoinAssetTypeFileType, S::kLookupValueItem,
    S::kFieldSetField,     S::kLookupList,   S::kLookupListItem,        S::kFieldSetTable,
    S::kJoinFieldDefn,     S::kFieldSetDefn, S::kJoinFieldSetFileType,  S::kAsset,
    S::kBackupRoot,        S::kBackupUnit,   S::kJoinBackupAsset,
};

// A private read-only engine context for a look at another catalog's table.
std::unique_ptr<xbase::Context> PrivateContext() {
  auto ctx = std::make_unique<xbase::Context>();
  ctx->settings.readOnly = true;
  // One attempt only, so a look at another catalog does not keep retrying a lock that someone else
  // holds.
  ctx->settings.lockAttempts = 1;
  return ctx;
}

// Makes a folder name ready for a file name to be appended: "/a" becomes "/a/", "/a/" stays as it
// is, and an empty name becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

CDBCatalog::CDBCatalog(CDBConnectionCore* core) : core_(core) {
  // The slot's number is its index in the array, so the array and the TableSlot values must stay
  // in step. Only the table objects are made here; their files are opened later.
  for (std::size_t i = 0; i < tables_.size(); ++i)
    tables_[i] = MakeCatalogTable(static_cast<TableSlot>(i), core);
}

CDBCatalog::~CDBCatalog() = default;

CDBConfigTable* CDBCatalog::GetConfigTable() const {
  return static_cast<CDBConfigTable*>(GetTable(S::kConfig));
}

CDBFieldSetTableTable* CDBCatalog::GetFieldSetTableTable() const {
  return static_cast<CDBFieldSetTableTable*>(GetTable(S::kFieldSetTable));
}

CDBThumbTable* CDBCatalog::GetThumbTable(std::int64_t definitionId) const {
  // Uses find and not operator[], which would insert an empty entry for an unknown ID;
  // CloseAllTables calls Close on each entry without testing it for null.
  auto it = thumbTables_.find(definitionId);
  return it == thumbTables_.end() ? nullptr : it->second.get();
}

int CDBCatalog::CatalogExists(bool& exists) {
  exists = false;
  CDBConfigTable* config = GetConfigTable();
  if (!config) return kDbOk;
  if (config->IsOpen()) {
    exists = true;
    return kDbOk;
  }
  const int rc = config->Open(false);
  // Only kDbMissing means there is no catalog. A configuration table that is damaged or cannot be
  // opened still counts as one, and the function itself answers kDbOk either way.
  exists = rc != kDbMissing;
  // The table was closed on entry, so the probe closes it again and leaves the state as it found
  // it.
  if (config->IsOpen()) config->Close();
  return kDbOk;
}

int CDBCatalog::CreateAllTables() {
  if (!core_->GetCodeBase()) return kDbNotOpen;
  for (S slot : kCreateOrder) {
    CDBTableBase* t = GetTable(slot);
    if (!t) continue;
    if (const int rc = t->Create(); rc != kDbOk) return rc;
  }
  // While this is set, OpenThumbTables logs no warning: in a new catalog the thumbnail tables are
  // expected to be missing and are made during this open.
  creating_ = true;
  const int opened = OpenAllTables(false);
  // Cleared before the result is looked at, so a failed open does not leave later opens silent.
  creating_ = false;
  if (opened != kDbOk) return opened;
  if (CDBConfigTable* config = GetConfigTable()) {
    if (const int rc = config->CreateDefaultRecords(); rc != kDbOk) return rc;
  }
  // The first records are added only now because adding them needs open tables. A failure here
  // returns at once and leaves the files already created in place.
  if (const int rc = CreateInitialTypes(); rc != kDbOk) return rc;
  // The initial lookup lists (from the initial-lists file).
  if (CDBTableBase* items = GetTable(S::kLookupListItem)) {
    if (const int rc = items->CreateDefaultRecords(); rc != kDbOk) return rc;
  }
  return WriteVersionFile(nullptr);
}

int CDBCatalog::CreateInitialTypes() {
  auto* assetTypes = static_cast<CDBAssetTypeTable*>(GetTable(S::kAssetType));
  auto* fileTypes = static_cast<CDBFileTypeTable*>(GetTable(S::kFileType));
  auto* join = static_cast<CDBJoinAssetTypeFileTypeTable*>(GetTable(S::kJoinAssetTypeFileType));
  if (!assetTypes || !fileTypes || !join) return kDbOk;
  // Every catalog knows folders as an asset type of their own, and the file type that
  // stands for a file no other type claims.
  CDBAssetTypeRec folderType;
  folderType.name = resources::LoadString(22621);
  folderType.description = resources::LoadString(22622);
  if (const int rc = assetTypes->AddRecord(folderType); rc != kDbOk) return rc;
  CDBFileTypeRec folderFiles;
  folderFiles.name = resources::LoadString(22500);
  folderFiles.extensions = resources::LoadString(22501);
  if (const int rc = fileTypes->AddRecord(folderFiles); rc != kDbOk) return rc;
  std::int64_t joinId = 0;
  // The join row needs the IDs of both records, so it can be written only after both have been
  // added.
  if (const int rc = join->AddRecord(folderFiles.id, folderType.id, joinId); rc != kDbOk) return rc;
  CDBFileTypeRec unknown;
  unknown.name = resources::LoadString(22502);
  unknown.extensions = resources::LoadString(22503);
  return fileTypes->AddRecord(unknown);
}

int CDBCatalog::OpenAllTables(bool rebuildRequest) {
  // The configuration table comes first, so a failure there ends the call before another table is
  // opened. The definitions table must be open before the next step reads it.
  for (S slot : kOpenFirst) {
    CDBTableBase* t = GetTable(slot);
    if (!t) continue;
    if (const int rc = t->Open(rebuildRequest); rc != kDbOk) return rc;
  }
  if (const int rc = ReadThumbDefinitions(); rc != kDbOk) return rc;
  if (const int rc = OpenThumbTables(rebuildRequest); rc != kDbOk) return rc;
  for (S slot : kOpenLast) {
    CDBTableBase* t = GetTable(slot);
    if (!t) continue;
    if (const int rc = t->Open(rebuildRequest); rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBCatalog::ReadThumbDefinitions() {
  // Starts from an empty list, so opening again does not add each definition a second time.
  thumbDefinitions_.clear();
  auto* defs = static_cast<CDBThumbDefnTable*>(GetTable(S::kThumbDefn));
  if (!defs) return kDbOk;
  foundation::CollectionClass<CDBThumbDefnRec> list;
  if (const int rc = defs->GetList(list); rc != kDbOk) return rc;
  // A catalog without sizes gets the default two, unless nothing may be written.
  if (list.GetCount() == 0 && core_->GetType() != kConnReadOnly) {
    if (const int rc = defs->CreateDefaultRecords(); rc != kDbOk) return rc;
    // The list is read again to pick up the records just created. This is also how a new catalog
    // gets its first sizes.
    if (const int rc = defs->GetList(list); rc != kDbOk) return rc;
  }
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) {
    CDBThumbDefnRec copy;
    copy.id = r->id;
    copy.ts = r->ts;
    copy.width = r->width;
    copy.height = r->height;
    copy.quality = r->quality;
    copy.dibType = r->dibType;
    thumbDefinitions_.push_back(copy);
  }
  return kDbOk;
}

int CDBCatalog::OpenThumbTables(bool rebuildRequest) {
  for (const CDBThumbDefnRec& def : thumbDefinitions_) {
    // An unknown ID inserts an empty entry, which the next line fills, so the map is left without
    // null tables. An entry from an earlier open is used again.
    std::unique_ptr<CDBThumbTable>& table = thumbTables_[def.id];
    if (!table) table = std::make_unique<CDBThumbTable>(core_);
    if (table->IsOpen()) table->Close();
    const int rc = table->OpenForDefinition(def.id, rebuildRequest);
    // Only a missing or damaged table is replaced. Other failures are returned, since the table
    // may still hold good thumbnails that a new one would wipe out.
    if (rc != kDbMissing && rc != kDbDamaged) {
      if (rc != kDbOk) return rc;
      continue;
    }
    // Thumbnails can be made again from the images: a table lost is replaced, not fatal.
    if (const int made = table->CreateForDefinition(def.id); made != kDbOk) return made;
    // The results of these two steps have names of their own, so `rc` still holds the first
    // failure and can choose the wording of the message below.
    if (const int again = table->OpenForDefinition(def.id, false); again != kDbOk) return again;
    if (creating_) continue;
    const std::string text =
        "Thumbnail Table " + CDBThumbTable::TableNameOf(def.id) +
        (rc == kDbMissing ? " is missing" : " is corrupted") +
        "; it has been recreated as an empty table. All thumbnails in this table have been lost.";
    LogDBError(core_->GetCodeBase(), kDbMissing, kSeverityWarning, text);
  }
  return kDbOk;
}

int CDBCatalog::CloseAllTables() {
  xbase::Context* ctx = core_->GetCodeBase();
  if (!ctx) return kDbNotOpen;
  // The catalog's tables are closed before the context closes whatever it still has open. The
  // table objects stay, so pointers to them remain valid and the tables can be opened again.
  for (auto& t : tables_)
    if (t) t->Close();
  for (auto& [id, t] : thumbTables_) t->Close();
  ctx->CloseAll();
  thumbDefinitions_.clear();
  return kDbOk;
}

int CDBCatalog::WriteVersionFile(const char* folder) {
  const std::string dir = WithSlash(folder ? std::string(folder) : core_->GetFolder());
  const std::string target = dir + "ver.bin";
  // The temporary file lies in the target's own folder because rename cannot move a file between
  // file systems. mkstemp replaces the six X's to make a name not yet in use.
  std::string temp = dir + ".ver.bin.XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return kDbOk;  // a file that cannot be created is skipped
  unsigned char bytes[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // mkstemp gives access to the owner alone, so the mode is widened for other readers. The &&
  // chain stops at the first failure, a short write counts as one, and fsync comes before the
  // rename so that the new name does not get ahead of the data.
  bool ok = ::fchmod(fd, 0644) == 0 && ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes) &&
            ::fsync(fd) == 0;
  // close stands on the left of && so that it runs even after a failed write; otherwise the
  // descriptor would leak.
  ok = ::close(fd) == 0 && ok;
  // The old file is replaced only by a complete new one.
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) ::unlink(temp.c_str());
  return kDbOk;
}

// The bits combine: kOptimizeAssets with kOptimizeFolders gives the asset, lookup value and folder
// tables, in that order. Slots without a table are left out, so callers need not test for null.
std::vector<CDBTableBase*> CDBCatalog::GroupTables(std::uint32_t flags) const {
  std::vector<CDBTableBase*> out;
  auto add = [&](S slot) {
    if (CDBTableBase* t = GetTable(slot)) out.push_back(t);
  };
  if (flags & kOptimizeAssets) {
    add(S::kAsset);
    add(S::kLookupValueItem);
  }
  if (flags & kOptimizeFolders) add(S::kFolder);
  if (flags & kOptimizeCategories) {
    add(S::kCategory);
    add(S::kJoinCategoryAsset);
  }
  return out;
}

int CDBCatalog::StartOptimization(std::uint32_t flags) {
  // The flag is stated in the negative, so locking is the default and a set bit turns it off.
  const bool lock = !(flags & kOptimizeNoLock);
  for (CDBTableBase* t : GroupTables(flags)) {
    // The first failure is the answer: a later table's success must not hide it.
    if (const int rc = t->StartOptimization(lock); rc != kDbOk) return rc;
  }
  // Made only after each table has started. From here on FireChangeNotification adds to this mask
  // and does not post.
  pending_ = std::make_unique<ChangeNotification>(core_->GetFolder(), 0);
  return kDbOk;
}

int CDBCatalog::EndOptimization(std::uint32_t flags) {
  int first = kDbOk;
  // The list is built anew from the flags, so they must name the same groups as at the start. Each
  // table is ended even after one fails, and the first failure is the answer: if the first of two
  // fails and the second succeeds, the caller still gets the failure.
  for (CDBTableBase* t : GroupTables(flags)) {
    const int rc = t->EndOptimization();
    if (first == kDbOk) first = rc;
  }
  // A mask of 0 means nothing was reported in the meantime, so no empty notification is sent.
  if (pending_ && pending_->Mask() != 0)
    ChangeNotificationQueue::Instance().Post(std::move(pending_));
  pending_.reset();
  return first;
}

bool CDBCatalog::FireChangeNotification(std::uint32_t mask) {
  // True means the change needs no further action, not that it was posted: it is also the answer
  // when notifications are suppressed, when the mask joins a pending one and when the mask is 0.
  // False comes only from a Post that returns 0.
  if (core_->notificationsSuppressed) return true;
  if (pending_) {
    // Masks 1 and 4 fired during one optimization are both added here, and EndOptimization posts a
    // single notification for them.
    pending_->AddMask(mask);
    return true;
  }
  if (mask == 0) return true;
  return ChangeNotificationQueue::Instance().Post(
             std::make_unique<ChangeNotification>(core_->GetFolder(), mask)) != 0;
}

int CDBCatalog::GetPhotoDiscVersion(const std::string& folder) {
  auto ctx = PrivateContext();
  int rc = 0;
  xbase::Table* t = ctx->Open(WithSlash(folder) + "Config.dbf", &rc);
  if (!t || t->Top() != 0) return 0;
  const xbase::Field* major = t->GetField("MAJOR_VER");
  if (!major) return 0;
  // A stored 0 gives 3 and a stored 1 gives 4. Any other number gives 0, the same answer as for a
  // table that cannot be opened or lacks the field.
  switch (major->AsInt()) {
    case 0:
      return 3;
    case 1:
      return 4;
    default:
      return 0;
  }
}

bool CDBCatalog::IsDiscCatalog(const std::string& folder) {
  auto ctx = PrivateContext();
  int rc = 0;
  xbase::Table* t = ctx->Open(WithSlash(folder) + "FolderRoot.dbf", &rc);
  if (!t || t->Top() != 0) return false;
  const xbase::Field* name = t->GetField("NAME");
  // rfind with position 0 tests the start of the name only: "CD_1" matches, "ABCD" does not. Only
  // the row that Top selects is looked at.
  return name && name->AsString().rfind("CD", 0) == 0;
}

int CDBCatalog::ClearTableRelation(int) {
  return kDbOk;
}

}  // namespace catalog
