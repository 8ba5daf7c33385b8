#include "catalog/storage/table_base.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "catalog/storage/catalog.h"
#include "catalog/storage/catalog_repair.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "xbase/context.h"
#include "xbase/datetime.h"
#include "xbase/expr.h"
#include "xbase/field.h"
#include "xbase/index.h"
#include "xbase/raw_file.h"
#include "xbase/table.h"

namespace catalog {
namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// A 64-bit ID from its double, rounded half away from zero; values no ID can have read 0.
std::int64_t IdFromDouble(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
  return std::llround(v);
}

}  // namespace

CDBTableBase::CDBTableBase(CDBConnectionCore* core) : core_(core) {}

CDBTableBase::~CDBTableBase() {
  Close();
}

bool CDBTableBase::HandleAlive() const {
  // A handle belongs to the context it was opened in; after a disconnect (and perhaps a new
  // connect, whose tables may even lie at the same addresses) it is gone with that context.
  return handle_ && GetCodeBase() && core_->ContextSerial() == handleSerial_;
}

xbase::Context* CDBTableBase::GetCodeBase() const {
  return core_ ? core_->GetCodeBase() : nullptr;
}

int CDBTableBase::MapResult(int rc) const {
  // Success reads as success for every call: the answer of most calls, given at once.
  if (rc == xbase::kSuccess) return kDbOk;
  return core_->MapResult(rc);
}

// ---------------------------------------------------------------- slots with base behaviour

int CDBTableBase::Create() {
  return kDbNotSupported;
}

int CDBTableBase::Open(bool) {
  return kDbNotSupported;
}

int CDBTableBase::CreateDefaultRecords() {
  return kDbOk;
}

int CDBTableBase::CreateEmptyCopy(const std::string& path, bool closeAfter) {
  return CreateEmptyCopyNumbered(path, closeAfter, {});
}

xbase::FieldList CDBTableBase::CopyColumns(std::string_view numberedId) const {
  xbase::FieldList fields = handle_->FieldInfos();
  for (xbase::FieldInfo& f : fields) {
    if (numberedId.empty()) {
      if (f.attribute == xbase::kAttrAutoIncrement || f.attribute == xbase::kAttrAutoTimeStamp)
        f.attribute = xbase::kAttrNone;
    } else if (f.name == numberedId) {
      f.attribute = xbase::kAttrAutoIncrement;
    } else if (f.name == kTsColumn) {
      f.attribute = xbase::kAttrAutoTimeStamp;
    }
  }
  return fields;
}

int CDBTableBase::CreateEmptyCopyNumbered(const std::string& path, bool closeAfter,
                                          std::string_view numberedId) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx || !IsOpen()) return kDbNotOpen;
  const xbase::FieldList fields = CopyColumns(numberedId);
  const xbase::TagList tags = handle_->TagInfos();
  xbase::Table* copy = nullptr;
  {
    xbase::SettingsScope scope(*ctx);
    ctx->settings.safety = false;
    ctx->settings.memoBlockSize = 64;
    ctx->settings.memoCompress = true;
    int rc = 0;
    copy = ctx->Create(path, fields, tags, &rc);
    if (!copy) return core_->CheckError(rc ? rc : -1);
  }
  if (closeAfter) return MapResult(ctx->Close(copy));
  return kDbOk;
}

int CDBTableBase::StartOptimization(bool lockTable) {
  if (!IsOpen()) return kDbNotOpen;
  handle_->SetReadBuffering(xbase::Buffering::kOn);
  handle_->SetWriteBuffering(xbase::Buffering::kOn);
  if (lockTable) GetCodeBase()->QueueTableLock(handle_);
  optimised_ = true;
  return kDbOk;
}

int CDBTableBase::EndOptimization() {
  if (!IsOpen()) {
    optimised_ = false;
    return kDbOk;
  }
  // What the bracket held back is written now: a failure to write it is the caller's to
  // know, never lost silently.
  const int rc = handle_->Flush();
  handle_->SetWriteBuffering(xbase::Buffering::kExclusiveOnly);
  handle_->SetReadBuffering(xbase::Buffering::kExclusiveOnly);
  optimised_ = false;
  return rc == 0 ? kDbOk : MapResult(rc);
}

