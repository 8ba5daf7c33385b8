#pragma once
// The field-set service: field-set definitions and their fields, their attachment to file
// types, and new or removed fields with their Asset table columns.
//
// Adding and removing fields changes the Asset table's structure, so it needs the exclusive
// connection. Each is one unit: rows first, columns only after every row change worked, and
// on a failure the rows come back as they were.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

// Two fields made together and tied to each other (one of them a date); `second` may be
// null.
struct FieldSetFieldPair {
  CDBFieldSetFieldRec* first = nullptr;
  CDBFieldSetFieldRec* second = nullptr;
};

class CDBFieldSetInterface : public CDBInterfaceBase {
 public:
  // Text columns an index can hold, and those without one.
  static constexpr std::int32_t kIndexedTextLimit = 120;
  static constexpr std::int32_t kTextLimit = 127;

  explicit CDBFieldSetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // ----- Definitions.
  int GetFieldSetDefnList(foundation::CollectionClass<CDBFieldSetDefnRec>* out);
  int GetFieldSetDefnIDsOrderByClientID(std::map<std::int32_t, std::int64_t>* out);
  int AddFieldSetDefn(CDBFieldSetDefnRec* rec);
  int EditFieldSetDefn(CDBFieldSetDefnRec* rec);
  // A definition on a file type or holding fields is kept without `force` (1018); with it,
  // its joins go first and come back when a later delete fails.
  int DeleteFieldSetDefn(std::int64_t defnId, bool force);

  // ----- Fields.
  // The fields of a definition, or every field for 0.
  int GetFieldSetFieldList(std::int64_t defnId,
                           foundation::CollectionClass<CDBFieldSetFieldRec>* out);
  int GetFieldSetFieldIDsOrderByClientID(ClientFieldMap* out, ClientListPairs* lists);
  int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec* out);
  int GetFieldSetFieldInfo(const std::string& displayName, CDBFieldSetFieldRec* out);

  // ----- Joins.
  // 1016 for a pair that is there; 1058 for a missing definition or file type.
  int AddFieldSetDefnToFileType(std::int64_t defnId, std::int64_t fileTypeId, std::int64_t* joinId);
  int RemoveFieldSetDefnFromFileType(std::int64_t joinId);
  int GetFieldSetDefnListForFileType(std::int64_t fileTypeId, CDBIDVector* out);
  int RemoveAllFieldSetDefnForFileType(std::int64_t fileTypeId);
  // 1017 for a missing field or definition, 1016 for a pair that is there.
  int AddFieldToFieldDefn(std::int64_t fieldId, std::int64_t defnId, std::int64_t* joinId);
  int RemoveFieldFromDefn(std::int64_t joinId);
  int AddFieldSetDefnToFileTypeDirect(std::int64_t defnId, std::int64_t fileTypeId);
  int DeleteFSDefnFTJoinRecs();

  // ----- Fields with their columns (exclusive connection only, else 1033).
  // The fields' rows get "COL<ID in five or more digits>" columns; the records receive
  // their IDs. Text fields wider than an index (120 when indexed, 127 otherwise) give 1045.
  int AddFieldSetFields(CDBFieldSetFieldRec* fields, int count, const FieldSetFieldPair* pairs,
                        int pairCount);
  // The fields with their joins and list values. The non-date partner of a related pair
  // keeps its row and column; the date field of a pair takes its partner along whole.
  int DeleteFieldSetFields(const std::int64_t* fieldIds, int count);

 protected:
  // Called after each step of the two bulk field operations; a failure it answers is
  // handled as that step's failure (tests make every step fail in turn).
  virtual int StepDone() { return kDbOk; }

 private:
  struct RemovedField;
  int RemoveFieldData(std::int64_t fieldId, std::vector<RemovedField>& removed);
  int DeleteFieldRow(RemovedField& field);
  void RecallRemoved(std::vector<RemovedField>& removed);
};

}  // namespace catalog
