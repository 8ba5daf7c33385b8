/*
 * Prepares typical photo metadata in two steps: PhotoFields resolves client field IDs against an
 * open catalog and adds the keyword items, then FillValues turns the resulting Photo into field
 * values for one asset. The Photo carries IDs looked up in that catalog, so make it once per
 * catalog and reuse it there for many values of n.
 */
#pragma once
// The metadata a scan writes for a typical photo, shared by the catalog benchmarks.
#include <cstdlib>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"

namespace catalog::bench {

// A typical photo: 30 EXIF values over AssetExif, ExifImage and ExifGPS, three keywords.
struct Photo {
  std::vector<std::pair<std::int64_t, int>> fields;  // (field ID, kind)
  std::int64_t keywordField = 0;
  std::vector<std::int64_t> keywords;
};

inline Photo PhotoFields(CDBConnectionCore& core) {
  auto* fields =
      static_cast<CDBFieldSetFieldTable*>(core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
  ClientFieldMap map;
  ClientListPairs lists;
  if (fields->GetIDsByClientID(map, lists) != kDbOk) abort();
  Photo p;
  const int clients[] = {39, 40, 41, 42, 43, 44, 45, 60, 80, 94,  54,  55,  56,  58,  46,
                         62, 65, 66, 71, 72, 73, 74, 81, 99, 100, 102, 112, 113, 114, 115};
  // Each client ID must be in the map, since at() throws on a missing one.
  for (int c : clients) p.fields.emplace_back(map.at(c).first, map.at(c).second);
  p.keywordField = map.at(22).first;
  auto* items =
      static_cast<CDBLookupListItemTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  auto* listTable =
      static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
  CDBLookupListRec keyword;
  if (listTable->FindByName("Keyword", keyword) != kDbOk) abort();
  for (const char* w : {"Holiday", "Sea", "Family"}) {
    CDBLookupListItemRec rec;
    rec.lookupListId = keyword.id;
    rec.value = w;
    if (items->AddRecord(true, rec) != kDbOk) abort();
    // The new item's ID is read from rec, so this has to follow AddRecord.
    p.keywords.push_back(rec.id);
  }
  return p;
}

inline void FillValues(const Photo& p, FieldValueSet& set, int n) {
  for (const auto& [id, kind] : p.fields) {
    // The kind selects the concrete class, and the unchecked casts below rely on each case
    // matching it.
    auto v = FieldValue::Create(kind, id);
    switch (kind) {
      case kFieldInt:
        static_cast<FieldValueInt&>(*v).SetValue(100 + n % 3200);
        break;
      case kFieldID:
        static_cast<FieldValueID&>(*v).SetValue(1 + n % 5);
        break;
      case kFieldMemo:
        static_cast<FieldValueMemo&>(*v).SetValue(std::string_view("Camera maker text"));
        break;
      case kFieldDateTime: {
        DBDateTime d;
        // The clock is read here, so equal n still gives differing dates.
        d.SetToNow();
        static_cast<FieldValueDateTime&>(*v).SetValue(d);
        break;
      }
      case kFieldRational: {
        auto& r = static_cast<FieldValueRational&>(*v);
        r.SetNumerator(1);
        // Stays within 1 to 1000 for n from 0 up: n = 1999 gives 1 + 999 = 1000, while n = -1
        // would give 0.
        r.SetDenominator(1 + n % 1000);
        break;
      }
      // Other kinds still join the set below, with no value assigned here.
      default:
        break;
    }
    set.Add(std::move(v));
  }
  // All keywords go into one list value under a single field.
  CDBIDVector words;
  for (std::int64_t k : p.keywords) words.Add(k);
  auto list = FieldValue::Create(kFieldIDList, p.keywordField);
  static_cast<FieldValueIDList&>(*list).SetValue(words);
  set.Add(std::move(list));
}

}  // namespace catalog::bench