int CDBTableBase::ExportTableTo(const std::string& folder, int, const char* name,
                                QueueProgress* progress, bool empty) {
  return ExportTable(folder, name, progress, empty);
}

int CDBTableBase::Pack() {
  if (!IsOpen()) return kDbNotOpen;
  return MapResult(handle_->Pack());
}

int CDBTableBase::PackMemo() {
  if (!IsOpen()) return kDbNotOpen;
  return MapResult(handle_->PackMemo());
}

int CDBTableBase::Reindex() {
  if (!IsOpen()) return kDbNotOpen;
  return MapResult(handle_->Reindex());
}

int CDBTableBase::Flush() {
  if (!IsOpen()) return kDbOk;
  return MapResult(handle_->Flush());
}

int CDBTableBase::ImportMatch(CDBTableBase*, std::int64_t& matchedId) {
  matchedId = 0;
  return kDbNotSupported;
}
int CDBTableBase::ImportUpdate(CDBTableBase*, std::int64_t) {
  return kDbOk;
}
int CDBTableBase::ImportAdd(CDBTableBase*, std::int64_t&) {
  return kDbOk;
}
int CDBTableBase::AcceptImportRow(CDBTableBase*, int& accept) {
  accept = 1;
  return kDbOk;
}
int CDBTableBase::AppendFromRecord(CDBTableBase*, std::int64_t&) {
  return kDbOk;
}

int CDBTableBase::GetIdColumn(xbase::TagList&, std::string&, const std::string&) {
  return kDbNotSupported;
}

// ---------------------------------------------------------------- create, open, close

int CDBTableBase::CreateTable(const std::string& idColumn, const xbase::FieldList* fieldsIn,
                              const xbase::TagList* tagsIn, const char* path, int flags) {
  if (!fieldsIn || !tagsIn) return kDbInvalidArg;
  xbase::Context* ctx = GetCodeBase();
  if (!ctx) return kDbNotOpen;
  xbase::FieldList fields = *fieldsIn;
  xbase::TagList tags = *tagsIn;
  if (!(flags & kCreateNoId)) {
    if (idColumn.empty()) return kDbInvalidArg;
    fields.push_back({idColumn, xbase::kTypeDouble, 8, 0,
                      (flags & kCreateIdNoAuto) ? xbase::kAttrNone : xbase::kAttrAutoIncrement});
  }
  if (!(flags & kCreateNoTs))
    fields.push_back({kTsColumn, xbase::kTypeDateTime, 8, 0,
                      (flags & kCreateTsNoAuto) ? xbase::kAttrNone : xbase::kAttrAutoTimeStamp});
  if (!(flags & kCreateNoId)) {
    tags.push_back({kIdTag, idColumn, "", true, false});
    tags.push_back({kIdNdTag, idColumn, ".NOT. DELETED()", true, false});
  }

  std::string base;
  if (path) {
    const std::string p = path;
    base = IsAbsolute(p) ? p : core_->GetFolder() + p;
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
      const std::string file = base + ext;
      if (FileExists(file) && ::unlink(file.c_str()) != 0) return core_->ReportSystemError();
    }
  }

  xbase::Table* t = nullptr;
  {
    xbase::SettingsScope scope(*ctx);
    ctx->settings.memoBlockSize = (flags & kCreateMemoBlock64) ? 64 : 512;
    ctx->settings.memoCompress = (flags & kCreateMemoCompress) != 0;
    int rc = 0;
    t = ctx->Create(base, fields, tags, &rc);
    if (!t) return core_->CheckError(rc ? rc : -1);
  }
  if (path) {
    const int rc = ctx->Close(t);
    if (rc != 0) return core_->CheckError(rc);
    return kDbOk;
  }
  // A temporary table stays open: it exists only while it is open.
  if (handle_) Close();
  handle_ = t;
  handleSerial_ = core_->ContextSerial();
  name_.clear();
  return BuildMaps();
}

