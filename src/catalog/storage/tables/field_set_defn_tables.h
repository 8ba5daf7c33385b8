#pragma once
// Field sets (named groups of metadata fields the client shows together) with a cache of
// the list, and their attachment to file types.
#include <cstdint>
#include <map>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFieldSetDefnTable : public NamedTable<CDBFieldSetDefnTable, "FieldSetDefn", "FSD_ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int DeleteByID(std::int64_t id) override;
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;

  void ReadCurrent(CDBFieldSetDefnRec& rec) const;
  // From the cache, read again after a write here, rows added, or a change made elsewhere.
  int GetList(foundation::CollectionClass<CDBFieldSetDefnRec>& out);
  // Client ID → field-set ID; of two rows with one client ID the later in tag order wins.
  int GetIDsOrderByClientID(std::map<std::int32_t, std::int64_t>& out);
  int AddRecord(CDBFieldSetDefnRec& rec);
  // Writes the name only: a field set keeps its client ID.
  int EditRecord(CDBFieldSetDefnRec& rec);

  // How many times the cache was loaded (for callers that watch the table reads).
  int LoadCount() const { return loads_; }

 private:
  int EnsureCache();
  void Invalidate() { loadedCount_ = -1; }

  foundation::CollectionClass<CDBFieldSetDefnRec> cache_;
  std::int64_t loadedCount_ = -1;
  std::uint64_t loadedCounter_ = 0;
  int loads_ = 0;
};

class CDBJoinFieldSetFileTypeTable
    : public NamedTable<CDBJoinFieldSetFileTypeTable, "JoinFieldSetFileType", "ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  int ListByFieldSet(std::int64_t fieldSetId, CDBIDVector& out);
  int ListByFileType(std::int64_t fileTypeId, CDBIDVector& out);
  int ListFieldSetsOfFileType(std::int64_t fileTypeId, CDBIDVector& out);
  int Exists(std::int64_t fieldSetId, std::int64_t fileTypeId, bool& exists, std::int64_t& joinId);
  int AddPair(std::int64_t fieldSetId, std::int64_t fileTypeId);
  // kDbExists for a pair already there; kDbNoThumbOwner (1058) when either side is missing.
  int AddRecord(std::int64_t fieldSetId, std::int64_t fileTypeId, std::int64_t& joinId);
};

}  // namespace catalog
