// The category requests of the protocol: each runs the common frame with the connection's
// category service. The root list and the status list copy their rows into arrays the
// caller owns, after the connection went back.
#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/category_interface.h"

namespace catalog {
namespace {

constexpr auto kCategories = &CDBConnection::GetCategoryInterface;

}  // namespace

int CLocalProtocols::GetCategoryRootList(CLocalDatabase* db, CDBCategoryRootRec** rows,
                                         std::int32_t* rowCount) {
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  CollectionClass<CDBCategoryRootRec> found;
  return RunRequest(
      *db, kCategories,
      [&](CDBCategoryInterface& categories) { return categories.GetCategoryRootList(&found); },
      [&] {
        return CopyRowsOut(found.GetCount(), rows, rowCount, [&](CDBCategoryRootRec* out) {
          int i = 0;
          for (CDBCategoryRootRec* rec = found.GetFirst(); rec; rec = found.GetNext()) {
            CDBCategoryRootRec& row = out[i++];
            row.id = rec->id;
            row.name = rec->name;
            row.iconId = rec->iconId;
            row.ts = rec->ts;
          }
        });
      });
}

int CLocalProtocols::AddCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record,
                                     std::int64_t* categoryId, std::int32_t createTop) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.AddCategoryRoot(record, categoryId, createTop != 0);
  });
}

int CLocalProtocols::EditCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.EditCategoryRoot(record);
  });
}

int CLocalProtocols::DeleteCategoryRoot(CLocalDatabase* db, std::int64_t rootId) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.DeleteCategoryRoot(rootId);
  });
}

int CLocalProtocols::GetCategoryIDByRootID(CLocalDatabase* db, std::int64_t rootId,
                                           std::int64_t* categoryId) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.GetCategoryIDByRootID(rootId, categoryId);
  });
}

int CLocalProtocols::GetCategoryInfo(CLocalDatabase* db, std::int64_t categoryId,
                                     CDBCategoryRec* record) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.GetCategoryInfo(categoryId, record);
  });
}

int CLocalProtocols::AddCategory(CLocalDatabase* db, std::int64_t parentId, std::int64_t ignored,
                                 CDBCategoryRec* record) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.AddCategory(parentId, ignored, record);
  });
}

int CLocalProtocols::EditCategory(CLocalDatabase* db, CDBCategoryRec* record) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.EditCategory(record);
  });
}

int CLocalProtocols::DeleteCategory(CLocalDatabase* db, std::int64_t categoryId,
                                    std::int32_t force) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.DeleteCategory(categoryId, force != 0);
  });
}

int CLocalProtocols::GetCategoryTree(CLocalDatabase* db, std::int64_t ignored,
                                     std::int64_t categoryId, std::int32_t unread,
                                     CollectionClass<CDBCategoryRec>* out) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.GetCategoryTree(ignored, categoryId, unread, out);
  });
}

int CLocalProtocols::MoveCategoryTree(CLocalDatabase* db, std::int64_t categoryId,
                                      std::int64_t rootId, std::int64_t parentId,
                                      std::int64_t ignored) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.MoveCategoryTree(categoryId, rootId, parentId, ignored);
  });
}

int CLocalProtocols::AddAssetsToCategory(CLocalDatabase* db, std::int64_t categoryId,
                                         const std::int64_t* ids, std::int32_t count) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.AddAssetsToCategory(categoryId, ids, count);
  });
}

int CLocalProtocols::RemoveAssetsFromCategory(CLocalDatabase* db, std::int64_t categoryId,
                                              const std::int64_t* ids, std::int32_t count) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.RemoveAssetsFromCategory(categoryId, ids, count);
  });
}

int CLocalProtocols::GetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                                  std::int32_t* order) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.GetSortOrder(categoryId, assetId, order);
  });
}

int CLocalProtocols::SetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                                  std::int32_t order) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.SetSortOrder(categoryId, assetId, order);
  });
}

int CLocalProtocols::GetCategoryStatusList(CLocalDatabase* db, std::int64_t ignored,
                                           const std::int64_t* ids, std::int32_t count,
                                           CategoryStatusEntry** rows, std::int32_t* rowCount) {
  CategoryStatusMap statuses;
  return RunRequest(
      *db, kCategories,
      [&](CDBCategoryInterface& categories) {
        return categories.GetCategoryStatusList(ignored, count, ids, &statuses);
      },
      [&] {
        // The map walks in ascending category ID: so do the rows.
        return CopyRowsOut(int(statuses.size()), rows, rowCount, [&](CategoryStatusEntry* out) {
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
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.CopyCategoryTree(sourceId, rootId, parentId, ignored, newId);
  });
}

int CLocalProtocols::MergeCategories(CLocalDatabase* db, std::int64_t sourceId,
                                     std::int64_t targetId) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.MergeCategories(sourceId, targetId);
  });
}

int CLocalProtocols::IsAssetCategorized(CLocalDatabase* db, const std::int64_t* ids,
                                        std::int32_t* flags, std::int32_t count) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.IsAssetCategorized(ids, flags, count);
  });
}

int CLocalProtocols::UncategorizeAssets(CLocalDatabase* db, const std::int64_t* ids,
                                        std::int32_t count) {
  return RunRequest(*db, kCategories, [&](CDBCategoryInterface& categories) {
    return categories.UncategorizeAssets(ids, count);
  });
}

}  // namespace catalog