int CDBTableBase::RebuildIndex(const std::string& dbf) {
  const int rc = FixDBFIndex(dbf);
  GetCodeBase()->ClearError();
  // Another handle holding the table is no damage: a caller that took it for damage would
  // replace a sound table (a thumbnail table is made again empty).
  if (rc == kDbBusy || rc == kDbLocked) return kDbBusy;
  return rc == kDbOk ? kDbOk : kDbDamaged;
}

int CDBTableBase::OpenWithRepair(const std::string& dbf, bool& opened) {
  opened = false;
  xbase::Context* ctx = GetCodeBase();
  const bool readOnly = core_->GetType() == kConnReadOnly;
  bool headerRepaired = false, indexRebuilt = false;
  // A table whose repair failed at start-up is read, never written, until the next start.
  const bool heldReadOnly = TableHeldReadOnly(dbf);
  for (;;) {
    int rc = 0;
    xbase::Table* t = nullptr;
    {
      xbase::SettingsScope scope(*ctx);
      if (heldReadOnly) ctx->settings.readOnly = true;
      t = ctx->Open(dbf, &rc);
    }
    if (t) {
      t->SizeIndexCacheFor({kIdNdTag, hotTag_});
      if (keepGivenIds_) t->SetAutoIncrement(false);
      handle_ = t;
      handleSerial_ = core_->ContextSerial();
      opened = true;
      return kDbOk;
    }
    if (rc == xbase::kErrData && !readOnly && !heldReadOnly && !headerRepaired) {
      // The count and the length disagree (an append cut short): recount once.
      ctx->ClearError();
      headerRepaired = true;
      const int repair = FixDBFHeader(dbf);
      if (repair == kDbBusy) {
        ctx->ClearError();
        return kDbBusy;
      }
      // Lengths that cannot describe records: the file stays as it is, reported damaged.
      if (repair != kDbOk) return kDbDamaged;
      continue;
    }
    if (rc == xbase::kNoOpen) {
      // The index is missing or damaged; it is rebuilt only when nobody else holds the table.
      if (readOnly || heldReadOnly) return kDbDamaged;
      int raw = 0;
      if (!ctx->OpenRaw(dbf, &raw)) {
        ctx->ClearError();
        return kDbBusy;
      }
      if (indexRebuilt) return kDbDamaged;
      indexRebuilt = true;
      const int rebuilt = RebuildIndex(dbf);
      if (rebuilt != kDbOk) return rebuilt;
      continue;
    }
    // Held by another handle: busy, not damaged.
    return core_->MapResult(rc, EngineCall::kOpen);
  }
}

int CDBTableBase::OpenTable(const std::string& name, bool) {
  if (name.empty()) return kDbInvalidArg;
  if (handle_ && !HandleAlive()) Close();
  if (handle_) return kDbOk;
  if (!GetCodeBase()) return kDbNotOpen;
  const std::string dbf = IsAbsolute(name) ? name + ".dbf" : core_->GetFolder() + name + ".dbf";
  if (!FileExists(dbf)) return kDbMissing;
  const std::string saved = name_;
  name_ = name;
  bool opened = false;
  const int rc = OpenWithRepair(dbf, opened);
  if (!opened) {
    name_ = saved;
    return rc;
  }
  const int mrc = BuildMaps();
  if (mrc != kDbOk) Close();
  return mrc;
}

int CDBTableBase::Close() {
  optimised_ = false;
  if (!IsOpen()) return kDbOk;
  const bool alive = HandleAlive();
  xbase::Table* t = handle_;
  handle_ = nullptr;
  ClearMaps();
  if (!alive) return kDbOk;
  return MapResult(GetCodeBase()->Close(t));
}

void CDBTableBase::ClearMaps() {
  columns_.clear();
  memos_.clear();
  tags_.clear();
  columnOrder_.clear();
}

int CDBTableBase::BuildMaps() {
  ClearMaps();
  if (!IsOpen()) return kDbNotOpen;
  for (xbase::Field& f : handle_->Fields()) {
    xbase::Field* field = handle_->GetField(f.Name());
    if (!field) return core_->CheckError(xbase::kErrFieldName);
    (field->IsMemo() ? memos_ : columns_)[field->Name()] = field;
    columnOrder_.push_back(field->Name());
  }
  for (xbase::Tag* tag : handle_->Tags()) tags_[tag->Name()] = tag;
  return kDbOk;
}

