/*
 * Keeps a set of 64-bit IDs in an unnamed engine table, using its tag to hold each ID once.
 * Contains is the shared look-up: adding asks it whether to append, and removing has it move to
 * the row to delete. Create has to come first, as the other operations here answer kDbNotOpen
 * without a table.
 */
#include "catalog/storage/tables/temp_id_table.h"

#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {

int CDBTempIDTable::Create() {
  const xbase::FieldList fields = {{kColumn, xbase::kTypeDouble, 8}};
  const xbase::TagList tags = {{kTag, kColumn, "", false, false}};
  // No ID column, no ID tags, no "TS", and no name: a temporary table of the engine.
  return CreateTable("ID", &fields, &tags, nullptr,
                     kCreateNoId | kCreateIdNoAuto | kCreateNoTs | kCreateTsNoAuto);
}

int CDBTempIDTable::Contains(std::int64_t id, bool& found, bool position) {
  found = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const int rc = t->Lookup(kTag, std::to_string(id), position);
  if (rc == xbase::kNoTag) return kDbNoTag;
  // An absent ID is no error: the result is kDbOk with `found` false, which AddID needs in order
  // to append.
  if (const int m = MapResult(rc); m != kDbOk) return m;
  found = rc == xbase::kSuccess;
  return kDbOk;
}

int CDBTempIDTable::AddID(std::int64_t id) {
  bool found = false;
  if (const int rc = Contains(id, found, false); rc != kDbOk || found) return rc;
  return AppendFilled([&] { return SetInt64(kColumn, id); });
}

int CDBTempIDTable::AddIDs(const CDBIDVector& ids) {
  return AddIDArray(ids.Ids().data(), ids.GetCount());
}

int CDBTempIDTable::AddIDArray(const std::int64_t* ids, int count) {
  if (!IsOpen()) return kDbNotOpen;
  // A null array counts as empty and gives kDbOk.
  for (int i = 0; ids && i < count; ++i)
    if (const int rc = AddID(ids[i]); rc != kDbOk) return rc;
  return kDbOk;
}

int CDBTempIDTable::RemoveID(std::int64_t id) {
  bool found = false;
  // Positioning is essential here, because Delete acts on the current row.
  if (const int rc = Contains(id, found, true); rc != kDbOk) return rc;
  if (!found) return kDbNotFound;
  return MapResult(GetDataHandle()->Delete());
}

int CDBTempIDTable::Clear() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = MapResult(t->Zap(1, 1000000000)); rc != kDbOk) return rc;
  return MapResult(t->Pack());
}

}  // namespace catalog
