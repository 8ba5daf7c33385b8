// Tables leaving and entering the catalog: file copies of a table (whole or empty), the XML
// dump of its live rows and the table made back from a dump, the restore of a table from a
// copy, and the import of another catalog's table through the import hooks with its ID
// remap.
#include <QByteArray>
#include <string>

#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/table_dump_xml.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// The context's overwrite protection off for one copy, back on every path out of it.
class SafetyOff {
 public:
  explicit SafetyOff(xbase::Context& ctx) : ctx_(ctx), saved_(ctx.settings.safety) {
    ctx.settings.safety = false;
  }
  ~SafetyOff() { ctx_.settings.safety = saved_; }
  SafetyOff(const SafetyOff&) = delete;
  SafetyOff& operator=(const SafetyOff&) = delete;

 private:
  xbase::Context& ctx_;
  bool saved_;
};

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Tables whose import takes long enough that the client is told so.
bool ImportsSlowly(const std::string& name) {
  return name == "Asset" || name == "Folder" || name == "LookupValueItem" ||
         name.rfind("Thumb", 0) == 0;
}

}  // namespace

int CDBTableBase::ExportTable(const std::string& folder, const char* name, QueueProgress* progress,
                              bool empty) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx || !IsOpen()) return kDbNotOpen;
  const std::string target = name && *name ? name : TableName();
  if (progress && !progress->SetTextAndStep(TextWithName(kTextExportingCopy, target), 1))
    return kDbCancelled;
  const std::string path = folder + target;
  if (empty || handle_->RecCount() == 0) return CreateEmptyCopy(path, true);
  // The engine copies the three files under the whole-table lock, so no other connection's
  // write lands half in the copy.
  SafetyOff scope(*ctx);
  if (const int m = MapResult(handle_->SelectTag("")); m != kDbOk) return m;
  return MapResult(handle_->CopyTo(path));
}

