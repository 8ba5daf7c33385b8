// The query and date requests of the protocol: each runs the common frame with the
// connection's query service; list requests copy the service's records into row arrays the
// caller owns.
#include <algorithm>
#include <memory>
#include <vector>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/query_interface.h"

namespace catalog {
namespace {

// Each request below hands this member pointer to RunRequest, which is why its lambda receives a
// CDBQueryInterface reference. Locals that carry data from the service step to a result step are
// declared outside the RunRequest call, because both lambdas capture them by reference.
constexpr auto kQueries = &CDBConnection::GetQueryInterface;

}  // namespace

// Nothing is copied here: the service gets the caller's out collection and recordMask directly.
// Folders and categories have the same pointer and count types, so swapping the two pairs would
// still compile; keep the order in step with the service method.
int CLocalProtocols::GetAssetList(
    CLocalDatabase* db, const char* fileMask, const std::int64_t* folders, std::int32_t folderCount,
    const std::int64_t* categories, std::int32_t categoryCount, const CDBDateRangeRec* ranges,
    std::int32_t rangeCount, std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases,
    std::int32_t phraseCount, const char* const* words, std::int32_t wordCount,
    const std::int64_t* textFields, std::int32_t textFieldCount, std::int64_t lookupFieldId,
    std::int16_t searchFlags, const std::int64_t* resultFields, std::int32_t resultFieldCount,
    std::int32_t* recordMask, CollectionClass<CDBAssetRec>* out) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // The cast keeps the bit pattern of searchFlags: a signed -1 arrives as 65535, so the top bit
    // travels as an ordinary flag and not as a sign.
    return queries.GetAssetList(
        fileMask, folders, folderCount, categories, categoryCount, ranges, rangeCount, dateFieldId,
        phrases, phraseCount, words, wordCount, textFields, textFieldCount, lookupFieldId,
        std::uint16_t(searchFlags), resultFields, resultFieldCount, recordMask, out, nullptr);
  });
}

// Answers pass through flagsOut because the service takes a vector while the caller supplies a
// bare array. For five assets the vector starts as five zeros, the service works on it, and the
// last step copies its values into results.
int CLocalProtocols::AreAssetsInCategories(CLocalDatabase* db, CDBIDVector* assets,
                                           std::int32_t* results, CDBIDVector* categories,
                                           std::int32_t flags) {
  // The caller's array has one place per asset; the service checks the count it is given.
  std::vector<std::int32_t> flagsOut;
  // With results null the vector stays empty and the service gets a null pointer in its place, so
  // the copy step has an empty range and writes nothing. Testing assets first keeps GetCount from
  // being called through null.
  if (assets && results) flagsOut.assign(std::size_t(assets->GetCount()), 0);
  return RunRequest(
      *db, kQueries,
      [&](CDBQueryInterface& queries) {
        // Only the low 16 bits of flags reach the service: 65537 arrives as 1.
        return queries.AreAssetsInCategories(assets, results ? &flagsOut : nullptr, categories,
                                             std::uint16_t(flags));
      },
      [&] {
        std::copy(flagsOut.begin(), flagsOut.end(), results);
        return kClientOk;
      });
}

int CLocalProtocols::GetAssetID(CLocalDatabase* db, std::int64_t folderId, const char* name,
                                std::int64_t* assetId) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // A null name becomes an empty string, so the service method is not handed a null text
    // pointer.
    return queries.GetAssetID(folderId, name ? name : "", assetId);
  });
}

// Runs in two steps: the service fills the local counts collection, then CopyRowsOut turns it into
// the array and count the caller receives. Either output pointer may be null as far as the
// clearing below is concerned.
int CLocalProtocols::GetDateCount(CLocalDatabase* db, std::int64_t dateField,
                                  std::int64_t filterField, std::int32_t filterValue,
                                  std::int64_t ignored, DBDateTime from, DBDateTime to,
                                  std::int32_t unit, const std::int64_t* assetTypes,
                                  std::int32_t assetTypeCount, CDBDateCountRec** rows,
                                  std::int32_t* rowCount) {
  // Both outputs are cleared before the request starts, so a request that ends before the copy
  // step leaves null and 0, not old values.
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  foundation::CollectionClass<CDBDateCountRec> counts;
  return RunRequest(
      *db, kQueries,
      [&](CDBQueryInterface& queries) {
        return queries.GetDateCount(dateField, filterField, filterValue, ignored, from, to, unit,
                                    assetTypes, assetTypeCount, &counts);
      },
      [&] {
        return CopyRowsOut(counts.GetCount(), rows, rowCount, [&](CDBDateCountRec* out) {
          int i = 0;
          // GetFirst and GetNext move a position kept in the collection itself, so nothing else
          // may walk counts during this loop. The index i follows along: three records fill out[0]
          // to out[2], matching the count passed to CopyRowsOut.
          for (CDBDateCountRec* rec = counts.GetFirst(); rec; rec = counts.GetNext()) {
            out[i].date = rec->date;
            out[i].count = rec->count;
            ++i;
          }
        });
      });
}