namespace {
// The name as given, else in upper case (the engine's names are upper case).
template <typename Map>
auto FindName(const Map& map, std::string_view name) {
  auto found = map.Find(name);
  if (!found) found = map.Find(Upper(name));
  return found ? *found : nullptr;
}
}  // namespace

xbase::Field* CDBTableBase::GetField(std::string_view name) const {
  return FindName(columns_, name);
}

xbase::Field* CDBTableBase::GetMemoField(std::string_view name) const {
  return FindName(memos_, name);
}

xbase::Tag* CDBTableBase::GetTag(std::string_view name) const {
  return FindName(tags_, name);
}

// ---------------------------------------------------------------- typed access

std::int64_t CDBTableBase::Int64Of(const xbase::Field* f) {
  return f ? IdFromDouble(f->AsDouble()) : 0;
}

std::int32_t CDBTableBase::IntOf(const xbase::Field* f) {
  return f ? f->AsInt() : 0;
}

std::string CDBTableBase::StringOf(const xbase::Field* f) {
  return f ? f->Trimmed() : std::string();
}

std::int64_t CDBTableBase::GetInt64(std::string_view column) const {
  return Int64Of(GetField(column));
}

int CDBTableBase::SetInt64(std::string_view column, std::int64_t v) {
  xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  return MapResult(f->AssignDouble(double(v)));
}

std::int32_t CDBTableBase::GetInt(std::string_view column) const {
  return IntOf(GetField(column));
}

int CDBTableBase::SetInt(std::string_view column, std::int32_t v) {
  xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  return MapResult(f->AssignInt(v));
}

double CDBTableBase::GetDouble(std::string_view column) const {
  const xbase::Field* f = GetField(column);
  return f ? f->AsDouble() : 0.0;
}

int CDBTableBase::SetDouble(std::string_view column, double v) {
  xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  return MapResult(f->AssignDouble(v));
}

std::string CDBTableBase::GetString(std::string_view column) const {
  return StringOf(GetField(column));
}

int CDBTableBase::SetString(std::string_view column, std::string_view v) {
  xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  return MapResult(f->AssignString(v));
}

std::string CDBTableBase::GetMemo(std::string_view column) const {
  const xbase::Field* f = GetMemoField(column);
  return f ? f->Memo() : std::string();
}

int CDBTableBase::SetMemo(std::string_view column, std::string_view bytes) {
  xbase::Field* f = GetMemoField(column);
  if (!f) return kDbInvalidArg;
  return MapResult(f->AssignMemo(bytes));
}

int CDBTableBase::FormatDateTime(const DBDateTime& value, std::string& out) {
  const SYSTEMTIME st = value.ToSystemTime();
  if (st.wYear > 3000 || st.wMonth > 12 || st.wDay > 31 || st.wHour > 24 || st.wMinute > 60 ||
      st.wSecond > 60 || st.wMilliseconds > 999)
    return kDbBadDateTime;
  out = xbase::SystemTimeText(st);
  return kDbOk;
}

namespace {
// Whether the engine reads the text of `st` back as this very day and time: then a date-time
// column takes the parts directly, without the text between.
bool StoredAsGiven(const SYSTEMTIME& st) {
  return st.wYear >= 1 && st.wYear <= 3000 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= 31 && st.wHour <= 23 && st.wMinute <= 59 && st.wSecond <= 59 &&
         st.wMilliseconds <= 999;
}
}  // namespace

int CDBTableBase::SetDateTime(DBDateTime& value, std::string_view column, bool now) {
  xbase::Field* f = GetField(column.empty() ? std::string_view(kTsColumn) : column);
  if (!f) return kDbInvalidArg;
  if (now) value.SetToNow();
  // The empty date-time is stored as the empty column, which every reader reads as empty.
  if (value.Value() == 0) {
    std::string text;
    if (const int rc = FormatDateTime(value, text); rc != kDbOk) return rc;
    return MapResult(f->AssignDateTime(xbase::DateTime{}));
  }
  const SYSTEMTIME st = value.ToSystemTime();
  if (f->Type() == xbase::kTypeDateTime && StoredAsGiven(st))
    return MapResult(f->AssignDateTime(xbase::FromSystemTime(st)));
  std::string text;
  if (const int rc = FormatDateTime(value, text); rc != kDbOk) return rc;
  return MapResult(f->AssignString(text));
}