int CDBTableBase::DumpRecordXml(xmlTable* table, const char* extraName,
                                const std::string& extraValue) {
  auto record = std::make_unique<xmlRecord>();
  for (const xbase::Field& f : handle_->Fields()) {
    if (f.IsMemo() || xmlHidden_.count(f.Name())) continue;
    if (f.Type() == xbase::kTypeDateTime) {
      if (f.AsDateTime().IsEmpty()) continue;
      record->AddField(f.Name(), f.AsString());
    } else if (f.Type() == xbase::kTypeText) {
      std::string text = f.Trimmed();
      if (!text.empty()) record->AddField(f.Name(), std::move(text));
    } else {
      record->AddField(f.Name(), f.AsString());
    }
  }
  for (const xbase::Field& f : handle_->Fields()) {
    if (!f.IsMemo() || xmlHidden_.count(f.Name())) continue;
    const std::string bytes = f.Memo();
    if (f.Type() == xbase::kTypeBinaryMemo) {
      record->AddField(
          f.Name(), Base64Text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    } else if (!bytes.empty()) {
      record->AddField(f.Name(), bytes);
    }
  }
  if (extraName) record->AddField(extraName, extraValue);
  table->AddRecord(std::move(record));
  return kDbOk;
}

int CDBTableBase::ExportXml(xmlCatalog* catalog, int job, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  if (!catalog) return kDbInvalidArg;
  if (!PostJobText(queue, job, kTextExportingXml, TableName())) return kDbCancelled;
  auto table = std::make_unique<xmlTable>(TableName());
  int rc = handle_->SelectTag(kIdNdTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  int result = kDbOk;
  for (rc = handle_->Top(); rc == 0 && !handle_->Eof() && result == kDbOk; rc = handle_->Skip(1))
    result = DumpRecordXml(table.get(), nullptr, {});
  if (result == kDbOk && rc != 0 && rc != xbase::kEof) result = MapResult(rc);
  catalog->AddTable(std::move(table));
  return result;
}

int CDBTableBase::RestoreFrom(CDBTableBase* source, int job, QueryResultQueue* queue) {
  if (!IsOpen() || !source || !source->IsOpen()) return kDbNotOpen;
  if (!PostJobText(queue, job, kTextRestoring, TableName())) return kDbCancelled;
  // The rows go in one step the engine refuses whole while another handle has the table
  // (kDbLocked): the table is then left as it was, never as a table of deleted rows.
  if (const int rc = DeleteAllRecords(); rc != kDbOk) return rc;
  if (const int rc = PackMemo(); rc != kDbOk) return rc;
  xbase::Table* from = source->GetDataHandle();
  int rc = from->SelectTag(kIdTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  std::int64_t lastId = 0;
  for (rc = from->Top(); rc == 0 && !from->Eof(); rc = from->Skip(1)) {
    if (from->Deleted()) continue;
    std::int64_t newId = 0;
    if (const int a = AppendFromRecord(source, newId); a != kDbOk) return a;
    lastId = newId;
  }
  if (rc != 0 && rc != xbase::kEof) return source->MapResult(rc);
  return MapResult(handle_->SetNextAutoValue(lastId + 1));
}

int CDBTableBase::ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) {
  if (!IsOpen() || !source || !source->IsOpen()) return kDbNotOpen;
  const unsigned text = ImportsSlowly(TableName()) ? kTextImportingLarge : kTextImportingTable;
  if (progress && !progress->SetTextAndStep(TextWithName(text, TableName()), 1))
    return kDbCancelled;
  idRemap_.clear();
  xbase::Table* from = source->GetDataHandle();
  int rc = from->SelectTag(kIdNdTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  std::string idColumn;
  {
    xbase::TagList unused;
    source->GetIdColumn(unused, idColumn, source->TableName());
  }
  for (rc = from->Top(); rc == 0 && !from->Eof(); rc = from->Skip(1)) {
    if (from->Deleted()) continue;
    int accept = 1;
    if (const int a = AcceptImportRow(source, accept); a != kDbOk) return a;
    if (accept == 0) continue;
    const std::int64_t oldId = idColumn.empty() ? 0 : source->GetInt64(idColumn);
    std::int64_t id = 0;
    int result = ImportMatch(source, id);
    if (result == kDbOk) {
      if (id == 0)
        result = ImportAdd(source, id);
      else if ((options & 1) == 0)
        result = ImportUpdate(source, id);
    }
    if (result == kDbOk) {
      if (RemappedID(oldId) <= 0) SetRemappedID(oldId, id);
    } else if (result == kDbRemapExcluded) {
      SetRemappedID(oldId, -1);
    } else if (result != kDbNotSupported) {
      return result;
    }
  }
  if (rc != 0 && rc != xbase::kEof) return source->MapResult(rc);
  return kDbOk;
}

int CDBTableBase::ImportXml(const std::string& path, const std::vector<xmlRecord*>& records,
                            int job, QueryResultQueue* queue) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx || !IsOpen()) return kDbNotOpen;
  if (!PostJobText(queue, job, kTextImportingXml, TableName())) return kDbCancelled;
  if (const int rc = CreateEmptyCopy(path, true); rc != kDbOk) return rc;
  int rc = 0;
  xbase::Table* target = ctx->Open(path, &rc);
  if (!target) return core_->CheckError(rc ? rc : -1);
  int result = kDbOk;
  for (xmlRecord* record : records) {
    result = AppendFromXml(record, target);
    if (result != kDbOk) break;
  }
  const int closed = MapResult(ctx->Close(target));
  return result != kDbOk ? result : closed;
}

int CDBTableBase::AppendFromXml(xmlRecord* record, xbase::Table* target) {
  if (!record || !target) return kDbInvalidArg;
  if (const int m = MapResult(target->AppendStart()); m != kDbOk) return m;
  target->Blank();
  // A record with one bad field is left out whole: its row is never appended.
  for (const xmlField* field : record->Fields())
    if (const int rc = FieldFromXml(const_cast<xmlField*>(field), target); rc != kDbOk) return rc;
  xbase::Field* ts = target->GetField(kTsColumn);
  if (!ts) return core_->CheckError(xbase::kErrFieldName);
  DBDateTime now;
  now.SetToNow();
  std::string stamp;
  if (const int rc = FormatDateTime(now, stamp); rc != kDbOk) return rc;
  if (const int m = MapResult(ts->AssignString(stamp)); m != kDbOk) return m;
  return MapResult(target->Append());
}

int CDBTableBase::FieldFromXml(xmlField* field, xbase::Table* target) {
  if (!field || !target) return kDbInvalidArg;
  xbase::Field* f = target->GetField(field->GetName());
  if (!f) return core_->CheckError(xbase::kErrFieldName);
  const std::string text = Trim(field->GetValue());
  switch (f->Type()) {
    case xbase::kTypeDateTime:
      if (text.empty()) return kDbOk;
      return MapResult(f->AssignString(text));
    case xbase::kTypeBinaryMemo: {
      // A dump writes bytes as padded Base64; anything else is not a dump of these bytes
      // (a text cut short would otherwise decode to fewer bytes without a word).
      if (text.size() % 4 != 0) return kDbInvalidArg;
      auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                    QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return kDbInvalidArg;
      const QByteArray& bytes = decoded.decoded;
      return MapResult(
          f->AssignMemo(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    }
    default:
      return MapResult(f->AssignString(text));
  }
}

}  // namespace catalog