int CLocalProtocols::GetDateRange(CLocalDatabase* db, std::int64_t dateField,
                                  std::int64_t filterField, std::int32_t filterValue,
                                  std::int64_t ignored, DBDateTime from, DBDateTime to,
                                  const std::int64_t* assetTypes, std::int32_t assetTypeCount,
                                  DBDateTime* first, DBDateTime* last) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // Here from and to come before the asset types, whereas the next and previous date requests
    // pass start after them.
    return queries.GetDateRange(dateField, filterField, filterValue, ignored, from, to, assetTypes,
                                assetTypeCount, first, last);
  });
}

int CLocalProtocols::GetNextDate(CLocalDatabase* db, std::int64_t dateField,
                                 std::int64_t filterField, std::int32_t filterValue,
                                 std::int64_t ignored, const std::int64_t* assetTypes,
                                 std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // The date is written straight through out, with no result step afterwards.
    return queries.GetNextDate(dateField, filterField, filterValue, ignored, assetTypes,
                               assetTypeCount, start, out);
  });
}

int CLocalProtocols::GetPreviousDate(CLocalDatabase* db, std::int64_t dateField,
                                     std::int64_t filterField, std::int32_t filterValue,
                                     std::int64_t ignored, const std::int64_t* assetTypes,
                                     std::int32_t assetTypeCount, DBDateTime start,
                                     DBDateTime* out) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // Takes the same arguments in the same order as GetNextDate; only the service method differs,
    // so a signature change there usually belongs here too.
    return queries.GetPreviousDate(dateField, filterField, filterValue, ignored, assetTypes,
                                   assetTypeCount, start, out);
  });
}

int CLocalProtocols::GetAssetIDList(CLocalDatabase* db, CDBAssetLookupRec* entries,
                                    std::int32_t count, std::int32_t create) {
  // An empty or null list counts as success and no request is run.
  if (!entries || count <= 0) return kClientOk;
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    // Any nonzero create becomes true, so 2 acts like 1. The entries are passed without a copy, so
    // whatever the service writes lands in the caller's own records.
    return queries.GetAssetIDList(entries, count, create != 0);
  });
}

int CLocalProtocols::GetBrowseInfo(CLocalDatabase* db, CDBAssetLookupRec* entries,
                                   std::int32_t count, const std::int64_t* fieldIds,
                                   std::int32_t fieldCount, std::int32_t flags,
                                   CDBAssetBasicRec** rows, std::int32_t* rowCount) {
  if (count <= 0) return kClientOk;
  RecordPtrVector<CDBAssetBasicRec> found;
  found.ownsRecords = true;
  return RunRequest(
      *db, kQueries,
      [&](CDBQueryInterface& queries) {
        return queries.GetBrowseInfo(entries, count, fieldIds, fieldCount, flags, &found);
      },
      // A browse row leaves the folder path empty: the catalog never stores one.
      [&] { return CopyBasicRowsOut(found, rows, rowCount, false); });
}

int CLocalProtocols::GetReScanVector(CLocalDatabase* db, CDBIDVector** out) {
  if (out) *out = nullptr;
  // The service hands over the vector through this unique_ptr, which frees it on leaving the
  // function unless the caller takes it below.
  std::unique_ptr<CDBIDVector> taken;
  const int rc = RunRequest(
      *db, kQueries, [&](CDBQueryInterface& queries) { return queries.GetReScanVector(&taken); });
  // Ownership moves to the caller here, whatever rc says; release gives null when the service set
  // nothing. With out null, the vector stays in taken and is destroyed.
  if (out) *out = taken.release();
  return rc;
}

int CLocalProtocols::GetPhotoDiscVersion(CLocalDatabase* db, std::int32_t* version,
                                         const char* folder) {
  return RunRequest(*db, kQueries, [&](CDBQueryInterface& queries) {
    return queries.GetPhotoDiscVersion(version, folder ? folder : "");
  });
}

}  // namespace catalog