bool CDBTableBase::GetDateTimeAsSystemTime(SYSTEMTIME& out, std::string_view column) const {
  SystemTimeOf(GetField(column.empty() ? std::string_view(kTsColumn) : column), out);
  return true;
}

void CDBTableBase::SystemTimeOf(const xbase::Field* f, SYSTEMTIME& out) {
  out = SYSTEMTIME{};
  if (!f) return;
  const std::string_view raw = f->Raw();
  if (raw.size() < 8) return;
  auto word = [&](std::size_t at) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i)
      w = (w << 8) | static_cast<unsigned char>(raw[at + std::size_t(i)]);
    return w;
  };
  constexpr std::uint32_t kBlankWord = 0x20202020u;
  std::uint32_t day = word(0), ms = word(4);
  if (day == kBlankWord) day = 0;
  if (ms == kBlankWord) ms = 0;
  if (day != 0 && day <= 0x7FFFFFFFu) {
    int y = 0, m = 0, d = 0;
    xbase::CivilDate(std::int32_t(day), y, m, d);
    if (y > 9999 || y < 0) y = 0;
    out.wYear = WORD(y);
    out.wMonth = WORD(m);
    out.wDay = WORD(d);
  }
  std::uint32_t hour = ms / 3600000u;
  if (hour >= 100) hour = 0;
  out.wHour = WORD(hour);
  out.wMinute = WORD((ms / 60000u) % 60u);
  out.wSecond = WORD((ms / 1000u) % 60u);
  out.wMilliseconds = WORD(ms % 1000u);
}

void CDBTableBase::DateTimeOf(const xbase::Field* f, DBDateTime& out) {
  // A day of the years 1601 to 9999 with a time of that day (every date-time the catalog
  // writes) counts straight into the value, which its parts would give as well; anything
  // else goes through the parts, which say what it reads as.
  if (const std::string_view raw = f ? f->Raw() : std::string_view(); raw.size() >= 8) {
    std::uint32_t day, ms;
    std::memcpy(&day, raw.data(), 4);
    std::memcpy(&ms, raw.data() + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      day = __builtin_bswap32(day);
      ms = __builtin_bswap32(ms);
    }
    static const std::uint32_t kFirstDay = std::uint32_t(xbase::JulianDay(1601, 1, 1));
    constexpr std::uint64_t kTicksPerDay = 864000000000ull, kTicksPerMillisecond = 10000;
    if (day >= kFirstDay && day < std::uint32_t(xbase::kJulianDayOfYear10000) &&
        ms < std::uint32_t(xbase::kMillisecondsPerDay)) {
      out = DBDateTime::FromValue(std::uint64_t(day - kFirstDay) * kTicksPerDay +
                                  std::uint64_t(ms) * kTicksPerMillisecond);
      return;
    }
  }
  SYSTEMTIME st;
  SystemTimeOf(f, st);
  out.Clear();
  if (!out.FromSystemTime(st)) out.Clear();
}

bool CDBTableBase::GetDateTime(DBDateTime& out, std::string_view column) const {
  DateTimeOf(GetField(column.empty() ? std::string_view(kTsColumn) : column), out);
  return true;
}

int CDBTableBase::CompareDateTime(const DBDateTime& value) const {
  DBDateTime ts;
  GetDateTime(ts);
  return value.Compare(ts);
}

// ---------------------------------------------------------------- IDs

int CDBTableBase::FindByID(std::int64_t id, bool& found, bool seek) {
  found = false;
  if (!IsOpen()) return kDbNotOpen;
  int rc;
  if (seek) {
    rc = handle_->SelectTag(kIdNdTag);
    if (rc == 0) rc = handle_->Seek(double(id));
  } else {
    rc = handle_->Lookup(kIdNdTag, double(id));
  }
  if (rc == xbase::kNoTag) return kDbNoTag;
  const int mapped = MapResult(rc);
  if (mapped != kDbOk) return mapped;
  found = rc == 0;
  return kDbOk;
}

