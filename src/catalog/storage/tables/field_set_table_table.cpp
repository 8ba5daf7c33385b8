#include "catalog/storage/tables/field_set_table_table.h"

#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "xbase/expr.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr int kNameWidth = 240;

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::recursive_mutex& FieldSetTableLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

xbase::FieldList CDBFieldSetTableTable::Columns() {
  return {{"NAME", xbase::kTypeText, kNameWidth}};
}

xbase::TagList CDBFieldSetTableTable::OwnTags() {
  return {{"NAME_TAG", "NAME", ".NOT. DELETED()", true, false}};
}

int CDBFieldSetTableTable::AddRecord(CDBFieldSetTableRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  rec.name = Trim(rec.name);
  // The name enters the expression only as a quoted literal, and "==" compares whole
  // texts, so "Exif" is not taken for "ExifGPS".
  int crc = 0;
  auto same = xbase::Expr::Compile(
      *t, "UPPER(TRIM(NAME)) == UPPER(" + xbase::QuoteXBaseString(rec.name) + ")", &crc);
  if (!same) return MapResult(crc ? crc : -1);
  // The look for the name and the append are one step under the name hold: another
  // process adding the same name waits for it and then finds it. The hold waits as long
  // as a name test may take; a few tries of the table lock lose, again and again, to a
  // process adding name after name.
  TableNameLock hold(FieldSetTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  int rc = MapResult(t->SelectTag(kIdNdTag));
  for (int r = rc == kDbOk ? t->Top() : 1; r == 0 && !t->Eof(); r = t->Skip()) {
    if (same->IsTrue()) {
      rec.id = GetInt64(kIdColumn);
      const int urc = hold.Release();
      return urc != kDbOk ? urc : kDbExists;
    }
  }
  if (rc == kDbOk) rc = AppendFilled([&] { return SetString("NAME", rec.name); });
  if (rc == kDbOk) {
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
  }
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

int CDBFieldSetTableTable::FindByName(const std::string& name, std::int64_t& id) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  std::string key = Trim(name);
  if (key.empty() || key.size() > std::size_t(kNameWidth)) return kDbNotFound;
  // The whole padded width is sought, so a name is never found by its beginning.
  key.resize(kNameWidth, ' ');
  int rc = t->SelectTag("NAME_TAG");
  if (rc == 0) rc = t->Seek(key);
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (rc != 0) return kDbNotFound;
  id = GetInt64(kIdColumn);
  return kDbOk;
}

int CDBFieldSetTableTable::GetAll(foundation::CollectionClass<CDBFieldSetTableRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // The list is read whole under the name hold. A connection lists the side tables as it
  // opens, often while another process adds name after name, releasing the table lock for
  // microseconds between its adds: a few tries of the table lock lose to it again and
  // again, and the connection failed as locked. The hold waits as an add does.
  TableNameLock hold(FieldSetTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  int rc = MapResult(t->SelectTag(kIdNdTag));
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip()) {
    auto rec = std::make_unique<CDBFieldSetTableRec>();
    rec->id = GetInt64(kIdColumn);
    rec->name = GetString("NAME");
    GetDateTime(rec->ts);
    const std::int64_t id = rec->id;
    AddOwned(out, id, std::move(rec));
  }
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

}  // namespace catalog
