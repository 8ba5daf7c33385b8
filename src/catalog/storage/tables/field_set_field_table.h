#pragma once
// "FieldSetField": the catalog's dictionary of metadata fields, one row per column of the
// Asset table and of the side tables, with an in-memory cache of every live row.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/storage/field_set_field_cache.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

// Client field code → (field ID, data type); the first row of a code wins.
using ClientFieldMap = std::map<std::int32_t, std::pair<std::int64_t, std::int32_t>>;
// (client field code, lookup-list ID) of every field that has a list.
using ClientListPairs = std::vector<std::pair<std::int32_t, std::int64_t>>;

// The field dictionary of another catalog is never merged into this one.
class CDBFieldSetFieldTable
    : public NamedTable<CDBFieldSetFieldTable, "FieldSetField", "FLD_SET_ID", kNeverMerged> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int DeleteByID(std::int64_t id) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;

  // Fills the record's ID and time stamp, and with `generateName` its column name
  // "COL<ID in five digits>". The row is complete in the file on return.
  int AddRecord(CDBFieldSetFieldRec& rec, bool generateName);
  int SetRelID(CDBFieldSetFieldRec& rec, std::int64_t pairedId);
  int GetRecord(std::int64_t id, CDBFieldSetFieldRec& out);
  int GetRecordByDisplayName(const std::string& displayName, CDBFieldSetFieldRec& out);
  // The rows of several IDs, in their order, with one look at whether the cache is current
  // (kDbNotFound for the first ID without a live row): the cached records themselves, valid
  // until the next call on this table.
  int GetCachedRecords(const std::vector<std::int64_t>& ids,
                       std::vector<const CDBFieldSetFieldRec*>& out);
  // A copy of every live row; an ID already in `out` gives kDbUniqueViolation.
  int GetAll(foundation::CollectionClass<CDBFieldSetFieldRec>& out);
  int GetIDsByClientID(ClientFieldMap& map, ClientListPairs& lists);
  // kDbReferenced when a live row names the list.
  int IsLookupListUsed(std::int64_t listId);
  void ReadRecord(CDBFieldSetFieldRec& out) const;
  static void CopyRecord(CDBFieldSetFieldRec& out, const CDBFieldSetFieldRec& from) { out = from; }

  void MarkStale() { cachedCount_ = -1; }

 private:
  // Rebuilds the cache when it is stale, when rows were added, or when another process
  // changed the table's index (a row deleted or renamed there leaves the count alone).
  int EnsureCache();

  FieldSetFieldCache cache_;
  std::int64_t cachedCount_ = -1;
  std::uint64_t cachedCounter_ = 0;
};

}  // namespace catalog