int CDBTableBase::CheckReference(CDBTableBase* referenced, std::int64_t id) {
  if (!referenced) return kDbNoTable;
  bool found = false;
  const int rc = referenced->FindByID(id, found, false);
  if (rc != kDbOk) return rc;
  return found ? kDbOk : kDbNoReference;
}

int CDBTableBase::CheckReferences(std::initializer_list<Reference> references) {
  for (const Reference& r : references)
    if (r.when)
      if (const int rc = CheckReference(Catalogued(r.slot), r.id); rc != kDbOk) return rc;
  return kDbOk;
}

int CDBTableBase::SeekID(std::int64_t id) {
  if (!IsOpen()) return xbase::kNoTag;
  return handle_->Seek(double(id));
}

int CDBTableBase::SeekNextID(std::int64_t id) {
  if (!IsOpen()) return xbase::kNoTag;
  return handle_->SeekNext(double(id));
}

int CDBTableBase::DeleteByID(std::int64_t id) {
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  return UnlockAll(MapResult(handle_->Delete()));
}

int CDBTableBase::UndeleteByID(std::int64_t id) {
  if (!IsOpen()) return kDbNotOpen;
  int rc = handle_->SelectTag(kIdTag);
  if (rc == 0) rc = handle_->Seek(double(id));
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (rc != 0) return kDbNotFound;
  if (!handle_->Deleted()) return kDbOk;
  if (const int m = LockRecord(handle_->RecNo()); m != kDbOk) return m;
  return UnlockAll(MapResult(handle_->Recall()));
}

// ---------------------------------------------------------------- locks and writing

bool CDBTableBase::WholeTableLocked() const {
  return optimised_ && !(core_->OptimizationFlags() & kOptimizeNoLock);
}

int CDBTableBase::LockRecord(std::int64_t recno) {
  if (!IsOpen()) return kDbNotOpen;
  if (WholeTableLocked()) return kDbOk;
  return MapResult(handle_->LockRecord(recno));
}

int CDBTableBase::UnlockAll(int previous) {
  if (!IsOpen()) return previous;
  if (WholeTableLocked() || heldWrites_ > 0 || nameHolds_ > 0) return previous;
  // Unlocking stores the record and every change held back: on return it is in the files.
  const int rc = handle_->Unlock();
  if (previous != kDbOk) return previous;
  return MapResult(rc);
}

int CDBTableBase::HoldWrites() {
  if (!IsOpen()) return kDbNotOpen;
  if (heldWrites_ == 0) {
    heldTookLock_ = false;
    if (!handle_->HoldsTableLock()) {
      if (const int rc = TableNameLock::LockWaiting(*handle_)) return MapResult(rc);
      heldTookLock_ = true;
    }
  }
  ++heldWrites_;
  return kDbOk;
}

int CDBTableBase::ReleaseWrites() {
  if (heldWrites_ == 0 || --heldWrites_ > 0) return kDbOk;
  if (!heldTookLock_ || !IsOpen()) return kDbOk;
  heldTookLock_ = false;
  return MapResult(handle_->Unlock());
}

int CDBTableBase::WriteRecord() {
  if (!IsOpen()) return kDbNotOpen;
  return MapResult(handle_->Write());
}

int CDBTableBase::DeleteAllRecords() {
  if (!IsOpen()) return kDbNotOpen;
  // Every record goes in one step that changes nothing when refused: marking them deleted
  // first and then finding the pack refused (another handle has the table open) would leave
  // a table of deleted records behind a failure.
  if (const int m = MapResult(handle_->Flush()); m != kDbOk) return m;
  const std::int64_t count = handle_->RecCount();
  if (count == 0) return kDbOk;
  return MapResult(handle_->Zap(1, count));
}

