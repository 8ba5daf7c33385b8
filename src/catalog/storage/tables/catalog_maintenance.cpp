// The catalog-wide maintenance runs: pack, memo pack and reindex over every table in the
// order the maintenance service reports them.
#include <span>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/thumb_table.h"
#include "resources/strings.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using S = TableSlot;

constexpr int kStepsPerThumbTable = 12;
// Every run reports this many steps for the catalog's own tables, whatever it touches.
constexpr int kTableSteps = 34;
constexpr int kMemoSteps = 16;

constexpr S kMemoOrder[] = {
    S::kAsset,           S::kBackupRoot, S::kBackupUnit,
    S::kJoinBackupAsset, S::kSyncDevice, S::kJoinSyncDeviceAsset,
};

// The catalog's own tables, in the order a reindex takes them: before the thumbnail tables,
// after them, then packed, then reindexed last. A pack of all tables takes them in the same
// order.
constexpr S kReindexFirst[] = {S::kAsset, S::kCategory, S::kCategoryRoot, S::kFolder,
                               S::kFolderRoot};
constexpr S kReindexAfterThumbs[] = {
    S::kThumbDefn,
    S::kJoinCategoryAsset,
    S::kSyncDevice,
    S::kJoinSyncDeviceAsset,
    S::kShareDefinition,
    S::kFileType,
    S::kAssetType,
    S::kJoinAssetTypeFileType,
    S::kLookupValueItem,
    S::kFieldSetField,
    S::kLookupList,
    S::kLookupListItem,
    S::kJoinFieldDefn,
    S::kFieldSetDefn,
    S::kJoinFieldSetFileType,
};
constexpr S kPackedInReindex[] = {S::kFieldSetTable, S::kBackupRoot, S::kBackupUnit,
                                  S::kJoinBackupAsset};
constexpr S kReindexLast[] = {S::kConfig};
constexpr std::span<const S> kOwnTables[] = {kReindexFirst, kReindexAfterThumbs, kPackedInReindex,
                                             kReindexLast};

enum class Op { kPack, kPackMemo, kReindex };

int Run(CDBTableBase& t, Op op, int job, QueueProgress* progress) {
  switch (op) {
    case Op::kPack:
      return t.Pack(job, progress);
    case Op::kPackMemo:
      return t.PackMemo(job, progress);
    case Op::kReindex:
      return t.Reindex(job, progress);
  }
  return kDbInvalidArg;
}

// Runs `op` over the tables of `slots` that this program has; the first failure ends it.
int RunOver(const CDBCatalog& catalog, std::span<const S> slots, Op op, int job,
            QueueProgress* progress) {
  for (S slot : slots) {
    CDBTableBase* t = catalog.GetTable(slot);
    if (!t) continue;
    if (const int rc = Run(*t, op, job, progress); rc != kDbOk) return rc;
  }
  return kDbOk;
}

void StartRun(QueueProgress* progress, int steps) {
  if (progress) progress->Start(0, 0, steps, 1);
}

int FinishRun(QueueProgress* progress, int job) {
  if (!progress) return kDbOk;
  const bool going = progress->SetText(JobText(job, resources::LoadString(kTextDone)));
  progress->Finish();
  return going ? kDbOk : kDbCancelled;
}

}  // namespace

int CDBCatalog::PackAllTables(int job, QueueProgress* progress) {
  StartRun(progress, kTableSteps);
  for (std::span<const S> slots : kOwnTables)
    if (const int rc = RunOver(*this, slots, Op::kPack, job, progress); rc != kDbOk) return rc;
  return FinishRun(progress, job);
}

int CDBCatalog::PackAllMemos(int job, QueueProgress* progress) {
  StartRun(progress, kMemoSteps);
  if (const int rc = RunOver(*this, kMemoOrder, Op::kPackMemo, job, progress); rc != kDbOk)
    return rc;
  return FinishRun(progress, job);
}

int CDBCatalog::ReindexAllTables(int job, QueueProgress* progress) {
  std::vector<CDBTableBase*> thumbs;
  for (const CDBThumbDefnRec& def : thumbDefinitions_)
    if (CDBTableBase* t = GetThumbTable(def.id)) thumbs.push_back(t);
  StartRun(progress, kTableSteps + int(thumbs.size()));
  if (const int rc = RunOver(*this, kReindexFirst, Op::kReindex, job, progress); rc != kDbOk)
    return rc;
  for (CDBTableBase* t : thumbs)
    if (const int rc = t->Reindex(job, progress); rc != kDbOk) return rc;
  if (const int rc = RunOver(*this, kReindexAfterThumbs, Op::kReindex, job, progress); rc != kDbOk)
    return rc;
  if (const int rc = RunOver(*this, kPackedInReindex, Op::kPack, job, progress); rc != kDbOk)
    return rc;
  if (const int rc = RunOver(*this, kReindexLast, Op::kReindex, job, progress); rc != kDbOk)
    return rc;
  return FinishRun(progress, job);
}

int CDBCatalog::CompressThumbnails(int job, QueueProgress* progress) {
  std::vector<CDBThumbTable*> thumbs;
  int range = 0;
  for (const CDBThumbDefnRec& def : thumbDefinitions_) {
    CDBThumbTable* t = GetThumbTable(def.id);
    if (!t || !t->IsOpen()) continue;
    thumbs.push_back(t);
    range += int(t->GetDataHandle()->RecCount()) + kStepsPerThumbTable;
  }
  // The rebuild reports its steps, so it always gets a reporter; without the caller's one
  // it gets one that posts nothing.
  ResultQueueProgress silent(nullptr);
  QueueProgress* steps = progress ? progress : &silent;
  StartRun(steps, range);
  if (!steps->SetText(JobText(job, resources::LoadString(kTextCompressingThumbs))))
    return kDbCancelled;
  for (CDBThumbTable* t : thumbs)
    if (const int rc = t->Rebuild(job, steps); rc != kDbOk) return rc;
  return FinishRun(progress, job);
}

}  // namespace catalog
