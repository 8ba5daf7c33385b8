// Keeping table files usable: the header recount, the test that another process does not
// hold a table, the index rebuild, the warm-up read of a whole table, and pack, memo pack
// and reindex with their progress steps.
#include <cstdio>
#include <string>

#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/raw_file.h"
#include "xbase/repair.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr int kPoundStride = 1000;

template <class... Args>
std::string Printf(const char* format, Args... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

// A header that claims to be longer than the whole file describes no records at all; the
// count computed from it would be negative. Such a file is left as it is.
bool StoredHeaderBeyondFile(xbase::Context& ctx, const std::string& path) {
  int rc = 0;
  auto raw = ctx.OpenRaw(path, &rc);
  if (!raw) return false;  // the repair itself reports why it cannot open the file
  unsigned char head[12] = {};
  const std::int64_t got = raw->Read(0, head, sizeof head);
  const std::int64_t length = raw->Length();
  raw->Close();
  if (got < std::int64_t(sizeof head) || length < 0) return false;
  const std::int64_t headerLength = head[8] | head[9] << 8;
  return headerLength > length;
}

}  // namespace

int CDBTableBase::FixDBFHeader(const std::string& path) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx) return kDbNotOpen;
  static constexpr const char* kFn = "CDBTableBase::FixDBFHeader";
  if (Core()->GetType() == kConnReadOnly) return kDbReadOnly;
  xbase::HeaderRepairReport report;
  int rc = StoredHeaderBeyondFile(*ctx, path) ? xbase::kErrData : 0;
  if (rc == 0) rc = xbase::RepairDbfHeader(*ctx, path, &report);
  CDBConnectionCore* core = Core();
  core->LogTime(kFn, Printf("Fixing header for File %s", path.c_str()).c_str());
  core->LogTime(kFn, Printf("Number of Records: %ld", long(report.storedCount)).c_str());
  core->LogTime(kFn, Printf("Header Length:     %d", int(report.headerLength)).c_str());
  core->LogTime(kFn, Printf("Record Length:     %d", int(report.recordLength)).c_str());
  core->LogTime(kFn, Printf("File Length:       %ld", long(report.fileLength)).c_str());
  core->LogTime(kFn, Printf("Computed # of Records: %ld", long(report.computedCount)).c_str());
  if (rc == xbase::kErrData) {
    // A header whose lengths cannot describe records (longer than the file, a record
    // length of 0, damaged descriptors): the engine left the file as it was.
    core->CheckError(rc);
    return kDbDamaged;
  }
  // The repair opens the file first: a file it cannot open is busy, never locked.
  return core->MapResult(rc, EngineCall::kOpen);
}

int CDBTableBase::FixDBFIsFileAccessible(const std::string& path) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx) return kDbNotOpen;
  // Linux has no sharing violations: the open byte's lock, taken as the connection's
  // sharing asks, tells whether another process holds the table exclusively.
  int rc = 0;
  auto raw = ctx->OpenRaw(path, &rc);
  if (!raw) {
    ctx->ClearError();
    Core()->LogTime("CDBTableBase::FixDBFIsFileAccessible",
                    Printf("Inaccessible Table (likely busy): %s", path.c_str()).c_str());
    return kDbBusy;
  }
  raw->Close();
  return kDbOk;
}

int CDBTableBase::FixDBFIndex(const std::string& path) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx) return kDbNotOpen;
  static constexpr const char* kFn = "CDBTableBase::FixDBFIndex";
  CDBConnectionCore* core = Core();
  if (core->GetType() == kConnReadOnly) return kDbReadOnly;
  core->LogTime(kFn, Printf("Fixing Index for file %s", path.c_str()).c_str());
  if (const int rc = FixDBFHeader(path); rc != kDbOk) return rc;

  xbase::TagList tags;
  std::string idColumn;
  if (GetIdColumn(tags, idColumn, TableName()) != kDbOk) return kDbDamaged;
  if (!idColumn.empty()) {
    tags.push_back({kIdTag, idColumn, "", true, false});
    tags.push_back({kIdNdTag, idColumn, ".NOT. DELETED()", true, false});
  }
  xbase::SettingsScope scope(*ctx);
  ctx->settings.autoOpenIndex = false;
  int orc = 0;
  xbase::Table* t = ctx->Open(path, &orc);
  if (!t) {
    if (orc < 0) return core->CheckError(orc);
    return orc == xbase::kBusy ? kDbBusy : kDbDamaged;
  }
  ctx->settings.safety = false;
  int rc = t->CreateIndex(tags);
  ctx->settings.safety = true;
  if (rc == 0) rc = t->Reindex();
  const int crc = ctx->Close(t);
  if (rc == 0) rc = crc;
  if (rc != 0) return rc < 0 ? core->CheckError(rc) : kDbDamaged;
  core->LogTime(kFn, Printf("Reindex complete for %s", path.c_str()).c_str());
  return kDbOk;
}

int CDBTableBase::PoundTable(const std::string& tagName) {
  if (!IsOpen()) return kDbNotOpen;
  static constexpr const char* kFn = "CDBTableBase::PoundTable";
  xbase::Table* t = GetDataHandle();
  if (const int rc = t->SelectTag(tagName); rc != 0) return MapResult(rc);
  Core()->LogTime(kFn, Printf("Caching Table %s by file", TableName().c_str()).c_str());
  // One record in a thousand pulls the table's blocks into the buffers cheaply.
  int passes = 0;
  for (int rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip(kPoundStride)) {
    ++passes;
    Core()->LogTime(kFn, Printf("loop count %d", passes).c_str());
  }
  Core()->LogTime(kFn, Printf("Finished Caching Table %s", TableName().c_str()).c_str());
  return kDbOk;
}

int CDBTableBase::ImportNothing(const char* name, QueueProgress* progress) {
  if (progress && !progress->SetTextAndStep(name, 1)) return kDbCancelled;
  return kDbOk;
}

namespace {

// A step of a catalog-wide run: its text on the progress, then the operation.
template <class Op>
int Reported(CDBTableBase& table, unsigned textId, int job, QueueProgress* progress, Op op) {
  if (!table.IsOpen()) return kDbNotOpen;
  if (progress &&
      !progress->SetTextAndStep(JobText(job, TextWithName(textId, table.TableName())), 1))
    return kDbCancelled;
  return op();
}

}  // namespace

// The engine takes the whole-table lock for the pack and answers busy while another handle
// has the table; the pack's own failure is the answer, so a failed pack is never reported
// as done.
int CDBTableBase::Pack(int job, QueueProgress* progress) {
  return Reported(*this, kTextPacking, job, progress, [this] { return Pack(); });
}

int CDBTableBase::PackMemo(int job, QueueProgress* progress) {
  return Reported(*this, kTextPackingMemos, job, progress, [this] { return PackMemo(); });
}

int CDBTableBase::Reindex(int job, QueueProgress* progress) {
  return Reported(*this, kTextReindexing, job, progress, [this] { return Reindex(); });
}

}  // namespace catalog