int CDBTableBase::RowsOfKey(std::string_view tag, double key, std::vector<std::int64_t>& recnos,
                            bool liveOnly) {
  recnos.clear();
  if (!IsOpen()) return kDbNotOpen;
  int rc = handle_->SelectTag(tag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = handle_->Seek(key); SeekFound(rc); rc = handle_->SeekNext(key))
    if (!liveOnly || !handle_->Deleted()) recnos.push_back(handle_->RecNo());
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBTableBase::DeleteRecNos(const std::vector<std::int64_t>& recnos, bool unlockEach) {
  if (!IsOpen()) return kDbNotOpen;
  int rc = kDbOk;
  for (const std::int64_t r : recnos) {
    rc = MapResult(handle_->Go(r));
    if (rc == kDbOk) rc = LockRecord(r);
    if (rc == kDbOk) rc = MapResult(handle_->Delete());
    if (unlockEach) rc = UnlockAll(rc);
    if (rc != kDbOk) break;
  }
  return UnlockAll(rc);
}

int CDBTableBase::ImportMatchJoin(CDBTableBase* source, JoinReference a, JoinReference b,
                                  std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  CDBTableBase* ta = Catalogued(a.table);
  CDBTableBase* tb = Catalogued(b.table);
  if (!ta || !tb) return kDbNoTable;
  const std::int64_t ida = ta->RemappedID(source->GetInt64(a.column));
  const std::int64_t idb = tb->RemappedID(source->GetInt64(b.column));
  const std::string filter = std::string(a.column) + " = " + std::to_string(ida) + " .AND. " +
                             b.column + " = " + std::to_string(idb);
  return ForEachWhere(filter, [&] {
    matchedId = GetInt64("ID");
    return false;
  });
}

int CDBTableBase::ImportAddJoin(CDBTableBase* source, JoinReference a, JoinReference b,
                                std::int64_t& newId) {
  CDBTableBase* ta = Catalogued(a.table);
  CDBTableBase* tb = Catalogued(b.table);
  if (!ta || !tb) return kDbNoTable;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  const std::int64_t ida = ta->RemappedID(source->GetInt64(a.column));
  const std::int64_t idb = tb->RemappedID(source->GetInt64(b.column));
  return AppendCopyOf(source, "ID", newId, [&] {
    const int rc = SetInt64(a.column, ida);
    return rc == kDbOk ? SetInt64(b.column, idb) : rc;
  });
}

int CDBTableBase::AppendCopy(CDBTableBase* source) {
  if (!IsOpen() || !source || !source->IsOpen()) return kDbNotOpen;
  if (const int m = MapResult(handle_->AppendStart()); m != kDbOk) return m;
  handle_->Blank();
  int rc = kDbOk;
  source->columns_.ForEach([&](const std::string& name, xbase::Field* from) {
    xbase::Field* to = GetField(name);
    if (rc == kDbOk && to) rc = MapResult(to->AssignField(*from));
  });
  if (rc != kDbOk) return rc;
  source->memos_.ForEach([&](const std::string& name, xbase::Field* from) {
    xbase::Field* to = GetMemoField(name);
    if (rc != kDbOk || !to) return;
    std::string bytes = from->Memo();
    if (to->Type() == xbase::kTypeMemo)
      while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    rc = MapResult(to->AssignMemo(bytes));
  });
  if (rc != kDbOk) return rc;
  if (const int m = MapResult(handle_->Append()); m != kDbOk) return m;
  return MapResult(handle_->Write());
}

int CDBTableBase::AppendCopyOf(CDBTableBase* source, std::string_view idColumn, std::int64_t& newId,
                               const std::function<int()>& fill) {
  int rc = AppendCopy(source);
  if (rc == kDbOk && fill) {
    rc = fill();
    if (rc == kDbOk) rc = WriteRecord();
  }
  if (rc == kDbOk) newId = GetInt64(idColumn);
  return UnlockAll(rc);
}

// ---------------------------------------------------------------- rows of records

bool CDBTableBase::NumbersColumn(std::string_view column) const {
  const xbase::Field* f = GetField(column);
  return f && f->Attribute() == xbase::kAttrAutoIncrement;
}

int CDBTableBase::SetIdUnlessNumbered(std::string_view column, std::int64_t id) {
  if (keepGivenIds_) return SetGivenId(column, id);
  return NumbersColumn(column) ? kDbOk : SetInt64(column, id);
}

int CDBTableBase::SetGivenId(std::string_view column, std::int64_t id) {
  return keepGivenIds_ && id > 0 ? SetInt64(column, id) : kDbOk;
}

void CDBTableBase::KeepGivenIds(bool keep) {
  keepGivenIds_ = keep;
  if (xbase::Table* t = GetDataHandle()) t->SetAutoIncrement(!keep);
}

int CDBTableBase::AppendFilled(const std::function<int()>& fill) {
  if (!IsOpen()) return kDbNotOpen;
  if (const int rc = MapResult(handle_->AppendStart()); rc != kDbOk) return rc;
  return FillAndAppend(fill);
}

int CDBTableBase::FillAndAppend(const std::function<int()>& fill) {
  handle_->Blank();
  const int rc = fill();
  return rc == kDbOk ? MapResult(handle_->Append()) : rc;
}

int CDBTableBase::AppendRow(const std::function<int()>& fill, const std::function<int()>& stored) {
  if (!IsOpen()) return kDbNotOpen;
  // A refused start holds nothing: the caller's own locks stay.
  if (const int rc = MapResult(handle_->AppendStart()); rc != kDbOk) return rc;
  int rc = FillAndAppend(fill);
  if (rc == kDbOk && stored) rc = stored();
  return UnlockAll(rc);
}

int CDBTableBase::LockLiveRow(std::int64_t id) {
  if (!IsOpen()) return kDbNotOpen;
  int rc = handle_->SelectTag(kIdNdTag);
  if (rc == 0) rc = handle_->Seek(double(id));
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (rc != 0) return kDbNotFound;
  return LockRecord(handle_->RecNo());
}

int CDBTableBase::LockUnchangedRow(std::int64_t id, const DBDateTime& ts) {
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  if (CompareDateTime(ts) != 0) return UnlockAll(kDbChanged);
  return kDbOk;
}

int CDBTableBase::RewriteRow(const std::function<int()>& fill,
                             const std::function<void()>& stored) {
  int rc = fill();
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk && stored) stored();
  return UnlockAll(rc);
}

