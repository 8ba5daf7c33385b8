// The category requests of the protocol: each runs the common frame with the connection's
// category service. The root list and the status list copy their rows into arrays the
// caller owns, after the connection went back.
#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/category_interface.h"

namespace catalog {
namespace {

// A pointer to the accessor, not to a service: the frame calls it on the connection a request was
// given, so no request keeps a service beyond its own connection.
constexpr auto kCategories = &CDBConnection::GetCategoryInterface;

}  // namespace

// Hands out an array the caller then owns. The service fills a list chosen by RunListRequest
// (hence `auto*` in the lambda), and the rows reach the caller's array only after the connection
// has gone back.
int CLocalProtocols::GetCategoryRootList(CLocalDatabase* db, CDBCategoryRootRec** rows,
                                         std::int32_t* rowCount) {
  // Cleared before anything can fail, so a failed request leaves null and 0 instead of stale
  // values the caller might free or walk. Either pointer may be null at this point.
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  return RunListRequest(*db, kCategories, rows, rowCount,
                        [&](CDBCategoryInterface& categories, auto* found) {
                          return categories.GetCategoryRootList(found);
                        });
}

int CLocalProtocols::AddCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record,
                                     std::int64_t* categoryId, std::int32_t createTop) {
  // A lambda instead of ForwardRequest because the protocol carries the flag as a number and the
  // service wants a bool: 0 is false, and 1, 2 or -1 all count as true.
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.AddCategoryRoot(record, categoryId, createTop != 0);
  });
}

int CLocalProtocols::EditCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::EditCategoryRoot, record);
}

int CLocalProtocols::DeleteCategoryRoot(CLocalDatabase* db, std::int64_t rootId) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::DeleteCategoryRoot, rootId);
}

int CLocalProtocols::GetCategoryIDByRootID(CLocalDatabase* db, std::int64_t rootId,
                                           std::int64_t* categoryId) {
  // The result pointer goes straight to the service. Nothing here presets it, so a caller should
  // read it only after a successful status.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::GetCategoryIDByRootID, rootId,
                        categoryId);
}

int CLocalProtocols::GetCategoryInfo(CLocalDatabase* db, std::int64_t categoryId,
                                     CDBCategoryRec* record) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::GetCategoryInfo, categoryId,
                        record);
}

int CLocalProtocols::AddCategory(CLocalDatabase* db, std::int64_t parentId, std::int64_t ignored,
                                 CDBCategoryRec* record) {
  // `ignored` has to stay in the call: the service method has a parameter in that position. Both
  // IDs are 64-bit integers, so exchanging them would still compile.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::AddCategory, parentId, ignored,
                        record);
}

int CLocalProtocols::EditCategory(CLocalDatabase* db, CDBCategoryRec* record) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::EditCategory, record);
}

int CLocalProtocols::DeleteCategory(CLocalDatabase* db, std::int64_t categoryId,
                                    std::int32_t force) {
  // Same conversion as in AddCategoryRoot: any non-zero `force` becomes true.
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.DeleteCategory(categoryId, force != 0);
  });
}

int CLocalProtocols::GetCategoryTree(CLocalDatabase* db, std::int64_t ignored,
                                     std::int64_t categoryId, std::int32_t unread,
                                     CollectionClass<CDBCategoryRec>* out) {
  // The service fills the caller's collection directly, so unlike the root and status lists there
  // is no array to copy or to free afterwards.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::GetCategoryTree, ignored,
                        categoryId, unread, out);
}

int CLocalProtocols::MoveCategoryTree(CLocalDatabase* db, std::int64_t categoryId,
                                      std::int64_t rootId, std::int64_t parentId,
                                      std::int64_t ignored) {
  // Four 64-bit IDs in a row: the compiler cannot notice a swapped pair, so keep the order
  // category, root, parent, ignored.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::MoveCategoryTree, categoryId,
                        rootId, parentId, ignored);
}

int CLocalProtocols::AddAssetsToCategory(CLocalDatabase* db, std::int64_t categoryId,
                                         const std::int64_t* ids, std::int32_t count) {
  // The array is passed as a view with its length. This layer checks neither, so `count` must not
  // exceed what `ids` holds.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::AddAssetsToCategory, categoryId,
                        ids, count);
}

int CLocalProtocols::RemoveAssetsFromCategory(CLocalDatabase* db, std::int64_t categoryId,
                                              const std::int64_t* ids, std::int32_t count) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::RemoveAssetsFromCategory,
                        categoryId, ids, count);
}

int CLocalProtocols::GetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                                  std::int32_t* order) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::GetSortOrder, categoryId, assetId,
                        order);
}

int CLocalProtocols::SetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                                  std::int32_t order) {
  // Takes the order by value where GetSortOrder takes a pointer to receive it; the two IDs come in
  // the same order in both.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::SetSortOrder, categoryId, assetId,
                        order);
}

int CLocalProtocols::GetCategoryStatusList(CLocalDatabase* db, std::int64_t ignored,
                                           const std::int64_t* ids, std::int32_t count,
                                           CategoryStatusEntry** rows, std::int32_t* rowCount) {
  // Lives outside both lambdas because the first fills it while the connection is in use and the
  // second reads it later, when the rows are copied out.
  CategoryStatusMap statuses;
  return RunRequest(
      *db, kCategories,
      [&](CDBCategoryInterface& categories) {
        // The service wants the count before the array, the reverse of this method's own
        // parameters.
        return categories.GetCategoryStatusList(ignored, count, ids, &statuses);
      },
      [&] {
        // The map walks in ascending category ID: so do the rows.
        return CopyRowsOut(int(statuses.size()), rows, rowCount, [&](CategoryStatusEntry* out) {
          // The array is requested with statuses.size() elements and the loop writes one per map
          // entry, so `i` ends exactly at that size. Entries {3: 1, 7: 0} become out[0] = (3, 1)
          // and out[1] = (7, 0).
          int i = 0;
          for (const auto& [categoryId, status] : statuses) {
            out[i].categoryId = categoryId;
            out[i].status = status;
            ++i;
          }
        });
      });
}

int CLocalProtocols::CopyCategoryTree(CLocalDatabase* db, std::int64_t sourceId,
                                      std::int64_t rootId, std::int64_t parentId,
                                      std::int64_t ignored, std::int64_t* newId) {
  // The source comes first, then the place for the copy; `newId` is written by the service, not
  // here.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::CopyCategoryTree, sourceId, rootId,
                        parentId, ignored, newId);
}

int CLocalProtocols::MergeCategories(CLocalDatabase* db, std::int64_t sourceId,
                                     std::int64_t targetId) {
  // Source first, target second. Both have the same type, so swapping them would compile and merge
  // in the wrong direction.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::MergeCategories, sourceId,
                        targetId);
}

int CLocalProtocols::IsAssetCategorized(CLocalDatabase* db, const std::int64_t* ids,
                                        std::int32_t* flags, std::int32_t count) {
  // One `count` serves both arrays, so `flags` needs as much room as `ids`.
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::IsAssetCategorized, ids, flags,
                        count);
}

int CLocalProtocols::UncategorizeAssets(CLocalDatabase* db, const std::int64_t* ids,
                                        std::int32_t count) {
  return ForwardRequest(*db, kCategories, &CDBCategoryInterface::UncategorizeAssets, ids, count);
}

}  // namespace catalog