int CDBTableBase::ReadLiveRow(std::int64_t id, const std::function<void()>& read) {
  bool found = false;
  if (const int rc = FindByID(id, found, true); rc != kDbOk) return rc;
  if (!found) return kDbNotFound;
  read();
  return kDbOk;
}

// ---------------------------------------------------------------- queries

int CDBTableBase::ForEachRecNo(const std::vector<std::int64_t>& recnos,
                               const std::function<bool()>& each) {
  if (!IsOpen()) return kDbNotOpen;
  for (const std::int64_t r : recnos) {
    if (const int rc = MapResult(handle_->Go(r)); rc != kDbOk) return rc;
    if (!each()) break;
  }
  return kDbOk;
}

int CDBTableBase::FindFirstWhere(std::string_view filter, const std::function<void()>& read) {
  bool found = false;
  const int rc = ForEachWhere(filter, [&] {
    read();
    found = true;
    return false;
  });
  if (rc != kDbOk) return rc;
  return found ? kDbOk : kDbNotFound;
}

int CDBTableBase::ForEachWhere(std::string_view filter, const std::function<bool()>& each) {
  if (!IsOpen()) return kDbNotOpen;
  int crc = 0;
  std::unique_ptr<xbase::Expr> where;
  if (!filter.empty()) {
    where = xbase::Expr::Compile(*handle_, filter, &crc);
    if (!where) return MapResult(crc ? crc : -1);
  }
  int rc = handle_->SelectTag(kIdNdTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  for (rc = handle_->Top(); rc == 0 && !handle_->Eof(); rc = handle_->Skip()) {
    if (handle_->Deleted()) continue;
    if (where && !where->IsTrue()) continue;
    if (!each()) return kDbOk;
  }
  if (rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

CDBTableBase* CDBTableBase::Catalogued(TableSlot slot) const {
  CDBCatalog* catalog = core_ ? core_->GetCatalog() : nullptr;
  return catalog ? catalog->GetTable(slot) : nullptr;
}

}  // namespace catalog
